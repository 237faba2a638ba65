#include "modelling/generate/ribbon.h"

#include <gtest/gtest.h>
