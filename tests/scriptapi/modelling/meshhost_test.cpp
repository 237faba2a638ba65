// The mesh-generation script host: its table, the stroke and path values, the
// utility built-ins, the wrapped text, and the loading of scripts with its
// refusals.
#include <gtest/gtest.h>
#include <limits.h>

#include <string>
#include <vector>

#include "modelling_fixture.h"
#include "script/registry.h"  // Required for: RegistryScriptName()

namespace modelling_test {
namespace {

TEST(MeshTable, HoldsTheConstantsAndTheFunctionsInOrder) {
  const struct {
    const char* name;
    int kind;
  } constants[] = {{"", TR_INT_CONSTANT},  {"R", TR_FLOAT_CONSTANT}, {"PI", TR_FLOAT_CONSTANT},
                   {"X0", TR_INT_CONSTANT}, {"Y0", TR_INT_CONSTANT}, {"X1", TR_INT_CONSTANT},
                   {"Y1", TR_INT_CONSTANT}};
  for (int i = 0; i < 7; i++) {
    EXPECT_EQ(TranslateMesh[i].kind, constants[i].kind) << i;
    EXPECT_STREQ(TranslateMesh[i].text, constants[i].name) << i;
  }
  EXPECT_EQ(TranslateMesh[1].float_ptr, &VAR_R);
  EXPECT_EQ(TranslateMesh[2].float_ptr, &VAR_PI);
  EXPECT_EQ(TranslateMesh[3].int_ptr, &OBJECT_X0);
  EXPECT_EQ(TranslateMesh[6].int_ptr, &OBJECT_Y1);
  EXPECT_EQ(TranslateMesh[7].kind, TR_END);
  const char* names[52] = {
      "rand", "pair", "impair", "SmoothShape", "GetShapeLength", "GetValueShapeX", "GetValueShapeY",
      "GetValueShapeMaxX", "GetValueShapeMaxY", "xGetPathCoo", "yGetPathCoo", "zGetPathCoo", "nbGetPathCoo",
      "GetValueX0", "GetValueY0", "GetValueX1", "GetValueY1", "Init", "SetName", "Position", "Rotation", "xCoo",
      "yCoo", "zCoo", "SetVertices", "SetVerticesMap", "SetVerticesColor", "SetFaces", "SetFacesTag",
      "SetFacesColor", "InitVerticesKeys", "SetKeys", "SetKeyVertices", "Apply", "Scaling", "SetFacePointers",
      "CalculateNormals", "SetRefTexture", "InverseOrientation", "TesselateRoundSelected", "TesselateSelected",
      "TesselateRound", "Tesselate", "Bevel", "Optimize", "Cube", "Tore", "Sphere", "Prism", "Cylinder", "Cone",
      "SphereTriangle"};
  for (int i = 0; i < 52; i++) {
    const TranslationVars& e = TranslateMesh[8 + i];
    ASSERT_EQ(e.kind, TR_FUNCTION) << i;
    char name[64];
    RegistryScriptName(e.text, name, sizeof name);
    EXPECT_STREQ(name, names[i]) << i;
    const bool is_float = strncmp(e.text, "float ", 6) == 0;
    EXPECT_EQ(is_float, i >= 9 && i <= 11 ? true : (i >= 21 && i <= 23)) << e.text;
    // Exactly the slot of the result type is bound.
    EXPECT_EQ(e.int_function != nullptr, !is_float) << e.text;
    EXPECT_EQ(e.float_function != nullptr, is_float) << e.text;
    EXPECT_EQ(e.program_function, nullptr) << e.text;
  }
  EXPECT_EQ(TranslateMesh[60].kind, TR_END);
  EXPECT_EQ(ClassMeshes[0].id, -1);
}

TEST(MeshWrap, IsTheBodyOfLoopBetweenEmptyOpenAndClose) {
  char out[256];
  ASSERT_GT(MeshScriptWrap("Cube(1,1,1);", out, sizeof out), 0);
  EXPECT_STREQ(out,
               "{\r\n\r\nvoid OPEN()\r\n{\r\n\r\n}\r\n\r\nvoid LOOP()\r\n{\r\nCube(1,1,1);\r\n}\r\n\r\n"
               "void CLOSE()\r\n{\r\n\r\n}\r\n\r\n}\r\n");
  long long length = 0;
  EXPECT_EQ(MeshScriptWrap("Cube(1,1,1);", out, 20, &length), -1);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(length, (long long)strlen("Cube(1,1,1);") + 78);
}

class MeshHost : public ModellingTest {};

TEST_F(MeshHost, SmoothShapeCutsTheCornersIntoTwoNMinusOnePoints) {
  Stroke({{0, 0}, {30, 0}, {30, 30}});
  Args a;
  EXPECT_EQ(script_mesh_smooth_shape(a.get()), 0);
  const std::vector<ArtistPoint> p = StrokePoints();
  const std::vector<std::pair<int, int>> want = {{10, 0}, {20, 0}, {30, 10}, {30, 20}, {30, 30}};
  ASSERT_EQ(p.size(), want.size());
  for (size_t i = 0; i < p.size(); i++) EXPECT_EQ(std::make_pair(p[i].x, p[i].y), want[i]) << i;
  EXPECT_EQ(script_mesh_get_shape_length(a.get()), 5);
  // Divisions truncate toward zero.
  Stroke({{-1, 0}, {0, 0}});
  script_mesh_smooth_shape(a.get());
  EXPECT_EQ(StrokePoints()[0].x, 0);  // (2 x -1 + 0) / 3
  Stroke({{7, 8}});
  script_mesh_smooth_shape(a.get());
  ASSERT_EQ(StrokePoints().size(), 1u);
  Stroke({});
  EXPECT_EQ(script_mesh_smooth_shape(a.get()), 0);
  EXPECT_EQ(shape_artistmesh.Count(), 0);
}

TEST_F(MeshHost, UtilityValues) {
  struct Case {
    int (*f)(Variable*);
    int n, want;
  } cases[] = {{script_mesh_pair, -3, 0},  {script_mesh_impair, -3, 1}, {script_mesh_pair, 0, 1},
               {script_mesh_impair, 7, 1}, {script_mesh_pair, 8, 1},    {script_mesh_rand, 0, 0},
               {script_mesh_rand, 1, 0},   {script_mesh_rand, -1, 0}};
  for (const Case& c : cases) {
    Args a;
    a.I(c.n);
    EXPECT_EQ(c.f(a.get()), c.want) << c.n;
  }
  for (int n : {7, -7}) {
    Args a;
    a.I(n);
    for (int i = 0; i < 50; i++) {
      const int r = script_mesh_rand(a.get());
      EXPECT_GE(r, 0);
      EXPECT_LT(r, 7);
    }
  }
}

TEST_F(MeshHost, StrokeGettersClampAndGiveZeroOnAnEmptyStroke) {
  Args none;
  for (int n : {0, 5, -1}) {
    Args a;
    a.I(n);
    EXPECT_EQ(script_mesh_get_value_shape_x(a.get()), 0);
    EXPECT_EQ(script_mesh_get_value_shape_y(a.get()), 0);
  }
  EXPECT_EQ(script_mesh_get_shape_length(none.get()), 0);
  Stroke({{1, 2}, {3, 4}, {5, 6}});
  const struct {
    int n, x, y;
  } cases[] = {{0, 1, 2}, {1, 3, 4}, {2, 5, 6}, {3, 5, 6}, {INT_MAX, 5, 6}, {-1, 1, 2}, {INT_MIN, 1, 2}};
  for (const auto& c : cases) {
    Args a;
    a.I(c.n);
    EXPECT_EQ(script_mesh_get_value_shape_x(a.get()), c.x) << c.n;
    EXPECT_EQ(script_mesh_get_value_shape_y(a.get()), c.y) << c.n;
  }
}

CList<CVector> path;

TEST_F(MeshHost, PathGettersWrapByTheCountAndGiveZeroOnAnEmptyPath) {
  path.Free();
  for (int n : {0, 3, -2}) {
    Args a;
    a.I(n);
    EXPECT_EQ(script_mesh_get_path_x(a.get()), 0.0f);  // no hook
    EXPECT_EQ(script_mesh_get_path_z(a.get()), 0.0f);
  }
  SCRIPT_MODELLING_HOOKS.ShapingPath = []() { return &path; };
  Args none;
  EXPECT_EQ(script_mesh_get_path_nb(none.get()), 0);
  Args zero;
  zero.I(0);
  EXPECT_EQ(script_mesh_get_path_y(zero.get()), 0.0f);
  path.Add(CVector{1, 2, 3});
  path.Add(CVector{4, 5, 6});
  path.Add(CVector{7, 8, 9});
  EXPECT_EQ(script_mesh_get_path_nb(none.get()), 3);
  const struct {
    int n;
    float x, y, z;
  } cases[] = {{1, 4, 5, 6}, {4, 4, 5, 6}, {1 + 3 * 1000, 4, 5, 6}, {2, 7, 8, 9}, {-1, 1, 2, 3}, {INT_MIN, 1, 2, 3}};
  for (const auto& c : cases) {
    Args a;
    a.I(c.n);
    EXPECT_EQ(script_mesh_get_path_x(a.get()), c.x) << c.n;
    EXPECT_EQ(script_mesh_get_path_y(a.get()), c.y) << c.n;
    EXPECT_EQ(script_mesh_get_path_z(a.get()), c.z) << c.n;
  }
  path.Free();
}

TEST_F(MeshHost, TheRunPublishesTheStrokeBoxAndSize) {
  ScriptBundle bundle;
  bundle.Write("box.mesh", "Init(0, 0);\r\nPosition(X0, Y0, R);\r\nRotation(X1, Y1, GetValueShapeMaxX());\r\n");
  ASSERT_EQ(LoadMeshScripts("box.mesh"), 1);
  EXPECT_STREQ(prev_mesh_script, "box.mesh");
  Stroke({{100, 50}, {40, 90}, {70, 20}, {80, 60}});
  ArtistMesh(2.5f, 0);
  EXPECT_EQ(OBJECT_X0, 40);
  EXPECT_EQ(OBJECT_Y0, 20);
  EXPECT_EQ(OBJECT_X1, 100);
  EXPECT_EQ(OBJECT_Y1, 90);
  EXPECT_EQ(OBJECT_MAXX, 60);
  EXPECT_EQ(OBJECT_MAXY, 70);
  EXPECT_EQ(VAR_R, 2.5f);
  ASSERT_EQ(Scene.nbWorld, 1);
  const CObject3D* o = Scene.World[0];
  EXPECT_EQ(o->Coo.x, 40.0f);
  EXPECT_EQ(o->Coo.y, 20.0f);
  EXPECT_EQ(o->Coo.z, 2.5f);
  EXPECT_EQ(o->Rot.x, 100.0f);
  EXPECT_EQ(o->Rot.y, 90.0f);
  EXPECT_EQ(o->Rot.z, 60.0f);
  // An empty stroke: the box's start values.
  Stroke({});
  DoMeshScript(1.0f);
  EXPECT_EQ(OBJECT_X0, 100000);
  EXPECT_EQ(OBJECT_X1, 0);
}

TEST_F(MeshHost, AScriptWithASyntaxErrorKeepsThePreviousOne) {
  ScriptBundle bundle;
  bundle.Write("good.mesh", "Cube(1, 1, 1);\r\n");
  bundle.Write("bad.mesh", "Cube(1, 1, 1;\r\n");
  std::string shown;
  static std::string* sink;
  sink = &shown;
  SCRIPT_MODELLING_HOOKS.ErrorInScript = [](const char* t) { *sink = t; };
  ASSERT_EQ(LoadMeshScripts("good.mesh"), 1);
  EXPECT_EQ(LoadMeshScripts("bad.mesh"), 0);
  EXPECT_STREQ(prev_mesh_script, "good.mesh");
  EXPECT_EQ(shown.compare(0, 7, "ERROR\r\n"), 0) << shown;
  EXPECT_GT(shown.size(), 9u);
  EXPECT_EQ(shown, serror_script_mesh);
  ArtistMesh(1.0f, 0);
  EXPECT_EQ(Scene.nbWorld, 1);  // the good script ran
}

TEST_F(MeshHost, AFailedReloadIsTriedOnceAndLeavesNoScript) {
  ScriptBundle bundle;
  bundle.Write("good.mesh", "Cube(1, 1, 1);\r\n");
  bundle.Write("bad.mesh", "Cube(1, 1, 1;\r\n");
  ASSERT_EQ(LoadMeshScripts("good.mesh"), 1);
  // The previous script broke on disk since it loaded.
  bundle.Write("good.mesh", "Cube(;\r\n");
  EXPECT_EQ(LoadMeshScripts("bad.mesh"), 0);
  EXPECT_EQ(GenMesh.loop, nullptr);
  Stroke({{0, 0}, {60, 0}, {60, 60}, {0, 60}});
  EXPECT_EQ(ArtistMesh(1.0f, 0), 0);
  EXPECT_EQ(Scene.nbWorld, 0);
  // A failing first load (no previous script to fall back on).
  EXPECT_EQ(LoadMeshScripts("good.mesh"), 0);
  EXPECT_EQ(GenMesh.loop, nullptr);
}

TEST_F(MeshHost, RefusedNamesAndFiles) {
  ScriptBundle bundle;
  bundle.Write("good.mesh", "Cube(1, 1, 1);\r\n");
  ASSERT_EQ(LoadMeshScripts("good.mesh"), 1);
  for (const char* name : {"../good.mesh", "sub/good.mesh", "..", "", "missing.mesh"}) {
    EXPECT_EQ(LoadMeshScripts(name), 0) << name;
    EXPECT_STREQ(prev_mesh_script, "good.mesh") << name;
    EXPECT_NE(GenMesh.loop, nullptr) << name;
    EXPECT_EQ(std::string(serror_script_mesh).compare(0, 7, "ERROR\r\n"), 0) << name;
  }
  EXPECT_EQ(LoadMeshScripts(nullptr), 0);
  EXPECT_NE(GenMesh.loop, nullptr);
}

TEST_F(MeshHost, AScriptPastTheBufferIsRefusedWithItsLength) {
  ScriptBundle bundle;
  bundle.Write("good.mesh", "Cube(1, 1, 1);\r\n");
  ASSERT_EQ(LoadMeshScripts("good.mesh"), 1);
  std::string text = "Cube(1, 1, 1);\r\n";
  while (text.size() < 70000) text += "Cube(1, 1, 1);\r\n";
  bundle.Write("long.mesh", text);
  EXPECT_EQ(LoadMeshScripts("long.mesh"), 0);
  EXPECT_NE(std::string(serror_script_mesh).find(std::to_string(text.size() + 78)), std::string::npos)
      << serror_script_mesh;
  EXPECT_NE(GenMesh.loop, nullptr);
  // Just below the load's buffer it loads.
  std::string fits;
  while (fits.size() + 16 + 78 < MESH_SCRIPT_WRAP_SIZE) fits += "Cube(1, 1, 1);\r\n";
  bundle.Write("fits.mesh", fits);
  EXPECT_EQ(LoadMeshScripts("fits.mesh"), 1) << serror_script_mesh;
  // The check's own buffer.
  std::string huge(MESH_SCRIPT_CHECK_SIZE, ' ');
  EXPECT_EQ(VerifyErrorsScript2(huge.c_str()), 1);
  EXPECT_NE(std::string(serror_script_mesh).find(std::to_string(huge.size() + 78)), std::string::npos)
      << serror_script_mesh;
  EXPECT_EQ(VerifyErrorsScript2(""), 0);
  EXPECT_EQ(VerifyErrorsScript2(nullptr), 0);
}

TEST_F(MeshHost, MessagesAreCutAt255Characters) {
  std::string name(400, 'q');
  const std::string text = "int a;\r\na = " + name + "(1);\r\n";
  ASSERT_EQ(VerifyErrorsScript2(text.c_str()), 1);
  const std::string e = serror_script_mesh;
  ASSERT_EQ(e.compare(0, 7, "ERROR\r\n"), 0);
  // Each message follows a CR LF of its own.
  size_t at = 7;
  while (at < e.size()) {
    ASSERT_EQ(e.compare(at, 2, "\r\n"), 0) << e;
    const size_t next = e.find("\r\n", at + 2);
    const size_t end = next == std::string::npos ? e.size() : next;
    EXPECT_LE(end - at - 2, 255u);
    at = end;
  }
}

TEST_F(MeshHost, NoScriptBuildsNothing) {
  Stroke({{0, 0}, {60, 0}, {60, 60}, {0, 60}});
  EXPECT_EQ(ArtistMesh(1.0f, 0), 0);
  EXPECT_EQ(DoMeshScript(1.0f), 0);
  EXPECT_EQ(Scene.nbWorld, 0);
}

}  // namespace
}  // namespace modelling_test
