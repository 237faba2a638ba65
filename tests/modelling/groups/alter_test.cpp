#include "modelling/groups/alter.h"

#include <gtest/gtest.h>
