#include "modelling/deform/reorient.h"

#include <gtest/gtest.h>
