// The face tag selection of the "Face ops" context menu: coordinate, normal
// and mapping tests, the stretch test, invert and reset, and the refusals.
#include "scene/lighting/calculate.h"  // Required for: SCENE_CALCULATED
#include "tags_fixture.h"

namespace {

using FaceTagSelection = TagsTest;

// Three triangles: entirely at x >= 0, entirely at x <= 0 and across x = 0.
CObject3D* Sides() {
  return Triangles("sides", {{CVector{0, 0, 0}, CVector{2, 0, 0}, CVector{1, 0, 1}},
                             {CVector{-2, 0, 0}, CVector{0, 0, 0}, CVector{-1, 0, 1}},
                             {CVector{-1, 0, 2}, CVector{1, 0, 2}, CVector{0, 0, 3}}});
}

TEST_F(FaceTagSelection, CoordinateTestsAddTagsBySide) {
  struct Case {
    const char* name;
    int id;
    bool shift;
    std::vector<int> before, after;
    const char* line;
  };
  const Case cases[] = {
      {"X positive", 15650, false, {0, 0, 0}, {1, 0, 0}, "COOXPOS"},
      {"X negative", 15653, false, {0, 0, 0}, {0, 1, 0}, "COOXNEG"},
      {"tags are only added", 15650, false, {0, 0, 1}, {1, 0, 1}, "COOXPOS"},
      {"Y positive: the plane y = 0 passes", 15651, false, {0, 0, 0}, {1, 1, 1}, "COOYPOS"},
      {"Z negative: only the faces at z <= 0", 15655, false, {0, 0, 0}, {0, 0, 0}, "COOZNEG"},
      // With Shift the tagged region grows beyond its extreme coordinate.
      {"Shift, no tagged face: none", 15652, true, {0, 0, 0}, {0, 0, 0}, "COOZPOS"},
      {"Shift from the middle row, z positive", 15652, true, {0, 0, 1}, {0, 0, 1}, "COOZPOS"},
      {"Shift from the last face, x negative", 15653, true, {0, 0, 1}, {0, 1, 1}, "COOXNEG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Sides();
    AddWorld(o);
    for (int i = 0; i < 3; ++i) o->Faces[i].tag2 = c.before[i];
    TabKeys[KEY_LSHIFT] = c.shift;
    Run(c.id);
    EXPECT_EQ(FaceTags(o), c.after);
    EXPECT_EQ(Log(), std::vector<std::string>{c.line});
    EXPECT_EQ(Scene.FacesMode, 1);
  }
}

TEST_F(FaceTagSelection, PositiveTestBelowTheOriginTagsNothingButLogsAndEntersFaceMode) {
  CObject3D* o = Triangles("below", {{CVector{0, -3, 0}, CVector{1, -3, 0}, CVector{0, -2, 1}}});
  AddWorld(o);
  Scene.VertexTagsMode = 1;
  Run(15651);
  EXPECT_EQ(FaceTags(o), std::vector<int>{0});
  EXPECT_EQ(LastLog(), "COOYPOS");
  EXPECT_EQ(Scene.FacesMode, 1);
  EXPECT_EQ(Scene.VertexTagsMode, 1);  // left as it was
}

// A triangle in the plane through the origin whose normal has y component
// ny (> 0) and x component 0, wound so that the computed normal points so.
Triangle Facing(float ny) {
  const float nz = sqrtf(1 - ny * ny);
  // Two edges orthogonal to (0, ny, nz): (0, nz, -ny) and (1, 0, 0).
  return {CVector{0, 0, 0}, CVector{0, nz, -ny}, CVector{1, 0, 0}};
}

TEST_F(FaceTagSelection, NormalTestsFollowTheSignAndTheShiftThreshold) {
  struct Case {
    const char* name;
    int id;
    int kind;
    bool shift;
    std::vector<int> after;
    const char* line;
  };
  // Face 0 faces up by 0.8, face 1 by 0.3, face 2 down by 0.8.
  const Case cases[] = {
      {"NY positive", 15678, 0, false, {1, 1, 0}, "NORMYPOS"},
      {"NY negative", 15679, 0, false, {0, 0, 1}, "NORMYNEG"},
      {"NY positive beyond 0.5", 15678, 0, true, {1, 0, 0}, "NORMYPOS"},
      {"inverted world object: the faces pointing down", 15678, 1, false, {0, 0, 1}, "NORMYPOS"},
      {"NX positive: no face", 15676, 0, false, {0, 0, 0}, "NORMXPOS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Triangle down = Facing(0.8f);
    std::swap(down[1], down[2]);
    CObject3D* o = Triangles("normals", {Facing(0.8f), Facing(0.3f), down});
    AddWorld(o);
    ASSERT_NEAR(o->Faces[0].Norm.y, 0.8f, 1e-5f) << "the winding convention of the fixture";
    o->Status = c.kind;
    TabKeys[KEY_LSHIFT] = c.shift;
    Run(c.id);
    EXPECT_EQ(FaceTags(o), c.after);
    EXPECT_EQ(LastLog(), c.line);
  }
}

TEST_F(FaceTagSelection, MappingHalfTestsAreStrict) {
  // Face 0: smallest u exactly 0.5 - SMALLF; face 1: one corner just below it.
  CObject3D* o = Strip("map", 2);
  AddWorld(o);
  const float edge = 0.5f - SMALLF;
  const float u[6] = {edge, 0.9f, 0.7f, 0.6f, edge - 0.001f, 0.8f};
  for (int i = 0; i < 6; ++i) o->Vertices[i].Map.Init(u[i], 0.75f);
  Run(15646);
  EXPECT_EQ(FaceTags(o), (std::vector<int>{0, 1}));
  EXPECT_EQ(LastLog(), "MAPXINF05");
  Run(15649);  // v 0.75 > 0.5 + SMALLF on every corner
  EXPECT_EQ(FaceTags(o), (std::vector<int>{1, 1}));
  EXPECT_EQ(LastLog(), "MAPYSUP05");
}

TEST_F(FaceTagSelection, MappingHalfWithShiftTagsTheVerticesOfTaggedFaces) {
  CObject3D* o = Strip("map", 2);
  AddWorld(o);
  for (int i = 0; i < 6; ++i) o->Vertices[i].Map.Init(i % 2 ? 0.9f : 0.1f, 0);
  o->Faces[1].tag2 = 1;
  Scene.FacesMode = 1;
  TabKeys[KEY_LSHIFT] = 1;
  Run(15647);  // u > 0.5 + SMALLF
  EXPECT_EQ(VertexTags(o), (std::vector<int>{0, 0, 0, 1, 0, 1}));
  EXPECT_EQ(FaceTags(o), (std::vector<int>{0, 1}));
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(Scene.FacesMode, 0);
  EXPECT_EQ(Scene.VertexTagsMode, 1);
}

// Corners 0 (0, 0, 0), 1 (a, 0, 0) and 2 at 13 from both; mapping (0, 0),
// (24, 0), (12, 5): the edges 1-2 and 2-0 stretch by 13 / 13 = 1 and 0-1 by
// 24 / a.
Triangle Stretched(float a) {
  return {CVector{0, 0, 0}, CVector{a, 0, 0}, CVector{a / 2, sqrtf(169 - a * a / 4), 0}};
}

TEST_F(FaceTagSelection, StretchTestTagsUnevenMappingOnly) {
  struct Case {
    const char* name;
    Triangle corners;
    int tag;
  };
  const Case cases[] = {
      {"stretches 3.5, 1, 1", Stretched(24 / 3.5f), 1},
      {"stretches 3, 1, 1 (exact)", {CVector{0, 0, 0}, CVector{8, 0, 0}, CVector{4, 3, 12}}, 0},
      {"stretches 1, 1, 1", Stretched(24), 0},
      {"a zero-length edge", {CVector{0, 0, 0}, CVector{0, 0, 0}, CVector{4, 3, 12}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Triangles("stretch", {c.corners});
    o->Vertices[0].Map.Init(0, 0);
    o->Vertices[1].Map.Init(24, 0);
    o->Vertices[2].Map.Init(12, 5);
    AddWorld(o);
    Scene.FacesMode = 1;
    Run(16446);
    EXPECT_EQ(FaceTags(o), std::vector<int>{c.tag});
    EXPECT_EQ(Scene.VertexTagsMode, 1);
    EXPECT_EQ(Scene.FacesMode, 0);
  }
}

TEST_F(FaceTagSelection, InvertAndResetTags) {
  CObject3D* o = Strip("tags", 3);
  AddWorld(o);
  const int tags[3] = {2, 1, 0};
  for (int i = 0; i < 3; ++i) o->Faces[i].tag2 = tags[i], o->Faces[i].tag = 7;
  Scene.VertexTagsMode = 1;
  Run(57212);
  EXPECT_EQ(FaceTags(o), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(Scene.FacesMode, 1);
  EXPECT_EQ(Scene.VertexTagsMode, 0);
  Run(16228);
  EXPECT_EQ(FaceTags(o), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(FaceGroups(o), (std::vector<int>{0, 0, 0}));
  // Reset in multiple-selection mode changes nothing.
  o->Faces[0].tag2 = 1;
  TOGGLE_SELECTION = 1;
  Run(16228);
  EXPECT_EQ(o->Faces[0].tag2, 1);
}

TEST_F(FaceTagSelection, Refusals) {
  struct Case {
    const char* name;
    int id;
    bool selection, faces, tagged, calculated;
    const char* info;  // null: none shown
  };
  const Case cases[] = {
      {"coordinate test in multiple selection", 15650, true, false, false, false, "Cannot select multiple objects."},
      {"stretch test in multiple selection", 16446, true, false, false, false, "Cannot select multiple objects."},
      {"same normals in multiple selection", 16451, true, true, true, false, "Cannot select multiple objects."},
      {"same normals outside face mode", 16451, false, false, true, false, "You must select some faces."},
      {"same normals without a tagged face", 16451, false, true, false, false, "You must select some faces."},
      {"volume test in multiple selection", 16232, true, false, false, false, kNothing},
      {"invert in multiple selection", 57212, true, false, false, false, kNothing},
      {"reflection outside face mode", 15111, false, false, true, true, kNothing},
      {"reflection before processing", 15111, false, true, true, false, "Scene must be processed before."},
      {"reflection without a tagged face", 15111, false, true, false, true, kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Strip("o", 2);
    AddWorld(o);
    o->Faces[0].tag2 = c.tagged;
    TOGGLE_SELECTION = c.selection;
    Scene.FacesMode = c.faces;
    SCENE_CALCULATED = c.calculated;
    Run(c.id);
    EXPECT_EQ(Shown("infos"), c.info ? std::vector<std::string>{c.info} : std::vector<std::string>{});
    EXPECT_EQ(FaceTags(o), (std::vector<int>{c.tagged, 0}));
    EXPECT_TRUE(Log().empty());
  }
  SCENE_CALCULATED = 0;
  // No objects at all: invert has nothing to do; the tests end silently.
  Reset();
  Run(57212);
  Run(15650);
  EXPECT_EQ(Shown("infos"), std::vector<std::string>{kNothing});
}

TEST_F(FaceTagSelection, ReflectionTextureOnTaggedFacesLeavesSuperRenderOff) {
  CObject3D* o = Strip("mirror", 2);
  AddWorld(o);
  o->Faces[1].tag2 = 1;
  Scene.FacesMode = 1;
  SCENE_CALCULATED = 1;
  Run(15111);
  SCENE_CALCULATED = 0;
  EXPECT_TRUE(Shown("infos").empty());
  EXPECT_EQ(Scene.SuperRendu, 0);
}

TEST_F(FaceTagSelection, SameNormalsGrowsOverTheFlatRegionOnly) {
  // Two flat faces sharing an edge, and a third one turned up along it.
  CObject3D* o = Mesh("grow",
                      {CVector{0, 0, 0}, CVector{1, 0, 0}, CVector{0, 0, 1}, CVector{1, 0, 1}, CVector{2, 1, 0}},
                      {{0, 2, 1}, {1, 2, 3}, {1, 3, 4}});
  AddWorld(o);
  o->Faces[0].tag2 = 1;
  Scene.FacesMode = 1;
  Run(16451);
  EXPECT_EQ(FaceTags(o), (std::vector<int>{1, 1, 0}));
}

TEST_F(FaceTagSelection, VolumeTestTagsTheFacesInsideThePreviousObject) {
  // The current object: one triangle inside the unit box at the origin and
  // one far outside it; the previous object is the box.
  CObject3D* o = Triangles("probe", {{CVector{-0.1f, 0, 0}, CVector{0.1f, 0, 0}, CVector{0, 0.1f, 0}},
                                     {CVector{5, 0, 0}, CVector{6, 0, 0}, CVector{5, 1, 0}}});
  AddWorld(o);
  AddWorld(Box("volume", 1));
  Scene.Focus = 0, Scene.FocusOld = 1;
  Run(16232);
  EXPECT_EQ(FaceTags(o), (std::vector<int>{1, 0}));
  EXPECT_EQ(Scene.FacesMode, 1);
  Run(16233);
  EXPECT_EQ(FaceTags(o), (std::vector<int>{1, 1}));
}

}  // namespace
