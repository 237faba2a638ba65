// Light and extrusion volumes: prisms, pyramids through a face, a group's
// outlines or a tagged region, an object's own-coordinate tree; outlines larger
// than any fixed storage, and two builds at once.
#include <gtest/gtest.h>
#include <math.h>

#include <thread>
#include <vector>

#include "mesh/booleans/orthobsp.h"
#include "mesh/booleans/volumebsp.h"
#include "mesh/object/object3d.h"

namespace {

// Corners in the plane y = 0, wound so that the face normal points up.
void Flat(CObject3D* o, const std::vector<CVector>& corners, const std::vector<int>& faces) {
  o->Free();
  o->Init(int(corners.size()), int(faces.size() / 3));
  for (size_t i = 0; i < corners.size(); ++i) o->Vertices[i].Stok = o->Vertices[i].Calc = corners[i];
  for (int f = 0; f < o->nFaces; ++f) {
    o->Faces[f].Init(faces[3 * f], faces[3 * f + 1], faces[3 * f + 2]);
    o->Faces[f].Norm = o->Faces[f].NormCalc = CVector{0, 1, 0};
  }
}

CFaceGROUP OneFigure(const std::vector<int>& outline) {
  CFaceGROUP g;
  g.Figures = new CList<CFigure>;
  CFigure* f = g.Figures->InsertLast();
  for (int i : outline) f->Add(i);
  return g;
}

}  // namespace

TEST(LightVolumes, PrismOverAFaceAlongItsNormal) {
  CObject3D o;
  Flat(&o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
  CBSPVolumic v;
  v.BuildVolumeFaceNormal(&o, 0, 0, 0);
  for (float h : {-1000.0f, -1.0f, 0.5f, 1000.0f}) {
    EXPECT_TRUE(v.Inside(CVector{0.25f, h, 0.25f})) << h;
    EXPECT_FALSE(v.Inside(CVector{1.0f, h, 1.0f})) << h;
    EXPECT_FALSE(v.Inside(CVector{-0.5f, h, 0.25f})) << h;
  }
  v.BuildVolumeQuadNormal(CVector{0, 1, 0}, CVector{0, 0, 0}, CVector{2, 0, 0}, CVector{2, 0, 2},
                          CVector{0, 0, 2}, 0, 0);
  EXPECT_TRUE(v.Inside(CVector{1.5f, 50, 1.5f}));
  EXPECT_FALSE(v.Inside(CVector{2.5f, 50, 1.5f}));
  v.Free();
  o.Free();
}

TEST(LightVolumes, PyramidsFromALightPoint) {
  CObject3D o;
  Flat(&o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
  CBSPVolumic v;
  const CVector above{0.2f, 5, 0.2f};
  v.BuildVolumeFace(&o, 0, 0, 0, above);
  EXPECT_TRUE(v.Inside(CVector{0.2f, 2, 0.2f}));    // between light and face
  EXPECT_TRUE(v.Inside(CVector{0.3f, -5, 0.3f}));   // in its shadow
  EXPECT_FALSE(v.Inside(CVector{3, 2, 0.2f}));      // beside
  v.BuildVolumeFace(&o, 0, 0, 0, CVector{0.2f, -5, 0.2f});
  EXPECT_FALSE(v.Inside(CVector{0.2f, -2, 0.2f}));  // light behind the face

  // A group with one square outline, orientation -1: the pyramid through it.
  Flat(&o, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {0, 1, 2, 0, 2, 3});
  CFaceGROUP g = OneFigure({0, 1, 2, 3});
  const CVector L{0.5f, 4, 0.5f};
  v.BuildGroupVolume(&o, &g, -1.0f, 1.0f, L);
  EXPECT_TRUE(v.Inside(CVector{0.5f, 2, 0.5f}));
  EXPECT_TRUE(v.Inside(CVector{0.9f, -3, 0.9f}));
  EXPECT_FALSE(v.Inside(CVector{3, 2, 0.5f}));
  EXPECT_FALSE(v.Inside(CVector{0.5f, 2, 1.2f}));
  // The same region given by its tagged faces.
  o.Faces[0].tag = o.Faces[1].tag = 4;
  v.BuildVolume(&o, 0, -1.0f, 1.0f, L, 4);
  EXPECT_TRUE(v.Inside(CVector{0.5f, 2, 0.5f}));
  EXPECT_FALSE(v.Inside(CVector{3, 2, 0.5f}));
  // A group without figures: empty tree.
  CFaceGROUP none;
  v.BuildGroupVolume(&o, &none, -1.0f, 1.0f, L);
  EXPECT_EQ(v.Root, nullptr);
  FreeGroup(&g);
  v.Free();
  o.Free();
}

TEST(LightVolumes, SingleRecordSubtree) {
  std::vector<CTriangle2> one{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0, 1, 0, 0}};
  CBSPVolumic v;
  v.Root = v.BuildNode2(&one, 0, -1, 1.0f);
  ASSERT_NE(v.Root, nullptr);
  EXPECT_EQ(v.Root->Front->Kind, BSP_OUTSIDE);
  EXPECT_EQ(v.Root->Back->Kind, BSP_INSIDE);
  EXPECT_EQ(one[0].Code, -1);
  v.Free();
}

TEST(LightVolumes, ObjectTreeInItsOwnCoordinates) {
  CObject3D cube;
  cube.Cube(2, 2, 2);
  cube.CalculateNormals(-1);
  cube.Coo = CVector{10, 0, 0};
  CBSPVolumic v;
  v.BuildObjectVolume(&cube, 1.0f, 1.0f);
  EXPECT_TRUE(v.Inside(CVector{0.2f, 0.1f, -0.3f}));
  EXPECT_FALSE(v.Inside(CVector{10, 0, 0}));
  EXPECT_FALSE(v.Inside(CVector{0, 3, 0}));
  v.Free();
  cube.Free();
}

// A 600-point outline (a circle of radius 1 under the light), built by two
// threads at once: both give the single-thread answers.
TEST(LightVolumesThreads, LargeOutlinesBuiltAtOnce) {
  const int n = 600;
  std::vector<CVector> corners;
  std::vector<int> outline;
  for (int i = 0; i < n; ++i) {
    const float a = 2.0f * float(M_PI) * float(i) / float(n);
    corners.push_back(CVector{cosf(a), 0, sinf(a)});
    outline.push_back(i);
  }
  CObject3D o;
  Flat(&o, corners, {0, 1, 2});
  CFaceGROUP g = OneFigure(outline);
  const CVector L{0, 3, 0};
  const CVector probes[4] = {{0, 1, 0}, {0.5f, -2, 0.5f}, {1.2f, 1, 0}, {0, 1, 0.8f}};
  auto answers = [&] {
    CBSPVolumic v;
    v.BuildGroupVolume(&o, &g, -1.0f, 1.0f, L);
    std::vector<int> a;
    for (const CVector& p : probes) a.push_back(v.Inside(p));
    v.Free();
    return a;
  };
  const std::vector<int> expected = answers();
  EXPECT_EQ(expected, (std::vector<int>{1, 1, 0, 0}));
  std::vector<int> got[2];
  std::thread t0([&] { got[0] = answers(); });
  std::thread t1([&] { got[1] = answers(); });
  t0.join();
  t1.join();
  EXPECT_EQ(got[0], expected);
  EXPECT_EQ(got[1], expected);
  FreeGroup(&g);
  o.Free();
}
