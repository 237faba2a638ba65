// The accessory and vertex commands: interpolation, the flattening of tagged
// vertices, the dirt overlay, the recentring on tagged vertices, fitting on
// the previous object, isolated faces, and the refusals and capacity limits.
#include "editor/dialogs/texturetable.h"  // Required for: TEXTURE_NT
#include "editor/state/interface.h"       // Required for: SELECTED_TEXTURE, CORRESPONDACE_TEXTURE
#include "tags_fixture.h"

namespace {

using AccessoryCommands = TagsTest;

std::vector<CVector> WorldPositions(CObject3D* o) {
  o->Calculate();
  std::vector<CVector> p;
  for (int i = 0; i < o->nVertices; ++i) p.push_back(o->Vertices[i].Calc);
  return p;
}

void ExpectSame(const std::vector<CVector>& a, const std::vector<CVector>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) ExpectNear(a[i], b[i], 1e-4f);
}

TEST_F(AccessoryCommands, InterpolationMakesTheMidpointObjectCurrent) {
  CObject3D* a = Box("a", 1);
  CObject3D* b = Box("b", 3);
  b->Coo.Init(2, 0, 0);
  a->Faces[0].tag2 = 1;
  AddWorld(a);
  AddWorld(b);
  Scene.Focus = 0, Scene.FocusOld = 1;
  Scene.CurrentGroup = 3;
  Run(16018);
  ASSERT_EQ(Scene.nbWorld, 3);
  const CObject3D* c = Scene.World[2];
  EXPECT_EQ(Scene.Focus, 2);
  EXPECT_EQ(Scene.FocusOld, 0);
  ExpectNear(c->Coo, CVector{1, 0, 0});
  for (int i = 0; i < c->nVertices; ++i) ExpectNear(c->Vertices[i].Stok, a->Vertices[i].Stok * 2.0f);  // sides 1 and 3
  EXPECT_EQ(c->Layer, 3);
  EXPECT_EQ(Tagged(c), 0);
  EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{"INTERPOLATE"});
}

TEST_F(AccessoryCommands, InterpolationRefusals) {
  struct Case {
    const char* name;
    bool selection, same, different, full;
    const char* info;
  };
  const Case cases[] = {
      {"multiple selection", true, false, false, false, kNothing},
      {"the same object twice", false, true, false, false, "You must select two different objects."},
      {"different meshes", false, false, true, false, "The interpolation can not be applied to such different meshes."},
      {"a full table", false, false, false, true, "Number of -World Objects- is overpassed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    AddWorld(Box("a"));
    AddWorld(c.different ? Strip("b", 2) : Box("b"));
    Scene.Focus = 0, Scene.FocusOld = c.same ? 0 : 1;
    TOGGLE_SELECTION = c.selection;
    const int count = c.full ? (int)SCENE_OBJECTS : 2;
    Scene.nbWorld = count;  // the slots past 1 stay empty
    Run(16018);
    EXPECT_EQ(Scene.nbWorld, count);
    EXPECT_EQ(Scene.Focus, 0);
    EXPECT_EQ(Shown("infos"), std::vector<std::string>{c.info});
    Scene.nbWorld = 2;
  }
}

// Four tagged vertices near the bottom of a 4 x 1 x 4 world box, one untagged
// vertex at its top; placed at (1, 2, 3), turned 90 degrees about y.
CObject3D* FlatBox() {
  CObject3D* o = Mesh("flat",
                      {CVector{0, 0, 0}, CVector{4, 0, 0}, CVector{0, 0, 4}, CVector{4, 0.2f, 4}, CVector{0, 1, 0}},
                      {{0, 1, 2}, {1, 3, 2}, {0, 4, 1}});
  for (int i = 0; i < 4; ++i) o->Vertices[i].tag = 1;
  o->Coo.Init(1, 2, 3);
  o->Rot.Init(0, 90, 0);
  return o;
}

TEST_F(AccessoryCommands, BoobyFlattenPutsTaggedVerticesOnTheNearerSide) {
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "Shift: the farther side" : "the nearer side");
    Reset();
    CObject3D* o = FlatBox();
    AddWorld(o);
    const std::vector<CVector> before = WorldPositions(o);
    Scene.VertexTagsMode = 1;
    TabKeys[KEY_LSHIFT] = shift;
    Run(16035);
    const std::vector<CVector> after = WorldPositions(o);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(after[i].y, shift ? 3.0f : 2.0f, 1e-4f) << i;  // the box spans world y 2 to 3
      EXPECT_NEAR(after[i].x, before[i].x, 1e-4f) << i;
      EXPECT_NEAR(after[i].z, before[i].z, 1e-4f) << i;
    }
    ExpectNear(after[4], before[4], 1e-4f);
  }
}

TEST_F(AccessoryCommands, BoobyFlattenRefusalsAndTies) {
  Run(16035);
  EXPECT_EQ(Message(), kNothing);
  CObject3D* o = Box("cube", 2);
  AddWorld(o);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 1;
  Run(16035);
  EXPECT_EQ(Message(), "You must select vertices.");
  // A cube has no single thinnest axis: nothing moves.
  const std::vector<CVector> before = WorldPositions(o);
  Scene.VertexTagsMode = 1;
  Run(16035);
  ExpectSame(WorldPositions(o), before);
}

// One triangle in the plane y = 0 facing up, its face tagged.
CObject3D* UpTriangle(int kind) {
  CObject3D* o = Triangles("ground", {{CVector{0, 0, 0}, CVector{0, 0, -1}, CVector{1, 0, 0}}});
  o->Status = kind;
  o->Faces[0].tag2 = 1;
  return o;
}

TEST_F(AccessoryCommands, DirtOverlayLiesJustAboveTheSelectedFaces) {
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind ? "inverted world object: along the reversed normals" : "plain world object");
    Reset();
    CObject3D* o = UpTriangle(kind);
    AddWorld(o);
    ASSERT_NEAR(o->Vertices[0].Norm.y, 1, 1e-5f) << "the winding convention of the fixture";
    SELECTED_TEXTURE = 2;
    CORRESPONDACE_TEXTURE[2] = 5;
    Run(16412);
    ASSERT_EQ(Scene.nbAdded, 1);
    const CObject3D* d = Scene.Added[0];
    EXPECT_STREQ(d->Name, "DIRT");
    EXPECT_STREQ(d->AnimString, "DRAW AFTER");
    ASSERT_EQ(d->nFaces, 1);
    EXPECT_EQ(d->Faces[0].nT, 5);
    EXPECT_EQ(d->Faces[0].ref, 1);
    EXPECT_EQ(d->Faces[0].tag2, 0);
    for (int i = 0; i < d->nVertices; ++i) EXPECT_NEAR(d->Vertices[i].Stok.y, kind ? -0.01f : 0.01f, 1e-6f);
    EXPECT_EQ(TEXTURE_NT, 5);
    EXPECT_EQ(Tagged(o), 0);
    EXPECT_EQ(Scene.Focus, 0);
    EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{"DIRTY"});
  }
}

TEST_F(AccessoryCommands, DirtOverlayRefusals) {
  struct Case {
    const char* name;
    int selected, slot;
    bool tagged, full;
    const char* info;
  };
  const Case cases[] = {
      {"no texture chosen", -1, 0, true, false, "You must Select a Texture."},
      {"an entry beyond the strip", STRIP_ENTRIES, 0, true, false, "You must Select a Texture."},
      {"an entry without a slot", 1, -1, true, false, "You must Select a Texture."},
      {"no selected face", 1, 4, false, false, "You must select Faces to Dirt."},
      {"a full added table", 1, 4, true, true, "Number of -Additionnals- is overpassed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = UpTriangle(0);
    o->Faces[0].tag2 = c.tagged;
    o->Faces[0].tag = 7;
    AddWorld(o);
    SELECTED_TEXTURE = c.selected;
    CORRESPONDACE_TEXTURE[1] = c.slot;
    const int added = c.full ? (int)SCENE_OBJECTS : 0;
    Scene.nbAdded = added;
    Run(16412);
    EXPECT_EQ(Scene.nbAdded, added);
    EXPECT_EQ(Shown("infos"), std::vector<std::string>{c.info});
    EXPECT_EQ(o->Faces[0].tag2, c.tagged ? 1 : 0);
    EXPECT_EQ(o->Faces[0].tag, 7);
    Scene.nbAdded = 0;
  }
  SELECTED_TEXTURE = -1;
}

TEST_F(AccessoryCommands, RecenterOnTaggedVertices) {
  for (int id : {15116, 15693}) {
    SCOPED_TRACE(id);
    Reset();
    // Tagged vertices averaging (1, 2, 3).
    CObject3D* o = Mesh("r", {CVector{0, 2, 3}, CVector{2, 2, 3}, CVector{5, 5, 5}}, {{0, 1, 2}});
    o->Vertices[0].tag = o->Vertices[1].tag = 1;
    o->Coo.Init(4, 0, 0);
    o->Rot.Init(0, 90, 0);
    o->Keys[0] = new CShortVertex[3];
    for (int i = 0; i < 3; ++i) o->Keys[0][i].Stok = o->Vertices[i].Stok;
    o->nKeys = 1;
    AddWorld(o);
    const std::vector<CVector> before = WorldPositions(o);
    Scene.VertexTagsMode = 1;
    Run(id);
    ExpectNear(o->Vertices[0].Stok, CVector{-1, 0, 0});
    ExpectNear(o->Vertices[2].Stok, CVector{4, 3, 2});
    ExpectNear(o->Keys[0][2].Stok, CVector{4, 3, 2});
    if (id == 15116) {
      ExpectNear(o->Coo, CVector{4, 0, 0});
      EXPECT_EQ(LastLog(), "RECENTERVERTICES");
    } else {
      ExpectSame(WorldPositions(o), before);  // the object stays where it was
      EXPECT_EQ(LastLog(), "RECENTERVERTICESCLOSE");
    }
  }
  // Refusals: outside vertex mode, and without a tagged vertex.
  const char* message = "You can not apply such operation without select vertices.";
  Reset();
  AddWorld(Box("b"));
  Run(15116);
  Scene.VertexTagsMode = 1;
  Run(15693);
  EXPECT_EQ(Shown("infos"), (std::vector<std::string>{message, message}));
  ExpectNear(Scene.World[0]->Coo, CVector{0, 0, 0});
}

TEST_F(AccessoryCommands, FitPreviousKeepsTheObjectInPlace) {
  CObject3D* a = Box("a");
  CObject3D* b = Box("b");
  a->Coo.Init(1, 0, 0);
  b->Coo.Init(3, 1, 0);
  AddWorld(a);
  AddWorld(b);
  const std::vector<CVector> before = WorldPositions(a);
  Scene.Focus = 0, Scene.FocusOld = 1;
  Run(16449);
  ExpectNear(a->Coo, CVector{3, 1, 0});
  ExpectSame(WorldPositions(a), before);
  EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{"FIT OBJECT VERTICES"});
  Scene.FocusOld = 0;
  Run(16449);
  EXPECT_EQ(Shown("infos"), std::vector<std::string>{kNothing});
}

TEST_F(AccessoryCommands, IsolatedFacesByGroupSize) {
  struct Case {
    int id;
    bool shift;
    std::vector<int> tags;
  };
  // Face 0 alone, faces 1-2 a pair sharing an edge, faces 3-7 a fan of five.
  const Case cases[] = {
      {16470, false, {1, 0, 0, 0, 0, 0, 0, 0}},
      {16470, true, {1, 1, 1, 0, 0, 0, 0, 0}},
      {16471, false, {1, 1, 1, 0, 0, 0, 0, 0}},
      {16471, true, {1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id + (c.shift ? 0.5 : 0));
    Reset();
    std::vector<CVector> p = {CVector{0, 0, 0}, CVector{1, 0, 0}, CVector{0, 0, 1},        // alone
                              CVector{5, 0, 0}, CVector{6, 0, 0}, CVector{5, 0, 1}, CVector{6, 0, 1},  // pair
                              CVector{10, 0, 0}};                                          // fan centre
    for (int k = 0; k < 6; ++k) p.push_back(CVector{10 + cosf(k * 0.5f), 0, sinf(k * 0.5f)});
    CObject3D* o = Mesh("iso", p, {{0, 2, 1}, {3, 5, 4}, {4, 5, 6}, {7, 9, 8}, {7, 10, 9}, {7, 11, 10}, {7, 12, 11},
                                   {7, 13, 12}});
    AddWorld(o);
    TabKeys[KEY_LSHIFT] = c.shift;
    Run(c.id);
    EXPECT_EQ(FaceTags(o), c.tags);
    EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{"ISOLATED FACES SELECTION"});
  }
}

TEST_F(AccessoryCommands, SelectionAndSmoothingRefusals) {
  struct Case {
    const char* name;
    int id;
    bool selection, faces;
  };
  const Case cases[] = {
      {"discriminate doubles in multiple selection", 16365, true, true},
      {"deeper following outside face mode", 16407, false, false},
      {"isolated faces in multiple selection", 16472, true, true},
      {"vertical smooth in multiple selection", 16447, true, false},
      {"fit close vertices in multiple selection", 16448, true, false},
      {"fit previous in multiple selection", 16449, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Strip("o", 2);
    AddWorld(o);
    o->Faces[0].tag2 = 1;
    TOGGLE_SELECTION = c.selection;
    Scene.FacesMode = c.faces;
    Run(c.id);
    EXPECT_EQ(Shown("infos"), std::vector<std::string>{kNothing});
    EXPECT_TRUE(Shown("tooltip").empty());
    EXPECT_EQ(FaceTags(o), (std::vector<int>{1, 0}));
  }
  // Discriminate doubles with no objects at all.
  Reset();
  Run(16365);
  EXPECT_EQ(Message(), kNothing);
}

TEST_F(AccessoryCommands, SmoothingAndSnappingTooltips) {
  struct Case {
    int id;
    const char* tooltip;
  };
  const Case cases[] = {{16447, "SMOOTH VERTICAL"}, {16448, "FIT CLOSE VERTICES"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    AddWorld(Box("b"));
    Run(c.id);
    EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{c.tooltip});
    EXPECT_TRUE(Shown("infos").empty());
  }
}

}  // namespace
