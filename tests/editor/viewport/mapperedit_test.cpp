// The mapping edition mode frame by frame: the click and rectangle selection in
// the mapping window, the corner handles, the scale and turn drags, the moves of
// the mapping, the face picks in the 3D view with their log lines and replay,
// and the connected-part floods.
#include <math.h>

#include <set>
#include <string>
#include <vector>

#include "editor/selection/mapperedit.h"
#include "editor/state/editlog.h"
#include "editor/state/extra_input.h"
#include "editor/state/interface.h"
#include "editor/textcommands/textcommands.h"
#include "editor/viewport/voidselection.h"
#include "view_fixture.h"

namespace mapperedit_test {

enum { SHIFT = 329, CONTROL = 332, W = 119 };

// Vertex 0 at mapping (1, 1), 1 at (1.005, 1), 2 at (2, 2), 3 at (3, 3), 4 at
// (4, 4); face 0 (0, 1, 2) is selected, face 1 (2, 3, 4) is not.
CObject3D* Sheet() {
  CObject3D* o = PixelMesh({{100, 100}, {110, 100}, {100, 110}, {120, 120}, {130, 100}}, {{0, 1, 2}, {2, 3, 4}});
  const float maps[5][2] = {{1, 1}, {1.005f, 1}, {2, 2}, {3, 3}, {4, 4}};
  for (int i = 0; i < 5; ++i) o->Vertices[i].Map = CVector2{maps[i][0], maps[i][1]};
  o->Faces[0].tag2 = 1;
  return o;
}

std::set<int> Tagged(const CObject3D* o) {
  std::set<int> s;
  for (int i = 0; i < o->nVertices; ++i)
    if (o->Vertices[i].tag) s.insert(i);
  return s;
}

std::set<int> Selected(const CObject3D* o) {
  std::set<int> s;
  for (int i = 0; i < o->nFaces; ++i)
    if (o->Faces[i].tag2) s.insert(i);
  return s;
}

class MapperEdit : public ViewTest {
 protected:
  CObject3D* o = nullptr;

  void SetUp() override {
    ViewTest::SetUp();
    ScriptEditLogReset();
    ResetMode();
    // The mapping area from (10, 10), 614.4 pixels wide: 100 pixels a unit.
    MAPPEREDIT_MANIA = 1;
    mappereditmania[0] = mappereditmania[1] = 10;
    MAPPEREDIT_XY1[0] = MAPPEREDIT_XY1[1] = 0;
    MAPPEREDIT_XY2[0] = MAPPEREDIT_XY2[1] = 6.144f;
    o = Sheet();
    AddWorld(o);
    MapperEditOpen(o);
  }

  void TearDown() override {
    ResetMode();
    MAPPEREDIT_XY2[0] = MAPPEREDIT_XY2[1] = 1;
    ScriptEditLogReset();
    ViewTest::TearDown();
  }

  static void ResetMode() {
    MAPPEREDIT_MANIA = MAPPEREDIT_MANIA_MOVE_WINDOW = SELECTION_MAPPEREDIT = 0;
    MAPPEREDIT_SCALEMIN = MAPPEREDIT_SCALEMAX = MAPPEREDIT_ROTATEMIN = MAPPEREDIT_ROTATEMAX = 0;
    MOVING_MAPPING_MAPPEREDIT = MOVING_CAMERA_MAPPEREDIT = 0;
    TOGGLE_SELECTELEMENT = TOGGLE_SELECTSINGLEFACE = 0;
    MAPPEREDIT_ANGLE = 0;
    for (int k = 0; k < 2; ++k) MAPPEREDIT_MINBOX[k] = MAPPEREDIT_MAXBOX[k] = 0;
    mappereditmania[0] = mappereditmania[1] = 0;
    axMouse = ayMouse = 0;
    MAINSEL = 0;
  }

  static void Box(float x0, float y0, float x1, float y1) {
    MAPPEREDIT_MINBOX[0] = x0, MAPPEREDIT_MINBOX[1] = y0;
    MAPPEREDIT_MAXBOX[0] = x1, MAPPEREDIT_MAXBOX[1] = y1;
  }

  static void Frame(int x, int y, int left, int right = 0) {
    xMouse = x, yMouse = y;
    Bouton[0] = left, Bouton[1] = right;
    Mappermania();
  }

  static std::vector<std::string> Log() {
    std::vector<std::string> lines;
    for (int i = 0; i < nScriptEdit_Log; ++i) lines.push_back(ScriptEdit_Log[i]);
    return lines;
  }

  void ExpectMap(int i, float u, float v) const {
    EXPECT_NEAR(o->Vertices[i].Map.u, u, 1e-4f) << i;
    EXPECT_NEAR(o->Vertices[i].Map.v, v, 1e-4f) << i;
  }
};

TEST_F(MapperEdit, WindowGeometry) {
  const CVector2 s = MapperEditToScreen(CVector2{1, 2});
  EXPECT_NEAR(s.x, 110, 1e-3f);
  EXPECT_NEAR(s.y, 210, 1e-3f);
  const CVector2 m = MapperEditToMapping(110, 210);
  EXPECT_NEAR(m.u, 1, 1e-5f);
  EXPECT_NEAR(m.v, 2, 1e-5f);
  const struct {
    int x, y;
    bool near;
  } rows[] = {{-21, 300, true}, {-22, 300, false}, {300, 655, true}, {300, 656, false}};
  for (const auto& r : rows) {
    xMouse = r.x, yMouse = r.y;
    EXPECT_EQ(MapperManiaEdition(), r.near) << r.x << " " << r.y;
  }
  MAPPEREDIT_MANIA = 0;
  xMouse = yMouse = 300;
  EXPECT_FALSE(MapperManiaEdition());
}

// A press and a release in the window: under 3 pixels a click at the
// midpoint, else a rectangle; Shift makes it a lasso.
TEST_F(MapperEdit, ClickAddsAndRectangleReplaces) {
  const struct {
    const char* name;
    int x0, y0, x1, y1, shift;
    std::set<int> tags;
  } rows[] = {
      {"click on two edited vertices", 110, 110, 111, 111, 0, {0, 1, 2}},
      {"click two pixels off", 109, 109, 111, 111, 0, {0, 1, 2}},
      {"click on nothing", 150, 150, 150, 150, 0, {2}},
      {"rectangle of three pixels", 108, 108, 111, 111, 0, {0, 1}},
      {"rectangle dragged up and left", 200, 200, 100, 100, 0, {0, 1}},
      {"rectangle over every vertex", 20, 20, 600, 600, 0, {0, 1, 2}},
      {"lasso", 20, 20, 600, 600, 1, {2, 3}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = i == 2 || i == 3;
    o->Faces[1].flags = 1;
    o->Modified = 0;
    TabKeys[SHIFT] = r.shift;
    nLASSO = 5;
    Frame(r.x0, r.y0, 1);
    EXPECT_EQ(SELECTION_MAPPEREDIT, r.shift ? 2 : 1);
    EXPECT_EQ(nLASSO, 0);
    EXPECT_EQ(SelX, r.x0);
    TabKeys[SHIFT] = 0;
    Frame(r.x1, r.y1, 0);
    EXPECT_EQ(SELECTION_MAPPEREDIT, 0);
    EXPECT_EQ(Tagged(o), r.tags);
    const bool rectangle = !r.shift && (abs(r.x1 - r.x0) >= 3 || abs(r.y1 - r.y0) >= 3);
    EXPECT_EQ(o->Faces[1].flags, rectangle ? 0 : 1);
    // The frame's keyed step marks the object changed every frame.
    EXPECT_EQ(o->Modified, 1);
  }
}

// Presses by the box's corners: handles only on a box of 10 pixels or more.
TEST_F(MapperEdit, CornerHandlesNeedABoxOfTenPixels) {
  int* const none = nullptr;
  const struct {
    const char* name;
    float x1, y1;  // box from (200, 150)
    int x, y, right;
    int* flag;
  } rows[] = {
      {"left on the minimum", 300, 250, 201, 152, 0, &MAPPEREDIT_SCALEMIN},
      {"left on the maximum", 300, 250, 298, 250, 0, &MAPPEREDIT_SCALEMAX},
      {"right on the minimum", 300, 250, 200, 150, 1, &MAPPEREDIT_ROTATEMIN},
      {"right on the maximum", 300, 250, 302, 251, 1, &MAPPEREDIT_ROTATEMAX},
      {"left four pixels off", 300, 250, 204, 150, 0, &SELECTION_MAPPEREDIT},
      {"right inside", 300, 250, 250, 200, 1, &MOVING_MAPPING_MAPPEREDIT},
      {"right outside", 300, 250, 800, 700, 1, &MOVING_CAMERA_MAPPEREDIT},
      {"left outside", 300, 250, 800, 700, 0, none},
      {"small box, left on a corner", 206, 156, 200, 150, 0, &SELECTION_MAPPEREDIT},
      {"small box, right on a corner", 206, 156, 206, 156, 1, &MOVING_MAPPING_MAPPEREDIT},
      {"small box, right outside", 206, 156, 800, 700, 1, &MOVING_CAMERA_MAPPEREDIT},
  };
  int* const flags[] = {&MAPPEREDIT_SCALEMIN,  &MAPPEREDIT_SCALEMAX,       &MAPPEREDIT_ROTATEMIN,
                        &MAPPEREDIT_ROTATEMAX, &SELECTION_MAPPEREDIT,      &MOVING_MAPPING_MAPPEREDIT,
                        &MOVING_CAMERA_MAPPEREDIT};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ResetMode();
    MAPPEREDIT_MANIA = 1;
    mappereditmania[0] = mappereditmania[1] = 10;
    Box(200, 150, r.x1, r.y1);
    axMouse = r.x - 5, ayMouse = r.y;
    const int camera = Scene.CamXDep;
    Frame(r.x, r.y, !r.right, r.right);
    for (int* f : flags) EXPECT_EQ(*f, f == r.flag ? 1 : 0);
    // An orbit of 5 pixels, counted by the press and by the drag of the same frame.
    const bool orbit = r.flag == &MOVING_CAMERA_MAPPEREDIT;
    EXPECT_EQ(Scene.CamXDep - camera, orbit ? 40 : 0);
    if (orbit) {
      EXPECT_EQ(POS_XDEPYDEP, 11);
    }
    EXPECT_EQ(axMouse, r.x);
  }
}

// Corner drags from the box (110, 110)-(210, 210), which holds mappings
// (1, 1)-(2, 2): scaling from the maximum corner, turning by a quarter turn.
TEST_F(MapperEdit, CornerDragsScaleAndTurnTheEditedSelection) {
  struct Step {
    int x, y, shift;
  };
  const struct {
    const char* name;
    int right;
    std::vector<Step> steps;
    float u0, v0, u2, v2;
  } rows[] = {
      {"scale", 0, {{310, 260, 0}}, 1, 1, 3, 2.5f},
      {"uniform scale by the smaller factor", 0, {{310, 260, 1}}, 1, 1, 2.5f, 2.5f},
      {"Shift let go during the drag", 0, {{310, 260, 1}, {310, 260, 0}}, 1, 1, 3, 2.5f},
      {"quarter turn", 1, {{210, 110, 0}}, 1, 2, 2, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ExpectMap(0, 1, 1);
    Box(110, 110, 210, 210);
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 1;
    Frame(210, 210, !r.right, r.right);
    EXPECT_EQ(r.right ? MAPPEREDIT_ROTATEMAX : MAPPEREDIT_SCALEMAX, 1);
    for (const Step& s : r.steps) {
      TabKeys[SHIFT] = s.shift;
      Frame(s.x, s.y, !r.right, r.right);
    }
    ExpectMap(0, r.u0, r.v0);
    ExpectMap(2, r.u2, r.v2);
    ExpectMap(3, 3, 3);  // tagged, not edited
    TabKeys[SHIFT] = 0;
    Frame(r.steps.back().x, r.steps.back().y, 0, 0);
    EXPECT_EQ(MAPPEREDIT_SCALEMAX + MAPPEREDIT_ROTATEMAX, 0);
    const CVector2* saved = MapperEditSaved(o);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved[2].u, o->Vertices[2].Map.u);
    EXPECT_EQ(saved[2].v, o->Vertices[2].Map.v);
    // Back to the start for the next row.
    for (int i : {0, 2}) o->Vertices[i].Map = CVector2{(float)i / 2 + 1, (float)i / 2 + 1};
    MapperEditCommit(o);
  }
}

// A right drag inside the window moves the tagged vertices' mapping by the
// mouse's move: Shift u only (also with Control), Control v only, W snaps.
TEST_F(MapperEdit, RightDragMovesTheTaggedMapping) {
  const struct {
    const char* name;
    std::vector<int> keys;
    int dx, dy;
    float u0, v0, u2, v2;
  } rows[] = {
      {"free", {}, 10, 20, 0.4f, 0.7f, 0.5f, 0.9f},
      {"Shift", {SHIFT}, 10, 20, 0.4f, 0.5f, 0.5f, 0.7f},
      {"Control", {CONTROL}, 10, 20, 0.3f, 0.7f, 0.4f, 0.9f},
      {"Shift and Control", {SHIFT, CONTROL}, 10, 20, 0.4f, 0.5f, 0.5f, 0.7f},
      {"W", {W}, 0, 0, 76 / 256.0f, 0.5f, 0.4f - 0.3f + 76 / 256.0f, 0.7f},
      {"W with Shift", {W, SHIFT}, 0, 0, 0.3f, 0.5f, 0.4f, 0.7f},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    o->Vertices[0].Map = CVector2{0.3f, 0.5f};
    o->Vertices[2].Map = CVector2{0.4f, 0.7f};
    MapperEditCommit(o);
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = i == 0 || i == 2;
    for (int k : r.keys) TabKeys[k] = 1;
    axMouse = 300, ayMouse = 300;
    Frame(300, 300, 0, 1);
    EXPECT_EQ(MOVING_MAPPING_MAPPEREDIT, 1);
    Frame(300 + r.dx, 300 + r.dy, 0, 1);
    EXPECT_EQ(activated, 1);
    ExpectMap(0, r.u0, r.v0);
    ExpectMap(2, r.u2, r.v2);
    ExpectMap(1, 1.005f, 1);
    const CVector2* saved = MapperEditSaved(o);
    EXPECT_EQ(saved[0].u, o->Vertices[0].Map.u);
    EXPECT_EQ(saved[2].v, o->Vertices[2].Map.v);
    Frame(300 + r.dx, 300 + r.dy, 0, 0);
    EXPECT_EQ(MOVING_MAPPING_MAPPEREDIT, 0);
    for (int k : r.keys) TabKeys[k] = 0;
  }
}

// A left click in the 3D view, outside the window, in face mode: the current
// object's faces by the selection toggles, another object's face not at all.
TEST_F(MapperEdit, FacePicksInTheViewSelectAndLog) {
  EmptyEditorScene();
  Scene.Renderer = &Render;
  CObject3D* box = PlacedBox({0, 0, 10}, 2);
  AddWorld(box);
  AddWorld(PlacedBox({3, 0, 10}, 2));
  Scene.Focus = 0;
  Scene.FacesMode = 1;
  mappereditmania[0] = mappereditmania[1] = 2000;
  const struct {
    const char* name;
    int element, single, x, before;
    size_t selected;
    std::string first;  // the first log line, FACE for the face number
  } rows[] = {
      {"element", 1, 0, 512, 0, 12, "TAGS RESET"},
      {"coplanar side", 0, 0, 512, 0, 2, "TAGS RESET"},
      {"single face", 0, 1, 512, 0, 1, "TAG FACE"},
      {"single face cleared", 1, 1, 512, 1, 11, "UNTAG FACE"},
      {"another object", 1, 0, 682, 1, 12, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ScriptEditLogReset();
    // No picked face: the view drawing, which marks them each frame, does not run here.
    for (int i = 0; i < box->nFaces; ++i) box->Faces[i].tag2 = (short)r.before, box->Faces[i].tag3 = 0;
    TOGGLE_SELECTELEMENT = r.element, TOGGLE_SELECTSINGLEFACE = r.single;
    SELECTION = 1;
    yMouse = 384;
    Frame(r.x, 384, 1);
    EXPECT_EQ(activated, 1);
    EXPECT_EQ(SELECTION, 0);
    EXPECT_EQ(Selected(box).size(), r.selected);
    const std::vector<std::string> log = Log();
    if (r.first.empty()) {
      EXPECT_TRUE(log.empty());
      continue;
    }
    ASSERT_FALSE(log.empty());
    std::string first = r.first;
    const size_t at = first.find("FACE");
    if (at != std::string::npos) first.replace(at, 4, std::to_string(FACE));
    EXPECT_EQ(log[0], first);
    if (r.first == "TAGS RESET") {
      // The group's lines bring the same selection back.
      const std::set<int> made = Selected(box);
      for (int i = 0; i < box->nFaces; ++i) box->Faces[i].tag2 = 0;
      for (const std::string& line : log) script_command(line.c_str(), &Scene);
      EXPECT_EQ(Selected(box), made);
    }
  }
}

// A flat sheet of 640 faces picked as one coplanar side: a group of more than
// 499 faces is logged and replays.
TEST_F(MapperEdit, LargeGroupsAreLogged) {
  EmptyEditorScene();
  Scene.Renderer = &Render;
  std::vector<std::pair<float, float>> pixels;
  std::vector<std::vector<int>> faces;
  const int cols = 20, rows = 16;
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= cols; ++i) pixels.push_back({300.0f + 20 * i, 200.0f + 20 * j});
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) {
      const int a = j * (cols + 1) + i, b = a + 1, c = a + cols + 1, d = c + 1;
      faces.push_back({a, b, d});
      faces.push_back({a, d, c});
    }
  CObject3D* sheet = PixelMesh(pixels, faces);
  AddWorld(sheet);
  Scene.Focus = 0;
  Scene.FacesMode = 1;
  mappereditmania[0] = mappereditmania[1] = 2000;
  Frame(505, 385, 1);
  ASSERT_GE(FACE, 0);
  ASSERT_EQ(Selected(sheet).size(), 640u);
  const std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "TAGS RESET");
  for (int i = 0; i < sheet->nFaces; ++i) sheet->Faces[i].tag2 = 0;
  for (const std::string& line : log) script_command(line.c_str(), &Scene);
  EXPECT_EQ(Selected(sheet).size(), 640u);
}

// Five faces in a row, each sharing an edge with the next, and the closed cube.
TEST_F(MapperEdit, ConnectedPartsGrowAroundOtherTags) {
  CObject3D* strip = PixelMesh({{0, 0}, {10, 10}, {20, 0}, {30, 10}, {40, 0}, {50, 10}, {60, 0}},
                               {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}, {4, 3, 5}, {4, 5, 6}});
  CObject3D* cube = PlacedBox({0, 0, 10}, 2);
  AddWorld(strip);
  AddWorld(cube);
  const struct {
    const char* name;
    CObject3D* mesh;
    int face, byIndex;
    std::vector<int> before, after;
  } rows[] = {
      {"closed cube", cube, 5, 1, {}, std::vector<int>(12, 1)},
      {"stopped by another tag", strip, 0, 1, {0, 0, 2, 0, 0}, {1, 1, 2, 0, 0}},
      {"tags cleared by position", strip, 0, 0, {0, 0, 2, 0, 0}, {1, 1, 1, 1, 1}},
      {"earlier tags spread", strip, 4, 1, {1, 0, 2, 0, 0}, {1, 1, 2, 1, 1}},
      {"face past the end", strip, 5, 1, {0, 3, 0, 0, 0}, {0, 3, 0, 0, 0}},
      {"negative face", strip, -1, 0, {0, 3, 0, 0, 0}, {0, 3, 0, 0, 0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CObject3D* m = r.mesh;
    for (int i = 0; i < m->nFaces; ++i) m->Faces[i].tag = r.before.empty() ? 0 : r.before[i], m->Faces[i].tag3 = 7;
    TAGCLOSE(m, r.face, r.byIndex);
    for (int i = 0; i < m->nFaces; ++i) {
      EXPECT_EQ(m->Faces[i].tag, r.after[i]) << i;
      const bool valid = r.face >= 0 && r.face < m->nFaces;
      EXPECT_EQ(m->Faces[i].tag3, valid ? (i == r.face ? 1 : 0) : 7) << i;
    }
  }
  // The growth alone, over the neighbours in place.
  for (int i = 0; i < strip->nFaces; ++i) strip->Faces[i].tag = i == 1 ? 2 : 0;
  TagCloseToCloseFaces(strip, 2);
  const int grown[5] = {0, 2, 1, 1, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(strip->Faces[i].tag, grown[i]) << i;
}

// The coplanar group of a cube's face is its side; a marked face stops it.
TEST_F(MapperEdit, CoplanarGroupsMarkOneSide) {
  CObject3D* cube = PlacedBox({0, 0, 10}, 2);
  AddWorld(cube);
  cube->SetF012();
  for (int start = 0; start < cube->nFaces; ++start) {
    SCOPED_TRACE(start);
    for (int i = 0; i < cube->nFaces; ++i) cube->Faces[i].tag3 = 0;
    TagCoplanarFaces4(cube, start, start);
    const int partner = start ^ 1;
    for (int i = 0; i < cube->nFaces; ++i) EXPECT_EQ(cube->Faces[i].tag3, i == start || i == partner) << i;
  }
  for (int i = 0; i < cube->nFaces; ++i) cube->Faces[i].tag3 = i == 0;
  TagCoplanarFaces4(cube, 0, 0);
  EXPECT_EQ(cube->Faces[1].tag3, 0);
  TagCoplanarFaces4(cube, 99, 0);
  TagCoplanarFaces4(cube, 1, -1);
  EXPECT_EQ(cube->Faces[1].tag3, 0);
}

}  // namespace mapperedit_test
