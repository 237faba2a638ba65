// The lit object effects: declared names and pixels on the OpenGL device.
#include <gtest/gtest.h>
