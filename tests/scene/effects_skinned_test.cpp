// The skinned and environment-map effects: declared names and pixels on the OpenGL device.
#include <gtest/gtest.h>
