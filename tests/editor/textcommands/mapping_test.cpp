// mapping
#include <gtest/gtest.h>
