// Removal of the faces no view sees: closed shapes keep every face, buried and
// sub-pixel faces go, the first view's culled winding is kept, views along a
// given direction, the 256-view sphere.
#include "modelling/raster/hidden.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/hooks.h"

namespace hidden_test {

CMatrix Identity() {
  CMatrix M;
  M.Id();
  return M;
}

// A square in the plane y = h over [0, side] in x and z, two triangles.
// With up the winding of (0, 0), (0, 1), (1, 0) in (x, z), else the reverse.
void AddSquare(std::vector<CVector>& p, std::vector<Tri>& t, float h, float side, bool up) {
  const int a = (int)p.size();
  p.push_back({0, h, 0});
  p.push_back({side, h, 0});
  p.push_back({0, h, side});
  p.push_back({side, h, side});
  if (up) {
    t.push_back({a, a + 2, a + 1});
    t.push_back({a + 1, a + 2, a + 3});
  } else {
    t.push_back({a, a + 1, a + 2});
    t.push_back({a + 1, a + 3, a + 2});
  }
}

// The same square in the plane x = h (y and z across).
void AddWall(std::vector<CVector>& p, std::vector<Tri>& t, float h, float side) {
  const int a = (int)p.size();
  p.push_back({h, 0, 0});
  p.push_back({h, side, 0});
  p.push_back({h, 0, side});
  p.push_back({h, side, side});
  t.push_back({a, a + 2, a + 1});
  t.push_back({a + 1, a + 2, a + 3});
}

int FacesAt(const CObject3D& o, int axis, float value) {
  int n = 0;
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const float* a = &o.Vertices[f.v0].Stok.x;
    const float* b = &o.Vertices[f.v1].Stok.x;
    const float* c = &o.Vertices[f.v2].Stok.x;
    n += a[axis] == value && b[axis] == value && c[axis] == value ? 1 : 0;
  }
  return n;
}

TEST(OptimizeVerticalUpper, ClosedCubeKeepsEveryFaceWithEitherSign) {
  for (const float s : {1.0f, -1.0f}) {
    Obj o;
    BuildCubeOutward(o, 0.0f, 2.0f);
    OptimizeVerticalUpper(&o, s);
    EXPECT_EQ(o.nFaces, 12) << s;
    EXPECT_EQ(o.nVertices, 8) << s;
    ExpectClosedByPosition(o);
  }
}

// A 4095-wide square at y = 0 maps x and z onto the raster one to one; a
// triangle 0.001 across lies under it (y = 1), across the corner (11, 11), and
// wound against the square.
TEST(OptimizeVerticalUpper, SubPixelFaceGoesUnlessTheFirstViewCullsIt) {
  struct Case {
    float sign;
    int faces;
  };
  const Case cases[] = {{0.0f, 2}, {1.0f, 3}};
  for (const Case& k : cases) {
    std::vector<CVector> p;
    std::vector<Tri> t;
    AddSquare(p, t, 0.0f, 4095.0f, true);
    const int a = (int)p.size();
    p.push_back({10.9995f, 1.0f, 10.9995f});
    p.push_back({11.0005f, 1.0f, 10.9995f});
    p.push_back({10.9995f, 1.0f, 11.0005f});
    t.push_back({a, a + 1, a + 2});
    Obj o;
    Build(o, p, t);
    OptimizeVerticalUpper(&o, k.sign);
    EXPECT_EQ(o.nFaces, k.faces) << k.sign;
    EXPECT_EQ(FacesAt(o, 1, 0.0f), 2) << k.sign;
  }
}

TEST(OptimizeUnseenProj2, BuriedFaceGoesAndCoincidentCopiesStay) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  AddSquare(p, t, 0.0f, 10.0f, true);
  AddSquare(p, t, 0.0f, 10.0f, true);  // a copy on vertices of its own
  t.push_back(t[0]);                   // and one on the same vertices
  AddSquare(p, t, 1.0f, 10.0f, true);  // under them
  Obj o;
  Build(o, p, t);
  OptimizeUnseenProj2(&o, Identity(), 0.0f);
  EXPECT_EQ(o.nFaces, 5);
  EXPECT_EQ(o.nVertices, 8);
  EXPECT_EQ(FacesAt(o, 1, 1.0f), 0);
}

TEST(OptimizeUnseenProj2, ViewWithoutExtentAcrossAnAxisSeesNothingAndKeepsAll) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  AddWall(p, t, 3.0f, 5.0f);  // seen edge-on from above
  Obj o;
  Build(o, p, t);
  OptimizeUnseenProj2(&o, Identity(), 1.0f);
  EXPECT_EQ(o.nFaces, 2);
  for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].tag, 1);
  for (int j = 0; j < o.nVertices; ++j) EXPECT_EQ(o.Vertices[j].Stok0.x, 0.0f);
}

TEST(OptimizeVerticalUpperView2, TheDirectionChoosesWhichSideIsNearer) {
  struct Case {
    CVector dir;
    float kept;  // the x of the wall that stays
  };
  const Case cases[] = {{{1, 0, 0}, 0.0f}, {{-1, 0, 0}, 2.0f}, {{-3, 0, 0}, 2.0f}};
  for (const Case& k : cases) {
    std::vector<CVector> p;
    std::vector<Tri> t;
    AddWall(p, t, 0.0f, 4.0f);
    AddWall(p, t, 2.0f, 4.0f);
    Obj o;
    Build(o, p, t);
    OptimizeVerticalUpperView2(&o, 0.0f, k.dir);
    EXPECT_EQ(o.nFaces, 2) << k.dir.x;
    EXPECT_EQ(FacesAt(o, 0, k.kept), 2) << k.dir.x;
  }
}

TEST(OptimizeVerticalUpperOrientation, LooksAcrossTheThinAxisFromTheSideTheFacesFace) {
  // A square with a smaller one just under it (up is -y): seen from above the
  // small one is hidden in every view, from below nothing is.
  struct Case {
    bool up;  // the faces' winding normal points up
    float sign;
    int faces;
  };
  const Case cases[] = {{true, 1.0f, 2}, {false, -1.0f, 2}, {true, -1.0f, 4}};
  for (const Case& k : cases) {
    std::vector<CVector> p;
    std::vector<Tri> t;
    AddSquare(p, t, 0.0f, 10.0f, k.up);
    AddSquare(p, t, 0.1f, 2.0f, k.up);
    for (size_t j = 4; j < p.size(); ++j) p[j].x += 4.0f, p[j].z += 4.0f;
    Obj o;
    Build(o, p, t);
    OptimizeVerticalUpperOrientation(&o, k.sign);
    EXPECT_EQ(o.nFaces, k.faces) << k.up << " " << k.sign;
    EXPECT_EQ(FacesAt(o, 1, 0.0f), 2) << k.up << " " << k.sign;
  }
}

TEST(OptimizeVerticalUpper360, BothEntriesAgreeAndDropOnlyWhatIsEnclosed) {
  // A closed cube with a triangle inside, and a small far triangle that keeps
  // the cube small on the raster.
  auto make = [](Obj& o) {
    std::vector<CVector> p;
    std::vector<Tri> t;
    {
      Obj cube;
      BuildCubeOutward(cube, 0.0f, 1.0f);
      for (int j = 0; j < cube.nVertices; ++j) p.push_back(cube.Vertices[j].Stok);
      for (int i = 0; i < cube.nFaces; ++i) t.push_back({cube.Faces[i].v0, cube.Faces[i].v1, cube.Faces[i].v2});
    }
    const int a = (int)p.size();
    p.push_back({0.3f, 0.4f, 0.3f});
    p.push_back({0.7f, 0.5f, 0.3f});
    p.push_back({0.5f, 0.6f, 0.7f});
    p.push_back({6.0f, 6.0f, 6.0f});
    p.push_back({6.5f, 6.0f, 6.0f});
    p.push_back({6.0f, 6.5f, 6.0f});
    t.push_back({a, a + 1, a + 2});
    t.push_back({a + 3, a + 4, a + 5});
    Build(o, p, t);
  };
  static int calls;
  calls = 0;
  ModellingProgressHook = [](const char*, float, int state) { calls += state == 1; };
  Obj interior, exterior;
  make(interior);
  make(exterior);
  OptimizeVerticalUpper360(&interior, 1.0f, 0);
  OptimizeVerticalUpper360(&exterior, -1.0f, 1);
  ModellingProgressHook = nullptr;
  EXPECT_EQ(calls, 32);
  EXPECT_FLOAT_EQ(ModellingProgressValue, 15 * 0.061875f);
  ASSERT_EQ(interior.nFaces, 13);
  ASSERT_EQ(exterior.nFaces, interior.nFaces);
  ASSERT_EQ(exterior.nVertices, interior.nVertices);
  EXPECT_EQ(interior.nVertices, 11);
  for (int i = 0; i < interior.nFaces; ++i) {
    EXPECT_EQ(interior.Faces[i].v0, exterior.Faces[i].v0);
    EXPECT_EQ(interior.Faces[i].v1, exterior.Faces[i].v1);
    EXPECT_EQ(interior.Faces[i].v2, exterior.Faces[i].v2);
  }
  for (int j = 0; j < interior.nVertices; ++j) EXPECT_LE(interior.Vertices[j].Stok.y, 6.5f);
  for (int j = 0; j < interior.nVertices; ++j) EXPECT_FALSE(interior.Vertices[j].Stok.x == 0.3f);
}

TEST(OptimizeVerticalUpperAround, EveryPassMustSeeAFace) {
  // A closed cube around a face turned up (drawn from above, never seen) and a
  // small face far away that every pass sees.
  Obj cube;
  BuildCubeOutward(cube, 0.0f, 1.0f);
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int j = 0; j < cube.nVertices; ++j) p.push_back(cube.Vertices[j].Stok);
  for (int i = 0; i < cube.nFaces; ++i) t.push_back({cube.Faces[i].v0, cube.Faces[i].v1, cube.Faces[i].v2});
  const int a = (int)p.size();
  for (const CVector& v : std::vector<CVector>{{0.3f, 0.5f, 0.3f}, {0.3f, 0.5f, 0.7f}, {0.7f, 0.5f, 0.3f},
                                               {5.0f, -5.0f, 5.0f}, {5.0f, -5.0f, 5.5f}, {5.5f, -5.0f, 5.0f}})
    p.push_back(v);
  t.push_back({a, a + 1, a + 2});
  t.push_back({a + 3, a + 4, a + 5});
  Obj o;
  Build(o, p, t);
  OptimizeVerticalUpperAround(&o, 1.0f);
  EXPECT_EQ(o.nFaces, 13);
  EXPECT_EQ(o.nVertices, 11);
  EXPECT_EQ(FacesAt(o, 1, 0.5f), 0);
  EXPECT_EQ(FacesAt(o, 1, -5.0f), 1);
}

TEST(OptimizeUnseenProj, BadObjectsAreLeftAlone) {
  OptimizeVerticalUpper(nullptr, 1.0f);
  OptimizeVerticalUpper360(nullptr, 1.0f, 0);
  OptimizeVerticalUpperOrientation(nullptr, 1.0f);
  Obj empty;
  OptimizeUnseenProj2(&empty, Identity(), 1.0f);
  EXPECT_EQ(empty.nFaces, 0);
  Obj o;
  BuildCube02(o);
  o.Faces[3].v1 = 99;
  OptimizeUnseenProj2(&o, Identity(), 0.0f);
  EXPECT_EQ(o.nFaces, 12);
  EXPECT_EQ(o.Faces[3].v1, 99);
}

}  // namespace hidden_test
