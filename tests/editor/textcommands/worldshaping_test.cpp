// worldshaping
#include <gtest/gtest.h>
