// The draw callbacks and the immediate drawing of one target called directly:
// the selectors and their refusals, the transforms and the matrix builders, the
// queries, stale selections, the scene's own draw of one added object and the
// settings reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/runtime.h"
#include "scene/secondaryscene.h"
#include "scriptapi/script_anim.h"  // Required for: DA_mat
#include "scriptapi/world/drawcallbacks.h"
#include "scriptapi/world/program.h"  // Required for: SETBACKGROUND
#include "world_fixture.h"

namespace drawcallbacks {

using world::Args;

// The selection at its start values.
void StartSelection() {
  DA_wo = 0;
  DA_WorldWO = DA_TreeWO = DA_EdgesWO = DA_EdgesWOnos = DA_CloneWO = DA_CloneEdgesWO = DA_ActivatedDiffuse = 0;
  DA_CloneSecondary = -1;
  DA_ns = 0;
  DA_shader = nullptr;
  DA_coo = DA_rot = DA_scl = CVector{0, 0, 0};
  DA_mat.Id();
  executematrixfunc = nullptr;
}

class DrawCallbacks : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    StartSelection();
    Scene.resetClones();
  }
  void TearDown() override {
    StartSelection();
    Scene.resetClones();
    WorldTest::TearDown();
  }
};

int (*const kSelectors[])(Variable*) = {script_draw_added_setwo, script_draw_added_setwo_diffuse,
                                         script_draw_added_setwo_edges, script_draw_added_setwo_edges_nos,
                                         script_draw_added_setwo_tree, script_draw_added_setwo_world};

// Each selector: the target it names, its kind flag alone set, no shader, the
// acting scene; an object outside its table refused with the selection kept.
TEST_F(DrawCallbacks, SelectorsSetOneKindAndRefuseOutsideTheirTable) {
  Added({0, 0, 0});
  Added({0, 0, 0});
  World({0, 0, 0});
  World({0, 0, 0});
  struct Case {
    int (*call)(Variable*);
    unsigned char* flag;  // null: no kind flag
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {script_draw_added_setwo, nullptr, "drawAddedSetWO", "Number of -Additionnals- is overpassed."},
      {script_draw_added_setwo_diffuse, &DA_ActivatedDiffuse, "drawAddedSetDiffuseWO",
       "Number of -Additionnals- is overpassed."},
      {script_draw_added_setwo_edges, &DA_EdgesWO, "drawAddedSetWOEdges", "Number of -Additionnals- is overpassed."},
      {script_draw_added_setwo_edges_nos, &DA_EdgesWOnos, "drawAddedSetWOEdgesSimple",
       "Number of -Additionnals- is overpassed."},
      {script_draw_added_setwo_tree, &DA_TreeWO, "drawAddedSetWOTree", "Number of -World Objects- is overpassed."},
      {script_draw_added_setwo_world, &DA_WorldWO, "drawWorldSetWO", "Number of -World Objects- is overpassed."},
  };
  unsigned char* flags[] = {&DA_WorldWO, &DA_TreeWO, &DA_EdgesWO, &DA_EdgesWOnos, &DA_CloneWO, &DA_CloneEdgesWO,
                            &DA_ActivatedDiffuse};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartSelection();
    DA_CloneWO = 1;
    DA_CloneSecondary = 4;
    DA_ns = 7;
    Args ok;
    ok.I(1);
    EXPECT_EQ(c.call(ok), 0);
    EXPECT_EQ(DA_wo, 1);
    EXPECT_EQ(DA_ns, -1);
    EXPECT_EQ(DA_CloneSecondary, -1);
    for (unsigned char* f : flags) EXPECT_EQ(*f, f == c.flag ? 1 : 0);
    DA_ns = 3;
    Args bad;
    bad.I(2);
    EXPECT_EQ(c.call(bad), 0);
    EXPECT_EQ(Error(), c.message);
    EXPECT_EQ(ErrorFn(), c.name);
    EXPECT_EQ(DA_wo, 1);
    EXPECT_EQ(DA_ns, 3);
    Clear();
  }
}

TEST_F(DrawCallbacks, SpecialTargets) {
  struct Case {
    int (*call)(Variable*);
    int arg;
    int target;
  };
  const Case cases[] = {{script_draw_added_setvolum, 0, -666},       {script_draw_added_set3dtext, 0, -777},
                        {script_draw_added_set3dtextedges, 0, -778}, {script_draw_added_set3dtextedges, 1, -779},
                        {script_draw_added_set3dtextedges, -5, -779}, {script_draw_added_setmeta, 0, -999}};
  for (const Case& c : cases) {
    DA_EdgesWO = 1;
    DA_ns = 2;
    Args a;
    a.I(c.arg);
    EXPECT_EQ(c.call(a), 0);
    EXPECT_EQ(DA_wo, c.target);
    EXPECT_EQ(DA_EdgesWO, 0);
    EXPECT_EQ(DA_ns, -1);
  }
}

// A clone outside the count is refused and changes nothing; a clone whose object
// is refused keeps its number in the selection.
TEST_F(DrawCallbacks, CloneSelectors) {
  World({0, 0, 0});
  Added({0, 0, 0});
  Scene.nbClones = 3;
  Scene.Clones[0].Source = 0;
  Scene.Clones[0].CloneKind = 0;
  Scene.Clones[0].Position = CVector{1, 2, 3};
  Scene.Clones[0].Rotation = CVector{0, 90, 0};
  Scene.Clones[0].Scale = CVector{2, 2, 2};
  Scene.Clones[1].Source = 5;  // no such world object
  Scene.Clones[1].CloneKind = 1;
  Scene.Clones[2].Source = 0;
  Scene.Clones[2].CloneKind = 2;

  Args first;
  first.I(0);
  EXPECT_EQ(script_draw_added_setclone(first), 0);
  EXPECT_EQ(DA_wo, 0);
  EXPECT_EQ(DA_CloneWO, 1);
  world::ExpectVector(DA_coo, {1, 2, 3}, "position");
  world::ExpectVector(DA_rot, {0, 90, 0}, "rotation");
  world::ExpectVector(DA_scl, {2, 2, 2}, "scale");
  EXPECT_EQ(Error(), "");

  Args past;
  past.I(3);
  EXPECT_EQ(script_draw_added_setcloneedges(past), 0);
  EXPECT_EQ(Error(), "Overbounds (drawCloneEdgesSetWO in ) 3 of [0..3]");
  EXPECT_EQ(DA_wo, 0);
  EXPECT_EQ(DA_CloneWO, 1);
  EXPECT_EQ(DA_CloneEdgesWO, 0);
  Clear();

  Args stale;
  stale.I(1);
  EXPECT_EQ(script_draw_added_setclone(stale), 0);
  EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");
  EXPECT_EQ(DA_wo, 1);
  Clear();

  Args added;
  added.I(2);
  EXPECT_EQ(script_draw_added_setcloneedges(added), 0);
  EXPECT_EQ(DA_CloneEdgesWO, 1);
  EXPECT_EQ(DA_CloneWO, 0);
  EXPECT_EQ(script_draw_added_get_type(nullptr), 2);
  EXPECT_FLOAT_EQ(script_draw_added_int(nullptr), 0.0f);
}

TEST_F(DrawCallbacks, SecondarySelectors) {
  QEL* other = new QEL;
  SecondaryScene* slot = new SecondaryScene;
  slot->scene = other;
  SCENES[6] = slot;
  CObject3D* o = new CObject3D;
  o->Coo = CVector{4, 5, 6};
  o->Rot = CVector{10, 0, 0};
  other->Added[0] = o;
  other->nbAdded = 1;
  other->nbClones = 1;
  other->Clones[0].Position = CVector{7, 8, 9};
  other->Clones[0].CloneKind = 3;

  Args inside;
  inside.I(6).I(0);
  EXPECT_EQ(script_draw_added_secondary_setadded(inside), 0);
  EXPECT_EQ(DA_CloneSecondary, 6);
  world::ExpectVector(DA_coo, {4, 5, 6}, "position");
  world::ExpectVector(DA_rot, {10, 0, 0}, "rotation");
  world::ExpectVector(DA_scl, {1, 1, 1}, "scale");
  Args count;
  count.I(6).I(1);
  EXPECT_EQ(script_draw_added_secondary_setaddededges(count), -1);
  EXPECT_EQ(Error(), "Overbounds (drawSecondaryAddedEdgesSetWO in ) 1 of [0..1]");
  EXPECT_EQ(DA_EdgesWO, 1);
  Clear();

  Args clone;
  clone.I(6).I(0);
  EXPECT_EQ(script_draw_added_secondary_setclone(clone), 0);
  world::ExpectVector(DA_coo, {7, 8, 9}, "clone position");
  EXPECT_EQ(script_draw_added_get_type(nullptr), 3);
  Args pastClone;
  pastClone.I(6).I(1);
  EXPECT_EQ(script_draw_added_secondary_setcloneedges(pastClone), -1);
  EXPECT_EQ(Error(), "Overbounds (drawSecondaryCloneEdgesSetWO in ) 1 of [0..1]");
  Clear();

  // A slot that holds no scene, or lies outside the table: the selection alone.
  for (int scn : {7, -1, 8192, 2147483647}) {
    Args none;
    none.I(scn).I(0);
    EXPECT_EQ(script_draw_added_secondary_setclone(none), 0);
    EXPECT_EQ(DA_CloneSecondary, scn);
    EXPECT_EQ(DA_CloneWO, 1);
    EXPECT_EQ(script_draw_added_get_type(nullptr), -1);
    EXPECT_EQ(DA_ns, -1);
    DA_ns = 0;
    EXPECT_EQ(Error(), "");
  }
  SCENES[6] = nullptr;
  slot->scene = nullptr;
  delete slot;
  other->Added[0] = nullptr;
  other->nbAdded = 0;
  delete o;
  delete other;
}

// Scale, rotation and position in that order; the secondary form multiplies by
// the script matrix on the right.
TEST_F(DrawCallbacks, MatrixBuilders) {
  Args pos, scl, rot;
  pos.F(1).F(0).F(0);
  scl.F(2).F(2).F(2);
  rot.F(0).F(0).F(0);
  script_draw_added_setcoo(pos);
  script_draw_added_setscl(scl);
  script_draw_added_setrot(rot);
  script_draw_added_calcmat(nullptr);
  world::ExpectVector(CVector{1, 0, 0} * DA_mat, {3, 0, 0}, "built");
  // The script matrix of a translation by (0, 5, 0): elements 3, 7, 11.
  float t[16] = {1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1, 0, 0, 0, 0, 1};
  Args second;
  second.M(t);
  script_draw_added_calcmat_second(second);
  world::ExpectVector(CVector{1, 0, 0} * DA_mat, {3, 5, 0}, "secondary");
  Args m;
  m.M(t);
  script_draw_added_setmat(m);
  world::ExpectVector(CVector{1, 0, 0} * DA_mat, {1, 5, 0}, "set");

  // Rotation in degrees: 90 about z takes x to y, then the move.
  Args v1, v2, v3;
  v1.V(0, 0, 90);
  v2.V(1, 1, 1);
  v3.V(0, 0, 1);
  script_draw_added_setrot_(v1);
  script_draw_added_setscl_(v2);
  script_draw_added_setcoo_(v3);
  script_draw_added_calcmat(nullptr);
  CMatrix want;
  want.Id();
  want.RotationDegre(0, 0, 90);
  want.Translation(0, 0, 1);
  world::ExpectMatrix(DA_mat, want, "turned");
}

TEST_F(DrawCallbacks, ObjectMatricesAndQueries) {
  const int a = Added({1, 2, 3});
  const int w = World({0, 0, 0});
  CObject3D* added = Scene.Added[a];
  added->M.Id();
  added->M.Translation(1, 2, 3);
  added->nKeys = 2;
  added->Env = 1;
  added->Behaviour = 4 | 8;
  Scene.World[w]->M.Id();
  Scene.World[w]->M.Translation(0, 0, 9);
  Args add;
  add.I(a).Out();
  script_draw_added_animmatrix(add);
  world::ExpectVector(CVector{0, 0, 0} * DA_mat, {1, 2, 3}, "added matrix");
  EXPECT_EQ(script_draw_added_getanimmat(add), 0);
  EXPECT_FLOAT_EQ(add.D(1)[3], 1.0f);
  EXPECT_FLOAT_EQ(add.D(1)[7], 2.0f);
  EXPECT_FLOAT_EQ(add.D(1)[11], 3.0f);
  Args wo;
  wo.I(w);
  script_draw_world_animmatrix(wo);
  world::ExpectVector(CVector{0, 0, 0} * DA_mat, {0, 0, 9}, "world matrix");
  EXPECT_EQ(script_draw_added_is_morph(add), 1);
  EXPECT_EQ(script_draw_added_is_envmapping(add), 1);
  EXPECT_EQ(script_is_added_envmapping(add), 1);
  EXPECT_EQ(script_draw_added_is_glass(add), 1);
  EXPECT_EQ(script_draw_world_is_morph(wo), 0);
  EXPECT_EQ(script_draw_world_is_tree(wo), 0);
  EXPECT_EQ(Error(), "");

  struct Refusal {
    int (*call)(Variable*);
    const char* name;
    const char* message;
  };
  const Refusal refusals[] = {
      {script_draw_added_propmatrix, "drawAddedPropMatrix", "Number of -Additionnals- is overpassed."},
      {script_draw_added_animmatrix, "drawAddedAnimMatrix", "Number of -Additionnals- is overpassed."},
      {script_draw_world_animmatrix, "drawWorldAnimMatrix", "Number of -World Objects- is overpassed."},
      {script_draw_added_getanimmat, "getMatrixAnimAdded", "Number of -Additionnals- is overpassed."},
      {script_draw_added_is_morph, "drawAddedIsMorph", "Number of -Additionnals- is overpassed."},
      {script_draw_added_is_glass, "drawAddedIsGlass", "Number of -Additionnals- is overpassed."},
      {script_draw_world_is_tree, "drawWorldIsTree", "Number of -World Objects- is overpassed."},
      {script_draw_added, "drawAdded",
       "Number of -Additionnals- is overpassed."},
  };
  for (const Refusal& r : refusals) {
    for (int n : {-1, 1, 2147483647, -2147483647 - 1}) {
      DA_mat.Id();
      Args bad;
      bad.I(n).Out();
      EXPECT_EQ(r.call(bad), 0) << r.name;
      EXPECT_EQ(Error(), r.message) << r.name;
      EXPECT_EQ(ErrorFn(), r.name);
      world::ExpectVector(CVector{0, 0, 0} * DA_mat, {0, 0, 0}, r.name);
      Clear();
    }
  }
}

// A selection left stale by a deleted object or clone draws and reads nothing.
TEST_F(DrawCallbacks, StaleSelectionsDrawNothing) {
  Added({0, 0, 0});
  Args zero;
  zero.I(0);
  script_draw_added_setwo(zero);
  EmptyScene();
  for (int target : {0, -777, -666, 5000}) {
    DA_wo = target;
    DA_ns = 0;
    EXPECT_EQ(script_draw_added_draw(nullptr), 0);
    EXPECT_EQ(script_draw_added_drawshd(zero), 0);
    EXPECT_FLOAT_EQ(script_draw_added_int(nullptr), 0.0f);
  }
  DA_CloneWO = 1;
  DA_wo = 2;
  EXPECT_EQ(script_draw_added_get_type(nullptr), -1);
  EXPECT_EQ(script_draw_added_draw(nullptr), 0);
  DA_CloneSecondary = 9;
  DA_ns = 0;
  EXPECT_EQ(Error(), "");
}

// drawAdded: the object's light and environment pass during the draw, put back
// after it with its shadows-only byte; the matrix rebuilt unless a script set it.
TEST_F(DrawCallbacks, TheScenesOwnDrawPutsBackItsState) {
  const int a = Added({1, 0, 0}, {0, 0, 0});
  CObject3D* o = Scene.Added[a];
  o->Env = 1;
  Scene.addedShadowToggle[a] = 1;
  const CVector rotation = Scene.placementRotation, translation = Scene.placementTranslation;
  const CMatrix placement = Scene.placementMatrix;
  Scene.placementRotation = CVector{0, 0, 0};
  Scene.placementTranslation = CVector{0, 2, 0};
  Scene.placementMatrix.Id();
  for (int extended = 0; extended < 2; ++extended) {
    Args n;
    n.I(a).I(2);
    o->Flags = 0;
    EXPECT_EQ(extended ? script_draw_added_ext(n) : script_draw_added(n), 0);
    EXPECT_EQ(Scene.lightPass, -1);
    EXPECT_EQ(Scene.drawingStage, 0);
    EXPECT_EQ(Scene.addedShadowToggle[a], 1);
    world::ExpectVector(CVector{0, 0, 0} * o->M, {1, 2, 0}, "rebuilt");
    o->Flags = 512;
    o->M.Id();
    EXPECT_EQ(extended ? script_draw_added_ext(n) : script_draw_added(n), 0);
    world::ExpectVector(CVector{0, 0, 0} * o->M, {0, 0, 0}, "kept");
  }
  EXPECT_EQ(Error(), "");
  Scene.addedShadowToggle[a] = 0;
  Scene.placementRotation = rotation;
  Scene.placementTranslation = translation;
  Scene.placementMatrix = placement;
}

TEST_F(DrawCallbacks, ResetSettings) {
  int brush = 0, glow = 0;
  static int* brushCalls;
  static int* glowCalls;
  brushCalls = &brush;
  glowCalls = &glow;
  SCRIPT_WORLD_HOOKS.ResetBrush = [] { ++*brushCalls; };
  SCRIPT_WORLD_HOOKS.ResetGlow = [] { ++*glowCalls; };
  int marker = 0;
  function_before_draw = function_after_draw = function_glow_draw = &marker;
  Scene.reflectionHook = reinterpret_cast<Fonction*>(&marker);
  const int iterations = PHYSIC_ITERATIONS;
  const float velocity = CONSTANT_STATIC_VELOCITY, torque = CONSTANT_STATIC_TORQUE;
  const int threads = PhysicMultithreadToggle;
  PHYSIC_ITERATIONS = 3;
  CONSTANT_STATIC_VELOCITY = CONSTANT_STATIC_TORQUE = 1;
  PhysicMultithreadToggle = 0;
  SETBACKGROUND = 4;
  FOG_set = 1;
  EXPECT_EQ(script_reset_settings(nullptr), 0);
  EXPECT_EQ(function_before_draw, nullptr);
  EXPECT_EQ(function_after_draw, nullptr);
  EXPECT_EQ(function_glow_draw, nullptr);
  EXPECT_EQ(Scene.reflectionHook, reinterpret_cast<Fonction*>(&marker));
  EXPECT_EQ(brush, 1);
  EXPECT_EQ(glow, 1);
  EXPECT_EQ(PHYSIC_ITERATIONS, 10);
  EXPECT_FLOAT_EQ(CONSTANT_STATIC_VELOCITY, 0.03f);
  EXPECT_FLOAT_EQ(CONSTANT_STATIC_TORQUE, 0.03f);
  EXPECT_EQ(PhysicMultithreadToggle, 1);
  EXPECT_EQ(SETBACKGROUND, -1);
  EXPECT_EQ(FOG_set, 0);
  function_before_draw = &marker;
  EXPECT_EQ(script_reset_draw_func(nullptr), 0);
  EXPECT_EQ(function_before_draw, nullptr);
  EXPECT_EQ(Scene.reflectionHook, nullptr);
  PHYSIC_ITERATIONS = iterations;
  CONSTANT_STATIC_VELOCITY = velocity;
  CONSTANT_STATIC_TORQUE = torque;
  PhysicMultithreadToggle = threads;
}

}  // namespace drawcallbacks
