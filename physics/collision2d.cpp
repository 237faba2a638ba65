// Contacts of the 2D world: the pair test and its shape tests, which fill the
// world's contact table, and the response, clipping and push-out passes that end
// every sub-step.
#include <math.h>  // Required for: sqrtf(), isfinite(), fabsf()

#include <stdint.h>  // Required for: uint64_t

#include <algorithm>  // Required for: std::min(), std::max()

#include "mesh/object/physicobject.h"  // Required for: PhysicLength()
#include "physics/physic2d.h"

namespace {

inline float length2d(float x, float y) { return PhysicLength(CVector{x, y, 0}); }

// length2d(dx, dy) >= s for certain, from the squares alone: beyond a band of
// 2^-20 about s * s they decide as the rounded root would.
inline bool surelyApart(float dx, float dy, float s) {
  const float n2 = dx * dx + dy * dy;
  return (n2 >= s * s * (1 + 0x1p-20f)) & (s > 1e-18f) & (s < 1e18f);
}

// length2d(dx, dy) >= s, mostly without the square root.
inline bool atLeast(float dx, float dy, float s) {
  if (surelyApart(dx, dy, s)) return true;
  const float n2 = dx * dx + dy * dy;
  if ((n2 <= s * s * (1 - 0x1p-20f)) & (s > 1e-18f) & (s < 1e18f)) return false;
  return length2d(dx, dy) >= s;
}

// (x, y) scaled to unit length; a zero vector stays zero.
inline void unit2d(float* x, float* y) {
  CVector v{*x, *y, 0};
  PhysicNormalise(v);
  *x = v.x, *y = v.y;
}

inline void pointVelocity(const CPhysicObject2D* b, float rx, float ry, float* ux, float* uy) {
  b->pointVelocity(rx, ry, ux, uy);
}

inline void wake(CPhysicObject2D* b) {
  b->resting = 0;
  b->wakeCounter = 1;
  b->slowTime = 0;
}

// Crossing of a's world ends with b's, as CSeg2D::intersection gives it, for
// segments whose boxes meet.
bool crossing(const CSeg2D& a, const CSeg2D& b, float* px, float* py, float* nx, float* ny, float* depth) {
  const float a1x = a.worldStartX, a1y = a.worldStartY, a2x = a.worldEndX, a2y = a.worldEndY;
  const float b1x = b.worldStartX, b1y = b.worldStartY, b2x = b.worldEndX, b2y = b.worldEndY;
  const float la = length2d(a2x - a1x, a2y - a1y);
  const float lb = length2d(b2x - b1x, b2y - b1y);
  if (!(la > 0) || !(lb > 0)) return false;
  const float nax = (a1y - a2y) / la, nay = (a2x - a1x) / la;
  const float tden = nax * (b2x - b1x) + nay * (b2y - b1y);
  if (tden == 0) return false;
  const float t = (nax * (a1x - b1x) + nay * (a1y - b1y)) / tden;
  if (!(t >= 0 && t <= 1)) return false;
  const float nbx = (b1y - b2y) / lb, nby = (b2x - b1x) / lb;
  const float sden = nbx * (a1x - a2x) + nby * (a1y - a2y);
  if (sden == 0) return false;
  const float d1 = nbx * (a1x - b1x) + nby * (a1y - b1y);
  const float s = d1 / sden;
  if (!(s >= 0 && s <= 1)) return false;
  const float d2 = nbx * (a2x - b1x) + nby * (a2y - b1y);
  *px = a1x + s * (a2x - a1x);
  *py = a1y + s * (a2y - a1y);
  *nx = nbx;
  *ny = nby;
  const float e1 = _f_abs(d1), e2 = _f_abs(d2);
  *depth = e1 > e2 ? e1 : e2;
  return true;
}

// Boxes (lo, hi) and (otherLo, otherHi) apart by more than slack.
inline bool apart(const CVector2& lo, const CVector2& hi, const CVector2& otherLo, const CVector2& otherHi,
                  float slack) {
  return (hi.x + slack < otherLo.x) | (otherHi.x + slack < lo.x) | (hi.y + slack < otherLo.y) |
         (otherHi.y + slack < lo.y);
}

// Calls fn(ia, ib, g, h, px, py, hx, hy) for every crossing of a's segment
// ia (g) with b's segment ib (h): the point, and h's left-hand unit normal.
template <typename Fn>
void eachCrossing(const CPhysicObject2D* a, const CPhysicObject2D* b, Fn fn) {
  int ia = -1;
  for (const CElement<CSeg2D>* ea = a->outline.First; ea; ea = ea->next) {
    const CSeg2D& g = ea->data;
    ia++;
    const CVector2 lo{{g.worldMinX}, {g.worldMinY}}, hi{{g.worldMaxX}, {g.worldMaxY}};
    if (apart(lo, hi, b->worldBoxMin, b->worldBoxMax, (g.worldSize + b->worldSizeMax) * 1e-5f)) continue;
    int ib = -1;
    for (const CElement<CSeg2D>* eb = b->outline.First; eb; eb = eb->next) {
      const CSeg2D& h = eb->data;
      ib++;
      if (apart(lo, hi, {{h.worldMinX}, {h.worldMinY}}, {{h.worldMaxX}, {h.worldMaxY}},
                (g.worldSize + h.worldSize) * 1e-5f))
        continue;
      float px, py, hx, hy, depth;
      if (crossing(g, h, &px, &py, &hx, &hy, &depth)) fn(ia, ib, g, h, px, py, hx, hy, depth);
    }
  }
}

// At a crossing of a's segment g with b's segment h (normal (hx, hy)): the
// lesser of g's end behind h (out along h's normal) and h's end behind g (out
// against g's normal), and the unit direction that moves a out by it.
float crossingDepth(const CSeg2D& g, const CSeg2D& h, float hx, float hy, float* nx, float* ny) {
  const float behindA = -std::min(hx * (g.worldStartX - h.worldStartX) + hy * (g.worldStartY - h.worldStartY),
                                  hx * (g.worldEndX - h.worldStartX) + hy * (g.worldEndY - h.worldStartY));
  const float la = length2d(g.worldEndX - g.worldStartX, g.worldEndY - g.worldStartY);
  const float gx = (g.worldStartY - g.worldEndY) / la, gy = (g.worldEndX - g.worldStartX) / la;
  const float behindB = -std::min(gx * (h.worldStartX - g.worldStartX) + gy * (h.worldStartY - g.worldStartY),
                                  gx * (h.worldEndX - g.worldStartX) + gy * (h.worldEndY - g.worldStartY));
  const bool alongB = behindA <= behindB;
  *nx = alongB ? hx : -gx, *ny = alongB ? hy : -gy;
  return alongB ? behindA : behindB;
}

}  // namespace

bool CSeg2D::intersection(const CSeg2D* other, float* px, float* py, float* nx, float* ny,
                          float* depth) const {
  const float a1x = worldStartX, a1y = worldStartY, a2x = worldEndX, a2y = worldEndY;
  const float b1x = other->worldStartX, b1y = other->worldStartY;
  const float b2x = other->worldEndX, b2y = other->worldEndY;
  // Segments whose boxes are apart (by more than rounding) cannot cross.
  const float slack = (fabsf(a1x) + fabsf(a1y) + fabsf(a2x) + fabsf(a2y) + fabsf(b1x) +
                       fabsf(b1y) + fabsf(b2x) + fabsf(b2y)) * 1e-5f;
  if (std::max(a1x, a2x) + slack < std::min(b1x, b2x) ||
      std::max(b1x, b2x) + slack < std::min(a1x, a2x) ||
      std::max(a1y, a2y) + slack < std::min(b1y, b2y) ||
      std::max(b1y, b2y) + slack < std::min(a1y, a2y))
    return false;
  return crossing(*this, *other, px, py, nx, ny, depth);
}

void CPhysic2D::appendContact(float px, float py, float nx, float ny, int other, float depth) {
  if (contactCount < 0 || contactCount >= PHYSIC2D_CONTACTS) return;  // past the table: dropped
  const int k = contactCount++;
  contactX[k] = px, contactY[k] = py;
  normalX[k] = nx, normalY[k] = ny;
  contactOther[k] = other;
  contactDepth[k] = depth;
}

bool CPhysic2D::collisionballball(CPhysicObject2D* a, CPhysicObject2D* b) {
  float dx = b->position.x - a->position.x, dy = b->position.y - a->position.y;
  if (atLeast(dx, dy, a->radius + b->radius)) return false;
  const float L = length2d(dx, dy);
  if (!(L > 0)) return false;  // coincident centres: no direction to push along
  dx /= L, dy /= L;
  appendContact(a->position.x + a->radius * dx, a->position.y + a->radius * dy, -dx, -dy,
                b->identifier, a->radius + b->radius - L);
  return true;
}

// The circle of ball against the segments of outlineBody; normals point from the
// contact to the centre (side 1) or away from it (side -1).
bool CPhysic2D::ballAgainstOutline(CPhysicObject2D* ball, CPhysicObject2D* outlineBody, int other,
                                   float side) {
  const float cx = ball->position.x, cy = ball->position.y, r = ball->radius;
  const float centre = fabsf(cx) + fabsf(cy);
  // Beyond the reach of the segment of largest size from the outline's box, no
  // segment's box is within its own reach.
  const float reachAll = fabsf(r) * 1.0001f + (centre + outlineBody->worldSizeMax) * 1e-5f;
  if ((outlineBody->worldBoxMin.x - reachAll > cx) | (outlineBody->worldBoxMax.x + reachAll < cx) |
      (outlineBody->worldBoxMin.y - reachAll > cy) | (outlineBody->worldBoxMax.y + reachAll < cy))
    return false;
  bool any = false;
  for (CElement<CSeg2D>* e = outlineBody->outline.First; e; e = e->next) {
    const CSeg2D& g = e->data;
    // A segment whose box is farther than the radius (and rounding) is not met.
    const float reach = fabsf(r) * 1.0001f + (centre + g.worldSize) * 1e-5f;
    if ((g.worldMinX - reach > cx) | (g.worldMaxX + reach < cx) | (g.worldMinY - reach > cy) |
        (g.worldMaxY + reach < cy))
      continue;
    const float dx = g.worldEndX - g.worldStartX, dy = g.worldEndY - g.worldStartY;
    const float ex = g.worldStartX - cx, ey = g.worldStartY - cy;
    const float qa = dx * dx + dy * dy;
    if (!(qa > 0)) continue;  // a point is no segment
    const float qb = 2 * (dx * ex + dy * ey);
    const float qc = ex * ex + ey * ey - r * r;
    const float disc = qb * qb - 4 * qa * qc;
    if (!(disc >= 0)) continue;
    const float q = sqrtf(disc);
    const float roots[2] = {(q - qb) / (2 * qa), -(q + qb) / (2 * qa)};
    for (int k = 0; k < 2; k++) {
      const float t = roots[k];
      if (!(t >= 0 && t <= 1)) continue;
      const float px = g.worldStartX + t * dx, py = g.worldStartY + t * dy;
      float nx = side * (cx - px), ny = side * (cy - py);
      unit2d(&nx, &ny);
      appendContact(px, py, nx, ny, other, 0);
      any = true;
    }
  }
  return any;
}

bool CPhysic2D::collisionballa(CPhysicObject2D* a, CPhysicObject2D* b) {
  return ballAgainstOutline(a, b, b->identifier, 1.0f);
}

bool CPhysic2D::collisionballb(CPhysicObject2D* a, CPhysicObject2D* b) {
  return ballAgainstOutline(b, a, b->identifier, -1.0f);
}

bool CPhysic2D::collision(CPhysicObject2D* a, CPhysicObject2D* b) {
  if (!a || !b) return false;
  if (atLeast(a->position.x - b->position.x, a->position.y - b->position.y, a->radius + b->radius))
    return false;
  const bool ballA = a->shape == PHYSIC2D_BALL, ballB = b->shape == PHYSIC2D_BALL;
  if (ballA && ballB) return collisionballball(a, b);
  if (ballA) return collisionballa(a, b);
  if (ballB) return collisionballb(a, b);
  // Segments whose boxes are apart by more than rounding cannot cross (the
  // slack of intersection, from the sizes calculate() keeps); nor can the
  // segments of outlines, or a segment and an outline, apart by more than any
  // pair's slack.
  if (apart(a->worldBoxMin, a->worldBoxMax, b->worldBoxMin, b->worldBoxMax,
            (a->worldSizeMax + b->worldSizeMax) * 1e-5f))
    return false;
  bool any = false;
  eachCrossing(a, b, [&](int, int, const CSeg2D&, const CSeg2D&, float px, float py, float nx, float ny, float depth) {
    appendContact(px, py, nx, ny, b->identifier, depth);
    any = true;
  });
  return any;
}

// The grid over the dynamic bodies' positions, or none (every pair tested) for
// few bodies or a position or radius that is not finite.
void CPhysic2D::gridBuild() {
  gridOn = 0;
  if (allPairs || dynamicCount < 16 || dynamicCount > PHYSIC2D_BODIES) return;
  float minx = 0, miny = 0, maxx = 0, maxy = 0, rmax = 0;
  bool first = true;
  for (int i = 0; i < dynamicCount; i++) {
    const CPhysicObject2D* b = dynamics[i];
    if (!b) continue;
    if (!isfinite(b->position.x) || !isfinite(b->position.y) || !isfinite(b->radius)) return;
    if (b->radius > rmax) rmax = b->radius;
    if (first) {
      minx = maxx = b->position.x, miny = maxy = b->position.y;
      first = false;
      continue;
    }
    minx = std::min(minx, b->position.x), maxx = std::max(maxx, b->position.x);
    miny = std::min(miny, b->position.y), maxy = std::max(maxy, b->position.y);
  }
  const float extent = std::max(maxx - minx, maxy - miny);
  float step = std::max(rmax, extent / (PHYSIC2D_GRID - 1));
  if (!isfinite(step) || !isfinite(extent)) return;
  if (!(step > 0)) step = 1;
  gridPerStep = 1 / step;
  gridReach = rmax;
  gridX0 = minx, gridY0 = miny;
  gridW = std::min((int)((maxx - minx) / step) + 1, (int)PHYSIC2D_GRID);
  gridH = std::min((int)((maxy - miny) / step) + 1, (int)PHYSIC2D_GRID);
  // Counting sort by cell, each cell's bodies in slot order.
  const int cells = gridW * gridH;
  for (int c = 0; c <= cells; c++) gridStart[c] = 0;
  for (int i = 0; i < dynamicCount; i++) {
    gridCellOf[i] = -1;
    gridStrayed[i] = 0;
    if (!dynamics[i]) continue;
    gridCellOf[i] = gridRow(dynamics[i]->position.y) * gridW + gridColumn(dynamics[i]->position.x);
    gridStart[gridCellOf[i] + 1]++;
  }
  for (int c = 0; c < cells; c++) gridStart[c + 1] += gridStart[c];
  for (int i = 0; i < dynamicCount; i++) {
    if (gridCellOf[i] < 0) continue;
    const int at = gridStart[gridCellOf[i]]++;
    gridEntry[at] = {dynamics[i]->position.x, dynamics[i]->position.y, dynamics[i]->radius, i};
    gridAt[i] = at;
  }
  for (int c = cells; c > 0; c--) gridStart[c] = gridStart[c - 1];
  gridStart[0] = 0;
  gridStrays = 0;
  gridOn = 1;
}

// A position's column and row, clamped to the grid: any order-keeping map
// serves, as a body is filed and looked for through the same one.
int CPhysic2D::gridColumn(float x) const {
  const float f = (x - gridX0) * gridPerStep;
  return !(f >= 0) ? 0 : f >= (float)gridW ? gridW - 1 : (int)f;
}

int CPhysic2D::gridRow(float y) const {
  const float f = (y - gridY0) * gridPerStep;
  return !(f >= 0) ? 0 : f >= (float)gridH ? gridH - 1 : (int)f;
}

// Keeps a body that has moved findable: its entry takes the new position, and
// outside its filed cell it is listed with the strays, which every query tests.
void CPhysic2D::gridMove(int slot) {
  if (!gridOn) return;
  const CPhysicObject2D* b = dynamics[slot];
  if (!isfinite(b->position.x) || !isfinite(b->position.y)) {
    gridOn = 0;  // every pair is a candidate for such a body
    return;
  }
  GridEntry& e = gridEntry[gridAt[slot]];
  e.x = b->position.x, e.y = b->position.y;
  if (gridStrayed[slot] || gridRow(e.y) * gridW + gridColumn(e.x) == gridCellOf[slot]) return;
  gridStrayed[slot] = 1;
  gridStray[gridStrays++] = slot;
}

// Marks in gridMask the dynamic slots near enough to body for its length test
// to pass; false when body's own position or radius asks for every slot.
bool CPhysic2D::gridCandidates(const CPhysicObject2D* body) {
  const float x = body->position.x, y = body->position.y;
  const float rb = std::max(body->radius, 0.0f);
  if (!isfinite(x) || !isfinite(y) || !isfinite(body->radius)) return false;
  // Rounding slack: a pair whose length test passes is always inside the range.
  const float slack = (fabsf(x) + fabsf(y)) * 1e-6f + 1e-30f;
  const float reach = (rb + gridReach) * 1.0001f + slack;
  const int x0 = gridColumn(x - reach), x1 = gridColumn(x + reach);
  const int y0 = gridRow(y - reach), y1 = gridRow(y + reach);
  for (int k = 0; k < PHYSIC2D_BODIES / 64; k++) gridMask[k] = 0;
  // Only the pairs that the length test surely fails are left out, and without
  // branches: which entries pass is as good as random.
  auto test = [&](const GridEntry& e) {
    const bool near = !surelyApart(x - e.x, y - e.y, body->radius + e.r);
    gridMask[e.slot >> 6] |= (unsigned long long)near << (e.slot & 63);
  };
  for (int cy = y0; cy <= y1; cy++)
    for (int at = gridStart[cy * gridW + x0], end = gridStart[cy * gridW + x1 + 1]; at < end; at++)
      test(gridEntry[at]);
  for (int k = 0; k < gridStrays; k++) test(gridEntry[gridAt[gridStray[k]]]);
  return true;
}

// Empties the contact table and tests body (in dynamic slot) against every static,
// then every dynamic body it may touch. *staticContacts gets the contact count
// after the statics.
bool CPhysic2D::testOthers(CPhysicObject2D* body, int slot, bool markHits, int* staticContacts) {
  contactCount = 0;
  bool any = false;
  auto test = [&](CPhysicObject2D* o) { return collision(body, o); };
  for (int i = 0; i < staticCount; i++) {
    if (test(statics[i])) {
      any = true;
      if (markHits) body->hitStatic = 1;
    }
  }
  *staticContacts = contactCount;
  const bool near = gridOn && gridCandidates(body);
  for (int i = 0; i < dynamicCount; i++) {
    if (near) {  // the next marked slot
      int k = i >> 6;
      uint64_t m = k < PHYSIC2D_BODIES / 64 ? gridMask[k] & (~0ull << (i & 63)) : 0;
      while (!m && ++k < PHYSIC2D_BODIES / 64) m = gridMask[k];
      if (!m) break;
      i = (k << 6) + __builtin_ctzll(m);
      if (i >= dynamicCount) break;
    }
    CPhysicObject2D* o = dynamics[i];
    if (i == slot || !o) continue;
    if (o->collisionOff != 0 && o->jointGroup == body->jointGroup) continue;
    if (test(o)) {
      any = true;
      if (markHits) body->hitDynamic = 1;
    }
  }
  return any;
}

// Below this approach speed a contact does not bounce.
static const float kBounceThreshold = 0.5f;
// Sweeps over one body's contacts.
static const int kContactSweeps = 6;

namespace {

// Nearest point of segment g (world ends) to (cx, cy) and its distance.
float nearestOnSegment(const CSeg2D& g, float cx, float cy, float* qx, float* qy) {
  const float dx = g.worldEndX - g.worldStartX, dy = g.worldEndY - g.worldStartY;
  const float qa = dx * dx + dy * dy;
  float t = qa > 0 ? ((cx - g.worldStartX) * dx + (cy - g.worldStartY) * dy) / qa : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  *qx = g.worldStartX + t * dx, *qy = g.worldStartY + t * dy;
  return length2d(cx - *qx, cy - *qy);
}

// The velocity of B's contact point less the other moving body's.
inline void relativeVelocity(const CPhysicObject2D* B, const CPhysicObject2D* O, float rx, float ry, float ox,
                             float oy, float* ux, float* uy) {
  pointVelocity(B, rx, ry, ux, uy);
  if (!O) return;
  float vx, vy;
  pointVelocity(O, ox, oy, &vx, &vy);
  *ux -= vx, *uy -= vy;
}

}  // namespace

// One contact of B at world point (px, py), normal (nx, ny) pointing at B.
void CPhysic2D::addRow(CPhysicObject2D* B, CPhysicObject2D* O, float px, float py, float nx, float ny,
                       float restitution, float friction, unsigned long long key) {
  ContactRow r;
  r.B = B, r.O = O;
  r.rx = px - B->position.x, r.ry = py - B->position.y;
  r.ox = O ? px - O->position.x : 0, r.oy = O ? py - O->position.y : 0;
  r.nx = nx, r.ny = ny;
  r.f = friction;
  r.key = key;
  const float tx = -ny, ty = nx;
  const float bn = r.ry * nx - r.rx * ny, bt = r.ry * tx - r.rx * ty;
  float dn = B->massFactor + B->rotatedInertia[0] * bn * bn, dt = B->massFactor + B->rotatedInertia[0] * bt * bt;
  if (O) {
    const float on = r.oy * nx - r.ox * ny, ot = r.oy * tx - r.ox * ty;
    dn += O->massFactor + O->rotatedInertia[0] * on * on;
    dt += O->massFactor + O->rotatedInertia[0] * ot * ot;
  }
  if (!(dn > 0) || !isfinite(dn) || !(dt > 0) || !isfinite(dt)) return;
  r.kn = 1 / dn, r.kt = 1 / dt;
  float ux, uy;
  relativeVelocity(B, O, r.rx, r.ry, r.ox, r.oy, &ux, &uy);
  const float vn = ux * nx + uy * ny;
  const float C = restitution < 0 ? 0 : restitution > 1 ? 1 : restitution;
  r.target = vn < -kBounceThreshold ? -C * vn : 0;
  r.jn = r.jt = 0;
  if (!isfinite(r.rx) || !isfinite(r.ry) || !isfinite(r.ox) || !isfinite(r.oy) || !isfinite(r.target)) return;
  contactRows.push_back(r);
}

// The rows of B's contacts in the table testOthers() filled: one per contact
// of two outlines or two balls, one per touched segment (at its nearest point)
// of a ball and an outline. A pair of moving bodies is answered once, from
// the body whose rows came first.
void CPhysic2D::addRows(CPhysicObject2D* B, int slot) {
  const float wakeSpeed = PHYSIC2D_WAKE_FACTOR * linearRest;
  for (int c = 0; c < contactCount; c++) {
    const int other = contactOther[c];
    if (c > 0 && contactOther[c - 1] == other) continue;  // a pair's contacts are consecutive
    int end = c + 1;
    while (end < contactCount && contactOther[end] == other) end++;
    CPhysicObject2D* O;
    float C, f;
    if (other >= 0) {
      if (other >= staticCount || !(O = statics[other])) continue;
      C = O->restitution + B->elasticity;
    } else {
      const int os = ~other;
      if (os >= dynamicCount || !(O = dynamics[os])) continue;
      // Answered by O's rows already, unless this body was resting then.
      if (O->movable() && !O->resting && rowsBuilt[os] && !restingBefore[slot]) continue;
      C = O->restitution + B->elasticity + O->elasticity;
    }
    f = O->friction;
    CPhysicObject2D* M = other < 0 && O->movable() ? O : nullptr;  // the other body, when it can move
    // A resting body wakes when a body comes at it faster than the wake speed;
    // otherwise it is a wall.
    if (M && M->resting) {
      for (int k = c; k < end; k++) {
        float ux, uy;
        relativeVelocity(B, M, contactX[k] - B->position.x, contactY[k] - B->position.y, contactX[k] - M->position.x,
                         contactY[k] - M->position.y, &ux, &uy);
        if (ux * normalX[k] + uy * normalY[k] < -wakeSpeed) {
          wake(M);
          break;
        }
      }
    }
    if (M && M->resting) M = nullptr;
    const unsigned long long pair =
        ((unsigned long long)slot << 44) | ((unsigned long long)(other >= 0 ? other : PHYSIC2D_BODIES + ~other) << 32);
    const bool ballB = B->shape == PHYSIC2D_BALL, ballO = O->shape == PHYSIC2D_BALL;
    if (ballB != ballO) {
      const CPhysicObject2D* ball = ballB ? B : O;
      const CPhysicObject2D* outlined = ballB ? O : B;
      const float cx = ball->position.x, cy = ball->position.y, r = ball->radius;
      unsigned int s = 0;
      for (const CElement<CSeg2D>* e = outlined->outline.First; e; e = e->next, s++) {
        float qx, qy;
        const float d = nearestOnSegment(e->data, cx, cy, &qx, &qy);
        if (!(d < r) || !(d > 0)) continue;
        const float sign = ballB ? 1.0f : -1.0f;
        addRow(B, M, qx, qy, sign * (cx - qx) / d, sign * (cy - qy) / d, C, f, pair | s);
      }
      continue;
    }
    if (ballB) {
      addRow(B, M, contactX[c], contactY[c], normalX[c], normalY[c], C, f, pair);
      continue;
    }
    // Two outlines: each crossing pushes along the lesser way out.
    eachCrossing(B, O, [&](int ia, int ib, const CSeg2D& g, const CSeg2D& h, float px, float py, float hx, float hy,
                           float) {
      float nx, ny;
      crossingDepth(g, h, hx, hy, &nx, &ny);
      addRow(B, M, px, py, nx, ny, C, f, pair | (((unsigned long long)ia & 0xFFFF) << 16) | ((unsigned)ib & 0xFFFF));
    });
  }
}

// The contacts of every moving body answered together: accumulated normal
// impulses clamped at 0 or more, friction within friction x normal impulse,
// started from the impulses the same contacts ended the last sub-step with.
void CPhysic2D::respond(float h) {
  (void)h;
  gridBuild();
  contactRows.clear();
  for (int slot = 0; slot < dynamicCount; slot++) {
    rowsBuilt[slot] = 0;
    restingBefore[slot] = dynamics[slot] && dynamics[slot]->resting;
  }
  touchOthers.clear();
  touchStart.assign(size_t(dynamicCount) + 1, 0);
  for (int slot = 0; slot < dynamicCount; slot++) {
    touchStart[size_t(slot)] = int(touchOthers.size());
    CPhysicObject2D* B = dynamics[slot];
    if (!B) continue;
    B->contactFlag = 0;
    if (B->resting || !B->movable()) continue;
    int ns = 0;
    if (testOthers(B, slot, true, &ns)) {
      B->contactFlag = 1;
      for (int c = 0; c < contactCount; c++)
        if (c == 0 || contactOther[c - 1] != contactOther[c]) touchOthers.push_back(contactOther[c]);
      addRows(B, slot);
    }
    rowsBuilt[slot] = 1;
  }
  touchStart[size_t(dynamicCount)] = int(touchOthers.size());
  touchListed = 1;
  // The moving bodies' velocities, turn rates (angular velocity / mass) and
  // masses side by side while the rows are swept.
  solverBodies.resize(size_t(dynamicCount));
  for (ContactRow& r : contactRows) {
    r.ib = ~r.B->identifier;
    r.io = r.O ? ~r.O->identifier : -1;
    for (CPhysicObject2D* b : {r.B, r.O}) {
      if (!b) continue;
      SolverBody& s = solverBodies[size_t(~b->identifier)];
      s = {b->velocity.x, b->velocity.y, b->angularVelocity / b->mass, b->massFactor, b->rotatedInertia[0]};
    }
  }
  SolverBody* sb = solverBodies.data();
  const auto apply = [sb](const ContactRow& r, float dn, float dt) {
    const float px = dn * r.nx - dt * r.ny, py = dn * r.ny + dt * r.nx;
    if (!isfinite(px) || !isfinite(py)) return;
    SolverBody& b = sb[r.ib];
    b.vx += b.im * px, b.vy += b.im * py, b.rate += b.ii * (r.ry * px - r.rx * py);
    if (r.io < 0) return;
    SolverBody& o = sb[r.io];
    o.vx -= o.im * px, o.vy -= o.im * py, o.rate -= o.ii * (r.oy * px - r.ox * py);
  };
  // Warm start. The rows come in the order of their keys (slot, then other,
  // then segments), so one walk down the sorted table finds them.
  size_t at = 0;
  for (ContactRow& r : contactRows) {
    while (at < warmImpulses.size() && warmImpulses[at].key < r.key) at++;
    if (at == warmImpulses.size()) break;
    const WarmImpulse& w = warmImpulses[at];
    if (w.key != r.key) continue;
    r.jn = w.jn;
    r.jt = std::max(-r.f * r.jn, std::min(r.f * r.jn, w.jt));
    apply(r, r.jn, r.jt);
  }
  for (int sweep = 0; sweep < kContactSweeps; sweep++)
    for (ContactRow& r : contactRows) {
      const SolverBody& b = sb[r.ib];
      float ux = b.vx + b.rate * r.ry, uy = b.vy - b.rate * r.rx;
      if (r.io >= 0) {
        const SolverBody& o = sb[r.io];
        ux -= o.vx + o.rate * r.oy, uy -= o.vy - o.rate * r.ox;
      }
      const float vn = ux * r.nx + uy * r.ny;
      float jn = r.jn + r.kn * (r.target - vn);
      if (!(jn > 0)) jn = 0;
      const float dn = jn - r.jn;
      r.jn = jn;
      const float vt = ux * -r.ny + uy * r.nx;
      float jt = r.jt - r.kt * vt;
      const float lim = r.f * r.jn;
      jt = jt > lim ? lim : jt < -lim ? -lim : jt;
      const float dt = jt - r.jt;
      r.jt = jt;
      apply(r, dn, dt);
    }
  for (const ContactRow& r : contactRows)
    for (CPhysicObject2D* b : {r.B, r.O}) {
      if (!b) continue;
      const SolverBody& s = sb[~b->identifier];
      b->velocity.x = s.vx, b->velocity.y = s.vy, b->angularVelocity = s.rate * b->mass;
    }
  warmNext.clear();
  for (const ContactRow& r : contactRows)
    if (r.jn > 0) warmNext.push_back({r.key, r.jn, r.jt});
  const auto byKey = [](const WarmImpulse& a, const WarmImpulse& b) { return a.key < b.key; };
  if (!std::is_sorted(warmNext.begin(), warmNext.end(), byKey)) std::sort(warmNext.begin(), warmNext.end(), byKey);
  warmImpulses.swap(warmNext);
}

void CPhysic2D::clip() {
  const float eps = epsilon;
  for (int slot = 0; slot < dynamicCount; slot++) {
    CPhysicObject2D* B = dynamics[slot];
    if (!B || !B->contactFlag) continue;
    const float d0x = B->position.x - B->previousPosition.x;
    const float d0y = B->position.y - B->previousPosition.y;
    const float d1x = B->displacement.x, d1y = B->displacement.y;
    const float l0 = sqrtf(d0x * d0x + d0y * d0y);
    float t = l0 >= eps ? sqrtf(d1x * d1x + d1y * d1y) / l0 : 0.0f;
    if (!(t <= 1)) t = t > 1 ? 1.0f : 0.0f;
    if (t < 0.09f) {
      B->velocity.x = B->velocity.y = 0;
      B->angularVelocity = 0;
      t = 0;
    }
    B->position.x = B->previousPosition.x + t * d1x;
    B->position.y = B->previousPosition.y + t * d1y;
    B->angle = B->previousAngle + t * (B->angle - B->previousAngle);
  }
}

namespace {

// Share of (depth - slop) a body moves out of a contact per sub-step.
const float kCorrectionShare = 0.8f;
const float kCorrectionSlop = 0.0005f;

// Depth of ball in outlineBody's segments, and the unit direction from the
// deepest segment's nearest point to the centre; 0 without overlap.
float ballDepth(const CPhysicObject2D* ball, const CPhysicObject2D* outlineBody, float* nx, float* ny) {
  const float cx = ball->position.x, cy = ball->position.y, r = ball->radius;
  float best = 0;
  for (const CElement<CSeg2D>* e = outlineBody->outline.First; e; e = e->next) {
    const CSeg2D& g = e->data;
    const float dx = g.worldEndX - g.worldStartX, dy = g.worldEndY - g.worldStartY;
    const float qa = dx * dx + dy * dy;
    if (!(qa > 0)) continue;
    float t = ((cx - g.worldStartX) * dx + (cy - g.worldStartY) * dy) / qa;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    float ex = cx - (g.worldStartX + t * dx), ey = cy - (g.worldStartY + t * dy);
    const float d = length2d(ex, ey);
    if (!(d > 0) || !(r - d > best)) continue;
    best = r - d;
    *nx = ex / d, *ny = ey / d;
  }
  return best;
}

// Depth of outline a in outline b at their deepest crossing (crossingDepth),
// and the unit direction that moves a out; 0 without a crossing.
float outlineDepth(const CPhysicObject2D* a, const CPhysicObject2D* b, float* nx, float* ny) {
  float best = 0;
  eachCrossing(a, b, [&](int, int, const CSeg2D& g, const CSeg2D& h, float, float, float hx, float hy, float) {
    float ux, uy;
    const float d = crossingDepth(g, h, hx, hy, &ux, &uy);
    if (!(d > best)) return;
    best = d;
    *nx = ux, *ny = uy;
  });
  return best;
}

}  // namespace

// Moves each body out of its overlaps by a share of (depth - slop); a pair of
// moving bodies splits the share by mass factor. The bodies respond() found
// touching are the ones tried; without its list, every body is tested.
void CPhysic2D::pushOut() {
  const bool listed = touchListed && touchStart.size() == size_t(dynamicCount) + 1;
  touchListed = 0;
  if (!listed) gridBuild();
  int tested[PHYSIC2D_CONTACTS];
  for (int slot = 0; slot < dynamicCount; slot++) {
    CPhysicObject2D* B = dynamics[slot];
    if (!B || !B->movable() || B->resting) continue;
    const int* others;
    int count;
    if (listed) {
      others = touchOthers.data() + touchStart[size_t(slot)];
      count = touchStart[size_t(slot) + 1] - touchStart[size_t(slot)];
    } else {
      int ns = 0;
      if (!testOthers(B, slot, false, &ns)) continue;
      count = 0;
      for (int c = 0; c < contactCount; c++)
        if (c == 0 || contactOther[c - 1] != contactOther[c]) tested[count++] = contactOther[c];
      others = tested;
    }
    float mx = 0, my = 0;
    for (int k = 0; k < count; k++) {
      const int other = others[k];
      CPhysicObject2D* O = other >= 0 ? (other < staticCount ? statics[other] : nullptr)
                                      : (~other < dynamicCount ? dynamics[~other] : nullptr);
      if (!O) continue;
      float nx = 0, ny = 0, depth = 0;
      const bool ballB = B->shape == PHYSIC2D_BALL, ballO = O->shape == PHYSIC2D_BALL;
      if (ballB && ballO) {
        const float dx = B->position.x - O->position.x, dy = B->position.y - O->position.y;
        const float L = length2d(dx, dy);
        if (!(L > 0)) continue;
        depth = B->radius + O->radius - L, nx = dx / L, ny = dy / L;
      } else if (ballB) {
        depth = ballDepth(B, O, &nx, &ny);
      } else if (ballO) {
        depth = ballDepth(O, B, &nx, &ny);
        nx = -nx, ny = -ny;
      } else {
        depth = outlineDepth(B, O, &nx, &ny);
      }
      if (!(depth > kCorrectionSlop) || !isfinite(depth)) continue;
      float share = 1;
      if (other < 0 && O->movable() && !O->resting) {
        const float sum = B->massFactor + O->massFactor;
        share = sum > 0 ? B->massFactor / sum : 0.5f;
      }
      const float q = kCorrectionShare * (depth - kCorrectionSlop) * share;
      mx += nx * q, my += ny * q;
    }
    if (mx == 0 && my == 0) continue;
    if (!isfinite(mx) || !isfinite(my)) continue;
    B->position.x += mx;
    B->position.y += my;
    if (!listed) gridMove(slot);
  }
}

