#include "mesh/volumes/scene/metaballobjects.h"

#include <gtest/gtest.h>
