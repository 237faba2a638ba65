// selection
#include <gtest/gtest.h>
