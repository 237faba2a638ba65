// The physics built-ins, for the table that binds them.
#pragma once

#include "scriptapi/physics/fixed.h"
#include "scriptapi/physics/environments.h"
#include "scriptapi/physics/stepping.h"
#include "scriptapi/physics/eulers.h"
#include "scriptapi/physics/addedutils.h"
#include "scriptapi/physics/props.h"
#include "scriptapi/physics/bodies.h"
#include "scriptapi/physics/events.h"
#include "scriptapi/physics/breaking.h"
#include "scriptapi/physics/wotrees.h"
#include "scriptapi/physics/particles.h"
#include "scriptapi/physics/world2d.h"
#include "scriptapi/physics/joints2d.h"
