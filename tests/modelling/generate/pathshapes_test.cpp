#include "modelling/generate/pathshapes.h"

#include <gtest/gtest.h>
