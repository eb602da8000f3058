#pragma once
#include <cstdint>

struct cTarmol2GameScriptNativeStruct;

// The seconds an expiring power-up effect has left, shown beside its slot.
void tarmol2CreatePowerupCountdowns(cTarmol2GameScriptNativeStruct* stmp);
void tarmol2ReleasePowerupCountdowns(cTarmol2GameScriptNativeStruct* stmp);
// Shows the whole seconds left plus one, shrinking as each second runs out.
void tarmol2ShowPowerupCountdown(cTarmol2GameScriptNativeStruct* stmp, uint32_t slot, float timeLeft);
void tarmol2ClearPowerupCountdown(cTarmol2GameScriptNativeStruct* stmp, uint32_t slot);
