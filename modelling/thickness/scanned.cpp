// Scanned and completed thickness: the inverted copy pushed ring by ring, or
// level by level, from the open border inwards.
#include "modelling/thickness/scanned.h"

#include <math.h>  // Required for: sqrtf(), floorf(), fabsf(), isnan()
#include <stdint.h>  // Required for: int64_t

#include <algorithm>  // Required for: std::sort(), std::unique(), std::lower_bound()
#include <vector>

#include "foundation/vector.h"  // Required for: SMALLF, SMALLF2
#include "mesh/object/object3d.h"
#include "modelling/hooks.h"               // Required for: ModellingProgress...()
#include "modelling/refine/subdivision.h"  // Required for: nurbslow()
#include "modelling/weld/weld.h"           // Required for: ConvertLinear()

namespace scanned {

bool Coincide(const CVector& a, const CVector& b) { return (a - b).Norme2() < SMALLF; }

float* Axis(CVector& p, int axis) { return axis == 0 ? &p.x : axis == 1 ? &p.y : axis == 2 ? &p.z : nullptr; }

bool Usable(const CObject3D* o) { return o && o->nVertices > 0 && o->nFaces > 0 && AllFaceCornersValid(*o); }

// The partners of position p in face t (c first, then b, then a); false when p
// touches nothing there.
bool Partners(const CObject3D* o, const CFace& t, const CVector& p, int& q0, int& q1) {
  const CVertex* V = o->Vertices;
  if (Coincide(p, V[t.v2].Stok)) return q0 = t.v0, q1 = t.v1, true;
  if (Coincide(p, V[t.v1].Stok)) return q0 = t.v0, q1 = t.v2, true;
  if (Coincide(p, V[t.v0].Stok)) return q0 = t.v1, q1 = t.v2, true;
  return false;
}

// Per-position face lists: the vertices at each vertex's place (a grid of cells
// of the coincidence radius) and the faces of each vertex by index. The faces a
// vertex touches are those of the vertices at its place, checked against the
// current positions.
struct Touch {
  std::vector<int> coStart, co, vfStart, vf;

  void Build(const CObject3D* o) {
    const int nv = o->nVertices, nf = o->nFaces;
    const CVertex* V = o->Vertices;
    vfStart.assign(nv + 1, 0);
    for (int k = 0; k < nf; ++k) {
      const CFace& t = o->Faces[k];
      ++vfStart[t.v0 + 1], ++vfStart[t.v1 + 1], ++vfStart[t.v2 + 1];
    }
    for (int i = 0; i < nv; ++i) vfStart[i + 1] += vfStart[i];
    vf.resize(vfStart[nv]);
    std::vector<int> fill(vfStart.begin(), vfStart.end() - 1);
    for (int k = 0; k < nf; ++k) {
      const CFace& t = o->Faces[k];
      vf[fill[t.v0]++] = k;
      if (t.v1 != t.v0) vf[fill[t.v1]++] = k;
      if (t.v2 != t.v0 && t.v2 != t.v1) vf[fill[t.v2]++] = k;
    }
    coStart.assign(nv + 1, 0);
    co.clear();
    if (!(SMALLF > 0) || !isfinite(SMALLF)) return;
    const float h = sqrtf(SMALLF);
    struct Cell {
      int64_t x, y, z;
      int i;
      bool operator<(const Cell& c) const { return x != c.x ? x < c.x : y != c.y ? y < c.y : z < c.z; }
    };
    auto coord = [h](float v) {
      float c = floorf(v / h);
      if (!(c > -1e12f)) c = -1e12f;  // NaN and the far negative side
      if (c > 1e12f) c = 1e12f;
      return (int64_t)c;
    };
    std::vector<Cell> cells(nv);
    for (int i = 0; i < nv; ++i) cells[i] = {coord(V[i].Stok.x), coord(V[i].Stok.y), coord(V[i].Stok.z), i};
    std::vector<Cell> sorted(cells);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < nv; ++i) {
      const Cell& c = cells[i];
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
          const Cell lo{c.x + dx, c.y + dy, c.z - 1, 0}, hi{c.x + dx, c.y + dy, c.z + 1, 0};
          auto it = std::lower_bound(sorted.begin(), sorted.end(), lo);
          for (; it != sorted.end() && !(hi < *it); ++it)
            if (Coincide(V[i].Stok, V[it->i].Stok)) co.push_back(it->i);
        }
      coStart[i + 1] = (int)co.size();
    }
  }

  // The faces vertex k touches now, in index order.
  void Faces(int k, std::vector<int>& out) const {
    out.clear();
    for (int c = coStart[k]; c < coStart[k + 1]; ++c) {
      const int u = co[c];
      out.insert(out.end(), vf.begin() + vfStart[u], vf.begin() + vfStart[u + 1]);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
};

int MoveLevel(CObject3D* o, const Touch& T, int axis, float amount, int mode) {
  const int nv = o->nVertices;
  CVertex* V = o->Vertices;
  for (int i = 0; i < nv; ++i) V[i].coef = 0;
  int result = 0;
  std::vector<int> faces;
  for (int k = 0; k < nv; ++k) {
    if (V[k].tag == 0) continue;
    const int origin = V[k].tag - 1;
    if (origin < 0 || origin >= nv) continue;
    T.Faces(k, faces);
    for (int face : faces) {
      int q[2];
      if (!Partners(o, o->Faces[face], V[k].Stok, q[0], q[1])) continue;
      for (int p : q) {
        if (V[p].tag != 0) continue;
        if (!(mode & 1)) {
          V[p].coef = sqrtf((V[p].Stok - V[origin].Stok).Norme2());
        } else {
          float* a = Axis(V[p].Stok, axis);
          float* b = Axis(V[origin].Stok, axis);
          if (a) V[p].coef = fabsf(*a - *b);
        }
        result = 1;
      }
    }
  }
  float mx = 0;
  for (int i = 0; i < nv; ++i)
    if (V[i].coef > mx) mx = V[i].coef;
  if (mode >= 2) {
    const float cap = mx * 0.8f;
    for (int i = 0; i < nv; ++i)
      if (V[i].coef > cap) V[i].coef = cap;
  }
  for (int i = 0; i < nv; ++i)
    if (float* a = Axis(V[i].Stok, axis)) *a += V[i].coef * amount;
  return result;
}

void SelectClose(CObject3D* o, const Touch& T) {
  const int nv = o->nVertices;
  CVertex* V = o->Vertices;
  for (int i = 0; i < nv; ++i) V[i].tag2 = V[i].tag;
  std::vector<int> faces;
  for (int j = 0; j < nv; ++j) {
    if (V[j].tag2 == 0) continue;
    T.Faces(j, faces);
    for (int face : faces) {
      int q0, q1;
      if (!Partners(o, o->Faces[face], V[j].Stok, q0, q1)) continue;
      V[q0].tag = V[j].tag2;
      V[q1].tag = V[j].tag2;
    }
  }
}

int SelectCloseTag(CObject3D* o, const Touch& T, int level) {
  const int nv = o->nVertices;
  CVertex* V = o->Vertices;
  int count = 0;
  std::vector<int> faces;
  for (int j = 0; j < nv; ++j) {
    if (V[j].tag != level) continue;
    T.Faces(j, faces);
    for (int face : faces) {
      int q[2];
      if (!Partners(o, o->Faces[face], V[j].Stok, q[0], q[1])) continue;
      for (int p : q)
        if (V[p].tag == 0) V[p].tag = level + 1, ++count;
    }
  }
  return count;
}

// +1 when more than half the source's normals point down the axis, else -1.
float Direction(const CObject3D* o, int axis) {
  int below = 0;
  for (int i = 0; i < o->nVertices; ++i) {
    CVector n = o->Vertices[i].Norm;
    const float* a = Axis(n, axis);
    if (a && *a < 0) ++below;
  }
  return below > o->nVertices / 2 ? 1.0f : -1.0f;
}

void MarkEdges(CObject3D* o, bool one) {
  CVertex* V = o->Vertices;
  for (int i = 0; i < o->nVertices; ++i) V[i].tag = 0;
  for (int k = 0; k < o->nFaces; ++k) {
    const CFace& t = o->Faces[k];
    const int c[3] = {t.v0, t.v1, t.v2};
    const int nb[3] = {t.f01, t.f12, t.f20};
    for (int e = 0; e < 3; ++e) {
      if (nb[e] >= 0) continue;
      const int a = c[e], b = c[(e + 1) % 3];
      if ((unsigned)a >= (unsigned)o->nVertices || (unsigned)b >= (unsigned)o->nVertices) continue;
      V[a].tag = one ? 1 : a + 1;
      V[b].tag = one ? 1 : b + 1;
    }
  }
}

void Append(CObject3D* o, CObject3D* copy) {
  o->Add(copy);
  DeleteObject(copy);
  o->Modified = 1;
}

void ScanCore(CObject3D* o, int axis, int mode, bool bookkeeping) {
  if (!o || !AllFaceCornersValid(*o) || o->nVertices <= 0 || o->nFaces <= 0) return;
  CObject3D* copy = o->Inverse2();
  copy->SetF012Near();
  const float f = Direction(o, axis);
  MarkEdges(copy, false);
  CVertex* V = copy->Vertices;
  double sum = 0;
  int count = 0;
  for (int k = 0; k < copy->nFaces; ++k) {
    const CFace& t = copy->Faces[k];
    if (V[t.v0].tag == 0 && V[t.v1].tag == 0 && V[t.v2].tag == 0) continue;
    sum += sqrtf((V[t.v1].Stok - V[t.v0].Stok).Norme2()) + sqrtf((V[t.v2].Stok - V[t.v1].Stok).Norme2()) +
           sqrtf((V[t.v0].Stok - V[t.v2].Stok).Norme2());
    count += 3;
  }
  if (count > 0) {  // a closed object has no border to measure: no offset
    const float offset = (float)(sum * 0.3 * f / count);
    for (int i = 0; i < copy->nVertices; ++i)
      if (V[i].tag == 0)
        if (float* a = Axis(V[i].Stok, axis)) *a += offset;
  }
  Touch T;
  T.Build(copy);
  float factor = 0.8f;
  for (int pass = 0; pass <= copy->nVertices; ++pass) {
    const int moved = MoveLevel(copy, T, axis, factor * f, mode);
    SelectClose(copy, T);
    factor *= 0.9f;
    if (!moved) break;
  }
  if (bookkeeping) {
    for (int k = 0; k < o->nFaces; ++k) o->Faces[k].tag2 = 0;
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag2 = 0;
    MarkEdges(copy, false);
    for (int k = 0; k < copy->nFaces; ++k) copy->Faces[k].tag2 = 1;
    for (int i = 0; i < copy->nVertices; ++i) V[i].tag2 = V[i].tag == 0 ? 1 : 0;
  }
  Append(o, copy);
}

struct Near {
  CObject3D* o;
  std::vector<int> set;
  void Flag(int k) {
    if (o->Vertices[k].flags) return;
    o->Vertices[k].flags = 1;
    set.push_back(k);
  }
};

template <class FlagFn>
void SpreadTemp(CObject3D* o, int face, float& t, FlagFn flag) {
  if (face < 0 || face >= o->nFaces) return;
  const CFace& g = o->Faces[face];
  const int nb[3] = {g.f01, g.f12, g.f20};
  for (int m : nb) {
    if (m < 0 || m >= o->nFaces) continue;
    const CFace& M = o->Faces[m];
    t = (t + M.coef) * 0.5f;
    const int c[3] = {M.v0, M.v1, M.v2};
    for (int v : c)
      if ((o->Vertices[v].Stok - g.Center).Norme2() < g.coef) flag(v);
  }
}

}  // namespace scanned

using namespace scanned;

void SelectEdges(CObject3D* obj) {
  if (obj && obj->Vertices && obj->Faces) MarkEdges(obj, false);
}

void SelectEdgesOne(CObject3D* obj) {
  if (obj && obj->Vertices && obj->Faces) MarkEdges(obj, true);
}

void SelectClose(CObject3D* obj) {
  if (!Usable(obj)) return;
  Touch T;
  T.Build(obj);
  scanned::SelectClose(obj, T);
}

int MoveLevel(CObject3D* obj, int axis, float amount, int mode) {
  if (!Usable(obj)) return 0;
  Touch T;
  T.Build(obj);
  return scanned::MoveLevel(obj, T, axis, amount, mode);
}

void SelectInvert(CObject3D* obj) {
  if (!obj || !obj->Vertices) return;
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = 1 - obj->Vertices[i].tag;
}

void MoveSelected(CObject3D* obj, int axis, float amount) {
  if (!obj || !obj->Vertices) return;
  for (int i = 0; i < obj->nVertices; ++i)
    if (obj->Vertices[i].tag != 0)
      if (float* a = Axis(obj->Vertices[i].Stok, axis)) *a += amount;
}

void MakeThicknessScan(CObject3D* obj, int axis, int mode) { ScanCore(obj, axis, mode, true); }

void MakeThicknessScanLessOld(CObject3D* obj, int axis) { ScanCore(obj, axis, 0, false); }

int SelectCloseTag(CObject3D* obj, int level) {
  if (!Usable(obj)) return 0;
  Touch T;
  T.Build(obj);
  return scanned::SelectCloseTag(obj, T, level);
}

void setTemp(CObject3D* obj, int face, float& running) {
  if (!Usable(obj)) return;
  SpreadTemp(obj, face, running, [obj](int v) { obj->Vertices[v].flags = 1; });
}

void MakeThicknessScanLess(CObject3D* obj, int axis) {
  if (!Usable(obj)) return;
  CObject3D* copy = obj->Inverse2();
  copy->SetF012Near();
  const float f = Direction(obj, axis);
  MarkEdges(copy, true);
  Touch T;
  T.Build(copy);
  int top = 1;
  while (scanned::SelectCloseTag(copy, T, top) > 0) ++top;
  const int nv = copy->nVertices, nf = copy->nFaces;
  CVertex* V = copy->Vertices;
  CFace* F = copy->Faces;
  for (int i = 0; i < nv; ++i) V[i].coef = 0, V[i].flags = 0;
  for (int k = 0; k < nf; ++k) {
    CFace& t = F[k];
    const CVector a = V[t.v0].Stok, b = V[t.v1].Stok, c = V[t.v2].Stok;
    t.Center = (a + b + c) * (1.0f / 3.0f);
    t.coef = 0.5f * std::max((b - a).Norme2(), std::max((c - b).Norme2(), (a - c).Norme2()));
  }
  CVector D{0, 0, 0};
  if (float* d = Axis(D, axis)) *d = f;
  Near near{copy, {}};
  auto flag = [&near](int v) { near.Flag(v); };
  for (int L = 2; L <= top; ++L)
    for (int j = 0; j < nv; ++j) {
      if (V[j].tag != L) continue;
      for (int k : near.set) V[k].flags = 0;
      near.set.clear();
      float t = 0;
      for (int c = T.vfStart[j]; c < T.vfStart[j + 1]; ++c) {
        const int face = T.vf[c];
        const CFace& g = F[face];
        flag(g.v0), flag(g.v1), flag(g.v2);
        t = g.coef;
        SpreadTemp(copy, face, t, flag);
        const int nb[3] = {g.f01, g.f12, g.f20};
        for (int m : nb)
          if (m >= 0 && m < nf) SpreadTemp(copy, m, t, flag);
      }
      const float cap = 16 * t;
      std::sort(near.set.begin(), near.set.end());
      CVector pj = V[j].Stok;
      const float* aj = Axis(pj, axis);
      for (int k : near.set) {
        if (V[k].tag != L - 1) continue;
        CVector pk = V[k].Stok;
        const float* ak = Axis(pk, axis);
        CVector u = pk - pj;
        u.Normalise();
        const float delta = aj ? f * (*ak - *aj) : 0.0f;
        float step = delta;
        if (D.dot(u) > 0.8f && delta > 0) step = t * f / 3;
        step = std::min(step, cap);
        if (V[k].coef + step > V[j].coef) V[j].coef = V[k].coef + step;
      }
    }
  for (int k : near.set) V[k].flags = 0;
  MarkEdges(copy, true);
  for (int i = 0; i < nv; ++i)
    if (V[i].tag == 0)
      if (float* a = Axis(V[i].Stok, axis)) *a += V[i].coef * f * 1.75f;
  Append(obj, copy);
}

namespace scanned {

void Progress(bool dialog, float value) {
  if (dialog) ModellingProgressSet(value);
}

int Complete(CObject3D* obj, int axis, bool smooth, bool dialog) {
  if (!Usable(obj)) return 0;
  if (dialog) ModellingProgressInit("Thickness...");
  int done = 0;
  obj->SetMappingFacesFromVertices();
  if (CObject3D* a = ConvertLinear(obj, SMALLF, 100.0f, 1)) {
    Progress(dialog, 0.25f);
    MakeThicknessScanLess(a, axis);
    Progress(dialog, 0.6f);
    CObject3D* b = ConvertLinear(a, SMALLF, 100.0f, 1);
    DeleteObject(a);
    if (b) {
      b->SetMappingVerticesFromFaces();
      Progress(dialog, 0.7f);
      CObject3D* c = smooth ? nurbslow(b) : b->Duplicate2();
      DeleteObject(b);
      if (c) {
        Progress(dialog, 0.9f);
        CObject3D* d = ConvertLinear(c, SMALLF, SMALLF2, 1);
        DeleteObject(c);
        if (d) {
          DropKeys(obj);
          if (obj->MCV) obj->FreeMCV();
          delete[] obj->Vertices;
          delete[] obj->Faces;
          obj->Vertices = d->Vertices, obj->nVertices = d->nVertices;
          obj->Faces = d->Faces, obj->nFaces = d->nFaces;
          d->Vertices = nullptr, d->Faces = nullptr;
          d->nVertices = d->nFaces = 0;
          DeleteObject(d);
          obj->Modified = 1;
          done = 1;
          Progress(dialog, 1.0f);
        }
      }
    }
  }
  if (dialog) ModellingProgressEnd();
  return done;
}

}  // namespace scanned

int CompleteThickness(CObject3D* obj, int axis, bool smooth) { return Complete(obj, axis, smooth, false); }

int CompleteThicknessDlg(CObject3D* obj, int axis, bool leftShift) { return Complete(obj, axis, leftShift, true); }
