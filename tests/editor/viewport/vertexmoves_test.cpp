// Vertex moves, extrusion of the selected faces and moves of added objects
// against the objects around them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/temp_dir.h"
#include "editor/core/undo/undo.h"
#include "editor/selection/collision.h"
#include "editor/selection/extrusion.h"
#include "editor/selection/vertexmoves.h"
#include "editor/state/extra_undo.h"
#include "editor/state/hooks_undo.h"
#include "view_fixture.h"

namespace vertexmoves_test {

const int kShift = 329;

void Near(const CVector& a, const CVector& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// A unit square of two faces in y = 0, its normals up, mapped over (0, 0)-(1, 1).
CObject3D* Square() {
  CObject3D* o = new CObject3D;
  o->Init(4, 2);
  const CVector p[4] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
  for (int i = 0; i < 4; ++i) o->Vertices[i].Stok = p[i], o->Vertices[i].Map = CVector2{{p[i].x}, {p[i].z}};
  o->Faces[0].Init(0, 2, 1);
  o->Faces[1].Init(0, 3, 2);
  o->SetFaces();
  o->CalculateNormals(-1);
  o->Impostor = -1;
  o->Modified = 0;
  return o;
}

void AddKeys(CObject3D* o, int n) {
  o->nKeys = n;
  for (int k = 0; k < n; ++k) {
    o->Keys[k] = new CShortVertex[o->nVertices];
    for (int i = 0; i < o->nVertices; ++i)
      o->Keys[k][i].Stok = o->Vertices[i].Stok + CVector{0, float(k), 0}, o->Keys[k][i].Norm = o->Vertices[i].Norm;
  }
}

int Tagged(const CObject3D* o) {
  int n = 0;
  for (int i = 0; i < o->nVertices; ++i) n += o->Vertices[i].tag != 0;
  return n;
}

class VertexMoves : public ViewTest {};

TEST_F(VertexMoves, MovesOfTaggedVertices) {
  struct Case {
    const char* name;
    bool normal, shift, keys, face;
    CVector move;
    CVector tagged, neighbour;  // vertex 2 (tagged) and vertex 0 (untagged neighbour) after the move
    CVector key0;               // vertex 2 in key 0 (keys only)
  };
  const Case cases[] = {
      {"world axes", false, false, false, false, {4, 0, 0}, {2, 0, 1}, {0, 0, 0}, {}},
      {"shift drags the neighbours", false, true, false, false, {4, 0, 0}, {2, 0, 1}, {0.5f, 0, 0}, {}},
      {"shift with keys: current key only", false, true, true, false, {4, 0, 0}, {2, 0, 1}, {0, 0, 0}, {1, 0, 1}},
      {"all keys without shift", false, false, true, false, {0, 0, 4}, {1, 0, 2}, {0, 0, 0}, {1, 0, 2}},
      {"along the normal", true, false, false, false, {0, 4, 0}, {1, 1, 1}, {0, 0, 0}, {}},
      {"along a selected face's normal", true, false, false, true, {0, 8, 0}, {1, 2, 1}, {0, 0, 0}, {}},
      {"normal, shift: half in the own frame", true, true, false, false, {0, 4, 0}, {1, 1, 1}, {0, 0.5f, 0}, {}},
      {"normal with keys follows", true, false, true, false, {0, 4, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CObject3D* o = Square();
    o->Vertices[2].tag = 1;
    if (c.keys) {
      AddKeys(o, 2);
      o->CurrentKey = 1;
    }
    if (c.face) o->Faces[1].tag2 = 1;
    TabKeys[kShift] = c.shift;
    (c.normal ? MoveVerticesN : MoveVertices)(o, c.move);
    Near(o->Vertices[2].Stok, c.tagged);
    Near(o->Vertices[0].Stok, c.neighbour);
    if (c.keys) {
      Near(o->Keys[0][2].Stok, c.key0);
      Near(o->Keys[0][0].Stok, {0, 0, 0});
    }
    EXPECT_EQ(o->Vertices[2].tag, 1) << "the selection survives the normal pass";
    EXPECT_EQ(Tagged(o), 1);
    EXPECT_EQ(o->Modified, 1);
    DeleteObject(o);
  }
}

TEST_F(VertexMoves, NoTagOnlyRecomputesTheNormals) {
  for (bool normal : {false, true}) {
    CObject3D* o = Square();
    o->Vertices[1].Norm = CVector{0, 0, 0};
    (normal ? MoveVerticesN : MoveVertices)(o, CVector{4, 4, 4});
    EXPECT_EQ(o->Modified, 0);
    Near(o->Vertices[1].Stok, {0, 0, 1}, 0);
    EXPECT_NEAR(o->Vertices[1].Norm.Norme(), 1, 1e-4f);
    DeleteObject(o);
  }
}

TEST_F(VertexMoves, CoincidentTaggedVerticesMoveTogether) {
  // Two triangles side by side with their own vertices on the shared edge;
  // only the first is selected, so vertices 3 and 5 take its normal.
  CObject3D* o = new CObject3D;
  o->Init(6, 2);
  const CVector p[6] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 1}, {2, 0, 0}, {0, 0, 0}};
  for (int i = 0; i < 6; ++i) o->Vertices[i].Stok = p[i];
  o->Faces[0].Init(0, 1, 2);
  o->Faces[1].Init(5, 3, 4);
  o->SetFaces();
  o->CalculateNormals(-1);
  o->Faces[0].tag2 = 1;
  for (int i : {0, 2, 3, 5}) o->Vertices[i].tag = 1;
  const CVector n = o->Faces[0].Norm;
  MoveVerticesN(o, CVector{0, 4, 0});
  Near(o->Vertices[3].Stok, o->Vertices[2].Stok);
  Near(o->Vertices[5].Stok, o->Vertices[0].Stok);
  Near(o->Vertices[5].Stok, n);
  DeleteObject(o);
}

TEST_F(VertexMoves, MeanNormalsOfMarkedVertices) {
  CObject3D* o = new CObject3D;
  o->Init(4, 0);
  for (int i = 0; i < 3; ++i) o->Vertices[i].Stok = CVector{0, 0, 0};
  o->Vertices[3].Stok = CVector{5, 0, 0};
  o->Vertices[0].Norm = CVector{1, 0, 0};
  o->Vertices[1].Norm = CVector{0, 1, 0};
  o->Vertices[2].Norm = CVector{0, 0, 1};
  o->Vertices[3].Norm = CVector{1, 1, 1};
  AddKeys(o, 1);
  o->Keys[0][1].Norm = CVector{0, 2, 0};
  Near(NormalTemp777(o, 0), {1.0f / 3, 1.0f / 3, 1.0f / 3});  // none marked: all the near ones
  Near(NormalTemp777(o, 3), {1, 1, 1});
  Near(NormalTemp777K(o, 0, 0), {0, 0, 0});  // none marked
  o->Vertices[1].flags = o->Vertices[2].flags = 777;
  Near(NormalTemp777(o, 0), {0, 0.5f, 0.5f});
  Near(NormalTemp777K(o, 0, 0), {0, 1, 0.5f});
  Near(NormalTemp777(o, 3), {1, 1, 1});
  for (int bad : {-1, 4}) {
    Near(NormalTemp777(o, bad), {0, 0, 0}, 0);
    Near(NormalTemp777K(o, 0, bad), {0, 0, 0}, 0);
  }
  Near(NormalTemp777K(o, 1, 0), {0, 0, 0}, 0);
  Near(NormalTemp777(nullptr, 0), {0, 0, 0}, 0);
  DeleteObject(o);
}

// ---------------------------------------------------------------------------
// Extrusion.

TEST_F(VertexMoves, ExtrusionCounts) {
  struct Case {
    const char* name;
    std::vector<int> selected;
    int cap, edges;
  };
  const Case cases[] = {
      {"one triangle", {0}, 3, 3},
      {"two adjacent triangles", {0, 1}, 4, 4},
      {"nothing selected", {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CObject3D* o = Square();
    o->Faces[0].nT = 3;
    o->Faces[1].nT = 5;
    for (int f : c.selected) o->Faces[f].tag2 = 1;
    CObject3D* r = Extrude(o);
    ASSERT_NE(r, nullptr);
    const int kept = 2 - (int)c.selected.size();
    EXPECT_EQ(r->nVertices, 4 + c.cap + 4 * c.edges);
    EXPECT_EQ(r->nFaces, 2 + 2 * c.edges);
    EXPECT_EQ(Tagged(r), c.cap + 2 * c.edges);
    for (int f = 0; f < r->nFaces; ++f) {
      const CFace& x = r->Faces[f];
      const bool cap = f >= kept && f < 2;
      EXPECT_EQ(x.tag2, cap ? 1 : 0) << f;
      if (cap) {  // the cap lies on the old surface, on tagged duplicates
        const CFace& s = o->Faces[c.selected[size_t(f - kept)]];
        for (int k = 0; k < 3; ++k) {
          EXPECT_GE(x.v[k] - r->Vertices, 4);
          EXPECT_EQ(x.v[k]->tag, 1);
          Near(x.v[k]->Stok, s.v[k]->Stok, 0);
        }
      }
      if (f >= 2) EXPECT_EQ(x.nT, c.selected.back() == 0 ? 3 : 5) << "the last selected face's texture";
    }
    EXPECT_EQ(o->nVertices, 4);
    EXPECT_EQ(o->nFaces, 2);
    DeleteObject(r);
    DeleteObject(o);
  }
}

TEST_F(VertexMoves, ExtrusionSidesKeysAndSettings) {
  CObject3D* o = Square();
  strcpy(o->Name, "PLATE");
  o->Coo = CVector{1, 2, 3};
  o->Rot = CVector{0, 30, 0};
  o->Status = 1;
  o->Env = 2;
  o->Layer = 3;
  AddKeys(o, 2);
  o->CurrentKey = 1;
  o->Faces[0].tag2 = 1;  // corners 0 (0,0), 2 (1,1), 1 (0,1) in mapping
  CObject3D* r = Extrude(o);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->Name, "PLATE");
  Near(r->Coo, {1, 2, 3}, 0);
  Near(r->Rot, {0, 30, 0}, 0);
  EXPECT_EQ(r->Status, 1);
  EXPECT_EQ(r->Env, 2);
  EXPECT_EQ(r->Layer, 3);
  ASSERT_EQ(r->nKeys, 2);
  EXPECT_EQ(r->CurrentKey, 1);
  // Every vertex carries the key records of the vertex it copies.
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < r->nVertices; ++i) Near(r->Keys[k][i].Stok, r->Vertices[i].Stok + CVector{0, float(k), 0});
  // The first side stands on edge 0 -> 2: a square in mapping beside it.
  const CFace& side = r->Faces[2];
  EXPECT_EQ(side.v0, 7);
  Near(side.v[0]->Stok, {0, 0, 0}, 0);
  Near(side.v[1]->Stok, {1, 0, 1}, 0);
  EXPECT_EQ(side.v[0]->tag + side.v[1]->tag, 0);
  EXPECT_EQ(side.v[2]->tag, 1);
  const float want[3][2] = {{0, 0}, {1, 1}, {0, 2}};
  const CVector2 got[3] = {side.mp0, side.mp1, side.mp2};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(got[k].x, want[k][0], 1e-6f);
    EXPECT_NEAR(got[k].y, want[k][1], 1e-6f);
  }
  EXPECT_EQ(Extrude(nullptr), nullptr);
  DeleteObject(r);
  DeleteObject(o);
}

// Save before, act, save after (which differs), undo, save again (the same).
TEST_F(VertexMoves, UndoGivesTheSavedSceneBack) {
  struct Case {
    const char* name;
    int id;
    void (*act)();
  };
  const Case cases[] = {
      {"extrusion", -666,
       [] {
         CObject3D* o = Scene.World[0];
         Scene.World[0] = Extrude(o);
         DeleteObject(o);
       }},
      {"vertex move", 40045, [] { MoveVertices(Scene.World[0], CVector{4, 0, 0}); }},
      {"normal move", 40045, [] { MoveVerticesN(Scene.World[0], CVector{0, 4, 0}); }},
  };
  TempDir dir;
  auto save = [&](const char* name) { return SavedScene(dir, name); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyEditorScene();
    CObject3D* o = Square();
    strcpy(o->Name, "plate");
    o->Faces[1].tag2 = 1;
    o->Vertices[2].tag = 1;
    AddWorld(o);
    Scene.Renderer = &Render;
    Scene.Focus = 0;
    Scene.VertexTagsMode = 1;
    NB_SELECTED_VERTICES = 1;  // as the frame counts them: the move keeps the whole object
    SELECT_VERTICES_COUNT_UNLOAD = 0;
    const std::vector<unsigned char> s0 = save("s0.qel");
    BackupUndoThroughHook(c.id, 0);
    c.act();
    EXPECT_NE(save("s1.qel"), s0);
    execute_undo();
    marvelous_undo();
    EXPECT_EQ(save("s2.qel"), s0);
  }
  NB_SELECTED_VERTICES = 0;
}

// ---------------------------------------------------------------------------
// Moves against the world.

TEST_F(VertexMoves, CollisionMoveTagsTheNeighbours) {
  AddWorld(PlacedBox({0, 0, 0}, 1));     // under the moving object
  AddWorld(PlacedBox({50, 0, 0}, 1));    // far away
  AddAdded(PlacedBox({0, 1, 0}, 1));     // the moving one
  AddAdded(PlacedBox({0, 2.5f, 0}, 1));  // near, above
  Scene.World[1]->LinkDepth = 1;
  Scene.Added[0]->Rot = CVector{0, 45, 0};
  Scene.Added[0]->Faces[0].tag = 9;
  Scene.Focus = 0;
  TOGGLE_ADDED = 1;
  MoveSelectedADDPhi(0, 0, 4);
  Near(Scene.Added[0]->Coo, {0, 1, 4}, 0);
  Near(Scene.Added[0]->Rot, {0, 45, 0}, 0);
  EXPECT_EQ(Scene.Added[0]->Faces[0].tag, 0);
  EXPECT_EQ(Scene.World[0]->LinkDepth, 1);
  EXPECT_EQ(Scene.World[1]->LinkDepth, 0);
  EXPECT_EQ(Scene.Added[1]->LinkDepth, 1);
  EXPECT_EQ(Scene.Added[0]->LinkDepth, 0);
  // An index outside the added table, or an empty slot, moves nothing.
  for (int bad : {-1, 2, int(SCENE_OBJECTS)}) {
    Scene.Focus = bad;
    MoveSelectedADDPhi(1, 1, 1);
  }
  CVector d{1, 0, 0};
  PhysicCollisionFastWorld(nullptr, 0, d);
  Near(Scene.Added[0]->Coo, {0, 1, 4}, 0);
  Near(Scene.Added[1]->Coo, {0, 2.5f, 0}, 0);
}

}  // namespace vertexmoves_test
