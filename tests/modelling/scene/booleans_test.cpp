#include "modelling/scene/booleans.h"

#include <gtest/gtest.h>
