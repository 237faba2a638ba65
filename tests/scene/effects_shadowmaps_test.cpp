// The shadow-map and shadow-volume effects: declared names and pixels on the OpenGL device.
#include <gtest/gtest.h>
