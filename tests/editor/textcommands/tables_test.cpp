// tables
#include <gtest/gtest.h>
