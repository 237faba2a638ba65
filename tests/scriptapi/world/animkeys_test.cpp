// Animation keys, world bones and morph blending: keys written and read on
// the editor's record with the special key numbers, refused outside the
// record, objects placed between two keys through the editor's play, the
// bones of a world tree posed and set, and the morph blend of added objects.
#include "scriptapi/world/animkeys.h"

#include <limits.h>
#include <math.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/state/modes.h"  // Required for: ANIM_DT
#include "editor/tabs/animplay.h"
#include "editor/text/editinput.h"  // Required for: LEVELEDIT_TIME_DT
#include "modelling/bones/bonetree.h"
#include "scene/anim.h"
#include "scriptapi/script_render.h"
#include "bone_objects.h"
#include "world_fixture.h"

namespace animkeys {

using world::Args;
using world::ArmTree;
using world::ExpectVector;
using world::MorphObject;

constexpr int kKeyStart = -100, kKeyEnd = -101, kKeyMid = -102;

// Keys 0 to n.
void Keys(anim_class* a, int n) {
  ASSERT_TRUE(AnimCarveKeys(a, n + 1));
  a->allocated = 1;
  a->nbFrames = a->frame = n;
}

void DropKeys() {
  AnimReleaseKeys(&Anim);
  Anim.allocated = Anim.nbFrames = Anim.frame = 0;
  for (unsigned char& t : Anim.tags) t = 0;
}

class AnimKeys : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Keys(&Anim, 4);
    Scene.anim = &Anim;
    Scene.animDisabled = 0;
    GlobalCoo = GlobalRot = CVector{0, 0, 0};
    w_ = World({0, 0, 0});
    a_ = Added({0, 0, 0});
  }
  void TearDown() override {
    DropKeys();
    Scene.anim = nullptr;
    Scene.animDisabled = 0;
    Scene.SuperRendu = 0;
    GlobalCoo = GlobalRot = CVector{0, 0, 0};
    WorldTest::TearDown();
  }
  int w_ = 0, a_ = 0;
};

TEST_F(AnimKeys, KeysAreWrittenAndReadWithTheSpecialNumbers) {
  struct Case {
    int key, stored;
  };
  for (const Case& k : {Case{0, 0}, Case{3, 3}, Case{kKeyStart, 0}, Case{kKeyEnd, 4}, Case{kKeyMid, 2}}) {
    SCOPED_TRACE(k.key);
    for (unsigned char& t : Anim.tags) t = 0;
    EXPECT_EQ(script_set_positions(Args().I(k.key).I(w_).F(1).F(2).F(3)), 0);
    EXPECT_EQ(script_set_rotationsadd(Args().I(k.key).I(a_).F(4).F(5).F(6)), 0);
    EXPECT_EQ(script_set_keys(Args().I(k.key).I(w_).I(7)), 0);
    EXPECT_EQ(script_set_keysadd(Args().I(k.key).I(a_).I(8)), 0);
    EXPECT_EQ(Error(), "");
    ExpectVector(Anim.positionKeys[w_][k.stored], {1, 2, 3}, "position");
    ExpectVector(Anim.rotationAddedKeys[a_][k.stored], {4, 5, 6}, "rotation");
    EXPECT_EQ(Anim.morphKeys[w_][k.stored], 7.0f);
    EXPECT_EQ(Anim.morphAddedKeys[a_][k.stored], 8.0f);
    EXPECT_EQ(Anim.tags[k.stored], 1);
    Args p, r;
    p.I(k.key).I(w_).Out(3);
    r.I(k.key).I(a_).Out(3);
    EXPECT_EQ(script_get_positions(p), 0);
    EXPECT_EQ(script_get_rotationsadd(r), 0);
    ExpectVector(p.Vec(2), {1, 2, 3}, "read position");
    ExpectVector(r.Vec(2), {4, 5, 6}, "read rotation");
  }
  EXPECT_EQ(script_get_nbframes(Args()), 4);
}

TEST_F(AnimKeys, TheCameraTargetAndZoomClearTheOffset) {
  for (int k = 0; k <= 4; ++k) Anim.decalKeys[k] = CVector{9, 9, 9};
  EXPECT_EQ(script_set_camera(Args().I(1).F(1).F(2).F(3)), 0);
  EXPECT_EQ(script_set_target(Args().I(2).F(4).F(5).F(6)), 0);
  EXPECT_EQ(script_set_zoom(Args().I(3).F(1.5f)), 0);
  ExpectVector(Anim.cameraKeys[1], {1, 2, 3}, "camera");
  ExpectVector(Anim.targetKeys[2], {4, 5, 6}, "target");
  EXPECT_EQ(Anim.zoomKeys[3], 1.5f);
  for (int k = 1; k <= 3; ++k) {
    ExpectVector(Anim.decalKeys[k], {0, 0, 0}, "offset");
    EXPECT_EQ(Anim.tags[k], 1);
  }
  ExpectVector(Anim.decalKeys[0], {9, 9, 9}, "other offset");
  Args c, t;
  c.I(1).Out(3);
  t.I(2).Out(3);
  EXPECT_EQ(script_get_anim_camera(c), 0);
  EXPECT_EQ(script_get_anim_target(t), 0);
  ExpectVector(c.Vec(1), {1, 2, 3}, "read camera");
  ExpectVector(t.Vec(1), {4, 5, 6}, "read target");
}

// Keys outside the record, or a record without keys, are refused: the value
// is left and no key is marked.
TEST_F(AnimKeys, KeysOutsideTheRecordAreRefused) {
  struct Case {
    int key;
    bool keyed;
    const char* error;
  };
  const Case cases[] = {
      {5, true, "Overbounds (setAnimPositions in ) 5 of [0..5]"},
      {-1, true, "Overbounds (setAnimPositions in ) -1 of [0..5]"},
      {INT_MIN, true, "Overbounds (setAnimPositions in ) -2147483648 of [0..5]"},
      {INT_MAX, true, "Overbounds (setAnimPositions in ) 2147483647 of [0..5]"},
      {0, false, "Overbounds (setAnimPositions in ) 0 of [0..0]"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key);
    Clear();
    Anim.allocated = k.keyed ? 1 : 0;
    EXPECT_EQ(script_set_positions(Args().I(k.key).I(w_).F(1).F(2).F(3)), 0);
    EXPECT_EQ(Error(), k.error);
    for (int j = 0; j <= 4; ++j) {
      EXPECT_EQ(Anim.tags[j], 0);
      ExpectVector(Anim.positionKeys[w_][j], {0, 0, 0}, "left");
    }
    Clear();
    Args v;
    v.I(k.key).I(w_).V(7, 7, 7);
    EXPECT_EQ(script_get_positions(v), 0);
    EXPECT_NE(Error(), "");
    ExpectVector(v.Vec(2), {7, 7, 7}, "v unchanged");
  }
  Anim.allocated = 1;
  Clear();
  EXPECT_EQ(script_set_positions(Args().I(0).I(w_ + 1).F(1).F(2).F(3)), 0);
  EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");
  EXPECT_EQ(ErrorFn(), "setAnimPositions");
  // The acting scene's values: without a record, the key count is 0.
  Scene.anim = nullptr;
  Clear();
  Args r;
  r.I(w_).I(0).V(7, 7, 7);
  EXPECT_EQ(script_values_pos_anim_wo(r), 0);
  EXPECT_EQ(Error(), "Overbounds (positionAnimWorldObject in ) 0 of [0..0]");
  ExpectVector(r.Vec(2), {7, 7, 7}, "res unchanged");
  Clear();
  EXPECT_EQ(script_interpol_anim_cam(Args().I(0).I(1).F(0.5f)), 0);
  EXPECT_EQ(Error(), "Overbounds (interpolationAnimCamera in ) 0 of [0..0]");
}

TEST_F(AnimKeys, StoredValuesAndTheCurrentMatrix) {
  Anim.positionKeys[w_][2] = CVector{1, 2, 3};
  Anim.rotationKeys[w_][2] = CVector{4, 5, 6};
  Anim.positionAddedKeys[a_][4] = CVector{7, 8, 9};
  Args p, r, pa;
  p.I(w_).I(2).Out(3);
  r.I(w_).I(2).Out(3);
  pa.I(a_).I(kKeyEnd).Out(3);
  EXPECT_EQ(script_values_pos_anim_wo(p), 0);
  EXPECT_EQ(script_values_rot_anim_wo(r), 0);
  EXPECT_EQ(script_values_pos_anim_add(pa), 0);
  ExpectVector(p.Vec(2), {1, 2, 3}, "position");
  ExpectVector(r.Vec(2), {4, 5, 6}, "rotation");
  ExpectVector(pa.Vec(2), {7, 8, 9}, "added position");

  CObject3D* o = Scene.World[w_];
  o->M.Id();
  o->M.RotationDegre(0, 0, 30);
  o->M.Translation(5, 6, 7);
  Args m, e;
  m.I(w_).I(INT_MAX).Out(3);  // the key is not read
  e.I(w_).I(0).Out(3);
  EXPECT_EQ(script_values_pos_M_anim_wo(m), 0);
  EXPECT_EQ(script_values_or_M_anim_wo(e), 0);
  EXPECT_EQ(Error(), "");
  ExpectVector(m.Vec(2), {5, 6, 7}, "translation");
  ExpectVector(e.Vec(2), {0, 0, 30}, "angles", 1e-4f);
}

// R by the stored rotation, Q by the stored quaternion: the angles of R.Q.
TEST_F(AnimKeys, TheOrientationOfTheStoredRotationAndQuaternion) {
  // A half turn about z (the same in either sense) after a quarter turn back.
  Anim.rotationAddedKeys[a_][1] = CVector{0, 0, -90};
  Anim.quaternionKeys[a_][1].Init(0, 0, 0, 1);
  Args o;
  o.I(a_).I(1).Out(3);
  EXPECT_EQ(script_values_ori_anim_add(o), 0);
  ExpectVector(o.Vec(2), {0, 0, 90}, "a quarter turn", 1e-4f);
  // Turns about different axes: the angles rebuild R.Q.
  Anim.rotationAddedKeys[a_][2] = CVector{90, 0, 0};
  Anim.quaternionKeys[a_][2].Init(0.8660254f, 0, 0.5f, 0);
  Args t;
  t.I(a_).I(2).Out(3);
  EXPECT_EQ(script_values_ori_anim_add(t), 0);
  CMatrix r;
  r.Id();
  r.RotationDegre(90, 0, 0);
  const CMatrix q = QuaternionMatrix(Anim.quaternionKeys[a_][2]);
  CMatrix rebuilt;
  rebuilt.Id();
  rebuilt.RotationDegre(t.Vec(2));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = 0;
      for (int k = 0; k < 3; ++k) s += r.m[4 * i + k] * q.m[4 * k + j];
      EXPECT_NEAR(rebuilt.m[4 * i + j], s, 1e-4f) << i << j;
    }
}

TEST_F(AnimKeys, PlacedBetweenTwoKeysThroughThePlay) {
  InstallAnimationHooks();
  Anim.positionKeys[w_][1] = CVector{4, 0, 0};
  Anim.cameraKeys[1] = CVector{0, 0, 8};
  Anim.targetKeys[1] = CVector{0, 4, 0};
  EXPECT_EQ(script_animblobal_coo(Args().F(0).F(10).F(0)), 0);
  EXPECT_EQ(script_interpol_anim_wo(Args().I(w_).I(0).I(1).F(0.25f)), 0);
  ExpectVector(Scene.World[w_]->Coo, {1, 10, 0}, "a quarter of the way, plus the offset");
  EXPECT_EQ(script_interpol_anim_cam(Args().I(0).I(1).F(0.5f)), 0);
  ExpectVector(Camera, {0, 0, 4}, "camera");
  ExpectVector(Target, {0, 2, 0}, "target");
  Anim.positionAddedKeys[a_][1] = CVector{0, 0, 2};
  for (int k = 0; k <= 4; ++k) Anim.quaternionKeys[a_][k].Id();
  EXPECT_EQ(script_animblobal_coo(Args().F(0).F(0).F(0)), 0);
  EXPECT_EQ(script_interpol_anim_add(Args().I(a_).I(0).I(1).F(0.5f)), 0);
  ExpectVector(Scene.Added[a_]->Coo, {0, 0, 1}, "added");
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(script_interpol_anim_wo(Args().I(w_).I(0).I(kKeyEnd + 110).F(0.5f)), 0);
  EXPECT_EQ(Error(), "Overbounds (interpolationAnimWorldObject in ) 9 of [0..5]");
}

// With the animation off the clock runs on and nothing is placed by keys.
TEST_F(AnimKeys, TheAnimationOffFlagIsTheScenes) {
  Anim.positionKeys[w_][1] = CVector{4, 0, 0};
  Anim.speed = 1;
  Scene.WorldAnimated[w_] = 1;
  const float dt = LEVELEDIT_TIME_DT;
  LEVELEDIT_TIME_DT = 500;
  ANIM_DT = 0;
  EXPECT_EQ(script_activate_anim(Args().I(0)), 0);
  EXPECT_EQ(Scene.animDisabled, 1);
  ANIM_PlayActual();
  EXPECT_NEAR(ANIM_DT, 0.5f, 1e-6f);
  ExpectVector(Scene.World[w_]->Coo, {0, 0, 0}, "not placed");
  EXPECT_EQ(script_activate_anim(Args().I(2)), 0);
  EXPECT_EQ(Scene.animDisabled, 0);
  ANIM_PlayActual();
  ExpectVector(Scene.World[w_]->Coo, {4, 0, 0}, "placed at key 1");
  LEVELEDIT_TIME_DT = dt;
  ANIM_DT = 0;
  Scene.WorldAnimated[w_] = 0;
}

class WorldBones : public AnimKeys {
 protected:
  void SetUp() override {
    AnimKeys::SetUp();
    Scene.WorldTrees[w_] = ArmTree();
    bare_ = World({0, 0, 0});
  }
  CNode* arm() { return Scene.WorldTrees[w_]->Root->Childs[0]; }
  int bare_ = 0;
};

TEST_F(WorldBones, PosedByKeysAndSetOneByOne) {
  EXPECT_EQ(script_set_world_bones(Args().I(w_).I(3).I(5).F(0.5f)), 0);
  ExpectVector(arm()->Euler, {0, 0, 60}, "halfway");
  EXPECT_EQ(script_set_world_bones_two(Args().I(w_).I(3).I(3).F(0).I(5).I(5).F(0).F(0.25f)), 0);
  ExpectVector(arm()->Euler, {0, 0, 50}, "a quarter toward the second");
  EXPECT_EQ(script_set_world_bones_pivot_eulers(Args().I(w_).I(1).V(1, 2, 3)), 0);
  EXPECT_EQ(script_add_world_bones_pivot_eulers(Args().I(w_).I(1).V(1, 2, 3)), 0);
  EXPECT_EQ(script_set_world_bones_pivot_trans(Args().I(w_).I(1).V(4, 5, 6)), 0);
  EXPECT_EQ(script_add_world_bones_pivot_trans(Args().I(w_).I(1).V(1, 1, 1)), 0);
  Args e, t, none;
  e.I(w_).I(1).Out(3);
  t.I(w_).I(1).Out(3);
  none.I(w_).I(7).V(9, 9, 9);
  EXPECT_EQ(script_get_world_bones_pivot_eulers(e), 0);
  EXPECT_EQ(script_get_world_bones_pivot_trans(t), 0);
  EXPECT_EQ(script_get_world_bones_pivot_trans(none), 0);
  ExpectVector(e.Vec(2), {2, 4, 6}, "angles");
  ExpectVector(t.Vec(2), {5, 6, 7}, "translation");
  ExpectVector(none.Vec(2), {9, 9, 9}, "no bone, no change");
  EXPECT_EQ(Error(), "");
}

TEST_F(WorldBones, AlterationModuloIsAtLeastOne) {
  struct Case {
    int node, modulo, stored;
  };
  for (const Case& k : {Case{1, 0, 1}, Case{1, -3, 1}, Case{1, 4, 4}, Case{2, 9, 4}, Case{-1, 9, 4}}) {
    SCOPED_TRACE(k.modulo);
    EXPECT_EQ(script_set_alteration_bones(Args().I(w_).I(k.node).F(1).F(2).F(3).I(k.modulo)), 0);
    EXPECT_EQ(arm()->AlterationPeriod, k.stored);
  }
  ExpectVector(arm()->AlterationAmplitude, {1, 2, 3}, "angles");
}

TEST_F(WorldBones, RefusedObjectsTreesAndKeys) {
  struct Case {
    int wo, key, result;
    const char* error;
  };
  const Case cases[] = {
      {bare_, 0, -1, "Error not a bones tree."},
      {bare_ + 1, 0, 0, "Number of -World Objects- is overpassed."},
      {-1, 0, 0, "Number of -World Objects- is overpassed."},
      {w_, 1024, -1, "Overbounds (setWorldBones in ) 1024 of [0..1024]"},
      {w_, -1, -1, "Overbounds (setWorldBones in ) -1 of [0..1024]"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.error);
    Clear();
    arm()->Euler = CVector{0, 0, 7};
    EXPECT_EQ(script_set_world_bones(Args().I(k.wo).I(3).I(k.key).F(0.5f)), k.result);
    EXPECT_EQ(Error(), k.error);
    EXPECT_EQ(ErrorFn(), "setWorldBones");
    ExpectVector(arm()->Euler, {0, 0, 7}, "not posed");
  }
  Clear();
  EXPECT_EQ(script_set_world_bones_two(Args().I(w_).I(3).I(5).F(0).I(5).I(INT_MAX).F(0).F(0.5f)), -1);
  EXPECT_EQ(Error(), "Overbounds (setWorldBonesTwo in ) 2147483647 of [0..1024]");
  Clear();
  EXPECT_EQ(script_get_world_bones_pivot_eulers(Args().I(bare_).I(1).Out(3)), -1);
  EXPECT_EQ(Error(), "Error not a bones tree.");
  EXPECT_EQ(ErrorFn(), "getWorldBonesEulers");
}

// The added object blended by its morph keys.
class Morphs : public AnimKeys {
 protected:
  void SetUp() override {
    AnimKeys::SetUp();
    delete Scene.Added[a_];
    Scene.Added[a_] = MorphObject();
  }
  void TearDown() override {
    ReleaseVertexBuffer(Scene.AddedVB[a_]);
    AnimKeys::TearDown();
  }
  CObject3D* o() { return Scene.Added[a_]; }
  // A drawing buffer of n vertices.
  void Buffer(int n) {
    CVertexBuffer* vb = new CVertexBuffer;
    vb->format = VB_POSITIONS | VB_COLOURS | VB_NORMALS;
    vb->Init(n, 0);
    Scene.AddedVB[a_] = vb;
  }
};

TEST_F(Morphs, BlendsPositionsAndNormalsBetweenClampedKeys) {
  // The refined reciprocal square root is within 5e-6 of a unit normal's.
  struct Case {
    int key1, key2;
    float t;
    CVector position, normal;
    float tolerance;
  };
  const Case cases[] = {
      {0, 1, 0.5f, {0, 1, 0}, {0.7071068f, 0.7071068f, 0}, 1e-6f},
      {0, 9, 1.0f, {0, 2, 0}, {1, 0, 0}, 5e-6f},
      {-4, -1, 0.5f, {0, 0, 0}, {0, 1, 0}, 5e-6f},
      {INT_MAX, INT_MIN, 0.0f, {0, 2, 0}, {1, 0, 0}, 5e-6f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key1);
    EXPECT_EQ(script_set_added_morph(Args().I(a_).I(k.key1).I(k.key2).F(k.t)), 0);
    ExpectVector(o()->Vertices[0].Stok, k.position, "position", 1e-6f);
    ExpectVector(o()->Vertices[0].Norm, k.normal, "normal", k.tolerance);
    EXPECT_EQ(o()->MorphOn, 1);
  }
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(script_set_added_morph(Args().I(a_ + 1).I(0).I(1).F(0.5f)), 0);
  EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
  EXPECT_EQ(ErrorFn(), "setAddedMorph");
}

// A morph the script drove this frame is left alone by the play's own blend of
// the object's morph keys; without it the keys blend the object.
TEST_F(Morphs, ThePlayLeavesAMorphTheScriptDrove) {
  InstallAnimationHooks();
  for (int k = 0; k <= 4; ++k) Anim.quaternionKeys[a_][k].Id();
  Anim.morphAddedKeys[a_][0] = 0;
  Anim.morphAddedKeys[a_][1] = 1;
  for (int driven = 0; driven < 2; ++driven) {
    SCOPED_TRACE(driven);
    scriptMorph[a_] = 0;
    o()->Vertices[0].Stok = CVector{0, 0, 0};
    if (driven) EXPECT_EQ(script_set_added_morph(Args().I(a_).I(0).I(1).F(0.25f)), 0);
    InterpolationAnimationWorldObjectAdded(&Scene, &Anim, a_, 0, 1, 0.75f);
    ExpectVector(o()->Vertices[0].Stok, driven ? CVector{0, 0.5f, 0} : CVector{0, 1.5f, 0}, "blended", 1e-6f);
  }
  scriptMorph[a_] = 0;
}

TEST_F(Morphs, TheBufferTakesTheGreyOrTheNormals) {
  Buffer(2);
  EXPECT_EQ(script_set_added_morph(Args().I(a_).I(0).I(1).F(0.5f)), 0);
  const CVertexBuffer* vb = Scene.AddedVB[a_];
  // Grey by the world normal: (0, 0, 1) gives 0.5, (1, 0, 0) the top 0.8.
  EXPECT_NEAR(vb->colours[0], 0.5f, 1e-6f);
  EXPECT_NEAR(vb->colours[4], 0.8f, 1e-6f);
  EXPECT_NEAR(vb->positions[4], 2.0f, 1e-6f);
  EXPECT_NEAR(vb->normals[0], 0.0f, 1e-6f);
  o()->Env = 1;
  EXPECT_EQ(script_set_added_morph(Args().I(a_).I(1).I(1).F(0)), 0);
  EXPECT_NEAR(vb->normals[0], 1.0f, 5e-6f);
  EXPECT_NEAR(vb->positions[1], 2.0f, 1e-6f);
}

// A shorter buffer takes the object's first vertices only; without one, the
// vertices are still blended.
TEST_F(Morphs, ABufferShorterThanTheObjectOrNoneAtAll) {
  DoMorphAdded(&Scene, a_, 0, 1, 1.0f);
  ExpectVector(o()->Vertices[1].Stok, {0, 3, 0}, "blended without a buffer");
  Buffer(1);
  DoMorphAdded(&Scene, a_, 0, 0, 0.0f);
  EXPECT_NEAR(Scene.AddedVB[a_]->positions[1], 0.0f, 1e-6f);
  EXPECT_EQ(Scene.AddedVB[a_]->vertex_count, 1);
}

// With the super-render flag the shader blends: keys clamped by the morph
// source's count (a source outside the table is the object itself).
TEST_F(Morphs, SuperRenderStoresTheClampedKeysOnly) {
  Scene.SuperRendu = 1;
  struct Case {
    int source, key1, key2, stored1, stored2;
  };
  CObject3D* other = new CObject3D;
  other->nKeys = 5;
  const int s = AddAdded(other);
  const Case cases[] = {
      {-1, -3, 7, 0, 1}, {s, -3, 7, 0, 4}, {s + 1, 2, 7, 1, 1}, {INT_MAX, 2, 7, 1, 1}, {-5, 1, 0, 1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.source);
    o()->Impostor = k.source;
    EXPECT_EQ(script_set_added_morph(Args().I(a_).I(k.key1).I(k.key2).F(0.75f)), 0);
    EXPECT_EQ(o()->Key1, k.stored1);
    EXPECT_EQ(o()->Key2, k.stored2);
    EXPECT_EQ(o()->KeyRatio, 0.75f);
    ExpectVector(o()->Vertices[0].Stok, {0, 0, 0}, "not moved");
  }
}

// Keys 0 to 4, world object 0 with the arm tree, world object 1 without a
// tree, and the morphed added object 0 without turns by quaternion.
void KeyedScene() {
  InstallAnimationHooks();
  DropKeys();
  Keys(&Anim, 4);
  AddWorld(new CObject3D);
  Scene.WorldTrees[0] = ArmTree();
  AddWorld(new CObject3D);
  AddAdded(MorphObject());
  for (int k = 0; k <= 4; ++k) Anim.quaternionKeys[0][k].Id();
}

TEST(AnimKeysPlay, TheAnimationKeysScript) {
  std::string differences;
  std::ifstream in(std::string(VELMORA_FIXTURES) + "/scriptapi/world/animkeys.qes");
  std::ostringstream text;
  text << in.rdbuf();
  const play::Run run = play::RunAllModes(text.str(), KeyedScene, 1, &differences);
  DropKeys();
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  std::vector<std::string> texts;
  for (const play::Emitted& e : run.All()) texts.push_back(play::Text(e));
  world::ExpectTexts(
      texts, std::vector<std::string>{
                 "4", "~1,~2,~3", "~1,~2,~3", "~0,~0,~8", "~0,~4,~0", "0", "0", "~0,~0,~40", "~0,~0,~40",
                 // a quarter of the way from key 0 to key 1, plus the offsets
                 "~1,~10,~0", "~0,~0,~15",
                 // the added object's keys
                 "~0,~0,~45", "~0,~0,~45", "~0,~0,~45", "~0,~2,~0", "~0,~2,~0", "0", "0", "~0,~1,~0", "~0,~0,~0",
                 // the bones
                 "0", "~0,~0,~60", "0", "~0,~0,~70", "~2,~4,~6", "~4,~8,~12", "0", "0", "0", "-1",
                 // LOOP
                 "0"});
  EXPECT_EQ(run.phases[0].error, "Error not a bones tree.");
  EXPECT_EQ(run.phases[0].error_fn, "setWorldBones");
  EXPECT_EQ(run.phases[1].error, "Overbounds (setAnimPositions in LOOP) 5 of [0..5]");
  EXPECT_EQ(run.phases[2].error, "");
  EXPECT_EQ(Scene.animDisabled, 0);
}

}  // namespace animkeys
