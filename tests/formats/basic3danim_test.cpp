// Evaluation of the interchange model: rest pose, hierarchy, key translations,
// skinned vertices and key filling.
#include <gtest/gtest.h>
#include <math.h>

#include "formats/basic3d.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/vertexbuffer.h"

namespace {

CObject3D* basic3danim_Object(int nv) {
  CObject3D* o = new CObject3D;
  o->Init(nv, 0);
  for (int i = 0; i < nv; i++) {
    o->Vertices[i].Stok.Init(7, 8, 9);
    o->Vertices[i].Norm.Init(0, 0, 1);
  }
  return o;
}

void basic3danim_Key(BASIC3D_Mesh& m, int frame, float x) {
  BASIC3D_KEY& k = m.keys[frame];
  k.position = new CVector{x, 0, 0};
}

TEST(Basic3dAnim, ARootAtRestGivesItsLocalMatrixInTheOtherAxes) {
  BASIC3D model;
  BASIC3D_Mesh& m = model.meshes[0];
  m.object = basic3danim_Object(1);
  const float h = sqrtf(0.5f);
  m.rotation.Init(h, 0, 0, h);  // a quarter turn about z
  m.position.Init(1, 2, 3);
  model.ComputeFrame(-1, 0.0f);
  EXPECT_FLOAT_EQ(m.localMatrix.m[12], 1.0f);
  EXPECT_FLOAT_EQ(m.localMatrix.m[13], 2.0f);
  EXPECT_FLOAT_EQ(m.localMatrix.m[14], 3.0f);
  EXPECT_NEAR(fabsf(m.localMatrix.m[1]), 1.0f, 1e-6f);
  const bool negated[16] = {0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0};
  for (int i = 0; i < 16; i++)
    EXPECT_FLOAT_EQ(m.objectMatrix.m[i], negated[i] ? -m.localMatrix.m[i] : m.localMatrix.m[i]) << i;
  EXPECT_EQ(m.level, 1);
}

TEST(Basic3dAnim, AChildSitsInItsParent) {
  BASIC3D model;
  BASIC3D_Mesh& root = model.meshes[1];
  root.position.Init(1, 0, 0);
  BASIC3D_Mesh& child = model.meshes[2];
  child.parent = 1;
  child.position.Init(0, 2, 0);
  child.object = basic3danim_Object(1);
  model.meshes[0].position.Init(5, 0, 0);
  BASIC3D_Mesh& other = model.meshes[3];  // parent key 0 names a mesh: a root all the same
  other.parent = 0;
  other.position.Init(0, 0, 4);
  other.object = basic3danim_Object(1);
  model.ComputeFrame(-1, 0.0f);
  EXPECT_EQ(root.level, 1);
  EXPECT_EQ(other.level, 1);
  EXPECT_EQ(child.level, 2);
  EXPECT_FLOAT_EQ(child.objectMatrix.m[12], 1.0f);
  EXPECT_FLOAT_EQ(child.objectMatrix.m[13], -2.0f);
  EXPECT_FLOAT_EQ(child.objectMatrix.m[14], 0.0f);
  EXPECT_FLOAT_EQ(other.objectMatrix.m[12], 0.0f);
  EXPECT_FLOAT_EQ(other.objectMatrix.m[14], -4.0f);
}

TEST(Basic3dAnim, MeshesBelowTheSixtyFourthLevelStayUnevaluated) {
  BASIC3D model;
  for (int k = 1; k <= 66; k++) {
    BASIC3D_Mesh& m = model.meshes[k];
    m.parent = k == 1 ? -1 : k - 1;
    m.position.Init(1, 0, 0);
  }
  model.meshes[66].worldMatrix.m[12] = 99;
  model.ComputeFrame(-1, 0.0f);
  EXPECT_EQ(model.meshes.Find(64)->level, 64);
  EXPECT_FLOAT_EQ(model.meshes.Find(64)->worldMatrix.m[12], 64.0f);
  EXPECT_EQ(model.meshes.Find(65)->level, 0);
  EXPECT_EQ(model.meshes.Find(66)->level, 0);
  EXPECT_FLOAT_EQ(model.meshes.Find(66)->worldMatrix.m[12], 99.0f);
}

TEST(Basic3dAnim, AKeyTranslationTurnsWithARotatingPivot) {
  // The pivot's inverse, the key, then the pivot: the key translation k turned
  // by the pivot rotation when the pivot rotates, k alone when it does not.
  for (int flags : {0, 2}) {
    BASIC3D model;
    model.meshes[1];
    BASIC3D_Mesh& m = model.meshes[2];
    m.parent = 1;
    m.flags = flags;
    m.object = basic3danim_Object(1);
    const float h = sqrtf(0.5f);
    m.rotation2.Init(h, 0, 0, h);
    m.position2.Init(3, 4, 5);
    basic3danim_Key(m, 0, 1.0f);
    basic3danim_Key(m, 1, 1.0f);
    model.ComputeFrame(1, 0.0f);
    const CMatrix& a = m.animMatrix;
    if (flags == 2) {
      EXPECT_NEAR(a.m[12], 0.0f, 1e-6f);
      EXPECT_NEAR(fabsf(a.m[13]), 1.0f, 1e-6f);
    } else {
      EXPECT_NEAR(a.m[12], 1.0f, 1e-6f);
      EXPECT_NEAR(a.m[13], 0.0f, 1e-6f);
    }
    EXPECT_NEAR(a.m[14], 0.0f, 1e-6f) << flags;
    EXPECT_FLOAT_EQ(m.objectMatrix.m[13], -a.m[13]) << flags;
  }
}

TEST(Basic3dAnim, KeyTranslationsTakeTheKeysTheFrameNames) {
  struct Case {
    const char* name;
    int frame;
    float fraction;
    bool dropKey1, dropPosition;
    float x;
  } cases[] = {
      {"frame 3 uses keys 1 then 0", 3, 0.5f, false, false, 5.0f},
      {"a quarter of the way from key 1", 3, 0.25f, false, false, 7.5f},
      {"frame 2 uses keys 0 then 1", 2, 0.25f, false, false, 2.5f},
      {"rest pose", -1, 0.5f, false, false, 0.0f},
      {"a missing key number", 3, 0.5f, true, false, 0.0f},
      {"a key without position", 3, 0.5f, false, true, 0.0f},
  };
  for (const Case& c : cases) {
    BASIC3D model;
    BASIC3D_Mesh& m = model.meshes[0];
    m.object = basic3danim_Object(1);
    basic3danim_Key(m, 0, 0.0f);
    if (c.dropKey1)
      basic3danim_Key(m, 2, 10.0f);
    else if (c.dropPosition)
      m.keys[1];
    else
      basic3danim_Key(m, 1, 10.0f);
    model.ComputeFrame(c.frame, c.fraction);
    EXPECT_FLOAT_EQ(m.keyMatrix.m[12], c.x) << c.name;
    EXPECT_FLOAT_EQ(m.objectMatrix.m[12], c.x) << c.name;
    EXPECT_EQ(model.meshes.Count(), 1) << c.name;
  }
}

TEST(Basic3dAnim, SkinnedVerticesAreWeightedOverTheirBones) {
  struct Case {
    const char* name;
    int count;
    unsigned short bones[2];
    float weights[2];
    float x, y, z;
  } cases[] = {
      {"one bone", 1, {5, 0}, {1, 0}, 2, 2, 3},
      {"two bones, weights 1 and 3", 2, {5, 6}, {1, 3}, 4.25f, 0.5f, 0.75f},
      {"a bone that no mesh carries", 2, {5, 9}, {1, 3}, 2, 2, 3},
      {"zero weights keep the vertex", 2, {5, 6}, {0, 0}, 7, 8, 9},
      {"no influence keeps the vertex", 0, {0, 0}, {0, 0}, 7, 8, 9},
  };
  for (const Case& c : cases) {
    BASIC3D model;
    // Two bones under a root at the origin: their transforms are their placements.
    model.meshes[7];
    model.meshes[5].parent = 7;
    model.meshes[5].position.Init(1, 2, 3);
    model.meshes[6].parent = 7;
    model.meshes[6].position.Init(4, 0, 0);
    BASIC3D_Mesh& m = model.meshes[1];
    m.flags = 4;
    m.object = basic3danim_Object(1);
    m.object->Skin = new CSkinVertex[1]();
    CSkinVertex& s = m.object->Skin[0];
    s.count = (unsigned short)c.count;
    for (int k = 0; k < 2; k++) {
      s.bones[k] = c.bones[k];
      s.weights[k] = c.weights[k];
    }
    s.offsets[0].Init(1, 0, 0);
    s.offsets[1].Init(1, 0, 0);
    model.ComputeFrame(-1, 0.0f);
    const CVertex& v = m.object->Vertices[0];
    EXPECT_FLOAT_EQ(v.Calc.x, c.x) << c.name;
    EXPECT_FLOAT_EQ(v.Calc.y, c.y) << c.name;
    EXPECT_FLOAT_EQ(v.Calc.z, c.z) << c.name;
    EXPECT_FLOAT_EQ(v.NormCalc.z, 1.0f) << c.name;
    EXPECT_EQ(model.meshes.Count(), 4) << c.name;
    EXPECT_FLOAT_EQ(m.objectMatrix.m[5], -1.0f) << c.name;
  }
}

TEST(Basic3dAnim, SetKeysFillsTheFramesBetweenKeys) {
  BASIC3D model;
  BASIC3D_Mesh& m = model.meshes[0];
  m.keys[0].rotation = new CQuaternion{1, 0, 0, 0};
  m.keys[0].position = new CVector{0, 0, 0};
  m.keys[4].rotation = new CQuaternion{0, 0, 0, 1};
  m.keys[6].position = new CVector{6, 0, 3};
  model.meshes[1];  // no keys: nothing
  model.SetKeyframer();
  ASSERT_EQ(m.keys.Count(), 7);
  EXPECT_EQ(model.meshes.Find(1)->keys.Count(), 0);
  const float q = 1.0f / sqrtf(0.625f), r = 1.0f / sqrtf(0.5f);
  const float want[3][2] = {{0.75f * q, 0.25f * q}, {0.5f * r, 0.5f * r}, {0.25f * q, 0.75f * q}};
  for (int j = 1; j <= 3; j++) {
    const BASIC3D_KEY* k = m.keys.Find(j);
    ASSERT_NE(k, nullptr) << j;
    ASSERT_NE(k->rotation, nullptr) << j;
    EXPECT_NEAR(k->rotation->s, want[j - 1][0], 1e-6f) << j;
    EXPECT_NEAR(k->rotation->z, want[j - 1][1], 1e-6f) << j;
    EXPECT_FLOAT_EQ(k->rotation->x, 0.0f) << j;
  }
  for (int j = 1; j <= 5; j++) {
    const BASIC3D_KEY* k = m.keys.Find(j);
    ASSERT_NE(k->position, nullptr) << j;
    EXPECT_FLOAT_EQ(k->position->x, (float)j) << j;
    EXPECT_FLOAT_EQ(k->position->z, 0.5f * j) << j;
  }
  EXPECT_EQ(m.keys.Find(5)->rotation, nullptr);
}

TEST(Basic3dAnim, SetKeysFillsPastTwoThousandKeys) {
  BASIC3D_Mesh m;
  for (int f = 0; f <= 4200; f += 2) m.keys[f].position = new CVector{(float)f, 0, 0};
  m.SetKeys();
  const BASIC3D_KEY* k = m.keys.Find(4199);
  ASSERT_NE(k, nullptr);
  ASSERT_NE(k->position, nullptr);
  EXPECT_FLOAT_EQ(k->position->x, 4199.0f);
}

TEST(Basic3dAnim, SkinRecordsGoWithFreeAndStayOutOfCopies) {
  CObject3D* o = basic3danim_Object(2);
  o->Skin = new CSkinVertex[2]();
  CObject3D* copy = o->Duplicate2();
  EXPECT_EQ(copy->Skin, nullptr);
  o->Free();
  EXPECT_EQ(o->Skin, nullptr);
  DeleteObject(o);
  DeleteObject(copy);
}

class Basic3dAnimBuffers : public ::testing::Test {
 protected:
  C3DAPI* api = nullptr;
  C3DAPI* previous = nullptr;
  void SetUp() override {
    DuzodInstallRecording();
    previous = TheClass3DAPI;
    TheClass3DAPI = nullptr;
    api = new C3DAPI;
  }
  void TearDown() override {
    delete api;
    TheClass3DAPI = previous;
    DuzodUninstallRecording();
  }
};

TEST_F(Basic3dAnimBuffers, SkinnedBuffersTakeTheComputedPositions) {
  BASIC3D model;
  model.render = api;
  model.meshes[7];
  model.meshes[5].parent = 7;
  model.meshes[5].position.Init(1, 2, 3);
  BASIC3D_Mesh& m = model.meshes[1];
  m.flags = 4;
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  o->Skin = new CSkinVertex[3]();
  for (int i = 0; i < 3; i++) {
    o->Vertices[i].Stok.Init(i == 1, i == 2, 0);
    o->Vertices[i].Norm.Init(0, 0, 1);
    o->Skin[i].count = 1;
    o->Skin[i].bones[0] = 5;
    o->Skin[i].weights[0] = 1;
    o->Skin[i].offsets[0].Init((float)i, 0, 0);
  }
  o->Faces[0].v0 = 0, o->Faces[0].v1 = 1, o->Faces[0].v2 = 2;
  o->SetFaces();
  m.object = o;
  model.CalculateVertexBuffers(0x8d);  // positions, normals, colours, mapping
  CVertexBuffer* vb = m.buffer;
  ASSERT_NE(vb, nullptr);
  model.UpdateVertexBuffers();
  ASSERT_EQ(vb->vertex_count, 3);
  vb->LockVertices();
  ASSERT_NE(vb->positions, nullptr);
  for (int i = 0; i < 3; i++) {
    const int src = vb->source_vertex ? vb->source_vertex[i] : i;
    EXPECT_FLOAT_EQ(vb->positions[3 * i], 1.0f + src) << i;
    EXPECT_FLOAT_EQ(vb->positions[3 * i + 1], 2.0f) << i;
    EXPECT_FLOAT_EQ(vb->positions[3 * i + 2], 3.0f) << i;
  }
  vb->UnlockVertices();
  model.FreeVertexBuffers();
  EXPECT_EQ(m.buffer, nullptr);
}

}  // namespace
