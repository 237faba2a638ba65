// Mesh access and editing of the current object, called directly: the
// setters and getters with their index refusals, the finishing steps and the
// replacing refinements.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>

#include <vector>

#include "meshes_fixture.h"
#include "scriptapi/meshes/meshedit.h"

namespace meshes_test {
namespace {

class MeshEdit : public MeshesTest {
 protected:
  // newObject(4, 2) made current.
  CObject3D* Quad() {
    const int n = Call(script_new_object, Args().I(4).I(2));
    Call(script_select_object, Args().I(n));
    const float pts[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; i++) {
      Args a;
      a.I(i).Vec(pts[i][0], pts[i][1], pts[i][2]);
      script_set_vertice(a.get());
    }
    return object_create;
  }
};

TEST_F(MeshEdit, FacesFromTheSetters) {
  CObject3D* o = Quad();
  EXPECT_EQ(Call(script_set_face, Args().I(0).I(0).I(1).I(2)), 0);
  EXPECT_EQ(Call(script_set_face, Args().I(1).I(0).I(2).I(3)), 0);
  EXPECT_EQ(Call(script_set_face, Args().I(2).I(0).I(1).I(2)), -1);
  EXPECT_EQ(Call(script_set_face, Args().I(0).I(0).I(1).I(4)), -1);  // a vertex outside
  EXPECT_EQ(Call(script_prepare), 0);
  EXPECT_EQ(o->Faces[1].v[0], o->Vertices);
  EXPECT_EQ(Call(script_face_i0, Args().I(1)), 0);
  EXPECT_EQ(Call(script_face_i1, Args().I(1)), 2);
  EXPECT_EQ(Call(script_face_i2, Args().I(0)), 2);
  EXPECT_EQ(Call(script_get_faces), 2);
  EXPECT_EQ(Call(script_get_vertices), 4);
  EXPECT_EQ(Call(script_set_face_carre, Args().I(1).I(0).I(1).I(2).I(3)), -1);  // the last face
  EXPECT_EQ(Call(script_set_face_carre, Args().I(0).I(3).I(2).I(1).I(0)), 0);
  EXPECT_EQ(o->Faces[1].v1, 1);
  Args n;
  n.I(0).Vec();
  script_face_normal2(n.get());
  EXPECT_NEAR(fabsf(n.Floats(1)[2]), 1.0f, 1e-5f);
  // Faces naming a vertex outside the array: prepareObject refuses.
  o->Faces[0].v2 = 9;
  EXPECT_EQ(Call(script_prepare), -1);
}

TEST_F(MeshEdit, VertexValuesWeightsAndBones) {
  Quad();
  Args g;
  g.I(2).Vec();
  EXPECT_EQ(script_get_vertice2(g.get()), 0);
  EXPECT_EQ(objects_test::Floats3(g.Floats(1)), (std::vector<float>{1, 1, 0}));
  Call(script_set_vertice_map, Args().I(1).F(0.25f).F(0.5f));
  Args m;
  m.I(1).Vec(7, 7, 7);
  script_get_map2(m.get());
  EXPECT_EQ(objects_test::Floats3(m.Floats(1)), (std::vector<float>{0.25f, 0.5f, 7}));
  Call(script_set_index, Args().I(1).I(0).I(3));
  EXPECT_EQ(Call(script_get_index, Args().I(1).I(0)), 3);
  Call(script_set_index, Args().I(1).I(2).I(16384 + 5));
  EXPECT_EQ(Call(script_get_index, Args().I(1).I(2)), 5);
  Call(script_set_weight, Args().I(1).I(3).F(0.75f));
  Args w;
  w.I(1).I(3);
  EXPECT_EQ(script_get_weight(w.get()), 0.75f);
  const struct {
    int v, slot;
  } bad[] = {{4, 0}, {-1, 0}, {0, 4}, {0, -1}, {INT_MAX, 1}};
  for (const auto& c : bad) {
    Args a;
    a.I(c.v).I(c.slot);
    EXPECT_EQ(script_get_weight(a.get()), -1.0f);
    EXPECT_EQ(Call(script_get_index, Args().I(c.v).I(c.slot)), -1);
    EXPECT_EQ(Call(script_set_weight, Args().I(c.v).I(c.slot).F(1)), -1);
    EXPECT_EQ(Call(script_set_index, Args().I(c.v).I(c.slot).I(1)), -1);
  }
  for (int n : {4, -1}) {
    Args a;
    a.I(n).Vec();
    EXPECT_EQ(script_get_vertice2(a.get()), -1);
    EXPECT_EQ(Call(script_set_vertice_map, Args().I(n).F(0).F(0)), -1);
  }
  EXPECT_EQ(Error(), "");
}

TEST_F(MeshEdit, FaceMarksAndTextures) {
  Quad();
  Call(script_set_face, Args().I(0).I(0).I(1).I(2));
  Call(script_set_face, Args().I(1).I(0).I(2).I(3));
  Call(script_set_ref, Args().I(0).I(257));
  EXPECT_EQ(Call(script_getref, Args().I(0)), 1);
  Call(script_set_facetexture, Args().I(1).I(65535));
  EXPECT_EQ(Call(script_get_facetexture, Args().I(1)), -1);
  Call(script_set_facetexture2, Args().I(1).I(12));
  EXPECT_EQ(Call(script_get_facetexture2, Args().I(1)), 12);
  Call(script_set_tag, Args().I(1).I(7));
  EXPECT_EQ(Call(script_gettag, Args().I(1)), 7);
  Call(script_resettag);
  EXPECT_EQ(Call(script_gettag, Args().I(1)), 0);
  Call(script_prepare);
  EXPECT_EQ(Call(script_tagcoplanar, Args().I(0).I(3)), 0);
  EXPECT_EQ(Call(script_gettag, Args().I(1)), 3);
  EXPECT_EQ(Call(script_tagrecurs, Args().I(1).I(4)), 0);
  EXPECT_EQ(object_create->Faces[0].tag2, 4);  // the fill of connected faces marks their second tag
  for (int bad : {2, -1}) {
    EXPECT_EQ(Call(script_gettag, Args().I(bad)), -1);
    EXPECT_EQ(Call(script_getref, Args().I(bad)), -1);
    EXPECT_EQ(Call(script_tagcoplanar, Args().I(bad).I(1)), -1);
    EXPECT_EQ(Call(script_tagrecurs, Args().I(bad).I(1)), -1);
    EXPECT_EQ(Call(script_set_ref, Args().I(bad).I(1)), -1);
  }
}

TEST_F(MeshEdit, BackupAndRetrieve) {
  CObject3D* o = Quad();
  Call(script_set_face, Args().I(0).I(0).I(1).I(2));
  Call(script_set_face, Args().I(1).I(0).I(2).I(3));
  Call(script_prepare);
  Call(script_backup_object);
  Args move;
  move.I(2).Vec(5, 5, 5);
  script_set_vertice(move.get());
  o->Vertices[0].Norm.Init(0, 0, 0);
  Call(script_retrieve_object);
  EXPECT_EQ(o->Vertices[2].Stok.x, 1.0f);
  EXPECT_NEAR(fabsf(o->Vertices[0].Norm.z), 1.0f, 1e-5f);
  Call(script_setcoo, Args().F(1).F(2).F(3));
  Call(script_setrot, Args().F(4).F(5).F(6));
  EXPECT_EQ(o->Coo.y, 2.0f);
  EXPECT_EQ(o->Rot.z, 6.0f);
  Call(script_setdefault);
  EXPECT_EQ(o->Coo.y, 0.0f);
  Call(script_centered);
  EXPECT_FLOAT_EQ(o->Vertices[0].Stok.x, -0.5f);
  Args shift;
  shift.I(0).Vec(-3, -0.5f, 0);
  script_set_vertice(shift.get());
  Call(script_boundcentered);
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 4; i++) lo = fminf(lo, o->Vertices[i].Stok.x), hi = fmaxf(hi, o->Vertices[i].Stok.x);
  EXPECT_FLOAT_EQ(lo + hi, 0.0f);
  EXPECT_EQ(Call(script_normals), 0);
  Call(script_setname, Args().T(std::string(200, 'a'), 256));
  EXPECT_EQ(strlen(o->Name), 127u);
}

TEST_F(MeshEdit, ReplacingOperations) {
  AddWorld(objects_test::Cube());
  Call(script_select_world, Args().I(0));
  const CObject3D* world = object_create;
  EXPECT_EQ(Call(script_tesselate), -666);
  EXPECT_EQ(object_create, world);
  EXPECT_EQ(Scene.World[0]->nFaces, 12);
  AddAdded(objects_test::Cube());
  Call(script_select_object, Args().I(0));
  const CObject3D* before = object_create;
  EXPECT_EQ(Call(script_tesselate), 0);
  EXPECT_NE(object_create, before);
  EXPECT_EQ(object_create, Scene.Added[0]);
  EXPECT_EQ(object_create->nFaces, 48);
  EXPECT_EQ(added_create, 0);
  EXPECT_EQ(Call(script_tesselatesel, Args().I(0)), 0);
  EXPECT_EQ(Call(script_RTPatch, Args().I(1)), 0);
  EXPECT_EQ(object_create, Scene.Added[0]);
  EXPECT_GT(object_create->nFaces, 48);
  // Past the cap.
  object_create->nFaces = SCRIPT_MESH_MAX_COUNT / 2;
  ClearErrors();
  // The faces counted past the cap are never read: the refusal comes first.
  EXPECT_EQ(Call(script_tesselate), -1);
  EXPECT_EQ(Error().compare(0, 10, "Overbounds"), 0);
  object_create->nFaces = 0;
  ScriptSetCurrentObject(nullptr, 0, -1);
  for (auto f : {script_tesselate, script_resettag, script_prepare, script_setdefault, script_centered}) {
    Args a;
    a.I(0);
    EXPECT_EQ(f(a.get()), -1);
  }
}

}  // namespace
}  // namespace meshes_test
