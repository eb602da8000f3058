#pragma once

#include "implementation/kernel/kernelcontext.h"

void initPhysics();
void shutdownPhysics();
// The rows initPhysics registers and shutdownPhysics tears down in reverse.
tKernelClassTable physicsClassTable();
