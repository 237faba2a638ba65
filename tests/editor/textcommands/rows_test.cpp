// rows
#include <gtest/gtest.h>
