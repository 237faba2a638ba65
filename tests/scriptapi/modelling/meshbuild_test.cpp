// The building built-ins of the mesh scripts, called directly: the objects
// they create in the editor's scene, the edits of the current object, the
// rebuilds, and the refusals of bad indices, counts and states.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>

#include <string>
#include <vector>

#include "modelling_fixture.h"

namespace modelling_test {
namespace {

class MeshBuild : public ModellingTest {
 protected:
  void TearDown() override {
    MeshScriptDropCurrent();
    ModellingTest::TearDown();
  }
};

int Call(int (*f)(Variable*), Args a = Args()) { return f(a.get()); }

TEST_F(MeshBuild, TwoCreatingCallsAddTwoObjectsAndEditsActOnTheSecond) {
  static CVector place;
  place = CVector{1, 2, 3};
  SCRIPT_MODELLING_HOOKS.GenerateParameters = []() { return place; };
  Scene.SceneID = 7;
  EXPECT_EQ(Call(script_mesh_cube, Args().F(1).F(2).F(3)), 0);
  EXPECT_EQ(Call(script_mesh_init, Args().I(4).I(2)), 0);
  ASSERT_EQ(Scene.nbWorld, 2);
  EXPECT_EQ(OBJECT_MESH_SCRIPT, Scene.World[1]);
  Call(script_mesh_set_name, Args().T("second"));
  Call(script_mesh_coo, Args().F(5).F(6).F(7));
  EXPECT_STREQ(Scene.World[1]->Name, "second");
  EXPECT_EQ(Scene.World[0]->Coo.x, 1.0f);  // the placement of the first stays
  EXPECT_EQ(Scene.World[1]->Coo.x, 5.0f);
  Args none;
  EXPECT_EQ(script_mesh_coo_y(none.get()), 6.0f);
  for (int i = 0; i < 2; i++) {
    const CObject3D* o = Scene.World[i];
    EXPECT_EQ(o->SceneID, 7);
    EXPECT_EQ(o->Status, 0);
    EXPECT_EQ(o->Rot.x, 0.0f);
    EXPECT_EQ(o->Modified, 1);
  }
  EXPECT_EQ(Scene.World[1]->nVertices, 4);
  EXPECT_EQ(Scene.World[1]->nFaces, 2);
  EXPECT_EQ(Error(), "");
}

std::vector<float> Positions(const CObject3D* o) {
  std::vector<float> p;
  for (int i = 0; i < o->nVertices; i++)
    p.insert(p.end(), {o->Vertices[i].Stok.x, o->Vertices[i].Stok.y, o->Vertices[i].Stok.z});
  return p;
}

void Box(const CObject3D* o, CVector* lo, CVector* hi) {
  *lo = CVector{1e9f, 1e9f, 1e9f};
  *hi = CVector{-1e9f, -1e9f, -1e9f};
  for (int i = 0; i < o->nVertices; i++) {
    const CVector& p = o->Vertices[i].Stok;
    lo->x = fminf(lo->x, p.x), lo->y = fminf(lo->y, p.y), lo->z = fminf(lo->z, p.z);
    hi->x = fmaxf(hi->x, p.x), hi->y = fmaxf(hi->y, p.y), hi->z = fmaxf(hi->z, p.z);
  }
}

TEST_F(MeshBuild, PrimitivesAndTheirArguments) {
  Call(script_mesh_sphere, Args().F(1).I(8));
  Call(script_mesh_spheretri, Args().F(1).I(8));
  ASSERT_EQ(Scene.nbWorld, 2);
  EXPECT_EQ(Positions(Scene.World[0]), Positions(Scene.World[1]));
  EXPECT_EQ(Scene.World[0]->nFaces, Scene.World[1]->nFaces);
  // R is the cylinder's height, h its radius.
  Call(script_mesh_cylinder, Args().F(2).F(0.5f).I(8));
  CVector lo, hi;
  Box(Scene.World[2], &lo, &hi);
  EXPECT_NEAR(hi.y - lo.y, 2.0f, 1e-5f);
  EXPECT_NEAR(hi.x - lo.x, 1.0f, 1e-5f);
  EXPECT_NEAR(hi.z - lo.z, 1.0f, 0.05f);
  // Prism: three sides.
  Call(script_mesh_prism, Args().F(3).F(1));
  CObject3D three;
  three.Cylindre2pair(3, 1, 3);
  EXPECT_EQ(Positions(Scene.World[3]), Positions(&three));
  three.Free();
  Call(script_mesh_cone, Args().F(4).F(1).I(6));
  Box(Scene.World[4], &lo, &hi);
  EXPECT_NEAR(hi.y - lo.y, 4.0f, 1e-5f);
  Call(script_mesh_tore, Args().F(2).F(0.5f).I(8));
  Box(Scene.World[5], &lo, &hi);
  EXPECT_NEAR(hi.x - lo.x, 5.0f, 0.05f);
  EXPECT_EQ(Scene.nbWorld, 6);
}

TEST_F(MeshBuild, TesselateRoundPassesItsFactor) {
  const struct {
    int scale;
    float k;
  } cases[] = {{400, 0.1f},
               {300, 0.2f},
               {500, 0.0f},
               {600, -0.1f},
               // The extremes: the difference taken past int's range.
               {INT_MIN, float(-2147484148.0) * -0.001f},
               {INT_MAX, float(2147483147.0) * -0.001f}};
  for (const auto& c : cases) {
    Call(script_mesh_cube, Args().F(1).F(1).F(1));
    CObject3D* copy = OBJECT_MESH_SCRIPT->Duplicate2();
    copy->CalculateNormals(-1);
    Call(script_mesh_calculate_normals);
    CObject3D* want = copy->TesselateInf2(c.k);
    Call(script_mesh_tesselateround, Args().I(c.scale));
    ASSERT_NE(OBJECT_MESH_SCRIPT, nullptr);
    EXPECT_EQ(OBJECT_MESH_SCRIPT, Scene.World[Scene.nbWorld - 1]);
    EXPECT_EQ(Positions(OBJECT_MESH_SCRIPT), Positions(want)) << c.scale;
    DeleteObject(want);
    DeleteObject(copy);
  }
  EXPECT_EQ(Error(), "");
}

TEST_F(MeshBuild, RebuildsReplaceTheCurrentObjectInItsEntry) {
  int (*rebuilds[])(Variable*) = {script_mesh_tesselate, script_mesh_tesselate_sel, script_mesh_tesselateround_sel,
                                  script_mesh_bevel, script_mesh_optimize};
  for (auto f : rebuilds) {
    EmptyScene();
    Call(script_mesh_cube, Args().F(1).F(1).F(1));
    Call(script_mesh_calculate_normals);
    Call(script_mesh_init, Args().I(0).I(0));
    Call(script_mesh_cube, Args().F(2).F(2).F(2));
    Call(script_mesh_calculate_normals);
    for (int i = 0; i < OBJECT_MESH_SCRIPT->nFaces; i++) OBJECT_MESH_SCRIPT->Faces[i].tag = 1;
    const CObject3D* before = OBJECT_MESH_SCRIPT;
    Args a;
    a.I(400);
    f(a.get());
    EXPECT_EQ(Scene.nbWorld, 3);
    EXPECT_NE(OBJECT_MESH_SCRIPT, before);
    EXPECT_EQ(OBJECT_MESH_SCRIPT, Scene.World[2]);
    EXPECT_GT(OBJECT_MESH_SCRIPT->nFaces, 0);
    EXPECT_EQ(Error(), "");
  }
}

TEST_F(MeshBuild, OptimizeKeepsTheNameAndClearsTheMarks) {
  Call(script_mesh_cube, Args().F(1).F(1).F(1));
  Call(script_mesh_set_name, Args().T("kept"));
  for (int i = 0; i < OBJECT_MESH_SCRIPT->nFaces; i++) {
    OBJECT_MESH_SCRIPT->Faces[i].ref = (unsigned char)(i % 6);
    OBJECT_MESH_SCRIPT->Faces[i].tag = 5;
  }
  Call(script_mesh_optimize);
  ASSERT_NE(OBJECT_MESH_SCRIPT, nullptr);
  EXPECT_STREQ(OBJECT_MESH_SCRIPT->Name, "kept");
  ASSERT_GT(OBJECT_MESH_SCRIPT->nFaces, 0);
  for (int i = 0; i < OBJECT_MESH_SCRIPT->nFaces; i++) {
    EXPECT_LE(OBJECT_MESH_SCRIPT->Faces[i].ref, 2);
    EXPECT_EQ(OBJECT_MESH_SCRIPT->Faces[i].tag, 0);
    EXPECT_EQ(OBJECT_MESH_SCRIPT->Faces[i].tag2, 0);
  }
}

TEST_F(MeshBuild, ApplyTurnsTheVerticesAndLeavesThePosition) {
  Call(script_mesh_init, Args().I(1).I(0));
  Call(script_mesh_set_vertices, Args().I(0).F(1).F(0).F(0));
  Call(script_mesh_coo, Args().F(3).F(0).F(0));
  Call(script_mesh_apply, Args().F(0).F(90).F(0));
  const CVector& p = OBJECT_MESH_SCRIPT->Vertices[0].Stok;
  EXPECT_NEAR(p.x, 0.0f, 1e-5f);
  EXPECT_NEAR(fabsf(p.z), 1.0f, 1e-5f);
  Args none;
  EXPECT_EQ(script_mesh_coo_x(none.get()), 3.0f);
  Call(script_mesh_scaling, Args().F(2).F(2).F(2));
  EXPECT_NEAR(fabsf(OBJECT_MESH_SCRIPT->Vertices[0].Stok.z), 2.0f, 1e-5f);
}

TEST_F(MeshBuild, VertexFaceAndKeySetters) {
  Call(script_mesh_init, Args().I(3).I(1));
  Call(script_mesh_set_vertices, Args().I(0).F(0).F(0).F(0));
  Call(script_mesh_set_vertices, Args().I(1).F(1).F(0).F(0));
  Call(script_mesh_set_vertices, Args().I(2).F(0).F(1).F(0));
  Call(script_mesh_set_vertices_map, Args().I(1).F(0.25f).F(0.75f));
  Call(script_mesh_set_vertices_color, Args().I(2).F(0.1f).F(0.2f).F(0.3f));
  Call(script_mesh_set_faces, Args().I(0).I(0).I(1).I(2));
  Call(script_mesh_set_faces_tag, Args().I(0).I(9));
  Call(script_mesh_set_face_pointers);
  Call(script_mesh_calculate_normals);
  CObject3D* o = OBJECT_MESH_SCRIPT;
  EXPECT_EQ(o->Vertices[1].Map.x, 0.25f);
  EXPECT_EQ(o->Vertices[2].Diffuse.a, 1.0f);
  EXPECT_EQ(o->Faces[0].v2, 2);
  EXPECT_EQ(o->Faces[0].tag, 9);
  EXPECT_EQ(o->Faces[0].v[1], o->Vertices + 1);
  EXPECT_NEAR(fabsf(o->Faces[0].Norm.z), 1.0f, 1e-5f);
  const short nt = o->Faces[0].nT;
  Call(script_mesh_set_faces_color, Args().I(0).F(1).F(0).F(0));
  EXPECT_EQ(o->Faces[0].nT, nt);
  Call(script_mesh_inverse_orientation);
  EXPECT_EQ(o->Faces[0].v1, 2);
  Call(script_mesh_set_faces_tag, Args().I(0).I(3));
  Call(script_mesh_set_ref_texture);
  EXPECT_EQ(o->Faces[0].tag, 0);
  // Keys: two arrays of the vertex count, then the count.
  Call(script_mesh_vertices_keys, Args().I(0).I(3));
  Call(script_mesh_vertices_keys, Args().I(1).I(3));
  Call(script_mesh_vertices_keys, Args().I(1).I(3));  // the first array of key 1 is released
  Call(script_mesh_set_vertices_keys, Args().I(1).I(2).F(4).F(5).F(6));
  Call(script_mesh_set_nkeys, Args().I(2));
  EXPECT_EQ(o->nKeys, 2);
  EXPECT_EQ(o->Keys[1][2].Stok.y, 5.0f);
  EXPECT_EQ(Error(), "");
}

TEST_F(MeshBuild, KeyWritesAreBoundByTheCurrentObjectsOwnArrays) {
  Call(script_mesh_init, Args().I(8).I(0));
  Call(script_mesh_vertices_keys, Args().I(0).I(8));
  Call(script_mesh_set_nkeys, Args().I(1));
  ASSERT_EQ(Error(), "");
  // The scene emptied behind the host's back, and a smaller object at the last
  // world place under the same pointer, as a reused address gives.
  EmptyScene();
  CObject3D* small = objects_test::Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  small->Keys[0] = new CShortVertex[3]();
  small->nKeys = 1;
  AddWorld(small);
  OBJECT_MESH_SCRIPT = small;
  const struct {
    int key, n;
  } refused[] = {{0, 3}, {0, 7}, {1, 0}, {1, 7}};
  for (const auto& r : refused) {
    ClearErrors();
    Call(script_mesh_set_vertices_keys, Args().I(r.key).I(r.n).F(4).F(5).F(6));
    EXPECT_EQ(Error().compare(0, 10, "Overbounds"), 0) << r.key << " " << r.n << " " << Error();
    EXPECT_EQ(ErrorFn(), "SetKeyVertices") << r.key << " " << r.n;
  }
  ClearErrors();
  Call(script_mesh_set_nkeys, Args().I(2));
  EXPECT_EQ(ErrorFn(), "SetKeys");
  EXPECT_EQ(small->nKeys, 1);
  ClearErrors();
  Call(script_mesh_set_vertices_keys, Args().I(0).I(2).F(4).F(5).F(6));
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(small->Keys[0][2].Stok.y, 5.0f);
}

TEST_F(MeshBuild, EditingWithoutACurrentObjectIsRefused) {
  int (*edits[])(Variable*) = {script_mesh_set_name,        script_mesh_coo,          script_mesh_set_vertices,
                               script_mesh_set_faces,       script_mesh_set_nkeys,    script_mesh_apply,
                               script_mesh_tesselate,       script_mesh_optimize,     script_mesh_set_face_pointers,
                               script_mesh_vertices_keys,   script_mesh_set_ref_texture};
  for (auto f : edits) {
    ClearErrors();
    Args a;
    a.I(0).I(0).I(0).I(0).I(0);
    EXPECT_EQ(f(a.get()), 0);
    EXPECT_EQ(Error(), "Parameters not initialized.");
  }
  ClearErrors();
  Args none;
  EXPECT_EQ(script_mesh_coo_x(none.get()), 0.0f);
  EXPECT_EQ(ErrorFn(), "xCoo");
  EXPECT_EQ(Scene.nbWorld, 0);
}

TEST_F(MeshBuild, TheCurrentObjectCountsOnlyWhileItIsTheLastWorldObject) {
  Call(script_mesh_cube, Args().F(1).F(1).F(1));
  ASSERT_NE(MeshScriptCurrent(), nullptr);
  // The user deleted it before the next stroke.
  CObject3D* o = Scene.World[0];
  Scene.World[0] = nullptr;
  Scene.nbWorld = 0;
  DeleteObject(o);
  EXPECT_EQ(MeshScriptCurrent(), nullptr);
  EXPECT_EQ(Call(script_mesh_coo, Args().F(1).F(1).F(1)), 0);
  EXPECT_EQ(Error(), "Parameters not initialized.");
  ClearErrors();
  // Another object came after it: the key array made past its count is released.
  Call(script_mesh_cube, Args().F(1).F(1).F(1));
  CObject3D* cube = Scene.World[Scene.nbWorld - 1];
  Call(script_mesh_vertices_keys, Args().I(5).I(cube->nVertices));
  ASSERT_NE(cube->Keys[5], nullptr);
  AddWorld(new CObject3D);
  EXPECT_EQ(MeshScriptCurrent(), nullptr);
  EXPECT_EQ(cube->Keys[5], nullptr);
  EXPECT_EQ(cube->nKeys, 0);
}

TEST_F(MeshBuild, BadIndicesAndCountsAreRefusedWithTheOverboundsMessage) {
  Call(script_mesh_init, Args().I(3).I(2));
  const std::vector<float> before = objects_test::Snapshot(OBJECT_MESH_SCRIPT);
  struct Case {
    int (*f)(Variable*);
    std::vector<int> ints;
    const char* name;
  } cases[] = {
      {script_mesh_set_vertices, {3}, "SetVertices"},
      {script_mesh_set_vertices, {-1}, "SetVertices"},
      {script_mesh_set_vertices_map, {INT_MAX}, "SetVerticesMap"},
      {script_mesh_set_vertices_color, {INT_MIN}, "SetVerticesColor"},
      {script_mesh_set_faces, {2, 0, 1, 2}, "SetFaces"},
      {script_mesh_set_faces, {0, 0, 1, 3}, "SetFaces"},
      {script_mesh_set_faces, {0, -1, 1, 2}, "SetFaces"},
      {script_mesh_set_faces_tag, {-1, 1}, "SetFacesTag"},
      {script_mesh_set_faces_color, {2}, "SetFacesColor"},
      {script_mesh_vertices_keys, {1024, 3}, "InitVerticesKeys"},
      {script_mesh_vertices_keys, {-1, 3}, "InitVerticesKeys"},
      {script_mesh_vertices_keys, {0, -1}, "InitVerticesKeys"},
      {script_mesh_vertices_keys, {0, MESH_SCRIPT_MAX_COUNT + 1}, "InitVerticesKeys"},
      {script_mesh_set_vertices_keys, {0, 0}, "SetKeyVertices"},  // key 0 has no array
      {script_mesh_set_vertices_keys, {1024, 0}, "SetKeyVertices"},
      {script_mesh_set_nkeys, {1}, "SetKeys"},  // key 0 has no array
      {script_mesh_set_nkeys, {1025}, "SetKeys"},
      {script_mesh_set_nkeys, {-1}, "SetKeys"},
  };
  for (const Case& c : cases) {
    ClearErrors();
    Args a;
    for (int v : c.ints) a.I(v);
    a.F(0).F(0).F(0);
    EXPECT_EQ(c.f(a.get()), 0);
    EXPECT_EQ(Error().compare(0, 10, "Overbounds"), 0) << c.name << " " << Error();
    EXPECT_EQ(ErrorFn(), c.name);
    EXPECT_EQ(objects_test::Snapshot(OBJECT_MESH_SCRIPT), before) << c.name;
  }
  EXPECT_EQ(OBJECT_MESH_SCRIPT->nKeys, 0);
  // A key array of another size than the vertex count cannot be counted in,
  // and a counted key keeps the vertex count.
  ClearErrors();
  Call(script_mesh_vertices_keys, Args().I(0).I(2));
  Call(script_mesh_set_nkeys, Args().I(1));
  EXPECT_EQ(Error().compare(0, 10, "Overbounds"), 0);
  ClearErrors();
  Call(script_mesh_vertices_keys, Args().I(0).I(3));
  Call(script_mesh_set_nkeys, Args().I(1));
  EXPECT_EQ(OBJECT_MESH_SCRIPT->nKeys, 1);
  Call(script_mesh_vertices_keys, Args().I(0).I(2));
  EXPECT_EQ(Error().compare(0, 10, "Overbounds"), 0);
  ClearErrors();
  Call(script_mesh_set_vertices_keys, Args().I(0).I(3).F(0).F(0).F(0));
  EXPECT_EQ(Error().compare(0, 10, "Overbounds"), 0);
  // Init's counts.
  for (auto counts : {std::make_pair(-1, 0), std::make_pair(0, -1), std::make_pair(MESH_SCRIPT_MAX_COUNT + 1, 0),
                      std::make_pair(0, INT_MAX)}) {
    ClearErrors();
    EXPECT_EQ(Call(script_mesh_init, Args().I(counts.first).I(counts.second)), 0);
    EXPECT_EQ(Error().compare(0, 10, "Overbounds"), 0);
    EXPECT_EQ(Scene.nbWorld, 1);
  }
}

TEST_F(MeshBuild, FacesNamingNoVertexAreRefusedBeforeTheyAreRead) {
  Call(script_mesh_init, Args().I(0).I(2));  // cleared faces name vertex 0, which does not exist
  for (auto f : {script_mesh_set_face_pointers, script_mesh_calculate_normals, script_mesh_inverse_orientation,
                 script_mesh_tesselate, script_mesh_bevel, script_mesh_optimize, script_mesh_apply}) {
    ClearErrors();
    Args a;
    a.F(0).F(90).F(0);
    EXPECT_EQ(f(a.get()), 0);
    EXPECT_EQ(Error().compare(0, 10, "Overbounds"), 0);
  }
  EXPECT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(OBJECT_MESH_SCRIPT, Scene.World[0]);
}

TEST_F(MeshBuild, AFullTableMakesNothing) {
  for (int i = 0; i < SCENE_OBJECTS; i++) AddWorld(new CObject3D);
  for (auto f : {script_mesh_cube, script_mesh_init, script_mesh_sphere, script_mesh_prism}) {
    ClearErrors();
    Args a;
    a.F(1).F(1).F(1);
    EXPECT_EQ(f(a.get()), 0);
    EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");
  }
  EXPECT_EQ(Scene.nbWorld, SCENE_OBJECTS);
  EXPECT_EQ(OBJECT_MESH_SCRIPT, nullptr);
}

TEST_F(MeshBuild, ANameIsCutAt127Characters) {
  Call(script_mesh_init, Args().I(0).I(0));
  Call(script_mesh_set_name, Args().T(std::string(300, 'n'), 400));
  EXPECT_EQ(strlen(OBJECT_MESH_SCRIPT->Name), 127u);
}

}  // namespace
}  // namespace modelling_test
