#pragma once

#include "implementation/kernel/kernelcontext.h"

// Registers the object, resource and configuration classes.
void initBase();
void shutdownBase();
// The rows initBase registers and shutdownBase tears down in reverse.
tKernelClassTable baseClassTable();
