// The physics built-ins, for the table that binds them.
#pragma once

#include "scriptapi/physics/fixed.h"
#include "scriptapi/physics/environments.h"
#include "scriptapi/physics/stepping.h"
#include "scriptapi/physics/eulers.h"
#include "scriptapi/physics/addedutils.h"
