#include "modelling/scene/reliefmap.h"

#include <gtest/gtest.h>
