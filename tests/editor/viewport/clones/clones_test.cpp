// Clones while playing, on the recording device: the morph-key blend and its
// buffer, the skinned draw of a bone-tree clone with its own pose, and the pass
// over the clone table (placement, kinds, counts, the stencil-shadow mode).
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../view_fixture.h"
#include "editor/viewport/clones.h"
#include "editor/viewport/passes.h"
#include "editor/viewport/skinning.h"
#include "mesh/object/physicobject.h"
#include "modelling/bones/bonetree.h"
#include "physics/prop.h"
#include "render/vertexbuffer.h"

namespace {

// Key 0 of vertex i: (0.1 i, -0.2, 0.3), normal +y; key 1: (0.7, 0.1 i + 0.05, -0.9), normal +x.
CShortVertex KeyVertex(int k, int i) {
  CShortVertex v;
  if (k == 0) {
    v.InitStok(0.1f * i, -0.2f, 0.3f);
    v.InitNorm(0, 1, 0);
  } else {
    v.InitStok(0.7f, 0.1f * i + 0.05f, -0.9f);
    v.InitNorm(1, 0, 0);
  }
  return v;
}

// Applied draw calls in the device log since the last clear.
int DrawCalls() {
  int n = 0;
  for (int i = 0; i < DuzodLogCount(); ++i) {
    const DuzodCall* c = DuzodLogAt(i);
    if (c->applied && strncmp(c->name, "MTLDraw", 7) == 0) ++n;
  }
  return n;
}

class Clones : public ViewTest {
 protected:
  char logFolder[64] = "/tmp/vclones_log_XXXXXX";

  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_NE(mkdtemp(logFolder), nullptr);
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", logFolder);
    ANIM = 0;
    STENCILSHADOW_MANIA = 0;
    TAG_VIEW_WIREFRAME = 0;
    Scene.SuperRendu = 0;
    ASSERT_TRUE(Render.BEGIN());
  }
  void TearDown() override {
    Render.END();
    Scene.resetClones();
    if (shader_tree) {
      shader_tree->Release();
      delete shader_tree;
      shader_tree = nullptr;
    }
    ANIM = 0;
    STENCILSHADOW_MANIA = 0;
    TAG_VIEW_WIREFRAME = 0;
    AltDOFrameHook = nullptr;
    ExecutablePath[0] = 0;
    unlink((std::string(logFolder) + "/log.txt").c_str());
    rmdir(logFolder);
    ViewTest::TearDown();
  }

  std::string LogText() const {
    std::string s;
    if (FILE* f = fopen((std::string(logFolder) + "/log.txt").c_str(), "r")) {
      char line[512];
      while (fgets(line, sizeof line, f)) s += line;
      fclose(f);
    }
    return s;
  }

  // A cube with two morph keys; its buffer holds `held` vertices (positions and colours).
  static CObject3D* MorphCube(int held, CVertexBuffer** vb) {
    CObject3D* o = PlacedBox(CVector{0, 0, 5}, 1);
    o->nKeys = 2;
    for (int k = 0; k < 2; ++k) {
      o->Keys[k] = new CShortVertex[(size_t)o->nVertices];
      for (int i = 0; i < o->nVertices; ++i) o->Keys[k][i] = KeyVertex(k, i);
    }
    *vb = new CVertexBuffer;
    (*vb)->SetAPI(&Render);
    (*vb)->format = VB_POSITIONS | VB_COLOURS;
    (*vb)->Init(held, 3);
    (*vb)->LockIndices();
    (*vb)->SetIndices(0, 0, held > 1 ? 1 : 0, held > 2 ? 2 : 0);
    (*vb)->UnlockIndices();
    return o;
  }
  static int WorldMorph(int held) {
    CVertexBuffer* vb = nullptr;
    const int n = AddWorld(MorphCube(held, &vb));
    Scene.WorldVB[n] = vb;
    return n;
  }
  static int AddedMorph(int held) {
    CVertexBuffer* vb = nullptr;
    const int n = AddAdded(MorphCube(held, &vb));
    Scene.AddedVB[n] = vb;
    return n;
  }

  // A chain of `count` bones (ids 0 ..), pivots one unit apart along y, in skinning mode.
  static CTree* Chain(int count) {
    CTree* T = new CTree;
    T->Root = new CNode(nullptr, 0);
    CNode* parent = T->Root;
    for (int id = 1; id < count; ++id) {
      CNode* n = new CNode(parent, id);
      n->SetPivot(0, (float)id, 0);
      parent->Add(n);
      parent = n;
    }
    T->GrowMatrices(count);
    T->Applied = 1;
    return T;
  }

  // A world cube with a bone tree of `bones` ids and a kind-0 clone 0 of it.
  static int TreeClone(int bones) {
    CObject3D* o = PlacedBox(CVector{0, 0, 5}, 1);
    const int n = AddWorld(o);
    Scene.WorldTrees[n] = Chain(bones);
    Clone& c = Scene.Clones[0];
    c.Source = (short)n;
    c.CloneKind = 0;
    return n;
  }
};

// ---- Morph keys ----

// t = 0 and t = 1 give the keys exactly; t = 0.37 the numpy blend (float32 A (1 - t)
// + B t), the normal (0.37, 0.63, 0) normalised. The buffer gets the same positions.
TEST_F(Clones, MorphBlendIsExactAtTheKeysAndLinearBetween) {
  const struct {
    float t;
    float want[3][3];
    float normal[3];
  } rows[] = {
      {0.0f, {{0.0f, -0.2f, 0.3f}, {0.1f, -0.2f, 0.3f}, {0.2f, -0.2f, 0.3f}}, {0, 1, 0}},
      {1.0f, {{0.7f, 0.05f, -0.9f}, {0.7f, 0.15f, -0.9f}, {0.7f, 0.25f, -0.9f}}, {1, 0, 0}},
      {0.37f, {{0.259f, -0.1075f, -0.144f}, {0.322f, -0.0705f, -0.144f}, {0.385f, -0.0335f, -0.144f}},
       {0.50642185f, 0.86228586f, 0}},
  };
  const int n = WorldMorph(8);
  CObject3D* o = Scene.World[n];
  for (const auto& r : rows) {
    SCOPED_TRACE(r.t);
    DrawKeyMorphObject(n, CVector{0, 0, 0}, 0, 1, r.t);
    const float* p = Scene.WorldVB[n]->positions;
    for (int i = 0; i < 3; ++i) {
      const CVector& s = o->Vertices[i].Stok;
      if (r.t == 0.0f || r.t == 1.0f) {
        const CShortVertex k = KeyVertex(r.t == 0.0f ? 0 : 1, i);
        EXPECT_EQ(s.x, k.Stok.x);
        EXPECT_EQ(s.y, k.Stok.y);
        EXPECT_EQ(s.z, k.Stok.z);
      }
      EXPECT_NEAR(s.x, r.want[i][0], 1e-6);
      EXPECT_NEAR(s.y, r.want[i][1], 1e-6);
      EXPECT_NEAR(s.z, r.want[i][2], 1e-6);
      EXPECT_EQ(p[3 * i], s.x);
      EXPECT_EQ(p[3 * i + 1], s.y);
      EXPECT_EQ(p[3 * i + 2], s.z);
      EXPECT_NEAR(o->Vertices[i].Norm.x, r.normal[0], 1e-6);
      EXPECT_NEAR(o->Vertices[i].Norm.y, r.normal[1], 1e-6);
      EXPECT_NEAR(o->Vertices[i].Norm.z, r.normal[2], 1e-6);
    }
  }
}

// The grey is N.x + 0.3 N.y + 0.5 N.z of the calculated normal, within 0.3 .. 0.8.
TEST_F(Clones, MorphGreyComesFromTheCalculatedNormal) {
  const struct {
    CVector normal;
    float grey;
  } rows[] = {{{0.2f, 1.0f, 0.4f}, 0.7f}, {{1, 1, 1}, 0.8f}, {{-1, 0, 0}, 0.3f}};
  const int n = WorldMorph(3);
  CObject3D* o = Scene.World[n];
  for (const auto& r : rows) {
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].NormCalc = r.normal;
    DrawKeyMorphObject(n, CVector{0, 0, 0}, 0, 1, 0.5f);
    const float* c = Scene.WorldVB[n]->colours;
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(c[4 * j], r.grey, 1e-6);
      EXPECT_NEAR(c[4 * j + 1], r.grey, 1e-6);
      EXPECT_NEAR(c[4 * j + 2], r.grey, 1e-6);
    }
  }
}

// A buffer of 3 vertices under an object of 8 takes its own 3; one draw each time,
// culled by the attribute for world objects and always (4, 5) for added ones.
TEST_F(Clones, ShortBufferUpdatesItsOwnVerticesAndCullingFollowsTheAttribute) {
  const int w = WorldMorph(3);
  const int a = AddedMorph(3);
  ASSERT_EQ(Scene.World[w]->nVertices, 8);
  const struct {
    bool added;
    int status;
    int cull;  // DuzodState: (4, 5) reaches the device as 1, (4, 4) as 2
  } rows[] = {{false, 0, 1}, {false, 1, 2}, {true, 1, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.added ? "added" : "world");
    CObject3D* o = r.added ? Scene.Added[a] : Scene.World[w];
    o->Status = r.status;
    DuzodClearLog();
    if (r.added)
      DrawKeyMorphObjectAdded(a, CVector{0, 0, 0}, 0, 1, 1.0f);
    else
      DrawKeyMorphObject(w, CVector{0, 0, 0}, 0, 1, 1.0f);
    EXPECT_EQ(DrawCalls(), 1);
    EXPECT_EQ(DuzodGetState()->cull, r.cull);
    CVertexBuffer* vb = r.added ? Scene.AddedVB[a] : Scene.WorldVB[w];
    EXPECT_EQ(vb->vertex_count, 3);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(vb->positions[3 * j + 1], KeyVertex(1, j).Stok.y);
    EXPECT_EQ(o->Vertices[7].Stok.y, KeyVertex(1, 7).Stok.y) << "the object blends all its vertices";
  }
}

// Keys come from scripts and scene files: outside 0 .. nKeys - 1 nothing is drawn or
// written; an object without keys draws nothing.
TEST_F(Clones, KeysOutsideTheObjectDrawNothing) {
  const int w = WorldMorph(8);
  const int a = AddedMorph(8);
  const int plain = AddWorld(PlacedBox(CVector{0, 0, 5}, 1));
  const struct {
    int object, key1, key2;
    bool added;
  } rows[] = {{w, -1, 1, false}, {w, 0, 2, false}, {w, 2, 0, false}, {w, 0, 1023, false},
              {a, 0, -5, true},  {a, 40000, 0, true}, {plain, 0, 0, false}, {w + 7, 0, 1, false},
              {-1, 0, 1, false}, {a + 1, 0, 1, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.object) + ": " + std::to_string(r.key1) + ", " + std::to_string(r.key2));
    DuzodClearLog();
    const float before = Scene.World[w]->Vertices[0].Stok.x;
    if (r.added)
      DrawKeyMorphObjectAdded(r.object, CVector{0, 0, 0}, r.key1, r.key2, 0.5f);
    else
      DrawKeyMorphObject(r.object, CVector{0, 0, 0}, r.key1, r.key2, 0.5f);
    EXPECT_EQ(DrawCalls(), 0);
    EXPECT_EQ(Scene.World[w]->Vertices[0].Stok.x, before);
  }
}

// ---- Skinned clones ----

// In skinning mode the clone draws once with the skinning effect, the palette being
// the tree's node matrices; a tree not in skinning mode, or a calculated scene,
// draws nothing.
TEST_F(Clones, SkinnedCloneDrawsOnlyInSkinningMode) {
  const int n = TreeClone(3);
  CTree* T = Scene.WorldTrees[n];
  const struct {
    int applied, calculated, draws;
  } rows[] = {{0, 0, 0}, {1, 1, 0}, {1, 0, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.applied) + " " + std::to_string(r.calculated));
    T->Applied = r.applied;
    Scene.SuperRendu = r.calculated;
    StartRecordingDraws();
    do_aff_objtree2(0, CVector{0, 0, 0});
    Scene.SuperRendu = 0;
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ((int)draws.size(), r.draws);
    if (!r.draws) continue;
    EXPECT_EQ(draws[0].effect, shader_tree);
    EXPECT_EQ(draws[0].geometry, Scene.WorldVB[n]);
    float m[16];
    ASSERT_TRUE(DrawArrayMatrix(draws[0], "PALETTE", 2, m));
    for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(m[k], T->Matrices[2].m[k]) << k;
  }
  ASSERT_NE(Scene.WorldVB[n], nullptr);
  EXPECT_EQ((unsigned)Scene.WorldVB[n]->format & VB_SKINNING, (unsigned)VB_SKINNING);
}

// The palette holds 256 matrices: a tree of 257 node ids is not drawn, with one log
// line however often it is asked; 256 ids still draw.
TEST_F(Clones, TreeLargerThanThePaletteIsNotDrawnAndLoggedOnce) {
  const struct {
    int bones, draws;
    bool logged;
  } rows[] = {{256, 1, false}, {257, 0, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.bones);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    unlink((std::string(logFolder) + "/log.txt").c_str());
    TreeClone(r.bones);
    DuzodClearLog();
    do_aff_objtree2(0, CVector{0, 0, 0});
    do_aff_objtree2(0, CVector{0, 0, 0});
    EXPECT_EQ(DrawCalls(), 2 * r.draws);
    const std::string log = LogText();
    size_t lines = 0;
    for (size_t at = log.find("skinning palette"); at != std::string::npos; at = log.find("skinning palette", at + 1))
      ++lines;
    EXPECT_EQ(lines, r.logged ? 1u : 0u) << log;
  }
}

// A clone's own pose copies no more than the node count, its own array's length and
// the tree's matrices; the world matrix is then the identity.
TEST_F(Clones, OwnPoseCopiesAtMostWhatBothSidesHold) {
  const int n = TreeClone(4);
  CTree* T = Scene.WorldTrees[n];
  const struct {
    int length, copied;
  } rows[] = {{2, 2}, {6, 4}, {0, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.length);
    // Leave the tree's matrices as they are: no posing step installed.
    for (int i = 0; i < 4; ++i) T->Matrices[i].Id();
    Clone& c = Scene.Clones[0];
    delete[] c.Pivots;
    c.Pivots = r.length ? new CMatrix[r.length] : nullptr;
    for (int i = 0; i < r.length; ++i) {
      c.Pivots[i].Id();
      c.Pivots[i].m[12] = (float)(i + 1);
    }
    Scene.clonePivotsLength[0] = r.length;
    c.PivotsMode = 1;
    CMatrix moved;
    moved.Id();
    moved.m[13] = 7;
    Render.LoadWorldMatrix(moved);
    do_aff_objtree2(0, CVector{0, 0, 0});
    int copied = 0;
    for (int i = 0; i < 4; ++i) copied += T->Matrices[i].m[12] == (float)(i + 1);
    EXPECT_EQ(copied, r.copied);
    EXPECT_EQ(Render.world.m[13], 0.0f);
  }
}

// ---- The pass over the clone table ----

float seenStencilMode = -1;
int posedObjects = 0;
int NoteStencilMode(int) {
  seenStencilMode = (float)STENCILSHADOW_MANIA;
  ++posedObjects;
  return 1;
}

// While playing the pass runs with the stencil-shadow mode cleared and puts it back;
// stopped, nothing is drawn and the mode comes back the same; a calculated scene
// leaves everything alone.
TEST_F(Clones, PassKeepsTheStencilShadowModeAndDrawsOnlyWhilePlaying) {
  TreeClone(3);
  AltDOFrameHook = NoteStencilMode;
  const struct {
    int anim, calculated, posed, draws;
  } rows[] = {{1, 0, 1, 1}, {0, 0, 0, 0}, {1, 1, 0, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.anim) + " " + std::to_string(r.calculated));
    ANIM = r.anim;
    Scene.SuperRendu = r.calculated;
    STENCILSHADOW_MANIA = 5;
    seenStencilMode = -1;
    posedObjects = 0;
    DuzodClearLog();
    DrawPlayClones();
    Scene.SuperRendu = 0;
    EXPECT_EQ(STENCILSHADOW_MANIA, 5);
    EXPECT_EQ(posedObjects, r.posed);
    if (r.posed) EXPECT_EQ(seenStencilMode, 0.0f);
    EXPECT_EQ(DrawCalls(), r.draws);
  }
}

// Kind 2 draws the added object's own buffer at the clone's place, with the camera
// in the buffer and the fill mode asked back to solid; a physics body's matrix
// wins over the stored placement.
TEST_F(Clones, PlacementComesFromThePhysicsBodyWhenThereIsOne) {
  CVertexBuffer* vb = nullptr;
  const int a = AddAdded(MorphCube(3, &vb));
  Scene.AddedVB[a] = vb;
  Clone& c = Scene.Clones[3];
  c.Source = (short)a;
  c.CloneKind = 2;
  c.Position = CVector{1, 2, 3};
  c.Rotation = CVector{0, 0, 0};
  Camera = CVector{4, 5, 6};
  TAG_VIEW_WIREFRAME = 1;
  ANIM = 1;
  DrawPlayClones();
  EXPECT_EQ(DrawCalls(), 1);
  EXPECT_EQ(Render.world.m[12], 1.0f);
  EXPECT_EQ(Render.world.m[13], 2.0f);
  EXPECT_EQ(Render.world.m[14], 3.0f);
  EXPECT_EQ(vb->centre.x, 4.0f);
  EXPECT_EQ(vb->centre.z, 6.0f);
  EXPECT_EQ(DuzodGetState()->fill_mode, 334);

  c.Prop = new CPhysicProp{new CPhysicObject, nullptr};
  c.Prop->Body->position = CVector{-3, 8, 11};
  DuzodClearLog();
  DrawPlayClones();
  EXPECT_EQ(DrawCalls(), 1);
  const CMatrix body = c.Prop->Body->ActualMatrix();
  for (int k = 0; k < 16; ++k) EXPECT_EQ(Render.world.m[k], body.m[k]) << k;
  EXPECT_EQ(Render.world.m[13], 8.0f);
}

// A source at or above its table's count (deleted since), or a free record, is
// skipped; so is an added clone without a buffer, an unknown kind, a tree clone
// whose source has no tree, and key numbers outside the source's keys.
TEST_F(Clones, SourcesOutsideTheirTablesAreSkipped) {
  const int w = WorldMorph(3);
  const int a = AddedMorph(3);
  const int bare = AddWorld(PlacedBox(CVector{0, 0, 5}, 1));
  Scene.WorldTrees[w] = Chain(2);
  ANIM = 1;
  const struct {
    int source, kind, key1, key2, draws;
  } rows[] = {{w, 1, 0, 1, 1},     {w + 7, 1, 0, 1, 0},  {a, 3, 0, 1, 1},    {a + 1, 3, 0, 1, 0},
              {w, 0, 0, 1, 1},     {w + 7, 0, 0, 1, 0},  {bare, 0, 0, 1, 0}, {w, 0, 0, 1024, 0},
              {w, 0, -1, 1, 0},    {w, 0, 1023, 1023, 1}, {a, 2, 0, 1, 1},   {a + 1, 2, 0, 1, 0},
              {8191, 2, 0, 1, 0},  {a, 4, 0, 1, 0},     {-1, 1, 0, 1, 0},   {w, 1, 0, 2, 0},
              {a, 3, -1, 0, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.source) + " kind " + std::to_string(r.kind) + " keys " + std::to_string(r.key1) +
                 ", " + std::to_string(r.key2));
    Clone& c = Scene.Clones[9];
    c.Source = (short)r.source;
    c.CloneKind = (unsigned char)r.kind;
    c.Key1 = (short)r.key1;
    c.Key2 = (short)r.key2;
    c.Interpolation = 0.5f;
    DuzodClearLog();
    DrawPlayClones();
    EXPECT_EQ(DrawCalls(), r.draws);
  }
}

}  // namespace
