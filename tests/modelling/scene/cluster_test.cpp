#include "modelling/scene/cluster.h"

#include <gtest/gtest.h>
