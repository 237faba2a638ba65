// Face centres and radii for the probes' prefilter.
#include "modelling/mapping/precalc.h"

#include <gtest/gtest.h>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace precalc_test {

TEST(PrecalcDistFacesTest, CentreIsTheCornerMeanAndRadiusTheFarthestCorner) {
  Obj o;
  // Centre (1, 1, 0): corners at distances sqrt 2, sqrt 5 and sqrt 5.
  Build(o, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {10, 10, 10}}, {{0, 1, 2}, {1, 3, 2}});
  o.Vertices[0].Calc = {50, 50, 50};  // local positions only
  PrecalcDistFaces(&o);
  EXPECT_FLOAT_EQ(o.Faces[0].Center.x, 1);
  EXPECT_FLOAT_EQ(o.Faces[0].Center.y, 1);
  EXPECT_FLOAT_EQ(o.Faces[0].Center.z, 0);
  EXPECT_FLOAT_EQ(o.Faces[0].coef, sqrtf(5));
  EXPECT_FLOAT_EQ(o.Faces[1].Center.x, 13.0f / 3);
}

TEST(PrecalcDistFacesTest, AFaceOutsideTheVertexArrayGetsNoRadius) {
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 2}});
  o.Faces[1].v2 = 7;
  PrecalcDistFaces(&o);
  EXPECT_GT(o.Faces[0].coef, 0);
  EXPECT_EQ(o.Faces[1].coef, -1);
  PrecalcDistFaces(nullptr);
}

}  // namespace precalc_test
