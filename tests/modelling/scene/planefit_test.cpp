#include "modelling/scene/planefit.h"

#include <gtest/gtest.h>
