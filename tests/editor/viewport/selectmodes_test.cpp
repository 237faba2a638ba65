// The vertex and face selection modes driven frame by frame: Space-drag shapes
// with the combining letters, the second object, Shift clicks, the face
// clicks, the continuous flood's edge rule, and the replay of what they log.
#include <math.h>

#include <string>
#include <vector>

#include "editor/core/undo/undo.h"  // Required for: ResetUndoAndEditLog()
#include "editor/selection/facecreation.h"
#include "editor/selection/information.h"
#include "editor/selection/lightplacement.h"
#include "editor/selection/recording.h"
#include "editor/selection/selectmodes.h"
#include "editor/selection/shapes.h"  // Required for: ShapeProject()
#include "editor/selection/shapesdraw.h"
#include "editor/state/editlog.h"
#include "editor/state/extra_drawing.h"
#include "editor/state/extra_input.h"
#include "editor/state/extra_modes.h"
#include "editor/state/extra_overlays.h"
#include "editor/state/messages.h"
#include "editor/text/shaderhost.h"
#include "editor/viewport/voidselection.h"
#include "editor/textcommands/textcommands.h"
#include "view_fixture.h"

namespace selectmodes_test {

using Lines = std::vector<std::string>;
using Marks = std::vector<int>;

enum { SPACE = 32, SHIFT = 329, SUPER = 332, ALT = 335, CTRL = 338 };

Lines Log() {
  Lines lines;
  for (int i = 0; i < nScriptEdit_Log; ++i) lines.push_back(ScriptEdit_Log[i]);
  return lines;
}

void Replay(const Lines& lines) {
  for (const std::string& line : lines) script_command(line.c_str(), &Scene);
}

Marks VertexTags(const CObject3D* o) {
  Marks m;
  for (int i = 0; i < o->nVertices; ++i) m.push_back(o->Vertices[i].tag);
  return m;
}
void SetVertexTags(CObject3D* o, const Marks& m) {
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = m[(size_t)i];
}
Marks Selected(const CObject3D* o) {
  Marks m;
  for (int i = 0; i < o->nFaces; ++i) m.push_back(o->Faces[i].tag2);
  return m;
}
void SetSelected(CObject3D* o, const Marks& m) {
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag2 = (short)m[(size_t)i];
}

void Hold(const std::vector<int>& keys, int value) {
  for (int k : keys) TabKeys[k] = value;
}

// Four separate triangles centred on (100 + 200 k, 100).
CObject3D* FourTriangles() {
  std::vector<std::pair<float, float>> at;
  std::vector<std::vector<int>> faces;
  for (int k = 0; k < 4; ++k) {
    const float cx = 100.0f + 200.0f * (float)k;
    at.insert(at.end(), {{cx - 20, 90}, {cx + 20, 90}, {cx, 120}});
    faces.push_back({3 * k, 3 * k + 1, 3 * k + 2});
  }
  return PixelMesh(at, faces);
}

class SelectModes : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ScriptEditLogReset();
    Reset();
  }
  void TearDown() override {
    ScriptEditLogReset();
    Reset();
    ViewTest::TearDown();
  }
  static void Reset() {
    LASTQ = FILTER_CULLING = nLASSO = 0;
    SELECTION_FACES_QUADSELECT = RADIUS_SELECT_TAG = starting_pob_selectvertex = 0;
    TOGGLE_SELECTELEMENT = TOGGLE_SELECTELEMENT_ADD = TOGGLE_SELECTSINGLEFACE = SELECTCONTINUOUSFACES = 0;
    MAPPEREDIT_MANIA = SELECT_OBJECT = 0;
    SelX = SelY = -1;
    edscript = 0;
    RADIUS_SELECT = 0.5f;
    str_Attention[0] = 0;
  }

  static void VertexFrame(bool down, int x, int y) {
    Bouton[0] = down ? 1 : 0;
    xMouse = x;
    yMouse = y;
    SelectVertex();
  }
  // A Space drag in the vertex mode, as the frame drives it.
  static void VertexDrag(int x0, int y0, int x1, int y1) {
    TabKeys[SPACE] = 1;
    VertexFrame(false, x0, y0);
    VertexFrame(true, x0, y0);
    VertexFrame(true, x1, y1);
    VertexFrame(false, x1, y1);
    TabKeys[SPACE] = 0;
    SELECTION = 0;
  }
  static void FaceFrame(bool down, int x, int y) {
    Bouton[0] = down ? 1 : 0;
    xMouse = x;
    yMouse = y;
    SelectFaces();
  }
  // A Space drag in the face mode held for `held` frames after the press.
  static void FaceDrag(int held, int x0, int y0, int x1, int y1) {
    TabKeys[SPACE] = 1;
    FaceFrame(true, x0, y0);
    for (int i = 0; i < held; ++i) FaceFrame(true, x1, y1);
    FaceFrame(false, x1, y1);
    TabKeys[SPACE] = 0;
  }
};

// Vertices 0 to 3 on row 100 at x 100 .. 400, and vertex 4 at (160, 60): the
// rectangle (150, 50)-(350, 150) holds 1, 2 and 4, its ellipse 1 and 2.
TEST_F(SelectModes, VertexShapesCombineByTheLettersAndReplayAsLogged) {
  const struct {
    const char* name;
    std::vector<int> keys;
    Marks before, after;
    Lines log;
  } rows[] = {
      {"plain", {}, {1, 0, 0, 1, 0}, {0, 1, 1, 0, 1}, {"CLEAR TAG VERTICES", "TAG 1 2 4"}},
      {"ellipse", {SUPER}, {1, 0, 0, 1, 0}, {0, 1, 1, 0, 0}, {"CLEAR TAG VERTICES", "TAG 1 2"}},
      {"add", {'d'}, {1, 0, 0, 0, 0}, {1, 1, 1, 0, 1}, {"TAG 0 1 2 4"}},
      {"subtract", {'C'}, {1, 1, 0, 1, 0}, {1, 0, 0, 1, 0}, {"CLEAR TAG VERTICES", "TAG 0 3"}},
      {"intersect", {'f'}, {0, 1, 0, 1, 1}, {0, 1, 0, 0, 1}, {"CLEAR TAG VERTICES", "TAG 1 4"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    CObject3D* o = PixelMesh({{100, 100}, {200, 100}, {300, 100}, {400, 100}, {160, 60}});
    AddWorld(o);
    Scene.Focus = Scene.FocusOld = 0;
    Scene.VertexTagsMode = 1;
    ScriptEditLogReset();
    SetVertexTags(o, r.before);
    Hold(r.keys, 1);
    VertexDrag(150, 50, 350, 150);
    EXPECT_EQ(VertexTags(o), r.after);
    EXPECT_EQ(Log(), r.log);
    // The letter's release ends the combination.
    Hold(r.keys, 0);
    VertexFrame(false, 350, 150);
    EXPECT_EQ(LASTQ, 0);
    for (int i = 0; i < o->nVertices; ++i) EXPECT_EQ(o->Vertices[i].flags, 0);

    SetVertexTags(o, r.before);
    Replay(r.log);
    EXPECT_EQ(VertexTags(o), r.after);
  }
}

TEST_F(SelectModes, SWithASecondObjectTagsBothAndLogsTheCurrentOne) {
  CObject3D* current = PixelMesh({{100, 100}, {200, 100}, {300, 100}});
  CObject3D* second = PixelMesh({{250, 100}, {600, 600}});
  AddWorld(current);
  AddWorld(second);
  Scene.Focus = 0;
  Scene.FocusOld = 1;
  Scene.VertexTagsMode = 1;
  TabKeys['s'] = 1;
  VertexDrag(150, 50, 350, 150);
  EXPECT_EQ(VertexTags(current), (Marks{0, 1, 1}));
  EXPECT_EQ(VertexTags(second), (Marks{1, 0}));
  EXPECT_EQ(Scene.Focus, 0);
  EXPECT_EQ(Log(), (Lines{"CLEAR TAG VERTICES", "TAG 1 2"}));
}

// SMALLFSC is 20.48 pixels: vertices 0 and 1 both lie within it of the click.
TEST_F(SelectModes, ShiftClickTogglesTheFirstVertexNearTheMouse) {
  CObject3D* o = PixelMesh({{100, 100}, {105, 100}, {500, 500}});
  AddWorld(o);
  Scene.VertexTagsMode = 1;
  const int clicks[][2] = {{103, 100}, {103, 100}, {300, 300}};
  const Marks expected[] = {{1, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  TabKeys[SHIFT] = 1;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    VertexFrame(true, clicks[k][0], clicks[k][1]);
    EXPECT_EQ(VertexTags(o), expected[k]);
    EXPECT_EQ(Bouton[0], k < 2 ? 0 : 1);
    ENTERMOVING = SELECTION = 0;
  }
  // The toggle is logged so that a replay gives the same tags.
  const Lines log = Log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1], "TAG 0");
  EXPECT_EQ(log[3], "TAG");
}

// A tube along y in front of the camera: rings of eight vertices at y = -0.5,
// 0 and 0.5, its faces outside.
CObject3D* Tube() {
  const int n = 8, rows = 3;
  CObject3D* o = new CObject3D;
  o->Init(n * rows, 2 * n * (rows - 1));
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < n; ++k) {
      const float a = 6.2831853f * (float)k / (float)n;
      o->Vertices[r * n + k].Stok = CVector{cosf(a), 0.5f * (float)(r - 1), 3 + sinf(a)};
    }
  int f = 0;
  for (int r = 0; r + 1 < rows; ++r)
    for (int k = 0; k < n; ++k) {
      const int a = r * n + k, b = r * n + (k + 1) % n, c = a + n, d = b + n;
      o->Faces[f++].Init(a, c, b);
      o->Faces[f++].Init(b, c, d);
    }
  o->SetFaces();
  o->SetF012();
  o->CalculateNormals(-1);
  o->Impostor = -1;
  return o;
}

// Shift and Control (or Option) clicked on a vertex add its ring to the
// selection; Shift, Command and D give the tagged faces vertices of their own.
TEST_F(SelectModes, RingClicksSelectTheRingAndTheSplitDetachesTheTaggedFaces) {
  const struct {
    const char* name;
    std::vector<int> keys;
  } rings[] = {{"ring", {SHIFT, SUPER}}, {"horizontal ring", {SHIFT, ALT}}};
  for (const auto& r : rings) {
    SCOPED_TRACE(r.name);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    CObject3D* o = Tube();
    AddWorld(o);
    Scene.Focus = 0;
    Scene.VertexTagsMode = 1;
    memset(TabKeys, 0, sizeof TabKeys);
    o->Calculate();
    float sx, sy;
    ShapeProject(o->Vertices[8 + 6].Calc, &sx, &sy);  // the middle ring, nearest the camera
    Hold(r.keys, 1);
    VertexFrame(true, (int)sx, (int)sy);
    Hold(r.keys, 0);
    EXPECT_STREQ(str_Attention, "");
    EXPECT_EQ(Bouton[0], 0) << "the click was used";
    int tagged = 0;
    for (int v = 0; v < o->nVertices; ++v) tagged += o->Vertices[v].tag != 0;
    if (r.keys[1] == SUPER) {
      EXPECT_EQ(tagged, 8) << "the middle ring";
      for (int k = 0; k < 8; ++k) EXPECT_NE(o->Vertices[8 + k].tag, 0) << k;
    } else {
      EXPECT_GT(tagged, 0) << "the walk along the steepest edge";
    }
  }
  // The split: the lower row of faces, whose corners are all tagged, detached.
  EmptyEditorScene();
  CObject3D* o = Tube();
  AddWorld(o);
  Scene.Focus = 0;
  Scene.VertexTagsMode = 1;
  for (int v = 0; v < 16; ++v) o->Vertices[v].tag = 1;
  memset(TabKeys, 0, sizeof TabKeys);
  Hold({SHIFT, CTRL, 'D'}, 1);
  VertexFrame(false, 10, 10);
  Hold({SHIFT, CTRL, 'D'}, 0);
  EXPECT_STREQ(str_Attention, "");
  ASSERT_NE(Scene.World[0], o) << "the result took the object's place";
  EXPECT_EQ(Scene.World[0]->nFaces, 32);
  EXPECT_GT(Scene.World[0]->nVertices, 24);
  EXPECT_EQ(LASTQ, 0);
}

TEST_F(SelectModes, RadiusStaysInItsRangeAndAltAloneHoldsTheBrush) {
  AddWorld(PixelMesh({{100, 100}}));
  Scene.VertexTagsMode = 1;
  const struct {
    int key;
    float from, to;
  } rows[] = {{'=', 31.995f, 32.0f}, {'-', 0.105f, 0.1f}, {'=', 1.0f, 1.1f}};
  for (const auto& r : rows) {
    RADIUS_SELECT = r.from;
    TabKeys[r.key] = 1;
    for (int i = 0; i < 10; ++i) VertexFrame(false, 0, 0);
    TabKeys[r.key] = 0;
    EXPECT_NEAR(RADIUS_SELECT, r.to, 1e-4f);
  }
  TabKeys[ALT] = 1;
  TabKeys[SPACE] = 0;
  VertexFrame(true, 10, 10);
  EXPECT_EQ(RADIUS_SELECT_TAG, 1);
  EXPECT_EQ(starting_pob_selectvertex, 1);
  EXPECT_EQ(SELECTVERTEX, 0);
  EXPECT_EQ(ENTERMOVING, 0);
  TabKeys[ALT] = 0;
  VertexFrame(false, 10, 10);
  EXPECT_EQ(RADIUS_SELECT_TAG, 0);
}

TEST_F(SelectModes, APlainDragTurnsTheCameraUnlessATransformHoldsTheMouse) {
  AddWorld(PixelMesh({{100, 100}}));
  Scene.VertexTagsMode = 1;
  const struct {
    int bend, gizmo, turn;
  } rows[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.bend * 2 + r.gizmo);
    GEOMETRY_BLENDING = r.bend;
    ACTIVATE_TRANSFORM = r.gizmo;
    Scene.CamXDep = Scene.CamYDep = 0;
    POS_XDEPYDEP = MegaBoutonGaucheReleased = 0;
    VertexFrame(true, 100, 100);
    EXPECT_EQ(ENTERMOVING, 1);
    EXPECT_EQ(PREVIOUS_CLICK, 10);
    VertexFrame(true, 110, 103);
    EXPECT_EQ(Scene.CamXDep, 40 * r.turn);
    EXPECT_EQ(Scene.CamYDep, 12 * r.turn);
    EXPECT_EQ(POS_XDEPYDEP, 12 * r.turn);
    EXPECT_EQ(MegaBoutonGaucheReleased, -20 * r.turn);
    EXPECT_EQ(PREVIOUS_CLICK, 10 - r.turn);
    VertexFrame(false, 110, 103);
    EXPECT_EQ(ENTERMOVING, 0);
    EXPECT_EQ(SELECTION, 1);
    EXPECT_EQ(SELECTVERTEX, 0);
    SELECTION = 0;
  }
  GEOMETRY_BLENDING = ACTIVATE_TRANSFORM = 0;
  EXPECT_TRUE(Log().empty());
}

// The rectangle (200, 50)-(600, 150) holds faces 1 and 2 of the four triangles.
TEST_F(SelectModes, FaceShapesCombineOrDropAndReplayAsLogged) {
  const struct {
    const char* name;
    std::vector<int> keys;
    int held;
    Marks before, after;
    Lines log;
  } rows[] = {
      {"plain", {}, 9, {1, 0, 0, 1}, {0, 1, 1, 0}, {"TAGS RESET", "TAG 1 2"}},
      {"add", {'D'}, 9, {1, 0, 0, 0}, {1, 1, 1, 0}, {"TAGS RESET", "TAG 0 1 2"}},
      {"remove", {'c'}, 12, {1, 1, 0, 0}, {1, 0, 0, 0}, {"TAGS RESET", "TAG 0"}},
      {"alt removes", {ALT}, 9, {1, 1, 1, 0}, {1, 0, 0, 0}, {"UNTAG 1 2"}},
      {"ellipse", {SUPER}, 9, {0, 0, 0, 0}, {0, 1, 1, 0}, {"TAGS RESET", "TAG 1 2"}},
      {"too short", {}, 8, {1, 0, 0, 0}, {1, 0, 0, 0}, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    CObject3D* o = FourTriangles();
    AddWorld(o);
    Scene.Focus = 0;
    Scene.FacesMode = 1;
    ScriptEditLogReset();
    SetSelected(o, r.before);
    o->Modified = 0;
    Hold(r.keys, 1);
    FaceDrag(r.held, 200, 50, 600, 150);
    Hold(r.keys, 0);
    EXPECT_EQ(SELECTION_FACES_QUADSELECT, 0);
    EXPECT_EQ(Selected(o), r.after);
    EXPECT_EQ(Log(), r.log);
    EXPECT_EQ(o->Modified, r.log.empty() ? 0 : 1);
    for (int i = 0; i < o->nVertices; ++i) EXPECT_EQ(o->Vertices[i].tag, 0);

    SetSelected(o, r.before);
    Replay(r.log);
    EXPECT_EQ(Selected(o), r.after);
  }
}

// Two triangles on the edge A-B, the second turned about it so that the
// cosine of their normals is c; its free corner lies on the negative side of
// the first's plane when `up`.
CObject3D* Hinge(float c, bool up) {
  const float sn = (up ? 1.0f : -1.0f) * sqrtf(1 - c * c);
  CObject3D* o = new CObject3D;
  o->Init(4, 2);
  o->Vertices[0].Stok = CVector{0, 0, 0};
  o->Vertices[1].Stok = CVector{1, 0, 0};
  o->Vertices[2].Stok = CVector{0.5f, -1, 0};
  o->Vertices[3].Stok = CVector{0.5f, c, sn};
  o->Faces[0].Init(0, 1, 2);
  o->Faces[1].Init(1, 0, 3);
  o->Faces[0].Norm = CVector{0, 0, -1};
  o->Faces[1].Norm = CVector{0, sn, -c};
  for (int f = 0; f < 2; ++f) o->Faces[f].f01 = o->Faces[f].f12 = o->Faces[f].f20 = -1;
  o->Faces[0].f01 = 1;
  o->Faces[1].f01 = 0;
  o->Impostor = -1;
  return o;
}

TEST_F(SelectModes, TheFloodCrossesFlatEdgesAndStopsAtSharpOnes) {
  const struct {
    float cosine;
    bool up;
    float sign;
    bool stops;
  } rows[] = {
      {0.99f, true, 1, false}, {0.99f, false, 1, false}, {0.91f, false, 1, false},  // above 0.9
      {0.9f, true, 1, false},  {0.9f, false, 1, true},                              // 0.9 is a bend
      {0.7f, true, 1, false},  {0.7f, false, 1, true},   {0.7f, false, -1, false}, {0.7f, true, -1, true},
      {0.5f, true, 1, true},   {0.3f, true, 1, true},    {0.3f, false, -1, true},  // 0.5 or below
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.cosine);
    SCOPED_TRACE(r.up);
    SCOPED_TRACE(r.sign);
    CObject3D* o = Hinge(r.cosine, r.up);
    const CVector n = o->Faces[0].Norm;
    EXPECT_EQ(Concav(o, 0, 0, 1, r.sign, n, 0), r.stops);
    o->Faces[0].tag = o->Faces[1].tag = 1;
    CVector d{0, 0, 1};
    selectTaggedFaces(o, 0, d, r.sign);
    EXPECT_EQ(FloodMarks()[0], 1);
    EXPECT_EQ(FloodMarks()[1], r.stops ? 0 : 1);
    EXPECT_EQ(o->Faces[0].tag, 0);
    EXPECT_EQ(o->Faces[1].tag, r.stops ? 1 : 0);
    // A face that does not hold the edge reversed is never entered.
    o->Faces[1].Init(0, 1, 3);
    EXPECT_TRUE(Concav(o, 0, 0, 1, r.sign, n, 0));
    o->Free();
    delete o;
  }
}

// Faces 0 and 1 share an edge, face 2 stands apart; the rectangle holds all
// three and its centre (300, 100) lies on face 0.
TEST_F(SelectModes, TheContinuousShapeKeepsTheRegionUnderItsCentre) {
  CObject3D* o = PixelMesh({{250, 80}, {350, 80}, {300, 130}, {300, 50}, {440, 90}, {480, 90}, {460, 120}},
                           {{0, 1, 2}, {1, 0, 3}, {4, 5, 6}});
  AddWorld(o);
  Scene.FacesMode = 1;
  const int continuous[] = {0, 1};
  const Marks want[] = {{1, 1, 1}, {1, 1, 0}};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    SELECTCONTINUOUSFACES = continuous[k];
    FaceDrag(9, 100, 40, 500, 160);
    EXPECT_EQ(Selected(o), want[k]);
  }
  EXPECT_EQ(Log().back(), "TAG 0 1");
}

class FaceClicks : public SelectModes {
 protected:
  CObject3D* box = nullptr;
  int front[2] = {-1, -1};  // the two faces of the side facing the camera
  void SetUp() override {
    SelectModes::SetUp();
    box = PlacedBox({0, 0, 5}, 2);
    box->SetF012();
    AddWorld(box);
    Scene.Focus = 0;
    Scene.FacesMode = 1;
    int k = 0;
    box->Calculate();
    for (int i = 0; i < box->nFaces && k < 2; ++i)
      if (box->Faces[i].NormCalc.z < -0.99f) front[k++] = i;
    // Every corner on bone 7 but those of the front side, on bone 5.
    for (int i = 0; i < box->nVertices; ++i) SetVertexBone(box->Vertices[i], 0, 7);
    for (int f : front)
      for (int v : {box->Faces[f].v0, box->Faces[f].v1, box->Faces[f].v2}) SetVertexBone(box->Vertices[v], 0, 5);
  }
  bool Click() {
    xMouse = 512;
    yMouse = 384;
    SELECTION_FACES_QUADSELECT = 0;
    return SelectFaces2();
  }
  Marks Pivot5() const {
    Marks m;
    for (int i = 0; i < box->nFaces; ++i) m.push_back(OnPivot(box, i, 5) ? 1 : 0);
    return m;
  }
};

TEST_F(FaceClicks, ACoplanarClickSelectsOneSideOfTheBox) {
  ASSERT_GE(front[1], 0);
  SetSelected(box, Marks((size_t)box->nFaces, 1));
  EXPECT_TRUE(Click());
  Marks want((size_t)box->nFaces, 0);
  want[(size_t)front[0]] = want[(size_t)front[1]] = 1;
  EXPECT_EQ(Selected(box), want);
  const Lines log = Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "TAGS RESET");
  Replay(log);
  EXPECT_EQ(Selected(box), want);
}

TEST_F(FaceClicks, SingleFaceAndPivotClicksLogWhatTheyChange) {
  const struct {
    const char* name;
    int element, single, nodes;
    std::vector<int> keys;
    bool result;
    int before;   // every face's selection before
    bool pivot;   // the pivot's faces are selected (else the face clicked alone changes)
    int value;
  } rows[] = {
      {"single", 0, 1, 0, {}, true, 0, false, 1},
      {"single, space", 0, 1, 0, {SPACE}, true, 1, false, 0},
      {"element and single", 1, 1, 0, {}, true, 0, false, 1},
      {"element and single, space", 1, 1, 0, {SPACE}, true, 1, false, 0},
      {"command", 0, 0, 0, {CTRL}, false, 0, true, 1},
      {"single, super with nodes", 0, 1, 2, {SUPER}, true, 0, true, 1},
      {"single, super with nodes, space", 0, 1, 2, {SUPER, SPACE}, true, 1, true, 0},
      {"single, super without nodes", 0, 1, 0, {SUPER}, true, 0, false, 1},
  };
  // The front side's corners touch every face but the back side's two.
  int onPivot = 0;
  for (int m : Pivot5()) onPivot += m;
  EXPECT_EQ(onPivot, box->nFaces - 2);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ScriptEditLogReset();
    memset(TabKeys, 0, sizeof TabKeys);
    TOGGLE_SELECTELEMENT = r.element;
    TOGGLE_SELECTSINGLEFACE = r.single;
    Scene.WorldNodesCount[0] = (short)r.nodes;
    SetSelected(box, Marks((size_t)box->nFaces, r.before));
    Hold(r.keys, 1);
    EXPECT_EQ(Click(), r.result);
    Hold(r.keys, 0);
    ASSERT_GE(FACE, 0);
    Marks want((size_t)box->nFaces, r.before);
    if (r.pivot) {
      want = Pivot5();
      for (int& m : want) m *= r.value;
    } else {
      want[(size_t)FACE] = r.value;
    }
    EXPECT_EQ(Selected(box), want);
    SetSelected(box, Marks((size_t)box->nFaces, r.before));
    Replay(Log());
    EXPECT_EQ(Selected(box), want);
  }
  Scene.WorldNodesCount[0] = 0;
}

// The closed box is one part: every face is reached.
TEST_F(FaceClicks, ElementClicksSelectThePartAndLogWhatReplaysIt) {
  const int n = box->nFaces;
  const struct {
    const char* name;
    int adding;
    std::vector<int> keys;
    int before;
    bool pivot;  // only the pivot's faces change
    int value;
    const char* first;  // the first line ("" none), then the line naming the part
    const char* part;
  } rows[] = {
      {"adding", 1, {}, 0, false, 1, "", "TAGCLOSE"},
      {"replacing", 0, {}, 1, false, 1, "TAGS RESET", "TAGCLOSE"},
      {"x held", 1, {'x'}, 0, false, 1, "", "FULLTAGCLOSE"},
      {"space removes", 1, {SPACE}, 1, false, 0, "", "UNTAG"},
      {"alt, the pivot's faces", 1, {ALT}, 0, true, 1, "", "TAG"},
      {"alt replacing, space", 0, {ALT, SPACE}, 1, true, 0, "TAGS RESET", "UNTAG"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ScriptEditLogReset();
    memset(TabKeys, 0, sizeof TabKeys);
    TOGGLE_SELECTELEMENT = 1;
    TOGGLE_SELECTSINGLEFACE = 0;
    TOGGLE_SELECTELEMENT_ADD = r.adding;
    for (int i = 0; i < n; ++i) box->Faces[i].tag = 0;
    SetSelected(box, Marks((size_t)n, r.before));
    Hold(r.keys, 1);
    EXPECT_TRUE(Click());
    Hold(r.keys, 0);
    Marks want((size_t)n, r.value);
    if (r.pivot)
      for (int i = 0; i < n; ++i) want[(size_t)i] = Pivot5()[(size_t)i] ? r.value : r.adding ? r.before : 0;
    EXPECT_EQ(Selected(box), want);
    const Lines log = Log();
    ASSERT_EQ(log.size(), r.first[0] ? 2u : 1u);
    EXPECT_EQ(log.size() == 2 ? log[0] : "", r.first);
    EXPECT_EQ(log.back().substr(0, strlen(r.part) + 1), std::string(r.part) + " ");
    for (int i = 0; i < n; ++i) box->Faces[i].tag = 0;
    SetSelected(box, Marks((size_t)n, r.before));
    Replay(log);
    EXPECT_EQ(Selected(box), want);
  }
}

TEST_F(FaceClicks, WShowsThePivotOncePerPress) {
  TabKeys['W'] = 1;
  WAIT_TOOLTIP = 0;
  FACE = front[0];
  Click();
  EXPECT_EQ(TabKeys['W'], 0);
  EXPECT_EQ(WAIT_TOOLTIP, 50);
  EXPECT_EQ(FacePivot(box, front[0]), 5);
}

TEST_F(FaceClicks, AClickOnNothingOrAnotherObjectIsNotUsed) {
  xMouse = 5;
  yMouse = 5;
  EXPECT_FALSE(SelectFaces2());
  Scene.Focus = 3;  // no such object
  EXPECT_FALSE(Click());
  Scene.Focus = 0;
  SELECTION_FACES_QUADSELECT = 4;  // a shape under way, the mouse off its press point
  SelX = SelY = 0;
  xMouse = 512;
  yMouse = 384;
  EXPECT_FALSE(SelectFaces2());
  EXPECT_TRUE(Log().empty());
}

TEST_F(SelectModes, TheBoxAxisLeavesFaceTagsAndBrushMarksAsTheyWere) {
  CObject3D* o = FourTriangles();
  AddWorld(o);
  TagCloseToCloseFacesVertexSelect(o, 0, 0.01f, 1);
  ASSERT_EQ(BrushVisibleCount(), o->nVertices);
  Marks faceTags = {3, 0, 1, 0}, visible;
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = faceTags[(size_t)i];
  for (int i = 0; i < o->nVertices; ++i) BrushVisible()[i] = (unsigned char)(i % 3 == 1), visible.push_back(i % 3 == 1);
  o->Vertices[4].tag = o->Vertices[9].tag = 1;
  const CVector a = getAxeSelected(o);
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(a.y, 0);
  EXPECT_EQ(a.z, 0);
  for (int i = 0; i < o->nFaces; ++i) EXPECT_EQ(o->Faces[i].tag, faceTags[(size_t)i]);
  for (int i = 0; i < o->nVertices; ++i) EXPECT_EQ(BrushVisible()[i], visible[(size_t)i]);
}

}  // namespace selectmodes_test

namespace selectmodes_test {

// A run of the view's selections and edits, each logging its lines, then the
// log replayed on the starting scene: the saved files agree byte for byte, and
// so do the selections.
TEST_F(SelectModes, AScriptedRunReplaysFromItsLogToTheSameScene) {
  TempDir dir;
  auto build = [] {
    EmptyEditorScene();
    Scene.Renderer = &Render;
    ResetUndoAndEditLog();
    Render.lightCount = Scene.nbLights = 0;
    SelectedLight = -1;
    TOGGLE_SELECTELEMENT = TOGGLE_SELECTSINGLEFACE = 0;
    CObject3D* box = PlacedBox({0, 0, 5}, 2);  // its front side round the view's centre
    box->SetF012();
    AddWorld(box);
    AddWorld(PixelMesh({{100, 600}, {200, 600}, {150, 660}}, {{0, 1, 2}}));
    Scene.Focus = 0;
    Scene.FocusOld = 1;
  };
  struct Result {
    std::vector<unsigned char> file;
    std::vector<Marks> tags, faces;
    int focus, light;
  };
  // The faces' `tag` is the tools' work mark (a face shape leaves its marks,
  // which its "TAG" lines do not replay): it is cleared before each save.
  auto result = [&](const char* name) {
    Result r;
    for (int i = 0; i < Scene.nbWorld; ++i)
      for (int f = 0; f < Scene.World[i]->nFaces; ++f) Scene.World[i]->Faces[f].tag = 0;
    r.file = SavedScene(dir, name);
    for (int i = 0; i < Scene.nbWorld; ++i) {
      r.tags.push_back(VertexTags(Scene.World[i]));
      r.faces.push_back(Selected(Scene.World[i]));
    }
    r.focus = Scene.Focus;
    r.light = SelectedLight;
    return r;
  };
  // What a mode command does to the scene and the log.
  auto mode = [](const char* line) {
    script_command(line, &Scene);
    ADDSCRIPT(line);
  };
  auto click = [] {
    xMouse = 560;
    yMouse = 420;
    SELECTION_FACES_QUADSELECT = 0;
    SelectFaces2();
  };

  build();
  const Result start = result("s0.qel");
  mode("VERTICES SELECT");
  VertexDrag(600, 250, 700, 350);  // the front side's top right corner
  mode("FACES SELECT");            // the faces round it, from the tagged corner
  FaceDrag(9, 400, 300, 620, 460);
  TOGGLE_SELECTSINGLEFACE = 1;
  click();
  TabKeys[SPACE] = 1;
  click();  // the same face with Space: cleared
  TabKeys[SPACE] = 0;
  TOGGLE_SELECTSINGLEFACE = 0;
  TOGGLE_SELECTELEMENT = 1;
  click();
  TOGGLE_SELECTELEMENT = 0;
  click();  // the coplanar side
  mode("FACES SELECT");
  ModifySelectedWOEnv(true);
  FACE = 0;
  Pointer = CVector{0.5f, 0.25f, 4};
  AddLight();
  const int picks[3] = {0, 1, ~0};
  ASSERT_TRUE(CreateFaceFromPicks(picks));
  SelectedLight = 0;
  SaveCommandSelectLight(-1, 0);
  ModifySelectedWOAttributes(1);
  Scene.FocusOld = Scene.Focus;  // as a click on another object sets them
  Scene.Focus = 1;
  SaveCommandSelected(0, 1);
  const Result run = result("s1.qel");
  const Lines log = Log();
  for (const char* kind : {"CLEAR TAG VERTICES", "TAG", "UNTAG", "TAGS RESET", "TAGCLOSE", "ENV", "ADDLIGHT",
                           "CREATEFACE", "SELECTLIGHT", "ATTR", "SELECTED"}) {
    bool seen = false;
    for (const std::string& l : log) seen = seen || l.compare(0, strlen(kind) + 1, std::string(kind) + " ") == 0 || l == kind;
    EXPECT_TRUE(seen) << kind;
  }
  EXPECT_NE(run.file, start.file);

  build();
  Replay(log);
  const Result again = result("s2.qel");
  EXPECT_TRUE(again.file == run.file);  // byte for byte
  EXPECT_EQ(again.tags, run.tags);
  EXPECT_EQ(again.faces, run.faces);
  EXPECT_EQ(again.focus, run.focus);
  EXPECT_EQ(again.light, run.light);
  ResetUndoAndEditLog();
  Render.lightCount = Scene.nbLights = 0;
  SelectedLight = -1;
}

}  // namespace selectmodes_test
