#include "modelling/borders/fitting.h"

#include <gtest/gtest.h>
