#include "modelling/select/facetags.h"

#include <gtest/gtest.h>
