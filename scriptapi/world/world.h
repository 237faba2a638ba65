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
#include "scriptapi/world/water.h"
#include "scriptapi/world/shaderparams.h"
#include "scriptapi/world/contexts.h"
#include "scriptapi/world/quads.h"
#include "scriptapi/world/matrices.h"
#include "scriptapi/world/input.h"
#include "scriptapi/world/utilities.h"
#include "scriptapi/world/probes.h"
