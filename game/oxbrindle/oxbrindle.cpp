#include "game/oxbrindle/oxbrindle.h"
