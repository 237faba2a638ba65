// Clone objects, optimised occlusion and clone banks: the refusals and the
// count an assignment raises, the occlusion sphere computed once per object,
// and banks that own their copies so that no record names a freed palette or
// body.
#include <limits.h>
#include <math.h>

#include <string>

#include "physics/prop.h"
#include "scriptapi/world/cloneanim.h"
#include "scriptapi/world/clonebanks.h"
#include "world_fixture.h"

namespace clonebanks {

using world::Args;
using world::ExpectVector;

class CloneBanks : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Scene.resetClones();
    for (CloneOcclusion& e : Scene.CloneOcclusionWorld) e = CloneOcclusion{};
    for (CloneOcclusion& e : Scene.CloneOcclusionAdded) e = CloneOcclusion{};
  }
  void TearDown() override {
    FreeCloneBanks();
    Scene.resetClones();
    WorldTest::TearDown();
  }
  // A cube of side 2 at the origin, its radius given.
  static CObject3D* Cube(float radius) {
    CObject3D* o = Placed({0, 0, 0}, {0, 0, 0});
    o->Init(8, 0);
    for (int k = 0; k < 8; ++k) o->Vertices[k].Stok = CVector{k & 1 ? 1.f : -1.f, k & 2 ? 1.f : -1.f, k & 4 ? 1.f : -1.f};
    o->Radius = radius;
    return o;
  }
};

TEST_F(CloneBanks, AssignmentRefusals) {
  struct Case {
    int (*call)(Variable*);
    const char* name;
    const char* message;
  } cases[] = {{script_set_wo_clone, "setCloneWO", "Number of -World Objects- is overpassed."},
               {script_set_wo_clone_as_morph, "setCloneWOAsMorph", "Number of -World Objects- is overpassed."},
               {script_set_wo_clone_as_added, "setCloneWOAsAdditionnal", "Number of -Additionnals- is overpassed."},
               {script_set_woadd_clone_as_morph, "setCloneWOAddedAsMorph", "Number of -Additionnals- is overpassed."}};
  for (const Case& k : cases) {
    // Empty tables: the object is checked first, even for a valid clone.
    Clear();
    Scene.nbClones = 1;
    EXPECT_EQ(k.call(Args().I(0).I(0)), 0) << k.name;
    EXPECT_EQ(Error(), k.message);
    EXPECT_EQ(ErrorFn(), k.name);
    EXPECT_EQ(Scene.Clones[0].Source, -1);
  }
  Clear();
  AddWorld(Cube(2));
  AddAdded(Cube(3));
  for (const Case& k : cases)
    for (int clone : {-1, INT_MIN, int(SCENE_CLONES), INT_MAX}) {
      Clear();
      EXPECT_EQ(k.call(Args().I(clone).I(0)), -1);
      EXPECT_EQ(Error(), std::string("Overbounds (") + k.name + " in ) " + std::to_string(clone) + " of [0..16384]");
    }
  Clear();
  EXPECT_EQ(Scene.nbClones, 1);
}

TEST_F(CloneBanks, AssignmentResetsTheSlotAndRaisesTheCount) {
  AddWorld(Cube(2));
  AddAdded(Cube(3));
  Scene.nbClones = 2;
  Scene.Clones[3].Param = 33;  // between the old count and the slot: left alone
  Scene.Clones[5].PivotsMode = 2;
  CloneEnsurePalette(&Scene.Clones[5], 5, 4);
  Scene.Clones[5].Param = 7;
  struct Case {
    int (*call)(Variable*);
    int kind;
    float height;
  } cases[] = {{script_set_wo_clone, 0, 2},
               {script_set_wo_clone_as_morph, 1, 2},
               {script_set_wo_clone_as_added, 2, 3},
               {script_set_woadd_clone_as_morph, 3, 3}};
  for (const Case& k : cases) {
    EXPECT_EQ(k.call(Args().I(5).I(0)), 0);
    const Clone& c = Scene.Clones[5];
    EXPECT_EQ(c.Source, 0);
    EXPECT_EQ(c.CloneKind, k.kind);
    EXPECT_EQ(c.TagPending, 1);
    EXPECT_EQ(c.Drawn, 1);
    EXPECT_FLOAT_EQ(c.Height, k.height);
    EXPECT_EQ(c.Pivots, nullptr);
    EXPECT_EQ(c.PivotsMode, 0);
    EXPECT_EQ(Scene.clonePivotsLength[5], 0);
    EXPECT_EQ(c.Param, 0);
    EXPECT_EQ(Scene.nbClones, 6);
  }
  EXPECT_EQ(Scene.Clones[3].Param, 33);
  EXPECT_EQ(script_set_wo_clone(Args().I(1).I(0)), 0);
  EXPECT_EQ(Scene.nbClones, 6);
  EXPECT_EQ(Error(), "");
}

TEST_F(CloneBanks, TheOcclusionSphereIsComputedOncePerObject) {
  AddWorld(Cube(2));
  const int a = AddAdded(Cube(2));
  Scene.Added[a]->OccCenter = CVector{0, 1, 0};
  Scene.Added[a]->OccRadius = 0.5f;  // its own sphere
  for (int c = 0; c < 3; ++c) EXPECT_EQ(script_set_wo_clone(Args().I(c).I(0)), 0);
  EXPECT_EQ(script_set_wo_clone_as_added(Args().I(3).I(a)), 0);
  EXPECT_EQ(script_set_wo_clone_as_optimizedoclusion(Args().I(0).F(2)), 0);
  const CloneOcclusion& e = Scene.CloneOcclusionWorld[0];
  EXPECT_EQ(e.Computed, 1);
  EXPECT_NEAR(e.BoundRadius, sqrtf(3), 1e-6);
  ExpectVector(e.BoundCentre, {0, 0, 0}, "centre");
  // Computed once: a moved vertex changes nothing for the next clone.
  Scene.World[0]->Vertices[0].Stok = CVector{-5, -5, -5};
  EXPECT_EQ(script_set_wo_clone_as_optimizedoclusion(Args().I(1).F(2)), 0);
  for (int c : {0, 1}) {
    EXPECT_EQ(Scene.Clones[c].OptimizedOcclusion, 1);
    EXPECT_NEAR(Scene.Clones[c].OcclusionRadius, 2 * sqrtf(3), 1e-5) << c;
  }
  EXPECT_EQ(script_set_wo_clone_as_optimizedoclusion(Args().I(3).F(3)), 0);
  EXPECT_FLOAT_EQ(Scene.Clones[3].OcclusionRadius, 1.5f);
  ExpectVector(Scene.Clones[3].OcclusionCentre, {0, 1, 0}, "the object's own sphere");
  // A slot whose object is out of its table: nothing, no error.
  Scene.Clones[2].Source = 9;
  EXPECT_EQ(script_set_wo_clone_as_optimizedoclusion(Args().I(2).F(2)), 0);
  EXPECT_EQ(Scene.Clones[2].OptimizedOcclusion, 0);
  EXPECT_FLOAT_EQ(Scene.Clones[2].OcclusionRadius, -1);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(script_set_wo_clone_as_optimizedoclusion(Args().I(4).F(2)), -1);
  EXPECT_EQ(Error(), "Overbounds (setCloneOptimizedOclusion in ) 4 of [0..4]");
  Clear();
}

TEST_F(CloneBanks, BanksSaveAndRestoreTheCount) {
  struct Call {
    int (*call)(Variable*);
    const char* name;
  } calls[] = {{script_set_clone_bank, "bankClonesSet"},
               {script_get_clone_bank, "bankClonesGet"},
               {script_free_clone_bank, "bankClonesFree"}};
  for (const Call& k : calls)
    for (int bank : {-1, 64, INT_MIN}) {
      Clear();
      EXPECT_EQ(k.call(Args().I(bank)), -1);
      EXPECT_EQ(Error(), std::string("Overbounds (") + k.name + " in ) " + std::to_string(bank) + " of [0..64]");
    }
  Clear();
  EXPECT_EQ(script_set_clone_bank(Args().I(0)), 0);
  Scene.nbClones = 3;
  EXPECT_EQ(script_get_clone_bank(Args().I(0)), 0);
  EXPECT_EQ(Scene.nbClones, 0);
  EXPECT_EQ(script_get_clone_bank(Args().I(63)), 0);  // never saved
  EXPECT_EQ(Scene.nbClones, 0);

  for (int c = 0; c < 100; ++c) Scene.Clones[c].Param = c;
  Scene.nbClones = 100;
  EXPECT_EQ(script_set_clone_bank(Args().I(5)), 0);
  for (int c = 0; c < 200; ++c) Scene.Clones[c].Param = 1000 + c;
  Scene.nbClones = 200;
  EXPECT_EQ(script_get_clone_bank(Args().I(5)), 0);
  EXPECT_EQ(Scene.nbClones, 100);
  EXPECT_EQ(Scene.Clones[99].Param, 99);
  EXPECT_EQ(Scene.Clones[100].Param, 1100);
  EXPECT_EQ(Scene.Clones[199].Param, 1199);
  EXPECT_EQ(script_free_clone_bank(Args().I(5)), 0);
  EXPECT_EQ(bnksclns[5].count, 0);
  EXPECT_EQ(bnksclns[5].records, nullptr);
  EXPECT_EQ(Error(), "");
}

// The table's palette and body are freed by a reset while a bank is saved;
// the restored record has a palette of its own and the body the table owns.
TEST_F(CloneBanks, BanksOwnTheirCopies) {
  Scene.nbClones = 2;
  CloneEnsurePalette(&Scene.Clones[1], 1, 3);
  Scene.Clones[1].Pivots[2].m[12] = 4;
  Scene.Clones[1].Prop = new CPhysicProp{nullptr, nullptr};
  EXPECT_EQ(script_set_clone_bank(Args().I(1)), 0);
  EXPECT_EQ(bnksclns[1].records[1].Prop, nullptr);
  EXPECT_NE(bnksclns[1].records[1].Pivots, Scene.Clones[1].Pivots);
  Scene.resetClone(1);  // frees the palette and the body
  CPhysicProp* body = new CPhysicProp{nullptr, nullptr};
  Scene.Clones[1].Prop = body;
  EXPECT_EQ(script_get_clone_bank(Args().I(1)), 0);
  const Clone& c = Scene.Clones[1];
  ASSERT_NE(c.Pivots, nullptr);
  EXPECT_NE(c.Pivots, bnksclns[1].records[1].Pivots);
  EXPECT_EQ(Scene.clonePivotsLength[1], 3);
  EXPECT_FLOAT_EQ(c.Pivots[2].m[12], 4);
  EXPECT_EQ(c.Prop, body);
  // Restored twice, freed, and the table reset: nothing freed twice (ASan).
  EXPECT_EQ(script_get_clone_bank(Args().I(1)), 0);
  FreeCloneBanks();
  Scene.resetClones();
}

}  // namespace clonebanks
