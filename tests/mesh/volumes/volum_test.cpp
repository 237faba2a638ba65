#include "mesh/volumes/volum.h"

#include <gtest/gtest.h>
