// The selection regions drawn during a drag: lasso growth, live tags and their
// markers under each combining letter, the quiet repeat, the face drag, and the
// close-selection brush's radius, tagging and weight painting.
#include <utility>
#include <vector>

#include "editor/selection/shapes.h"
#include "editor/selection/shapesdraw.h"
#include "editor/state/extra_input.h"
#include "editor/state/extra_overlays.h"
#include "editor/state/extra_vprims.h"
#include "view_fixture.h"

namespace shapesdraw_test {

std::vector<std::pair<int, int>> params;
// The depth test and the blend factors (the interface's own flushes set others).
void SeeParams(int kind, int value) {
  if (kind == 1 || kind == 21) params.push_back({kind, value});
}

class ShapesDraw : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    LASTQ = nLASSO = 0;
    DONT_DRAW_REGION_SELECT = SELECTION_MAPPEREDIT = SELECTION_FACES_QUADSELECT = TOGGLE_PAINTWEIGHTS = 0;
    RADIUS_SELECT = 0.5f;
    SELECTED_TEMP_NODE = -1;
  }
  void TearDown() override {
    Render.paramsObserver = nullptr;
    LASTQ = nLASSO = 0;
    DONT_DRAW_REGION_SELECT = SELECTION_MAPPEREDIT = SELECTION_FACES_QUADSELECT = TOGGLE_PAINTWEIGHTS = 0;
    RADIUS_SELECT = 0.5f;
    SELECTED_TEMP_NODE = -1;
    ViewTest::TearDown();
  }
  static void Fresh() {
    EmptyEditorScene();
    Scene.Focus = Scene.FocusOld = 0;
    nLASSO = 0;
  }
  static std::vector<int> Tags(const CObject3D* o) {
    std::vector<int> t;
    for (int i = 0; i < o->nVertices; ++i) t.push_back(o->Vertices[i].tag);
    return t;
  }
};

TEST_F(ShapesDraw, TheLassoGrowsOnlyByVerticalMoves) {
  struct Case {
    std::vector<std::pair<int, int>> drag;
    int points;
  };
  const Case cases[] = {
      {{{10, 10}, {200, 10}, {400, 12}, {600, 14}}, 1},  // horizontal only
      {{{10, 10}, {10, 14}, {10, 15}}, 2},               // 4 is not enough, 5 is
      {{{10, 10}, {10, 4}, {300, 9}}, 3},                // upwards too; measured from the last kept point
  };
  for (const Case& c : cases) {
    Fresh();
    for (const auto& p : c.drag) DrawSelectedVerticesLasso(0, 0, p.first, p.second);
    EXPECT_EQ(nLASSO, c.points) << c.drag.size() << " moves";
  }
  nLASSO = LASSO_POINTS;
  DrawSelectedVerticesLasso(0, 0, 0, 100000);
  EXPECT_EQ(nLASSO, LASSO_POINTS) << "a full lasso takes no more";
}

// Vertices: 0 inside seen before, 1 inside new, 2 outside seen before, 3 outside.
// The rectangle (100,100)-(200,200), the ellipse inscribed in it and the lasso
// square around it select the same two.
TEST_F(ShapesDraw, LiveTagsAndMarkersFollowTheCombiningLetter) {
  struct Case {
    int lastq;
    std::vector<int> tags;
    int markers, lassoMarkers;  // drawn, and drawn quietly (the repeat on the second object)
    int quiet, lassoQuiet;
  };
  const Case cases[] = {
      {0, {1, 1, 0, 0}, 2, 2, 0, 0},
      {1, {1, 0, 0, 0}, 4, 4, 4, 4},  // magenta on the two seen before, white on the two inside
      {2, {1, 1, 1, 0}, 3, 3, 3, 3},
      {666, {0, 0, 1, 0}, 1, 1, 0, 0},  // rounds mark the one staying, the lasso the one removed
  };
  const std::vector<std::pair<float, float>> at = {{150, 150}, {160, 160}, {300, 150}, {300, 300}};
  enum { QUAD, CIRCLE, LASSO_ROUTINE };
  for (const Case& c : cases)
    for (int shape : {QUAD, CIRCLE, LASSO_ROUTINE})
      for (int quiet : {0, 1}) {
        Fresh();
        CObject3D* o = PixelMesh(at);
        o->Vertices[0].flags = o->Vertices[2].flags = 1;
        o->Vertices[0].tag = o->Vertices[2].tag = 1;
        AddWorld(o);
        LASTQ = c.lastq;
        DONT_DRAW_REGION_SELECT = quiet;
        const int square[4][2] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
        if (shape == LASSO_ROUTINE) {  // the last point repeats its row: not taken again
          nLASSO = 4;
          memcpy(LASSO, square, sizeof square);
        }
        const std::pair<int, int> n = Queued([&] {
          if (shape == QUAD) DrawSelectedVerticesQuad(200, 200, 100, 100);
          if (shape == CIRCLE) DrawSelectedVerticesCircle(100, 100, 201, 201);
          if (shape == LASSO_ROUTINE) DrawSelectedVerticesLasso(0, 0, 100, 200);
        });
        const std::string at = "LASTQ " + std::to_string(c.lastq) + " shape " + std::to_string(shape) +
                               (quiet ? " quiet" : "");
        EXPECT_EQ(Tags(o), c.tags) << at;
        const int fills = quiet ? 0 : shape == QUAD ? 1 : shape == CIRCLE ? 101 : 100;  // ellipse rows 100..200, lasso rows 100..199
        const int markers = shape == LASSO_ROUTINE ? (quiet ? c.lassoQuiet : c.lassoMarkers) : quiet ? c.quiet : c.markers;
        EXPECT_EQ(n.first, fills + markers) << at;
        EXPECT_EQ(n.second, quiet ? 0 : shape == CIRCLE ? 48 : 4) << at;
      }
}

TEST_F(ShapesDraw, AFaceDragOrTheMapperDrawsTheRegionOnly) {
  for (int* flag : {&SELECTION_FACES_QUADSELECT, &SELECTION_MAPPEREDIT}) {
    Fresh();
    CObject3D* o = PixelMesh({{150, 150}, {300, 300}});
    o->Vertices[1].tag = 1;
    AddWorld(o);
    *flag = 1;
    const std::pair<int, int> n = Queued([] { DrawSelectedVerticesQuad(100, 100, 200, 200); });
    DrawSelectedVerticesCircle(100, 100, 200, 200);
    DrawSelectedVerticesLasso(0, 0, 100, 100);
    *flag = 0;
    EXPECT_EQ(Tags(o), (std::vector<int>{0, 1}));
    EXPECT_EQ(n, std::make_pair(1, 4)) << "fill and outline, no marker";
  }
  Fresh();
  Scene.Focus = 3;  // past the table
  DrawSelectedVerticesQuad(100, 100, 200, 200);
}

TEST_F(ShapesDraw, RenderStatesOfTheRegionsAndTheBrush) {
  using P = std::vector<std::pair<int, int>>;
  Render.paramsObserver = SeeParams;
  struct Case {
    const char* name;
    int quiet;
    void (*draw)();
    P want;
  };
  const Case cases[] = {
      {"rectangle", 0, [] { DrawSelectedVerticesQuad(100, 100, 200, 200); }, P{{1, 0}, {1, 1}}},
      {"quiet rectangle keeps the depth test", 1, [] { DrawSelectedVerticesQuad(100, 100, 200, 200); }, P{{1, 1}}},
      {"quiet ellipse", 1, [] { DrawSelectedVerticesCircle(100, 100, 200, 200); }, P{{1, 0}, {1, 1}}},
      {"quiet lasso", 1, [] { DrawSelectedVerticesLasso(0, 0, 5, 5); }, P{{1, 0}, {1, 1}}},
  };
  for (const Case& c : cases) {
    Fresh();
    AddWorld(PixelMesh({{150, 150}}));
    DONT_DRAW_REGION_SELECT = c.quiet;
    params.clear();
    c.draw();
    EXPECT_EQ(params, c.want) << c.name;
  }
}

TEST_F(ShapesDraw, EllipseRowsStayInsideTheSurface) {
  Fresh();
  AddWorld(PixelMesh({{5, 5}}));
  RENDERY = 100;  // rows past the surface are never filled
  const std::pair<int, int> n = Queued([] { DrawSelectedVerticesCircle(-500, -500, 2000, 2000); });
  EXPECT_EQ(n.first, 100 + 1) << "every surface row filled, and one marker";
  EXPECT_EQ(Tags(Scene.World[0]), std::vector<int>{1});
}

TEST_F(ShapesDraw, TheBrushRadiusStaysWithinItsLimits) {
  struct Case {
    int key;
    float start;
    int frames;
    float end;
  };
  const Case cases[] = {{'=', 0.5f, 10, 0.6f}, {'=', 31.99f, 5000, 32.0f}, {'-', 0.5f, 10, 0.4f},
                        {'-', 0.5f, 5000, 0.1f}, {0, 100.0f, 1, 32.0f},     {0, -3.0f, 1, 0.1f}};
  Fresh();  // no object: only the radius changes
  for (const Case& c : cases) {
    RADIUS_SELECT = c.start;
    if (c.key) TabKeys[c.key] = 1;
    for (int f = 0; f < c.frames; ++f) DrawSelectClose();
    if (c.key) TabKeys[c.key] = 0;
    EXPECT_NEAR(RADIUS_SELECT, c.end, 1e-3f) << (char)c.key << " from " << c.start;
    EXPECT_GE(RADIUS_SELECT, 0.1f);
    EXPECT_LE(RADIUS_SELECT, 32.0f);
  }
}

// Two triangles sharing an edge under the mouse, and a far third.
class Brush : public ShapesDraw {
 protected:
  CObject3D* o = nullptr;
  void SetUp() override {
    ShapesDraw::SetUp();
    Fresh();
    o = PixelMesh({{500, 370}, {530, 370}, {500, 400}, {530, 400}, {900, 700}, {950, 700}, {900, 750}},
             {{0, 1, 2}, {2, 1, 3}, {4, 5, 6}});
    AddWorld(o);
    xMouse = 512;
    yMouse = 380;
    RADIUS_SELECT = 1;
  }
};

TEST_F(Brush, AClickTagsTheNearFacesVerticesOrClearsThemWithC) {
  DrawSelectClose();
  EXPECT_EQ(Tags(o), (std::vector<int>(7, 0))) << "no click, no tag";
  struct Case {
    float radius;
    int vertexMode, key;
    std::vector<int> tags;
  };
  // Only corner 0 lies within 0.1 of the first face's centre; the whole vertex
  // mode takes every corner of a tagged face.
  // Q without a chosen axis tags the first face alone, then widens the marks
  // once to every corner of a face with a marked corner.
  const Case cases[] = {{0.1f, 0, 0, {1, 0, 0, 0, 0, 0, 0}},
                        {0.1f, 1, 0, {1, 1, 1, 0, 0, 0, 0}},
                        {1.0f, 0, 0, {1, 1, 1, 1, 0, 0, 0}},
                        {1.0f, 0, 'q', {1, 1, 1, 1, 0, 0, 0}},  // the second face is reached through its marked corners
                        {0.1f, 0, 'q', {1, 1, 1, 0, 0, 0, 0}}};
  for (const Case& c : cases) {
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 0;
    RADIUS_SELECT = c.radius;
    Scene.VertexTagsMode = c.vertexMode;
    if (c.key) TabKeys[c.key] = 1;
    Bouton[0] = 1;
    DrawSelectClose();
    if (c.key) TabKeys[c.key] = 0;
    EXPECT_EQ(Bouton[0], 0) << "the click is consumed";
    EXPECT_EQ(Tags(o), c.tags) << c.radius << " mode " << c.vertexMode << " key " << c.key;
  }
  const float* p = BrushScreenPosition(0);
  ASSERT_NE(p, nullptr);
  EXPECT_NEAR(p[0], 500, 0.01f);
  EXPECT_NEAR(p[1], 370, 0.01f);
  EXPECT_EQ(BrushScreenPosition(7), nullptr);
  RADIUS_SELECT = 1;
  TabKeys['c'] = 1;
  Bouton[0] = 1;
  DrawSelectClose();
  EXPECT_EQ(Tags(o), (std::vector<int>(7, 0)));
}

TEST_F(Brush, BrushStatesInOrder) {
  using P = std::vector<std::pair<int, int>>;
  Render.paramsObserver = SeeParams;
  params.clear();
  DrawSelectClose();
  EXPECT_EQ(params, (P{{1, 0}, {21, 264}, {21, 257}, {21, 128}, {21, 265}, {1, 1}}));
  Scene.Focus = 1;  // no such object: nothing drawn
  params.clear();
  DrawSelectClose();
  EXPECT_TRUE(params.empty());
}

TEST_F(ShapesDraw, TheBrushSpreadsAlongAStripListedBackwards) {
  Fresh();
  // Five flat triangles, each bordering the one listed before it; the mouse is
  // over the last.
  CObject3D* o = PixelMesh({{440, 370}, {470, 370}, {500, 370}, {530, 370}, {440, 400}, {470, 400}, {500, 400}, {530, 400}},
                      {{0, 1, 4}, {1, 5, 4}, {1, 2, 5}, {2, 6, 5}, {2, 3, 6}});
  AddWorld(o);
  xMouse = 512;
  yMouse = 380;
  struct Case {
    float radius;
    std::vector<int> tags;
  };
  const Case cases[] = {{1.0f, {1, 1, 1, 1, 1, 1, 1, 0}}, {0.2f, {0, 0, 1, 1, 0, 0, 1, 0}}};
  for (const Case& c : cases) {
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 0;
    RADIUS_SELECT = c.radius;
    Bouton[0] = 1;
    DrawSelectClose();
    EXPECT_EQ(Tags(o), c.tags) << c.radius;
  }
}

TEST_F(Brush, WeightPaintingMovesWeightToTheSelectedNode) {
  const int A = 3, B = 4, node = 7;
  SELECTED_TEMP_NODE = node;
  struct Case {
    float w1, w2;
    int b1, b2;
    float distance;  // from the mouse, in brush sizes
    float endW1, endW2;
    int endB1, endB2;
  };
  const Case cases[] = {
      {1, 0, A, B, 0, 1, 0, node, A},     // at the centre the node takes the vertex
      {1, 0, A, B, 1, 1, 0, A, node},     // at the brush edge only bone2 changes
      {1, 0, A, B, 3, 1, 0, A, node},     // and beyond it
      {0.6f, 0.4f, A, B, 0.5f, 1, 0, node, A},    // weights clamped, then swapped
      {1, 0, A, B, 0.8f, 0.512f, 0.488f, A, node},  // w = 1 - 0.8^3
      {0.7f, 0.3f, node, B, 0, 0.7f, 0.3f, node, B},  // first bone already the node: untouched
      {1, 0, node, B, 0, 1, 0, node, 0},              // its empty second bone is cleared
  };
  for (const Case& c : cases) {
    CVertex v{};
    v.Diffuse.r = c.w1;
    v.Diffuse.g = c.w2;
    SetVertexBone(v, 0, c.b1);
    SetVertexBone(v, 1, c.b2);
    const float size = 40;
    BrushPaintWeights(v, 100 + c.distance * size, 200, 100, 200, size);
    EXPECT_NEAR(VertexWeight(v, 0), c.endW1, 1e-5f) << c.w1 << " at " << c.distance;
    EXPECT_NEAR(VertexWeight(v, 1), c.endW2, 1e-5f) << c.w1 << " at " << c.distance;
    EXPECT_EQ(VertexBone(v, 0), c.endB1) << c.w1 << " at " << c.distance;
    EXPECT_EQ(VertexBone(v, 1), c.endB2) << c.w1 << " at " << c.distance;
  }
}

TEST_F(Brush, APaintingClickChangesWeightsNotTags) {
  SELECTED_TEMP_NODE = 7;
  TOGGLE_PAINTWEIGHTS = 1;
  for (int i = 0; i < o->nVertices; ++i) {
    o->Vertices[i].Diffuse.r = 1;
    o->Vertices[i].Diffuse.g = 0;
    SetVertexBone(o->Vertices[i], 0, 3);
  }
  Bouton[0] = 1;
  DrawSelectClose();
  EXPECT_EQ(Tags(o), (std::vector<int>(7, 0)));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(VertexBone(o->Vertices[i], 1) == 7 || VertexBone(o->Vertices[i], 0) == 7, true) << i;
  EXPECT_EQ(VertexBone(o->Vertices[4], 1), 0) << "outside the brush";
}

}  // namespace shapesdraw_test
