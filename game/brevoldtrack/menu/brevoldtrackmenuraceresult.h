#pragma once

class IScriptEnvironment;
struct cBrevoldTrackSummaryScreenScriptNativeStruct;

// Whether the player (id 0) won the race the summary shows: its count is
// final and the player heads it. No summary: no win.
bool menuRaceWon(const cBrevoldTrackSummaryScreenScriptNativeStruct* summary);
// Hands the race's result to the menu's record, so that the campaign map
// shows the next race to win; nothing without a menu environment.
void storeMenuLastRaceWon(IScriptEnvironment* menuEnvironment,
                          const cBrevoldTrackSummaryScreenScriptNativeStruct* summary);
