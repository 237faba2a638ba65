#include "mesh/volumes/scene/surfaces.h"

#include <gtest/gtest.h>
