#pragma once

#include "implementation/kernel/kernelcontext.h"

// Each subsystem fills its kernel-context slots in its init function and
// clears them in its shutdown function.
void initKernel();
void shutdownKernel();
// The rows initKernel registers and shutdownKernel tears down in reverse.
tKernelClassTable kernelClassTable();
