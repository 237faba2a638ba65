#include "modelling/weld/gridmerge.h"

#include <gtest/gtest.h>
