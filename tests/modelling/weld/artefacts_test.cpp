#include "modelling/weld/artefacts.h"

#include <gtest/gtest.h>
