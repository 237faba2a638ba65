// A physics environment: bodies (not owned), infinite planes and water planes,
// collision meshes made from scene geometry, joint groups, and the step that
// advances them. Pair tests take body indices, a mode (0 answer only, 1 also
// record contacts) and a worker slot, and answer 1 or 0.
#pragma once

#include <stddef.h>

#include <new>
#include <utility>
#include <vector>

#include "foundation/list.h"
#include "foundation/matrix.h"
#include "foundation/runtime.h"
#include "foundation/vector.h"
#include "mesh/collision/collisionmesh.h"
#include "mesh/object/physicobject.h"
#include "physics/physicjoint.h"

class CObject3D;
class PhysicThread;
struct CFace;
struct CParticle;
struct CParticleGrid;

// Hands out whole pairs of cache lines (the unit the processor fetches
// ahead): the lists of bodies that different workers write then share none.
template <class T>
struct PhysicLineAllocator {
  typedef T value_type;
  PhysicLineAllocator() = default;
  template <class U>
  PhysicLineAllocator(const PhysicLineAllocator<U>&) {}
  T* allocate(size_t n) {
    const size_t bytes = (n * sizeof(T) + 127) / 128 * 128;
    return static_cast<T*>(::operator new(bytes, std::align_val_t(128)));
  }
  void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t(128)); }
  template <class U>
  bool operator==(const PhysicLineAllocator<U>&) const { return true; }
  template <class U>
  bool operator!=(const PhysicLineAllocator<U>&) const { return false; }
};
template <class T>
using PhysicLineVector = std::vector<T, PhysicLineAllocator<T>>;

enum {
  PHYSIC_BODIES = 2048,
  PHYSIC_PLANES = 128,
  PHYSIC_MESHES = 128,
  PHYSIC_BASE_JOINTS = 2048,
  PHYSIC_SLOTS = 32,
  PHYSIC_ENVIRONMENTS = 8192,
  PHYSIC_MESH_TAG = 16384,  // faces of collision mesh m carry m x 16384
  PHYSIC_ANSWER_ROUNDS = 4,  // answers of the contacts per iteration
};

// Contact kinds.
enum { CONTACT_PLANE = 1, CONTACT_BODY = 2, CONTACT_FACE = 3 };

// One contact, seen from the first body of the test.
struct CContact {
  float depth;     // penetration along the normal (planes and faces)
  CVector normal;  // unit, from the other thing toward the first body
  CVector point;   // world space
  int kind;        // CONTACT_*
  int other;       // plane index, other body index, or face tag
  bool placed;     // a swept path put the body on the face: depth is how far the path went past it
};

// The contacts of one worker slot, in the order they were appended. Each
// slot's list has its own cache line, as workers append to theirs at once.
class alignas(64) CContactList {
 public:
  // A zeroed entry at the end.
  CContact* Append() {
    items_.push_back(CContact{});
    return &items_.back();
  }
  int Count() const { return static_cast<int>(items_.size()); }
  void Empty() { items_.clear(); }
  CContact& operator[](int i) { return items_[static_cast<size_t>(i)]; }
  const CContact& operator[](int i) const { return items_[static_cast<size_t>(i)]; }
  CContact* begin() { return items_.data(); }
  CContact* end() { return items_.data() + items_.size(); }

 private:
  std::vector<CContact> items_;
};

// One collision event of the last step.
struct CPhysicEvent {
  unsigned char kind;   // 1 body, 2 plane, 3 collision mesh
  unsigned char flags;  // 1, +4 when the normal speed is below 0.1 in size
  CVector point;
  int body;
  int other;    // body, plane or mesh index
  float speed;  // normal relative speed, negative when approaching
};

// Particle impacts on one collision mesh during a step.
struct CMeshImpact {
  CVector min, max;
  int count;
  int iterations;
  unsigned char hit;
};

// Settings and thresholds a step reads once, so that environments stepped on
// different threads do not share them. Filled from the globals by the
// constructor and by LoadContext.
struct CPhysicContext {
  float enveloppe;             // margin added to box half sizes
  float smallf, smallf2, smallf3;
  float staticVelocitySquare;  // rest thresholds, squared
  float staticTorqueSquare;
  float kd, kda;               // factors of the fast-moving test
};

// Engine globals; the toggle of the worker pool, the rest thresholds and the
// iterations of new environments are the foundation's run-time settings.
extern float KD, KDa;
extern float CONSTANT_STATIC_VELOCITY_SQUARE, CONSTANT_STATIC_TORQUE_SQUARE;
extern float COEF_ENVELOPPE;
extern CVector DYNAMIC_WIND_FORCE;
extern unsigned char PHYSIC_FULL_PROCESSING;
// The immovable second body of fixed joints.
extern CPhysicObject FIXED;

void SetPhysicWindForce(CVector wind);
// Online processors, at least 1.
int getNumThreads();
// Puts the engine's hooks into the mesh library (sphere-tree levels); runs
// before main, and may be called again.
void PhysicsInstallHooks();

class CPhysic {
 public:
  // --- environment ---
  unsigned char eventsEnabled = 0;
  int lod = 3;  // depth limit of the sphere-tree tests
  CList<CPhysicEvent> events;  // events of the last step
  int stabilization = 1;
  CPhysicJoint* baseJoints[PHYSIC_BASE_JOINTS] = {};
  int nbBaseJoints = 0;
  CCollisionMesh meshes[PHYSIC_MESHES];
  CMeshImpact meshImpacts[PHYSIC_MESHES];
  int nMeshes = 0;
  CPhysicObject* objects[PHYSIC_BODIES] = {};
  // Velocity at the end of the last integration, a cache line a body: the
  // pool's workers write the bodies of their runs at once.
  class BodyVelocities {
   public:
    CVector& operator[](int i) { return v_[i].v; }
    const CVector& operator[](int i) const { return v_[i].v; }

   private:
    struct alignas(128) Line {
      CVector v = {0, 0, 0};
    };
    Line v_[PHYSIC_BODIES];
  } velocities;
  int nObjects = 0;
  CPlane planes[PHYSIC_PLANES];
  float planeResponse[PHYSIC_PLANES];  // negative: water plane of minus that strength
  float planeFriction[PHYSIC_PLANES];
  int nPlanes = 0;
  float gravity = 9.81f;
  float timeInterval = 1.0f;
  int iterations = 1;
  unsigned char approximateTimeCollision = 0;
  unsigned char approximateTimeCollisionIterations = 0;
  // Scratch of the closing-box tests, one per worker slot.
  float overlapDepth[PHYSIC_SLOTS] = {};
  CVector overlapAxis[PHYSIC_SLOTS] = {};
  CVector overlapAxis1 = {0, 0, 0}, overlapAxis2 = {0, 0, 0};
  unsigned char scaleTimeEnabled = 1;
  CContactList contacts[PHYSIC_SLOTS];
  int staticCount = 0;  // negative switches the state-update pass off
  unsigned char normalOldCode = 0;
  float scaleTimeMul = 16.0f;
  int nThreads = -1;  // -1: the first pooled step counts the processors
  int stepIterations = 1;
  float subStep = 1.0f;
  void* particles = nullptr;
  int nParticles = 0;
  float fluidDrag = 0, fluidDensity = 25, fluidRange = 5;
  float topLimit = 0;  // bodies whose y is not below it are left out of the passes
  float interactionRadius = -1;
  float interactionMul = -1, interactionMax = 1000000;
  float viscosity[3] = {0.999f, 0.15f, 0.15f};
  int interactionCount = 4;
  float particleDt = 1.0f;
  int gridSize[3] = {10, 10, 10};
  CPhysicContext ctx;

  CPhysic();
  ~CPhysic();
  CPhysic(const CPhysic&) = delete;
  CPhysic& operator=(const CPhysic&) = delete;

  // Copies the globals the tests and the step read into ctx.
  void LoadContext();

  void Init();
  void Reset();
  void Free();
  void ParticlesFree();
  int ResetObjsArray();

  // Each appends a body and returns its index, or -1 (nothing changed) when
  // the table is full or the body is null.
  int NewObject(CPhysicObject* body);
  int NewObject(CPhysicObject* body, bool jointed);
  int addTemporary(CPhysicObject* body);
  int addTemporary(CPhysicObject* body, bool jointed);
  void delTemporary(CPhysicObject* body);
  int isTemporary(CPhysicObject* body) const;
  int numTemporary(CPhysicObject* body) const;
  int IndexProp(CPhysicObject* body) const;

  // Null, nothing added, when the table is full.
  CCollisionMesh* AddMesh(CObject3D* obj, float response, float friction, int depth);
  // False, nothing added, when the table is full or the normal is zero.
  bool AddPlan(float a, float b, float c, float d, float response, float friction);
  bool AddPlanWater(float a, float b, float c, float d, float strength, float friction);
  void ResetScenePlanes() { nPlanes = 0; }

  void SetGravity(float g) { gravity = g; }
  void SetTimeInterval(float t) { timeInterval = t; }
  void SetIterations(int n) { iterations = n; }
  void SetApproximateTimeCollision(bool on) { approximateTimeCollision = on ? 1 : 0; }
  void SetApproximateTimeCollisionIterations(bool on) { approximateTimeCollisionIterations = on ? 1 : 0; }
  void setScaleTimeMul(float m) { scaleTimeMul = m; }
  void enableScaleTime() { scaleTimeEnabled = 1; }
  void disableScaleTime() { scaleTimeEnabled = 0; }
  void enableEvents() { eventsEnabled = 1; }
  void disableEvents() { eventsEnabled = 0; }
  void setStaticDeterminationMethod(int n) { staticCount = n; }
  void setAverageStabilization() { stabilization = 0; }
  void setNormalOldCodeStabilization() { stabilization = 1, normalOldCode = 1; }
  void setNormalStabilization() { stabilization = 1, normalOldCode = 0; }
  void setLCPStabilization() { stabilization = 2; }

  // --- mass ---
  float CalculateVolumePOB(CPOB* node);
  void CalculateMatriceInertiePOB(CPOB* node, CMatrix* result, float density);

  // --- dispatch ---
  int IsObj1CollidingObj2(int b1, int b2, int mode, int slot);

  // --- spheres and balls ---
  int IsSphere1CollidingSphere2(int b1, int b2, int mode, int slot);
  int IsCylinder1CollidingBall2(int b1, int b2, CVector centre, float r, int mode, int slot);
  // A ball is a centre and radius in world space owned by the body named
  // beside it; its contacts name the second body of the test.
  int IsBall1CollidingSphere2(int b1, int b2, CVector centre, float r, int mode, int slot);
  int IsSphere1CollidingBall2(int b1, int b2, CVector centre, float r, int mode, int slot);
  // Touching when the centres are closer than twice r2 (r1 only places the point).
  int IsBall1CollidingBall2(int b1, int b2, CVector c1, float r1, CVector c2, float r2, int mode, int slot);
  // The cylinder test seen from the ball's side: normals reversed, other = b2.
  int IsBall1CollidingCylinder2(int b1, int b2, CVector centre, float r, int mode, int slot);
  bool BallPairValid(int b1, int b2, int slot) const;
  // --- end spheres and balls ---

  // --- sphere trees ---
  int IsSphere1CollidingSphereTree2(int b1, int b2, int node, int mode, int slot);
  int IsSphereTree1CollidingSphere2(int b1, int b2, int node, int mode, int slot);
  int IsSphereTree1CollidingSphereTree2(int b1, int b2, int node1, int node2, int mode, int slot, int depth);
  int IsSphereTree1CollidingCylinder2(int b1, int b2, int node, int mode, int slot);
  int IsCylinder1CollidingSphereTree2(int b1, int b2, int node, int mode, int slot);
  int IsPobClosing1CollidingSphereTree2(int b1, int b2, CPOB* box, int node, int mode, int slot);
  // Pending node pairs of the walks above, one stack per worker slot, so that
  // deep trees are walked without nesting calls.
  struct SphereWalkItem {
    int node1, node2, depth;
  };
  std::vector<SphereWalkItem> sphereWalk[PHYSIC_SLOTS];
  // --- end sphere trees ---

  // --- boxes ---
  int IsCube1CollidingCube2(int b1, int b2, int mode, int slot);
  int IsCube1CollidingSphere2(int b1, int b2, int mode, int slot);
  int IsSphere1CollidingCube2(int b1, int b2, int mode, int slot);
  int IsPobClosing1CollidingPobClosing2(int b1, int b2, CPOB* box1, CPOB* box2, int mode, int slot);
  // Contacts of the first group (box 2's faces) of the last mode-1 call above.
  int closingSplit[PHYSIC_SLOTS] = {};
  int IsPobClosing1CollidingCube2(int b1, int b2, CPOB* box, int mode, int slot);
  int IsPobClosing1CollidingSphere2(int b1, int b2, CPOB* box, int mode, int slot);
  int IsPobClosing1CollidingBall2(int b1, int b2, CPOB* box, CVector centre, float r, int mode, int slot);
  // --- end boxes ---

  // --- volume tree walks ---
  int IsCube1CollidingPob2(int b1, int b2, CPOB* node, int mode, int slot);
  int IsSphere1CollidingPob2(int b1, int b2, CPOB* node, int mode, int slot);
  int IsPob1CollidingCube2(int b1, int b2, CPOB* node, int mode, int slot);
  int IsPob1CollidingSphere2(int b1, int b2, CPOB* node, int mode, int slot);
  // Tree against tree; depth (0 at the top) picks the node split next.
  int IsPob1CollidingPob2(int b1, int b2, CPOB* node1, CPOB* node2, int mode, int slot, int depth);
  int IsPob1CollidingSphereTree2(int b1, int b2, CPOB* node, int sphere, int mode, int slot);
  int IsSphereTree1CollidingPob2(int b1, int b2, int sphere, CPOB* node, int mode, int slot);
  // Nodes and leaves of two trees, descended alternately.
  int IsPobTree1CollidingPobTree2(int b1, int b2, CPOB* node1, CPOB* node2, int mode, int slot, int depth);
  // A multi head against a tree (and the other way round), two multi heads:
  // only the first touching pair of boxes records contacts.
  int IsPobMulti1CollidingPobTree2(int b1, int b2, CPOB* head, CPOB* node2, int mode, int slot, int unused);
  int IsPobTree1CollidingPobMulti2(int b1, int b2, CPOB* node1, CPOB* head, int mode, int slot, int unused);
  int IsPobMulti1CollidingPobMulti2(int b1, int b2, CPOB* head1, CPOB* head2, int mode, int slot, int unused);
  int IsPobTree1CollidingSphereTree2(int b1, int b2, CPOB* node, int sphere, int mode, int slot);
  // Every touching box of the chain records its contacts.
  int IsPobMulti1CollidingSphereTree2(int b1, int b2, CPOB* head, int sphere, int mode, int slot);
  // --- end volume tree walks ---

  // --- faces and collision meshes ---
  int IsObject1CollidingObject2(int b1, int b2, int mode, int slot);
  int IsObjCollidingMesh(int body, CCollisionMesh* mesh, int mode, int slot);

  // Segment crossings of one triangle. A segment counts when its ends lie
  // strictly on both sides of the plane and the crossing is inside the face.
  // Faces whose corner pointers are unset meet nothing.
  int ObjectFacesCollisionIntermediate(CFace* faceA, CFace* faceB, int other, int mode, int slot);
  int ObjectFacesCollisionIntermediate2(CFace* faceA, CFace* faceB, int other, int mode, int slot);
  int FacesCollisionIntermediate(CFace* face, CFace* face2, bool useSecond, int mode, int slot);
  int IsFaceCollidingFace(CFace* face, CFace* face2, int mode, int slot);
  // The edge between vertices i and j of mesh (world positions).
  int EdgeCollisionFace(CObject3D* mesh, int i, int j, CFace* face, int kind, int other, int mode, int slot);
  int SegmentCollisionFace(CObject3D* mesh, CVector a, CVector b, CFace* face, int kind, int other, int mode, int slot);
  // The body's path from previousPosition to predicted, as a ball of its
  // radius; in mode 1 a hit also puts the body on the face's front side.
  int PropGenEdgeCollisionFace(int body, CFace* face, int kind, int other, int mode, int slot);
  // Test-mode body test of two bodies given by pointer, slot 0.
  int IsThereCollision(CPhysicObject* physic1, CPhysicObject* physic2);

  // Shapes against one face; contacts are of kind 3 with the face's tag.
  bool TrivialTestPobFace(int body, CPOB* node, CFace* face);
  int IsPobClosingCollidingFace(int body, CPOB* node, CFace* face, int mode, int slot);
  int IsPOBCollidingFace(int body, CPOB* node, CFace* face, int mode, int slot);
  int IsBallCollidingFace(CVector centre, float radius, CFace* face, int mode, int slot);
  int IsBallCollidingFace(CVector centre, float radius, CFace* face, int mode, int slot, float a, float b, float c,
                          float d);
  int IsSphereTreeCollidingFace(int body, int sphere, CFace* face, int mode, int slot);
  int IsCylinderCollidingFace(int body, CFace* face, int mode, int slot);

  // Sphere (c, r) against the box of half sizes h placed by M, whose bounding
  // radius is R.
  int IsPobSphere(CVector c, float r, CVector h, const CMatrix& M, float R);

  // Per-slot scratch of these tests: the candidate faces of each body of a
  // mesh pair, and the walk stacks and visit stamps of the tree walks.
  std::vector<int> faceCandidates[PHYSIC_SLOTS][2];
  std::vector<CPOB*> boxWalk[PHYSIC_SLOTS];
  std::vector<int> faceSphereWalk[PHYSIC_SLOTS];
  std::vector<unsigned> sphereSeen[PHYSIC_SLOTS];
  unsigned sphereStamp[PHYSIC_SLOTS] = {};
  // The corners of the boxes of the body a slot tests against a mesh's faces,
  // made once for the length of one IsObjCollidingMesh call (the body does not
  // move in it) and not used outside it.
  struct CachedCorners {
    const CPOB* node;
    CVector at[8];
  };
  struct BoxCornerCache {
    bool active = false;
    std::vector<CachedCorners> boxes;
  };
  BoxCornerCache boxCorners[PHYSIC_SLOTS];
  // The corners of node of body: from the slot's cache while it is active,
  // else worked out into scratch.
  const CVector* CornersOf(int body, const CPOB* node, int slot, CVector scratch[8]);
  // --- end faces and collision meshes ---

  // --- planes ---
  // Bodies against plane `plane`; contacts have kind CONTACT_PLANE, other the
  // plane index and the plane's normal. Mode 1 widens the sphere, sphere-tree,
  // mesh and closing-box tests by ctx.enveloppe.
  int IsObjCollidingPlane(int body, int plane, int mode, int slot);
  // One box of body's tree: its corners below the margin.
  int IsPOBClosingCollidingPlane(int body, CPOB* node, int plane, int mode, int slot);
  // The box tree from node down; chains are followed without nesting.
  int IsPOBCollidingPlane(int body, CPOB* node, int plane, int mode, int slot);
  int IsBallCollidingPlane(CVector centre, float radius, int plane, int mode, int slot);
  // Every leaf of body's sphere tree under sphere `sphere`.
  int IsSphereTreeCollidingPlane(int body, int sphere, int plane, int mode, int slot);
  int IsCylinderCollidingPlane(int body, int plane, int mode, int slot);
  // Height spread of the root box's corners under the plane over two thirds of
  // its summed half sizes; 0 without a tree, with no corner under or a flat box.
  float VolumObjUnderPlane(int body, int plane);
  // --- end planes ---

  // --- joints ---
  // Group heads: each makes a chain of one joint at the end of the table and
  // returns it, or null (nothing changed) when the table is full, a body is
  // missing or a body's anchors are full.
  CPhysicJoint* AddBaseJoint(CPhysicObject* body1, CPhysicObject* body2, CVector anchor1, CVector anchor2);
  CPhysicJoint* AddBaseJointSpring(CPhysicObject* body1, CPhysicObject* body2, CVector anchor1, CVector anchor2,
                                   float stiffness);
  CPhysicJoint* AddBaseJointBall(CPhysicObject* body1, CPhysicObject* body2, CVector anchor1, CVector anchor2);
  CPhysicJoint* AddBaseJointPivot(CPhysicObject* body1, CPhysicObject* body2, CVector anchor1, CVector anchor2,
                                  CVector axis1, CVector axis2);
  CPhysicJoint* AddBaseJointFixed(CVector point, CPhysicObject* body, CVector anchor);
  CPhysicJoint* AddBasePivotFixed(CVector point, CPhysicObject* body, CVector anchor, CVector axis);
  // Rest length: the anchor's distance from the body's centre.
  CPhysicJoint* AddBaseSpringFixed(CVector point, CPhysicObject* body, CVector anchor, float stiffness);
  // Deletes every group's records and, once each, the immovable second
  // bodies (other than FIXED) they name; the table is left empty.
  void ReleaseJointGroups();
  // Solves group `group` over dt (interval is not used: there is no wind).
  void ProcessBaseJoints(int group, float dt, float interval);
  // The step's joint work: the rows of every group before the iterations;
  // the joint phase of an iteration (groups whose heads allow it on the
  // pool); the spring forces.
  void SetupJointGroups();
  void JointPhase(bool pooled);
  void JointSpringForces();
  // A pool job: group `group` over the sub-step.
  void JointGroupJob(int group, int slot);
  // By group, set by SetupJointGroups: 1 when the group shares a body with
  // another group, so that it runs on the calling thread in table order.
  std::vector<unsigned char> jointShared;
  // --- end joints ---

  // --- particles ---
  // The cell lists of the particles, made by the first step that has some.
  CParticleGrid* particleGrid = nullptr;
  // The particles as records (particles holds the array).
  CParticle* Particles() const { return static_cast<CParticle*>(particles); }
  // Frees any array first, then makes n default particles; 0 particles and
  // the answer 0 for n <= 0, n above PARTICLES_MAX or a failed allocation.
  int ParticlesInit(int n);
  // The first inactive particle, or with replace the oldest (largest time
  // above 0), takes pos, vit and mass; false when none can, or when the mass
  // is not positive and finite.
  bool ParticlesAdd(CVector& pos, CVector& vit, float mass, bool replace);
  // Segment tests of a particle's path from start to end. Each answers 1 on a
  // touch and in mode 1 appends one contact of depth 0 to contacts[slot].
  int ParticleCollisionProp(CVector& start, CVector& end, int body, int mode, int slot);
  int ParticleCollisionSphere(CVector& start, CVector& end, int body, int mode, int slot);
  int ParticleCollisionPob(CVector& start, CVector& end, int body, CPOB* box, int mode, int slot);
  int ParticleCollisionCylinder(CVector& start, CVector& end, int body, int mode, int slot);
  int ParticleCollisionObject(CVector& start, CVector& end, int body, int mode, int slot);
  int ParticleCollisionBall(CVector& start, CVector& end, CVector& centre, float radius);
  int ParticleCollisionFace(CVector& start, CVector& end, CFace* face, int kind, int other, int mode, int slot);
  int ParticleCollisionPlane(CVector& start, CVector& end, int plane, int mode, int slot);
  int ParticleCollisionMesh(CVector& start, CVector& end, int m, CCollisionMesh* mesh, int mode, int slot);
  int ParticleCollisionQuad(CVector& start, CVector& end, CVector& c0, CVector& c1, CVector& c2, CVector& c3,
                            CVector& normal, int kind, int other, int mode, int slot);
  // Step phases: the particles' grid cells (set-up), the script's pushes
  // turned into forces with inv = 1 / sub-step, one iteration of the
  // particles (integration, interaction, collisions), and the end of a step.
  void ParticlesPlaceInGrid();
  void ParticlesApplyPush(float inv);
  void ParticlesIterate();
  void ParticlesEndStep();
  // An iteration's particles chunk by chunk (on the pool in a pooled step),
  // in three passes: the integration; after the interaction, the check that
  // it pushed no particle through a plane or a mesh; and the collisions
  // with planes, meshes and bodies, each particle answering its contacts
  // unless it met a body (those answer after the pass, in particle order).
  enum { PARTICLE_CHUNK = 64 };
  void ParticleChunk(int chunk, int slot);
  void ParticleChunks(int phase);
  // The interaction's rounds in the cell whose run starts at entry first.
  void ParticleCell(int first, int slot);
  // The particle's answers to the contacts from begin to end, then its move.
  void ParticleAnswer(CParticle& p, const CContact* begin, const CContact* end);
  struct ParticleStatics {
    int first, count;  // in the chunk's contacts
    unsigned char later;  // met a body: answers after the pass
  };
  // What a chunk's checks added to a mesh's impact record.
  struct ImpactShare {
    int count;
    CVector min, max;
  };
  struct BodyAlongX {
    float x;
    int index;
  };
  int particlePhase = 0, impactStride = 1;
  bool particleRelax = false, particleCells = false;  // the iteration's interaction, through the cells
  std::vector<BodyAlongX> particleBodiesX;  // the bodies by x, then index
  float particleBodyReach = 0;              // the largest radius, with its margin
  std::vector<ParticleStatics> particleStatics;
  std::vector<std::vector<CContact>> particleChunkContacts;
  std::vector<ImpactShare> impactShares;  // by chunk, then mesh (impactStride a chunk)
  // --- end particles ---

  // --- cylinders and separation ---
  // A cylinder (body 1) against the box of one node of body 2; a cylinder
  // that owns a volume tree is tested as that tree's root box instead.
  // Contacts name body 2 and point from the box towards the cylinder.
  int IsCylinder1CollidingPobClosing2(int b1, int b2, CPOB* node, int mode, int slot);
  // The same read from the box owner's side (normals reversed, other = b2).
  int IsPobClosing1CollidingCylinder2(int b1, int b2, CPOB* node, int mode, int slot);
  // A box tree (owner b1) against a cylinder, and a cylinder against a box
  // tree (owner b2): bounding boxes prune in mode 0, boxes reached record.
  int IsPob1CollidingCylinder2(int b1, int b2, CPOB* node, int mode, int slot);
  int IsCylinder1CollidingPob2(int b1, int b2, CPOB* node, int mode, int slot);
  int IsCylinder1CollidingCylinder2(int b1, int b2, int mode, int slot);
  // Pending tree nodes of the cylinder walks, one stack per worker slot.
  std::vector<CPOB*> cylinderWalk[PHYSIC_SLOTS];

  // Moves two overlapping bodies apart by a small share of their overlap; it
  // uses slot 0's scratch, so it must not run beside the collision pass.
  void ApproximateTimeCollision(int b1, int b2);
  // Whether a displacement of |v| dt is larger than the shape (w is unused).
  bool IsObjVelocityTooHigh(int body, float dt, CVector v, CVector w);
  bool IsBallVelocityTooHigh(CVector centre, float radius, float dt, CVector v, CVector w);
  bool IsPOBClosingVelocityTooHigh(int body, CPOB* node, float dt, CVector v, CVector w);
  bool IsPOBVelocityTooHigh(int body, CPOB* node, float dt, CVector v, CVector w);
  bool IsSphereTreeVelocityTooHigh(int body, int sphere, float dt, CVector v, CVector w);
  // --- end cylinders and separation ---

  // --- step, response and worker pool ---
  // One body that may touch another during the current step.
  struct Candidate {
    int body;             // the other body
    int mirror;           // place of this pair in the other body's list
    int first, count;     // contacts kept by the first half of the collision pass
    signed char answer;   // that half's answer: -1 not tested, 0, 1
    unsigned char settled;  // pair settled for the iteration (joint link, or no contact)
    unsigned char linked;   // the two bodies are held by a joint
    int split;              // of those kept, the first group of a leaf-box test; -1 none
  };
  struct HeightEntry {
    float y;
    int index;
  };
  // A linear map of 3-vectors by its images of the unit axes.
  struct Linear3 {
    CVector c[3];
    CVector operator()(const CVector& p) const { return c[0] * p.x + c[1] * p.y + c[2] * p.z; }
  };
  // One contact of a body as its answer solves it, kept from the first round
  // of an iteration for the later ones (the levers and masses stay; the
  // other body's velocities are read again).
  struct AnswerRow {
    CVector n, r, rj;   // normal toward the body, lever arms of the body and the other
    CVector vj, wj;     // the other body's velocities at the start of the round
    float mj;           // the other body's inverse mass, 0 for a wall
    const CMatrix* Ij;  // its world inverse inertia, null for a wall
    float f, depth, gap;  // friction, depth for the push-out, depth of the contact (< 0: apart)
    float kn, invKn, target, bias;  // effective mass along n and 1 / it, aimed normal speed, push-out speed
    float target0;           // the first round's aim, which the later rounds keep
    float lambda, push;
    CVector tangent;
    // Of an impulse P on the body: its turn-rate change (spin), the other's
    // point-velocity change against it (other), and the change of the
    // relative point velocity (mass); base is the other's point velocity.
    Linear3 spin, other, mass;
    CVector base;
    int j;              // the other body, -1 for a plane or a mesh
    float restitution;
    unsigned char kind, answered;  // event kind; 0: the body leaves the contact to the other
    int eventOther;
    CContact contact;
  };
  // Per-body state of the collision pass run in two halves; neighbours are
  // written by different workers, so each has its own cache lines.
  struct alignas(128) BodyPass {
    PhysicLineVector<CContact> found;  // contacts of the first half, by pair
    CVector spin;                 // angular velocity once the water has acted
    CVector speed;                // velocity once the water has acted
    // The velocity change the contacts answered with, and the push-out rate
    // that moves the body out of them, applied by the time pass.
    CVector answerV, answerW, pushV, pushW;
    PhysicLineVector<CContact> answered;  // the contacts the body answered in this iteration
    PhysicLineVector<AnswerRow> rows;     // the first round's rows, with the normal speed each aims at
    bool rowsKept;                   // rows hold this iteration's first round
    float change;                    // how far the last applied answer changed the velocities
    bool waterTaken;                 // the velocities the water left are in the body
    // What the answer rounds read of the body as a neighbour, as the round
    // of that parity applied it: a round's answers read the round before's
    // while each body applies its own answer for the next.
    struct alignas(128) Round {
      CVector v[2], w[2];
      float change[2];
    } round;
  };
  // The process's worker pool while this environment's step holds it; the
  // pool lives while an environment that stepped on it does.
  PhysicThread* pool = nullptr;
  bool poolHeld = false;  // the environment counts among the pool's users
  std::vector<PhysicLineVector<Candidate>> candidates;  // by body, in heightOrder order
  std::vector<unsigned char> activeBodies;          // bodies taking part in the step
  std::vector<HeightEntry> heightOrder;             // decreasing y, then index
  std::vector<int> heightRank;                      // place of each body in heightOrder
  std::vector<BodyPass> bodyPass;
  struct alignas(64) SlotEventList : std::vector<CPhysicEvent> {};
  SlotEventList slotEvents[PHYSIC_SLOTS];
  // Where each body's events of the collision pass lie in the slot lists.
  struct EventRun {
    int slot, first, count;
  };
  std::vector<EventRun> eventRuns;
  // Takes the process's pool for a step, made or remade with `workers`
  // workers when no other environment uses it; null while another
  // environment's step holds it (the step then runs pool-off).
  PhysicThread* TakePool(int workers);
  void GivePoolBack();
  // Leaves the pool's users; the last one stops and joins its workers.
  void StopPool();
  void TagCollisionLinks();
  // Byte a x 1024 + b of the pair table (a, b < 1024); the diagonal marks a
  // body taking part in the step.
  void SetBit(int i);
  int TestBit(int i) const;
  void SetBitC(int i);
  int TestBitC(int i) const;
  void CalculateScene();
  void CalculateSceneNormal();
  void ProcessBodyStateUpdate(int body, int slot);
  void ProcessBodyCollisions(int body, int slot);
  void ProcessBodyTime(int body, int slot);
  // The collision pass in two halves: the first tests each body against the
  // later bodies of heightOrder and works out its water factors; the second
  // tests the earlier pairs left open, then answers the contacts. The result
  // is that of ProcessBodyCollisions over heightOrder.
  void CollideFirstHalf(int body, int slot);
  void CollideSecondHalf(int body, int slot);
  // Answers the contacts of the slot's list: nB body entries, then nS static
  // ones; split reads earlier bodies' angular velocity from bodyPass.
  void AnswerContacts(int body, int slot, int nB, int nS, bool split);
  // The round before changed neither the body's velocities nor those of the
  // moving bodies its kept rows meet (beyond rounding).
  bool Unchanged(int body) const;
  // The body's static contacts after the body ones in the slot's list, the
  // answer to all of them, and the fluid forces.
  void AnswerAll(int body, int slot, bool split);
  // Contacts of a ball still apart from a plane or another ball that the
  // next integration would carry into it, the gap as a negative depth; the
  // slot's list holds nB body contacts, then the static ones.
  void AddClosingPlanes(int body, int slot, int nB);
  void AddClosingPair(int body, int other, int slot);
  void ClearAnswer(int body);
  // The per-body phases of an iteration: matrices and world inertia, the
  // integration with its rest and wake, and the force reset.
  void PlaceBody(int body, int slot);
  void IntegrateBody(int body, int slot);
  void ResetBodyForces(int body, int slot);
  // The pooled forms of the passes. Every body of the step is posted once a
  // step and each job checks that its body takes part in the pass, so that
  // the calling thread does not walk the bodies between passes; each folds in
  // the per-body work the step does on its own just before or after it.
  bool InPass(int body) const;
  void PooledPlace(int body, int slot);
  void PooledPlaceIntegrate(int body, int slot);
  void PooledIntegrate(int body, int slot);
  void PooledState(int body, int slot);
  void PooledReset(int body, int slot);
  void PooledFirstHalf(int body, int slot);
  // With no joint and no mesh that responds, nothing between the force reset
  // and the first half reads of a body what its reset writes.
  void PooledResetFirstHalf(int body, int slot);
  void PooledSecondHalf(int body, int slot);
  void PooledTime(int body, int slot);
  // The time pass of one iteration and the placing and integration of the
  // next as one pass: each touches only its own body.
  void PooledTimePlaceIntegrate(int body, int slot);
  // Mesh m's world data, its ranges of vertices and faces on the pool when
  // the step holds one and the mesh is large.
  void ActualiseMesh(int m);
  void ActualiseRange(int range, int slot);
  CCollisionMesh* actualising = nullptr;
  int actualiseStage = 0;  // 0 vertices, 1 faces
  std::vector<CCollisionMesh::ActualisePart> actualiseParts;
  // The rounds that answer each body's contacts again once every body's
  // answer of the round before is in its velocities.
  void ApplyAnswer(int body, int slot);
  // The same, keeping what neighbours read in the round lines of the parity.
  void ApplyAnswerAt(int body, int parity);
  void AnswerAgain(int body, int slot);
  void PooledApplyAnswer(int body, int slot);
  void PooledAnswerAgain(int body, int slot);
  // A round's answer and the next round's applying of it, as one pass: the
  // answers read the neighbours' round lines of this round's parity, the
  // applying writes the other's.
  void PooledAgainApply(int body, int slot);
  void PooledApplyAt(int body, int slot, int parity);
  // Set-up jobs: a body's predicted place, margin and applied impulse, then
  // its candidates in heightOrder order, then each pair's place in the other
  // body's list.
  void PrepareBody(int body, int slot);
  // What the set-up reads of a body once the body's own job has run.
  struct BodyPrep {
    CVector predicted;
    float radius, envelope;
    float y;  // place in height at the start of the step
    bool mesh, jointed;
  };
  std::vector<BodyPrep> prepared;
  std::vector<int> pairStart, pairOther;  // partners of the broad phase, by body
  void SortCandidates(int body, int slot);
  void MirrorCandidates(int body, int slot);
  // The broad phase's sweep over one share of the sorted spans, into the
  // slot's pair list.
  void SweepShare(int share, int slot);
  struct SweepSpan {
    float lo, hi;
    int index;
    float radius, envelope;
    CVector at;
  };
  struct alignas(64) SlotPairs : std::vector<std::pair<int, int>> {};
  std::vector<SweepSpan> sweepSpans;  // by lo, then index
  float sweepSlack = 0;
  // The axis the pool's body lists follow, kept from step to step unless
  // another one spreads the bodies much wider; and the order along it.
  int listAxis = -1;
  std::vector<std::pair<float, int>> listOrder;
  // Recent cost of the iterations with the lists by index (0) and by place
  // (1), 0 before the first try; one step in kListTrial tries the other.
  double listCost[2] = {0, 0};
  long listSteps = 0;
  static constexpr int kListTrial = 16;
  int sweepShares = 1;
  std::vector<int> listWeights;  // the pool's lists' weights, by entry
  // Whether order lists each body marked in `in` once, and no other.
  bool SameBodies(const std::vector<int>& order, const std::vector<unsigned char>& in);
  std::vector<int> lastOrder;                 // the last step's order of a sort
  std::vector<unsigned char> present, listed;  // scratch marks by body
  SlotPairs sweepPairs[PHYSIC_SLOTS];
  std::vector<int> meshBodies;     // bodies of the step whose shape is a mesh
  std::vector<int> jointedBodies;  // bodies of the step held by joints
  bool collideInHalves = false;    // the iteration's collision pass runs in two halves
  // Bodies whose second half runs after the pooled one, in heightOrder on the
  // calling thread: those a swept test may move and those that read them.
  std::vector<unsigned char> sweptLate;
  std::vector<int> collisionSlot;  // each body's list in the collision passes
  // Set by a pooled answer round's list when one of its bodies changed.
  struct alignas(64) SlotFlag {
    int value;
  };
  SlotFlag answerBusy[PHYSIC_SLOTS] = {};
  int answerRound = 0;             // 0 in the collision pass, then the round answering again
  // Fluid and water forces; the velocities are scaled in v and w, forces and
  // torques go to the body only when apply is set.
  void FluidForces(int body);
  void WaterForces(int body, CVector& v, CVector& w, bool apply);
  // Appends the contacts of body's test against c.body when the other body's
  // test of the pair, already run in this iteration, was the leaf-box test:
  // the same crossings with the groups swapped and the normals turned.
  bool MirrorContacts(int body, const Candidate& c, CContactList& list) const;
  // The candidate entry of body b in a's list, or null.
  Candidate* FindCandidate(int a, int b);
  const Candidate* FindCandidate(int a, int b) const;
  // --- end step, response and worker pool ---
};

