// rebuilds
#include <gtest/gtest.h>
