// Inner groups of faces: per-group scalings about centroids, tops, boxes and
// feet, the turns of the groups and the levelling of each group about one end.
#include "modelling/groups/innergroups.h"

#include <math.h>  // Required for: acosf(), truncf(), fabsf()

#include <vector>

#include "foundation/matrix.h"
#include "foundation/random.h"  // Required for: staticrandom()
#include "foundation/vector.h"  // Required for: SMALLF, SMALLF2
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"  // Required for: CPOB
#include "modelling/groups/groupboxes.h"
#include "modelling/weld/weld.h"  // Required for: ConvertLinear()

namespace {

bool Usable(const CObject3D* obj) { return obj && obj->nFaces > 0 && obj->Vertices && AllFaceCornersValid(*obj); }

// Gives obj the arrays, counts and key frames of src, which is released.
void TakeGeometry(CObject3D* obj, CObject3D* src) {
  ReplaceArrays(obj, src->Vertices, src->nVertices, src->Faces, src->nFaces);
  DropKeys(obj);
  const int keys = KeyCount(src);
  for (int k = 0; k < keys; ++k) {
    obj->Keys[k] = src->Keys[k];
    src->Keys[k] = nullptr;
  }
  obj->nKeys = keys;
  src->nKeys = 0;
  src->Vertices = nullptr;
  src->Faces = nullptr;
  src->nVertices = src->nFaces = 0;
  DeleteObject(src);
}

// The work mesh of a group edit: the selected faces when some but not all are
// selected (the rest in *rest), else a copy of the whole object. Face tags
// take the selection. Null when a part cannot be made.
CObject3D* WorkMesh(CObject3D* obj, CObject3D** rest) {
  int selected = 0;
  for (int i = 0; i < obj->nFaces; ++i) {
    obj->Faces[i].tag = obj->Faces[i].tag2 != 0 ? 1 : 0;
    selected += obj->Faces[i].tag;
  }
  *rest = nullptr;
  if (selected == 0 || selected == obj->nFaces) return obj->Duplicate2();
  CObject3D* w = obj->DuplicateSelected2(1);
  CObject3D* r = obj->DuplicateSelected2(0);
  if (!w || !r) {
    DeleteObject(w);
    DeleteObject(r);
    return nullptr;
  }
  *rest = r;
  return w;
}

// Puts the edited work mesh (and the rest after it) into obj and clears the
// marks and the face selection.
void Finish(CObject3D* obj, CObject3D* w, CObject3D* rest) {
  if (rest) {
    rest->Add(w);
    DeleteObject(w);
    w = rest;
  }
  TakeGeometry(obj, w);
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = obj->Vertices[i].tag2 = 0;
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag2 = 0, obj->Faces[i].tag = 0;
  obj->SetFaces();
  obj->Modified = 1;
}

// Vertex tags from their faces' group numbers (0 for vertices of no face).
void GroupsToVertices(CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 0;
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    o->Vertices[f.v0].tag = o->Vertices[f.v1].tag = o->Vertices[f.v2].tag = f.tag;
  }
}

// The group of a vertex, or 0 when it has none in 1..n-1.
int GroupOf(const CVertex& v, int n) { return v.tag > 0 && v.tag < n ? v.tag : 0; }

// The factors of groups 0..n: n + 1 draws in order, or s for all.
std::vector<float> Factors(float s, int n, bool random) {
  std::vector<float> f((size_t)n + 1, s);
  if (random)
    for (int g = 0; g <= n; ++g) f[g] = InsideRandomFactor(s);
  return f;
}

// Running sums of positions, one per group.
struct Sums {
  std::vector<CVector> sum;
  std::vector<int> count;
  explicit Sums(int n) : sum((size_t)n, CVector{0, 0, 0}), count((size_t)n, 0) {}
  void Add(int g, const CVector& p) { sum[g] += p, ++count[g]; }
  CVector Mean(int g) const { return sum[g] / (float)count[g]; }
};

// The uniform scaling by f about the centre of the box of group g, through
// the box axes.
CMatrix BoxScaling(CObject3D* w, int g, float f) {
  CMatrix m;
  m.Id();
  CPOB* box = POBFromBaseRaw(w, g);
  if (!box) return m;
  const CVector c = box->centre;
  CMatrix axes, inverse;
  axes.Id();
  for (int k = 0; k < 3; ++k) {
    // Columns: p . axes gives the coordinates along the box axes.
    axes.m[0 * 4 + k] = box->axis[k].x;
    axes.m[1 * 4 + k] = box->axis[k].y;
    axes.m[2 * 4 + k] = box->axis[k].z;
  }
  inverse.Transpose(axes);
  delete box;
  m.Translation(-c);
  m.Mul(axes);
  m.Scaling(f, f, f);
  m.Mul(inverse);
  CMatrix back;
  back.Id();
  back.Translation(c);
  m.Mul(back);
  return m;
}

CVector Turned(const CVector& p, const CVector& pivot, const CMatrix& r) {
  CMatrix m = r;
  m.m[12] = m.m[13] = m.m[14] = 0;
  return pivot + (p - pivot) * m;
}

}  // namespace

float InsideRandomFactor(float a) { return (1.0f + (float)(staticrandom() % 1000) * 0.001f) * a / 2; }

bool ScaleInsideGroups(CObject3D* obj, float s, int mode, bool random) {
  if (!Usable(obj) || mode < 0 || mode > 3) return false;
  CObject3D* rest = nullptr;
  CObject3D* w = WorkMesh(obj, &rest);
  if (!w) return false;
  const int n = mode == 2 ? MappingInsideGroups(w, -1) : w->TagSelectingFacesCloseNear();
  if (n < 1) {
    DeleteObject(w);
    DeleteObject(rest);
    return false;
  }
  const std::vector<float> f = Factors(s, n, random);

  // Top marks: corners above 0.94 over their face's truncated mean v.
  GroupsToVertices(w);
  for (int i = 0; i < w->nVertices; ++i) w->Vertices[i].flags = 0;
  for (int i = 0; i < w->nFaces; ++i) {
    const CFace& t = w->Faces[i];
    CVertex* c[3] = {&w->Vertices[t.v0], &w->Vertices[t.v1], &w->Vertices[t.v2]};
    if (mode == 3) {
      for (CVertex* v : c) v->flags = 1;
      continue;
    }
    auto coordinate = [mode](const CVertex* v) { return mode == 2 ? v->Stok0.y : v->Map.v; };
    const float mean = truncf((coordinate(c[0]) + coordinate(c[1]) + coordinate(c[2])) * (1.0f / 3));
    for (CVertex* v : c) v->flags = coordinate(v) - mean > 0.94f ? 1 : 0;
  }
  Sums all(n), top(n);
  for (int i = 0; i < w->nVertices; ++i) {
    const CVertex& v = w->Vertices[i];
    const int g = GroupOf(v, n);
    if (!g) continue;
    all.Add(g, v.Stok);
    if (v.flags == 1) top.Add(g, v.Stok);
  }
  std::vector<CMatrix> boxes;
  if (mode == 3) {
    boxes.resize((size_t)n);
    for (int g = 1; g < n; ++g) boxes[g] = BoxScaling(w, g, f[g]);
  }
  for (int i = 0; i < w->nVertices; ++i) {
    CVertex& v = w->Vertices[i];
    const int g = GroupOf(v, n);
    if (!g) continue;
    if (mode == 0) {
      const CVector b = all.Mean(g);
      v.Stok = b + (v.Stok - b) * f[g];
    } else if (top.count[g] > 0) {
      if (mode == 3) {
        v.Stok = v.Stok * boxes[g];
      } else {
        const CVector a = top.Mean(g);
        v.Stok = a + (v.Stok - a) * f[g];
      }
    }
  }
  Finish(obj, w, rest);
  return true;
}

bool ScaleInsideGroupsVertical(CObject3D* obj, float s, int mode, bool random) {
  if (!Usable(obj)) return false;
  CObject3D* rest = nullptr;
  CObject3D* w = WorkMesh(obj, &rest);
  if (!w) return false;
  const int n = w->TagSelectingFacesCloseNear();
  const std::vector<float> f = Factors(s, n, random);
  GroupsToVertices(w);
  Sums all(n);
  std::vector<float> low((size_t)n, 100000), high((size_t)n, -100000);
  for (int i = 0; i < w->nVertices; ++i) {
    const CVertex& v = w->Vertices[i];
    const int g = GroupOf(v, n);
    if (!g) continue;
    all.Add(g, v.Stok);
    if (v.Stok.y < low[g]) low[g] = v.Stok.y;
    if (v.Stok.y > high[g]) high[g] = v.Stok.y;
  }
  for (int i = 0; i < w->nVertices; ++i) {
    CVertex& v = w->Vertices[i];
    const int g = GroupOf(v, n);
    if (!g) continue;
    const CVector m = all.Mean(g);
    const CVector p{m.x, mode != 0 ? low[g] : high[g], m.z};
    v.Stok = p + (v.Stok - p) * f[g];
  }
  Finish(obj, w, rest);
  return true;
}

bool RotateInsideGroups(CObject3D* obj, float a, int flag) {
  if (!Usable(obj)) return false;
  obj->SetMappingFacesFromVertices();
  CObject3D* c = ConvertLinear(obj, SMALLF, 100, 1);
  if (!c) return false;
  const int n = c->TagSelectingFacesClose();
  // Groups by shared vertices: each vertex lies in one group.
  GroupsToVertices(c);
  Sums centre(n);
  for (int i = 0; i < c->nVertices; ++i)
    if (const int g = GroupOf(c->Vertices[i], n)) centre.Add(g, c->Vertices[i].Stok);
  std::vector<CMatrix> turn((size_t)n);
  for (int g = 1; g < n; ++g) {
    turn[g].Id();
    if (flag == 0) turn[g].RotationDegre(0, InsideRandomFactor(a), 0);
  }
  for (int i = 0; i < c->nVertices; ++i) {
    CVertex& v = c->Vertices[i];
    const int g = GroupOf(v, n);
    if (!g || centre.count[g] == 0) continue;
    if (flag == 0) {
      v.Stok = Turned(v.Stok, centre.Mean(g), turn[g]);
      continue;
    }
    CVector h{v.Norm.x, 0, v.Norm.z};
    if (h.Normalise2() <= SMALLF) continue;  // a vertical normal has no horizontal way down
    CVector axis;
    axis.cross(v.Norm, h);
    if (axis.Normalise2() <= SMALLF) continue;  // already horizontal
    float d = h.dot(v.Norm);
    d = d > 1 ? 1 : d < -1 ? -1 : d;
    CMatrix r;
    r.Id();
    r.RotationAngleVecteur(axis, acosf(d));
    v.Stok = Turned(v.Stok, centre.Mean(g), r);
  }
  c->SetMappingVerticesFromFaces();
  Finish(obj, c, nullptr);
  return true;
}

void HorizontalInsideGroups(CObject3D* obj, int mode) {
  if (!Usable(obj)) return;
  const int n = obj->TagSelectingFacesCloseNear();
  if (n < 2) return;
  std::vector<CVector> normal((size_t)n, CVector{0, 0, 0});
  for (int i = 0; i < obj->nFaces; ++i)
    if (obj->Faces[i].tag > 0 && obj->Faces[i].tag < n) normal[obj->Faces[i].tag] = obj->Faces[i].Norm;
  GroupsToVertices(obj);
  Sums low(n), high(n);
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    v.flags = 0;
    const int g = GroupOf(v, n);
    if (v.Map.v < 0.04f) {
      v.flags = -1;
      if (g) low.Add(g, v.Stok);
    } else if (v.Map.v > 0.94f) {
      v.flags = 1;
      if (g) high.Add(g, v.Stok);
    }
  }
  std::vector<CMatrix> turn((size_t)n);
  std::vector<CVector> pivot((size_t)n);
  std::vector<char> moves((size_t)n, 0);
  for (int g = 1; g < n; ++g) {
    if (low.count[g] == 0 || high.count[g] == 0) continue;  // no end to turn about
    const CVector s = mode == 1 ? low.Mean(g) : high.Mean(g);
    CVector d = (mode == 1 ? high.Mean(g) : low.Mean(g)) - s;
    if (d.Normalise2() <= 0) continue;
    CVector axis;
    axis.cross(d, normal[g]);
    if (axis.Normalise2() <= SMALLF) continue;
    float c = d.dot(normal[g]);
    c = c > 1 ? 1 : c < -1 ? -1 : c;
    turn[g].Id();
    turn[g].RotationAngleVecteur(axis, 0.5f * acosf(c));
    pivot[g] = s;
    moves[g] = 1;
  }
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    const int g = GroupOf(v, n);
    if (!g || !moves[g]) continue;
    if (mode == 1 ? v.flags >= 0 : v.flags < 1) v.Stok = Turned(v.Stok, pivot[g], turn[g]);
  }
  obj->Modified = 1;
}

bool ScaleKeepingInsideObjectsBasic(CObject3D* obj, float dx, float dy, float dz, int flag) {
  if (!Usable(obj)) return false;
  CVector m{0, 0, 0};
  for (int i = 0; i < obj->nVertices; ++i) {
    const CVector& p = obj->Vertices[i].Stok;
    if (fabsf(p.x) > m.x) m.x = fabsf(p.x);
    if (fabsf(p.y) > m.y) m.y = fabsf(p.y);
    if (fabsf(p.z) > m.z) m.z = fabsf(p.z);
  }
  const CVector s{m.x > SMALLF2 ? (dx + m.x) / m.x : 1, m.y > SMALLF2 ? (dy + m.y) / m.y : 1,
                  m.z > SMALLF2 ? (dz + m.z) / m.z : 1};
  bool any = false;
  for (int i = 0; i < obj->nFaces; ++i) {
    obj->Faces[i].tag = obj->Faces[i].tag2 != 0 ? 1 : 0;
    any = any || obj->Faces[i].tag;
  }
  if (!any)
    for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 1;
  CObject3D* w = obj->DuplicateSelected2(1);
  CObject3D* r = obj->DuplicateSelected2(0);
  if (!w || !r) {
    DeleteObject(w);
    DeleteObject(r);
    return false;
  }
  const int n = w->TagSelectingFacesCloseNear();
  GroupsToVertices(w);
  Sums ref(n);
  for (int i = 0; i < w->nVertices; ++i) {
    const CVertex& v = w->Vertices[i];
    const int g = GroupOf(v, n);
    if (g && (flag == 0 || v.Map.v < 0.05f)) ref.Add(g, v.Stok);
  }
  for (int i = 0; i < w->nVertices; ++i) {
    CVertex& v = w->Vertices[i];
    const int g = GroupOf(v, n);
    if (!g || ref.count[g] == 0) continue;  // no reference point: the group stays
    const CVector p = ref.Mean(g);
    v.Stok += CVector{p.x * s.x, p.y * s.y, p.z * s.z} - p;
  }
  r->Add(w);
  DeleteObject(w);
  TakeGeometry(obj, r);
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = obj->Vertices[i].tag2 = 0;
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 0;
  obj->SetFaces();
  obj->Modified = 1;
  return true;
}
