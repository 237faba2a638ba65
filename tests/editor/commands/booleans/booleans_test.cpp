#include "editor/commands/booleans.h"

#include <gtest/gtest.h>
