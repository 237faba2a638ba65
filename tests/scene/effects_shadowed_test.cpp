// The shadowed and spot forms: declared names and pixels on the OpenGL device.
#include <gtest/gtest.h>
