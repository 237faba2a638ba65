// The flat triangles: Tri_Flat appends to the batch the slot gives, at its
// vertex count and only while there is room; DrawBlank recalculates the
// object's world positions, sets culling state 4 and skips faces whose corners
// are outside the object.
#include <vector>

#include "../links/marker_counts.h"
#include "editor/state/extra_shots.h"
#include "editor/viewport/paths.h"
#include "render/vertexbuffer.h"

namespace {

CVertexBuffer* batch = nullptr;
CVertexBuffer* Batch() { return batch; }

class Flat : public ViewTest {
 protected:
  CVertexBuffer vb;

  void SetUp() override {
    ViewTest::SetUp();
    vb.format = 0x4000003;  // positions and colours
    vb.Init(9, 9);
    batch = &vb;
    TriFlatBatchHook = Batch;
  }
  void TearDown() override {
    TriFlatBatchHook = nullptr;
    batch = nullptr;
    vb.Release();
    ViewTest::TearDown();
  }
  void Counts(int vertices, int indices) {
    vb.vertex_count = vertices;
    vb.index_count = indices;
  }
  void ExpectVertex(int n, CVector p, float r, float g, float b) {
    EXPECT_FLOAT_EQ(vb.positions[3 * n], p.x) << n;
    EXPECT_FLOAT_EQ(vb.positions[3 * n + 1], p.y) << n;
    EXPECT_FLOAT_EQ(vb.positions[3 * n + 2], p.z) << n;
    const float want[4] = {r, g, b, 1};
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(vb.colours[4 * n + k], want[k]) << n << " " << k;
  }
};

const CVector kA = {1, 2, 3}, kB = {4, 5, 6}, kC = {7, 8, 9};

TEST_F(Flat, AppendsAtTheVertexCountAndAdvancesBothCounts) {
  Counts(3, 3);
  Tri_Flat(kA, kB, kC, 0.25f, 0.5f, 0.75f);
  EXPECT_EQ(vb.vertex_count, 6);
  EXPECT_EQ(vb.index_count, 6);
  ExpectVertex(3, kA, 0.25f, 0.5f, 0.75f);
  ExpectVertex(4, kB, 0.25f, 0.5f, 0.75f);
  ExpectVertex(5, kC, 0.25f, 0.5f, 0.75f);
  // The next one follows, and fills the batch.
  Tri_Flat(kC, kB, kA, 1, 0, 0);
  EXPECT_EQ(vb.vertex_count, 9);
  ExpectVertex(6, kC, 1, 0, 0);
  ExpectVertex(8, kA, 1, 0, 0);
}

// Whatever the counts or the slot, no write past the arrays (ASan) and counts
// left as they were.
TEST_F(Flat, RefusedWithoutRoomOrBatch) {
  const struct {
    const char* what;
    int vertices, indices;
    bool slot, buffer;
  } cases[] = {
      {"full", 9, 9, true, true},
      {"two vertices left", 7, 0, true, true},
      {"two indices left", 0, 7, true, true},
      {"negative vertex count", -3, 0, true, true},
      {"negative index count", 0, -1, true, true},
      {"no slot", 0, 0, false, true},
      {"the slot gives none", 0, 0, true, false},
  };
  for (const auto& c : cases) {
    Counts(c.vertices, c.indices);
    for (int i = 0; i < 9; ++i) vb.SetVertex(i, 0, 0, 0);
    TriFlatBatchHook = c.slot ? Batch : nullptr;
    batch = c.buffer ? &vb : nullptr;
    Tri_Flat(kA, kB, kC, 1, 1, 1);
    EXPECT_EQ(vb.vertex_count, c.vertices) << c.what;
    EXPECT_EQ(vb.index_count, c.indices) << c.what;
    for (int i = 0; i < 27; ++i) EXPECT_EQ(vb.positions[i], 0) << c.what << " " << i;
  }
}

class Blank : public ViewTest {};

TEST_F(Blank, PlacesTheObjectAndSetsCullingFour) {
  CObject3D* o = PlacedBox(CVector{0, 0, 10}, 2);
  o->Coo = CVector{1, 2, 30};  // moved since the last calculation
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag2 = f % 2;
  ParamsRecording seen;
  DrawBlank(o);
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector want = o->Vertices[i].Stok + o->Coo;
    EXPECT_FLOAT_EQ(o->Vertices[i].Calc.x, want.x) << i;
    EXPECT_FLOAT_EQ(o->Vertices[i].Calc.y, want.y) << i;
    EXPECT_FLOAT_EQ(o->Vertices[i].Calc.z, want.z) << i;
  }
  EXPECT_EQ(SeenParams(), (ParamList{{4, 4}}));
  // The screen triangles go to the interface's flat triangle, which draws nothing.
  EXPECT_EQ(DrawsOf(&Render.quads), 0) << LoggedNames();
  o->Free();
  delete o;
}

// Selected faces naming corners outside the object, an object without faces
// or vertices, and none at all: nothing read out of range (ASan), no crash.
TEST_F(Blank, HostileObjectsAreSafe) {
  CObject3D* o = PlacedBox(CVector{0, 0, 10}, 2);
  const int bad[][3] = {{-1, 0, 1}, {0, o->nVertices, 1}, {0, 1, 1 << 30}};
  for (int f = 0; f < 3; ++f) {
    o->Faces[f].v0 = bad[f][0];
    o->Faces[f].v1 = bad[f][1];
    o->Faces[f].v2 = bad[f][2];
    o->Faces[f].tag2 = 1;
  }
  DrawBlank(o);
  CObject3D* empty = new CObject3D;
  DrawBlank(empty);
  DrawBlank(nullptr);
  o->Free();
  delete o;
  delete empty;
}

}  // namespace
