#include "modelling/groups/placement.h"

#include <gtest/gtest.h>
