#include "modelling/deform/vertical.h"

#include <gtest/gtest.h>
