#include "modelling/scene/probes.h"

#include <gtest/gtest.h>
