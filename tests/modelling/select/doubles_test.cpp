#include "modelling/select/doubles.h"

#include <gtest/gtest.h>
