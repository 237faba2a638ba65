#include "modelling/scene/grouporigin.h"

#include <gtest/gtest.h>
