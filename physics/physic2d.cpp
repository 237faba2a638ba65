// The 2D physics world: its bodies and outlines, their derived values, and the
// operations that add and remove bodies and joints.
#include "physics/physic2d.h"

#include <math.h>    // Required for: cosf(), sinf(), isfinite()
#include <string.h>  // Required for: memset()

#include <algorithm>  // Required for: std::min(), std::max()
#include <utility>    // Required for: std::swap()
#include <new>        // Required for: std::nothrow

#include "mesh/object/physicobject.h"  // Required for: PhysicLength()

namespace {

enum { JOINT2D_FIXED, JOINT2D_LINK, JOINT2D_PIVOT, JOINT2D_SPRING };

// A quotient that is 0 unless the divisor is positive and the result finite.
float guardedQuotient(float num, float den) {
  if (!(den > 0)) return 0.0f;
  const float q = num / den;
  return isfinite(q) ? q : 0.0f;
}

}  // namespace

float _f_abs(float x) { return x < 0 ? -x : x; }

CPhysic2D PH2Ds[PHYSIC2D_WORLDS];

CPhysicObject2D::CPhysicObject2D()
    : shape(PHYSIC2D_OUTLINE),
      kind(PHYSIC2D_DYNAMIC),
      segmentIndex(-1),
      segmentNode(nullptr),
      position{},
      previousPosition{},
      velocity{},
      acceleration{},
      force{},
      displacement{},
      angle(0),
      angularVelocity(0),
      previousAngle(0),
      torque(0),
      mass(0),
      massFactor(0),
      radius(0),
      friction(0.2f),
      restitution(0.3f),
      elasticity(0),
      identifier(0),
      staticMarker(0),
      boxMin{},
      boxMax{},
      worldBoxMin{{INFINITY}, {INFINITY}},
      worldBoxMax{{-INFINITY}, {-INFINITY}},
      worldSizeMax(0),
      contactFlag(0),
      resting(0),
      wakeCounter(1),
      slowTime(0),
      hitStatic(0),
      hitDynamic(0),
      rotatedInertia{0, 0, 0, 0},
      inJoint(0),
      momentum(8.0f),
      jointGroup(-1),
      collisionOff(0),
      systemIndex(0) {}

bool CPhysicObject2D::movable() const {
  return mass > 0 && isfinite(mass) && momentum > 0 && isfinite(momentum);
}

void CPhysicObject2D::add(float x2, float y2, float x1, float y1) {
  CSeg2D* s = outline.InsertLast();
  s->startX = x1, s->startY = y1, s->endX = x2, s->endY = y2;
  s->tag = 0;
  outline.CachedIndex = -1;
  segmentIndex = -1;
  segmentNode = nullptr;
  // The box starts from the first end point, so far coordinates are boxed too.
  bool first = true;
  for (CElement<CSeg2D>* e = outline.First; e; e = e->next) {
    const float px[2] = {e->data.startX, e->data.endX};
    const float py[2] = {e->data.startY, e->data.endY};
    for (int k = 0; k < 2; k++) {
      if (first) {
        boxMin.x = boxMax.x = px[k];
        boxMin.y = boxMax.y = py[k];
        first = false;
        continue;
      }
      if (px[k] < boxMin.x) boxMin.x = px[k];
      if (py[k] < boxMin.y) boxMin.y = py[k];
      if (px[k] > boxMax.x) boxMax.x = px[k];
      if (py[k] > boxMax.y) boxMax.y = py[k];
    }
  }
  radius = PhysicLength(CVector{boxMax.x - boxMin.x, boxMax.y - boxMin.y, 0});
}

void CPhysicObject2D::center() {
  const float cx = (boxMin.x + boxMax.x) * 0.5f, cy = (boxMin.y + boxMax.y) * 0.5f;
  for (CElement<CSeg2D>* e = outline.First; e; e = e->next) {
    e->data.startX -= cx, e->data.endX -= cx;
    e->data.startY -= cy, e->data.endY -= cy;
  }
  outline.CachedIndex = -1;
  const float w = boxMax.x - boxMin.x, h = boxMax.y - boxMin.y;
  boxMin.x = -w * 0.5f, boxMin.y = -h * 0.5f;
  boxMax.x = w * 0.5f, boxMax.y = h * 0.5f;
  radius = PhysicLength(CVector{w, h, 0});
}

void CPhysicObject2D::calculate() {
  const float c = cosf(angle), s = sinf(angle);
  worldBoxMin.x = worldBoxMin.y = INFINITY;
  worldBoxMax.x = worldBoxMax.y = -INFINITY;
  worldSizeMax = 0;
  for (CElement<CSeg2D>* e = outline.First; e; e = e->next) {
    CSeg2D& g = e->data;
    g.worldStartX = g.startX * c + g.startY * s + position.x;
    g.worldStartY = g.startY * c - g.startX * s + position.y;
    g.worldEndX = g.endX * c + g.endY * s + position.x;
    g.worldEndY = g.endY * c - g.endX * s + position.y;
    g.worldMinX = std::min(g.worldStartX, g.worldEndX), g.worldMaxX = std::max(g.worldStartX, g.worldEndX);
    g.worldMinY = std::min(g.worldStartY, g.worldEndY), g.worldMaxY = std::max(g.worldStartY, g.worldEndY);
    g.worldSize = fabsf(g.worldStartX) + fabsf(g.worldStartY) + fabsf(g.worldEndX) + fabsf(g.worldEndY);
    // A coordinate that is no number leaves the box and the size alone: such a
    // segment meets nothing.
    worldBoxMin.x = std::min(worldBoxMin.x, g.worldMinX), worldBoxMax.x = std::max(worldBoxMax.x, g.worldMaxX);
    worldBoxMin.y = std::min(worldBoxMin.y, g.worldMinY), worldBoxMax.y = std::max(worldBoxMax.y, g.worldMaxY);
    worldSizeMax = std::max(worldSizeMax, g.worldSize);
  }
  // Without a positive mass or radius every derived value is 0.
  float o0, o1;
  const float r2 = radius * radius;
  if (shape == PHYSIC2D_BALL) {
    o0 = o1 = guardedQuotient(1.95f, 2.0f * mass * r2);
  } else {
    const float w = boxMax.x - boxMin.x, h = boxMax.y - boxMin.y;
    float v0 = 1.0f, v1 = 1.0f;  // a flat or empty box counts as square
    if (w > 0 && h > 0) {
      if (h >= w) v0 = h / w;
      else v1 = w / h;
    }
    o0 = guardedQuotient(1.2f, mass * r2 * v0 * v0);
    o1 = guardedQuotient(1.2f, mass * r2 * v1 * v1);
  }
  massFactor = guardedQuotient(1.5f * radius, mass);
  const float ss = s * s, cc = c * c, sc = s * c;
  rotatedInertia[0] = o0 * ss + o1 * cc;
  rotatedInertia[1] = (o0 - o1) * sc;
  rotatedInertia[2] = (o0 - o1) * sc;
  rotatedInertia[3] = o0 * cc + o1 * ss;
}

void CPhysicObject2D::free() {
  outline.Free();
  segmentIndex = -1;
  segmentNode = nullptr;
}

CPhysic2D::CPhysic2D() {
  memset(joints, 0, sizeof(joints));
  for (int g = 0; g < PHYSIC2D_GROUPS; g++)
    for (int j = 0; j < PHYSIC2D_GROUP_JOINTS; j++) joints[g][j].limit = -1.0f;
  memset(jointCount, 0, sizeof(jointCount));
  memset(contactX, 0, sizeof(contactX));
  memset(contactY, 0, sizeof(contactY));
  memset(normalX, 0, sizeof(normalX));
  memset(normalY, 0, sizeof(normalY));
  memset(contactOther, 0, sizeof(contactOther));
  memset(contactDepth, 0, sizeof(contactDepth));
  memset(rowsBuilt, 0, sizeof(rowsBuilt));
  memset(restingBefore, 0, sizeof(restingBefore));
  touchListed = 0;
  for (int i = 0; i < PHYSIC2D_BODIES; i++) dynamics[i] = statics[i] = nullptr;
  gravity = 0;
  epsilon = 0.00001f;
  contactCount = 0;
  subStepCount = 0;
  dynamicCount = staticCount = 0;
  linearRest = angularRest = 0.001f;
  groupsInUse = 0;
  currentGroup = 0;
  allPairs = 0;
  gridOn = 0;
  gridX0 = gridY0 = 0;
  gridPerStep = 1;
  gridReach = 0;
  gridW = gridH = 1;
  memset(gridStart, 0, sizeof(gridStart));
  memset(gridCellOf, 0, sizeof(gridCellOf));
  memset(gridAt, 0, sizeof(gridAt));
  memset(gridEntry, 0, sizeof(gridEntry));
  memset(gridStray, 0, sizeof(gridStray));
  gridStrays = 0;
  memset(gridStrayed, 0, sizeof(gridStrayed));
  memset(gridMask, 0, sizeof(gridMask));
}

void CPhysic2D::free() {
  contactCount = 0;
  warmImpulses.clear();
  touchListed = 0;
  dynamicCount = staticCount = 0;
  for (int g = 0; g < PHYSIC2D_GROUPS; g++) jointCount[g] = 0;
  groupsInUse = 0;
  for (int i = 0; i < PHYSIC2D_BODIES; i++) {
    delete dynamics[i];
    dynamics[i] = nullptr;
    delete statics[i];
    statics[i] = nullptr;
  }
}

void CPhysic2D::swap(CPhysic2D& o) {
  using std::swap;
  swap(gravity, o.gravity);
  swap(epsilon, o.epsilon);
  swap(contactX, o.contactX);
  swap(contactY, o.contactY);
  swap(normalX, o.normalX);
  swap(normalY, o.normalY);
  swap(contactOther, o.contactOther);
  swap(contactDepth, o.contactDepth);
  swap(contactCount, o.contactCount);
  swap(subStepCount, o.subStepCount);
  swap(dynamics, o.dynamics);
  swap(statics, o.statics);
  swap(dynamicCount, o.dynamicCount);
  swap(staticCount, o.staticCount);
  swap(linearRest, o.linearRest);
  swap(angularRest, o.angularRest);
  swap(joints, o.joints);
  swap(jointCount, o.jointCount);
  swap(groupsInUse, o.groupsInUse);
  swap(currentGroup, o.currentGroup);
  swap(allPairs, o.allPairs);
  swap(contactRows, o.contactRows);
  swap(warmImpulses, o.warmImpulses);
  swap(warmNext, o.warmNext);
  swap(rowsBuilt, o.rowsBuilt);
  swap(restingBefore, o.restingBefore);
  swap(touchOthers, o.touchOthers);
  swap(touchStart, o.touchStart);
  swap(touchListed, o.touchListed);
  swap(solverBodies, o.solverBodies);
  swap(gridOn, o.gridOn);
  swap(gridX0, o.gridX0);
  swap(gridY0, o.gridY0);
  swap(gridPerStep, o.gridPerStep);
  swap(gridReach, o.gridReach);
  swap(gridW, o.gridW);
  swap(gridH, o.gridH);
  swap(gridStart, o.gridStart);
  swap(gridCellOf, o.gridCellOf);
  swap(gridAt, o.gridAt);
  swap(gridEntry, o.gridEntry);
  swap(gridStray, o.gridStray);
  swap(gridStrays, o.gridStrays);
  swap(gridStrayed, o.gridStrayed);
  swap(gridMask, o.gridMask);
}

void CPhysic2D::Reset() {
  free();
  gravity = 0;
  epsilon = 0.00001f;
  subStepCount = 0;
  linearRest = angularRest = 0.001f;
  currentGroup = 0;
}

void CPhysic2D::reset() {
  for (int i = 0; i < dynamicCount; i++) {
    CPhysicObject2D* b = dynamics[i];
    if (!b) continue;
    b->acceleration.x = b->acceleration.y = 0;
    b->torque = 0;
    b->angularVelocity = 0;
  }
}

CPhysicObject2D* CPhysic2D::addStatic() {
  if (staticCount < 0 || staticCount >= PHYSIC2D_BODIES) return nullptr;
  CPhysicObject2D* b = new (std::nothrow) CPhysicObject2D;
  if (!b) return nullptr;
  b->kind = PHYSIC2D_STATIC;
  b->staticMarker = 1;
  b->identifier = staticCount;
  statics[staticCount++] = b;
  return b;
}

CPhysicObject2D* CPhysic2D::addDynamic() {
  if (dynamicCount < 0 || dynamicCount >= PHYSIC2D_BODIES) return nullptr;
  CPhysicObject2D* b = new (std::nothrow) CPhysicObject2D;
  if (!b) return nullptr;
  b->kind = PHYSIC2D_DYNAMIC;
  b->acceleration.y = -gravity;
  b->mass = 0.1f;
  b->identifier = ~dynamicCount;
  dynamics[dynamicCount++] = b;
  return b;
}

CPhysicObject2D* CPhysic2D::addDynamicBall(float r) {
  CPhysicObject2D* b = addDynamic();
  if (!b) return nullptr;
  b->shape = PHYSIC2D_BALL;
  b->radius = r;
  return b;
}

void CPhysic2D::delStatic(int slot) {
  if (slot < 0 || slot >= staticCount || staticCount > PHYSIC2D_BODIES) return;
  CPhysicObject2D* gone = statics[slot];
  removeJointsOf(gone);
  warmImpulses.clear();  // its keys name slots
  touchListed = 0;
  delete gone;
  for (int i = slot; i < staticCount - 1; i++) {
    statics[i] = statics[i + 1];
    if (statics[i]) statics[i]->identifier = i;
  }
  statics[--staticCount] = nullptr;
}

void CPhysic2D::delDynamic(int slot) {
  if (slot < 0 || slot >= dynamicCount || dynamicCount > PHYSIC2D_BODIES) return;
  CPhysicObject2D* gone = dynamics[slot];
  removeJointsOf(gone);
  warmImpulses.clear();
  touchListed = 0;
  delete gone;
  for (int i = slot; i < dynamicCount - 1; i++) {
    dynamics[i] = dynamics[i + 1];
    if (dynamics[i]) dynamics[i]->identifier = ~i;
  }
  dynamics[--dynamicCount] = nullptr;
}

bool CPhysic2D::ownsBody(const CPhysicObject2D* body) const {
  if (!body) return false;
  for (int i = 0; i < dynamicCount && i < PHYSIC2D_BODIES; i++)
    if (dynamics[i] == body) return true;
  for (int i = 0; i < staticCount && i < PHYSIC2D_BODIES; i++)
    if (statics[i] == body) return true;
  return false;
}

void CPhysic2D::removeJoint(int group, int index) {
  const int n = jointCount[group];
  for (int j = index; j < n - 1; j++) joints[group][j] = joints[group][j + 1];
  jointCount[group] = n - 1;
}

void CPhysic2D::removeJointsOf(const CPhysicObject2D* body) {
  if (!body) return;
  for (int g = 0; g < PHYSIC2D_GROUPS; g++) {
    int j = 0;
    while (j < jointCount[g]) {
      const CPhysicJoint2D& jt = joints[g][j];
      if (jt.bodyA == body || jt.bodyB == body) removeJoint(g, j);
      else j++;
    }
  }
}

int CPhysic2D::addBodyJoint(CPhysicObject2D* a, CPhysicObject2D* b, float x, float y, int kind,
                            float stiffness, float limit) {
  const int g = currentGroup;
  if (g < 0 || g >= PHYSIC2D_GROUPS) return -1;
  if (jointCount[g] < 0 || jointCount[g] >= PHYSIC2D_GROUP_JOINTS) return -1;
  if (!ownsBody(a) || (kind != JOINT2D_FIXED && !ownsBody(b))) return -1;
  if (g >= groupsInUse) groupsInUse = g + 1;
  a->inJoint = 1;
  if (kind != JOINT2D_FIXED) b->inJoint = 1;
  CPhysicJoint2D& jt = joints[g][jointCount[g]];
  jt.fixed = kind == JOINT2D_FIXED;
  jt.spring = kind == JOINT2D_SPRING;
  jt.pivot = kind == JOINT2D_PIVOT;
  jt.bodyA = a;
  jt.bodyB = kind == JOINT2D_FIXED ? nullptr : b;
  jt.limit = limit;
  getRelativeVector(x, y, a->position.x, a->position.y, a->angle, &jt.anchorA.x, &jt.anchorA.y);
  if (kind == JOINT2D_FIXED) {
    jt.fixedPoint.x = x, jt.fixedPoint.y = y;
  } else {
    getRelativeVector(x, y, b->position.x, b->position.y, b->angle, &jt.anchorB.x, &jt.anchorB.y);
  }
  if (kind == JOINT2D_SPRING) {
    jt.stiffness = stiffness;
    jt.stretch = 0;
    jt.restLength = PhysicLength(
        CVector{a->position.x - b->position.x, a->position.y - b->position.y, 0});
  }
  a->jointGroup = g;
  if (kind != JOINT2D_FIXED) b->jointGroup = g;
  return jointCount[g]++;
}

int CPhysic2D::addJointFixe(CPhysicObject2D* a, float x, float y) {
  return addBodyJoint(a, nullptr, x, y, JOINT2D_FIXED, 0, -1.0f);
}
int CPhysic2D::addJointFixe(CPhysicObject2D* a, float x, float y, float limit) {
  return addBodyJoint(a, nullptr, x, y, JOINT2D_FIXED, 0, limit);
}
int CPhysic2D::addJoint(CPhysicObject2D* a, CPhysicObject2D* b, float x, float y) {
  return addBodyJoint(a, b, x, y, JOINT2D_LINK, 0, -1.0f);
}
int CPhysic2D::addJoint(CPhysicObject2D* a, CPhysicObject2D* b, float x, float y, float limit) {
  return addBodyJoint(a, b, x, y, JOINT2D_LINK, 0, limit);
}
int CPhysic2D::addPivot(CPhysicObject2D* a, CPhysicObject2D* b, float x, float y) {
  return addBodyJoint(a, b, x, y, JOINT2D_PIVOT, 0, -1.0f);
}
int CPhysic2D::addPivot(CPhysicObject2D* a, CPhysicObject2D* b, float x, float y, float limit) {
  return addBodyJoint(a, b, x, y, JOINT2D_PIVOT, 0, limit);
}
int CPhysic2D::addSpring(CPhysicObject2D* a, CPhysicObject2D* b, float x, float y,
                         float stiffness) {
  return addBodyJoint(a, b, x, y, JOINT2D_SPRING, stiffness, -1.0f);
}
int CPhysic2D::addSpring(CPhysicObject2D* a, CPhysicObject2D* b, float x, float y,
                         float stiffness, float limit) {
  return addBodyJoint(a, b, x, y, JOINT2D_SPRING, stiffness, limit);
}

void CPhysic2D::delJoint(CPhysicObject2D* a) {
  const int g = currentGroup;
  if (g < 0 || g >= PHYSIC2D_GROUPS) return;
  for (int j = 0; j < jointCount[g]; j++)
    if (joints[g][j].bodyA == a && !joints[g][j].bodyB) {
      removeJoint(g, j);
      return;
    }
}

void CPhysic2D::delJoint(CPhysicObject2D* a, CPhysicObject2D* b) {
  const int g = currentGroup;
  if (g < 0 || g >= PHYSIC2D_GROUPS) return;
  for (int j = 0; j < jointCount[g]; j++)
    if (joints[g][j].bodyA == a && joints[g][j].bodyB == b) {
      removeJoint(g, j);
      return;
    }
}

void CPhysic2D::delJoint(int index) {
  const int g = currentGroup;
  if (g < 0 || g >= PHYSIC2D_GROUPS) return;
  if (index < 0 || index >= jointCount[g]) return;
  removeJoint(g, index);
}

void CPhysic2D::getRelativeVector(float x, float y, float cx, float cy, float angle, float* ox,
                                  float* oy) const {
  const float dx = x - cx, dy = y - cy;
  const float c = cosf(angle), s = sinf(angle);
  *ox = c * dx - s * dy;
  *oy = s * dx + c * dy;
}

void CPhysic2D::calculate() {
  for (int i = 0; i < staticCount && i < PHYSIC2D_BODIES; i++)
    if (statics[i]) statics[i]->calculate();
  for (int i = 0; i < dynamicCount && i < PHYSIC2D_BODIES; i++)
    if (dynamics[i]) dynamics[i]->calculate();
}
