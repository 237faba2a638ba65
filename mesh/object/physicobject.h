// The physics body record embedded in every mesh object, with the trees it
// owns and its current placement. The physics engine gives it its behaviour;
// the mesh object constructs it, releases what it owns and reads its matrices.
#pragma once

#include "foundation/matrix.h"
#include "foundation/quaternion.h"
#include "foundation/vector.h"

class CObject3D;
struct CSpherePartition;

// One box of an oriented-box volume tree.
struct CPOB {
  unsigned char kind;  // 1 node, 2 leaf box, 3 chain box, 4 multi head
  CVector centre;
  CVector axis[3];
  float extentMax[3];
  float extentMin[3];
  CPOB* extra;
  CPOB* first;
  CPOB* second;
  int leafCount;

  // An axis-aligned leaf box of full edge lengths sx, sy, sz centred at the
  // origin; extra and leafCount are left as they are.
  void InitCube(float sx, float sy, float sz);
};

// One sphere of a sphere tree.
struct CSphereNode {
  float centre[3];
  float radius;
  short children[3];
  signed char level;
};

// A bounding-sphere hierarchy; the root is the last node.
struct CSphereTree {
  int count;
  CSphereNode* nodes;  // C allocator
  int levels;

  // Empties the tree (count 0, nodes released); the record itself stays.
  void Free();
  // Defined by the physics engine. Recurs builds the hierarchy over nodes
  // start to count - 1 (growing the array) and returns the root's level, 0 when
  // refused. Save writes a "BALLSv1" file of 1 to 15,000 nodes through a
  // temporary file renamed over path: 1 on success, 0 when it did not write
  // (and then leaves no file). Load refuses, with 0 and nothing changed, a file
  // whose header, count (1 to 15,000), size (16 + 56 n) or children (each -1 or
  // a node before its parent, with no other parent) are wrong; otherwise it
  // frees the previous nodes and keeps the file's, centres and radii scaled.
  int Recurs(int start, int depth);
  int Save(const char* path) const;
  int Load(const char* path, float scale);
};

// Builds a sphere tree's hierarchy over its placed spheres (nodes 0 to count - 1)
// and returns its level count; installed by the physics engine at start-up.
// Until then the placed spheres keep their links at -1 and levels stays 0.
typedef int (*SphereTreeRecursFunction)(CSphereTree* tree, int first, int second);
extern SphereTreeRecursFunction SphereTreeRecursHook;

// Lengths of the physics engine: a squared length below the smallest normal
// float counts as 0, so a zero vector normalises to zero.
inline float PhysicLength(const CVector& v) {
  const float n2 = v.x * v.x + v.y * v.y + v.z * v.z;
  return n2 < 1.1754944e-38f ? 0.0f : __builtin_sqrtf(n2);
}
// Scales v to unit length (zero stays zero) and returns its former length.
inline float PhysicNormalise(CVector& v) {
  const float n = PhysicLength(v);
  if (n > 0) {
    const float k = 1.0f / n;
    v.x *= k, v.y *= k, v.z *= k;
  } else {
    v.x = v.y = v.z = 0;
  }
  return n;
}

// Shape kinds of a body.
enum {
  PHYSIC_NONE = 0,
  PHYSIC_CUBE = 1,
  PHYSIC_SPHERE = 2,
  PHYSIC_POB = 3,
  PHYSIC_SPHERE_TREE = 4,
  PHYSIC_CYLINDER = 5,
  PHYSIC_MESH = 6,
};

enum { PHYSIC_ANCHORS = 32 };

// The state of one rigid body; CPhysicObject adds its behaviour and ownership.
// World coordinates have gravity along +y.
class CPhysicObject;

struct CPhysicObjectFields {
  // Grouped by who reads and writes them during a step, so that what the
  // pair tests and answers read of other bodies shares few cache lines with
  // what the body's own passes write. First what changes only between steps:
  int index;       // place in the environment's table
  int jointSlot;   // slot in its joint group
  int jointGroup;  // bodies of one group never collide with each other
  unsigned char jointed;
  unsigned char immovable;
  short type;  // PHYSIC_* shape kind
  short noCollide;
  unsigned char fullMesh;
  unsigned char collidesStatic;
  unsigned char fluid;
  unsigned char meshBall;
  float restitution;
  float friction;
  float mass;
  float inverseMass;
  float radius;                 // bounding radius of every kind
  float length;                 // full cylinder length
  CVector cylinderAxis;
  CVector axisX, axisY, axisZ;  // cube axes, body space
  float sizeX, sizeY, sizeZ;    // cube half sizes
  CPOB* pob;                    // owned volume tree
  CSphereTree* sphereTree;      // owned sphere tree (record allocated with new)
  CSpherePartition* partition;  // owned sphere partition of the mesh
  CObject3D* mesh;              // not owned
  float jointDamping;
  float fluidForce;
  CMatrix inertia;  // body space, diagonal
  CMatrix inverseInertia;
  CMatrix localMatrix;
  // then what other bodies read and the body's passes set once an iteration:
  CVector position;  // centre of mass
  CVector velocity;
  CVector angularVelocity;
  CQuaternion orientation;
  int fastMoving;
  unsigned char resting;
  CMatrix worldInverseInertia;
  CMatrix worldMatrix;
  CMatrix orientationMatrix;
  // then the body's own working state.
  CVector predicted;
  CVector previousPosition;
  CVector previousVelocity;
  CVector endVelocity;
  CVector force;
  CVector torque;
  CQuaternion endOrientation;
  CQuaternion previousOrientation;
  CVector appliedForce;  // set by scripts, acts as an impulse over the next step
  CVector appliedPoint;
  CVector endAngularVelocity;
  CVector previousAngularVelocity;
  CVector rotationAxis;
  CMatrix worldInertia;
  CVector displacement;
  float envelope;
  int contactFlags;  // +1 touched a plane or mesh, +2 touched a body, +4 met a contact it was closing on
  CPhysicObject* support;
  int restCount;
  unsigned char wake;
  float fluidDensity;
  int nAnchors;
  CVector anchors[PHYSIC_ANCHORS];
  // Kept for scripts; the engine reads neither: links collide (1), and the
  // body is left out of the overlap test when it is inserted (1).
  unsigned char linkCollision;
  unsigned char insertExcluded;
};

class CPhysicObject : public CPhysicObjectFields {
 public:
  CPhysicObject();
  ~CPhysicObject();
  CPhysicObject(const CPhysicObject&) = delete;
  CPhysicObject& operator=(const CPhysicObject&) = delete;

  // Takes the whole body of other; other keeps no owned pointer.
  void Take(CPhysicObject& other);

  void InitCube_x(float half, CVector axis);
  void InitCube_y(float half, CVector axis);
  void InitCube_z(float half, CVector axis);
  void InitCylinder(float r, float len, CVector axis);
  void InitRadius(float r) { radius = r; }

  // Shape selectors.
  void IsACube();
  void IsASphere();
  void IsAPob();
  void IsASphereTree();
  void IsACylinder();
  void IsAMesh();
  void IsAMeshBall();
  void IsAFullMesh();

  // A mass that is not positive and finite leaves the body immovable (inverse 0).
  void SetMass(float m);
  void SetRestitution(float e) { restitution = e; }
  // Angles in degrees about x, then y, then z.
  void SetEulerOrientation(float ax, float ay, float az);
  // Clears the velocities, force, torque and rotation axis; the orientation
  // becomes the end and previous orientation.
  void Reset();
  void ResetWoQ() { Reset(); }
  // Diagonal inertia of the shape and its inverse.
  void InertiaTensor();

  // Releases a volume tree node with its extra, first and second subtrees, in
  // that order, then the node; deep chains are walked without recursion.
  void FreePob(CPOB* node);
  // Releases the sphere tree and the volume tree; partition and mesh are left.
  void Free();
  // Releases every owned member, as the destructor does.
  void Release();

  // The current world matrix: the orientation, then the translation to position.
  CMatrix ActualMatrix() const;
  // The current orientation matrix alone.
  CMatrix ActualOrientationMatrix() const;
  // The mesh (its vertices, normals and face centres) and the sphere partition
  // placed by the world and orientation matrices; nothing without a mesh.
  void PlaceMesh();
};
