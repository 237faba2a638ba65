#include "modelling/mapping/clamp.h"

#include <gtest/gtest.h>
