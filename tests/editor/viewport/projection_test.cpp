// Mapping and texel projection from one object onto another.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/selection/projection.h"
#include "mesh/object/object3d.h"
#include "platform/kit/log.h"
#include "render/api.h"
#include "scene/qel.h"
#include "tests/editor/viewport/view_fixture.h"

namespace projection_test {

struct Quad {
  float x0, y0, x1, y1, z;  // corners in the plane z
  float u0, v0, u1, v1;     // mapping of the (x0, y0) and (x1, y1) corners
};

// Objects of axis-aligned quads (two faces each, four vertices of their own),
// the faces' normal along -z.
CObject3D* Quads(const std::vector<Quad>& quads, int slot = 0) {
  CObject3D* o = new CObject3D;
  o->Init(4 * (int)quads.size(), 2 * (int)quads.size());
  for (size_t q = 0; q < quads.size(); ++q) {
    const Quad& d = quads[q];
    const float xs[4] = {d.x0, d.x1, d.x1, d.x0}, ys[4] = {d.y0, d.y0, d.y1, d.y1};
    const float us[4] = {d.u0, d.u1, d.u1, d.u0}, vs[4] = {d.v0, d.v0, d.v1, d.v1};
    for (int k = 0; k < 4; ++k) {
      CVertex& v = o->Vertices[4 * q + k];
      v.Stok = CVector{xs[k], ys[k], d.z};
      v.Map.x = us[k];
      v.Map.y = vs[k];
    }
    const int b = 4 * (int)q;
    o->Faces[2 * q].Init(b, b + 1, b + 2);
    o->Faces[2 * q + 1].Init(b, b + 2, b + 3);
  }
  for (int f = 0; f < o->nFaces; ++f) {
    o->Faces[f].Norm = CVector{0, 0, -1};
    o->Faces[f].nT = (short)slot;
    o->Faces[f].tag2 = 0;
  }
  o->SetFaces();
  o->Coo = CVector{0, 0, 0};
  o->Rot = CVector{0, 0, 0};
  o->Calculate();
  return o;
}

void Release(CObject3D* o) {
  o->Free();
  delete o;
}

class Projection : public ViewTest {
 protected:
  enum { SRC = 300, DST = 301, SIZE = 64 };
  void TearDown() override {
    FreeSlots();
    ViewTest::TearDown();
  }
  static void FreeSlots() {
    for (int s : {SRC, DST}) {
      if (Scene.Textures[s].Present) Render.FreeTexture(s);
      free(Scene.Textures[s].Pixels);
      memset(&Scene.Textures[s], 0, sizeof Scene.Textures[s]);
      Scene.TextureUpdates[s].TextureChanged = Scene.TextureUpdates[s].BumpChanged = 0;
    }
  }
  static void Slot(int s, int alpha, bool pattern) {
    TextureSlot& t = Scene.Textures[s];
    t.Pixels = (unsigned char*)calloc(4 * SIZE * SIZE, 1);
    t.Width = t.Height = SIZE;
    t.Present = 1;
    for (int i = 0; i < SIZE * SIZE; ++i) {
      unsigned char* p = t.Pixels + 4 * i;
      p[0] = pattern ? (unsigned char)(i % SIZE * 4) : 0;
      p[1] = pattern ? (unsigned char)(i / SIZE * 4) : 0;
      p[2] = pattern ? (unsigned char)(i % 7 * 30) : 0;
      p[3] = (unsigned char)alpha;
    }
  }
};

TEST_F(Projection, MappingAtPointSolvesEveryPlane) {
  struct Case {
    CVector p0, p1, p2, h;
    bool ok;
    float u, v;
  } cases[] = {
      {{0, 0, 5}, {2, 0, 5}, {0, 2, 5}, {0.5f, 1, 5}, true, 0.25f, 0.5f},   // clear of the origin
      {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {0, 0, 0}, true, 0.5f, 0.5f},  // plane through the origin
      {{0, -1, -1}, {0, 1, -1}, {0, -1, 1}, {0, 0, -0.5f}, true, 0.5f, 0.25f},  // vertical plane x = 0
      {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {1, 1, 1}, false, 0, 0},           // corners on a line
  };
  for (const Case& c : cases) {
    CVertex v[3] = {};
    const CVector ps[3] = {c.p0, c.p1, c.p2};
    for (int k = 0; k < 3; ++k) {
      v[k].Calc = ps[k];
      // u along corner 1, v along corner 2 of a unit right triangle
      v[k].Map.x = k == 1 ? 1.0f : 0.0f;
      v[k].Map.y = k == 2 ? 1.0f : 0.0f;
    }
    CFace g = {};
    for (int k = 0; k < 3; ++k) g.v[k] = &v[k];
    float u = -7, w = -7;
    ASSERT_EQ(ProjectionMappingAt(g, c.h, &u, &w), c.ok) << c.h.x << " " << c.h.y << " " << c.h.z;
    if (!c.ok) continue;
    EXPECT_NEAR(u, c.u, 1e-5f);
    EXPECT_NEAR(w, c.v, 1e-5f);
    v[1].Map.x = NAN;  // a mapping that is not finite gives no weights
    EXPECT_FALSE(ProjectionMappingAt(g, c.h, &u, &w));
  }
}

TEST_F(Projection, MappingReachesOnlyTaggedAndCoveredVertices) {
  // Source: one quad at z = 6 over x, y in -10 .. 10, mapping (x + 10) / 20.
  CObject3D* S = Quads({{-10, -10, 10, 10, 6, 0, 0, 1, 1}});
  struct Case {
    std::vector<int> selected;
    std::vector<bool> changed;  // per destination quad
  } cases[] = {
      {{}, {true, true, false}},          // no selection: every face, quad 2 lies outside the source
      {{0, 1}, {true, false, false}},     // two selected faces
      {{2, 3, 5}, {false, true, false}},  // quad 1 and a face of the uncovered quad
  };
  for (const Case& c : cases) {
    CObject3D* D = Quads({{-8, -8, -2, -2, 5, 0.9f, 0.9f, 0.9f, 0.9f},
                          {2, 2, 8, 8, 5, 0.9f, 0.9f, 0.9f, 0.9f},
                          {30, 30, 40, 40, 5, 0.9f, 0.9f, 0.9f, 0.9f}});
    for (int f : c.selected) D->Faces[f].tag2 = 1;
    D->Modified = 0;
    ProjectMapping(D, S);
    EXPECT_EQ(D->Modified, 1);
    for (int q = 0; q < 3; ++q)
      for (int k = 0; k < 4; ++k) {
        const CVertex& v = D->Vertices[4 * q + k];
        const float u = c.changed[q] ? (v.Stok.x + 10) / 20 : 0.9f;
        const float w = c.changed[q] ? (v.Stok.y + 10) / 20 : 0.9f;
        EXPECT_NEAR(v.Map.x, u, 1e-4f) << "quad " << q << " corner " << k;
        EXPECT_NEAR(v.Map.y, w, 1e-4f) << "quad " << q << " corner " << k;
      }
    Release(D);
  }
  Release(S);
}

TEST_F(Projection, TexelsCopyRgbAndKeepAlpha) {
  // The source's mapping shifted by whole units shows the same texels.
  for (float shift : {0.0f, 2.0f, -3.0f}) {
    Slot(SRC, 255, true);
    Slot(DST, 77, false);
    CObject3D* S = Quads({{-10, -10, 10, 10, 6, shift, shift, 1 + shift, 1 + shift}}, SRC);
    CObject3D* D = Quads({{-10, -10, 10, 10, 5, 0, 0, 1, 1}}, DST);
    PasteTexture3d(D, S);
    const unsigned char* s = Scene.Textures[SRC].Pixels;
    const unsigned char* d = Scene.Textures[DST].Pixels;
    int wrong = 0;
    for (int i = 0; i < SIZE * SIZE; ++i)
      wrong += memcmp(s + 4 * i, d + 4 * i, 3) != 0 || d[4 * i + 3] != 77;
    EXPECT_EQ(wrong, 0) << "shift " << shift;
    EXPECT_EQ(Scene.TextureUpdates[DST].TextureChanged, 1);
    Release(S);
    Release(D);
    FreeSlots();
  }
}

TEST_F(Projection, OversizedOrEmptyCasesLeaveTexturesAlone) {
  Slot(SRC, 255, true);
  Slot(DST, 77, false);
  CObject3D* S = Quads({{-10, -10, 10, 10, 6, 0, 0, 1, 1}}, SRC);
  struct Case {
    float span;  // destination mapping 0 .. span
    bool sourceFaces;
    bool logged;
  } cases[] = {
      {1000, true, true},   // far beyond its texture: skipped with a log line
      {1, false, false},    // a source without faces
  };
  for (const Case& c : cases) {
    CObject3D* D = Quads({{-10, -10, 10, 10, 5, 0, 0, c.span, c.span}}, DST);
    const int faces = S->nFaces;
    if (!c.sourceFaces) S->nFaces = 0;
    kit::ClearLog();
    PasteTexture3d(D, S);
    S->nFaces = faces;
    int touched = 0;
    for (int i = 0; i < SIZE * SIZE; ++i) touched += Scene.Textures[DST].Pixels[4 * i] != 0;
    EXPECT_EQ(touched, 0);
    EXPECT_EQ(Scene.TextureUpdates[DST].TextureChanged, 0);
    int lines = 0;
    for (int i = 0; i < kit::LogCount(); ++i)
      lines += strstr(kit::LogLineAt(i), "texture projection skips face 0") != nullptr;
    EXPECT_EQ(lines, c.logged ? 1 : 0);
    Release(D);
  }
  Release(S);
}

}  // namespace projection_test
