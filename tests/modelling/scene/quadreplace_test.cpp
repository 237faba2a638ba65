#include "modelling/scene/quadreplace.h"

#include <gtest/gtest.h>
