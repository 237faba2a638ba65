#include "modelling/generate/marching.h"

#include <gtest/gtest.h>
