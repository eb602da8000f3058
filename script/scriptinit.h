#pragma once

#include "implementation/kernel/kernelcontext.h"

void initScript();
void shutdownScript();
// The rows initScript registers and shutdownScript tears down in reverse.
tKernelClassTable scriptClassTable();
