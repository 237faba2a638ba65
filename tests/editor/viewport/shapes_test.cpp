// Region selection: the rectangle, ellipse and lasso tests on projected points,
// the combining letters, culling, the face test points, the nearest-vertex pick
// and the object toggles with the height cut.
#include <utility>
#include <vector>

#include "editor/selection/shapes.h"
#include "editor/state/extra_modes.h"
#include "modelling/bones/bonetree.h"
#include "scene/scenehooks.h"
#include "view_fixture.h"

namespace shapes_test {

void SetLasso(const std::vector<std::pair<int, int>>& points) {
  nLASSO = (int)points.size();
  for (size_t i = 0; i < points.size(); ++i) LASSO[i][0] = points[i].first, LASSO[i][1] = points[i].second;
}

int hiddenObject = -1;
void HideOne(QEL* scene) {
  if (hiddenObject >= 0) scene->World[hiddenObject]->Drawn = 0;
}

std::vector<int> posedObjects;
int PoseByTree(int n) {
  posedObjects.push_back(n);
  Scene.World[n]->Calculate();
  return 1;
}

std::vector<std::pair<int, int>> params;
void SeeParams(int kind, int value) {
  if (kind == 1 || kind == 6) params.push_back({kind, value});
}

class Shapes : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    LASTQ = 0;
    FILTER_CULLING = 0;
    nLASSO = 0;
    hiddenObject = -1;
    Tag2SetDownDrawArtefactHook = HideOne;
  }
  void TearDown() override {
    Render.paramsObserver = nullptr;
    Tag2SetDownDrawArtefactHook = nullptr;
    LASTQ = FILTER_CULLING = nLASSO = 0;
    ViewTest::TearDown();
  }
  // An empty scene with object 0 current.
  static void Fresh() {
    EmptyEditorScene();
    Scene.Focus = Scene.FocusOld = 0;
  }
  static std::vector<int> Tags(const CObject3D* o) {
    std::vector<int> t;
    for (int i = 0; i < o->nVertices; ++i) t.push_back(o->Vertices[i].tag);
    return t;
  }
  static std::vector<int> FaceTags(const CObject3D* o) {
    std::vector<int> t;
    for (int i = 0; i < o->nFaces; ++i) t.push_back(o->Faces[i].tag);
    return t;
  }
};

TEST_F(Shapes, PointsLandOnExactPixels) {
  float sx, sy;
  ShapeProject(AtPixel(100, 150), &sx, &sy);
  EXPECT_EQ(sx, 100.0f);
  EXPECT_EQ(sy, 150.0f);
}

TEST_F(Shapes, RectangleIsStrictAndEitherCornerOrder) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<int> tags;
  };
  // Vertices: inside, on the left edge, on the bottom edge, outside.
  const std::vector<std::pair<float, float>> at = {{150, 150}, {100, 150}, {150, 200}, {250, 150}};
  const Case cases[] = {
      {100, 100, 200, 200, {1, 0, 0, 0}},
      {200, 200, 100, 100, {1, 0, 0, 0}},  // dragged right to left, bottom to top
      {150, 100, 150, 300, {0, 0, 0, 0}},  // zero width
      {99, 99, 251, 201, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    Fresh();
    CObject3D* o = PixelMesh(at);
    AddWorld(o);
    SelectVertices(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Tags(o), c.tags) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST_F(Shapes, EllipseIsInscribedInTheDrag) {
  const ShapeBox box(100, 100, 300, 200);
  struct Case {
    float x, y;
    bool inside;
  };
  const Case cases[] = {{200, 150, true},  {299, 150, true},  {300, 150, false}, {200, 100, false},
                        {200, 101, true},  {270, 185, true},  {271, 186, false}, {101, 101, false}};
  for (const Case& c : cases) {
    const float ex = (c.x - 200) / 100, ey = (c.y - 150) / 50;
    ASSERT_EQ(ex * ex + ey * ey < 1, c.inside) << "table row " << c.x << "," << c.y;
    EXPECT_EQ(box.InEllipse(c.x, c.y), c.inside) << c.x << "," << c.y;
  }
  EXPECT_FALSE(ShapeBox(100, 150, 300, 150).InEllipse(200, 150)) << "zero height";
  EXPECT_FALSE(ShapeBox(200, 100, 200, 300).InEllipse(200, 200)) << "zero width";

  CObject3D* o = PixelMesh({{200, 150}, {270, 185}, {271, 186}, {100, 150}});
  AddWorld(o);
  SelectVerticesCircle(300, 200, 100, 100);
  EXPECT_EQ(Tags(o), (std::vector<int>{1, 1, 0, 0}));
  SelectVerticesCircle(100, 150, 300, 150);
  EXPECT_EQ(Tags(o), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(Shapes, ScanLassoCrossingsAreHalfOpenTruncatedAndSorted) {
  struct Case {
    std::vector<std::pair<int, int>> outline;
    int row;
    std::vector<int> crossings;
  };
  const std::vector<std::pair<int, int>> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<std::pair<int, int>> u = {{0, 0},   {10, 0}, {10, 20}, {20, 20},
                                              {20, 0},  {30, 0}, {30, 30}, {0, 30}};
  const Case cases[] = {
      {square, 5, {0, 10}},
      {square, 0, {0, 10}},
      {square, 10, {}},
      {square, -1, {}},
      {u, 10, {0, 10, 20, 30}},
      {u, 25, {0, 30}},
      {{{0, 0}, {-3, 10}, {3, 10}}, 5, {-1, 1}},  // -1.5 and 1.5 truncated towards zero
      {{}, 0, {}},
  };
  for (const Case& c : cases) {
    SetLasso(c.outline);
    int out[LASSO_POINTS];
    const int n = ScanLasso(c.row, out);
    EXPECT_EQ(std::vector<int>(out, out + n), c.crossings) << "row " << c.row;
  }
  SetLasso(square);
  LassoRows rows;
  EXPECT_FALSE(rows.Inside(10, 5));
  EXPECT_TRUE(rows.Inside(9.5f, 5));
  EXPECT_FALSE(rows.Inside(0, 5));
  EXPECT_TRUE(rows.Inside(5, 9.9f));
  EXPECT_FALSE(rows.Inside(5, 10));
  SetLasso(u);
  LassoRows urows;
  EXPECT_TRUE(urows.Inside(5, 10));
  EXPECT_FALSE(urows.Inside(15, 10));
  EXPECT_TRUE(urows.Inside(25, 10));
}

TEST_F(Shapes, AFullZigzagLassoCrossesARowMoreThanAThousandTimes) {
  for (int i = 0; i < LASSO_POINTS; ++i) LASSO[i][0] = i, LASSO[i][1] = (i & 1) ? 10 : 0;
  nLASSO = LASSO_POINTS;
  int out[LASSO_POINTS];
  const int n = ScanLasso(5, out);
  EXPECT_EQ(n, LASSO_POINTS);
  for (int i = 1; i < n; ++i) ASSERT_LE(out[i - 1], out[i]);
  LassoRows rows;
  int count;
  rows.Row(5, &count);
  EXPECT_EQ(count, LASSO_POINTS);
  // The face lasso refuses a point past the table.
  SelectVerticesSelectingFacesLasso(0, 0, 9000, 9000);
  EXPECT_EQ(nLASSO, LASSO_POINTS);
  nLASSO = 99999;  // a damaged count stays within the table
  EXPECT_EQ(ScanLasso(5, out), LASSO_POINTS);
  // An outline taller than any view: far rows are still answered.
  SetLasso({{0, -2000000000}, {10, -2000000000}, {10, 2000000000}, {0, 2000000000}});
  LassoRows tall;
  EXPECT_TRUE(tall.Inside(5, 1500000000.0f));
  EXPECT_TRUE(tall.Inside(5, -1999999000.0f));
  EXPECT_FALSE(tall.Inside(15, 0));
}

TEST_F(Shapes, CombiningLettersFollowTheSavedSelection) {
  struct Case {
    int lastq, tag, saved;
    int inside, outside;  // the new tags of the vertex inside and the one outside
  };
  const Case cases[] = {
      {0, 1, 1, 1, 0},   {0, 0, 0, 1, 0},     // replace
      {2, 0, 1, 1, 1},   {2, 0, 0, 1, 0},     // add keeps the saved vertex outside
      {1, 0, 1, 1, 0},   {1, 1, 0, 0, 0},     // intersect
      {666, 1, 1, 0, 1}, {666, 1, 0, 1, 1},   // subtract; a vertex saved as 0 keeps its tag
      {666, 0, 0, 0, 0}, {666, 0, 3, 0, 3},
  };
  for (const Case& c : cases) {
    Fresh();
    CObject3D* o = PixelMesh({{150, 150}, {300, 300}});
    for (int i = 0; i < 2; ++i) o->Vertices[i].tag = c.tag, o->Vertices[i].flags = (short)c.saved;
    AddWorld(o);
    LASTQ = c.lastq;
    SelectVertices(100, 100, 200, 200);
    EXPECT_EQ(Tags(o), (std::vector<int>{c.inside, c.outside})) << "LASTQ " << c.lastq << " tag " << c.tag
                                                                << " saved " << c.saved;
    EXPECT_EQ(o->Modified, 1);
  }
}

TEST_F(Shapes, CullingTagsOnlyVerticesOfFacesTurnedToTheCamera) {
  // Box corners 4 to 7 face the camera; 0 to 3 lie behind.
  struct Case {
    int status, culling;
    std::vector<int> tags;
  };
  const Case cases[] = {
      {0, 1, {0, 0, 0, 0, 1, 1, 1, 1}},
      {1, 1, {1, 1, 1, 1, 0, 0, 0, 0}},  // seen from behind
      {0, 0, {1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    Fresh();
    CObject3D* o = PlacedBox({0, 0, 10}, 2);
    o->Status = c.status;
    AddWorld(o);
    FILTER_CULLING = c.culling;
    SelectVertices(0, 0, VIEW_W, VIEW_H);
    EXPECT_EQ(Tags(o), c.tags) << "status " << c.status << " culling " << c.culling;
    SelectVerticesCircle(0, 0, VIEW_W, VIEW_H);
    EXPECT_EQ(Tags(o), c.tags) << "ellipse";
  }
  // Faces: only the two front triangles of the box take part.
  Fresh();
  CObject3D* box = PlacedBox({0, 0, 10}, 2);
  AddWorld(box);
  FILTER_CULLING = 1;
  SelectVerticesSelectingFaces(0, 0, VIEW_W, VIEW_H);
  int tagged = 0;
  for (int f = 0; f < box->nFaces; ++f) {
    tagged += box->Faces[f].tag;
    if (box->Faces[f].tag) {
      EXPECT_LT(box->Faces[f].NormCalc.z, 0);
    }
  }
  EXPECT_EQ(tagged, 2);
  // No faces: nothing may be selected under culling.
  Fresh();
  CObject3D* loose = PixelMesh({{150, 150}});
  AddWorld(loose);
  SelectVertices(100, 100, 200, 200);
  EXPECT_EQ(Tags(loose), (std::vector<int>{0}));
}

// A world object with a bone tree is posed by it; the face shapes see it from
// behind, the vertex shapes by its Status.
TEST_F(Shapes, BoneTreeObjectsArePosedAndFacesSeenFromBehind) {
  CObject3D* o = PlacedBox({0, 0, 10}, 2);
  AddWorld(o);
  CTree* tree = new CTree;
  tree->Root = new CNode(nullptr, 0);
  Scene.WorldTrees[0] = tree;
  AltDOFrameHook = PoseByTree;
  posedObjects.clear();
  FILTER_CULLING = 1;
  SelectVertices(0, 0, VIEW_W, VIEW_H);
  EXPECT_EQ(Tags(o), (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1}));
  SelectVerticesSelectingFaces(0, 0, VIEW_W, VIEW_H);
  int tagged = 0;
  for (int f = 0; f < o->nFaces; ++f) {
    tagged += o->Faces[f].tag;
    if (o->Faces[f].tag) {
      EXPECT_GT(o->Faces[f].NormCalc.z, 0);
    }
  }
  EXPECT_EQ(tagged, 2);
  EXPECT_EQ(posedObjects, (std::vector<int>{0, 0}));
}

TEST_F(Shapes, FacesAreTestedAtTheCentreAndTheMidpoints) {
  // Triangle with centre (160, 160); the midpoint towards (40, 160) is (100, 160).
  // The second triangle lies wholly outside every shape below.
  CObject3D* o = PixelMesh({{40, 160}, {220, 100}, {220, 220}, {600, 600}, {700, 600}, {600, 700}}, {{0, 1, 2}, {3, 4, 5}});
  o->Faces[1].tag = 1;
  o->Vertices[0].tag = 1;
  AddWorld(o);
  SelectVerticesSelectingFaces(90, 150, 110, 170);
  EXPECT_EQ(FaceTags(o), (std::vector<int>{1, 0}));
  EXPECT_EQ(CenterSelected[0], 100);
  EXPECT_EQ(CenterSelected[1], 160);
  SelectVerticesSelectingFacesCircle(90, 150, 110, 170);
  EXPECT_EQ(FaceTags(o), (std::vector<int>{1, 0}));
  SelectVerticesSelectingFaces(0, 0, 30, 30);
  EXPECT_EQ(FaceTags(o), (std::vector<int>{0, 0}));
  // The lasso square around the midpoint, its centre outside.
  nLASSO = 0;
  for (auto p : std::vector<std::pair<int, int>>{{90, 150}, {110, 150}, {110, 170}, {90, 170}})
    SelectVerticesSelectingFacesLasso(0, 0, p.first, p.second);
  EXPECT_EQ(nLASSO, 4);
  EXPECT_EQ(FaceTags(o), (std::vector<int>{1, 0}));
  EXPECT_EQ(CenterSelected[0], 100);
  EXPECT_EQ(CenterSelected[1], 160);
  EXPECT_EQ(Tags(o), (std::vector<int>{1, 0, 0, 0, 0, 0})) << "a face shape leaves the vertex tags";
}

TEST_F(Shapes, TheFaceLassoTakesPointsMoreThanFourPixelsApart) {
  struct Step {
    int x, y, count;
  };
  const Step steps[] = {{10, 10, 1}, {14, 10, 1}, {15, 10, 2}, {15, 14, 2}, {18, 17, 3}};
  for (const Step& s : steps) {
    SelectVerticesSelectingFacesLasso(0, 0, s.x, s.y);
    EXPECT_EQ(nLASSO, s.count) << s.x << "," << s.y;
  }
}

// Depth off, blending on for the fill, off for the outline, then depth back on,
// whether or not there is an object to select in.
TEST_F(Shapes, TheFaceLassoDrawsOnceAndPutsTheStatesBack) {
  Render.paramsObserver = SeeParams;
  for (int focus : {0, 3}) {
    Fresh();
    AddWorld(PixelMesh({{150, 150}}, {{0, 0, 0}}));
    Scene.Focus = focus;
    params.clear();
    SelectVerticesSelectingFacesLasso(0, 0, 100, 100);
    ASSERT_GE(params.size(), 4u);
    EXPECT_EQ(params.front(), std::make_pair(1, 0)) << "focus " << focus;
    EXPECT_EQ(params[1], std::make_pair(6, 1));
    EXPECT_EQ(params[params.size() - 2], std::make_pair(6, 0));
    EXPECT_EQ(params.back(), std::make_pair(1, 1));
  }
}

TEST_F(Shapes, AMissingCurrentObjectIsLeftAlone) {
  CObject3D* o = PixelMesh({{150, 150}}, {{0, 0, 0}});
  o->Faces[0].tag = 1;
  AddWorld(o);
  CenterSelected[0] = CenterSelected[1] = -7;
  for (int focus : {-1, 1, 8192}) {
    Scene.Focus = focus;
    SelectVertices(100, 100, 200, 200);
    SelectVerticesCircle(100, 100, 200, 200);
    SelectVerticesSelectingFaces(100, 100, 200, 200);
    SelectVerticesSelectingFacesLasso(0, 0, 150, 150);
    EXPECT_EQ(Tags(o), (std::vector<int>{0}));
    EXPECT_EQ(FaceTags(o), (std::vector<int>{1}));
    EXPECT_EQ(CenterSelected[0], -7);
  }
  EXPECT_EQ(nLASSO, 1) << "the lasso still takes its point";
  TOGGLE_ADDED = 1;  // the added table is empty
  Scene.Focus = 0;
  SelectVertices(100, 100, 200, 200);
  EXPECT_EQ(Tags(o), (std::vector<int>{0}));
}

TEST_F(Shapes, SmallRectanglePickTagsTheNearestVertexLast) {
  // Centre (100, 100): vertex 0 at distance 8, vertex 1 at 3, vertex 2 at 6, vertex 3 outside.
  CObject3D* current = PixelMesh({{108, 100}, {100, 103}, {106, 100}, {130, 100}});
  current->Vertices[3].tag = 1;
  CObject3D* second = PixelMesh({{101, 100}});
  AddWorld(current);
  AddWorld(second);
  Scene.Focus = 0;
  Scene.FocusOld = 1;
  EXPECT_TRUE(SelectVertices2(90, 90, 110, 110));
  EXPECT_EQ(Tags(current), (std::vector<int>{1, 1, 0, 0}));  // the highest tagged index is the nearest
  EXPECT_EQ(Tags(second), (std::vector<int>{1}));              // nearer still: the second object takes it
  EXPECT_FALSE(SelectVertices2(500, 500, 520, 520));
  EXPECT_EQ(Tags(current), (std::vector<int>{0, 0, 0, 0}));
  Scene.FocusOld = 5;  // no second object
  EXPECT_TRUE(SelectVertices2(90, 90, 110, 110));
  EXPECT_EQ(Tags(current), (std::vector<int>{1, 1, 0, 0}));
}

TEST_F(Shapes, SelectObjectsTogglesDrawnObjectsOfTheActiveTable) {
  AddWorld(PixelMesh({{150, 150}}));                        // a vertex inside
  AddWorld(PixelMesh({{40, 160}, {220, 100}, {220, 220}}, {{0, 1, 2}}));  // only a face point inside
  AddWorld(PixelMesh({{150, 150}}));                        // inside but hidden by the height cut
  AddWorld(PixelMesh({{400, 400}}));                        // outside
  AddAdded(PixelMesh({{150, 150}}));
  hiddenObject = 2;
  WorldObjectSelected[2] = 1;
  SelectObjects(130, 140, 170, 180);
  EXPECT_EQ(std::vector<int>(WorldObjectSelected, WorldObjectSelected + 4), (std::vector<int>{1, 1, 1, 0}));
  EXPECT_EQ(Scene.World[0]->Modified, 1);
  EXPECT_EQ(Scene.World[3]->Drawn, 1);
  SelectObjects(170, 180, 130, 140);  // the same rectangle the other way round toggles back
  EXPECT_EQ(std::vector<int>(WorldObjectSelected, WorldObjectSelected + 4), (std::vector<int>{0, 0, 1, 0}));
  TOGGLE_ADDED = 1;
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  SelectObjects(130, 140, 170, 180);
  EXPECT_EQ(WorldObjectSelected[0], 1);
  EXPECT_EQ(WorldObjectSelected[1], 0);
}

}  // namespace shapes_test
