// The 2D physics world of script sprites: balls and outlines of segments,
// static and dynamic, with fixed, link, pivot and spring joints in numbered
// groups. Independent of the 3D engine; one world is used by one thread at a time.
#pragma once

#include "foundation/list.h"    // Required for: CList
#include "foundation/vector.h"  // Required for: CVector2

#include <vector>  // Required for: std::vector

struct CMatrix_MxN;

enum {
  PHYSIC2D_BALL = 1,  // shape
  PHYSIC2D_OUTLINE = 2,
  PHYSIC2D_STATIC = 1,  // kind
  PHYSIC2D_DYNAMIC = 2,
  PHYSIC2D_BODIES = 512,  // static and dynamic slots, each
  PHYSIC2D_GROUPS = 64,
  PHYSIC2D_GROUP_JOINTS = 32,
  PHYSIC2D_CONTACTS = 1024,
  PHYSIC2D_GRID = 64,  // cells per side of the pair grid
};

// A body that touches others, slower than this many times the world's rest
// levels for PHYSIC2D_SLEEP_TIME, sleeps; a resting body wakes when another
// comes at it faster than PHYSIC2D_WAKE_FACTOR times the linear rest level.
constexpr float PHYSIC2D_SLEEP_FACTOR = 10.0f;
constexpr float PHYSIC2D_SLEEP_TIME = 0.5f;
constexpr float PHYSIC2D_WAKE_FACTOR = 50.0f;

// One segment of an outline, in the body's frame and in the world.
struct CSeg2D {
  float startX, startY, endX, endY;
  float worldStartX, worldStartY, worldEndX, worldEndY;
  // Of the world ends, set with them by calculate(): their box, and the sum of
  // their coordinates' sizes.
  float worldMinX, worldMinY, worldMaxX, worldMaxY, worldSize;
  int tag;  // always 0

  // Crossing of this segment (world ends) with other's: the point on this one,
  // other's left-hand unit normal and the farther distance of this segment's ends
  // from other's line. A segment of length 0 and parallel segments never cross.
  bool intersection(const CSeg2D* other, float* px, float* py, float* nx, float* ny,
                    float* depth) const;
};

// One body. Local points map to the world by
// (x·cos θ + y·sin θ + position.x, y·cos θ − x·sin θ + position.y).
class CPhysicObject2D {
 public:
  int shape;  // PHYSIC2D_BALL or PHYSIC2D_OUTLINE
  int kind;   // PHYSIC2D_STATIC or PHYSIC2D_DYNAMIC
  CList<CSeg2D> outline;
  // The segment last read by index (-1: none) and its node; add() and free()
  // clear it.
  int segmentIndex;
  CElement<CSeg2D>* segmentNode;
  CVector2 position;
  CVector2 previousPosition;
  CVector2 velocity;
  CVector2 acceleration;
  CVector2 force;  // consumed by the next sub-step as force / dt
  CVector2 displacement;
  float angle;
  float angularVelocity;
  float previousAngle;
  float torque;
  float mass;
  float massFactor;
  float radius;  // outline: diagonal of the bounding box
  float friction;
  float restitution;
  float elasticity;
  int identifier;  // static: its slot; dynamic: ~slot
  int staticMarker;
  CVector2 boxMin, boxMax;  // of the outline's local end points
  // Of the outline's world segments as calculate() left them: the box round
  // theirs (empty: +inf to -inf) and the largest of their sizes.
  CVector2 worldBoxMin, worldBoxMax;
  float worldSizeMax;
  int contactFlag;
  unsigned char resting;
  int wakeCounter;
  float slowTime;  // how long the body has moved slower than the sleep tolerances
  unsigned char hitStatic, hitDynamic;
  float rotatedInertia[4];
  unsigned char inJoint;
  float momentum;
  int jointGroup;
  int collisionOff;
  int systemIndex;

  CPhysicObject2D();
  ~CPhysicObject2D() { free(); }
  CPhysicObject2D(const CPhysicObject2D&) = delete;
  CPhysicObject2D& operator=(const CPhysicObject2D&) = delete;

  // Appends the local segment (x1, y1)-(x2, y2) (end first), then refreshes the
  // bounding box and radius.
  void add(float x2, float y2, float x1, float y1);
  // Moves the outline so that its bounding box is centred on the local origin.
  void center();
  // World segments, inertia, mass factor and rotated inertia for the current pose.
  void calculate();
  // Deletes every segment.
  void free();
  // 1 when mass and momentum are positive and finite: only such a dynamic body
  // moves, answers contacts and joins a joint system.
  bool movable() const;
  // Velocity of the point at world offset (rx, ry) from position: the body turns
  // at angularVelocity / mass, which moves the point at that rate times (ry, -rx).
  void pointVelocity(float rx, float ry, float* ux, float* uy) const {
    const float w = angularVelocity / mass;
    *ux = velocity.x + w * ry;
    *uy = velocity.y - w * rx;
  }
};

// One joint; it points at its bodies and owns nothing.
struct CPhysicJoint2D {
  CPhysicObject2D* bodyA;
  CPhysicObject2D* bodyB;  // null for a fixed joint
  CVector2 fixedPoint;     // world point of a fixed joint
  CVector2 anchorA;        // in A's frame
  CVector2 anchorB;        // in B's frame
  unsigned char fixed, spring, pivot;  // neither spring nor pivot: a link
  float stiffness;
  float restLength;
  float stretch;
  float limit;  // -1: none

  // A new 2×3 (fixed) or 2×6 (two bodies) constraint matrix, owned by the caller.
  CMatrix_MxN* BigJacobian() const;
};

class CPhysic2D {
 public:
  float gravity;  // pulls towards -y
  float epsilon;
  float contactX[PHYSIC2D_CONTACTS], contactY[PHYSIC2D_CONTACTS];
  float normalX[PHYSIC2D_CONTACTS], normalY[PHYSIC2D_CONTACTS];
  int contactOther[PHYSIC2D_CONTACTS];  // >= 0 static slot, < 0 ~dynamic slot
  float contactDepth[PHYSIC2D_CONTACTS];
  int contactCount;
  int subStepCount;
  CPhysicObject2D* dynamics[PHYSIC2D_BODIES];
  CPhysicObject2D* statics[PHYSIC2D_BODIES];
  int dynamicCount, staticCount;
  float linearRest, angularRest;
  CPhysicJoint2D joints[PHYSIC2D_GROUPS][PHYSIC2D_GROUP_JOINTS];
  int jointCount[PHYSIC2D_GROUPS];
  int groupsInUse;
  int currentGroup;  // the group the joint operations act on
  // 1: every body tests every dynamic body, without the pair grid, and the
  // push-out tests every pair (same results).
  unsigned char allPairs;

  CPhysic2D();
  ~CPhysic2D() { free(); }
  CPhysic2D(const CPhysic2D&) = delete;
  CPhysic2D& operator=(const CPhysic2D&) = delete;

  // Deletes every body and forgets every joint; the current group stays.
  void free();
  // Exchanges the whole state of two worlds, bodies and joints included.
  void swap(CPhysic2D& other);
  // True when body is one of this world's, static or dynamic.
  bool ownsBody(const CPhysicObject2D* body) const;
  // Zeroes the accelerations, torques and angular velocities of the dynamic bodies.
  void reset();
  // The empty world with its settings at their defaults.
  void Reset();
  void Release() { free(); }

  // New bodies, or null (nothing added) when their table is full.
  CPhysicObject2D* addStatic();
  CPhysicObject2D* addDynamic();
  CPhysicObject2D* addDynamicBall(float radius);
  // Delete the body of a slot (outside 0 .. count - 1: nothing) and every joint,
  // in every group, that names it; later bodies move down a slot.
  void delStatic(int slot);
  void delDynamic(int slot);

  // Joints at world point (x, y) in the current group: each returns its index
  // there, or -1 (nothing changed) for a full group, a current group outside
  // 0 .. 63 or a body that is not one of this world's.
  int addJointFixe(CPhysicObject2D* a, float x, float y);
  int addJointFixe(CPhysicObject2D* a, float x, float y, float limit);
  int addJoint(CPhysicObject2D* a, CPhysicObject2D* b, float x, float y);
  int addJoint(CPhysicObject2D* a, CPhysicObject2D* b, float x, float y, float limit);
  int addPivot(CPhysicObject2D* a, CPhysicObject2D* b, float x, float y);
  int addPivot(CPhysicObject2D* a, CPhysicObject2D* b, float x, float y, float limit);
  int addSpring(CPhysicObject2D* a, CPhysicObject2D* b, float x, float y, float stiffness);
  int addSpring(CPhysicObject2D* a, CPhysicObject2D* b, float x, float y, float stiffness,
                float limit);
  // Removal from the current group: the first fixed joint of a; the first joint
  // from a to b (in that order); the joint at index.
  void delJoint(CPhysicObject2D* a);
  void delJoint(CPhysicObject2D* a, CPhysicObject2D* b);
  void delJoint(int index);

  // World point (x, y) in the frame at (cx, cy) turned by angle.
  void getRelativeVector(float x, float y, float cx, float cy, float angle, float* ox,
                         float* oy) const;

  // Advances the world by dt in sub-step count equal sub-steps.
  void process(float dt);
  // Refreshes every static, then every dynamic body.
  void calculate();

  // Tests a against b, appending contacts seen from a; true when a contact was found.
  bool collision(CPhysicObject2D* a, CPhysicObject2D* b);
  bool collisionballball(CPhysicObject2D* a, CPhysicObject2D* b);
  bool collisionballa(CPhysicObject2D* a, CPhysicObject2D* b);  // a ball, b outline
  bool collisionballb(CPhysicObject2D* a, CPhysicObject2D* b);  // a outline, b ball

  // The passes that end a sub-step, in order.
  void respond(float h);
  void clip();
  void pushOut();

 private:
  int addBodyJoint(CPhysicObject2D* a, CPhysicObject2D* b, float x, float y, int kind,
                   float stiffness, float limit);
  void removeJointsOf(const CPhysicObject2D* body);
  void removeJoint(int group, int index);
  void appendContact(float px, float py, float nx, float ny, int other, float depth);
  bool ballAgainstOutline(CPhysicObject2D* ball, CPhysicObject2D* outlineBody, int other,
                          float side);
  bool testOthers(CPhysicObject2D* body, int slot, bool markHits, int* staticContacts);
  void solveGroup(int group, float h);

  // One contact respond() answers: its two bodies (O null for a static or
  // resting other), their offsets, the unit normal (pointing at B), normal and
  // tangent masses, target normal speed, friction and accumulated impulses;
  // key names it for the next sub-step's warm start.
  struct ContactRow {
    float rx, ry, ox, oy, nx, ny, kn, kt, target, f, jn, jt;
    CPhysicObject2D* B;
    CPhysicObject2D* O;
    int ib, io;  // their dynamic slots (io -1 without O)
    unsigned long long key;
  };
  // A moving body while the rows are swept: velocity, turn rate and masses.
  struct SolverBody {
    float vx, vy, rate, im, ii;
  };
  std::vector<SolverBody> solverBodies;
  // The accumulated impulses a contact ended a sub-step with, by key (sorted).
  struct WarmImpulse {
    unsigned long long key;
    float jn, jt;
  };
  void addRows(CPhysicObject2D* B, int slot);
  void addRow(CPhysicObject2D* B, CPhysicObject2D* O, float px, float py, float nx, float ny, float restitution,
              float friction, unsigned long long key);
  std::vector<ContactRow> contactRows;
  std::vector<WarmImpulse> warmImpulses, warmNext;
  unsigned char rowsBuilt[PHYSIC2D_BODIES], restingBefore[PHYSIC2D_BODIES];
  // The others each dynamic slot touched in the last respond(), for pushOut()
  // (touchStart: each slot's first entry); touchListed while they hold.
  std::vector<int> touchOthers, touchStart;
  unsigned char touchListed;

  // Pair grid of the dynamic bodies' positions: a body's candidates are the
  // bodies of the cells within its radius plus the largest radius whose
  // coordinates lie within the two radii. The bodies are held sorted by cell
  // (gridStart: each cell's first entry), so a row of cells is one run; a body
  // that moves to another cell keeps its entry and is also listed in gridStray.
  struct GridEntry {
    float x, y, r;
    int slot;
  };
  void gridBuild();
  int gridColumn(float x) const;
  int gridRow(float y) const;
  void gridMove(int slot);
  bool gridCandidates(const CPhysicObject2D* body);
  int gridOn;
  float gridX0, gridY0, gridPerStep, gridReach;  // gridPerStep: 1 / cell side
  int gridW, gridH;
  int gridStart[PHYSIC2D_GRID * PHYSIC2D_GRID + 1];
  int gridCellOf[PHYSIC2D_BODIES];
  int gridAt[PHYSIC2D_BODIES];  // a slot's entry
  GridEntry gridEntry[PHYSIC2D_BODIES];
  int gridStray[PHYSIC2D_BODIES], gridStrays;
  unsigned char gridStrayed[PHYSIC2D_BODIES];
  unsigned long long gridMask[PHYSIC2D_BODIES / 64];
};

float _f_abs(float x);

// Appends to body one segment per outer edge of the flat mesh that covers the
// opaque pixels (alpha above 16) of an RGBA image's region: x1 .. x2 and y1 .. y2
// are fractions of its width and height (cut to the image; end excluded), def
// the cells across the region (below 1: 1), a mesh point (x, z) the body point
// (x·scale, −z·scale), each edge in its face's winding. Segments appended.
int Physic2DAddSprite(CPhysicObject2D* body, const unsigned char* pixels, int W, int H, float x1, float y1, float x2,
                      float y2, int def, float scale);

// The sixteen 2D worlds of the scene scripts, made at program start.
enum { PHYSIC2D_WORLDS = 16 };
extern CPhysic2D PH2Ds[PHYSIC2D_WORLDS];
