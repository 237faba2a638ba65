#include "modelling/groups/orient.h"

#include <gtest/gtest.h>
