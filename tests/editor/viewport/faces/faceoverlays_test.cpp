// The overlays of selected, bone-bound and mapped faces: which faces each of
// the five draws, where, wound which way, in which colour, under which world
// matrix and between which render states.
#include "editor/state/extra_vprims.h"
#include "editor/viewport/faceoverlays.h"
#include "faces_fixture.h"

namespace {

enum Op { FACES, TREE, NODE, FACES4, TREE4 };

void Overlaid(Op op, CObject3D* o, float sign) {
  switch (op) {
    case FACES: drawSelectedFaces(o); break;
    case TREE: drawSelectedFacesTree(o); break;
    case NODE: drawSelectedFacesSelectedNode(o); break;
    case FACES4: drawSelectedFaces4(o, sign); break;
    case TREE4: drawSelectedFacesTree4(o, sign); break;
  }
}

const char* const kOpNames[] = {"drawSelectedFaces", "drawSelectedFacesTree", "drawSelectedFacesSelectedNode",
                                "drawSelectedFaces4", "drawSelectedFacesTree4"};

enum World { CALLERS, IDENTITY, PLACED };

const States kPlain = {{6, 1}, {11, 8}, {11, 0}, {6, 0}};
const States kPosed = {{6, 1}, {4, 4}, {11, 8}, {11, 0}, {6, 0}, {4, 5}};
const States kMapped = {{1, 1}, {6, 1}, {11, 8}, {11, 0}, {6, 0}};
const States kPosedMapped = {{1, 1}, {6, 1}, {4, 4}, {11, 8}, {11, 0}, {6, 0}, {4, 5}};

struct OverlayCase {
  const char* name;
  Op op;
  float sign;
  bool posed;     // calculated positions, else local ones
  bool reversed;  // first, third, second corner
  CRGBA colour;
  World world;
  const States* states;
};

const OverlayCase kOverlays[] = {
    {"selected faces", FACES, 1, false, false, {1, 1, 0, 0.6f}, CALLERS, &kPlain},
    {"selected faces of a posed tree", TREE, 1, true, false, {1, 1, 0, 0.6f}, IDENTITY, &kPosed},
    {"faces of the selected node", NODE, 1, false, false, {0, 0.4f, 1, 0.3f}, PLACED, &kPlain},
    {"mapped faces, sign 1", FACES4, 1, false, false, {1, 1, 0, 0.3f}, CALLERS, &kMapped},
    {"mapped faces, sign -1", FACES4, -1, false, true, {1, 1, 0, 0.3f}, CALLERS, &kMapped},
    {"mapped faces, sign 0", FACES4, 0, false, true, {1, 1, 0, 0.3f}, CALLERS, &kMapped},
    {"mapped faces, tiny positive sign", FACES4, 1e-6f, false, false, {1, 1, 0, 0.3f}, CALLERS, &kMapped},
    {"mapped faces of a posed tree, sign 1", TREE4, 1, true, true, {1, 1, 0, 0.3f}, IDENTITY, &kPosedMapped},
    {"mapped faces of a posed tree, sign -1", TREE4, -1, true, true, {1, 1, 0, 0.3f}, IDENTITY, &kPosedMapped},
};

void ExpectMatrix(const CMatrix& got, const CMatrix& want, const char* name) {
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(got.m[k], want.m[k]) << name << " element " << k;
}

void ExpectAt(const CVector& got, const CVector& want, const char* name) {
  EXPECT_FLOAT_EQ(got.x, want.x) << name;
  EXPECT_FLOAT_EQ(got.y, want.y) << name;
  EXPECT_FLOAT_EQ(got.z, want.z) << name;
}

class FaceOverlays : public FacesTest {
 protected:
  CObject3D* o = nullptr;
  void SetUp() override {
    FacesTest::SetUp();
    o = TwoFaces();
    SELECTED_TEMP_NODE = -1;
  }
  void TearDown() override {
    if (o) {
      o->Free();
      delete o;
    }
    SELECTED_TEMP_NODE = -1;
    FacesTest::TearDown();
  }
  void Clear() {
    Seen().clear();
    Overlays().clear();
  }
  // The first corner of each triangle drawn by the only overlay.
  std::vector<CVector> Firsts() const {
    std::vector<CVector> out;
    if (Overlays().size() != 1) return out;
    for (size_t v = 0; v < Overlays()[0].positions.size(); v += 3) out.push_back(Overlays()[0].positions[v]);
    return out;
  }
};

// Face 1 (corners 0, 2, 3) carries every mark; face 0 none.
TEST_F(FaceOverlays, EachOperationDrawsItsFacesAsTheTableSays) {
  o->Faces[1].tag2 = 1;
  o->Faces[1].flags = 1;
  Bind(o->Vertices[3], 4);
  SELECTED_TEMP_NODE = 4;
  o->Coo = CVector{1, 2, 3};
  const CMatrix callers = Moved(5, 6, 7);
  CMatrix id;
  id.Id();
  for (const OverlayCase& c : kOverlays) {
    Clear();
    Render.LoadWorldMatrix(callers);
    Overlaid(c.op, o, c.sign);
    ASSERT_EQ(Overlays().size(), 1u) << c.name;
    const Overlay& d = Overlays()[0];
    EXPECT_TRUE(d.applied) << c.name;
    EXPECT_EQ(Seen(), *c.states) << c.name;
    EXPECT_EQ(d.texture, 1023) << c.name;
    ExpectMatrix(d.world, c.world == CALLERS ? callers : c.world == IDENTITY ? id : Moved(1, 2, 3), c.name);
    ASSERT_EQ(d.positions.size(), 3u) << c.name;
    EXPECT_EQ(d.indices, (std::vector<int>{0, 1, 2})) << c.name;
    const int corners[2][3] = {{0, 2, 3}, {0, 3, 2}};
    for (int j = 0; j < 3; ++j) {
      const CVertex& v = o->Vertices[corners[c.reversed ? 1 : 0][j]];
      ExpectAt(d.positions[j], c.posed ? v.Calc : v.Stok, c.name);
      EXPECT_FLOAT_EQ(d.colours[j].r, c.colour.r) << c.name;
      EXPECT_FLOAT_EQ(d.colours[j].g, c.colour.g) << c.name;
      EXPECT_FLOAT_EQ(d.colours[j].b, c.colour.b) << c.name;
      EXPECT_FLOAT_EQ(d.colours[j].a, c.colour.a) << c.name;
    }
  }
}

TEST_F(FaceOverlays, MappedSignsGiveTheSameTrianglesWoundApart) {
  o->Faces[0].flags = o->Faces[1].flags = 1;
  drawSelectedFaces4(o, 1);
  drawSelectedFaces4(o, -1);
  ASSERT_EQ(Overlays().size(), 2u);
  const Overlay &a = Overlays()[0], &b = Overlays()[1];
  ASSERT_EQ(a.positions.size(), 6u);
  ASSERT_EQ(b.positions.size(), 6u);
  for (int t = 0; t < 2; ++t) {
    ExpectAt(b.positions[3 * t], a.positions[3 * t], "first corner kept");
    ExpectAt(b.positions[3 * t + 1], a.positions[3 * t + 2], "second and third swapped");
    ExpectAt(b.positions[3 * t + 2], a.positions[3 * t + 1], "second and third swapped");
  }
  EXPECT_EQ(a.indices, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// Bone words are unsigned: a vertex whose word is 0xFFFF is on node 65535, never on -1.
TEST_F(FaceOverlays, NoSelectedNodeMarksNoFaceButPlacesTheObject) {
  for (int i = 0; i < 4; ++i) Bind(o->Vertices[i], 0xFFFF);
  o->Coo = CVector{1, 2, 3};
  Render.LoadWorldMatrix(Moved(5, 6, 7));
  drawSelectedFacesSelectedNode(o);
  EXPECT_TRUE(Overlays().empty());
  EXPECT_TRUE(Seen().empty());
  ExpectMatrix(Render.world, Moved(1, 2, 3), "placed");
  SELECTED_TEMP_NODE = 0xFFFF;
  drawSelectedFacesSelectedNode(o);
  EXPECT_EQ(Overlays().size(), 1u) << "node 65535 is a node like another";
}

// Turned first, then moved: the position stays the matrix's translation and a
// local unit step ends a unit away from it, turned.
TEST_F(FaceOverlays, TheSelectedNodesObjectIsTurnedThenMoved) {
  o->Coo = CVector{1, 2, 3};
  o->Rot = CVector{0, 90, 0};
  drawSelectedFacesSelectedNode(o);
  const CMatrix& w = Render.world;
  EXPECT_FLOAT_EQ(w.m[12], 1);
  EXPECT_FLOAT_EQ(w.m[13], 2);
  EXPECT_FLOAT_EQ(w.m[14], 3);
  const CVector step = CVector{1, 0, 0} * w - o->Coo;
  EXPECT_NEAR(step.Norme(), 1, 1e-5);
  EXPECT_NEAR(step.x, 0, 1e-5);
}

struct NodeCase {
  const char* name;
  int node;
  std::vector<int> faces;
};

TEST_F(FaceOverlays, AFaceWithAnyCornerOnTheNodeIsDrawn) {
  const int bones[4] = {2, 5, 7, 3};  // face 0: 2, 5, 7; face 1: 2, 7, 3
  for (int i = 0; i < 4; ++i) Bind(o->Vertices[i], bones[i]);
  const NodeCase cases[] = {
      {"third corner of face 0 only", 5, {0}},
      {"a corner both faces share", 7, {0, 1}},
      {"last corner of face 1 only", 3, {1}},
      {"a node no corner is on", 9, {}},
  };
  for (const NodeCase& c : cases) {
    Clear();
    SELECTED_TEMP_NODE = c.node;
    drawSelectedFacesSelectedNode(o);
    if (c.faces.empty()) {
      EXPECT_TRUE(Overlays().empty()) << c.name;
      continue;
    }
    const std::vector<CVector> firsts = Firsts();
    ASSERT_EQ(firsts.size(), c.faces.size()) << c.name;
    for (size_t t = 0; t < c.faces.size(); ++t)
      ExpectAt(Overlays()[0].positions[3 * t + 1], o->Vertices[o->Faces[c.faces[t]].v1].Stok, c.name);
  }
}

TEST_F(FaceOverlays, AFaceBothSelectedAndMappedShowsInBothOverlays) {
  o->Faces[0].tag2 = 1;
  o->Faces[0].flags = 1;
  drawSelectedFaces(o);
  drawSelectedFaces4(o, 1);
  ASSERT_EQ(Overlays().size(), 2u);
  for (const Overlay& d : Overlays()) {
    ASSERT_EQ(d.positions.size(), 3u);
    ExpectAt(d.positions[1], o->Vertices[1].Stok, "face 0");
  }
  EXPECT_FLOAT_EQ(Overlays()[0].colours[0].a, 0.6f);
  EXPECT_FLOAT_EQ(Overlays()[1].colours[0].a, 0.3f);
}

// Nothing qualifies: no buffer, no state; a face without its corner pointers
// is left out rather than read.
TEST_F(FaceOverlays, NothingToShowDrawsNothingAndSetsNoState) {
  for (int op = FACES; op <= TREE4; ++op) {
    const char* name = kOpNames[op];
    Clear();
    Overlaid((Op)op, nullptr, 1);
    Overlaid((Op)op, o, 1);  // no marks
    o->Faces[0].tag2 = o->Faces[0].flags = 1;
    o->Faces[0].v[2] = nullptr;
    Overlaid((Op)op, o, 1);
    const int faces = o->nFaces;
    o->nFaces = 0;
    Overlaid((Op)op, o, 1);
    o->nFaces = faces;
    o->SetFaces();
    o->Faces[0].tag2 = o->Faces[0].flags = 0;
    EXPECT_TRUE(Overlays().empty()) << name;
    EXPECT_TRUE(Seen().empty()) << name;
  }
}

}  // namespace
