// The quick mapping functions through the command entry: the turns, mirrors,
// scales and bounds of the frame with their lines, the clamp, the scattered
// groups that replace an object, the two-object transfers, the texture dialog's
// flags and the stored poses of added objects.
#include <string.h>

#include "editor/dialogs/texturetable.h"  // Required for: TAG_ALL, TAG_GROUND, TAG_WHOLE_SCENE
#include "editor/selection/projection.h"
#include "editor/state/interface.h"  // Required for: RENDER_SELECTED_TEXTURE
#include "foundation/random.h"       // Required for: pos_RAND
#include "mapping_fixture.h"
#include "modelling/mapping/dispatch.h"
#include "modelling/mapping/doubling.h"
#include "modelling/scene/alphatess.h"
#include "scene_tables.h"

namespace {

void ExpectNear(const CVector& a, const CVector& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

using Op = std::function<void(CObject3D*)>;

struct QuickCase {
  int id;
  const char* line;  // "" for none
  Op op;
};

const std::vector<QuickCase>& QuickCases() {
  static const std::vector<QuickCase> rows = {
      {15520, "MAPPER INVERTX", [](CObject3D* o) { o->InvertXMap(); }},
      {15521, "MAPPER INVERTY", [](CObject3D* o) { o->InvertYMap(); }},
      {15556, "MAPPER INVERTLOCALX", [](CObject3D* o) { o->InvertXMapL(); }},
      {15557, "MAPPER INVERTLOCALY", [](CObject3D* o) { o->InvertYMapL(); }},
      {15510, "MAPPER ROTATELEFT90", [](CObject3D* o) { o->RotateLeftMap(); }},
      {15511, "MAPPER ROTATERIGHT90", [](CObject3D* o) { o->RotateRightMap(); }},
      {15561, "MAPPER ROTATELOCALLEFT90", [](CObject3D* o) { o->RotateLeftMapL(); }},
      {15562, "MAPPER ROTATELOCALRIGHT90", [](CObject3D* o) { o->RotateRightMapL(); }},
      {15567, "MAPPER ROTATELOCALLEFT45", [](CObject3D* o) { o->RotateMapL(45); }},
      {15568, "MAPPER ROTATELOCALRIGHT45", [](CObject3D* o) { o->RotateMapL(-45); }},
      {15500, "MAPPER XZ", [](CObject3D* o) { o->MappingBoundsFixed(0); }},
      {15501, "MAPPER YZ", [](CObject3D* o) { o->MappingBoundsFixed(1); }},
      {15502, "MAPPER XY", [](CObject3D* o) { o->MappingBoundsFixed(2); }},
      {15550, "MAPPER SCALE2", [](CObject3D* o) { o->MappingScale(2, 2); }},
      {15551, "MAPPER SCALE4", [](CObject3D* o) { o->MappingScale(4, 4); }},
      {15552, "MAPPER SCALE8", [](CObject3D* o) { o->MappingScale(8, 8); }},
      {15553, "MAPPER SCALEDIV2", [](CObject3D* o) { o->MappingScale(0.5f, 0.5f); }},
      {15554, "MAPPER SCALEY2", [](CObject3D* o) { o->MappingScale(1, 2); }},
      {15555, "MAPPER SCALEYDIV2", [](CObject3D* o) { o->MappingScale(1, 0.5f); }},
      {15620, "", [](CObject3D* o) { AdaptToClamp2(o); }},
  };
  return rows;
}

class QuickMapping : public MappingTest {};

TEST_F(QuickMapping, FrameRows) {
  for (const QuickCase& c : QuickCases()) {
    SCOPED_TRACE(c.id);
    const std::vector<std::string> line = *c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{};
    // The current object, two faces selected.
    Reset();
    AddWorld(Sample("a"));
    SelectTwoFaces(Scene.World[0]);
    const Mapping expected = Twin([&](CObject3D* o) {
      SelectTwoFaces(o);
      c.op(o);
    });
    if (c.id != 15620) ASSERT_NE(expected, Twin([](CObject3D*) {}));  // one closed group stays put
    Run(c.id);
    EXPECT_EQ(MappingOf(Scene.World[0]), expected);
    EXPECT_EQ(Scene.World[0]->Modified, 1);
    EXPECT_EQ(Log(), line);
    EXPECT_EQ(Tooltip(), "");

    // Shift splits the selected faces off first (the clamp adapter: it picks the other form).
    Reset();
    AddWorld(Sample("a"));
    SelectTwoFaces(Scene.World[0]);
    TabKeys[KEY_LSHIFT] = 1;
    Run(c.id);
    EXPECT_EQ(MappingOf(Scene.World[0]), Twin([&](CObject3D* o) {
                SelectTwoFaces(o);
                if (c.id == 15620) return AdaptToClamp(o);
                DissociateVerticesMappingSelected(o);
                c.op(o);
              }));

    // Added objects 0 and 2 of three selected.
    Reset();
    for (int i = 0; i < 3; ++i) AddAdded(Sample("a"));
    TOGGLE_ADDED = TOGGLE_SELECTION = 1;
    WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
    Run(c.id);
    const Mapping all = Twin(c.op);
    EXPECT_EQ(MappingOf(Scene.Added[0]), all);
    EXPECT_EQ(MappingOf(Scene.Added[1]), Twin([](CObject3D*) {}));
    EXPECT_EQ(MappingOf(Scene.Added[2]), all);

    // None selected: the line all the same. An empty table: refused, no line.
    WorldObjectSelected[0] = WorldObjectSelected[2] = 0;
    Run(c.id);
    EXPECT_EQ(Log().size(), 2 * line.size());
    Reset();
    AddWorld(Sample("a"));
    TOGGLE_ADDED = 1;
    Run(c.id);
    EXPECT_EQ(Message(), kNothingToDo);
    EXPECT_TRUE(Log().empty());
  }
}

// A strip of two triangles over four vertices with the given (u, v).
CObject3D* Strip(const std::vector<CVector2>& uv) {
  CObject3D* o = Mesh("strip", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 2}, {0, 2, 3}});
  for (int i = 0; i < 4; ++i) o->Vertices[i].Map = uv[i];
  return o;
}

std::vector<CVector2> UVs(const CObject3D* o) {
  std::vector<CVector2> uv;
  for (int i = 0; i < o->nVertices; ++i) uv.push_back(o->Vertices[i].Map);
  return uv;
}

void ExpectUV(const std::vector<CVector2>& got, const std::vector<CVector2>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-6f) << "vertex " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-6f) << "vertex " << i;
  }
}

TEST_F(QuickMapping, KnownMappings) {
  const std::vector<CVector2> start = {{0.25f, 0}, {1, 1}, {0.75f, 0.5f}, {0, 0.125f}};
  struct Case {
    const char* name;
    int id, times;
    std::vector<CVector2> want;
  };
  const Case cases[] = {
      {"left: (v, 1 - u)", 15510, 1, {{0, 0.75f}, {1, 0}, {0.5f, 0.25f}, {0.125f, 1}}},
      {"right: (1 - v, u)", 15511, 1, {{1, 0.25f}, {0, 1}, {0.5f, 0.75f}, {0.875f, 0}}},
      {"left four times", 15510, 4, start},
      {"invert horizontal", 15520, 1, {{0.75f, 0}, {0, 1}, {0.25f, 0.5f}, {1, 0.125f}}},
      {"invert horizontal twice", 15520, 2, start},
      {"x2", 15550, 1, {{0.5f, 0}, {2, 2}, {1.5f, 1}, {0, 0.25f}}},
      {"y /2 plus half", 15684, 1, {{0.25f, 0.5f}, {1, 1}, {0.75f, 0.75f}, {0, 0.5625f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    AddWorld(Strip(start));
    for (int k = 0; k < c.times; ++k) Run(c.id);
    ExpectUV(UVs(Scene.World[0]), c.want);
  }
}

TEST_F(QuickMapping, ScaleYHalfPlusHalfLeavesUnselectedFacesAlone) {
  // Face 1 (vertices 0, 2, 3) selected; vertex 1 is only on face 0.
  Reset();
  AddWorld(Strip({{0.5f, 0}, {0.5f, 1}, {0.5f, 1}, {0.5f, 0}}));
  Scene.World[0]->Faces[1].tag2 = 1;
  Run(15684);
  ExpectUV(UVs(Scene.World[0]), {{0.5f, 0.5f}, {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}});
  EXPECT_EQ(Log(), std::vector<std::string>{"MAPPER SCALEYDIV2ANDHALF"});
}

TEST_F(QuickMapping, ClampToZeroOne) {
  AddWorld(Strip({{2.25f, 0.5f}, {-0.25f, 1.75f}, {0, -3}, {0.5f, 0.5f}}));
  Run(16044);
  ExpectUV(UVs(Scene.World[0]), {{0.25f, 0.5f}, {0.75f, 0.75f}, {1, 1}, {0.5f, 0.5f}});
  EXPECT_EQ(Tooltip(), "CLAMP MAPPING COORD");
  for (const bool multiple : {true, false}) {
    Reset();
    if (multiple) AddWorld(Strip({{2.25f, 0}, {0, 0}, {0, 0}, {0, 0}}));
    TOGGLE_SELECTION = multiple;
    WorldObjectSelected[0] = 1;
    Run(16044);
    EXPECT_EQ(Message(), kNothingToDo);
    if (multiple) EXPECT_FLOAT_EQ(Scene.World[0]->Vertices[0].Map.x, 2.25f);
  }
}

TEST_F(QuickMapping, DispatchReplacesTheObject) {
  struct Case {
    const char* name;
    int id;
    bool facesMode, multiple;
    int threshold;
  };
  const Case cases[] = {
      {"object mode: every face, 500", 16433, false, false, 500},
      {"face mode: the selection, 0", 16433, true, false, 0},
      {"+1, face mode", 16467, true, false, 0},
      {"a selection: every face, 500", 16467, false, true, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* twin = Sample("twin");
    if (c.facesMode)
      SelectTwoFaces(twin);
    else
      for (int f = 0; f < twin->nFaces; ++f) twin->Faces[f].tag2 = 1;
    pos_RAND = 0;
    CObject3D* made = c.id == 16433 ? DispatchMapCoord(twin, c.threshold) : DispatchMapCoord1(twin, c.threshold);
    const Mapping expected = MappingOf(made);
    DeleteObject(made);
    DeleteObject(twin);

    Reset();
    AddWorld(Sample("first"));
    AddWorld(Sample("a"));
    Scene.Focus = 1;
    SelectTwoFaces(Scene.World[1]);
    Scene.FacesMode = c.facesMode;
    TOGGLE_SELECTION = c.multiple;
    WorldObjectSelected[1] = 1;
    const CObject3D* old = Scene.World[1];
    pos_RAND = 0;
    Run(c.id);
    EXPECT_NE(Scene.World[1], old);
    EXPECT_EQ(MappingOf(Scene.World[1]), expected);
    EXPECT_EQ(MappingOf(Scene.World[0]), Twin([](CObject3D*) {}));
    EXPECT_EQ(Tooltip(), "");
    EXPECT_TRUE(Log().empty());
  }
  Reset();
  Run(16433);
  EXPECT_EQ(Message(), kNothingToDo);

  // An added object's replacement keeps its name, place, value and property text.
  Reset();
  CObject3D* o = Sample("crate");
  o->Coo.Init(1, 2, 3);
  o->Rot.Init(0, 45, 0);
  o->Status = 2;
  o->AnimString = strdup("INIT : LIGHT TOP 1.00 1.00 1.00 RANGE 16.0 MEDIUMD PENUMBRA2");
  AddAdded(o);
  TOGGLE_ADDED = 1;
  Run(16467);
  CObject3D* made = Scene.Added[0];
  ASSERT_NE(made, o);
  EXPECT_STREQ(made->Name, "crate");
  ExpectNear(made->Coo, CVector{1, 2, 3});
  ExpectNear(made->Rot, CVector{0, 45, 0});
  EXPECT_EQ(made->Status, 2);
  ASSERT_NE(made->AnimString, nullptr);
  EXPECT_STREQ(made->AnimString, "INIT : LIGHT TOP 1.00 1.00 1.00 RANGE 16.0 MEDIUMD PENUMBRA2");
}

TEST_F(QuickMapping, ProjectionAndPasteTexture) {
  // Projection: the previous object's mapping cast onto the current one.
  Reset();
  CObject3D* a = Sample("a");
  CObject3D* b = Sample("b", 0.5f);
  b->PlanarMappingBound();
  AddWorld(a);
  AddWorld(b);
  Scene.Focus = 0;
  Scene.FocusOld = 1;
  CObject3D* ta = Sample("ta");
  CObject3D* tb = Sample("tb", 0.5f);
  tb->PlanarMappingBound();
  ProjectMapping(ta, tb);
  const Mapping expected = MappingOf(ta);
  DeleteObject(ta);
  DeleteObject(tb);
  ASSERT_NE(expected, Twin([](CObject3D*) {}));
  Run(276);
  EXPECT_EQ(MappingOf(a), expected);
  EXPECT_EQ(Tooltip(), "MAPPING PROJECTION");

  struct Refusal {
    const char* name;
    int focus, focusOld;
  };
  const Refusal refusals[] = {{"the same object", 0, 0}, {"no previous object", 0, 2}, {"no current object", 5, 1}};
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    Reset();
    AddWorld(Sample("a"));
    AddWorld(Sample("b"));
    Scene.Focus = r.focus;
    Scene.FocusOld = r.focusOld;
    Run(276);
    EXPECT_EQ(Message(), kNothingToDo);
    EXPECT_EQ(Tooltip(), "");
    Reset();
    AddWorld(Sample("a"));
    AddWorld(Sample("b"));
    Scene.Focus = r.focus;
    Scene.FocusOld = r.focusOld;
    Run(271);
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(Tooltip(), r.focus == r.focusOld ? "TEXTURE PROJECTION" : "");
  }
}

TEST_F(QuickMapping, SetTextureFlags) {
  struct Case {
    const char* name;
    bool multiple, selectedFace;
    int all, whole;
  };
  const Case cases[] = {
      {"a selection", true, false, 1, 1},
      {"one object, no face selected", false, false, 1, 0},
      {"one object, a face selected", false, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    AddWorld(Sample("a"));
    if (c.selectedFace) Scene.World[0]->Faces[3].tag2 = 1;
    TOGGLE_SELECTION = c.multiple;
    TAG_ALL = TAG_WHOLE_SCENE = TAG_GROUND = 7;
    RENDER_SELECTED_TEXTURE = 4;
    Run(40116);
    EXPECT_EQ(TAG_ALL, c.all);
    EXPECT_EQ(TAG_WHOLE_SCENE, c.whole);
    EXPECT_EQ(TAG_GROUND, 0);
    EXPECT_EQ(RENDER_SELECTED_TEXTURE, -1);
    EXPECT_EQ(Dialogs(), std::vector<std::string>{"TEXModifierC"});
  }
  Reset();
  Run(40116);
  EXPECT_EQ(Message(), kNothingToDo);
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(QuickMapping, OneObjectDialogsAndPictures) {
  Run(289);
  EXPECT_EQ(Message(), kNothingToDo);
  EXPECT_TRUE(Dialogs().empty());
  Reset();
  AddAdded(Sample("a"));
  Run(289);
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"ScalingMappingC"});

  // Organize Mapping: one object only.
  for (const bool multiple : {false, true}) {
    Reset();
    AddWorld(Sample("a"));
    TOGGLE_SELECTION = multiple;
    WorldObjectSelected[0] = 1;
    Scene.World[0]->Modified = 0;
    Run(15772);
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(Scene.World[0]->Modified, multiple ? 0 : 1);
  }
}

TEST_F(QuickMapping, ReadPosition) {
  const auto pose = [](int i, int k, CVector at, CVector rot) {
    Scene.AddedPlacements[i][k] = new AddedPlacement{at, rot, CVector{1, 1, 1}};
  };
  struct Case {
    const char* name;
    int id;
    bool added, multiple;
    CVector want0, want1;  // positions of added objects 0 and 1 afterwards
    const char* tooltip;
  };
  const CVector home = {9, 9, 9};
  const Case cases[] = {
      {"pose 1 of the current object", 40189, true, false, {1, 2, 3}, home, "GET POSITION 1"},
      {"pose 2 not stored", 40190, true, false, home, home, "GET POSITION 2"},
      {"pose 2 of the selected objects", 40190, true, true, home, {4, 5, 6}, "GET POSITION 2"},
      {"world objects: nothing", 40189, false, false, home, home, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    for (int i = 0; i < 2; ++i) {
      AddAdded(Sample("a"));
      Scene.Added[i]->Coo = home;
    }
    pose(0, 0, {1, 2, 3}, {0, 90, 0});
    pose(1, 1, {4, 5, 6}, {10, 0, 0});
    TOGGLE_ADDED = c.added;
    TOGGLE_SELECTION = c.multiple;
    WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
    Run(c.id);
    EXPECT_EQ(Scene.Added[0]->Coo.x, c.want0.x);
    EXPECT_EQ(Scene.Added[0]->Coo.z, c.want0.z);
    EXPECT_EQ(Scene.Added[1]->Coo.y, c.want1.y);
    EXPECT_EQ(Tooltip(), c.tooltip);
    if (c.id == 40189 && c.added) EXPECT_EQ(Scene.Added[0]->Rot.y, 90);
    EXPECT_EQ(Log(), std::vector<std::string>{c.id == 40189 ? "GET POS1" : "GET POS2"});
  }
}

}  // namespace
