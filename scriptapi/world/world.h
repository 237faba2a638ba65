// The world, rendering and effect built-ins, for the table that binds them.
#pragma once

#include "scriptapi/world/camera.h"
#include "scriptapi/world/shaders.h"
#include "scriptapi/world/distances.h"
#include "scriptapi/world/states.h"
#include "scriptapi/world/passes.h"
#include "scriptapi/world/lights.h"
#include "scriptapi/world/shadows.h"
#include "scriptapi/world/program.h"
