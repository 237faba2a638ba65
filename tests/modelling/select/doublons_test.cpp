#include "modelling/select/doublons.h"

#include <gtest/gtest.h>
