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
#include "scriptapi/world/clones.h"
#include "scriptapi/world/cloneshaders.h"
#include "scriptapi/world/cloneanim.h"
#include "scriptapi/world/clonebanks.h"
#include "scriptapi/world/animkeys.h"
