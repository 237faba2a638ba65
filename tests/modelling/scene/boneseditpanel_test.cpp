#include <gtest/gtest.h>

#include "bone_panel_scene.h"
