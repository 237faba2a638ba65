// markers
#include <gtest/gtest.h>
