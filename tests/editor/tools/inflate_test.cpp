// The inflate tool: the push with its fall-off and coincident copies, the
// radius keys, the frame over the current object and its undo records.
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "../viewport/view_fixture.h"
#include "editor/state/extra_modes.h"     // RADIUS_IMPOSTORS_PATCH
#include "editor/state/extra_viewport.h"  // Pointer
#include "editor/tools/inflate.h"

namespace inflate_test {

const int kPageUp = 300, kPageDown = 301, kShift = 329;

// Every vertex compared with every other, as the push is defined.
void Reference(CObject3D* o, CVector p, float r, float k) {
  o->Calculate();
  CVertex* v = o->Vertices;
  for (int i = 0; i < o->nVertices; ++i) {
    const float d = (v[i].Calc - p).Norme();
    if (!(d < r)) continue;
    float a = 1.0f - d / r;
    a = a < 0 ? 0 : a > 1 ? 1 : a;
    const float f = k * a;
    const CVector at = v[i].Stok, move = v[i].Norm * f;
    for (int j = 0; j < o->nVertices; ++j)
      if ((v[j].Stok - at).Norme2() < SMALLF) v[j].Stok += move;
  }
  o->Modified = 1;
}

CObject3D* Loose(const std::vector<CVector>& at, const std::vector<CVector>& normals) {
  CObject3D* o = new CObject3D;
  o->Init((int)at.size(), 0);
  for (size_t i = 0; i < at.size(); ++i) {
    o->Vertices[i].Stok = at[i];
    o->Vertices[i].Norm = normals[i];
  }
  o->Coo = CVector{0, 0, 0};
  o->Rot = CVector{0, 0, 0};
  return o;
}

void ExpectAt(const CVector& got, const CVector& want) {
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.z, want.z);
}

class Inflate : public ViewTest {
 protected:
  float smallf = 0, radius = 0;
  void SetUp() override {
    ViewTest::SetUp();
    ResetUndoAndEditLog();
    smallf = SMALLF;
    radius = RADIUS_IMPOSTORS_PATCH;
    RADIUS_IMPOSTORS_PATCH = 1;
  }
  void TearDown() override {
    ResetUndoAndEditLog();
    SMALLF = smallf;
    RADIUS_IMPOSTORS_PATCH = radius;
    ViewTest::TearDown();
  }

  // A triangle facing the camera around the view's centre at depth 3 with
  // vertex normals toward the camera, and a loose vertex 0.1 right of the centre.
  static CObject3D* Sheet() {
    CObject3D* o = PixelMesh({{312, 184}, {712, 184}, {512, 684}, {512 + 512 * 0.1f / 3, 384}}, {{0, 1, 2}});
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Norm = CVector{0, 0, -1};
    o->Radius = o->RadiusCalc = o->CalculateRadius();
    return o;
  }

  // Device draws of one frame: the 2D quads and the other (mesh) draws.
  static std::pair<int, int> Draws() {
    Render.Flush();
    DuzodClearLog();
    DrawInflate();
    Render.Flush();
    int quads = 0, meshes = 0;
    for (int i = 0; i < DuzodLogCount(); ++i) {
      const DuzodCall* c = DuzodLogAt(i);
      if (strncmp(c->name, "MTLDraw", 7) != 0 || c->pointer_count < 1) continue;
      if (c->pointers[0] == &Render.quads)
        quads += c->ints[0] / 6;
      else if (c->pointers[0] != &Render.lines2D)
        ++meshes;
    }
    return {quads, meshes};
  }
};

TEST_F(Inflate, PushFallsOffLinearlyAndMovesCoincidentCopiesTogether) {
  const CVector nx{1, 0, 0}, ny{0, 1, 0}, off{10, 0, 0};
  struct Case {
    const char* name;
    std::vector<CVector> at, normals;
    CVector coo, centre;
    float k;
    std::vector<CVector> want;
  } cases[] = {
      {"half the radius: half the normal", {{0.5f, 0, 0}}, {nx}, {}, {}, 1, {{1, 0, 0}}},
      {"a dent", {{0.5f, 0, 0}}, {nx}, {}, {}, -1, {{0, 0, 0}}},
      {"on the radius: no move", {{1, 0, 0}}, {nx}, {}, {}, 1, {{1, 0, 0}}},
      {"beyond: no move", {{0, 3, 0}}, {nx}, {}, {}, 1, {{0, 3, 0}}},
      {"a seam: both take the sum", {{0.5f, 0, 0}, {0.5f, 0, 0}}, {nx, ny}, {}, {}, 1,
       {{1, 0.5f, 0}, {1, 0.5f, 0}}},
      {"three copies: each pushes the group", {{0.5f, 0, 0}, {3, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 0}},
       {nx, ny, nx, ny}, {}, {}, 1, {{1.5f, 0.5f, 0}, {3, 0, 0}, {1.5f, 0.5f, 0}, {1.5f, 0.5f, 0}}},
      {"a group carried onto another vertex takes it along", {{0.5f, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}},
       {nx, nx, ny}, {}, {}, 1, {{1.5f, 0, 0}, {1.5f, 0, 0}, {1.5f, 0, 0}}},
      {"ten copies carried far onto another vertex take it along",
       {{0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 0},
        {0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 0}, {5, 0, 0}},
       std::vector<CVector>(11, nx), {}, {}, 1, std::vector<CVector>(11, CVector{5.5f, 0, 0})},
      {"distance in world space", {{0.5f, 0, 0}}, {nx}, off, off, 1, {{1, 0, 0}}},
      {"far in world space", {{0.5f, 0, 0}}, {nx}, off, {}, 1, {{0.5f, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CObject3D* o = Loose(c.at, c.normals);
    o->Coo = c.coo;
    o->Modified = 0;
    InflateObj(o, c.centre, 1, c.k);
    EXPECT_EQ(o->Modified, 1);
    for (size_t i = 0; i < c.want.size(); ++i) ExpectAt(o->Vertices[i].Stok, c.want[i]);
    DeleteObject(o);
  }
  InflateObj(nullptr, CVector{0, 0, 0}, 1, 1);  // nothing to do
}

// Clusters of exact and near copies (inside and outside the tolerance), moves
// long enough to carry vertices into other groups, positions that are not
// finite, and a turned, placed object: the positions come out bit for bit as
// comparing every pair gives them.
TEST_F(Inflate, CopiesFoundThroughTheGridMatchEveryPairCompared) {
  struct Case {
    float tolerance, radius;
    unsigned seed;
  } cases[] = {{0.00001f, 1.5f, 1}, {0.01f, 2.0f, 2}, {0.04f, 3.0f, 3}, {0.0f, 2.0f, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tolerance);
    SMALLF = c.tolerance;
    const float step = sqrtf(c.tolerance > 0 ? c.tolerance : 0.00001f);
    std::mt19937 rng(c.seed);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<CVector> at, normals;
    for (int b = 0; b < 400; ++b) {
      const CVector p{u(rng), u(rng), u(rng)};
      const float near[4] = {0, 0, 0.7f * step, 1.3f * step};
      for (int copy = 0; copy < 1 + b % 4; ++copy) {
        at.push_back(p + CVector{near[copy], 0, near[copy] * 0.5f});
        normals.push_back(CVector{u(rng), u(rng), u(rng)} * (b % 2 ? 0.05f : 0.4f));
      }
    }
    at.push_back(CVector{NAN, 0, 0});
    at.push_back(CVector{INFINITY, 0, 0});
    normals.resize(at.size(), CVector{1, 0, 0});
    CObject3D* grid = Loose(at, normals);
    CObject3D* every = Loose(at, normals);
    grid->Coo = every->Coo = CVector{0.5f, -0.25f, 1};
    grid->Rot = every->Rot = CVector{30, 10, 0};
    const CVector centre{0.75f, -0.25f, 1};
    InflateObj(grid, centre, c.radius, 1);
    Reference(every, centre, c.radius, 1);
    int moved = 0;
    for (int i = 0; i < grid->nVertices; ++i) {
      moved += memcmp(&every->Vertices[i].Stok, &at[i], sizeof(CVector)) != 0;
      EXPECT_EQ(memcmp(&grid->Vertices[i].Stok, &every->Vertices[i].Stok, sizeof(CVector)), 0) << i;
    }
    if (c.tolerance > 0)
      EXPECT_GT(moved, 100);
    else
      EXPECT_EQ(moved, 0) << "nothing is within a tolerance of 0";
    DeleteObject(grid);
    DeleteObject(every);
  }
}

TEST_F(Inflate, RadiusKeysActEveryFrameWithinTheirBounds) {
  struct Case {
    float from;
    int up, down;
    float want;
  } cases[] = {{1, 1, 0, 1.01f}, {1, 0, 1, 0.99f}, {0.2f, 0, 1, 0.2f}, {31.995f, 1, 0, 32}, {40, 0, 0, 32},
               {0.1f, 0, 0, 0.2f}, {NAN, 0, 0, 0.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    RADIUS_IMPOSTORS_PATCH = c.from;
    TabKeys[kPageUp] = c.up;
    TabKeys[kPageDown] = c.down;
    EXPECT_EQ(Draws(), std::make_pair(0, 0)) << "no current object: nothing drawn";
    EXPECT_FLOAT_EQ(RADIUS_IMPOSTORS_PATCH, c.want);
  }
}

// Over the current object the sphere is drawn twice and the cursor once; a held
// button pushes along the vertex normals (toward the camera here), inverted
// for a turned world object and by Shift; elsewhere nothing happens.
TEST_F(Inflate, FrameOverTheCurrentObjectDrawsAndPushes) {
  struct Case {
    const char* name;
    int added, status, shift, mouseX, focus;
    float sign;  // of the push along the normal, 0 none
  } cases[] = {
      {"world object", 0, 0, 0, 512, 0, 1},
      {"Shift: a dent", 0, 0, 1, 512, 0, -1},
      {"turned world object", 0, 2, 0, 512, 0, -1},
      {"turned world object with Shift", 0, 2, 1, 512, 0, 1},
      {"added object: its status does not turn it", 1, 2, 0, 512, 0, 1},
      {"added object with Shift", 1, 0, 1, 512, 0, -1},
      {"mouse off the object", 0, 0, 0, 20, 0, 0},
      {"another current object", 0, 0, 0, 512, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyEditorScene();
    ResetUndoAndEditLog();
    CObject3D* o = Sheet();
    o->Status = c.status;
    if (c.status && !c.added) {  // a turned object faces inward
      o->Faces[0].Init(0, 2, 1);
      o->Faces[0].Norm = CVector{0, 0, 1};
      o->SetFaces();
    }
    if (c.added)
      AddAdded(o);
    else
      AddWorld(o);
    TOGGLE_ADDED = c.added;
    Scene.Focus = c.focus;
    xMouse = c.mouseX;
    TabKeys[kShift] = c.shift;
    const float z = o->Vertices[3].Stok.z, far = o->Vertices[0].Stok.z;
    Bouton[0] = 1;
    const std::pair<int, int> drawn = Draws();
    EXPECT_EQ(o->Vertices[0].Stok.z, far) << "outside the radius";
    if (c.sign == 0) {
      EXPECT_EQ(drawn, std::make_pair(0, 0));
      EXPECT_EQ(Bouton[0], 1);
      EXPECT_EQ(nb_Undo, 0);
      EXPECT_EQ(o->Vertices[3].Stok.z, z);
      continue;
    }
    EXPECT_EQ(drawn, std::make_pair(1, 2));
    EXPECT_EQ(Bouton[0], 0);
    ASSERT_EQ(nb_Undo, 1);
    EXPECT_EQ(Undo[0].kind, 40222);
    EXPECT_EQ(o->Modified, 1);
    // Pointer lies on the sheet at the centre, 0.1 from vertex 3.
    EXPECT_NEAR(o->Vertices[3].Stok.z - z, -c.sign * 0.9f, 1e-3f);
  }
  TOGGLE_ADDED = 0;
}

TEST_F(Inflate, ThreeHeldFramesGiveThreeRecordsThatUndoByteForByte) {
  CObject3D* o = Sheet();
  AddWorld(o);
  TempDir dir;
  const std::vector<unsigned char> before = SavedScene(dir, "s0.qel");
  std::vector<float> z{o->Vertices[3].Stok.z};
  for (int frame = 0; frame < 3; ++frame) {
    Bouton[0] = 1;
    DrawInflate();
    z.push_back(Scene.World[0]->Vertices[3].Stok.z);
    EXPECT_LT(z.back(), z[z.size() - 2]) << "frame " << frame;
  }
  EXPECT_EQ(nb_Undo, 3);
  EXPECT_NE(SavedScene(dir, "s1.qel"), before);
  for (int k = 0; k < 3; ++k) {
    execute_undo();
    marvelous_undo();
  }
  EXPECT_EQ(nb_Undo, 0);
  EXPECT_EQ(SavedScene(dir, "s2.qel"), before);
}

}  // namespace inflate_test
