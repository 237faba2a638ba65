// The mapper's face picking in the 3D view: which selected faces under the
// mouse get their pick mark and a red outline, the mapped faces' overlay by
// object kind, and the depth test left off for what follows.
#include "editor/state/extra_drawing.h"
#include "editor/viewport/passes.h"
#include "faces_fixture.h"
#include "modelling/bones/bonetree.h"

namespace {

struct PickCase {
  const char* name;
  int added;
  int status;    // the world object's attribute: 0 empty (seen from inside)
  float z;       // depth of the faces along the ray
  float normal;  // z of the faces' world normal
  bool selected;
  bool picked;
};

// The ray runs from the eye at the origin along +z: a face faces the eye
// when its normal points to -z, or to +z for a world object seen from outside.
const PickCase kPicks[] = {
    {"selected face facing the eye", 0, 0, 10, -1, true, true},
    {"the same on an added object", 1, 1, 10, -1, true, true},
    {"a face turned away", 0, 0, 10, 1, true, false},
    {"a world object not empty sees the other side", 0, 1, 10, 1, true, true},
    {"and not the front side", 0, 1, 10, -1, true, false},
    {"beyond 100 units", 0, 0, 100.5f, -1, true, false},
    {"just within 100 units", 0, 0, 99.5f, -1, true, true},
    {"not selected", 0, 0, 10, -1, false, false},
};

class MapperPicking : public FacesTest {
 protected:
  void SetUp() override {
    FacesTest::SetUp();
    mousevector = CVector{0, 0, 3};  // normalised by the pass
  }
  void TearDown() override {
    for (CTree*& t : Scene.WorldTrees) t = nullptr;
    FacesTest::TearDown();
  }
  static void Reset() {
    EmptyEditorScene();
    Scene.Renderer = &Render;
  }
  // One object current in the table given, its faces at depth z with normal
  // (0, 0, n), placed where they stand.
  static CObject3D* Current(int added, int status, float z, float n) {
    CObject3D* o = TwoFaces();
    o->Status = status;
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok.z = z, o->Vertices[i].Calc = o->Vertices[i].Stok;
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].NormCalc = CVector{0, 0, n};
    Scene.Focus = added ? AddAdded(o) : AddWorld(o);
    TOGGLE_ADDED = added;
    return o;
  }
};

// Face 0 (corners (-1, -1), (1, -1), (0, 1)) holds the ray; face 1 (corners
// (-1, -1), (0, 1), (-2, 1)) does not.
TEST_F(MapperPicking, SelectedFacesUnderTheMouseAreMarkedAndOutlined) {
  for (const PickCase& c : kPicks) {
    Reset();
    Render.UpdateLines();
    CObject3D* o = Current(c.added, c.status, c.z, c.normal);
    // Turn face 0 around when its normal is +z, so that the ray still crosses it.
    if (c.normal > 0) o->Faces[0].v[1] = &o->Vertices[2], o->Faces[0].v[2] = &o->Vertices[1];
    o->Faces[0].tag2 = o->Faces[1].tag2 = c.selected ? 1 : 0;
    o->Faces[0].tag3 = o->Faces[1].tag3 = 1;  // last frame's picks go
    MapperFacePicking();
    EXPECT_EQ(o->Faces[0].tag3, c.picked ? 1 : 0) << c.name;
    EXPECT_EQ(o->Faces[1].tag3, 0) << c.name;
    const std::vector<Segment> lines = PendingLines();
    ASSERT_EQ(lines.size(), c.picked ? 3u : 0u) << c.name;
    for (size_t k = 0; k < lines.size(); ++k) {
      const CFace& f = o->Faces[0];
      EXPECT_EQ(lines[k].a.x, f.v[k]->Calc.x) << c.name;
      EXPECT_EQ(lines[k].b.x, f.v[(k + 1) % 3]->Calc.x) << c.name;
      EXPECT_EQ(lines[k].b.y, f.v[(k + 1) % 3]->Calc.y) << c.name;
      EXPECT_EQ(lines[k].r, 1.0f) << c.name;
      EXPECT_EQ(lines[k].g, 0.0f) << c.name;
      EXPECT_EQ(lines[k].bl, 0.0f) << c.name;
    }
  }
}

// Several selected faces on the ray are all picked: not only the nearest.
TEST_F(MapperPicking, OverlappingFacesAreAllPicked) {
  CObject3D* o = Current(0, 0, 10, -1);
  o->Faces[1] = o->Faces[0];
  for (int k = 0; k < 3; ++k) o->Faces[1].v[k] = &o->Vertices[k];
  o->Faces[0].tag2 = o->Faces[1].tag2 = 1;
  MapperFacePicking();
  EXPECT_EQ(o->Faces[0].tag3, 1);
  EXPECT_EQ(o->Faces[1].tag3, 1);
  EXPECT_EQ(PendingLines().size(), 6u);
}

// The outlines draw through whatever stands in front, and depth stays off
// for the next pass.
TEST_F(MapperPicking, OutlinesIgnoreDepthAndDepthStaysOff) {
  CObject3D* o = Current(0, 0, 10, -1);
  o->Faces[0].tag2 = 1;
  MapperFacePicking();
  ASSERT_FALSE(Seen().empty());
  EXPECT_EQ(Seen().back(), (std::pair<int, int>{1, 0}));
  CMatrix id;
  id.Id();
  for (int k = 0; k < 16; ++k) EXPECT_EQ(Render.world.m[k], id.m[k]);
  StartRecordingDraws();
  Render.UpdateLines();
  const std::vector<SeenDraw> draws = SeenDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].record->depthStencil.depthCompareFunction, (unsigned long)duzod::CompareFunctionAlways);
  EXPECT_FALSE(draws[0].record->depthStencil.depthWriteEnabled);
  EXPECT_EQ(DuzodGetState()->depth_mode, 0);
}

struct OverlayCase {
  const char* name;
  int added, status;
  bool tree;
  bool posed, reversed;
};

// Mapped face 0: added objects by their own winding, world objects by their
// sign, a tree's posed faces always the other way.
const OverlayCase kOverlays[] = {
    {"added object", 1, 1, false, false, false},
    {"empty world object", 0, 0, false, false, false},
    {"world object seen from outside", 0, 1, false, false, true},
    {"world object with a bone tree", 0, 0, true, true, true},
};

TEST_F(MapperPicking, MappedFacesAreShownByObjectKind) {
  CTree tree;
  for (const OverlayCase& c : kOverlays) {
    Reset();
    Overlays().clear();
    CObject3D* o = Current(c.added, c.status, 10, -1);
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Calc.x += 100;
    o->Faces[0].flags = 1;
    Scene.WorldTrees[0] = c.tree ? &tree : nullptr;
    MapperFacePicking();
    Scene.WorldTrees[0] = nullptr;
    ASSERT_EQ(Overlays().size(), 1u) << c.name;
    const Overlay& d = Overlays()[0];
    ASSERT_EQ(d.positions.size(), 3u) << c.name;
    const CVertex& second = o->Vertices[c.reversed ? 2 : 1];
    EXPECT_EQ(d.positions[1].x, c.posed ? second.Calc.x : second.Stok.x) << c.name;
    EXPECT_EQ(d.positions[1].y, second.Stok.y) << c.name;
  }
}

TEST_F(MapperPicking, NoCurrentObjectDoesNothing) {
  CObject3D* o = Current(0, 0, 10, -1);
  o->Faces[0].tag2 = o->Faces[0].flags = 1;
  for (int focus : {-1, 1, 8192}) {
    Scene.Focus = focus;
    MapperFacePicking();
  }
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  MapperFacePicking();
  EXPECT_TRUE(Seen().empty());
  EXPECT_TRUE(Overlays().empty());
  EXPECT_EQ(o->Faces[0].tag3, 0);
}

}  // namespace
