// flags
#include <gtest/gtest.h>
