// Vegetal shadows of the day light at a point: the sun ray through the
// vegetal's foliage box, then through its shadow map on the crown plane.
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "world/vegetal.h"

namespace {

const int BoxFaces[6][4] = {{0, 1, 2, 3}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 0, 4, 5}, {2, 1, 5, 6}, {4, 7, 6, 5}};
const float BoxNormals[6][3] = {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}};

float VDot(const CVector& a, const CVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
CVector VCross(const CVector& a, const CVector& b) {
  return CVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

const CVegetal* Leafy(const QEL& q, int i) {
  if (i < 0 || i >= SCENE_OBJECTS || i >= q.nbVegetals) return nullptr;
  const CVegetal* t = q.Vegetals[i].Near;
  return t && t->params && t->params->leafSize > 0.0f ? t : nullptr;
}

// True when the sun segment of p crosses a face of the vegetal's foliage box.
bool CrossesBox(const QEL& q, const CVegetal* t, const CVector& p) {
  const CVector lo = t->leavesMin + t->position, hi = t->leavesMax + t->position;
  const CVector c[8] = {{lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
                        {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}};
  const CVector a = p - q.DayLightVector * 1000.0f;
  for (int f = 0; f < 6; ++f) {
    const CVector n{BoxNormals[f][0], BoxNormals[f][1], BoxNormals[f][2]};
    if (QEL::IntersectQuad(a, p, c[BoxFaces[f][0]], c[BoxFaces[f][1]], c[BoxFaces[f][2]], c[BoxFaces[f][3]], n)) return true;
  }
  return false;
}

}  // namespace

bool QEL::IntersectQuad(CVector a, CVector b, CVector p0, CVector p1, CVector p2, CVector p3, CVector n) {
  const float sa = VDot(n, a) - VDot(n, p0), sb = VDot(n, b) - VDot(n, p0);
  if (!(sa * sb < 0.0f)) return false;
  const float t = sa / (sa - sb);
  const CVector i = a + (b - a) * t;
  const CVector p[5] = {p0, p1, p2, p3, p0};
  for (int k = 0; k < 4; ++k)
    if (VDot(n, VCross(i - p[k], p[k + 1] - p[k])) < -SMALLF) return false;
  return true;
}

bool QEL::ShadowedByVegetalsGruge(int v, CVector p, float) {
  const CVegetal* t = Leafy(*this, v);
  return t && CrossesBox(*this, t, p);
}

bool QEL::ShadowedByVegetals(int v, CVector p, float r) {
  const CVegetal* t = Leafy(*this, v);
  if (!t || !CrossesBox(*this, t, p)) return false;
  const int s = VegetalShadowSizes[v];
  const unsigned char* map = VegetalShadowMaps[v];
  const float len2 = VDot(DayLightVector, DayLightVector);
  if (s <= 0 || !map || !(len2 > 0.0f) || !(r > 0.0f)) return false;
  const CVector c{t->position.x, t->position.y + (t->leavesMin.y + t->leavesMax.y) * 0.5f, t->position.z};
  const CVector q = c - DayLightVector * 1000.0f;
  CVector n = DayLightVector;
  n.Normalise();
  const float den = VDot(n, p - q);
  if (!(den != 0.0f)) return false;  // parallel to the crown plane
  const float k = VDot(n, c - q) / den;
  if (!(k > 0.0f && k < 1.0f)) return false;
  const CVector w = q + (p - q) * k - c;
  CVector e0, e1;
  e0.Base(n, 0);
  e1.Base(n, 1);
  const float fx = (VDot(e0, w) / (2.0f * r) + 0.5f) * (float)s, fy = (VDot(e1, w) / (2.0f * r) + 0.5f) * (float)s;
  if (!(fx > -1.0f && fx < (float)s) || !(fy > -1.0f && fy < (float)s)) return false;
  const int x = (int)fx, y = (int)fy;
  return map[y * s + x] > 128;
}

void QEL::SetDynamicShadowsForVegetals(bool (*fn)(CVertexBuffer*, int, int, int)) {
  if (!fn) {
    vegetalDynamicShadows = 0;
    return;
  }
  vegetalDynamicShadows = 1;
  if (vegetalShadowContext) {
    vegetalShadowContext->reset();
    vegetalShadowContext->setContextFunction(fn);
  }
}
