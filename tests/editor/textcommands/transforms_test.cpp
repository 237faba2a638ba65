// transforms
#include <gtest/gtest.h>
