#include "modelling/scene/fusionmerge.h"

#include <gtest/gtest.h>
