// The tessellating brush on flat grids in front of the fixed camera: the push
// by the image weight, the parameter keys, the mirror, the splitting, the fade
// of the radius, the region restrictions, the welded stroke and the undo.
#include <math.h>
#include <string.h>

#include <vector>

#include "../viewport/view_fixture.h"
#include "editor/state/banks.h"
#include "editor/state/extra_drawing.h"
#include "editor/state/extra_mapper.h"
#include "editor/state/extra_modes.h"
#include "editor/tools/brushimages.h"
#include "editor/tools/tools.h"
#include "platform/duzod/input.h"

namespace brush_test {

// A flat grid of n x n cells of side h in the plane z = 0 of its own frame,
// centred on its origin, placed at `at` and facing the camera (normal -z).
CObject3D* Grid(int n, float h, CVector at) {
  CObject3D* o = new CObject3D;
  const int row = n + 1;
  o->Init(row * row, 2 * n * n);
  for (int j = 0; j < row; ++j)
    for (int i = 0; i < row; ++i) o->Vertices[j * row + i].Stok = CVector{(i - n * 0.5f) * h, (j - n * 0.5f) * h, 0};
  int f = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * row + i, b = a + 1, c = a + row, d = c + 1;
      o->Faces[f++].Init(a, b, d);
      o->Faces[f++].Init(a, d, c);
    }
  o->SetFaces();
  o->CalculateNormals(-1);
  if (o->Faces[0].Norm.z > 0) {
    for (int k = 0; k < o->nFaces; ++k) o->Faces[k].Init(o->Faces[k].v0, o->Faces[k].v2, o->Faces[k].v1);
    o->SetFaces();
    o->CalculateNormals(-1);
  }
  o->Coo = at;
  o->Rot = CVector{0, 0, 0};
  o->Impostor = -1;
  o->Calculate();
  return o;
}

class Brush : public ViewTest {
 protected:
  unsigned char white[4] = {255, 255, 255, 255};

  void SetUp() override {
    ViewTest::SetUp();
    ResetUndoAndEditLog();
    FORCE_BRUSH = 0.02f;
    SCALE_BRUSH = 0.4f;
    FORCE_SLIDE_BRUSH = 0.05f;
    angle_brush_slide = 0;
    BRUSH_SYMETRY = BRUSH_DEGRADE = SLIDE_BRUSH_DEGRADE = 0;
    DEGRADE_BRUSH_COUNT = SLIDE_DEGRADE_BRUSH_COUNT = TWIST_DEGRADE_BRUSH_COUNT = 100;
    Options(0);
    BRUSH_UPDATE_OBJ = 1;
    count_undo_brushmania = 1;
    count_degrade_brushmania = 0;
    RadiusBrushMania = -1;
    BRUSH_MANIA = 1;
    LastKeyDown = 0;
    KeyDown = KeyUp = 0;
    SIZE_FILEBAR_H_TMP = 0;
    aBouton[0] = 0;
    EmptyLibrary();
  }
  // An empty library, read once (weight 1 everywhere: a black image).
  static void EmptyLibrary() {
    FreeBrushes();
    char path[sizeof ExecutablePath];
    memcpy(path, ExecutablePath, sizeof path);
    ExecutablePath[0] = 0;
    LoadBrushes();
    memcpy(ExecutablePath, path, sizeof path);
  }
  void TearDown() override {
    BRUSH_MANIA = 0;
    free(LengthBrushMania);
    LengthBrushMania = nullptr;
    Brushes[0].grey = nullptr;  // the test's own pixels
    Brushes[0].width = Brushes[0].height = 0;
    nBrushes = 0;
    FreeBrushes();
    Options(0);
    ResetUndoAndEditLog();
    ViewTest::TearDown();
  }
  static void Options(int v) {
    BRUSH_DONT_CREATE_MORE_FACES = BRUSH_WITH_JOINED = BRUSH_WITHOUT_EDGES = BRUSH_WITH_REPLICATE =
        BRUSH_WITH_COLLAPSE = BRUSH_WITH_FORMS = BRUSH_WITH_AVGNORMALS = BRUSH_WITH_BOUNDS = BRUSH_WITH_SLIDE =
            BRUSH_WITH_TWIST = BRUSH_WITH_THICK = v;
  }
  // The grid as the current world object.
  CObject3D* World(CObject3D* o) {
    Scene.World[0] = o;
    Scene.nbWorld = 1;
    Scene.Focus = 0;
    return o;
  }
  CObject3D* Current() { return Scene.World[0]; }
  // The mouse over the world point p.
  static void Over(CVector p) {
    xMouse = (int)lroundf(VIEW_W / 2 + VIEW_W / 2 * p.x / p.z);
    yMouse = (int)lroundf(VIEW_H / 2 + VIEW_H / 2 * p.y / p.z);
  }
  static void Frame(bool down) {
    Bouton[0] = down ? 1 : 0;
    Brushmania();
    aBouton[0] = down ? 1 : 0;
  }
  std::vector<CVector> Positions() {
    std::vector<CVector> p;
    for (int i = 0; i < Current()->nVertices; ++i) p.push_back(Current()->Vertices[i].Stok);
    return p;
  }
  // A white image in the library; false while the sampling does not read it.
  bool WhiteImage() {
    Brushes[0].grey = white;
    Brushes[0].width = Brushes[0].height = 2;
    nBrushes = 1;
    selectedBrushes = 0;
    return BrushWeight(0, 0) == 0.0f;
  }
};

TEST_F(Brush, InsideVerticesMoveByTheImageWeightAlongTheirNormals) {
  struct Case {
    bool white;
    float move;
  } cases[] = {{false, 0.2f}, {true, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.white);
    if (c.white && !WhiteImage()) continue;  // the sampling of the images is not there yet
    World(Grid(20, 0.1f, CVector{0, 0, 3}));
    FORCE_BRUSH = 0.2f;
    BRUSH_DONT_CREATE_MORE_FACES = 1;
    Over(CVector{0.03f, 0.02f, 3});
    Frame(false);
    const std::vector<CVector> before = Positions();
    const float R = SCALE_BRUSH * Current()->CalculateRadius();
    const CVector at = Pointer;
    Frame(true);
    int inside = 0;
    for (size_t i = 0; i < before.size(); ++i) {
      const CVector world = before[i] + Current()->Coo;
      const bool in = !((at - world).Norme() > R);
      inside += in;
      const CVector d = Current()->Vertices[i].Stok - before[i];
      EXPECT_NEAR(d.z, in ? -c.move : 0.0f, 1e-5f) << i;
      EXPECT_EQ(d.x, 0.0f);
      EXPECT_EQ(d.y, 0.0f);
    }
    EXPECT_GT(inside, 10);
    DeleteObject(Current());
    Scene.World[0] = nullptr;
  }
}

TEST_F(Brush, ParameterKeysStepAndStopAtTheirBounds) {
  struct Case {
    int key;
    int held[2];
    float* value;
    float start, expected;
  } cases[] = {
      {'+', {0, 0}, &SCALE_BRUSH, 0.4f, 1.0f},
      {'-', {0, 0}, &SCALE_BRUSH, 0.4f, 0.05f},
      {'*', {0, 0}, &FORCE_BRUSH, 0.02f, 0.2f},
      {'/', {0, 0}, &FORCE_BRUSH, 0.02f, -0.18f},
      {'*', {KEY_LEFT_CONTROL, 0}, &FORCE_SLIDE_BRUSH, 0.05f, 0.2f},
      {'/', {KEY_LEFT_CONTROL, 0}, &FORCE_SLIDE_BRUSH, 0.05f, 0.0f},
      {'+', {KEY_LEFT_CONTROL, 0}, &angle_brush_slide, 0.0f, -400.0f},
      {'+', {KEY_LEFT_CONTROL, 0}, &SCALE_BRUSH, 0.4f, 0.4f},  // the control group leaves the size
      {0, {' ', KEY_LEFT_SHIFT}, &FORCE_BRUSH, 0.02f, 0.2f},
      {0, {' ', KEY_RIGHT_SHIFT}, &FORCE_BRUSH, 0.02f, -0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    memset(TabKeys, 0, sizeof TabKeys);
    for (int k : c.held)
      if (k) TabKeys[k] = 1;
    SCALE_BRUSH = 0.4f, FORCE_BRUSH = 0.02f, FORCE_SLIDE_BRUSH = 0.05f, angle_brush_slide = 0;
    *c.value = c.start;
    LastKeyDown = c.key;
    for (int f = 0; f < 100; ++f) Brushmania();
    EXPECT_NEAR(*c.value, c.expected, 1e-4f);
    KeyUp = 1;  // a release ends the repeat
    Brushmania();
    KeyUp = 0;
    EXPECT_EQ(LastKeyDown, 0);
  }
  memset(TabKeys, 0, sizeof TabKeys);
  EXPECT_EQ(BRUSH_MANIA, 0) << "no object selected: the tool turns itself off";
}

TEST_F(Brush, MirrorAcrossXAlsoBrushesTheOtherSide) {
  for (int symmetry : {0, 1}) {
    SCOPED_TRACE(symmetry);
    World(Grid(40, 0.1f, CVector{0, 0, 3}));
    BRUSH_SYMETRY = symmetry;
    BRUSH_DONT_CREATE_MORE_FACES = 1;
    SCALE_BRUSH = 0.2f;  // R about 0.57: the two discs stay apart
    FORCE_BRUSH = 0.2f;
    Over(CVector{1, 0, 3});
    Frame(false);
    const std::vector<CVector> before = Positions();
    Frame(true);
    auto moved = [&](float x) {
      for (size_t i = 0; i < before.size(); ++i)
        if (fabsf(before[i].x - x) < 0.01f && fabsf(before[i].y) < 0.01f) return Current()->Vertices[i].Stok.z != 0;
      ADD_FAILURE() << "no vertex at " << x;
      return false;
    };
    EXPECT_TRUE(moved(1.0f));
    EXPECT_EQ(moved(-1.0f), symmetry == 1);
    EXPECT_FALSE(moved(0.0f));
    DeleteObject(Current());
    Scene.World[0] = nullptr;
  }
}

// A stroke frame pushes along normals it computes itself, and leaves every
// normal as a whole pass gives it, whether it moves anything or not: vertex
// normals spoilt before the frame change neither.
TEST_F(Brush, StrokeFramesPushAlongFreshNormalsAndLeaveAWholePass) {
  struct Case {
    int cells;
    float side, scale;
    bool moves;
  } cases[] = {{20, 0.1f, 0.4f, true}, {2, 1.0f, 0.05f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells);
    World(Grid(c.cells, c.side, CVector{0, 0, 3}));
    FORCE_BRUSH = 0.2f;
    SCALE_BRUSH = c.scale;
    BRUSH_DONT_CREATE_MORE_FACES = 1;
    Over(CVector{0.33f, 0.17f, 3});
    Frame(false);
    const std::vector<CVector> before = Positions();
    for (int i = 0; i < Current()->nVertices; ++i) Current()->Vertices[i].Norm = CVector{1, 0, 0};
    Frame(true);
    int moved = 0;
    for (size_t i = 0; i < before.size(); ++i) {
      const CVector d = Current()->Vertices[i].Stok - before[i];
      EXPECT_EQ(d.x, 0.0f) << i;
      EXPECT_EQ(d.y, 0.0f) << i;
      moved += d.z != 0;
    }
    EXPECT_EQ(moved > 0, c.moves);
    CObject3D* whole = Current()->Duplicate2();
    whole->CalculateNormals(-1);
    for (int i = 0; i < whole->nVertices; ++i)
      ASSERT_EQ(memcmp(&whole->Vertices[i].Norm, &Current()->Vertices[i].Norm, sizeof(CVector)), 0) << i;
    for (int f = 0; f < whole->nFaces; ++f)
      ASSERT_EQ(memcmp(&whole->Faces[f].Norm, &Current()->Faces[f].Norm, sizeof(CVector)), 0) << f;
    DeleteObject(whole);
    DeleteObject(Current());
    Scene.World[0] = nullptr;
  }
}

// The preview draws the faces with a corner inside the brush: all of them
// over a large region, split into four over a small one.
TEST_F(Brush, PreviewDrawsTheTouchedFaces) {
  struct Case {
    int cells;
    float scale;
    bool split;
  } cases[] = {{40, 0.4f, false}, {20, 0.05f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells);
    World(Grid(c.cells, 2.0f / c.cells, CVector{0, 0, 3}));
    SCALE_BRUSH = c.scale;
    Over(CVector{0.03f, 0.02f, 3});
    Frame(false);
    Render.Flush();
    DuzodClearLog();
    Frame(false);
    Render.Flush();
    std::vector<int> drawn;
    for (int i = 0; i < DuzodLogCount(); ++i) {
      const DuzodCall* k = DuzodLogAt(i);
      if (strcmp(k->name, "MTLDrawPrimitives") != 0 || k->pointer_count < 1 || k->int_count < 1) continue;
      if (k->pointers[0] == &Render.quads || k->pointers[0] == &Render.quads2) continue;
      drawn.push_back(k->ints[0] / 3);
    }
    const CObject3D* o = Current();
    const float R = SCALE_BRUSH * o->Radius;
    int touched = 0;
    for (int f = 0; f < o->nFaces; ++f) {
      const CFace& F = o->Faces[f];
      bool in = false;
      for (int v : {F.v0, F.v1, F.v2}) in |= !((Pointer - o->Vertices[v].Calc).Norme() > R);
      touched += in;
    }
    ASSERT_EQ(drawn.size(), 1u);
    if (c.split) {
      EXPECT_LT(touched, 200);
      EXPECT_GT(drawn[0], touched);
      EXPECT_LE(drawn[0], 4 * touched);
    } else {
      EXPECT_GT(touched, 199);
      EXPECT_EQ(drawn[0], touched);
    }
    DeleteObject(Current());
    Scene.World[0] = nullptr;
  }
}

TEST_F(Brush, StretchedFacesSplitUnlessForbidden) {
  for (int forbid : {0, 1}) {
    SCOPED_TRACE(forbid);
    World(Grid(20, 0.1f, CVector{0, 0, 3}));
    const int faces = Current()->nFaces;
    BRUSH_DONT_CREATE_MORE_FACES = forbid;
    FORCE_BRUSH = 0.2f;
    SCALE_BRUSH = 0.2f;
    Over(CVector{0.03f, 0.02f, 3});
    // The frames after the first split go on over the split object.
    for (int f = 0; f < 4; ++f) Frame(true);
    Frame(false);
    CObject3D* o = Current();
    EXPECT_TRUE(AllFaceCornersValid(*o));
    EXPECT_EQ(o->Modified, 1);
    if (forbid) {
      EXPECT_EQ(o->nFaces, faces);
    } else {
      EXPECT_GT(o->nFaces, faces);
    }
    DeleteObject(o);
    Scene.World[0] = nullptr;
  }
}

TEST_F(Brush, LinearFadeShrinksTheRadiusToNothingOverTheCount) {
  World(Grid(40, 0.05f, CVector{0, 0, 3}));
  BRUSH_DEGRADE = 1;
  DEGRADE_BRUSH_COUNT = 100;
  BRUSH_DONT_CREATE_MORE_FACES = 1;
  FORCE_BRUSH = 0;  // nothing moves: the object's radius stays
  Over(CVector{0.013f, 0.007f, 3});
  Frame(false);
  const float R0 = SCALE_BRUSH * Current()->CalculateRadius();
  const CVector at = Pointer;
  int checked = 0;
  for (int frame = 0; frame < 100; ++frame) {
    Frame(true);
    const float R = R0 * (100 - frame) / 100.0f;  // the count before this frame
    if (frame % 10 != 0 && frame != 99) continue;
    SCOPED_TRACE(frame);
    for (int i = 0; i < Current()->nVertices; ++i) {
      const float d = (at - Current()->Vertices[i].Calc).Norme();
      if (fabsf(d - R) < 1e-4f) continue;
      EXPECT_EQ(Current()->Vertices[i].tag, d < R ? 0 : 1) << i;
      ++checked;
    }
  }
  EXPECT_GT(checked, 1000);
  Frame(true);  // a count of 100: radius 0, nothing inside
  for (int i = 0; i < Current()->nVertices; ++i) EXPECT_EQ(Current()->Vertices[i].tag, 1);
}

TEST_F(Brush, RestrictionsKeepTheirVerticesInPlace) {
  enum { SELECTED_FACES, OPEN_BORDERS };
  for (int restriction : {SELECTED_FACES, OPEN_BORDERS}) {
    SCOPED_TRACE(restriction);
    CObject3D* o = World(Grid(10, 0.1f, CVector{0, 0, 3}));
    BRUSH_DONT_CREATE_MORE_FACES = 1;
    FORCE_BRUSH = 0.2f;
    SCALE_BRUSH = 1;  // the whole grid is inside
    // Faces left of x = 0 are selected.
    std::vector<char> kept(o->nVertices, 0);
    if (restriction == SELECTED_FACES) {
      for (int f = 0; f < o->nFaces; ++f) {
        CFace& F = o->Faces[f];
        F.tag2 = (o->Vertices[F.v0].Stok.x + o->Vertices[F.v1].Stok.x + o->Vertices[F.v2].Stok.x) < 0;
      }
      for (int f = 0; f < o->nFaces; ++f)
        if (!o->Faces[f].tag2) kept[o->Faces[f].v0] = kept[o->Faces[f].v1] = kept[o->Faces[f].v2] = 1;
    } else {
      BRUSH_WITHOUT_EDGES = 1;
      for (int i = 0; i < o->nVertices; ++i)
        kept[i] = fabsf(fabsf(o->Vertices[i].Stok.x) - 0.5f) < 1e-4f ||
                  fabsf(fabsf(o->Vertices[i].Stok.y) - 0.5f) < 1e-4f;
    }
    Over(CVector{-0.21f, 0.02f, 3});
    Frame(false);
    const std::vector<CVector> before = Positions();
    Frame(true);
    int moved = 0;
    for (int i = 0; i < Current()->nVertices; ++i) {
      const bool m = Current()->Vertices[i].Stok.z != before[i].z;
      if (kept[i]) {
        EXPECT_FALSE(m) << i;
      }
      moved += m;
    }
    EXPECT_GT(moved, 10);
    DeleteObject(Current());
    Scene.World[0] = nullptr;
    BRUSH_WITHOUT_EDGES = 0;
  }
}

TEST_F(Brush, WeldedStrokeMovesSeamsTogether) {
  // Two grids side by side along x = 0, each with its own copy of the seam.
  CObject3D* a = Grid(10, 0.1f, CVector{0, 0, 3});
  CObject3D* b = Grid(10, 0.1f, CVector{0, 0, 3});
  for (int i = 0; i < a->nVertices; ++i) a->Vertices[i].Stok.x -= 0.5f;
  for (int i = 0; i < b->nVertices; ++i) b->Vertices[i].Stok.x += 0.5f;
  const int separate = a->nVertices + b->nVertices;
  a->Add(b);
  DeleteObject(b);
  a->SetFaces();
  a->CalculateNormals(-1);
  World(a);
  BRUSH_WITH_JOINED = 1;
  FORCE_BRUSH = 0.2f;
  SCALE_BRUSH = 0.3f;
  Over(CVector{0.01f, 0.03f, 3});
  for (int f = 0; f < 3; ++f) Frame(true);
  Frame(false);
  CObject3D* o = Current();
  EXPECT_TRUE(AllFaceCornersValid(*o));
  EXPECT_GT(o->nFaces, 2 * 200) << "the stretched faces were split";
  // The seam is welded: no two vertices left at one place, and the pushed seam
  // vertices kept the brush's push.
  int close = 0, pushed = 0;
  for (int i = 0; i < o->nVertices; ++i) {
    pushed += o->Vertices[i].Stok.z < -0.1f;
    for (int j = i + 1; j < o->nVertices; ++j) close += (o->Vertices[i].Stok - o->Vertices[j].Stok).Norme() < 1e-4f;
  }
  EXPECT_EQ(close, 0);
  EXPECT_GT(pushed, 0);
  EXPECT_LT(o->nVertices, separate + 3 * o->nFaces) << "welded before the split";
}

TEST_F(Brush, EachModeMovesTheInsideVerticesByItsRule) {
  // A flat grid facing the camera (normal (0, 0, -1)), force 0.2, a black
  // image: w = 1 and P = 1 for every inside vertex.
  enum { AVERAGE, FLATTEN, COLLAPSE, TWIST, STAMP };
  CObject3D* replicate = new CObject3D;
  replicate->Cube(0.2f, 0.2f, 0.2f);
  CObject3D* kept = ReplicateAdded;
  ReplicateAdded = replicate;
  for (int mode : {AVERAGE, FLATTEN, COLLAPSE, TWIST, STAMP}) {
    SCOPED_TRACE(mode);
    World(Grid(20, 0.1f, CVector{0, 0, 3}));
    Options(0);
    BRUSH_DONT_CREATE_MORE_FACES = 1;
    BRUSH_WITH_AVGNORMALS = mode == AVERAGE;
    BRUSH_WITH_THICK = mode == FLATTEN;
    BRUSH_WITH_COLLAPSE = mode == COLLAPSE;
    BRUSH_WITH_TWIST = mode == TWIST;
    BRUSH_WITH_REPLICATE = mode == STAMP;  // scaling (0, 0, 0): a flat replicate, no depth
    ROTATION_BRUSH = SCALING_BRUSH = CVector{0, 0, 0};
    FORCE_BRUSH = 0.2f;
    Over(CVector{0.03f, 0.02f, 3});
    Frame(false);
    const std::vector<CVector> before = Positions();
    Frame(true);
    CVector mean{0, 0, 0};
    int n = 0;
    for (int i = 0; i < Current()->nVertices; ++i)
      if (Current()->Vertices[i].tag == 0) mean += before[i], ++n;
    ASSERT_GT(n, 10);
    mean = mean / (float)n;
    CVector E = Pointer - Current()->Coo;
    E.Normalise();
    for (int i = 0; i < Current()->nVertices; ++i) {
      const CVector p = before[i], q = Current()->Vertices[i].Stok;
      CVector expected = p;
      if (Current()->Vertices[i].tag == 0) {
        if (mode == AVERAGE) expected = p + E * 0.2f;
        if (mode == COLLAPSE) expected = mean + (p - mean) * 0.96f;
      }
      if (mode == TWIST && Current()->Vertices[i].tag == 0) {
        // Pushed 0.2 along the normal and turned about the axis through the mean.
        const float r0 = hypotf(p.x - mean.x, p.y - mean.y), r1 = hypotf(q.x - mean.x, q.y - mean.y);
        EXPECT_NEAR(q.z, -0.2f, 1e-5f) << i;
        EXPECT_NEAR(r1, r0, 1e-5f) << i;
        continue;
      }
      EXPECT_NEAR((q - expected).Norme(), 0.0f, 1e-5f) << i;
    }
    DeleteObject(Current());
    Scene.World[0] = nullptr;
  }
  ReplicateAdded = kept;
  DeleteObject(replicate);
}

TEST_F(Brush, NewRadiusOfZeroLeavesTheScale) {
  // A diamond of radius 64 about its own origin: with the bounds option P is
  // 32, and a collapse of force f scales it about its centre by 1 - 0.2 f P.
  struct Case {
    float force, scale;
  } cases[] = {{0.15625f, 1.5f}, {0.078125f, 3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.force);
    CObject3D* o = new CObject3D;
    o->Init(4, 2);
    o->Vertices[0].Stok = CVector{64, 0, 0};
    o->Vertices[1].Stok = CVector{0, 64, 0};
    o->Vertices[2].Stok = CVector{-64, 0, 0};
    o->Vertices[3].Stok = CVector{0, -64, 0};
    o->Faces[0].Init(0, 2, 1);
    o->Faces[1].Init(0, 3, 2);
    o->SetFaces();
    o->CalculateNormals(-1);
    if (o->Faces[0].Norm.z > 0) {
      o->Faces[0].Init(0, 1, 2);
      o->Faces[1].Init(0, 2, 3);
      o->SetFaces();
      o->CalculateNormals(-1);
    }
    o->Coo = CVector{0, 0, 150};
    o->Rot = CVector{0, 0, 0};
    o->Impostor = -1;
    World(o);
    BRUSH_WITH_COLLAPSE = BRUSH_WITH_BOUNDS = 1;
    FORCE_BRUSH = c.force;
    SCALE_BRUSH = 1.5f;  // every corner inside
    Over(CVector{0.5f, 0.25f, 150});
    Frame(true);
    EXPECT_EQ(SCALE_BRUSH, c.scale);
    EXPECT_EQ(RadiusBrushMania, c.scale == 1.5f ? 64.0f : 32.0f);
    DeleteObject(Current());
    Scene.World[0] = nullptr;
  }
}

TEST_F(Brush, ThumbnailClicksAreTakenBelowTheTabBar) {
  SIZE_FILEBAR_H_TMP = 40;
  struct Case {
    int x, y;
    bool taken;
  } cases[] = {{10, 10, false}, {10, 50, true}, {130, 170, true}, {140, 50, false}, {10, 180, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    xMouse = c.x, yMouse = c.y;
    aBouton[0] = 0;
    Bouton[0] = 1;
    Brushmania();
    EXPECT_EQ(Bouton[0] == 0, c.taken);
  }
}

TEST_F(Brush, OneStrokeIsOneUndoRecord) {
  World(Grid(20, 0.1f, CVector{0, 0, 3}));
  FORCE_BRUSH = 0.2f;
  Over(CVector{0.03f, 0.02f, 3});
  Frame(false);
  TempDir dir;
  const std::vector<unsigned char> s0 = SavedScene(dir, "s0.qel");
  for (int f = 0; f < 5; ++f) Frame(true);
  Frame(false);
  EXPECT_NE(SavedScene(dir, "s1.qel"), s0);
  ASSERT_EQ(nb_Undo, 1);
  EXPECT_EQ(Undo[0].kind, 888111);
  execute_undo();
  EXPECT_EQ(SavedScene(dir, "s2.qel"), s0);
}

}  // namespace brush_test
