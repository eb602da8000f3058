#pragma once

#include "implementation/kernel/kernelcontext.h"

void initRender();
void shutdownRender();
// The rows initRender registers and shutdownRender tears down in reverse.
tKernelClassTable renderClassTable();
