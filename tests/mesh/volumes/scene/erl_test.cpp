#include "mesh/volumes/scene/erl.h"

#include <gtest/gtest.h>
