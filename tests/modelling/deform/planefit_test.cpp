#include "modelling/deform/planefit.h"

#include <gtest/gtest.h>
