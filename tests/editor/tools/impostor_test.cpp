// The decal tools: the patch's spot mapping and fade, the quad's corners, the
// sides both lay on, the keys, the commits with their undo records and the
// gathering into one added object.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "../viewport/view_fixture.h"
#include "facing_grid.h"
#include "editor/state/extra_create.h"    // POZADDED_SINGLE
#include "editor/state/extra_modes.h"     // RADIUS_IMPOSTORS_PATCH, ANGLE_IMPOSTORS_PATCH
#include "editor/state/extra_viewport.h"  // Pointer
#include "editor/state/interface.h"       // SELECTED_TEXTURE
#include "editor/tools/decaltools.h"
#include "editor/tools/placingtools.h"
#include "foundation/hostwindows.h"  // POK_INFO_Text

namespace impostor_test {

const int kPageUp = 300, kPageDown = 301, kLeft = 258, kRight = 259;

// A flat grid of 4 x 4 cells of side 1 at depth 3 facing the camera, offset so
// that the view's centre falls inside a cell.
CObject3D* Grid() { return FacingGrid(5, 1, -1.8f, -1.7f); }

int FaceAt(CObject3D* o, const CVector& p) {
  o->Calculate();
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& F = o->Faces[f];
    const CVector a = F.v[0]->Calc, b = F.v[1]->Calc, c = F.v[2]->Calc;
    const float d1 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    const float d2 = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
    const float d3 = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
    if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) return f;
  }
  return -1;
}

class Decals : public ViewTest {
 protected:
  float radius = 1, angle = 0;
  int single = 0, start = -666, selected = -1;
  void SetUp() override {
    ViewTest::SetUp();
    ResetUndoAndEditLog();
    ResetAddedTableNotice();
    radius = RADIUS_IMPOSTORS_PATCH;
    angle = ANGLE_IMPOSTORS_PATCH;
    single = POZADDED_SINGLE;
    start = POZADDED_SINGLE_START;
    selected = SELECTED_TEXTURE;
    RADIUS_IMPOSTORS_PATCH = 1;
    ANGLE_IMPOSTORS_PATCH = 0;
    POZADDED_SINGLE = 0;
    POZADDED_SINGLE_START = -666;
    SELECTED_TEXTURE = -1;
  }
  void TearDown() override {
    ResetUndoAndEditLog();
    RADIUS_IMPOSTORS_PATCH = radius;
    ANGLE_IMPOSTORS_PATCH = angle;
    POZADDED_SINGLE = single;
    POZADDED_SINGLE_START = start;
    SELECTED_TEXTURE = selected;
    ViewTest::TearDown();
  }
};

TEST_F(Decals, PatchMapsASpotThatFadesTowardTwiceTheRadius) {
  CObject3D* o = Grid();
  const CVector P = o->Vertices[12].Stok;  // the middle vertex
  struct Case {
    const char* name;
    CVector offset;  // of the vertex from P
    float u, v, alpha;
  } cases[] = {
      {"at the mouse", {0, 0, 0}, 0.5f, 0.5f, 1},
      {"at twice the radius", {2, 0, 0}, -1, -1, 0},
      {"at the radius", {0, 1, 0}, -1, -1, 0.5f},
  };
  CObject3D* d = ImpostorPatch(o, 0, P, 1, 0, 1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->nFaces, o->nFaces - 2) << "the far corner's two faces lie wholly beyond 2 r";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int k = -1;
    for (int i = 0; i < d->nVertices; ++i)
      if ((d->Vertices[i].Calc - (P + c.offset)).Norme() < 0.02f) k = i;
    ASSERT_GE(k, 0);
    if (c.u >= 0) {
      EXPECT_NEAR(d->Vertices[k].Map.u, c.u, 1e-4f);
      EXPECT_NEAR(d->Vertices[k].Map.v, c.v, 1e-4f);
    }
    EXPECT_NEAR(d->Vertices[k].Diffuse.a, c.alpha, 0.01f);
    EXPECT_EQ(d->Vertices[k].Diffuse.r, 1);
  }
  DeleteObject(d);
  // A small radius takes the faces around the mouse only.
  d = ImpostorPatch(o, 0, P, 0.2f, 0, 1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->nFaces, 6);
  DeleteObject(d);
  // Far from every vertex: no patch.
  EXPECT_EQ(ImpostorPatch(o, 0, CVector{50, 0, 3}, 1, 0, 1), nullptr);
  EXPECT_EQ(ImpostorPatch(o, o->nFaces, P, 1, 0, 1), nullptr);
  DeleteObject(o);
}

// Against tests/fixtures/replicate/decals_patch.py: every patch vertex's
// place, mapping and alpha for three turns.
TEST_F(Decals, PatchMatchesTheTranscribedSpot) {
  CObject3D* o = Grid();
  const CVector P{0, 0, 3}, n{0, 0, 1};
  CVector b0, b1;
  b0.Base(n, 0);
  b1.Base(n, 1);
  ASSERT_NEAR((b0 - CVector{0, -1, 0}).Norme(), 0, 1e-6f) << "the axes the script takes";
  ASSERT_NEAR((b1 - CVector{1, 0, 0}).Norme(), 0, 1e-6f);
  std::ifstream in(std::string(VELMORA_FIXTURES) + "/replicate/decals_patch.csv");
  ASSERT_TRUE(in.good());
  std::string line;
  std::getline(in, line);
  float angle = -1;
  CObject3D* d = nullptr;
  int rows = 0, seen = 0;
  while (std::getline(in, line)) {
    float a, x, y, z, u, v, alpha;
    ASSERT_EQ(sscanf(line.c_str(), "%f,%f,%f,%f,%f,%f,%f", &a, &x, &y, &z, &u, &v, &alpha), 7) << line;
    if (a != angle) {
      if (d) EXPECT_EQ(d->nVertices, seen);
      if (d) DeleteObject(d);
      angle = a;
      d = ImpostorPatch(o, FaceAt(o, P), P, 1.3f, angle, 1);
      ASSERT_NE(d, nullptr);
      seen = 0;
    }
    int k = -1;
    for (int i = 0; i < d->nVertices; ++i)
      if ((d->Vertices[i].Calc - CVector{x, y, z}).Norme() < 1e-4f) k = i;
    ASSERT_GE(k, 0) << line;
    ++seen;
    ++rows;
    EXPECT_NEAR(d->Vertices[k].Map.u, u, 1e-5f) << line;
    EXPECT_NEAR(d->Vertices[k].Map.v, v, 1e-5f) << line;
    EXPECT_NEAR(d->Vertices[k].Diffuse.a, alpha, 1e-5f) << line;
  }
  if (d) EXPECT_EQ(d->nVertices, seen);
  if (d) DeleteObject(d);
  EXPECT_EQ(rows, 75);
  DeleteObject(o);
}

// 180 degrees turns the patch's mapping a quarter turn and the square a half turn.
TEST_F(Decals, AngleTurnsThePatchMappingAQuarterAndTheSquareAHalf) {
  CObject3D* o = Grid();
  const CVector P = o->Vertices[12].Stok;
  CObject3D* straight = ImpostorPatch(o, 0, P, 1, 0, 1);
  CObject3D* turned = ImpostorPatch(o, 0, P, 1, 180, 1);
  ASSERT_TRUE(straight && turned);
  ASSERT_EQ(straight->nVertices, turned->nVertices);
  int moved = 0;
  for (int i = 0; i < straight->nVertices; ++i) {
    const float a = straight->Vertices[i].Map.u - 0.5f, b = straight->Vertices[i].Map.v - 0.5f;
    EXPECT_NEAR(turned->Vertices[i].Map.u - 0.5f, b, 1e-5f) << i;
    EXPECT_NEAR(turned->Vertices[i].Map.v - 0.5f, -a, 1e-5f) << i;
    moved += fabsf(a) > 0.1f;
  }
  EXPECT_GT(moved, 4);
  DeleteObject(straight);
  DeleteObject(turned);
  CVector c0[4], c180[4];
  ImpostorQuadCorners(o, 0, P, 1, 0, 1, c0);
  ImpostorQuadCorners(o, 0, P, 1, 180, 1, c180);
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR((c180[k] - c0[(k + 2) % 4]).Norme(), 0, 1e-5f) << k;
    EXPECT_NEAR((c0[k] - P).Norme(), sqrtf(2), 1e-5f) << k;
    EXPECT_NEAR(c0[k].z, 3, 1e-6f) << "on the face";
  }
  ImpostorQuadCorners(o, o->nFaces, P, 1, 0, 1, c0);
  for (const CVector& c : c0) EXPECT_EQ((c - P).Norme(), 0) << "no such face: no square";
  EXPECT_EQ(ImpostorQuad(o, -1, P, CVector{0, 0, 0}, 1, 0, 1, true, true), nullptr);
  DeleteObject(o);
}

// The layer stands a hundredth toward the camera, or behind for an inverted
// world object (s = -1), whose square also winds the other way.
TEST_F(Decals, BothToolsLayTheirLayerOnTheSideOfTheSign) {
  CObject3D* o = Grid();
  const CVector P{0, 0, 3};
  const int face = FaceAt(o, P);
  ASSERT_GE(face, 0);
  CVector winding[2];
  for (int k = 0; k < 2; ++k) {
    const float s = k == 0 ? 1.0f : -1.0f, z = k == 0 ? 2.99f : 3.01f;
    SCOPED_TRACE(s);
    CObject3D* d = ImpostorPatch(o, face, P, 1, 0, s);
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < d->nVertices; ++i) EXPECT_NEAR(d->Vertices[i].Calc.z, z, 1e-5f);
    DeleteObject(d);
    CObject3D* q = ImpostorQuad(o, face, P, CVector{0, 0, 0}, 1, 0, s, false, false);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->nFaces, 2);
    for (int i = 0; i < q->nVertices; ++i) EXPECT_NEAR(q->Vertices[i].Calc.z, z, 1e-5f);
    const CFace& F = q->Faces[0];
    winding[k].cross(F.v[1]->Calc - F.v[0]->Calc, F.v[2]->Calc - F.v[0]->Calc);
    DeleteObject(q);
  }
  EXPECT_LT(winding[0].z * winding[1].z, 0);
  DeleteObject(o);
}

TEST_F(Decals, KeysKeepTheRadiusWithinItsBoundsAndTurnTheAngle) {
  struct Case {
    float from;
    int up, down, left, right;
    float radius, angle;
  } cases[] = {
      {31.995f, 1, 0, 0, 0, 32, 0}, {0.205f, 0, 1, 0, 0, 0.2f, 0}, {1, 1, 1, 0, 0, 1, 0},
      {1, 0, 0, 1, 0, 1, -5},       {1, 0, 0, 0, 1, 1, 5},         {NAN, 0, 0, 1, 1, 0.2f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    RADIUS_IMPOSTORS_PATCH = c.from;
    ANGLE_IMPOSTORS_PATCH = 0;
    TabKeys[kPageUp] = c.up;
    TabKeys[kPageDown] = c.down;
    TabKeys[kLeft] = c.left;
    TabKeys[kRight] = c.right;
    DrawImpostorQuad();  // no current object: only the keys act
    EXPECT_FLOAT_EQ(RADIUS_IMPOSTORS_PATCH, c.radius);
    EXPECT_FLOAT_EQ(ANGLE_IMPOSTORS_PATCH, c.angle);
  }
}

// A held button adds a patch every frame; each undoes back to the scene before.
TEST_F(Decals, HeldButtonAddsAPatchAFrameThatUndoesByteForByte) {
  CObject3D* o = Grid();
  AddWorld(o);
  const int nf = o->nFaces;
  TempDir dir;
  const std::vector<unsigned char> before = SavedScene(dir, "s0.qel");
  std::vector<int> faces{nf};
  for (int frame = 1; frame <= 3; ++frame) {
    Bouton[0] = 1;
    POS_XDEPYDEP = 1;  // the patch tool has no press marker
    DrawImpostor();
    EXPECT_EQ(Bouton[0], 0);
    EXPECT_EQ(nb_Undo, frame);
    EXPECT_EQ(Undo[0].kind, 40222);
    faces.push_back(Scene.World[0]->nFaces);
    EXPECT_GT(faces.back(), faces[faces.size() - 2]);
  }
  CObject3D* now = Scene.World[0];
  for (int f = nf; f < now->nFaces; ++f) {
    EXPECT_EQ(now->Faces[f].nT, 1022) << "the soft spot without a strip selection";
    EXPECT_EQ(now->Faces[f].tag2, 0);
  }
  EXPECT_NE(SavedScene(dir, "s1.qel"), before);
  for (int k = 0; k < 3; ++k) {
    execute_undo();
    marvelous_undo();
  }
  EXPECT_EQ(nb_Undo, 0);
  EXPECT_EQ(SavedScene(dir, "s2.qel"), before);
}

// The quad tool adds one square a press: a drag of the view or a held frame
// after the press adds none. Gathering puts the first square into a new
// "SINGLE" object at the current object's place and the next ones into it.
TEST_F(Decals, QuadAddsOneSquareAPressIntoTheObjectOrTheGathering) {
  struct Case {
    const char* name;
    int gather;
    std::vector<int> kinds;  // of the records, oldest first
  } cases[] = {
      {"into the object", 0, {40222, 40222}},
      {"gathered", 1, {40222, -555, 40222, 40152}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyEditorScene();
    ResetUndoAndEditLog();
    POZADDED_SINGLE = c.gather;
    POZADDED_SINGLE_START = -666;
    Scene.Focus = 0;
    CObject3D* o = Grid();
    o->Coo = CVector{0, 0, 0.5f};
    o->Rot = CVector{0, 0, 0};
    o->Layer = 3;
    AddWorld(o);
    AddAdded(PlacedBox(CVector{30, 0, 0}, 1));
    const int nf = o->nFaces;
    TempDir dir;
    const std::vector<unsigned char> before = SavedScene(dir, "s0.qel");
    POS_XDEPYDEP = 1;
    Bouton[0] = 1;
    DrawImpostorQuad();  // a view drag: no press
    EXPECT_EQ(nb_Undo, 0);
    Bouton[0] = 0;
    DrawImpostorQuad();  // the button up clears the marker
    for (int press = 0; press < 2; ++press) {
      Bouton[0] = 1;
      DrawImpostorQuad();
      DrawImpostorQuad();  // the button was consumed
    }
    ASSERT_EQ(nb_Undo, (int)c.kinds.size());
    for (size_t k = 0; k < c.kinds.size(); ++k) EXPECT_EQ(Undo[(int)(c.kinds.size() - 1 - k)].kind, c.kinds[k]) << k;
    if (c.gather) {
      EXPECT_EQ(Scene.World[0]->nFaces, nf);
      ASSERT_EQ(Scene.nbAdded, 2);
      CObject3D* g = Scene.Added[1];
      EXPECT_STREQ(g->Name, "SINGLE");
      EXPECT_EQ(g->nFaces, 4);
      EXPECT_EQ(g->Layer, 3);
      EXPECT_NEAR((g->Coo - o->Coo).Norme(), 0, 1e-6f);
      EXPECT_EQ(POZADDED_SINGLE_START, 1);
    } else {
      EXPECT_EQ(Scene.World[0]->nFaces, nf + 4);
      EXPECT_EQ(Scene.nbAdded, 1);
    }
    EXPECT_NE(SavedScene(dir, "s1.qel"), before);
    for (size_t k = 0; k < c.kinds.size(); ++k) {
      execute_undo();
      marvelous_undo();
    }
    EXPECT_EQ(SavedScene(dir, "s2.qel"), before);
  }
}

// On an inverted world object (faces and normals turned away from the
// camera) both tools lay the layer against the normals, so on the seen side
// as on a plain object, and wind it as the object's own faces.
TEST_F(Decals, InvertedWorldObjectGetsItsLayerAgainstTheNormalsAndTurned) {
  for (int status = 0; status <= 2; status += 2) {
    SCOPED_TRACE(status);
    EmptyEditorScene();
    ResetUndoAndEditLog();
    Scene.Focus = 0;
    CObject3D* o = Grid();
    if (status) {
      o->InverseOrientation();
      o->Status = status;
    }
    AddWorld(o);
    const float z = 2.99f;
    for (int tool = 0; tool < 2; ++tool) {
      const int nf = Scene.World[0]->nFaces;
      Bouton[0] = 1;
      if (tool == 0)
        DrawImpostor();
      else
        DrawImpostorQuad();
      CObject3D* w = Scene.World[0];
      ASSERT_GT(w->nFaces, nf) << tool;
      w->Calculate();
      CVector own;
      own.cross(w->Faces[0].v[1]->Calc - w->Faces[0].v[0]->Calc, w->Faces[0].v[2]->Calc - w->Faces[0].v[0]->Calc);
      for (int f = nf; f < w->nFaces; ++f) {
        const CFace& F = w->Faces[f];
        CVector c;
        c.cross(F.v[1]->Calc - F.v[0]->Calc, F.v[2]->Calc - F.v[0]->Calc);
        EXPECT_GT(c.z * own.z, 0) << tool << " face " << f;
        if (fabsf(F.v[0]->Calc.z - 3) > 0.001f) EXPECT_NEAR(F.v[0]->Calc.z, z, 1e-4f) << tool;
      }
    }
  }
}

// A deleted gathering object starts a new one; a full added table refuses the
// new object with one notice a run.
TEST_F(Decals, GatheringOutsideTheTableStartsAnewOrIsRefusedOnce) {
  CObject3D* o = Grid();
  AddWorld(o);
  POZADDED_SINGLE = 1;
  POZADDED_SINGLE_START = 5;  // no such added object
  Bouton[0] = 1;
  DrawImpostorQuad();
  ASSERT_EQ(Scene.nbAdded, 1);
  EXPECT_EQ(POZADDED_SINGLE_START, 0);

  Scene.nbAdded = SCENE_OBJECTS;  // every other entry empty
  POZADDED_SINGLE_START = -666;
  POK_INFO_Text[0] = 0;
  Bouton[0] = 1;
  DrawImpostorQuad();
  EXPECT_STRNE(POK_INFO_Text, "");
  EXPECT_EQ(POZADDED_SINGLE_START, -666);
  POK_INFO_Text[0] = 0;
  Bouton[0] = 1;
  DrawImpostorQuad();
  EXPECT_STREQ(POK_INFO_Text, "") << "the notice shows once";
  EXPECT_EQ(Undo[0].kind, 40222) << "no record of a new object";
  Scene.nbAdded = 1;
}

// The clip and the wrap keep the parts of the square over the picked region.
TEST_F(Decals, ClipKeepsTheSquareWhenTheCutGivesNothing) {
  CObject3D* o = Grid();
  const CVector P{0, 0, 3};
  const int face = FaceAt(o, P);
  CObject3D* q = ImpostorQuad(o, face, P, CVector{0, 0, 0}, 1, 0, 1, true, true);
  ASSERT_NE(q, nullptr);
  // The cut keeps the parts standing on the grid, laid a hundredth above it.
  EXPECT_GT(q->nFaces, 2);
  for (int i = 0; i < q->nVertices; ++i) EXPECT_NEAR(q->Vertices[i].Calc.z, 2.99f, 1e-4f);
  DeleteObject(q);
  DeleteObject(o);
}

}  // namespace impostor_test
