// The flat, light-map, reflection and blur effects: declared names and pixels on the OpenGL device.
#include <gtest/gtest.h>
