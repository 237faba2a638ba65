#include "modelling/scene/pathshapes.h"

#include <gtest/gtest.h>
