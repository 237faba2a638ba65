// The colour class rule and the overlap taggings by face orientation.
#include "modelling/pointcloud/colourclass.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace {

TEST(PointCloudColourClass, TheWorkedColours) {
  struct Case {
    int r, g, b, cls;
  };
  const Case cases[] = {
      {0, 0, 0, 7},        {255, 255, 255, 0},  // S = 2550 > 2109
      {200, 40, 40, 1},                          // r = 579 > 2.5 x 115
      {15, 15, 15, 7},                           // I = 15 < 16
      {40, 200, 40, 2},    {40, 40, 200, 3},    {200, 200, 20, 4},
      {200, 20, 200, 5},   {20, 200, 200, 6},   {100, 90, 80, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Colori(c.r, c.g, c.b), c.cls) << c.r << " " << c.g << " " << c.b;
}

// One face a vertical normal component each: 0.5, 0.1, 0.9, 0.75 and -0.3.
void Slopes(CObject3D& o) {
  const float ny[5] = {0.5f, 0.1f, 0.9f, 0.75f, -0.3f};
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int f = 0; f < 5; ++f) {
    for (int k = 0; k < 3; ++k) p.push_back({(float)f, (float)k, 0});
    t.push_back({3 * f, 3 * f + 1, 3 * f + 2});
  }
  Build(o, p, t);
  for (int f = 0; f < 5; ++f) o.Faces[f].Norm.Init(0, ny[f], 0);
}

TEST(PointCloudColourClass, TaggingsByOrientation) {
  struct Case {
    const char* name;
    void (*tagging)(CObject3D*, CObject3D*, float);
    std::vector<int> faces;  // the faces whose vertices get tag2
  };
  const Case cases[] = {
      {"floors and ceilings", TagObjectFromForm, {2, 3}},
      {"near vertical or near horizontal: not 0.5", TagObjectFromForm2, {1, 2}},
      {"walls", TagObjectFromForm3, {1, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj x, y;
    Slopes(x);
    Slopes(y);
    for (int i = 0; i < x.nVertices; ++i) x.Vertices[i].tag = 5;
    c.tagging(&x, &y, 1.0f);
    for (int f = 0; f < 5; ++f) {
      const bool want = std::count(c.faces.begin(), c.faces.end(), f) > 0;
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(x.Vertices[3 * f + k].tag2, want ? 1 : 0) << f;
        EXPECT_EQ(x.Vertices[3 * f + k].tag, 0);
      }
    }
  }
}

}  // namespace
