#include "modelling/fusion/fusion.h"

#include <gtest/gtest.h>
