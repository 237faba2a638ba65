#include "modelling/scene/twist.h"

#include <gtest/gtest.h>
