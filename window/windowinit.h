#pragma once

#include "implementation/kernel/kernelcontext.h"

void initWindow();
void shutdownWindow();
// The rows initWindow registers and shutdownWindow tears down in reverse.
tKernelClassTable windowClassTable();
