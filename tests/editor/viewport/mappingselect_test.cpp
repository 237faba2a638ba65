// The face selection by mapping coordinates: where the mapping lands in the
// centred square, the rectangle and the lasso over it, the drag of the frame,
// the camera orbit, the mode switch with its refusals and its edge cache, and
// the two selection shapes of the mapping window.
#include <math.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/selection/mapperedit.h"
#include "editor/selection/mappingselect.h"
#include "editor/state/extra_drawing.h"
#include "editor/state/extra_overlays.h"
#include "editor/state/interface.h"
#include "editor/state/messages.h"
#include "editor/viewport/voidselection.h"
#include "render/vertexbuffer.h"
#include "view_fixture.h"

namespace mappingselect_test {

enum { SHIFT = 329, SPACE = 32, ESCAPE = 27 };

// On the 1024 x 768 view the square's side is 512 and its centre (512, 384):
// mapping (u, v) lies at (512 u + 256, 512 v + 128).
const float kNaN = NAN;

std::vector<std::pair<int, int>> messages;
void Record(int, int, int id, int value) { messages.push_back({id, value}); }
int orbits = 0;
void CountOrbit() { ++orbits; }

// One face of three vertices of its own per mapping centre (exact in floats).
CObject3D* MappedFaces(const std::vector<std::pair<float, float>>& centres) {
  std::vector<std::pair<float, float>> pixels;
  std::vector<std::vector<int>> faces;
  for (size_t f = 0; f < centres.size(); ++f) {
    for (int k = 0; k < 3; ++k) pixels.push_back({10.0f + 10 * k, 10.0f + 10 * (float)f});
    faces.push_back({(int)(3 * f), (int)(3 * f + 1), (int)(3 * f + 2)});
  }
  CObject3D* o = PixelMesh(pixels, faces);
  const float offsets[3][2] = {{-0.125f, -0.125f}, {0.25f, -0.125f}, {-0.125f, 0.25f}};
  for (size_t f = 0; f < centres.size(); ++f)
    for (int k = 0; k < 3; ++k)
      o->Vertices[3 * f + k].Map = CVector2{centres[f].first + offsets[k][0], centres[f].second + offsets[k][1]};
  return o;
}

std::set<int> Selected(const CObject3D* o) {
  std::set<int> s;
  for (int i = 0; i < o->nFaces; ++i)
    if (o->Faces[i].tag2) s.insert(i);
  return s;
}

class MappingSelect : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    messages.clear();
    orbits = 0;
    SendMessageHook = Record;
    Reset();
  }
  void TearDown() override {
    Reset();
    ViewTest::TearDown();
  }
  static void Reset() {
    if (vertexbuffer_edges_mapping_select) {
      vertexbuffer_edges_mapping_select->Release();
      delete vertexbuffer_edges_mapping_select;
      vertexbuffer_edges_mapping_select = nullptr;
    }
    SELECT_FACES_MAPPING_COO = TOGGLE_SELCOOMAP = nLASSO = DONT_DRAW_REGION_SELECT = 0;
    CameraFocusHook = nullptr;
    mappereditmania[0] = mappereditmania[1] = 0;
    MAPPEREDIT_XY1[0] = MAPPEREDIT_XY1[1] = 0;
    MAPPEREDIT_XY2[0] = MAPPEREDIT_XY2[1] = 1;
    SIZE_WINDOW_MAPPING = VIEW_W / 2;
    SelX = SelY = axMouse = ayMouse = 0;
    str_Attention[0] = 0;
  }
  // Faces at mapping centres A (0.5, 0.5) = (512, 384), B (0.25, 0.25) = (384,
  // 256), C (0.75, 0.5) = (640, 384) and D, whose mapping is not a number.
  static CObject3D* FourFaces() {
    CObject3D* o = MappedFaces({{0.5f, 0.5f}, {0.25f, 0.25f}, {0.75f, 0.5f}, {kNaN, 0.5f}});
    Scene.Focus = AddWorld(o);
    return o;
  }
  static void SelectAll(CObject3D* o) {
    for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag2 = 1;
  }
  static void Frame(int x, int y, int left, int right = 0) {
    xMouse = x;
    yMouse = y;
    Bouton[0] = left;
    Bouton[1] = right;
    SelectFacesByMappingCoord();
  }
};

TEST_F(MappingSelect, TheRectangleSelectsByMappingCentresEitherWay) {
  struct Case {
    int x0, y0, x1, y1;
    std::set<int> faces;
  };
  const Case cases[] = {
      {510, 382, 514, 386, {0}},  // the centre (0.5, 0.5) is the view's centre
      {514, 386, 510, 382, {0}},
      {514, 382, 510, 386, {0}},
      {510, 386, 514, 382, {0}},
      {380, 250, 650, 390, {0, 1, 2}},
      {512, 380, 520, 390, {}},  // strictly inside only
      {0, 0, 1024, 768, {0, 1, 2}},  // a mapping that is not a number is never inside
  };
  CObject3D* o = FourFaces();
  for (const Case& c : cases) {
    SelectAll(o);
    SelectMappingSelectingFaces(c.x0, c.y0, c.x1, c.y1);
    const std::string at = std::to_string(c.x0) + "," + std::to_string(c.y0) + " " + std::to_string(c.x1) + "," +
                           std::to_string(c.y1);
    EXPECT_EQ(Selected(o), c.faces) << at;
    EXPECT_FLOAT_EQ(CenterSelected[0], (c.x0 + c.x1) / 2.0f) << at;
    EXPECT_FLOAT_EQ(CenterSelected[1], (c.y0 + c.y1) / 2.0f) << at;
  }
}

TEST_F(MappingSelect, BothLassosGrowOnlyByRowsAndStopWhenFull) {
  struct Case {
    std::vector<std::pair<int, int>> drag;
    int points;
  };
  const Case cases[] = {
      {{{10, 10}, {200, 10}, {400, 13}, {600, 14}}, 1},  // horizontal strokes keep the first point
      {{{10, 10}, {10, 14}, {10, 15}}, 2},               // 4 rows are not enough, 5 are
      {{{10, 10}, {10, 4}, {300, 9}}, 3},                // upwards too, from the last kept point
  };
  CObject3D* o = FourFaces();
  o->Faces[0].tag2 = 1;  // gives the mapping window an edited set
  for (int window = 0; window < 2; ++window) {
    for (const Case& c : cases) {
      nLASSO = 0;
      for (const auto& p : c.drag)
        window ? DrawSelectedVerticesLassoMappermania(0, 0, p.first, p.second)
               : SelectMappingSelectingFacesLasso(0, 0, p.first, p.second);
      EXPECT_EQ(nLASSO, c.points) << (window ? "window " : "square ") << c.drag.size() << " moves";
    }
    nLASSO = LASSO_POINTS;
    LASSO[LASSO_POINTS - 1][1] = 0;
    window ? DrawSelectedVerticesLassoMappermania(0, 0, 5, 100000) : SelectMappingSelectingFacesLasso(0, 0, 5, 100000);
    EXPECT_EQ(nLASSO, LASSO_POINTS) << "a full lasso takes no more";
  }
}

TEST_F(MappingSelect, TheLassoSelectsTheCentresInsideIt) {
  struct Case {
    std::vector<std::pair<int, int>> outline;
    std::set<int> faces;
  };
  const Case cases[] = {
      {{{500, 370}, {530, 370}, {530, 400}, {500, 400}}, {0}},
      {{{370, 240}, {660, 240}, {660, 400}, {370, 400}}, {0, 1, 2}},
      {{{370, 240}, {660, 400}, {660, 240}, {370, 400}}, {1, 2}},  // a bow tie: A lies between its lobes
      {{{500, 370}}, {}},                                       // one point has no crossing
  };
  CObject3D* o = FourFaces();
  for (const Case& c : cases) {
    SelectAll(o);
    nLASSO = (int)c.outline.size();
    double mx = 0, my = 0;
    for (int i = 0; i < nLASSO; ++i) {
      LASSO[i][0] = c.outline[i].first;
      LASSO[i][1] = c.outline[i].second;
      mx += LASSO[i][0];
      my += LASSO[i][1];
    }
    // The last point's row again: not taken.
    SelectMappingSelectingFacesLasso(0, 0, 0, c.outline.back().second);
    EXPECT_EQ(nLASSO, (int)c.outline.size());
    EXPECT_EQ(Selected(o), c.faces) << c.outline.size() << " points";
    EXPECT_FLOAT_EQ(CenterSelected[0], (float)(mx / nLASSO));
    EXPECT_FLOAT_EQ(CenterSelected[1], (float)(my / nLASSO));
  }
}

TEST_F(MappingSelect, TheFrameDragsAndOrbits) {
  CObject3D* o = FourFaces();
  SELECT_FACES_MAPPING_COO = 1;
  TA_last = 1;
  Frame(380, 250, 1);
  EXPECT_EQ(TA_last, 0);
  EXPECT_EQ(SIZE_WINDOW_MAPPING, 512.0f);
  EXPECT_EQ(TOGGLE_SELCOOMAP, 1);
  EXPECT_EQ(SelX, 380);
  EXPECT_EQ(SelY, 250);
  Frame(650, 390, 1);
  EXPECT_EQ(Selected(o), std::set<int>{}) << "a drag without space or Shift only records its start";
  TabKeys[SPACE] = 1;
  Frame(650, 390, 1);
  EXPECT_EQ(Selected(o), (std::set<int>{0, 1, 2}));
  TabKeys[SPACE] = 0;
  TabKeys[SHIFT] = 1;
  const int lasso[4][2] = {{500, 370}, {530, 370}, {530, 400}, {500, 400}};
  for (const auto& p : lasso) Frame(p[0], p[1], 1);
  EXPECT_EQ(nLASSO, 2) << "rows 370 and 400";
  Frame(880, 390, 1);  // beyond 0.7 of the side from the centre
  EXPECT_EQ(TOGGLE_SELCOOMAP, 0);
  EXPECT_EQ(nLASSO, 0);
  Frame(600, 390, 1);
  Frame(600, 400, 0);
  EXPECT_EQ(TOGGLE_SELCOOMAP, 0) << "the release ends the drag";

  CameraFocusHook = CountOrbit;
  Scene.CamXDep = 100;
  Scene.CamYDep = 200;
  Scene.CamZoom = 0.1f;
  axMouse = 600;
  ayMouse = 400;
  Frame(610, 395, 0, 1);
  EXPECT_EQ(Scene.CamXDep, 140);
  EXPECT_EQ(Scene.CamYDep, 180);
  EXPECT_EQ(MegaBoutonGaucheReleased, -20);
  EXPECT_EQ(POS_XDEPYDEP, 1);
  EXPECT_EQ(Scene.CamZoom, 0.5f);
  EXPECT_EQ(orbits, 1);
  EXPECT_EQ(axMouse, 610);
  EXPECT_EQ(ayMouse, 395);
}

TEST_F(MappingSelect, TheModeEndsByEscapeOrWithoutItsObject) {
  struct Case {
    const char* what;
    int escape, multiple, object;
    int facesMode, buttons;
  };
  const Case cases[] = {
      {"escape", 1, 0, 1, 1, 1},
      {"multiple selection", 0, 1, 1, 0, 0},
      {"no current object", 0, 0, 0, 0, 0},
  };
  CObject3D* o = FourFaces();
  for (const Case& c : cases) {
    messages.clear();
    Scene.FacesMode = 0;
    SELECT_FACES_MAPPING_COO = 1;
    TabKeys[ESCAPE] = c.escape;
    TOGGLE_SELECTION = c.multiple;
    Scene.Focus = c.object ? 0 : 5;
    SIZE_WINDOW_MAPPING = 0;
    o->Faces[0].tag3 = 0;
    Frame(512, 384, 0);
    EXPECT_EQ(SELECT_FACES_MAPPING_COO, 0) << c.what;
    EXPECT_EQ(TabKeys[ESCAPE], 0) << c.what;
    EXPECT_EQ(Scene.FacesMode, c.facesMode) << c.what;
    ASSERT_EQ((int)messages.size(), c.buttons) << c.what;
    if (c.buttons) {
      EXPECT_EQ(messages.back(), std::make_pair(40096, 3)) << c.what;
    }
    EXPECT_EQ(SIZE_WINDOW_MAPPING, c.escape ? 512.0f : 0.0f) << c.what << ": the rest of the frame";
    EXPECT_EQ(o->Faces[0].tag3, c.escape) << c.what;
    TabKeys[ESCAPE] = 0;
    TOGGLE_SELECTION = 0;
  }
}

TEST_F(MappingSelect, TheSwitchRefusesOrTogglesWithAFreshEdgeCache) {
  SwitchSelectFacesByMapping();
  EXPECT_STREQ(str_Attention, "There is nothing to do with your selection.");
  EXPECT_EQ(SELECT_FACES_MAPPING_COO, 0);
  CObject3D* o = FourFaces();
  const float d[3][2] = {{0.25f, 0.75f}, {0.5f, 0.75f}, {0.25f, 1}};  // D drawn at known points
  for (int k = 0; k < 3; ++k) o->Vertices[9 + k].Map = CVector2{d[k][0], d[k][1]};
  o->Faces[2].nT = 3;
  SwitchSelectFacesByMapping();
  EXPECT_STREQ(str_Attention, "Multi-textured object can not be edited like this.");
  EXPECT_EQ(SELECT_FACES_MAPPING_COO, 0);
  EXPECT_EQ(vertexbuffer_edges_mapping_select, nullptr);
  o->Faces[2].nT = 0;

  // The edges of the unselected faces first, in full colour; the selected ones halved.
  auto expectCache = [&](const std::vector<int>& order, const std::set<int>& selected) {
    CVertexBuffer* vb = vertexbuffer_edges_mapping_select;
    ASSERT_NE(vb, nullptr);
    ASSERT_EQ(vb->vertex_count, 6 * (int)order.size());
    const float ox = Render.screen.m[12], oy = Render.screen.m[13];
    for (size_t k = 0; k < order.size(); ++k) {
      const CFace& f = o->Faces[order[k]];
      const int corners[6] = {f.v0, f.v1, f.v1, f.v2, f.v2, f.v0};
      const float s = selected.count(order[k]) ? 0.5f : 1.0f;
      for (int j = 0; j < 6; ++j) {
        const int n = (int)(6 * k + j);
        const CVector2& m = o->Vertices[corners[j]].Map;
        EXPECT_FLOAT_EQ(vb->positions[3 * n] + ox, 512 * m.u + 256) << "face " << order[k] << " vertex " << j;
        EXPECT_FLOAT_EQ(vb->positions[3 * n + 1] + oy, 512 * m.v + 128) << "face " << order[k] << " vertex " << j;
        EXPECT_EQ(vb->positions[3 * n + 2], 0);
        const float rgba[4] = {s, 0, s, 0.1f};
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(vb->colours[4 * n + c], rgba[c]);
      }
    }
  };
  o->Faces[1].tag2 = 1;
  SwitchSelectFacesByMapping();
  EXPECT_EQ(SELECT_FACES_MAPPING_COO, 1);
  expectCache({0, 2, 3, 1}, {1});
  for (int i = 0; i < o->nFaces; ++i) EXPECT_EQ(o->Faces[i].tag3, 1);
  Render.Flush();
  DuzodClearLog();
  Frame(100, 100, 0);
  int drawn = 0;
  for (int i = 0; i < DuzodLogCount(); ++i) {
    const DuzodCall* c = DuzodLogAt(i);
    if (strcmp(c->name, "MTLDrawPrimitivesLines") == 0 && c->pointer_count > 1 &&
        c->pointers[0] == vertexbuffer_edges_mapping_select)
      drawn += c->pointers[1] == vertexbuffer_edges_mapping_select ? 1 : 100;
  }
  EXPECT_EQ(drawn, 1) << "the cached edges drawn once a frame with their own effect";

  o->Faces[1].tag2 = 0;
  o->Faces[3].tag2 = 1;
  Frame(100, 100, 0);
  expectCache({0, 2, 3, 1}, {1});  // not rebuilt while the mode is on

  SwitchSelectFacesByMapping();
  EXPECT_EQ(SELECT_FACES_MAPPING_COO, 0);
  EXPECT_EQ(vertexbuffer_edges_mapping_select, nullptr);
  EXPECT_EQ(Scene.FacesMode, 1);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), std::make_pair(40096, 3));
  SwitchSelectFacesByMapping();
  expectCache({0, 1, 2, 3}, {3});

  CObject3D* bare = PixelMesh({{1, 1}});
  Reset();
  DrawEdgesMappingObj(bare, 1, 0, 1);
  EXPECT_EQ(vertexbuffer_edges_mapping_select, nullptr) << "no faces, no edges";
  bare->Free();
  delete bare;
}

// The mapping window at (10, 10), 614.4 pixels wide over the unit square.
TEST_F(MappingSelect, TheWindowLassoTagsTheEditedVerticesInside) {
  H_SIZE_TRENDER_Y = 600;
  mappereditmania[0] = mappereditmania[1] = 10;
  // Face 0 is edited, face 1 is not; vertex 0 maps to (71.44, 71.44).
  CObject3D* o = MappedFaces({{0.225f, 0.225f}, {0.225f, 0.225f}});
  Scene.Focus = AddWorld(o);
  o->Faces[0].tag2 = 1;
  for (int quiet = 0; quiet < 2; ++quiet) {
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = i % 2;
    DONT_DRAW_REGION_SELECT = quiet;
    const int square[4][2] = {{60, 60}, {80, 60}, {80, 80}, {60, 80}};
    nLASSO = 4;
    memcpy(LASSO, square, sizeof square);
    const std::pair<int, int> n = Queued([] { DrawSelectedVerticesLassoMappermania(0, 0, 0, 80); });
    const std::vector<int> tags = {1, 0, 0, 1, 0, 1};  // the edited ones by the lasso, the others kept
    for (int i = 0; i < o->nVertices; ++i) EXPECT_EQ(o->Vertices[i].tag, tags[i]) << "vertex " << i << " quiet " << quiet;
    EXPECT_EQ(n.first, quiet ? 0 : 20 + 1) << "rows 60 to 79 and one marker";
    EXPECT_EQ(n.second, quiet ? 0 : 4);
    EXPECT_EQ(Render.viewport[0], 10);
    EXPECT_EQ(Render.viewport[1], 10);
    EXPECT_EQ(Render.viewport[2], 614) << "up to the window's right edge";
    EXPECT_EQ(Render.viewport[3], 590) << "up to the top of the texture strip";
  }
}

TEST_F(MappingSelect, TheWindowRectangleIsClippedAndSelectsNothing) {
  H_SIZE_TRENDER_Y = 768;
  mappereditmania[0] = mappereditmania[1] = 10;
  CObject3D* o = MappedFaces({{0.5f, 0.5f}});
  Scene.Focus = AddWorld(o);
  o->Faces[0].tag2 = 1;
  struct Case {
    int x0, y0, x1, y1;
    float ax, ay, bx, by;
  };
  const float edge = 10 + 0.8f * VIEW_H;
  const Case cases[] = {
      {100, 120, 300, 320, 100, 120, 300, 320},
      {100, 120, 900, 700, 100, 120, edge, edge},
      {900, 700, 100, 120, edge, edge, 100, 120},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = i == 1;
    Render.Flush();
    DrawSelectedVerticesQuadMappermania(c.x0, c.y0, c.x1, c.y1);
    const float ox = Render.screen.m[12] - Render.lineDecal[0], oy = Render.screen.m[13] - Render.lineDecal[1];
    const float* p = Render.lines2D.positions;
    const float expected[8][2] = {{c.ax, c.ay}, {c.bx, c.ay}, {c.bx, c.ay}, {c.bx, c.by},
                                  {c.ax, c.by}, {c.bx, c.by}, {c.ax, c.ay}, {c.ax, c.by}};
    for (int k = 0; k < 8; ++k) {
      EXPECT_FLOAT_EQ(p[3 * k] + ox, expected[k][0]) << c.x1 << " end " << k;
      EXPECT_FLOAT_EQ(p[3 * k + 1] + oy, expected[k][1]) << c.x1 << " end " << k;
    }
    for (int i = 0; i < o->nVertices; ++i) EXPECT_EQ(o->Vertices[i].tag, i == 1 ? 1 : 0);
  }
}

}  // namespace mappingselect_test
