// Contacts of the 2D world: the pair test and its shape tests, which fill the
// world's contact table, and the response, clipping and push-out passes that end
// every sub-step.
#include <math.h>  // Required for: sqrtf(), cosf(), sinf(), isfinite(), fabsf()

#include <stdint.h>  // Required for: uint64_t

#include <algorithm>  // Required for: std::min(), std::max()

#include "mesh/object/physicobject.h"  // Required for: PhysicLength()
#include "physics/physic2d.h"

namespace {

inline float length2d(float x, float y) { return PhysicLength(CVector{x, y, 0}); }

// (x, y) scaled to unit length; a zero vector stays zero.
inline void unit2d(float* x, float* y) {
  CVector v{*x, *y, 0};
  PhysicNormalise(v);
  *x = v.x, *y = v.y;
}

// Velocity of the point at offset (rx, ry) from a body's position, as this
// engine takes it.
inline void pointVelocity(const CPhysicObject2D* b, float rx, float ry, float* ux, float* uy) {
  const float c = cosf(b->angularVelocity), s = sinf(b->angularVelocity);
  *ux = b->velocity.x + c * rx + s * ry;
  *uy = b->velocity.y - s * rx + c * ry;
}

inline float cross2d(float px, float py, float qx, float qy) { return px * qy - py * qx; }

inline void wake(CPhysicObject2D* b) {
  b->resting = 0;
  b->wakeCounter = 1;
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
  const float L = length2d(dx, dy);
  if (L >= a->radius + b->radius) return false;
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
  bool any = false;
  for (CElement<CSeg2D>* e = outlineBody->outline.First; e; e = e->next) {
    const CSeg2D& g = e->data;
    // A segment whose box is farther than the radius (and rounding) is not met.
    const float reach = fabsf(r) * 1.0001f + (fabsf(cx) + fabsf(cy) + fabsf(g.worldStartX) +
                                              fabsf(g.worldStartY) + fabsf(g.worldEndX) +
                                              fabsf(g.worldEndY)) * 1e-5f;
    if (std::min(g.worldStartX, g.worldEndX) - reach > cx ||
        std::max(g.worldStartX, g.worldEndX) + reach < cx ||
        std::min(g.worldStartY, g.worldEndY) - reach > cy ||
        std::max(g.worldStartY, g.worldEndY) + reach < cy)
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
  if (length2d(a->position.x - b->position.x, a->position.y - b->position.y) >=
      a->radius + b->radius)
    return false;
  const bool ballA = a->shape == PHYSIC2D_BALL, ballB = b->shape == PHYSIC2D_BALL;
  if (ballA && ballB) return collisionballball(a, b);
  if (ballA) return collisionballa(a, b);
  if (ballB) return collisionballb(a, b);
  bool any = false;
  for (CElement<CSeg2D>* ea = a->outline.First; ea; ea = ea->next)
    for (CElement<CSeg2D>* eb = b->outline.First; eb; eb = eb->next) {
      float px, py, nx, ny, depth;
      if (ea->data.intersection(&eb->data, &px, &py, &nx, &ny, &depth)) {
        appendContact(px, py, nx, ny, b->identifier, depth);
        any = true;
      }
    }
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
  gridStep = step;
  gridReach = rmax;
  gridX0 = minx, gridY0 = miny;
  gridW = std::min((int)((maxx - minx) / step) + 1, (int)PHYSIC2D_GRID);
  gridH = std::min((int)((maxy - miny) / step) + 1, (int)PHYSIC2D_GRID);
  for (int c = 0; c < gridW * gridH; c++) gridHead[c] = -1;
  for (int i = 0; i < dynamicCount; i++) {
    gridCellOf[i] = -1;
    if (!dynamics[i]) continue;
    const int c = gridCell(dynamics[i]->position.x, dynamics[i]->position.y);
    gridX[i] = dynamics[i]->position.x, gridY[i] = dynamics[i]->position.y;
    gridR[i] = dynamics[i]->radius;
    gridCellOf[i] = c;
    gridNext[i] = gridHead[c];
    gridHead[c] = i;
  }
  gridOn = 1;
}

int CPhysic2D::gridCell(float x, float y) const {
  const float fx = (x - gridX0) / gridStep, fy = (y - gridY0) / gridStep;
  const int ix = !(fx >= 0) ? 0 : fx >= (float)gridW ? gridW - 1 : (int)fx;
  const int iy = !(fy >= 0) ? 0 : fy >= (float)gridH ? gridH - 1 : (int)fy;
  return iy * gridW + ix;
}

// Files a body that has moved under its new cell.
void CPhysic2D::gridMove(int slot) {
  if (!gridOn) return;
  const CPhysicObject2D* b = dynamics[slot];
  if (!isfinite(b->position.x) || !isfinite(b->position.y)) {
    gridOn = 0;  // every pair is a candidate for such a body
    return;
  }
  const int c = gridCell(b->position.x, b->position.y), old = gridCellOf[slot];
  gridX[slot] = b->position.x, gridY[slot] = b->position.y;
  if (c == old) return;
  for (int* link = &gridHead[old]; *link >= 0; link = &gridNext[*link])
    if (*link == slot) {
      *link = gridNext[slot];
      break;
    }
  gridNext[slot] = gridHead[c];
  gridHead[c] = slot;
  gridCellOf[slot] = c;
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
  const int c0 = gridCell(x - reach, y - reach), c1 = gridCell(x + reach, y + reach);
  const int x0 = c0 % gridW, y0 = c0 / gridW, x1 = c1 % gridW, y1 = c1 / gridW;
  for (int k = 0; k < PHYSIC2D_BODIES / 64; k++) gridMask[k] = 0;
  for (int cy = y0; cy <= y1; cy++)
    for (int cx = x0; cx <= x1; cx++)
      for (int i = gridHead[cy * gridW + cx]; i >= 0; i = gridNext[i]) {
        const float r = (rb + gridR[i]) * 1.0001f + slack;
        if (fabsf(gridX[i] - x) <= r && fabsf(gridY[i] - y) <= r)
          gridMask[i >> 6] |= 1ull << (i & 63);
      }
  return true;
}

// Empties the contact table and tests body (in dynamic slot) against every static,
// then every dynamic body it may touch. *staticContacts gets the contact count
// after the statics.
bool CPhysic2D::testOthers(CPhysicObject2D* body, int slot, bool markHits, int* staticContacts) {
  contactCount = 0;
  bool any = false;
  for (int i = 0; i < staticCount; i++) {
    if (collision(body, statics[i])) {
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
    if (collision(body, o)) {
      any = true;
      if (markHits) body->hitDynamic = 1;
    }
  }
  return any;
}

void CPhysic2D::respond(float h) {
  const float eps = epsilon;
  const float L4 = 4 * linearRest;
  gridBuild();
  for (int slot = 0; slot < dynamicCount; slot++) {
    CPhysicObject2D* B = dynamics[slot];
    if (!B) continue;
    B->contactFlag = 0;
    if (B->resting || !B->movable()) continue;
    int ns = 0;
    if (!testOthers(B, slot, true, &ns)) continue;
    B->contactFlag = 1;
    const int nd = contactCount - ns;
    const float inertiaB = B->rotatedInertia[0];
    for (int c = 0; c < contactCount; c++) {
      const float rx = contactX[c] - B->position.x, ry = contactY[c] - B->position.y;
      const float nx = normalX[c], ny = normalY[c];
      float ux, uy;
      pointVelocity(B, rx, ry, &ux, &uy);
      const int other = contactOther[c];
      float C, f, D, countFactor, vn;
      const float rn = cross2d(rx, ry, nx, ny);
      float dirx, diry;
      // t = u - vn n, at most unit long; dir = unit(n - f t).
      auto direction = [&](float wx, float wy) {
        float tx = wx - vn * nx, ty = wy - vn * ny;
        const float tl = length2d(tx, ty);
        if (tl > 1) tx /= tl, ty /= tl;
        dirx = nx - f * tx, diry = ny - f * ty;
        unit2d(&dirx, &diry);
      };
      auto clipDisplacement = [&]() {
        const float dn = B->displacement.x * nx + B->displacement.y * ny;
        if (dn < 0) B->displacement.x -= nx * dn, B->displacement.y -= ny * dn;
      };
      if (other >= 0) {
        if (other >= staticCount || !statics[other]) continue;
        const CPhysicObject2D* S = statics[other];
        vn = ux * nx + uy * ny;
        if (vn >= -eps) continue;
        clipDisplacement();
        C = S->restitution + B->elasticity;
        f = S->friction;
        direction(ux, uy);
        D = (nx * dirx + ny * diry) * B->massFactor + rn * rn * inertiaB;
        countFactor = (float)ns;
      } else {
        const int os = ~other;
        if (os >= dynamicCount || !dynamics[os]) continue;
        CPhysicObject2D* O = dynamics[os];
        C = O->restitution + B->elasticity + O->elasticity;
        f = O->friction;
        countFactor = (float)nd;
        if (length2d(O->velocity.x, O->velocity.y) < L4 || O->resting) {
          vn = ux * nx + uy * ny;
          if (vn >= -eps) continue;
          if (length2d(B->velocity.x, B->velocity.y) > L4) wake(O);
          clipDisplacement();
          direction(ux, uy);
          D = (nx * dirx + ny * diry) * B->massFactor + rn * rn * inertiaB;
        } else {
          wake(O);
          const float rox = contactX[c] - O->position.x, roy = contactY[c] - O->position.y;
          float uox, uoy;
          pointVelocity(O, rox, roy, &uox, &uoy);
          const float wx = ux - uox, wy = uy - uoy;
          vn = wx * nx + wy * ny;
          if (-eps < vn && vn < 0) {
            B->acceleration.x = B->acceleration.y = 0;
            B->torque = 0;
            continue;
          }
          if (vn >= -eps) continue;
          clipDisplacement();
          direction(wx, wy);
          D = (nx * dirx + ny * diry) * (B->massFactor + O->massFactor) + rn * rn * inertiaB +
              cross2d(rox, roy, nx, ny) * cross2d(rox, roy, dirx, diry) * O->rotatedInertia[0];
        }
      }
      const float den = countFactor * h * D;
      if (den == 0 || !isfinite(den)) continue;  // no mass to push against
      const float j = (-1 - C) * vn / den;
      if (!isfinite(j)) continue;
      B->acceleration.x += j * dirx;
      B->acceleration.y += j * diry;
      B->torque += ry * (j * dirx) - rx * (j * diry);
    }
  }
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

void CPhysic2D::pushOut() {
  const float eps = epsilon;
  gridBuild();
  for (int slot = 0; slot < dynamicCount; slot++) {
    CPhysicObject2D* B = dynamics[slot];
    if (!B || !B->movable()) continue;
    int ns = 0;
    if (!testOthers(B, slot, false, &ns) || contactCount <= 0) continue;
    float sd = 0, snx = 0, sny = 0;
    for (int c = 0; c < contactCount; c++) {
      sd += contactDepth[c];
      snx += normalX[c];
      sny += normalY[c];
    }
    if (!(sd > eps)) continue;
    unit2d(&snx, &sny);
    const float k = sd * 0.00025f / (float)contactCount;
    B->position.x += snx * k;
    B->position.y += sny * k;
    gridMove(slot);
  }
}
