// Vertical probes, the split of fully selected faces and the float helpers.
#include "modelling/deform/vertical.h"

#include <stdlib.h>  // Required for: malloc()
#include <string.h>  // Required for: memcpy()

#include "foundation/vector.h"  // Required for: SMALLF2
#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "modelling/mapping/precalc.h"

float RAYON_MINIMAL_COLLIDE_REMODEL = 0.1f;
float upperY = 0.0f;

namespace {

bool HasFaces(const CObject3D* o) { return o && o->Faces && o->nFaces > 0 && o->Vertices; }

// Whether face f may be tested: corners inside the vertex array, corner
// pointers refreshed for the member tests.
bool Testable(CObject3D* o, CFace& f) {
  if (!FaceCornersValid(*o, f)) return false;
  f.v[0] = o->Vertices + f.v0;
  f.v[1] = o->Vertices + f.v1;
  f.v[2] = o->Vertices + f.v2;
  return true;
}

// The square prefilter: the face's stored centre within its radius plus the
// margin of (x, z) on both horizontal axes.
bool Near(const CFace& f, float x, float z, float margin) {
  const float reach = f.coef + margin;
  return f_abs(f.Center.z - z) <= reach && f_abs(f.Center.x - x) <= reach;
}

// The highest crossing of the segment (p.x, p.y - h, p.z) - (p.x, p.y + h, p.z)
// with the faces passing the prefilter; false when none is crossed.
bool HighestCrossing(CObject3D* o, const CVector& p, float h, float margin, float* y) {
  CVector a{p.x, p.y - h, p.z}, b{p.x, p.y + h, p.z};
  bool hit = false;
  float best = 0.0f;
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    if (!Near(f, p.x, p.z, margin) || !Testable(o, f)) continue;
    if (!o->IntersectFace(a, b, &f)) continue;
    if (!hit || o->HitPoint.y > best) best = o->HitPoint.y;
    hit = true;
  }
  *y = best;
  return hit;
}

// The key frames of the split: r's vertices are first's and then second's, in
// their order, and each takes its part's records.
void JoinKeys(CObject3D* r, const CObject3D* first, const CObject3D* second) {
  const int keys = KeyCount(first) < KeyCount(second) ? KeyCount(first) : KeyCount(second);
  const int n = r->nVertices > 0 ? r->nVertices : 0;
  for (int k = 0; k < keys; ++k) {
    CShortVertex* key = new CShortVertex[n > 0 ? n : 1]();
    for (int j = 0; j < n; ++j) {
      const bool early = j < first->nVertices;
      const CShortVertex* from = early ? first->Keys[k] : second->Keys[k];
      if (from) {
        key[j] = from[early ? j : j - first->nVertices];
      } else {
        key[j].Stok = r->Vertices[j].Stok;
        key[j].Norm = r->Vertices[j].Norm;
      }
    }
    r->Keys[k] = key;
  }
  r->nKeys = keys;
}

// The name and the property or key-name text of the source.
void CopyText(CObject3D* d, const CObject3D* s) {
  memcpy(d->Name, s->Name, OBJECT_NAME_SIZE);
  if (!s->AnimString) return;
  const int n = anim_stringlen(s);
  char* t = static_cast<char*>(malloc((size_t)n + 1));
  if (!t) return;
  memcpy(t, s->AnimString, (size_t)n);
  t[n] = 0;
  free(d->AnimString);
  d->AnimString = t;
}

}  // namespace

void FlattenVerticalPose(CObject3D* obj) {
  if (!obj) return;
  const float r = obj->CalculateRadius();
  RAYON_MINIMAL_COLLIDE_REMODEL = 0.0f;
  PrecalcDistFaces(obj);
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    v.Calc = v.Stok;
    v.NormCalc = v.Norm;
  }
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].NormCalc = obj->Faces[i].Norm;
  const float h = 0.1f * r;
  if (HasFaces(obj)) {
    for (int i = 0; i < obj->nVertices; ++i) {
      float y;
      if (!HighestCrossing(obj, obj->Vertices[i].Calc, h, RAYON_MINIMAL_COLLIDE_REMODEL, &y)) continue;
      // The key frames take the same lift.
      const float dy = y - obj->Vertices[i].Stok.y;
      for (int k = 0; k < KeyCount(obj); ++k)
        if (obj->Keys[k]) obj->Keys[k][i].Stok.y += dy;
      obj->Vertices[i].Stok.y = y;
    }
  }
  obj->Modified = 1;
}

float yDown(CObject3D* obj, CVector& p, float h) {
  float y;
  if (!HasFaces(obj) || !HighestCrossing(obj, p, h, RAYON_MINIMAL_COLLIDE_REMODEL, &y)) return -10000.0f;
  return y;
}

bool IntersectFaceApprox(CObject3D* obj, CVector& a, CVector& b, CFace* f) {
  if (!f) return false;
  const CVector *V0, *V1, *V2;
  if (obj) {
    if (!obj->Vertices || !FaceCornersValid(*obj, *f)) return false;
    V0 = &obj->Vertices[f->v0].Stok, V1 = &obj->Vertices[f->v1].Stok, V2 = &obj->Vertices[f->v2].Stok;
  } else {
    if (!f->v[0] || !f->v[1] || !f->v[2]) return false;
    V0 = &f->v[0]->Stok, V1 = &f->v[1]->Stok, V2 = &f->v[2]->Stok;
  }
  const CVector& N = f->Norm;
  const float base = N.dot(*V0);
  const float da = N.dot(a) - base, db = N.dot(b) - base;
  if (!(da * db < 0.0f)) return false;
  const float t = da / (da - db);
  const CVector P = a + (b - a) * t;
  const CVector* corner[4] = {V0, V1, V2, V0};
  for (int k = 0; k < 3; ++k) {
    CVector c;
    c.cross(P - *corner[k], *corner[k + 1] - *corner[k]);
    if (N.dot(c) < -SMALLF2) return false;
  }
  upperY = P.y;
  return true;
}

float GetUpperObject(CObject3D* obj, float x, float z, int skipped) {
  float result = 1000000.0f;
  if (!HasFaces(obj)) return result;
  const float R = obj->Radius >= 0.0f ? obj->Radius : obj->CalculateRadius();
  CVector a{x, -2.0f * R, z}, b{x, 2.0f * R, z};
  for (int i = 0; i < obj->nFaces; ++i) {
    if (i == skipped) continue;
    CFace& f = obj->Faces[i];
    if (!Near(f, x, z, RAYON_MINIMAL_COLLIDE_REMODEL)) continue;
    if (IntersectFaceApprox(obj, a, b, &f) && upperY < result) result = upperY;
  }
  return result;
}

CObject3D* DoubleVerticesSelected(CObject3D* obj) {
  if (!obj || obj->nVertices < 0 || obj->nFaces < 0) return nullptr;
  if (obj->nFaces > 0 && !AllFaceCornersValid(*obj)) return nullptr;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    const CVertex* V = obj->Vertices;
    f.tag = V[f.v0].tag2 && V[f.v1].tag2 && V[f.v2].tag2 ? 1 : 0;
  }
  CObject3D* rest = obj->DuplicateSelected2(0);
  CObject3D* part = obj->DuplicateSelected2(1);
  if (!rest || !part) {
    if (rest) DeleteObject(rest);
    if (part) DeleteObject(part);
    return obj->Duplicate2();
  }
  CObject3D* r = nullptr;
  const long long nv = (long long)rest->nVertices + part->nVertices;
  const long long nf = (long long)rest->nFaces + part->nFaces;
  if (nv <= 0x7fffffff && nf <= 0x7fffffff) {
    if (CGenerator* g = NewGenerator((int)nv, (int)nf)) {
      g->Add(rest);
      g->Add(part);
      r = g->pResObjet();
      DeleteGenerator(g);
    }
  }
  const int firstPart = rest->nFaces;
  if (r && r->nVertices == rest->nVertices + part->nVertices) JoinKeys(r, rest, part);
  DeleteObject(rest);
  DeleteObject(part);
  if (!r) return nullptr;
  for (int i = 0; i < r->nVertices; ++i) {
    CVertex& v = r->Vertices[i];
    v.tag = 0;
    v.tag2 = 0;
  }
  for (int i = 0; i < r->nFaces; ++i) {
    CFace& f = r->Faces[i];
    f.tag = 0;
    f.tag2 = 0;
    f.flags = 0;
    f.tag3 = 0;
  }
  for (int i = firstPart; i < r->nFaces; ++i) {
    CFace& f = r->Faces[i];
    f.tag = 1;
    f.tag2 = 1;
    if (!FaceCornersValid(*r, f)) continue;
    const int c[3] = {f.v0, f.v1, f.v2};
    for (int k = 0; k < 3; ++k) r->Vertices[c[k]].tag = r->Vertices[c[k]].tag2 = 1;
  }
  for (int i = 0; i < r->nVertices; ++i) {
    CVertex& v = r->Vertices[i];
    v.Stok0.x = v.Map.x;
    v.Stok0.y = v.Map.y;
  }
  CopyObjectValues(r, obj);
  CopyText(r, obj);
  r->Modified = 1;
  return r;
}

float fnvoc(float f) { return f_abs(f); }
