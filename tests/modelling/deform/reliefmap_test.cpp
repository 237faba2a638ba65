#include "modelling/deform/reliefmap.h"

#include <gtest/gtest.h>
