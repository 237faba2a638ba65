// The segment tool's stretch and placement, its two clicks, the gathering of
// its poses, and the face pyramid with its apex, ring and undo record.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "../viewport/view_fixture.h"
#include "facing_grid.h"
#include "editor/state/banks.h"           // ReplicateAdded
#include "editor/state/extra_create.h"    // POZADDED_SINGLE
#include "editor/state/extra_modes.h"     // POZADDED_SINGLE_START, vb_poseadded
#include "editor/state/extra_viewport.h"  // TAG_ADDSEGMENT, AddSegmentA
#include "editor/state/hooks_tabs.h"      // ReleasePanelItemButtonsHook
#include "editor/tools/decaltools.h"
#include "editor/tools/placingtools.h"

namespace segment_test {

// A column of height 2 (y from 0 to 2) of two triangles.
CObject3D* Column() {
  CObject3D* o = new CObject3D;
  o->Quad(CVector{0, 0, 0}, CVector{0.5f, 0, 0}, CVector{0.5f, 2, 0}, CVector{0, 2, 0});
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok += o->Coo;
  o->Coo = CVector{0, 0, 0};
  o->Impostor = -1;
  return o;
}

// A flat grid of 2 x 2 cells of side 2 at depth 3 facing the camera, the
// view's centre inside a cell.
CObject3D* Floor() { return FacingGrid(3, 2, -2.3f, -2.4f); }

std::vector<CVector> Positions(const CObject3D* o) {
  std::vector<CVector> p;
  for (int i = 0; i < o->nVertices; ++i) p.push_back(o->Vertices[i].Stok);
  return p;
}

std::string released;

class Segment : public ViewTest {
 protected:
  CObject3D* reference = nullptr;
  int single = 0, start = -666;
  void SetUp() override {
    ViewTest::SetUp();
    ResetUndoAndEditLog();
    ResetAddedTableNotice();
    reference = ReplicateAdded;
    single = POZADDED_SINGLE;
    start = POZADDED_SINGLE_START;
    ReplicateAdded = nullptr;
    POZADDED_SINGLE = 0;
    POZADDED_SINGLE_START = -666;
    TAG_ADDSEGMENT = 0;
    released.clear();
    ReleasePanelItemButtonsHook = [](const char* panel, int item) { released = std::string(panel) + " " + std::to_string(item); };
  }
  void TearDown() override {
    ResetUndoAndEditLog();
    if (ReplicateAdded) DeleteObject(ReplicateAdded);
    ReplicateAdded = reference;
    if (vb_poseadded) {
      vb_poseadded->Release();
      delete vb_poseadded;
      vb_poseadded = nullptr;
    }
    POZADDED_SINGLE = single;
    POZADDED_SINGLE_START = start;
    TAG_ADDSEGMENT = 0;
    ReleasePanelItemButtonsHook = nullptr;
    ViewTest::TearDown();
  }
  // One click of the segment tool at pixel (x, y).
  static void Click(int x, int y) {
    xMouse = x;
    yMouse = y;
    Bouton[0] = 1;
    AddSegment();
  }
};

// Without Shift the model keeps its size; with Shift a 2-unit model over a
// distance of 6 is stretched three times about its top; a model without
// height keeps its size.
TEST_F(Segment, StretchSpansTheDistanceAboutTheTop) {
  struct Case {
    const char* name;
    bool stretch, flat;
    float scale;
  } cases[] = {
      {"plain", false, false, 1},
      {"stretched", true, false, 3},
      {"no height", true, true, 1},
  };
  const CVector a{1, 2, 3}, p{1, 8, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CObject3D* m = Column();
    if (c.flat)
      for (int i = 0; i < m->nVertices; ++i) m->Vertices[i].Stok.y = 1;
    CMatrix S, O;
    ASSERT_TRUE(SegmentPlacement(m, a, p, c.stretch, false, &S, &O));
    const float top = c.flat ? 1 : 2;
    const CVector kept = CVector{0.25f, top, 0} * S, low = CVector{0, top - 2, 0} * S;
    EXPECT_NEAR(kept.y, top, 1e-5f) << "the top stays";
    EXPECT_NEAR(low.y, top - 2 * c.scale, 1e-5f);
    EXPECT_NEAR(low.x, 0, 1e-6f);
    // The placement stands at a + d e along the unit direction d = (a - p) / 6.
    EXPECT_NEAR((O.Translation() - (a + CVector{0, -1, 0} * top)).Norme(), 0, 1e-5f);
    CMatrix Oi;
    ASSERT_TRUE(SegmentPlacement(m, a, p, c.stretch, true, &S, &Oi));
    EXPECT_NEAR((Oi.Translation() - (a + CVector{0, 1, 0} * top)).Norme(), 0, 1e-5f) << "inverted object";
    EXPECT_FALSE(SegmentPlacement(m, a, a, c.stretch, false, &S, &O)) << "no direction";
    DeleteObject(m);
  }
}

// The first click picks the point, the second poses a "SINGLE" copy; the
// model stays as it was, and the pose undoes byte for byte. A right click
// forgets the first point.
TEST_F(Segment, TwoClicksPoseACopyThatUndoesByteForByte) {
  AddWorld(Floor());
  AddAdded(PlacedBox(CVector{30, 0, 0}, 1));
  ReplicateAdded = Column();
  const std::vector<CVector> model = Positions(ReplicateAdded);
  TOGGLE_POZADDED = 1;
  TempDir dir;
  const std::vector<unsigned char> before = SavedScene(dir, "s0.qel");
  Click(512, 384);
  EXPECT_EQ(TAG_ADDSEGMENT, 1);
  EXPECT_EQ(Bouton[0], 0);
  Bouton[1] = 1;
  AddSegment();
  EXPECT_EQ(TAG_ADDSEGMENT, 0) << "the right button forgets";
  Bouton[1] = 0;
  Click(512, 384);
  const CVector a = AddSegmentA;
  Click(600, 384);
  EXPECT_EQ(TAG_ADDSEGMENT, 0);
  ASSERT_EQ(Scene.nbAdded, 2);
  ASSERT_EQ(nb_Undo, 1);
  EXPECT_EQ(Undo[0].kind, -555);
  CObject3D* posed = Scene.Added[1];
  EXPECT_STREQ(posed->Name, "SINGLE");
  EXPECT_EQ(POZADDED_SINGLE_START, 1);
  EXPECT_GT((AddSegmentB - a).Norme(), 0.1f);
  const std::vector<CVector> now = Positions(ReplicateAdded);
  ASSERT_EQ(now.size(), model.size());
  for (size_t i = 0; i < model.size(); ++i) EXPECT_EQ(memcmp(&now[i], &model[i], sizeof(CVector)), 0) << i;
  EXPECT_NE(SavedScene(dir, "s1.qel"), before);
  execute_undo();
  marvelous_undo();
  EXPECT_EQ(Scene.nbAdded, 1);
  EXPECT_EQ(SavedScene(dir, "s2.qel"), before);
  // Off the posing mode the tool switches itself off.
  TOGGLE_POZADDED = 0;
  ADD_REP_SEGMENT = 1;
  AddSegment();
  EXPECT_EQ(ADD_REP_SEGMENT, 0);
}

// The posed copy stands at the first point, pointing at the second; with
// Shift its height spans the two points.
TEST_F(Segment, PosedCopySpansTheSegmentWithShift) {
  for (int shift = 0; shift <= 1; ++shift) {
    SCOPED_TRACE(shift);
    EmptyEditorScene();
    Scene.Focus = 0;
    AddWorld(Floor());
    if (ReplicateAdded) DeleteObject(ReplicateAdded);
    ReplicateAdded = Column();
    TOGGLE_POZADDED = 1;
    POZADDED_SINGLE_START = -666;
    TabKeys[329] = shift;
    Click(512, 384);
    Click(700, 250);
    ASSERT_EQ(Scene.nbAdded, 1);
    const CObject3D* posed = Scene.Added[0];
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < posed->nVertices; ++i) {
      lo = posed->Vertices[i].Stok.y < lo ? posed->Vertices[i].Stok.y : lo;
      hi = posed->Vertices[i].Stok.y > hi ? posed->Vertices[i].Stok.y : hi;
    }
    CVector d = AddSegmentA - AddSegmentB;
    const float length = d.Norme();
    EXPECT_NEAR(hi, 2, 1e-4f) << "the top stays";
    EXPECT_NEAR(hi - lo, shift ? length : 2, 1e-4f);
    d.Normalise();
    EXPECT_NEAR((posed->Coo - (AddSegmentA + d * 2)).Norme(), 0, 1e-4f);
  }
  TabKeys[329] = 0;
}

// Gathering adds the second and later poses to the first "SINGLE" object,
// posed from a copy of an added model that stays as it was; deleting the
// object starts a new one.
TEST_F(Segment, GatheringMergesPosesUntilTheObjectIsDeleted) {
  AddWorld(Floor());
  CObject3D* box = PlacedBox(CVector{20, 0, 0}, 1);
  AddAdded(box);
  const std::vector<CVector> model = Positions(box);
  ReplicateAdded = Column();
  ReplicateAdded->Impostor = 0;  // the model is added object 0
  TOGGLE_POZADDED = 1;
  POZADDED_SINGLE = 1;
  for (int pose = 0; pose < 3; ++pose) {
    Click(500, 384);
    Click(540, 300);
  }
  ASSERT_EQ(Scene.nbAdded, 2);
  EXPECT_EQ(POZADDED_SINGLE_START, 1);
  EXPECT_EQ(Scene.Added[1]->nFaces, 3 * box->nFaces);
  int kinds[3] = {Undo[2].kind, Undo[1].kind, Undo[0].kind};
  EXPECT_EQ(kinds[0], -555);
  EXPECT_EQ(kinds[1], 40152) << "the gathering object's record";
  EXPECT_EQ(kinds[2], 40152);
  const std::vector<CVector> now = Positions(box);
  for (size_t i = 0; i < model.size(); ++i) EXPECT_EQ(memcmp(&now[i], &model[i], sizeof(CVector)), 0) << i;
  DeleteObject(Scene.Added[1]);
  Scene.Added[1] = nullptr;
  Scene.nbAdded = 1;
  Click(500, 384);
  Click(540, 300);
  ASSERT_EQ(Scene.nbAdded, 2);
  EXPECT_EQ(Scene.Added[1]->nFaces, box->nFaces);
  EXPECT_EQ(Undo[0].kind, -555);
  // A full added table refuses a new object.
  Scene.nbAdded = SCENE_OBJECTS;
  POZADDED_SINGLE_START = -666;
  const int records = nb_Undo;
  Click(500, 384);
  Click(540, 300);
  EXPECT_EQ(nb_Undo, records);
  EXPECT_EQ(Scene.nbAdded, SCENE_OBJECTS);
  EXPECT_EQ(POZADDED_SINGLE_START, -666);
  Scene.nbAdded = 2;
}

// The apex at the hit point, raised or sunk by 0.0375 r along the face
// normal; the ring points at a rand-drawn reach toward the corners, or at the
// point when a corner lies there; 4 more vertices and 8 more faces.
TEST_F(Segment, PyramidAddsNineFacesAroundThePushedApex) {
  struct Case {
    const char* name;
    int push;
    float along;  // apex offset along the normal, in units of r
    bool onCorner, degenerate;
  } cases[] = {
      {"flat", 0, 0, false, false},
      {"sunk", 1, -0.0375f, false, false},
      {"raised", 2, 0.0375f, false, false},
      {"hit point on a corner", 2, 0.0375f, true, false},
      {"face without area: the corners' mean mapping", 2, 0.0375f, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CObject3D* o = Floor();
    o->Faces[1].tag2 = 1;
    if (c.degenerate) o->Vertices[o->Faces[0].v2].Stok = (o->Vertices[0].Stok + o->Vertices[1].Stok) * 0.5f;
    o->Calculate();
    const int face = 0, nv = o->nVertices, nf = o->nFaces;
    const CFace f = o->Faces[face];
    const int corner[3] = {f.v0, f.v1, f.v2};
    const CVector P = c.onCorner ? o->Vertices[f.v1].Calc
                                 : (o->Vertices[f.v0].Calc + o->Vertices[f.v1].Calc + o->Vertices[f.v2].Calc) * (1.0f / 3);
    const float r = o->CalculateRadius();
    srand(7);
    float reach[3];
    for (float& x : reach) x = (float)(rand() % 17 + 100) * r * 0.00125f;
    srand(7);
    ASSERT_TRUE(PyramidOnFace(o, face, P, c.push, 0.3f));
    ASSERT_EQ(o->nVertices, nv + 4);
    ASSERT_EQ(o->nFaces, nf + 8);
    for (int g = 0; g < o->nFaces; ++g) EXPECT_EQ(o->Faces[g].tag2, 0) << g;
    const CVector apex = o->Vertices[nv].Stok;
    const CVector n{0, 0, -1};
    EXPECT_NEAR((apex - (P + n * (c.along * r))).Norme(), 0, 1e-5f);
    for (int j = 0; j < 3; ++j) {
      const CVector toward = o->Vertices[corner[j]].Stok - P;
      const float L = toward.Norme();
      const CVector want = L > 0 ? P + toward * ((reach[j] < L ? reach[j] : L) / L) : P;
      EXPECT_NEAR((o->Vertices[nv + 1 + j].Stok - want).Norme(), 0, 1e-5f) << j;
      EXPECT_EQ(o->Vertices[nv + 1 + j].tag, 1);
    }
    // The mapping at the point and along the ring stays finite.
    for (int i = nv; i < nv + 4; ++i) {
      EXPECT_TRUE(o->Vertices[i].Map.u - o->Vertices[i].Map.u == 0) << i;
      EXPECT_TRUE(o->Vertices[i].Map.v - o->Vertices[i].Map.v == 0) << i;
    }
    if (!c.onCorner) {  // the centroid's mapping, or the mean
      EXPECT_NEAR(o->Vertices[nv].Map.u, (0 + 0.5f + 0) / 3, 1e-4f);
      EXPECT_NEAR(o->Vertices[nv].Map.v, (0 + 0 + 0.5f) / 3, 1e-4f);
    }
    const int a = nv, last[3] = {a, a + 3, a + 1};
    const CFace& g = o->Faces[o->nFaces - 1];
    EXPECT_EQ(g.v0, last[0]);
    EXPECT_EQ(g.v1, last[1]);
    EXPECT_EQ(g.v2, last[2]);
    DeleteObject(o);
  }
  EXPECT_FALSE(PyramidOnFace(nullptr, 0, CVector{0, 0, 0}, 1, 0.3f));
}

// One click makes one pyramid with a -666 record that undoes byte for byte,
// then the tool and its panel buttons are off.
TEST_F(Segment, PyramidClickIsOneShotAndUndoesByteForByte) {
  CObject3D* o = Floor();
  AddWorld(o);
  const int nf = o->nFaces;
  ADD_PET_ON_FACE = 2;
  TempDir dir;
  const std::vector<unsigned char> before = SavedScene(dir, "s0.qel");
  AddPetOnFace();  // no press: the marker only
  EXPECT_EQ(nb_Undo, 0);
  Bouton[0] = 1;
  AddPetOnFace();
  ASSERT_EQ(nb_Undo, 1);
  EXPECT_EQ(Undo[0].kind, 40152) << "the faces record";
  EXPECT_EQ(Scene.World[0]->nFaces, nf + 8);
  EXPECT_EQ(ADD_PET_ON_FACE, 0);
  EXPECT_EQ(released, "Modes 12");
  EXPECT_NE(SavedScene(dir, "s1.qel"), before);
  execute_undo();
  marvelous_undo();
  EXPECT_EQ(SavedScene(dir, "s2.qel"), before);
}

}  // namespace segment_test
