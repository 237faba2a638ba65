// Silhouette cards (bands, the single quad, flat objects, three cards) and the
// polar-mapping meshes: polar coordinates, the seam split, building once,
// sharing and release.
#include <gtest/gtest.h>
#include <math.h>

#include "scene/silhouette.h"
#include "scene_fixture.h"

namespace {

using SilhouetteTest = SceneTest;

TEST(PolarCoordinates, AxesPoleAndWrap) {
  struct Case {
    CVector d;
    float offset, u, v;
  } cases[] = {
      {{1, 0, 0}, 0, 0, 0.5f},      {{0, 0, 1}, 0, 0.25f, 0.5f},  {{-1, 0, 0}, 0, 0.5f, 0.5f},
      {{0, 0, -1}, 0, 0.75f, 0.5f}, {{0, 1, 0}, 0, 0.5f, 1},      {{0, -3, 0}, 0, 0.5f, 0},
      {{0, 0, -2}, 3.1415927f, 0.25f, 0.5f},  // past 2 pi: wrapped back
      {{1, 0, 0}, -1.5707964f, 0.75f, 0.5f},  // below 0: wrapped forward
      {{1, 1, 0}, 0, 0, 0.75f},
  };
  for (const Case& c : cases) {
    const CVector2 r = ConvertCoo(c.d, c.offset);
    EXPECT_NEAR(r.x, c.u, 1e-5f) << c.d.x << " " << c.d.y << " " << c.d.z;
    EXPECT_NEAR(r.y, c.v, 1e-5f) << c.d.x << " " << c.d.y << " " << c.d.z;
  }
  CVector2 p;
  p.Init(1, 0);
  const CVector2 r = rotate(p, 1.5707964f);
  EXPECT_NEAR(r.x, 0, 1e-6f);
  EXPECT_NEAR(r.y, -1, 1e-6f);
}

TEST(PolarCoordinates, SeamSplit) {
  struct Case {
    float u[3];
    int count;
    float out[2][3];
    int corner[3];
  } cases[] = {
      {{0.95f, 0.02f, 0.03f}, 2, {{0.95f, 1.02f, 1.03f}, {-0.05f, 0.02f, 0.03f}}, {0, 1, 2}},
      {{0.03f, 0.95f, 0.02f}, 2, {{0.95f, 1.02f, 1.03f}, {-0.05f, 0.02f, 0.03f}}, {1, 2, 0}},
      {{0.02f, 0.95f, 0.97f}, 2, {{1.02f, 0.95f, 0.97f}, {0.02f, -0.05f, -0.03f}}, {0, 1, 2}},
      {{0.1f, 0.2f, 0.55f}, 1, {{0.1f, 0.2f, 0.55f}, {}}, {0, 1, 2}},
      {{0.5f, 0.0f, 0.99f}, 1, {{0.5f, 0.0f, 0.99f}, {}}, {0, 1, 2}},  // one exactly 0.5
  };
  for (const Case& c : cases) {
    PolarFace out[2];
    ASSERT_EQ(PolarSplit(c.u, out), c.count) << c.u[0];
    for (int e = 0; e < c.count; ++e)
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(out[e].u[k], c.out[e][k], 1e-6f) << c.u[0] << " face " << e << " corner " << k;
        EXPECT_EQ(out[e].corner[k], c.corner[k]) << c.u[0];
      }
  }
}

// One triangle: apex at the origin, base corners at (16, 8) and (-16, 8).
CObject3D* Wedge() {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  o->Vertices[0].Stok.Init(0, 0, 0);
  o->Vertices[1].Stok.Init(16, 8, 0);
  o->Vertices[2].Stok.Init(-16, 8, 0);
  o->Faces[0].Init(0, 1, 2);
  o->SetFaces();
  o->Coo.Init(1, 2, 3);
  o->Rot.Init(0, 45, 0);
  return o;
}

TEST_F(SilhouetteTest, CardFollowsTheOutlineRowByRow) {
  CObject3D* o = Wedge();
  CMatrix id;
  id.Id();
  CObject3D* card = q->Create3DSilhouettePartial(o, id);
  // Row r spans -2r to 2r; row 0 is a single point and row 8 is never filled.
  ASSERT_EQ(card->nVertices, 14);
  ASSERT_EQ(card->nFaces, 12);
  for (int j = 0; j < 7; ++j) {
    EXPECT_FLOAT_EQ(card->Vertices[2 * j].Stok.x, -2.0f * (j + 1)) << j;
    EXPECT_FLOAT_EQ(card->Vertices[2 * j + 1].Stok.x, 2.0f * (j + 1)) << j;
    EXPECT_FLOAT_EQ(card->Vertices[2 * j].Stok.y, static_cast<float>(j)) << j;
  }
  EXPECT_EQ(card->Faces[2].v0, 2);
  EXPECT_EQ(card->Faces[2].v1, 3);
  EXPECT_EQ(card->Faces[2].v2, 4);
  EXPECT_EQ(card->Faces[3].v0, 4);
  EXPECT_EQ(card->Faces[3].v1, 3);
  EXPECT_EQ(card->Faces[3].v2, 5);
  EXPECT_EQ(card->Status, 2);
  EXPECT_EQ(card->Coo.z, 3.0f);
  EXPECT_EQ(card->Rot.y, 45.0f);
  DeleteObject(card);

  // Seen turned half round, the card is turned back by the inverse.
  CMatrix half;
  half.Id();
  half.RotationDegre(0, 180, 0);
  card = q->Create3DSilhouettePartial(o, half);
  ASSERT_EQ(card->nVertices, 14);
  EXPECT_NEAR(card->Vertices[0].Stok.x, 2.0f, 1e-4f);
  EXPECT_NEAR(card->Vertices[1].Stok.x, -2.0f, 1e-4f);
  DeleteObject(card);

  // Three cards, at 0, 120 and 240 degrees, in one object.
  int faces = 0;
  for (int c = 0; c < 3; ++c) {
    CMatrix m;
    m.Id();
    m.RotationDegre(0, 120.0f * c, 0);
    CObject3D* one = q->Create3DSilhouettePartial(o, m);
    faces += one->nFaces;
    DeleteObject(one);
  }
  o->Status = 5;
  CObject3D* three = q->Create3DSilhouette(o);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->nFaces, faces);
  EXPECT_EQ(three->Status, 5) << "the source object's status";
  EXPECT_EQ(three->Coo.x, 1.0f);
  EXPECT_EQ(three->Rot.y, 45.0f);
  DeleteObject(three);
  DeleteObject(o);
  EXPECT_EQ(q->Create3DSilhouette(nullptr), nullptr);
  EXPECT_EQ(q->Create3DSilhouettePartial(nullptr, id), nullptr);
}

TEST_F(SilhouetteTest, NarrowOrFlatObjectsGiveTheBoundingQuad) {
  CMatrix id;
  id.Id();
  struct Case {
    float x[3], y[3];
    const char* what;
  } cases[] = {
      {{-0.25f, 0.25f, 0.1f}, {0, 3, 5}, "every x truncates to 0"},
      {{-4, 6, 1}, {2, 2, 2}, "every y equal"},
  };
  for (const Case& c : cases) {
    CObject3D* o = new CObject3D;
    o->Init(3, 1);
    for (int i = 0; i < 3; ++i) o->Vertices[i].Stok.Init(c.x[i], c.y[i], 0);
    o->Faces[0].Init(0, 1, 2);
    o->SetFaces();
    CObject3D* card = q->Create3DSilhouettePartial(o, id);
    ASSERT_EQ(card->nVertices, 4) << c.what;
    ASSERT_EQ(card->nFaces, 2) << c.what;
    const float minX = fminf(c.x[0], fminf(c.x[1], c.x[2])), maxX = fmaxf(c.x[0], fmaxf(c.x[1], c.x[2]));
    const float minY = fminf(c.y[0], fminf(c.y[1], c.y[2])), maxY = fmaxf(c.y[0], fmaxf(c.y[1], c.y[2]));
    const float want[4][2] = {{minX, minY}, {maxX, minY}, {minX, maxY}, {maxX, maxY}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(card->Vertices[i].Stok.x, want[i][0]) << c.what << " " << i;
      EXPECT_EQ(card->Vertices[i].Stok.y, want[i][1]) << c.what << " " << i;
    }
    EXPECT_EQ(card->Faces[1].v0, 2);
    EXPECT_EQ(card->Faces[1].v2, 3);
    DeleteObject(card);
    DeleteObject(o);
  }
  // SilhouetteLine ignores vertices outside the object.
  CObject3D* o = new CObject3D;
  o->Init(2, 0);
  int mins[8], maxs[8];
  for (int r = 0; r < 8; ++r) mins[r] = 10000, maxs[r] = -10000;
  q->SilhouetteLine(o, 0, 5, mins, maxs);
  q->SilhouetteLine(o, -1, 1, mins, maxs);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(mins[r], 10000);
  DeleteObject(o);
}

using PolarMeshTest = RenderedSceneTest;

TEST_F(PolarMeshTest, BuiltOnceSharedAndReleased) {
  const int before = VertexBufferContainer.Count();
  q->shaders_init();
  ASSERT_NE(q->PolarTetraEffect, nullptr);
  EXPECT_NE(q->PolarTetraEffect->effect, nullptr) << "the effect compiles";
  int faces = 0, beyond = 0;
  for (int t = 0; t < 4; ++t) {
    const CObject3D* o = q->PolarTetraObjects[t];
    ASSERT_NE(o, nullptr) << t;
    ASSERT_NE(q->PolarTetraBuffers[t], nullptr) << t;
    EXPECT_EQ(q->PolarTetraBuffers[t]->vertex_count, o->nVertices);
    faces += o->nFaces;
    for (int i = 0; i < o->nVertices; ++i) {
      const CVertex& v = o->Vertices[i];
      ASSERT_EQ(v.Stok.z, 0.5f);
      ASSERT_GE(v.Stok.x, -0.5f);
      ASSERT_LE(v.Stok.x, 1.5f);
      ASSERT_GE(v.Stok.y, 0.0f);
      ASSERT_LE(v.Stok.y, 1.0f);
      ASSERT_EQ(v.Diffuse.a, 1.0f);
      ASSERT_GE(v.Map.v, 0.0f);
      ASSERT_LE(v.Map.v, 1.0f);
      if (v.Stok.x > 1.0f || v.Stok.x < 0.0f) ++beyond;
    }
  }
  // 1,024 faces of the tessellated tetrahedron, those across the seam twice.
  EXPECT_GT(faces, 1024);
  EXPECT_GT(beyond, 0);

  // A second call builds nothing.
  CVertexBuffer* effect = q->PolarTetraEffect;
  CObject3D* first = q->PolarTetraObjects[0];
  const int built = VertexBufferContainer.Count();
  q->CreatePolarMappingTetra();
  q->shaders_init();
  EXPECT_EQ(q->PolarTetraEffect, effect);
  EXPECT_EQ(q->PolarTetraObjects[0], first);
  EXPECT_EQ(VertexBufferContainer.Count(), built);

  // A sharing scene forgets the meshes; the owner keeps them.
  QEL* other = new QEL;
  other->DuplicatePolarMappingTetra(q);
  EXPECT_EQ(other->PolarTetraShared, 1);
  EXPECT_EQ(other->PolarTetraBuffers[2], q->PolarTetraBuffers[2]);
  delete other;
  EXPECT_EQ(VertexBufferContainer.Count(), built);
  EXPECT_EQ(q->PolarTetraObjects[0], first);
  EXPECT_GT(first->nFaces, 0);

  q->FreeTetra();
  EXPECT_EQ(q->PolarTetraEffect, nullptr);
  for (int t = 0; t < 4; ++t) EXPECT_EQ(q->PolarTetraObjects[t], nullptr);
  q->shaders_kill();  // the named effects the calls built
  EXPECT_EQ(VertexBufferContainer.Count(), before);
}

TEST_F(SilhouetteTest, NoRendererNoMeshes) {
  q->CreatePolarMappingTetra();
  EXPECT_EQ(q->PolarTetraEffect, nullptr);
  EXPECT_EQ(q->PolarTetraObjects[0], nullptr);
  q->FreeTetra();  // nothing to free
}

}  // namespace
