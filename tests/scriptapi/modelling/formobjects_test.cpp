// Forms into world objects of the editor's scene: the sweep's counts and its
// ring vertices against numpy, the extrusions, the shaping path, and the
// refusals of degenerate forms, capacities and a full table.
#include <gtest/gtest.h>
#include <math.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "modelling_fixture.h"
#include "scriptapi/modelling/forms.h"

namespace modelling_test {
namespace {

class FormObjects : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    FormsReset();
  }
  void TearDown() override {
    FormsReset();
    ModellingTest::TearDown();
  }
  // A new list holding one form of the points; it becomes the selected form.
  CForm* Make(const std::vector<std::pair<float, float>>& pts, int open) {
    CLForm* list = Formes.InsertLast();
    CForm* f = new CForm;
    for (int i = 0; i < FORM_MAX_POINTS; i++) f->points[i].Init(0, 0), f->lengths[i] = 1.0f;
    f->count = int(pts.size());
    for (size_t i = 0; i < pts.size(); i++) f->points[i].Init(pts[i].first, pts[i].second);
    f->open = open;
    CForm* kept = list->Add(*f);
    delete f;
    OldCF = SelectedCF;
    SelectedCF = kept;
    return kept;
  }
  int Call(int (*f)(Variable*)) {
    Args a;
    return f(a.get());
  }
};

const std::vector<std::pair<float, float>> kSquare = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

TEST_F(FormObjects, ClosedAndOpenSweeps) {
  Make({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 0);  // the path
  Make(kSquare, 0);                              // the section
  AddWorld(new CObject3D);
  EXPECT_EQ(Call(script_forms_uploadobjectrev), 1);  // the former world count
  const CObject3D* o = Scene.World[1];
  EXPECT_EQ(o->nVertices, 16);
  EXPECT_EQ(o->nFaces, 32);
  EXPECT_EQ(o->Modified, 1);
  EXPECT_EQ(o->Coo.x, 0.0f);
  // The rings at height 0, keeping the section's size.
  float low = 1e9f, high = -1e9f;
  for (int i = 0; i < 16; i++) low = fminf(low, o->Vertices[i].Stok.y), high = fmaxf(high, o->Vertices[i].Stok.y);
  EXPECT_FLOAT_EQ(low, -1.0f);
  EXPECT_FLOAT_EQ(high, 1.0f);
  SelectedCF = nullptr;
  OldCF = nullptr;
  Make({{0, 0}, {4, 0}, {8, 1}}, 1);
  Make(kSquare, 0);
  EXPECT_EQ(Call(script_forms_uploadobjectrev), 2);
  const CObject3D* open = Scene.World[2];
  EXPECT_EQ(open->nVertices, 12 + 8);
  EXPECT_EQ(open->nFaces, 16 + 2 + 2);
  for (int i = 0; i < open->nFaces; i++) EXPECT_TRUE(AllFaceCornersValid(*open));
  EXPECT_EQ(Error(), "");
}

std::vector<float> Floats(const std::string& line, const std::string& head) {
  std::istringstream s(line.substr(head.size()));
  std::vector<float> v;
  float f;
  while (s >> f) v.push_back(f);
  return v;
}

TEST_F(FormObjects, SweepRingsMatchNumpy) {
  std::ifstream f(std::string(VELMORA_FIXTURES) + "/scriptapi/modelling/sweep.txt");
  std::string path_line, section_line, rings_line;
  int cases = 0;
  while (std::getline(f, path_line) && std::getline(f, section_line) && std::getline(f, rings_line)) {
    FormsReset();
    EmptyScene();
    const std::vector<float> p = Floats(path_line, "path ");
    const int open = (int)p[0];
    std::vector<std::pair<float, float>> pts;
    for (size_t i = 1; i + 2 < p.size() + 1; i += 3) pts.push_back({p[i], p[i + 1]});
    CForm* path = Make(pts, open);
    for (size_t i = 1, k = 0; i + 2 < p.size() + 1; i += 3, k++) path->lengths[k] = p[i + 2];
    const std::vector<float> s = Floats(section_line, "section ");
    std::vector<std::pair<float, float>> sec;
    for (size_t i = 0; i + 1 < s.size(); i += 2) sec.push_back({s[i], s[i + 1]});
    Make(sec, 0);
    ASSERT_EQ(Call(script_forms_uploadobjectrev), 0);
    const std::vector<float> want = Floats(rings_line, "");
    const CObject3D* o = Scene.World[0];
    ASSERT_GE(o->nVertices * 3, (int)want.size());
    for (size_t k = 0; k < want.size(); k++)
      EXPECT_EQ((&o->Vertices[k / 3].Stok.x)[k % 3], want[k]) << cases << " " << k;
    cases++;
  }
  EXPECT_EQ(cases, 2);
}

TEST_F(FormObjects, ExtrusionsAndTheShapingPath) {
  CForm* f = Make(kSquare, 1);
  f->translation.Init(10, 20);
  EXPECT_EQ(Call(script_forms_uploadobjectextrude), 0);
  const CObject3D* o = Scene.World[0];
  EXPECT_EQ(o->nVertices, 16);
  EXPECT_EQ(o->nFaces, 12);
  for (int i = 0; i < o->nVertices; i++) {
    EXPECT_TRUE(o->Vertices[i].Stok.y == 1.0f || o->Vertices[i].Stok.y == -1.0f);
    EXPECT_LE(fabsf(o->Vertices[i].Stok.x), 1.0f);  // the form's position is not used
  }
  // Every form at its position.
  CForm* g = Make({{0, 0}, {1, 0}, {0, 1}}, 0);
  g->translation.Init(5, 0);
  EXPECT_EQ(Call(script_forms_uploadobjectextrudeall), 1);
  const CObject3D* all = Scene.World[1];
  EXPECT_EQ(all->nFaces, 12 + 8);
  float most = -1e9f;
  for (int i = 0; i < all->nVertices; i++) most = fmaxf(most, all->Vertices[i].Stok.x);
  EXPECT_FLOAT_EQ(most, 11.0f);
  // The shaping path.
  static CList<CVector> shaping;
  shaping.Free();
  shaping.Add(CVector{9, 9, 9});
  SCRIPT_MODELLING_HOOKS.ShapingPath = []() { return &shaping; };
  SelectedCF = f;
  f->open = 0;
  Call(script_forms_uploadshape);
  ASSERT_EQ(shaping.Count(), 5);
  EXPECT_EQ(shaping[4]->x, -1.0f);
  EXPECT_EQ(shaping[4]->z, -1.0f);
  EXPECT_EQ(shaping[1]->y, 0.0f);
  Make({{0, 0}, {1, 0}, {2, 1}}, 1);
  Call(script_forms_uploadshape);
  EXPECT_EQ(shaping.Count(), 3);
  EXPECT_EQ(shaping[2]->z, 1.0f);
  shaping.Free();
}

TEST_F(FormObjects, RefusalsBuildNothing) {
  EXPECT_EQ(Call(script_forms_uploadobjectextrudeall), -1);  // an empty workspace
  EXPECT_EQ(Call(script_forms_uploadobjectrev), -1);
  EXPECT_EQ(Call(script_forms_uploadobjectextrude), -1);
  // Degenerate paths and sections.
  Make({{0, 0}}, 1);
  Make(kSquare, 0);
  EXPECT_EQ(Call(script_forms_uploadobjectrev), -1);
  Make({{0, 0}, {1, 0}}, 0);
  EXPECT_EQ(Call(script_forms_uploadobjectrev), -1);  // a section of two points
  EXPECT_EQ(Call(script_forms_uploadobjectextrude), -1);
  // Past the capacities: a path of 4096 points and a section of 40.
  CForm* path = Make({}, 0);
  path->count = FORM_MAX_POINTS;
  for (int i = 0; i < FORM_MAX_POINTS; i++) path->points[i].Init(cosf(i * 0.01f) * 10, sinf(i * 0.01f) * 10);
  CForm* section = Make({}, 0);
  section->count = 40;
  for (int i = 0; i < 40; i++) section->points[i].Init(cosf(i * 0.157f), sinf(i * 0.157f));
  EXPECT_EQ(Call(script_forms_uploadobjectrev), -1);
  // A single extrusion of more than 10,000 points cannot be: a form holds 4096.
  // A full table.
  while (Scene.nbWorld < SCENE_OBJECTS) AddWorld(new CObject3D);
  Make(kSquare, 0);
  EXPECT_EQ(Call(script_forms_uploadobjectextrude), -1);
  EXPECT_EQ(Call(script_forms_uploadobjectextrudeall), -1);
  EXPECT_EQ(Scene.nbWorld, SCENE_OBJECTS);
}

TEST_F(FormObjects, ProfileLookups) {
  EXPECT_EQ(f_mod(-1.0f), 63.0f);
  EXPECT_EQ(f_mod(130.0f), 2.0f);
  EXPECT_EQ(f_mod(64.0f), 64.0f);
  EXPECT_EQ(getHeightValue(0.5f), 0.0f);
  EXPECT_EQ(getHeightValue2(0.5f), 1.0f);
  HEIGHTS[1] = 2.0f;
  SetPeriod(1.0f / 63);
  SetAmplitude(3.0f);
  EXPECT_FLOAT_EQ(getHeightValue(0.5f), 3.0f);  // half way from 0 to 2, times 3
  SetBase2(0.5f);
  SetAmplitude2(1.0f);
  SetPeriod2(1.0f);
  EXPECT_EQ(getHeightValue2(0.25f), 0.5f);
  SetPeriod(1.0f);
  SetAmplitude(1.0f);
  SetBase2(1.0f);
}

}  // namespace
}  // namespace modelling_test
