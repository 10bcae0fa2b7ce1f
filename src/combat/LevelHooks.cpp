#include "combat/LevelHooks.h"
