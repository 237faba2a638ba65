// Editor state that the panels and the texture strip read and that no other
// shared header holds yet.
#pragma once

// Required for: processing_world_illumination, 1 while a scene load or the
// world illumination is being computed (the panels and the texture strip then
// take no input).
#include "scene/lighting/calculate.h"
