#pragma once
#include "implementation/base/irenderresources.h"

// The renderer's bind and unbind operations, or null while no renderer runs:
// resources then load and are cached without device copies. A service that
// implements IRenderResources is used as it is; the engine renderer (IRender)
// is reached through a forwarding adapter.
IRenderResources* renderResources();
