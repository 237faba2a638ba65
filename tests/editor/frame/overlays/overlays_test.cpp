// The view's overlays read back from what they drew: the measure line and its
// label, the spray cursor, the bend and taper hints, the vertex hover, the
// selection-shape labels, the debug warning and the last-action hint.
#include "editor/frame/overlays.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "editor/core/undo/undo.h"
#include "editor/state/capture.h"
#include "editor/state/extra_overlays.h"
#include "editor/state/interface.h"
#include "editor/state/modes.h"
#include "editor/state/view.h"
#include "editor/text/shaderhost.h"
#include "editor/viewport/points.h"
#include "foundation/globals.h"
#include "frame_fixture.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "platform/duzod/input.h"
#include "scene/bonetools.h"
#include "scene/qel.h"
#include "scene/savestate.h"

namespace {

// The camera 10 units in front of the origin, looking along +z: the origin is
// at the view's centre (320, 240).
class Overlays : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    CMatrix view;
    view.Id();
    view.View(CVector{0, 0, -10}, CVector{0, 0, 1}, 0);
    Render.SetProjection(VIEW_W, VIEW_H);
    Render.LoadViewMatrix(view);
    Render.LoadWorldMatrixId();
  }
  void TearDown() override {
    for (int i = 0; i < Scene.nbWorld; ++i) Release(Scene.World[i]), Scene.World[i] = nullptr;
    for (int i = 0; i < Scene.nbAdded; ++i) Release(Scene.Added[i]), Scene.Added[i] = nullptr;
    for (CTree*& t : Scene.WorldTrees) t = nullptr;
    Scene.nbWorld = Scene.nbAdded = 0;
    Scene.Focus = Scene.FocusOld = -1;
    Scene.SuperRendu = 0;
    ToggleMeasure = 0;
    params_icons_family = 0;
    SPRAY_MANIA = MOVING_SUBWINDOWS = 0;
    MAINTAIN_SPRAY_MANIA_X = MAINTAIN_SPRAY_MANIA_Y = -1;
    GEOMETRY_BLENDING = GEOMETRY_TAPING = 0;
    SELECTVERTEX = SELECTION_FACES_QUADSELECT = 0;
    SELECTION_ALPHA_QUADSELECT = -1;
    TOGGLE_ADDED = ANIM = 0;
    SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG = 0;
    SAVE_ANIM_DIRECTX_RENDERING = TABCOMMAND = 0;
    edscript = 0;
    str_flyvertices[0] = 0;
    SMALLFSC = 0.02f * 1024;
    FreeUndo();
    FrameTest::TearDown();
  }
  static void Release(CObject3D* o) {
    if (!o) return;
    o->Free();
    delete o;
  }
  static CVector Screen(const CVector& p) { return Render.Project(p); }
};

// ---- Measure line ---------------------------------------------------------

TEST_F(Overlays, MeasureLineInTheThemeColour) {
  const struct {
    int theme;
    float r, g, b;
  } kThemes[] = {{0, 1.0f, 0.4f, 0.0f},
                 {1, 0.4f, 0.8f, 0.0f},
                 {2, 0.8f, 0.4f, 0.8f},
                 {3, 0.5f, 0.5f, 0.5f},
                 {9, 0.5f, 0.5f, 0.5f}};
  MeasureA = CVector{0, 0, 0}, MeasureB = CVector{3, 4, 0};
  const CVector A = Screen(MeasureA), B = Screen(MeasureB);
  EXPECT_NEAR(A.x, 320, 1e-3);
  EXPECT_NEAR(A.y, 240, 1e-3);
  // A world matrix in force does not move the line: the points are projected without it.
  CMatrix moved;
  moved.Id();
  moved.Translation(5, 5, 5);
  Render.LoadWorldMatrix(moved);
  TabKeys['b'] = 1;
  for (const auto& t : kThemes) {
    params_icons_family = t.theme;
    ToggleMeasure = 2;
    SeenQuads().clear();
    DrawMeasureLine();
    // Five black shadow segments, then five in the theme colour: a line three pixels thick.
    const float kEnds[10][4] = {{3, 2, 1, 2},  {3, 2, 1, 2},  {2, 1, 2, 1},   {2, 3, 2, 3}, {2, 2, 2, 2},
                                {1, 0, -1, 0}, {1, 0, -1, 0}, {0, -1, 0, -1}, {0, 1, 0, 1}, {0, 0, 0, 0}};
    for (int k = 0; k < 10; ++k) {
      const Line2D l = LineAt(k);
      EXPECT_NEAR(l.x1, A.x + kEnds[k][0], 1e-3) << k;
      EXPECT_NEAR(l.y1, A.y + kEnds[k][1], 1e-3) << k;
      EXPECT_NEAR(l.x2, B.x + kEnds[k][2], 1e-3) << k;
      EXPECT_NEAR(l.y2, B.y + kEnds[k][3], 1e-3) << k;
      const float r = k < 5 ? 0 : t.r, g = k < 5 ? 0 : t.g, b = k < 5 ? 0 : t.b;
      EXPECT_FLOAT_EQ(l.r, r) << t.theme << " " << k;
      EXPECT_FLOAT_EQ(l.g, g);
      EXPECT_FLOAT_EQ(l.b, b);
    }
    // The label: the distance at A, scale 0.45, in the theme colour.
    ASSERT_FALSE(SeenQuads().empty());
    EXPECT_EQ(GlyphText(SeenQuads(), 0.45f), "5.000");
    EXPECT_NEAR(SeenQuads()[0].x, A.x, 1.0f);
    EXPECT_FLOAT_EQ(SeenQuads()[0].r, t.r) << t.theme;
    EXPECT_FLOAT_EQ(SeenQuads()[0].g, t.g);
    EXPECT_FLOAT_EQ(SeenQuads()[0].b, t.b);
  }
  EXPECT_EQ(DuzodCountApplied("MTLDrawPrimitivesLines"), 5) << "one batch of lines a theme";
}

TEST_F(Overlays, ReleasingBClearsTheMeasure) {
  MeasureA = CVector{0, 0, 0}, MeasureB = CVector{1, 0, 0};
  const struct {
    int b, B, before, after;
    bool drawn;
  } kCases[] = {
      {0, 0, 2, 0, false},  // neither key: cleared, even though B was never pressed
      {0, 0, 1, 0, false},  // cleared after the first point too
      {1, 0, 2, 2, true},   // b alone
      {0, 1, 2, 2, true},   // B alone
      {1, 0, 1, 1, false},  // one point only
  };
  for (const auto& c : kCases) {
    TabKeys['b'] = c.b, TabKeys['B'] = c.B;
    ToggleMeasure = c.before;
    SeenQuads().clear();
    DrawMeasureLine();
    Render.Flush();
    EXPECT_EQ(ToggleMeasure, c.after) << c.b << c.B << c.before;
    EXPECT_EQ(!SeenQuads().empty(), c.drawn) << c.b << c.B << c.before;
  }
}

// ---- Spray cursor ---------------------------------------------------------

TEST_F(Overlays, SprayCursorWithAndWithoutAnchor) {
  SPRAY_MANIA = 1;
  xMouse = 200, yMouse = 150;
  MAINTAIN_SPRAY_MANIA_X = 100, MAINTAIN_SPRAY_MANIA_Y = 80;
  DrawSprayCursor();
  const std::vector<std::pair<int, int>> kStates = {{4, 1}, {4, 5}, {1, 0}, {6, 18}, {21, 264}, {21, 128}};
  ASSERT_GE(SeenParams().size(), kStates.size());
  const std::vector<std::pair<int, int>> first(SeenParams().begin(), SeenParams().begin() + 6);
  EXPECT_EQ(first, kStates);
  const float sx = Render.screen.m[12], sy = Render.screen.m[13];
  const struct {
    float x0, y0, x1, y1, r, g, b, a;
  } kQuads[] = {{76, 56, 124, 104, 1, 0, 0, 0.5f}, {184, 134, 216, 166, 1, 1, 0, 0.5f}};
  for (int q = 0; q < 2; ++q) {
    const Vertex top = At(Render.quads, 4 * q), bottom = At(Render.quads, 4 * q + 2);
    EXPECT_FLOAT_EQ(top.x + sx, kQuads[q].x0) << q;
    EXPECT_FLOAT_EQ(top.y + sy, kQuads[q].y0) << q;
    EXPECT_FLOAT_EQ(bottom.x + sx, kQuads[q].x1) << q;
    EXPECT_FLOAT_EQ(bottom.y + sy, kQuads[q].y1) << q;
    EXPECT_FLOAT_EQ(top.r, kQuads[q].r);
    EXPECT_FLOAT_EQ(top.g, kQuads[q].g);
    EXPECT_FLOAT_EQ(top.b, kQuads[q].b);
    EXPECT_FLOAT_EQ(top.a, kQuads[q].a);
    EXPECT_FLOAT_EQ(bottom.u, 1);
  }
  const DuzodCall* draw = DuzodFindCall("MTLDrawPrimitives", 0);
  ASSERT_NE(draw, nullptr);
  EXPECT_EQ(draw->ints[0], 12) << "two quads in one batch";
  // Without an anchor only the mouse's quad; while a window moves nothing.
  DuzodClearLog();
  MAINTAIN_SPRAY_MANIA_X = -1;
  DrawSprayCursor();
  ASSERT_NE(DuzodFindCall("MTLDrawPrimitives", 0), nullptr);
  EXPECT_EQ(DuzodFindCall("MTLDrawPrimitives", 0)->ints[0], 6);
  DuzodClearLog();
  MOVING_SUBWINDOWS = 1;
  DrawSprayCursor();
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 0);
}

// ---- Bend and taper hints -------------------------------------------------

TEST_F(Overlays, TaperRingAtTheBoxEndAndScreenHints) {
  CObject3D* o = new CObject3D;
  o->Cube(2, 4, 6);
  o->Coo = CVector{1, 2, 3};
  o->Radius = 1.5f;
  Scene.World[Scene.nbWorld++] = o;
  Scene.Focus = 0;
  xMouse = 100, yMouse = 100;
  // The cube's box around (1, 2, 3): half sides 1, 2 and 3 (as the cube builder lays them).
  o->Calculate();
  CVector lo = {1e7f, 1e7f, 1e7f}, hi = {-1e7f, -1e7f, -1e7f};
  for (int v = 0; v < o->nVertices; ++v) {
    const CVector& p = o->Vertices[v].Calc;
    lo = CVector{fminf(lo.x, p.x), fminf(lo.y, p.y), fminf(lo.z, p.z)};
    hi = CVector{fmaxf(hi.x, p.x), fmaxf(hi.y, p.y), fmaxf(hi.z, p.z)};
  }
  const struct {
    int taper;
    int axis;  // 0 x, 1 y, 2 z: the coordinate the ring lies at
    bool atMinimum;
  } kCases[] = {{1, 0, true}, {-1, 0, false}, {2, 1, true}, {-2, 1, false}, {3, 2, true}, {-3, 2, false}};
  for (const auto& c : kCases) {
    GEOMETRY_TAPING = c.taper;
    DuzodClearLog();
    DrawBendTaperHints();
    // The ring's 32 segments went out in one batch of lines, from the batch's start.
    const DuzodCall* lines = DuzodFindCall("MTLDrawPrimitivesLines", 0);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->ints[0], 64) << c.taper;
    const float level = c.atMinimum ? (&lo.x)[c.axis] : (&hi.x)[c.axis];
    for (int k = 0; k < 64; ++k) {
      const Vertex v = At(Render.lines3D, k);
      const float p[3] = {v.x, v.y, v.z}, centre[3] = {1, 2, 3};
      EXPECT_FLOAT_EQ(p[c.axis], level) << c.taper << " " << k;
      float r2 = 0;
      for (int a = 0; a < 3; ++a)
        if (a != c.axis) r2 += (p[a] - centre[a]) * (p[a] - centre[a]);
      EXPECT_NEAR(sqrtf(r2), 1.5f, 1e-4) << c.taper << " " << k;
      EXPECT_FLOAT_EQ(v.r, 1);
      EXPECT_FLOAT_EQ(v.g, 0);
    }
    // Three yellow triangles and a red one.
    EXPECT_EQ(DuzodCountApplied("MTLDrawPrimitives"), 4) << c.taper;
  }
  // The last one: red at alpha 0.1 from 1.2 times the view's centre.
  const Vertex first = At(Render.immediateQuad, 0);
  EXPECT_FLOAT_EQ(first.x + Render.screen.m[12], 1.2f * 320);
  EXPECT_FLOAT_EQ(first.y + Render.screen.m[13], 1.2f * 240);
  EXPECT_FLOAT_EQ(first.r, 1);
  EXPECT_FLOAT_EQ(first.g, 0);
  EXPECT_FLOAT_EQ(first.a, 0.1f);
}

TEST_F(Overlays, BendHintsInTheOtherAxesColours) {
  CObject3D* o = new CObject3D;
  o->Cube(1, 1, 1);
  Scene.World[Scene.nbWorld++] = o;
  Scene.Focus = 0;
  xMouse = 100, yMouse = 100;
  // The second triangle of each bend axis takes the last of the two other axes' colours.
  const struct {
    int bend;
    float r, g, b;
  } kCases[] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 1, 0}, {-3, 0, 1, 0}};
  for (const auto& c : kCases) {
    GEOMETRY_BLENDING = c.bend;
    DuzodClearLog();
    const int lines = Render.lines3DCount;
    DrawBendTaperHints();
    EXPECT_EQ(Render.lines3DCount, lines) << "no ring without taper";
    EXPECT_EQ(DuzodCountApplied("MTLDrawPrimitives"), 2) << c.bend;
    const Vertex v = At(Render.immediateQuad, 0);
    EXPECT_FLOAT_EQ(v.x + Render.screen.m[12], 320) << "from the view's centre";
    EXPECT_FLOAT_EQ(v.r, c.r) << c.bend;
    EXPECT_FLOAT_EQ(v.g, c.g) << c.bend;
    EXPECT_FLOAT_EQ(v.b, c.b) << c.bend;
    EXPECT_FLOAT_EQ(v.a, 0.2f);
  }
  // Nothing with the mouse off the view, or without a current object.
  DuzodClearLog();
  xMouse = 0;
  DrawBendTaperHints();
  xMouse = 100;
  Scene.Focus = 1;
  DrawBendTaperHints();
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 0);
}

// ---- Vertex hover ---------------------------------------------------------

// Three vertices at the screen points (320, 240), (330, 240) and (336, 240).
CObject3D* ThreeVertices() {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  const CVector kAt[3] = {{0, 0, 0}, {0.3f, 0, 0}, {0.48f, 0, 0}};
  for (int k = 0; k < 3; ++k) o->Vertices[k].Stok = kAt[k];
  o->Faces[0].Init(0, 1, 2);
  return o;
}

TEST_F(Overlays, HoverMarksTheFirstVertexWithinTheRadius) {
  CObject3D* o = ThreeVertices();
  Scene.World[Scene.nbWorld++] = o;
  Scene.Focus = 0;
  SELECTVERTEX = 1;
  TabKeys[KEY_LEFT_SHIFT] = 1;
  o->Calculate();
  const float x1 = Screen(o->Vertices[1].Calc).x, x2 = Screen(o->Vertices[2].Calc).x;
  ASSERT_GT(x2 - x1, 4.0f);
  // Vertices 1 and 2 both lie within the radius of the mouse; vertex 0 does not.
  xMouse = (int)lroundf(x1 + 3), yMouse = 240;
  SMALLFSC = x2 - x1 + 2;
  ASSERT_GT(xMouse - 320.0f, SMALLFSC);
  strcpy(str_flyvertices, "old");
  DuzodClearLog();
  DrawVertexHover();
  EXPECT_STREQ(str_flyvertices, "1 ");
  EXPECT_EQ(DuzodCountApplied("MTLDrawPrimitives"), 1);
  EXPECT_EQ(DuzodFindCall("MTLDrawPrimitives", 0)->ints[0], 6) << "one marker";
  const Vertex corner = At(Render.quads, 0);
  EXPECT_NEAR(corner.x + Render.screen.m[12], x1 - 0.016f * (float)Render.height, 1e-3);
  EXPECT_FLOAT_EQ(corner.r, 1);
  EXPECT_FLOAT_EQ(corner.g, 0);
  // Away from every vertex the text is emptied and nothing drawn.
  xMouse = 100;
  DuzodClearLog();
  DrawVertexHover();
  EXPECT_STREQ(str_flyvertices, "");
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 0);
}

TEST_F(Overlays, HoverOfABonedVertexShowsItsBones) {
  CObject3D* o = ThreeVertices();
  for (int k = 0; k < 3; ++k) {
    const unsigned short bones[4] = {3, 5, 0, 0};
    SetBoneIndices(o->Vertices[k], bones);
    o->Vertices[k].Diffuse.Init(0.25f, 0.75f, 0, 0);
  }
  CTree tree;
  CNode root;
  tree.Root = &root;
  Scene.World[Scene.nbWorld++] = o;
  Scene.WorldTrees[0] = &tree;
  Scene.Focus = 0;
  SELECTVERTEX = 1;
  TabKeys[KEY_LEFT_SHIFT] = 1;
  xMouse = 320, yMouse = 240;
  DrawVertexHover();
  EXPECT_STREQ(str_flyvertices, "0 IW: 3 0.250 5 0.750");
  Scene.WorldTrees[0] = nullptr;
  tree.Root = nullptr;
}

TEST_F(Overlays, HoverConditions) {
  CObject3D* o = ThreeVertices();
  Scene.World[Scene.nbWorld++] = o;
  xMouse = 320, yMouse = 240;
  const struct {
    int shift, space, vertexMode, anim, focus;
    const char* text;
  } kCases[] = {
      {1, 0, 1, 0, 0, "0 "},  {0, 0, 1, 0, 0, "old"},  {1, 1, 1, 0, 0, "old"}, {1, 0, 0, 0, 0, "old"},
      {1, 0, 1, 1, 0, "old"}, {1, 0, 1, 0, -1, "old"}, {1, 0, 1, 0, 1, "old"},
  };
  for (const auto& c : kCases) {
    TabKeys[KEY_LEFT_SHIFT] = c.shift, TabKeys[' '] = c.space;
    SELECTVERTEX = c.vertexMode, ANIM = c.anim, Scene.Focus = c.focus;
    strcpy(str_flyvertices, "old");
    DrawVertexHover();
    EXPECT_STREQ(str_flyvertices, c.text) << c.shift << c.space << c.vertexMode << c.anim << c.focus;
  }
}

// ---- Selection shapes -----------------------------------------------------

TEST_F(Overlays, SelectionShapeLabels) {
  SELECTVERTEX = 1;
  const struct {
    int shift, control, space, d;
    const char* label;
  } kCases[] = {
      // Left Shift, left Control, Space, d: the label without its spaces.
      {1, 0, 0, 0, "SelectionLasso"},
      {0, 1, 0, 0, "SelectionCircle"},
      {0, 0, 1, 0, "SelectionQuad"},
      {1, 1, 0, 0, "SelectionLasso"},  // the lasso wins over the circle
      {1, 0, 1, 0, "SelectionLasso"},  // and over the quad
      {0, 1, 1, 0, "SelectionCircle"},
      {1, 0, 0, 1, "AddSelectionLasso"},
      {0, 1, 0, 1, "AddSelectionCircle"},
      {0, 0, 1, 1, "AddSelectionQuad"},
      {0, 0, 0, 1, ""},  // no shape
  };
  for (const auto& c : kCases) {
    TabKeys[KEY_LEFT_SHIFT] = c.shift, TabKeys[KEY_LEFT_CONTROL] = c.control, TabKeys[' '] = c.space;
    TabKeys['d'] = c.d;
    SeenQuads().clear();
    DrawSelectionShapes();
    EXPECT_EQ(GlyphText(SeenQuads(), 0.3f), c.label) << c.shift << c.control << c.space << c.d;
    if (!SeenQuads().empty()) {
      EXPECT_FLOAT_EQ(SeenQuads()[0].x, 5);
      EXPECT_FLOAT_EQ(SeenQuads()[0].r, 1);
      EXPECT_FLOAT_EQ(SeenQuads()[0].b, 1);
    }
  }
}

TEST_F(Overlays, SelectionShapeConditions) {
  TabKeys[KEY_LEFT_SHIFT] = 1;
  const struct {
    int vertexMode, faceQuads, moving, alphaLasso, anim;
    bool labelled;
  } kCases[] = {
      {1, 0, 0, -1, 0, true},   // vertex selection
      {0, 1, 0, -1, 0, true},   // face rectangle selection
      {0, 0, 0, -1, 0, false},  // neither
      {1, 0, 1, -1, 0, false},  // a tool window being moved
      {1, 0, 0, 0, 0, false},   // the alpha lasso runs instead
      {1, 0, 0, -1, 1, false},  // playing
  };
  for (const auto& c : kCases) {
    SELECTVERTEX = c.vertexMode, SELECTION_FACES_QUADSELECT = c.faceQuads, MOVING_SUBWINDOWS = c.moving;
    SELECTION_ALPHA_QUADSELECT = c.alphaLasso, ANIM = c.anim;
    SeenQuads().clear();
    DrawSelectionShapes();
    // The shape's label starts at x 5; the alpha lasso draws its own title instead.
    const bool labelled = !SeenQuads().empty() && SeenQuads()[0].x == 5;
    EXPECT_EQ(labelled, c.labelled) << c.vertexMode << c.faceQuads << c.moving << c.alphaLasso;
    if (c.alphaLasso >= 0 && !c.anim) EXPECT_EQ(GlyphText(SeenQuads(), 1), "ALPHAPAINTSELECT");
  }
}

TEST_F(Overlays, SelectionShapeAppliedAgainOnThePreviousObject) {
  SELECTVERTEX = 1;
  TabKeys[' '] = 1;
  TabKeys['s'] = 1;
  Scene.Focus = 2, Scene.FocusOld = 1;
  const struct {
    int editor, previous;
    size_t labels;
  } kCases[] = {{0, 1, 2}, {1, 1, 1}, {0, 2, 1}};
  for (const auto& c : kCases) {
    edscript = c.editor, Scene.FocusOld = c.previous;
    SeenQuads().clear();
    DrawSelectionShapes();
    EXPECT_EQ(SeenQuads().size(), c.labels * strlen("SelectionQuad")) << c.editor << c.previous;
    EXPECT_EQ(Scene.Focus, 2) << "the current index comes back";
    EXPECT_EQ(DONT_DRAW_REGION_SELECT, 0);
  }
}

// ---- Debug warning and last-action hint -------------------------------------

TEST_F(Overlays, DebugModeWarning) {
  DrawDebugMode();
  EXPECT_TRUE(SeenQuads().empty());
  SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG = 1;
  DrawDebugMode();
  EXPECT_EQ(GlyphText(SeenQuads(), 0.5f), "DEBUGMODE");
  EXPECT_FLOAT_EQ(SeenQuads()[0].x, 10);
  EXPECT_FLOAT_EQ(SeenQuads()[0].y, VIEW_H - 35);
  EXPECT_FLOAT_EQ(SeenQuads()[0].r, 1);
  EXPECT_FLOAT_EQ(SeenQuads()[0].g, 0);
}

TEST_F(Overlays, UndoHintNamesTheNewestRecord) {
  InitUndo();
  DrawUndoHint();
  EXPECT_TRUE(SeenQuads().empty()) << "no record";
  // A record whose kind has no label shows nothing; a labelled one its label.
  const struct {
    int kind;
    const char* text;
  } kKinds[] = {{-1, ""}, {-555, ""}, {16383, ">cylindrical"}, {5555, ">addadded"}};
  InsertUndo();
  for (const auto& k : kKinds) {
    Undo[0].kind = k.kind;
    SeenQuads().clear();
    DrawUndoHint();
    EXPECT_EQ(GlyphText(SeenQuads(), 1.3499999f), k.text) << k.kind;
  }
  ASSERT_FALSE(SeenQuads().empty());
  EXPECT_FLOAT_EQ(SeenQuads()[0].x, 0);
  EXPECT_FLOAT_EQ(SeenQuads()[0].y, VIEW_H - 1.5f * Rfont2.bitmapHeight);
  EXPECT_FLOAT_EQ(SeenQuads()[0].g, 1);
  // Not while playing, super-rendering, capturing or typing a command.
  int* const kBlocking[] = {&ANIM, &Scene.SuperRendu, &SAVE_ANIM_DIRECTX_RENDERING, &TABCOMMAND};
  for (int* flag : kBlocking) {
    *flag = 1;
    SeenQuads().clear();
    DrawUndoHint();
    EXPECT_TRUE(SeenQuads().empty());
    *flag = 0;
  }
}

}  // namespace
