// Wrapping mapping coordinates into 0..1.
#include "modelling/mapping/clamp.h"

#include <gtest/gtest.h>
#include <math.h>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace clamp_test {

struct Case {
  float in, out;
};

const Case kCases[] = {
    {2.25f, 0.25f}, {-0.25f, 0.75f}, {1.0f, 0.0f},   {0.0f, 1.0f},   {-1.0f, 1.0f},  {0.5f, 0.5f},
    {-2.75f, 0.25f}, {7.0f, 0.0f},   {-3.0f, 1.0f},  {3.0e9f, 0.0f}, {-3.0e9f, 1.0f}, {1.0e30f, 0.0f},
    {NAN, 0.0f},     {INFINITY, 0.0f}, {-INFINITY, 0.0f},
};

TEST(ClampObjectToZeroOne, WrapsBothCoordinatesOfEveryVertex) {
  const int n = (int)(sizeof kCases / sizeof kCases[0]);
  Obj o;
  o.Init(n, 0);
  for (int i = 0; i < n; ++i) o.Vertices[i].Map = {kCases[i].in, kCases[(i + 1) % n].in};
  o.Modified = 0;
  ClampObjectToZeroOne(&o);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(o.Vertices[i].Map.x, kCases[i].out) << "u " << kCases[i].in;
    EXPECT_EQ(o.Vertices[i].Map.y, kCases[(i + 1) % n].out) << "v " << kCases[(i + 1) % n].in;
  }
  EXPECT_EQ(o.Modified, 1);
  ClampObjectToZeroOne(nullptr);
}

}  // namespace clamp_test
