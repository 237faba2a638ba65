#include "modelling/mapping/precalc.h"

#include <gtest/gtest.h>
