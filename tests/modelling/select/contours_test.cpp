#include "modelling/select/contours.h"

#include <gtest/gtest.h>
