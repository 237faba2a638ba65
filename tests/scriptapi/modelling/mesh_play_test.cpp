// Mesh scripts run by the host as the editor runs them at the end of a
// stroke: a script calling every built-in of the table makes the same objects
// in the tree walk, byte code and native code, and the bundle's basic.mesh
// compiles and makes one closed object sized by the stroke.
#include <gtest/gtest.h>
#include <math.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "modelling/weld/weld.h"  // Required for: ConvertLinear()
#include "modelling_fixture.h"
#include "script/playmode.h"

namespace modelling_test {
namespace {

std::string ReadFile(const std::string& play_path) {
  std::ifstream f(play_path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Counts, box and first vertex of each world object, and its name.
struct Made {
  std::string name;
  int vertices = 0, faces = 0, keys = 0;
  std::vector<float> floats;
};

std::vector<Made> Objects() {
  std::vector<Made> out;
  for (int i = 0; i < Scene.nbWorld; i++) {
    const CObject3D* o = Scene.World[i];
    Made m;
    m.name = o->Name;
    m.vertices = o->nVertices, m.faces = o->nFaces, m.keys = o->nKeys;
    CVector lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (int v = 0; v < o->nVertices; v++) {
      const CVector& p = o->Vertices[v].Stok;
      lo.x = fminf(lo.x, p.x), lo.y = fminf(lo.y, p.y), lo.z = fminf(lo.z, p.z);
      hi.x = fmaxf(hi.x, p.x), hi.y = fmaxf(hi.y, p.y), hi.z = fmaxf(hi.z, p.z);
    }
    m.floats = {o->Coo.x, o->Coo.y, o->Coo.z, o->Rot.x, o->Rot.y, o->Rot.z, lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
    if (o->nVertices) m.floats.insert(m.floats.end(), {o->Vertices[0].Stok.x, o->Vertices[0].Stok.y,
                                                       o->Vertices[0].Stok.z});
    out.push_back(m);
  }
  return out;
}

bool Near(float a, float b) { return fabsf(a - b) <= 2e-5f * fmaxf(1.0f, fmaxf(fabsf(a), fabsf(b))); }

CList<CVector> play_path;

class MeshPlay : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    saved_override_ = SCRIPT_PLAY_MODE_OVERRIDE;
    play_path.Free();
    play_path.Add(CVector{1, 2, 3});
    play_path.Add(CVector{0.5f, 0.25f, 4});
    SCRIPT_MODELLING_HOOKS.ShapingPath = []() { return &play_path; };
  }
  void TearDown() override {
    SCRIPT_PLAY_MODE_OVERRIDE = saved_override_;
    play_path.Free();
    ModellingTest::TearDown();
  }
  // The objects the script makes for a four-point stroke in the mode.
  std::vector<Made> Run(const std::string& name, int mode) {
    SCRIPT_PLAY_MODE_OVERRIDE = mode;
    EmptyScene();
    MeshScriptDropCurrent();
    EXPECT_EQ(LoadMeshScripts(name.c_str()), 1) << serror_script_mesh;
    // A machine without native code walks the tree.
    EXPECT_TRUE(GenMesh.compile_mode == mode ||
                (mode == SCRIPT_COMPILE_NATIVE && GenMesh.compile_mode == SCRIPT_COMPILE_TREE));
    Stroke({{100, 40}, {160, 40}, {160, 100}, {100, 100}});
    ArtistMesh(3.0f, 0);
    return Objects();
  }

 private:
  int saved_override_ = -1;
};

TEST_F(MeshPlay, EveryBuiltinMakesTheSameObjectsInEachExecutor) {
  ScriptBundle bundle;
  const std::string text = ReadFile(std::string(VELMORA_FIXTURES) + "/scriptapi/modelling/all.mesh");
  ASSERT_FALSE(text.empty());
  bundle.Write("all.mesh", text);
  // Every function of the table is called.
  for (int i = 8; TranslateMesh[i].kind != TR_END; i++) {
    std::string name = TranslateMesh[i].text;
    name = name.substr(name.find(' ') + 1);
    name = name.substr(0, name.find('(') + 1);
    EXPECT_NE(text.find(name), std::string::npos) << name;
  }
  const std::vector<Made> tree = Run("all.mesh", SCRIPT_COMPILE_TREE);
  ASSERT_EQ(tree.size(), 10u);
  EXPECT_EQ(tree[0].name, "quad");
  EXPECT_EQ(tree[0].keys, 1);
  // n: 0 + 1 + 1, the smoothed stroke's 7 points, point 1 (140, 40), the box
  // 60 x 60, the play_path's 2 points and the box corners 100, 40, 160, 100.
  EXPECT_EQ(tree[0].floats[0], 2.0f + 7 + 140 + 40 + 60 + 60 + 2 + 100 + 40 + 160 + 100);
  EXPECT_EQ(tree[0].floats[1], 0.5f + 0.25f + 4);
  EXPECT_EQ(tree[0].floats[2], 3.0f);
  EXPECT_EQ(tree[0].floats[3], 10.0f);
  EXPECT_EQ(Error(), "");
  for (int mode : {SCRIPT_COMPILE_BYTECODE, SCRIPT_COMPILE_NATIVE}) {
    const std::vector<Made> other = Run("all.mesh", mode);
    ASSERT_EQ(other.size(), tree.size()) << mode;
    for (size_t i = 0; i < tree.size(); i++) {
      EXPECT_EQ(other[i].name, tree[i].name) << mode << " " << i;
      EXPECT_EQ(other[i].vertices, tree[i].vertices) << mode << " " << i;
      EXPECT_EQ(other[i].faces, tree[i].faces) << mode << " " << i;
      EXPECT_EQ(other[i].keys, tree[i].keys) << mode << " " << i;
      ASSERT_EQ(other[i].floats.size(), tree[i].floats.size());
      for (size_t k = 0; k < tree[i].floats.size(); k++)
        EXPECT_TRUE(Near(other[i].floats[k], tree[i].floats[k]))
            << mode << " " << i << " " << k << ": " << other[i].floats[k] << " vs " << tree[i].floats[k];
    }
  }
}

// Every edge of the welded object used once each way.
bool Closed(CObject3D* o) {
  CObject3D* w = ConvertLinear(o);
  if (!w) return false;
  std::map<std::pair<int, int>, int> edges;
  for (int i = 0; i < w->nFaces; i++) {
    const int v[3] = {w->Faces[i].v0, w->Faces[i].v1, w->Faces[i].v2};
    for (int k = 0; k < 3; k++) edges[{v[k], v[(k + 1) % 3]}]++;
  }
  bool closed = w->nFaces > 0;
  for (const auto& e : edges) closed = closed && e.second == 1 && edges.count({e.first.second, e.first.first}) &&
                                       edges[{e.first.second, e.first.first}] == 1;
  DeleteObject(w);
  return closed;
}

TEST_F(MeshPlay, BasicMeshMakesOneClosedObjectSizedByTheStroke) {
  ScriptBundle bundle;
  const std::string text =
      ReadFile(std::string(VELMORA_FIXTURES) + "/../../editor/bundle/Scripts/basic.mesh");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(VerifyErrorsScript2(text.c_str()), 0) << serror_script_mesh;
  bundle.Write("basic.mesh", text);
  std::vector<float> sizes;
  for (auto stroke : {std::make_pair(60, 3.0f), std::make_pair(120, 3.0f), std::make_pair(60, 8.0f)}) {
    EmptyScene();
    MeshScriptDropCurrent();
    ASSERT_EQ(LoadMeshScripts("basic.mesh"), 1);
    const int s = stroke.first;
    Stroke({{0, 0}, {s, 0}, {s, s}, {0, s}});
    ArtistMesh(stroke.second, 0);
    ASSERT_EQ(Scene.nbWorld, 1);
    EXPECT_TRUE(Closed(Scene.World[0]));
    CVector lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (int v = 0; v < Scene.World[0]->nVertices; v++) {
      const CVector& p = Scene.World[0]->Vertices[v].Stok;
      lo.x = fminf(lo.x, p.x), lo.z = fminf(lo.z, p.z);
      hi.x = fmaxf(hi.x, p.x), hi.z = fmaxf(hi.z, p.z);
    }
    sizes.push_back(hi.x - lo.x);
    sizes.push_back(hi.z - lo.z);
  }
  EXPECT_GT(sizes[2], sizes[0]);  // a wider stroke, a wider object
  EXPECT_GT(sizes[5], sizes[1]);  // a larger R, a deeper object
  EXPECT_EQ(sizes[4], sizes[0]);
}

}  // namespace
}  // namespace modelling_test
