#include "mesh/volumes/scene/procedural.h"

#include <gtest/gtest.h>
