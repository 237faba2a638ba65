// Breaking added objects directly: the cut normal drawn from the random table
// and the falling velocity, the pieces stored with their shape kind, motion and
// opposite pushes, the second cut of three turned about the vertical, every
// refusal leaving the object shown and the table as it was, and the base set
// restored with the pieces' bodies out of the environment.
#include <math.h>

#include <string>

#include "foundation/random.h"
#include "mesh/object/physicobject.h"
#include "physics/physic.h"
#include "physics_fixture.h"
#include "render/vertexbuffer.h"
#include "scene_tables.h"
#include "scriptapi/physics/breaking.h"
#include "scriptapi/physics/events.h"
#include "scriptapi/physics/props.h"

namespace physics_test {
namespace {

class Breaking : public PhysicsTest {
 protected:
  // Added object 0, a cube of side 2 at (0, 5, 0) falling at 1 unit/s as a
  // prop of environment 0; the base set is that one object.
  void SetUp() override {
    PhysicsTest::SetUp();
    AddAdded(Cube(2, 0, 5, 0));
    Scene.AddedProps[0] = 0;
    Scene.AddedVisible[0] = 1;
    Scene.BaseAddedCount = 1;
    script_create_env_physic_void(Args().I(0).get());
    script_add_prop(Args().I(0).I(0).get());
    Scene.AddedBodies[0]->velocity.Init(0, -1, 0);
    Scene.AddedBodies[0]->angularVelocity.Init(0, 2, 0);
    CollisionPoint.Init(0, 4, 0);
    initrandom();
  }
  CPhysicObject* Piece(int k) { return Scene.AddedBodies[k]; }
};

// Unit vector of (x, y, z), in doubles.
void Unit(double* v) {
  const double n = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int k = 0; k < 3; ++k) v[k] /= n;
}

void ExpectDirection(const CVector& f, const double* d, const std::string& what) {
  double g[3] = {f.x, f.y, f.z};
  Unit(g);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(g[k], d[k], 1e-4) << what << " axis " << k;
}

TEST_F(Breaking, TwoPiecesFlyApartAlongTheDrawnNormal) {
  EXPECT_EQ(FILE_RAND[0], 41);
  EXPECT_EQ(script_destroy_simple_added(Args().I(0).I(0).get()), 0);
  EXPECT_EQ(pos_RAND, 3);
  ASSERT_EQ(Scene.nbAdded, 3);
  EXPECT_EQ(Scene.AddedVisible[0], 0);
  EXPECT_EQ(Scene.Added[0]->Flags, 0);
  EXPECT_EQ(Scene.PhysicEnvironments[0]->isTemporary(Scene.AddedBodies[0]), 0);
  // P = unit((1, 0, 0) + unit(41, 67, 34)): the base of the falling direction plus R.
  double R[3] = {41, 67, 34};
  Unit(R);
  double P[3] = {1 + R[0], R[1], R[2]};
  Unit(P);
  for (int k : {1, 2}) {
    EXPECT_EQ(Scene.AddedProps[k], 6);
    EXPECT_EQ(Scene.AddedVisible[k], 1);
    ASSERT_NE(Piece(k), nullptr);
    EXPECT_EQ(Piece(k)->resting, 0);
    EXPECT_EQ(Piece(k)->velocity.y, -1.0f);
    EXPECT_EQ(Piece(k)->angularVelocity.y, 2.0f);
    EXPECT_EQ(Piece(k)->appliedPoint.y, 4.0f) << "at the collision point";
    EXPECT_EQ(Scene.PhysicEnvironments[0]->isTemporary(Piece(k)), 1);
  }
  ExpectDirection(Piece(1)->appliedForce, P, "piece 1");
  EXPECT_NEAR(Piece(1)->appliedForce.Norme(), Piece(2)->mass, 1e-3f);
  EXPECT_NEAR(Piece(2)->appliedForce.Norme(), Piece(1)->mass, 1e-3f);
  const CVector sum = Piece(1)->appliedForce * Piece(1)->mass + Piece(2)->appliedForce * Piece(2)->mass;
  EXPECT_NEAR(sum.Norme(), 0.0f, 1e-3f) << "opposite";
  // The next call draws another plane; after initrandom the same one.
  const CVector first = Piece(1)->appliedForce;
  Scene.AddedVisible[0] = 1;
  Scene.PhysicEnvironments[0]->addTemporary(Scene.AddedBodies[0]);
  ASSERT_EQ(script_destroy_simple_added(Args().I(0).I(0).get()), 0);
  EXPECT_GT((Piece(3)->appliedForce / Piece(3)->appliedForce.Norme() - first / first.Norme()).Norme(), 1e-3f);
  initrandom();
  ASSERT_EQ(script_destroy_simple_added(Args().I(0).I(0).get()), 0);
  EXPECT_NEAR((Piece(5)->appliedForce / Piece(5)->appliedForce.Norme() - first / first.Norme()).Norme(), 0, 1e-5f);
  EXPECT_EQ(Error(), "");
}

TEST_F(Breaking, ThreePiecesTurnTheSecondCutAboutTheVertical) {
  ASSERT_EQ(script_destroy_added(Args().I(0).I(0).get()), 0);
  EXPECT_EQ(pos_RAND, 4);
  ASSERT_EQ(Scene.nbAdded, 4);
  EXPECT_EQ(Piece(1)->appliedForce.Norme(), 0.0f) << "the first piece has no push";
  double R[3] = {41, 67, 34};
  Unit(R);
  double P[3] = {1 + R[0], R[1], R[2]};
  Unit(P);
  // Q is -P turned by FILE_RAND[3] mod 70 + 20 = 60 degrees about y: same y, 60 degrees away.
  EXPECT_EQ(FILE_RAND[3] % 70 + 20, 60);
  CVector q = Piece(2)->appliedForce;
  PhysicNormalise(q);
  EXPECT_NEAR(q.y, -P[1], 1e-4);
  const double flat = sqrt(P[0] * P[0] + P[2] * P[2]);
  const double cosine = (-P[0] * q.x - P[2] * q.z) / (flat * sqrt(double(q.x) * q.x + double(q.z) * q.z));
  EXPECT_NEAR(cosine, 0.5, 1e-4);
  EXPECT_NEAR(Piece(2)->appliedForce.Norme(), Piece(2)->mass, 1e-3f);
  EXPECT_NEAR(Piece(3)->appliedForce.Norme(), Piece(1)->mass, 1e-3f);
  for (int k : {1, 2, 3}) EXPECT_EQ(Scene.AddedProps[k], 6);
  EXPECT_EQ(Scene.AddedVisible[0], 0);
  EXPECT_EQ(Error(), "");
}

TEST_F(Breaking, RefusalsChangeNothing) {
  struct Case {
    int (*call)(Variable*);
    int env, n;
    void (*setup)();
    int result;
    const char* message;
    const char* name;
  } cases[] = {
      {script_destroy_simple_added, 0, 1, nullptr, 0, "Number of -Additionnals- is overpassed.", "destroyAdded"},
      {script_destroy_simple_added, 3, 0, nullptr, -1, "Parameters not initialized.", "destroyAdded"},
      {script_destroy_simple_added, 0, 0, [] { Scene.nbAdded = SCENE_OBJECTS - 1; }, -1,
       "Number of -Additionnals- is overpassed.", "destroyAdded"},
      {script_destroy_added, 0, 0, [] { Scene.PhysicEnvironments[0]->delTemporary(Scene.AddedBodies[0]); }, -1,
       "Parameters not initialized.", "destroyAdded3Parts"},
      {script_destroy_simple_added, 0, 0, [] { Scene.ReleaseAddedBody(0); }, -1, "Parameters not initialized.",
       "destroyAdded"},
  };
  for (const Case& c : cases) {
    const int count = Scene.nbAdded;
    if (c.setup) c.setup();
    const int before = Scene.nbAdded;
    ClearErrors();
    EXPECT_EQ(c.call(Args().I(c.env).I(c.n).get()), c.result) << c.message;
    EXPECT_EQ(Error(), c.message);
    EXPECT_EQ(ErrorFn(), c.name);
    EXPECT_EQ(Scene.nbAdded, before);
    EXPECT_EQ(Scene.AddedVisible[0], 1) << "the object stays shown";
    EXPECT_EQ(pos_RAND, 0);
    Scene.nbAdded = count;
  }
}

TEST_F(Breaking, RestoringTheBaseSetReleasesThePieces) {
  EXPECT_EQ(script_restore_objects_added(Args().get()), 0);
  EXPECT_EQ(Scene.nbAdded, 1) << "nothing after the start";
  ASSERT_EQ(script_destroy_simple_added(Args().I(0).I(0).get()), 0);
  ASSERT_EQ(script_destroy_added(Args().I(0).I(1).get()), 0) << "a piece broken again";
  ASSERT_EQ(Scene.nbAdded, 6);
  EXPECT_EQ(Scene.PhysicEnvironments[0]->nObjects, 4);
  EXPECT_EQ(script_restore_objects_added(Args().get()), 0);
  EXPECT_EQ(Scene.nbAdded, 1);
  EXPECT_EQ(Scene.PhysicEnvironments[0]->nObjects, 0);
  for (int k = 1; k < 6; ++k) {
    EXPECT_EQ(Scene.Added[k], nullptr);
    EXPECT_EQ(Scene.AddedBodies[k], nullptr);
  }
  EXPECT_EQ(Scene.AddedVisible[0], 0) << "the broken object stays hidden";
  SCRIPT_PHYSICS_STEP(Scene.PhysicEnvironments[0], 0.035f);
  EXPECT_EQ(Error(), "");
}

// An object appended after the start with a collision copy in the environment:
// restoring releases the copy and takes it out of the meshes (an object gone
// is no obstacle); the base object's copy stays.
TEST_F(Breaking, RestoringReleasesTheCollisionCopiesAboveTheBase) {
  AddAdded(Cube(1, 4, 0, 0));
  for (int k : {0, 1}) ASSERT_EQ(script_add_obj_added_to_env_physic_void(Args().I(0).I(k).get()), 0) << k;
  CObject3D* const kept = Scene.AddedPhysicObjects[0];
  CObject3D* const gone = Scene.AddedPhysicObjects[1];
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(script_restore_objects_added(Args().get()), 0);
  EXPECT_EQ(Scene.AddedPhysicObjects[1], nullptr);
  EXPECT_EQ(Scene.AddedPhysicObjects[0], kept);
  const CPhysic* env = Scene.PhysicEnvironments[0];
  for (int m = 0; m < env->nMeshes; ++m) EXPECT_NE(env->meshes[m].Object, gone) << "mesh " << m;
}

// An impostor appended after the start borrows its source's buffers: restoring
// forgets them, so the slot holds nothing stale when it is used again.
TEST_F(Breaking, RestoringForgetsTheBuffersAnImpostorBorrowed) {
  CVertexBuffer* vb = new CVertexBuffer;
  vb->Init(3, 3);
  Scene.AddedVB[0] = vb;
  AddAdded(Cube(1));
  Scene.Added[1]->Impostor = 0;
  Scene.AddedVB[1] = vb;
  CVertexBuffer* own = new CVertexBuffer;
  own->Init(3, 3);
  AddAdded(Cube(1));
  Scene.AddedVB[2] = own;
  EXPECT_EQ(script_restore_objects_added(Args().get()), 0);
  EXPECT_EQ(Scene.nbAdded, 1);
  EXPECT_EQ(Scene.AddedVB[1], nullptr);
  EXPECT_EQ(Scene.AddedVB[2], nullptr) << "an object's own buffers are released";
  EXPECT_EQ(Scene.AddedVB[0], vb) << "the source keeps its own";
}

}  // namespace
}  // namespace physics_test
