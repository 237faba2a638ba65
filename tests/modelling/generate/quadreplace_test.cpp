#include "modelling/generate/quadreplace.h"

#include <gtest/gtest.h>
