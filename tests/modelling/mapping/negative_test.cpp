// Radial inversion: distances inverted along each vertex's direction, faces turned over.
#include "modelling/mapping/negative.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace negative_test {

// One face over the given vertices (corners 0, 1, 2).
void Make(Obj& o, const std::vector<CVector>& p) {
  o.Init((int)p.size(), 1);
  for (size_t i = 0; i < p.size(); ++i) o.Vertices[i].Stok = p[i];
  o.Faces[0].Init(0, 1, 2);
  o.Faces[0].mp0.Init(0.1f, 0.2f);
  o.Faces[0].mp1.Init(0.3f, 0.4f);
  o.Faces[0].mp2.Init(0.5f, 0.6f);
  o.SetFaces();
}

struct Release {
  CObject3D* o;
  ~Release() {
    if (o) o->Free();
    delete o;
  }
};

TEST(NegativeMesh, DistancesInvertAlongTheirDirections) {
  const struct {
    const char* name;
    std::vector<CVector> in, out;
  } cases[] = {
      // R 3, m 1: 3 goes to 1, 2 to 1.5, 1 to 2.
      {"distances 1, 2, 3",
       {{3, 0, 0}, {0, 2, 0}, {0, 0, -1}},
       {{1, 0, 0}, {0, 1.5f, 0}, {0, 0, -2}}},
      {"diagonal directions kept",
       {{0, 3, 4}, {0.6f, 0.8f, 0}, {0, 0, 3}},
       {{0, 0.6f, 0.8f}, {1.2f, 1.6f, 0}, {0, 0, 1.5f}}},
      // The origin has no direction and stays; m is then 0.
      {"a vertex at the origin", {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {0, 0, 0}, {0, 0.5f, 0}}},
      // One distance: nothing to invert, the turned copy keeps its positions.
      {"all at one distance", {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}, {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    Make(o, c.in);
    Release r{NegativeMesh(&o)};
    ASSERT_NE(r.o, nullptr);
    ASSERT_EQ(r.o->nVertices, 3);
    ASSERT_EQ(r.o->nFaces, 1);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(r.o->Vertices[i].Stok.x, c.out[i].x, 1e-5f) << i;
      EXPECT_NEAR(r.o->Vertices[i].Stok.y, c.out[i].y, 1e-5f) << i;
      EXPECT_NEAR(r.o->Vertices[i].Stok.z, c.out[i].z, 1e-5f) << i;
      EXPECT_NEAR(r.o->Vertices[i].coef, c.in[i].Norme(), 1e-5f) << i;  // the old distance kept
    }
    // Turned over: corners 1 and 2 trade places with their pairs; the source is unchanged.
    ExpectFace(r.o->Faces[0], 0, 2, 1);
    EXPECT_FLOAT_EQ(r.o->Faces[0].mp1.x, 0.5f);
    EXPECT_FLOAT_EQ(r.o->Faces[0].mp2.x, 0.3f);
    EXPECT_FLOAT_EQ(o.Vertices[0].Stok.x, c.in[0].x);
  }
}

TEST(NegativeMesh, HostileObjectsAreRefused) {
  EXPECT_EQ(NegativeMesh(nullptr), nullptr);
  Obj o;
  Make(o, {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}});
  o.Faces[0].v2 = 3;  // past the vertex array
  EXPECT_EQ(NegativeMesh(&o), nullptr);
  o.Faces[0].v2 = -1;
  EXPECT_EQ(NegativeMesh(&o), nullptr);
  EXPECT_FLOAT_EQ(o.Vertices[2].Stok.z, 3.0f);
}

}  // namespace negative_test
