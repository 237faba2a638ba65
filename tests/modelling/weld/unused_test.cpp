#include "modelling/weld/unused.h"

#include <gtest/gtest.h>
