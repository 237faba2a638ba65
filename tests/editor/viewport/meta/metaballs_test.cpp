// The view's metaball preview on the recording device: the balls and tubes the
// generator is filled with, its settings, when a request is kept, dropped or
// served, the blue wireframe of its surface and the closing states.
#include <math.h>

#include <vector>

#include "../view_fixture.h"
#include "editor/state/extra_meta.h"
#include "editor/state/extra_undo.h"
#include "editor/viewport/passes.h"
#include "mesh/volumes/metaballs.h"

namespace {

// A state change as the preview made it (not those of the batch's own draw), with the batch of 3D lines, the world
// matrix and the first texture as they stood just before it.
struct Seen {
  int kind, value;
  std::vector<float> lines, colours;
  CMatrix world;
  int texture;
};
std::vector<Seen> seen;
void Note(int kind, int value) {
  if (Render.drawingLines) return;  // the states of the line draw itself
  Seen s{kind, value, {}, {}, Render.world, Render.textures[0]};
  if (Render.lines3DCount > 0) {
    s.lines.assign(Render.lines3D.positions, Render.lines3D.positions + 3 * Render.lines3DCount);
    if (Render.lines3D.colours)
      s.colours.assign(Render.lines3D.colours, Render.lines3D.colours + 4 * Render.lines3DCount);
  }
  seen.push_back(s);
}

const float kCubeRadius = 1.7320508f;  // a cube of side 2: half its diagonal, sqrt(3)

class MetaballPreview : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_TRUE(Render.BEGIN());
    METABALLS.nBalls = METABALLS.nTubes = 0;
    METABALLS.Free();
    CALC_METABALLS = 0;
    METABALLS_POTENTIEL = 7;
    METABALLS_PERCENT = 25;
    METABALLS_ITER = 4;
    seen.clear();
    Render.paramsObserver = Note;
  }
  void TearDown() override {
    Render.paramsObserver = nullptr;
    Render.END();
    METABALLS.nBalls = METABALLS.nTubes = 0;
    METABALLS.Free();
    CALC_METABALLS = 0;
    METABALLS_POTENTIEL = 7;
    METABALLS_PERCENT = 25;
    METABALLS_ITER = 4;
    ViewTest::TearDown();
  }

  // A world object of side 2 at (5 i, 0, 0) with the attribute given; its
  // cached radius is stale on purpose.
  static int Object(int attribute) {
    CObject3D* o = PlacedBox(CVector{5.0f * (float)Scene.nbWorld, 0, 0}, 2);
    o->Status = attribute;
    o->Radius = o->RadiusCalc = 99;
    return AddWorld(o);
  }
  static void Link(int source, const std::vector<int>& targets, int mode) {
    LinkRecord& l = Scene.Links[Scene.nbLinks++];
    memset(&l, 0, sizeof l);
    l.Parent = (short)source;
    l.IsWorld = mode;
    l.nbChildren = (short)targets.size();
    for (size_t k = 0; k < targets.size() && k < SCENE_LINK_CHILDREN; ++k) l.Children[k] = (short)targets[k];
  }
  static void Rebuild() {
    CALC_METABALLS = 1;
    DrawMetaballPreview();
  }
};

struct Tube {
  int a, b, negative;
};
struct Ball {
  int object, negative;
};
struct ListsCase {
  const char* name;
  std::vector<int> attributes;  // of world objects 0, 1, ...; -1: an empty table entry
  struct L {
    int source;
    std::vector<int> targets;
    int mode;
  };
  std::vector<L> links;
  std::vector<Tube> tubes;
  std::vector<Ball> balls;
};

TEST_F(MetaballPreview, TubesFromTheLinksAndBallsFromTheObjectsLeft) {
  const ListsCase cases[] = {
      {"a link of mode 0 adds no tube and its objects become balls", {666, 666}, {{0, {1}, 0}}, {}, {{0, 0}, {1, 0}}},
      {"a positive link is a tube and its ends no balls", {666, 666}, {{0, {1}, 1}}, {{0, 1, 0}}, {}},
      {"a negative link carves", {666, 666}, {{0, {1}, -3}}, {{0, 1, 1}}, {}},
      {"a tubed object is never also a ball", {666, 0, 666}, {{0, {1}, 2}}, {{0, 1, 0}}, {{2, 0}}},
      {"one tube per entry, in table order",
       {666, 666, 667},
       {{1, {0, 2}, 1}, {2, {0}, -1}},
       {{1, 0, 0}, {1, 2, 0}, {2, 0, 1}},
       {}},
      {"667 objects alone give negative balls", {667, 667}, {}, {}, {{0, 1}, {1, 1}}},
      {"other attributes are neither balls nor tubes", {668, 1, 2, 666}, {}, {}, {{3, 0}}},
      {"an entry whose target is not a world object is skipped and marks nothing",
       {666, 666},
       {{0, {7, -1, 2}, 1}},
       {},
       {{0, 0}, {1, 0}}},
      {"an entry whose source is not a world object is skipped and marks nothing",
       {666, 666},
       {{9, {0}, 1}, {-2, {1}, 1}},
       {},
       {{0, 0}, {1, 0}}},
      {"an empty table entry is no world object", {666, -1}, {{0, {1}, 1}, {1, {0}, 1}}, {}, {{0, 0}}},
      {"a link without entries adds nothing", {666, 666}, {{0, {}, 1}}, {}, {{0, 0}, {1, 0}}},
  };
  for (const ListsCase& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyEditorScene();
    for (int a : c.attributes) {
      if (a < 0)
        AddWorld(nullptr);
      else
        Object(a);
    }
    for (const ListsCase::L& l : c.links) Link(l.source, l.targets, l.mode);
    Rebuild();

    ASSERT_EQ(METABALLS.nTubes, (int)c.tubes.size());
    int k = 0;
    for (; k < METABALLS.nTubes; ++k) {
      const CMetaTube* e = &METABALLS.Tubes[k];
      const Tube& t = c.tubes[k];
      EXPECT_EQ(e->a.x, Scene.World[t.a]->Coo.x) << k;
      EXPECT_EQ(e->b.x, Scene.World[t.b]->Coo.x) << k;
      EXPECT_FLOAT_EQ(e->va, kCubeRadius) << k;
      EXPECT_FLOAT_EQ(e->vb, kCubeRadius) << k;
      EXPECT_EQ(e->negative, t.negative) << k;
    }
    ASSERT_EQ(METABALLS.nBalls, (int)c.balls.size());
    k = 0;
    for (; k < METABALLS.nBalls; ++k) {
      const CMetaBall* e = &METABALLS.Balls[k];
      const Ball& b = c.balls[k];
      EXPECT_EQ(e->centre.x, Scene.World[b.object]->Coo.x) << k;
      EXPECT_FLOAT_EQ(e->radius, kCubeRadius) << k;
      EXPECT_EQ(e->negative, b.negative) << k;
    }
  }
}

TEST_F(MetaballPreview, ReadsAtMost32EntriesOfALink) {
  const struct {
    int entries, tubes;
  } cases[] = {{1000, 32}, {33, 32}, {32, 32}, {3, 3}, {-5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    EmptyEditorScene();
    Object(666);
    Object(666);
    Link(0, std::vector<int>(SCENE_LINK_CHILDREN, 1), 1);
    Scene.Links[0].nbChildren = (short)c.entries;
    Rebuild();
    EXPECT_EQ(METABALLS.nTubes, c.tubes);
    EXPECT_EQ(METABALLS.nBalls, c.tubes ? 0 : 2);
  }
}

TEST_F(MetaballPreview, StopsAddingAtTheGeneratorsCapacity) {
  // 256 links of 32 entries: twice the tubes the generator holds.
  Object(666);
  Object(666);
  for (int l = 0; l < SCENE_LINKS; ++l) Link(0, std::vector<int>(SCENE_LINK_CHILDREN, 1), 1);
  Rebuild();
  EXPECT_EQ(METABALLS.nTubes, METABALLS_MAX_TUBES);
  EXPECT_EQ(METABALLS.nBalls, 0);

  EmptyEditorScene();
  for (int i = 0; i < METABALLS_MAX_BALLS + 10; ++i) Object(i % 2 ? 666 : 667);
  Rebuild();
  EXPECT_EQ(METABALLS.nBalls, METABALLS_MAX_BALLS);
  EXPECT_EQ(METABALLS.nTubes, 0);
  EXPECT_EQ(METABALLS.Balls[METABALLS.nBalls - 1].centre.x, Scene.World[METABALLS_MAX_BALLS - 1]->Coo.x);
}

TEST_F(MetaballPreview, SettingsOfTheRebuild) {
  // "Val" / 70 is the iso-level; "Div" is "Div" x 0.0995 + 0.5; the step is 0.0001 kept x 0.01.
  const struct {
    int potential, percent, iter;
    float level, div;
  } cases[] = {{0, 0, 0, 0.0f, 0.5f},
               {7, 25, 4, 0.1f, 2.9875f},
               {35, 10, 7, 0.5f, 1.495f},
               {50, 50, 20, 0.71428571f, 5.475f}};
  Object(666);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.potential);
    METABALLS_POTENTIEL = c.potential;
    METABALLS_PERCENT = c.percent;
    METABALLS_ITER = c.iter;
    Rebuild();
    EXPECT_NEAR(METABALLS.Equipotentielle, c.level, 1e-6);
    EXPECT_NEAR(METABALLS.CellSize, c.div, 1e-6);
    EXPECT_FLOAT_EQ(METABALLS.Scale, 0.000001f);
    EXPECT_EQ(METABALLS.Iter, c.iter);
  }
}

TEST_F(MetaballPreview, ARequestIsServedKeptOrDropped) {
  const struct {
    const char* name;
    std::vector<int> attributes;
    int request;
    int requestAfter;
    bool rebuilt;
  } cases[] = {
      {"no world object: the request waits", {}, 1, 1, false},
      {"no object of 666 or more: the request is dropped", {0, 1, 665}, 1, 0, false},
      {"a metaball object: the request is served", {0, 666}, 1, 0, true},
      {"668 is enough to serve it", {668}, 1, 0, true},
      {"no request: nothing rebuilt", {666}, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyEditorScene();
    for (int a : c.attributes) Object(a);
    METABALLS.nBalls = METABALLS.nTubes = 0;
    METABALLS.AddMetaball(CVector{1, 1, 1}, 1);  // what an earlier rebuild left
    METABALLS.Iter = -1;
    CALC_METABALLS = c.request;
    DrawMetaballPreview();
    EXPECT_EQ(CALC_METABALLS, c.requestAfter);
    EXPECT_EQ(METABALLS.Iter, c.rebuilt ? 4 : -1);
    if (!c.rebuilt) EXPECT_EQ(METABALLS.nBalls, 1);
  }
}

// A surface of two triangles over four vertices, placed at (1, 2, 3).
void Surface() {
  METABALLS.Free();
  METABALLS.Result.Init(4, 2);
  const CVector p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 4; ++i) METABALLS.Result.Vertices[i].Stok = p[i], METABALLS.Result.Vertices[i].Norm = {0, 0, 1};
  METABALLS.Result.Faces[0].Init(0, 1, 2);
  METABALLS.Result.Faces[1].Init(3, 2, 1);
  METABALLS.Result.Coo = CVector{1, 2, 3};
  METABALLS.Built = 1;  // as if Calculate had made it
}

TEST_F(MetaballPreview, DrawsTheSurfaceEdgesInBlueAtItsOrigin) {
  Object(666);
  Surface();
  DrawMetaballPreview();

  // Before the closing states: texture 1023 after (5, 0), the surface's
  // translation loaded, its edges batched.
  ASSERT_GE(seen.size(), 5u);
  EXPECT_EQ(seen[0].kind, 5);
  EXPECT_EQ(seen[0].value, 0);
  const Seen& drawn = seen[1];
  EXPECT_EQ(drawn.texture, 1023);
  CMatrix at;
  at.Id();
  at.m[12] = 1, at.m[13] = 2, at.m[14] = 3;
  for (int k = 0; k < 16; ++k) EXPECT_EQ(drawn.world.m[k], at.m[k]) << k;
  const int order[] = {0, 1, 1, 2, 2, 0, 3, 2, 2, 1, 1, 3};
  ASSERT_EQ(drawn.lines.size(), 3u * 12);
  ASSERT_EQ(drawn.colours.size(), 4u * 12);
  for (int i = 0; i < 12; ++i) {
    const CVector& q = METABALLS.Result.Vertices[order[i]].Stok;
    EXPECT_EQ(drawn.lines[3 * i], q.x) << i;
    EXPECT_EQ(drawn.lines[3 * i + 1], q.y) << i;
    EXPECT_EQ(drawn.lines[3 * i + 2], q.z) << i;
    const float* c = &drawn.colours[4 * i];
    EXPECT_EQ(c[0], 0.0f);
    EXPECT_EQ(c[1], 0.0f);
    EXPECT_EQ(c[2], 1.0f);
  }
  EXPECT_EQ(Render.lines3DCount, 0);  // drawn by the closing states
}

TEST_F(MetaballPreview, RemovingTheLastMetaballObjectStopsTheDisplayAndKeepsTheSurface) {
  Object(666);
  Surface();
  DrawMetaballPreview();
  ASSERT_EQ(seen[1].lines.size(), 3u * 12);

  Scene.World[0]->Status = 0;
  CALC_METABALLS = 1;
  seen.clear();
  DrawMetaballPreview();
  for (const Seen& s : seen) EXPECT_TRUE(s.lines.empty()) << s.kind;
  EXPECT_EQ(CALC_METABALLS, 0);
  EXPECT_EQ(METABALLS.Result.nFaces, 2);
  ASSERT_NE(METABALLS.Result.Faces, nullptr);
  EXPECT_EQ(METABALLS.Result.Faces[0].v1, 1);
  EXPECT_EQ(METABALLS.Result.Coo.y, 2.0f);
}

TEST_F(MetaballPreview, TheClosingStatesEveryFrame) {
  const struct {
    const char* name;
    std::vector<int> attributes;
    int request;
  } cases[] = {
      {"no world object", {}, 1},
      {"no metaball object", {0}, 1},
      {"a rebuild", {666}, 1},
      {"the surface drawn again", {667}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyEditorScene();
    for (int a : c.attributes) Object(a);
    Surface();
    CALC_METABALLS = c.request;
    CMatrix moved;
    moved.Id();
    moved.m[12] = 7;
    Render.LoadWorldMatrix(moved);
    seen.clear();
    DrawMetaballPreview();
    ASSERT_GE(seen.size(), 4u);
    const std::pair<int, int> closing[] = {{1, 0}, {21, 265}, {4, 1}, {4, 5}};
    const size_t first = seen.size() - 4;
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(seen[first + k].kind, closing[k].first) << k;
      EXPECT_EQ(seen[first + k].value, closing[k].second) << k;
    }
    CMatrix id;
    id.Id();
    for (int k = 0; k < 16; ++k) EXPECT_EQ(Render.world.m[k], id.m[k]) << k;
    EXPECT_EQ(Render.getState(81), 0);  // depth test off
    EXPECT_EQ(Render.alphaTest, 0);
  }
}

}  // namespace
