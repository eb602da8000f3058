#pragma once

#include "implementation/kernel/kernelcontext.h"

void initNetwork();
void shutdownNetwork();
// The rows initNetwork registers and shutdownNetwork tears down in reverse.
tKernelClassTable networkClassTable();
