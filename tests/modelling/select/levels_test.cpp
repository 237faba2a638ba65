#include "modelling/select/levels.h"

#include <gtest/gtest.h>
