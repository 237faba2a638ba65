// World objects with bone trees in the editing style (skinned draw, buffers
// released on a change of the calculated flag, nodes of the current objects,
// vertex markers, trees too large for the palette) and the morph-key objects of
// the calculated view, on the recording device.
#include <stdio.h>
#include <unistd.h>  // Required for: mkdtemp(), unlink(), rmdir()

#include <algorithm>
#include <string>

#include "strokes.h"
#include "editor/state/extra_objdraw.h"
#include "editor/state/extra_vframe.h"
#include "editor/state/extra_vprims.h"
#include "editor/viewport/objtree.h"
#include "editor/viewport/skinning.h"
#include "modelling/bones/bonetree.h"
#include "foundation/globals.h"  // Required for: ExecutablePath, ANIM
#include "render/vertexbuffer.h"

namespace {

const unsigned kSkinned = 0x20808d;

class ObjTree : public OwnStatesTest {
 protected:
  float keptFocal = 0;
  char logFolder[64] = "/tmp/vobjtree_log_XXXXXX";

  void SetUp() override {
    OwnStatesTest::SetUp();
    keptFocal = Render.focal;
    Render.focal = 800;
    TOGGLE_SHOWBONESANDJOINTS = 1;
    SELECTED_PIVOT = PREV_SELECTED_PIVOT = -1;
    SUPERRENDU = Scene.SuperRendu = 0;
    ANIM = 0;
    TMPSELWO = -1;
    STATE_TOGGLE_ADDED = 0;
    Scene.Focus = Scene.FocusOld = -1;
    ASSERT_NE(mkdtemp(logFolder), nullptr);
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", logFolder);
    RestartRecording();
  }
  void TearDown() override {
    if (shader_tree) {  // made on the interface that the test set up
      shader_tree->Release();
      delete shader_tree;
      shader_tree = nullptr;
    }
    Render.focal = keptFocal;
    SUPERRENDU = Scene.SuperRendu = 0;
    ANIM = 0;
    TMPSELWO = -1;
    ExecutablePath[0] = 0;
    unlink((std::string(logFolder) + "/log.txt").c_str());
    rmdir(logFolder);
    PrimsTest::TearDown();
  }

  // A unit cube at depth 10 with a tree of a root and one child (ids 0 and
  // `childId`) in front of the eye, its vertices bound to the root; the scene
  // owns both. Skinning mode when `skinning`.
  static int TreeObject(bool skinning, int childId = 1) {
    CObject3D* o = PlacedBox({0, 0, 10}, 1);
    const int n = AddWorld(o);
    CTree* t = new CTree;
    t->Root = new CNode(nullptr, 0);
    t->Root->NbChilds = 0;
    t->Root->Pivot = CVector{0, 0, 10};
    CNode* child = new CNode(t->Root, childId);
    child->NbChilds = 0;
    child->Pivot = CVector{1, 0, 10};
    t->Root->Add(child);
    t->Applied = skinning ? 1 : 0;
    Scene.WorldTrees[n] = t;
    return n;
  }
  static int Draws(const CVertexBuffer* geometry) {
    int k = 0;
    for (const SeenDraw& d : SeenDraws()) k += d.geometry == geometry;
    return k;
  }
  std::string Log() const {
    std::string text;
    if (FILE* f = fopen((std::string(logFolder) + "/log.txt").c_str(), "r")) {
      char line[4096];
      while (fgets(line, sizeof line, f)) text += line;
      fclose(f);
    }
    return text;
  }
  static int Lines(const std::string& s) {
    int k = 0;
    for (char c : s) k += c == '\n';
    return k;
  }
};

// Strokes of one yellow ring and of its links: DrawNode's glow link is 5
// strokes, DrawNodeOld's grey line 1. Radius of the cube: sqrt(3) / 2.
TEST_F(ObjTree, NodesOfTheCurrentObjects) {
  const int n = TreeObject(false);
  const int start = AllStrokes();
  Scene.DrawCircle(CVector{0, 0, 10}, 0.01875f * Scene.World[n]->Radius, 1, 1, 0, 0.3f);
  const int one = AllStrokes() - start;
  ASSERT_GT(one, 0);
  const int newer = 2 * one + 5, older = 2 * one + 1;

  const struct {
    const char* name;
    int focus, focusOld, anim, toggleSelection, marked, toggleAdded;
    int strokes;
  } rows[] = {
      {"current: the newer walk", n, -1, 0, 0, 0, 0, newer},
      {"second: the older walk", -1, n, 0, 0, 0, 0, older},
      {"current and second: the newer walk only", n, n, 0, 0, 0, 0, newer},
      {"neither: no nodes", -1, -1, 0, 0, 0, 0, 0},
      {"playing: no nodes", n, -1, 1, 0, 0, 0, 0},
      {"marked in the multiple selection: hidden", n, -1, 0, 1, 1, 0, 0},
      {"marked, selection off: shown", n, -1, 0, 0, 1, 0, newer},
      {"marked while added objects are current: shown", n, -1, 0, 1, 1, 1, newer},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Scene.Focus = r.focus;
    Scene.FocusOld = r.focusOld;
    ANIM = r.anim;
    TOGGLE_SELECTION = r.toggleSelection;
    WorldObjectSelected[n] = r.marked;
    TOGGLE_ADDED = r.toggleAdded;
    States().clear();
    const int before = AllStrokes();
    do_aff_objtree(n);
    EXPECT_EQ(AllStrokes() - before, r.strokes);
    const bool walked = r.anim == 0 && (r.focus == n || r.focusOld == n);
    std::vector<std::pair<int, int>> want = {{4, 4}};
    if (walked) want.insert(want.end(), {{6, 0}, {10, 0}, {1, 0}, {1, 1}});
    EXPECT_EQ(States(), want);
  }
}

// Not in skinning mode: no skinned buffer is built or drawn (the plain draw is
// the caller's), the nodes and the blue vertex markers stay; the markers also
// while playing and on objects that are not current, but not for added objects.
TEST_F(ObjTree, NotSkinningKeepsNodesAndMarkers) {
  const int n = TreeObject(false);
  CObject3D* o = Scene.World[n];
  o->Calculate();
  o->Vertices[0].tag = 1;
  o->Vertices[1].tag = 1;
  Scene.VertexTagsMode = 1;
  const struct {
    const char* name;
    int focus, anim, toggleAdded;
    bool nodes;
    int markers;
  } rows[] = {
      {"current", n, 0, 0, true, 2},
      {"playing", n, 1, 0, false, 2},
      {"not current", -1, 0, 0, false, 2},
      {"added objects current", n, 0, 1, true, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Scene.Focus = r.focus;
    ANIM = r.anim;
    TOGGLE_ADDED = r.toggleAdded;
    Render.quadCount = 0;
    RestartRecording();
    do_aff_objtree(n);
    EXPECT_EQ(Scene.WorldVB[n], nullptr);
    for (const SeenDraw& d : SeenDraws()) EXPECT_EQ(d.geometry, &Render.lines2D) << "no object drawn";
    EXPECT_EQ(AllStrokes() > 0, r.nodes);
    const std::vector<Rect> q = Rects();
    ASSERT_EQ((int)q.size(), r.markers);
    for (const Rect& m : q) {
      EXPECT_NEAR(m.w, VIEW_H / 180.0f, 1e-4f);
      EXPECT_FLOAT_EQ(m.r + m.g, 0);
      EXPECT_FLOAT_EQ(m.b, 1);
    }
    if (r.markers) {
      // Vertex 0 of the cube, centred on its projection.
      float sx, sy;
      const CVector p = o->Vertices[0].Calc;
      Expected(p.x, p.y, p.z, &sx, &sy);
      EXPECT_NEAR(q[0].x + q[0].w / 2, sx, 1e-3f);
      EXPECT_NEAR(q[0].y + q[0].h / 2, sy, 1e-3f);
    }
  }
  Render.quadCount = 0;
}

// A change of the calculated flag releases the buffers of every tree object
// once (not those of other objects); while it is set nothing more is drawn.
TEST_F(ObjTree, CalculatedFlagChangeReleasesSkinnedBuffers) {
  const int a = TreeObject(true), b = TreeObject(false);
  const int plain = AddWorld(PlacedBox({0, 0, 20}, 1));
  for (int i : {a, b, plain}) Scene.WorldVB[i] = Render.CreateMultiGroupFrom(Scene.World[i], kSkinned);
  Scene.WorldEdgesVB[a] = Scene.WorldVB[a];  // a shared edge slot is emptied with it
  CVertexBuffer* kept = Scene.WorldVB[plain];
  Scene.Focus = a;

  Scene.SuperRendu = 1;
  Render.Flush();
  do_aff_objtree(b);
  EXPECT_EQ(SUPERRENDU, 1);
  EXPECT_EQ(Scene.WorldVB[a], nullptr);
  EXPECT_EQ(Scene.WorldEdgesVB[a], nullptr);
  EXPECT_EQ(Scene.WorldVB[b], nullptr);
  EXPECT_EQ(Scene.WorldVB[plain], kept);

  // Same flag: new buffers stay, and the calculated style draws no tree.
  Scene.WorldVB[a] = Render.CreateMultiGroupFrom(Scene.World[a], kSkinned);
  CVertexBuffer* again = Scene.WorldVB[a];
  RestartRecording();
  do_aff_objtree(a);
  EXPECT_EQ(Scene.WorldVB[a], again);
  EXPECT_TRUE(SeenDraws().empty());
  EXPECT_EQ(AllStrokes(), 0);

  // Back to the editing style: released again, then drawn from a new buffer.
  Scene.SuperRendu = 0;
  do_aff_objtree(b);
  EXPECT_EQ(SUPERRENDU, 0);
  EXPECT_EQ(Scene.WorldVB[a], nullptr);
  do_aff_objtree(a);
  EXPECT_NE(Scene.WorldVB[a], nullptr) << "built on demand";
  EXPECT_EQ(Scene.WorldVB[plain], kept);
}

// The skinned draw: the palette from the tree's node matrices under the
// object's placement, the colour by the multiple selection, alpha test around it.
TEST_F(ObjTree, SkinnedDraw) {
  CVertexBuffer* fx = ShaderTree();
  ASSERT_NE(fx, nullptr);
  const int n = TreeObject(true);
  CTree* t = Scene.WorldTrees[n];
  t->Root->Euler = CVector{0, 0, 0};
  Scene.DayLightVector = CVector{0, -1, 0};
  const struct {
    const char* name;
    int toggleSelection, marked, anim;
    float colour[3];
  } rows[] = {
      {"plain: white", 0, 0, 0, {1, 1, 1}},
      {"marked: (0.1, 0.7, 1.0)", 1, 1, 0, {0.1f, 0.7f, 1.0f}},
      {"marked, selection off: white", 0, 1, 0, {1, 1, 1}},
      {"playing: drawn all the same", 0, 0, 1, {1, 1, 1}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ANIM = r.anim;
    TOGGLE_SELECTION = r.toggleSelection;
    WorldObjectSelected[n] = r.marked;
    States().clear();
    RestartRecording();
    do_aff_objtree(n);
    ASSERT_NE(Scene.WorldVB[n], nullptr);
    const std::vector<SeenDraw> d = SeenDraws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].geometry, Scene.WorldVB[n]);
    EXPECT_EQ(d[0].effect, fx);
    float v[4];
    ASSERT_TRUE(DrawVector(d[0], "Color", v));
    EXPECT_FLOAT_EQ(v[0], r.colour[0]);
    EXPECT_FLOAT_EQ(v[1], r.colour[1]);
    EXPECT_FLOAT_EQ(v[2], r.colour[2]);
    ASSERT_TRUE(DrawVector(d[0], "Light", v));
    EXPECT_FLOAT_EQ(v[1], -1);
    // Node 1 at rest under the placement (0, 0, 10): a translation by it.
    float m[16];
    ASSERT_TRUE(DrawArrayMatrix(d[0], "PALETTE", 1, m));
    EXPECT_FLOAT_EQ(m[14], 10);
    EXPECT_FLOAT_EQ(m[0], 1);
    const std::vector<std::pair<int, int>> alpha = {{21, 264}, {21, 16}, {21, 265}};
    std::vector<std::pair<int, int>> seen;
    for (const auto& s : States())
      if (s.first == 21) seen.push_back(s);
    EXPECT_EQ(seen, alpha);
  }
  EXPECT_EQ(Mobj.m[12] + Mobj.m[13] + Mobj.m[14], 0) << "the tree's own placement: none";
}

// The object under the mouse gets its dashed outline from the skinned shape,
// only as a world object and while its nodes are shown.
TEST_F(ObjTree, OutlineOfTheObjectUnderTheMouse) {
  const int n = TreeObject(true);
  Scene.World[n]->Calculate();
  const struct {
    const char* name;
    int tmp, state, marked;
    bool outlined;
  } rows[] = {
      {"under the mouse", n, 0, 0, true},
      {"an added object of that index", n, 1, 0, false},
      {"another object", n + 1, 0, 0, false},
      {"marked: nodes hidden, no outline", n, 0, 1, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TMPSELWO = r.tmp;
    STATE_TOGGLE_ADDED = r.state;
    TOGGLE_SELECTION = r.marked;
    WorldObjectSelected[n] = r.marked;
    RestartRecording();
    do_aff_objtree(n);
    EXPECT_EQ(AllStrokes() > 0, r.outlined);
  }
}

// A tree with more node ids than the palette's 256 matrices is drawn unskinned
// by the plain draw of the object (seen by the placement it loads), with one
// log line for that tree.
TEST_F(ObjTree, TreeLargerThanThePaletteIsDrawnPlain) {
  const struct {
    const char* name;
    int childId;
    bool plain;
  } rows[] = {
      {"256 ids: skinned", 255, false},
      {"257 ids: plain", 256, true},
      {"an id far above: plain", 4000, true},
  };
  int lines = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    const int n = TreeObject(true, r.childId);
    CVertexBuffer* own = Render.CreateMultiGroupFrom(Scene.World[n], kSkinned);
    Scene.WorldVB[n] = own;
    for (int k = 0; k < 2; ++k) {
      Render.LoadWorldMatrixId();
      RestartRecording();
      do_aff_objtree(n);
      int skinned = 0;
      for (const SeenDraw& d : SeenDraws()) skinned += d.effect && d.effect == shader_tree;
      EXPECT_EQ(skinned, r.plain ? 0 : 1);
      EXPECT_EQ(Scene.WorldVB[n], own);
      EXPECT_FLOAT_EQ(Render.world.m[14], r.plain ? 10.0f : 0.0f);
    }
    const int now = Lines(Log());
    EXPECT_EQ(now - lines, r.plain ? 1 : 0) << Log();
    lines = now;
  }
  EXPECT_NE(Log().find("256"), std::string::npos);
}

TEST_F(ObjTree, OutOfRangeOrWithoutTree) {
  const int plain = AddWorld(PlacedBox({0, 0, 10}, 1));
  Scene.Focus = plain;
  for (int n : {-1, plain, (int)Scene.nbWorld, (int)SCENE_OBJECTS}) do_aff_objtree(n);
  EXPECT_TRUE(States().empty());
  EXPECT_TRUE(SeenDraws().empty());

  // A tree without bones in skinning mode: no palette, no nodes.
  const int empty = TreeObject(true);
  CTree* t = Scene.WorldTrees[empty];
  t->Free();
  t->Root = nullptr;
  Scene.Focus = empty;
  RestartRecording();
  do_aff_objtree(empty);
  EXPECT_EQ(AllStrokes(), 0);
}

// The calculated view's morph-key objects: each with keys is drawn at its first
// key (keys 0 and 0, factor 0) under its placement, with the culled facing and
// the morph effect of its attribute; objects without keys are not.
class KeyMorphView : public ObjTree {
 protected:
  void SetUp() override {
    ObjTree::SetUp();
    Scene.shaders_init();
  }
  void TearDown() override {
    Scene.shaders_kill();
    Scene.lightPass = -1;
    ObjTree::TearDown();
  }
  // A cube at p with `keys` key frames and its morph buffer.
  static int Morph(CVector p, int keys, int status) {
    CObject3D* o = PlacedBox(p, 1);
    o->Status = status;
    o->nKeys = keys;
    for (int k = 0; k < keys; ++k) {
      o->Keys[k] = new CShortVertex[(size_t)o->nVertices];
      for (int i = 0; i < o->nVertices; ++i) {
        o->Keys[k][i].Stok = o->Vertices[i].Stok * (float)(k + 1);
        o->Keys[k][i].Norm = o->Vertices[i].Norm;
      }
    }
    const int n = AddWorld(o);
    Scene.WorldVB[n] = Render.CreateMultiGroupFrom(o, keys ? 0x128000D : kSkinned);
    return n;
  }
};

TEST_F(KeyMorphView, FirstKeyOfEachMorphObject) {
  const int none = Morph({0, 0, 10}, 0, 0);
  const int empty = Morph({1, 2, 10}, 1, 0);
  const int plain = Morph({-1, 0, 12}, 2, 1);
  for (int i : {empty, plain}) {
    CVertexBuffer* vb = Scene.WorldVB[i];
    ASSERT_NE(vb, nullptr);
    vb->interpolant = 0.5f;
  }
  Scene.WorldVB[plain]->stream_a = Scene.WorldVB[plain]->stream_b = 1;
  CVertexBuffer* forms[2] = {Scene.currentMorphEffects(0), Scene.currentMorphEffects(1)};
  Scene.lightPass = 0;
  DrawUpdateFrameWorldKeyMorph();

  EXPECT_EQ(Draws(Scene.WorldVB[none]), 0);
  for (int i : {empty, plain}) {
    SCOPED_TRACE(i);
    CVertexBuffer* vb = Scene.WorldVB[i];
    EXPECT_EQ(vb->stream_a, 0);
    EXPECT_EQ(vb->stream_b, 0);
    EXPECT_EQ(vb->interpolant, 0.0f);
    int drawn = 0;
    for (const SeenDraw& d : SeenDraws()) {
      if (d.geometry != vb) continue;
      ++drawn;
      float v[4];
      ASSERT_TRUE(DrawVector(d, "Interpolant", v));
      EXPECT_EQ(v[0], 0.0f);
      float w[16];
      ASSERT_TRUE(DrawMatrix(d, "WORLD", w));
      EXPECT_FLOAT_EQ(w[12], Scene.World[i]->Coo.x);
      EXPECT_FLOAT_EQ(w[13], Scene.World[i]->Coo.y);
      EXPECT_FLOAT_EQ(w[14], Scene.World[i]->Coo.z);
    }
    EXPECT_GT(drawn, 0);
  }
  EXPECT_EQ(Scene.lightPass, -1);
  EXPECT_EQ(Scene.currentKeyMorphEffect(), forms[1]) << "the last object's attribute is not 0";
  std::vector<int> culling;
  for (const auto& s : States())
    if (s.first == 4) culling.push_back(s.second);
  ASSERT_GE(culling.size(), 2u);
  EXPECT_EQ(culling[0], 5) << "attribute 0";
  EXPECT_NE(std::find(culling.begin(), culling.end(), 4), culling.end()) << "attribute 1";
}

}  // namespace
