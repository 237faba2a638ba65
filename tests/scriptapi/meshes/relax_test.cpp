// Relaxation of the current object: the Part's cases and the three rules
// against a numpy transcription over a random mesh.
#include <gtest/gtest.h>
#include <math.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "meshes_fixture.h"
#include "scriptapi/meshes/relax.h"

namespace meshes_test {
namespace {

class Relax : public MeshesTest {
 protected:
  CObject3D* Current(const std::vector<CVector>& points, const std::vector<int>& corners) {
    CObject3D* o = new CObject3D;
    o->Init(int(points.size()), int(corners.size() / 3));
    for (size_t i = 0; i < points.size(); i++) o->Vertices[i].Stok = points[i];
    for (size_t f = 0; f < corners.size() / 3; f++)
      o->Faces[f].Init(corners[3 * f], corners[3 * f + 1], corners[3 * f + 2]);
    AddAdded(o);
    Call(script_select_object, Args().I(Scene.nbAdded - 1));
    return o;
  }
};

TEST_F(Relax, AFixedLengthPass) {
  CObject3D* o = Current({{0, 0, 0}, {5, 0, 0}, {1.75f, 1, 0}}, {0, 1, 2});
  EXPECT_EQ(Call(script_relaxation, Args().I(0).F(1)), 0);
  EXPECT_EQ(o->Vertices[1].Stok.x, 5.0f);
  EXPECT_EQ(Call(script_relaxation, Args().I(1).F(1)), 0);
  EXPECT_NEAR(o->Vertices[0].Stok.x, 0.75f, 1e-5f);
  EXPECT_NEAR(o->Vertices[1].Stok.x, 2.75f, 1e-5f);
  EXPECT_EQ(o->Vertices[2].Stok.x, 1.75f);
  EXPECT_EQ(o->Vertices[2].Stok.y, 1.0f);
  EXPECT_NEAR((o->Vertices[1].Stok - o->Vertices[2].Stok).Norme(), 1.41421f, 1e-4f);
  EXPECT_NEAR((o->Vertices[2].Stok - o->Vertices[0].Stok).Norme(), 1.41421f, 1e-4f);
}

TEST_F(Relax, RestLengthsLiveInTheCornerU) {
  CObject3D* o = Current({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, {0, 1, 2});
  o->Vertices[0].Norm.Init(0, 0, 1);
  EXPECT_EQ(Call(script_relaxation_mesh, Args().I(0)), 0);
  EXPECT_EQ(Call(script_relaxation_mesh, Args().I(-1)), 0);
  // The fast square root's lengths.
  EXPECT_NEAR(o->Faces[0].mp0.x, 2.0f, 1e-4f);
  EXPECT_NEAR(o->Faces[0].mp1.x, sqrtf(5.0f), 1e-4f);
  EXPECT_NEAR(o->Faces[0].mp2.x, 1.0f, 1e-4f);
  EXPECT_EQ(o->Vertices[0].Norm.z, 1.0f);  // normals are left
  // Melt: an edge at twice its rest length comes back to it about its midpoint.
  EmptyScene();
  CObject3D* e = Current({{0, 0, 0}, {1, 0, 0}, {0.5f, 0, 0}}, {0, 1, 2});
  e->Faces[0].mp0.x = 1, e->Faces[0].mp1.x = 100, e->Faces[0].mp2.x = 100;
  e->Vertices[1].Stok.x = 2;
  Call(script_relaxation_mesh2, Args().I(1));
  EXPECT_NEAR(e->Vertices[1].Stok.x - e->Vertices[0].Stok.x, 1.0f, 1e-5f);
  EXPECT_NEAR((e->Vertices[1].Stok.x + e->Vertices[0].Stok.x) / 2, 1.0f, 1e-5f);
}

TEST_F(Relax, ZeroLengthEdgesAndBadFacesAreLeft) {
  CObject3D* o = Current({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 1, 2, 0, 1, 7});
  for (auto f : {script_relaxation_mesh, script_relaxation_mesh2}) {
    Args a;
    a.I(3).F(0);
    f(a.get());
  }
  Call(script_relaxation, Args().I(3).F(0));
  for (int i = 0; i < 3; i++) EXPECT_EQ(o->Vertices[i].Stok.x, 1.0f);
  EXPECT_EQ(Call(script_relaxation_mesh, Args().I(-1)), 0);  // the face naming vertex 7 is skipped
  ScriptSetCurrentObject(nullptr, 0, -1);
  EXPECT_EQ(Call(script_relaxation, Args().I(1).F(1)), -1);
  EXPECT_EQ(Call(script_relaxation_mesh, Args().I(1)), -1);
  EXPECT_EQ(Call(script_relaxation_mesh2, Args().I(1)), -1);
}

std::vector<float> Numbers(const std::string& line) {
  std::istringstream s(line);
  std::string head;
  if (!isdigit((unsigned char)line[0]) && line[0] != '-') s >> head;
  std::vector<float> v;
  float f;
  while (s >> f) v.push_back(f);
  return v;
}

TEST_F(Relax, EachRuleMatchesNumpy) {
  std::ifstream f(std::string(VELMORA_FIXTURES) + "/scriptapi/meshes/relax.txt");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(f, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 8u);
  const std::vector<float> v = Numbers(lines[0]);
  const std::vector<float> faces = Numbers(lines[1]);
  std::vector<CVector> points;
  for (size_t i = 0; i + 2 < v.size(); i += 3) points.push_back(CVector{v[i], v[i + 1], v[i + 2]});
  std::vector<int> corners(faces.begin(), faces.end());
  const struct {
    int line;
    int (*f)(Variable*);
    int passes;
  } rules[] = {{3, script_relaxation, 3}, {5, script_relaxation_mesh, 2}, {7, script_relaxation_mesh2, 2}};
  for (const auto& r : rules) {
    EmptyScene();
    CObject3D* o = Current(points, corners);
    if (r.f == script_relaxation) {
      Call(r.f, Args().I(r.passes).F(0.3f));
    } else {
      Call(r.f, Args().I(-1));
      for (int i = 0; i < o->nVertices; i++) o->Vertices[i].Stok = o->Vertices[i].Stok * 1.5f;
      Call(r.f, Args().I(r.passes));
    }
    const std::vector<float> want = Numbers(lines[size_t(r.line)]);
    ASSERT_EQ(want.size(), points.size() * 3);
    for (size_t k = 0; k < want.size(); k++)
      EXPECT_EQ((&o->Vertices[k / 3].Stok.x)[k % 3], want[k]) << lines[size_t(r.line) - 1] << " " << k;
  }
}

}  // namespace
}  // namespace meshes_test
