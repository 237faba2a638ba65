// Scan-line triangles of the CPU rasteriser.
#include <gtest/gtest.h>
