#pragma once

// Each subsystem fills its kernel-context slots in its init function and
// clears them in its shutdown function.
void initKernel();
void shutdownKernel();
