#include "modelling/decimate/cluster.h"

#include <gtest/gtest.h>
