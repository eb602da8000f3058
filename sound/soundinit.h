#pragma once

#include "implementation/kernel/kernelcontext.h"

void initSound();
void shutdownSound();
// The rows initSound registers and shutdownSound tears down in reverse.
tKernelClassTable soundClassTable();
