// Vertical drops onto a placed object through a box tree of its faces.
#include "modelling/select/ground.h"

#include <math.h>  // Required for: fminf(), fmaxf(), fabsf()

#include <algorithm>  // Required for: std::sort()

#include "mesh/object/object3d.h"

void CGroundFaces::Build(CObject3D* obj) {
  obj_ = nullptr;
  tree_ = CBoxTree();
  if (!obj) return;
  obj->awake();
  if (obj->nFaces <= 0 || !obj->Faces || !AllFaceCornersValid(*obj)) return;
  obj->SetFaces();
  obj->Calculate();
  std::vector<CBox> boxes((size_t)obj->nFaces);
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    const CVector& p = obj->Vertices[f.v0].Calc;
    const CVector& q = obj->Vertices[f.v1].Calc;
    const CVector& r = obj->Vertices[f.v2].Calc;
    CBox& b = boxes[i];
    const float lo[3] = {fminf(p.x, fminf(q.x, r.x)), fminf(p.y, fminf(q.y, r.y)), fminf(p.z, fminf(q.z, r.z))};
    const float hi[3] = {fmaxf(p.x, fmaxf(q.x, r.x)), fmaxf(p.y, fmaxf(q.y, r.y)), fmaxf(p.z, fmaxf(q.z, r.z))};
    // Grown a little, so that rounding in the segment test cannot hit outside it.
    float m = 1.0f;
    for (int k = 0; k < 3; ++k) m = fmaxf(m, fmaxf(fabsf(lo[k]), fabsf(hi[k])));
    const float pad = 1e-4f * m;
    for (int k = 0; k < 3; ++k) b.lo[k] = lo[k] - pad, b.hi[k] = hi[k] + pad;
  }
  tree_.Build(std::move(boxes));
  obj_ = obj;
}

bool CGroundFaces::Lower(const CVector& a, CVector& b) const {
  if (!obj_) return false;
  const float lo[3] = {fminf(a.x, b.x), fminf(a.y, b.y), fminf(a.z, b.z)};
  const float hi[3] = {fmaxf(a.x, b.x), fmaxf(a.y, b.y), fmaxf(a.z, b.z)};
  std::vector<int> faces;
  tree_.Query(lo, hi, [&faces](int item) { faces.push_back(item); });
  std::sort(faces.begin(), faces.end());
  CVector A = a;
  bool any = false;
  for (int i : faces) {
    if (!obj_->IntersectFace(A, b, &obj_->Faces[i])) continue;
    b.y = obj_->HitPoint.y;
    any = true;
  }
  return any;
}
