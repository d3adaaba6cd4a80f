#include "terrain/level_geometry.h"
