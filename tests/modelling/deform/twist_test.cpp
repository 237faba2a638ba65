#include "modelling/deform/twist.h"

#include <gtest/gtest.h>
