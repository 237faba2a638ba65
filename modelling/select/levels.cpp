// Selection growth by levels, groups and proximity. The levels are walked by
// fronts: pass L of the level rule only enters the untagged neighbours of the
// faces holding L, so the faces tagged in one pass, plus those that held the
// next level already, are all that the next pass reads.
#include "modelling/select/levels.h"

#include <algorithm>  // Required for: std::sort(), std::max(), std::min()
#include <utility>    // Required for: std::pair
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"  // Required for: ConvertLinear

namespace {

bool Usable(const CObject3D* o) { return o && o->Faces && o->nFaces > 0 && AllFaceCornersValid(*o); }

// The neighbour across an edge when it is a face of the object, else -1.
int Across(const CObject3D* o, int n) { return n >= 0 && n < o->nFaces ? n : -1; }

// The level passes from the faces whose tag is 1; returns the last level (the
// first pass that tags nothing).
int Levels(CObject3D* o) {
  CFace* F = o->Faces;
  std::vector<std::pair<int, int>> held;  // (tag, face) of every face tagged before
  for (int i = 0; i < o->nFaces; ++i)
    if (F[i].tag >= 1) held.push_back({F[i].tag, i});
  std::sort(held.begin(), held.end());
  size_t h = 0;
  std::vector<int> front, next;
  for (int L = 1;; ++L) {
    while (h < held.size() && held[h].first < L) ++h;
    while (h < held.size() && held[h].first == L) front.push_back(held[h++].second);
    next.clear();
    for (int i : front) {
      const CFace& f = F[i];
      for (int e : {f.f01, f.f12, f.f20}) {
        const int n = Across(o, e);
        if (n < 0 || F[n].tag != 0) continue;
        F[n].tag = L + 1;
        next.push_back(n);
      }
    }
    if (next.empty()) return L;
    front.swap(next);
  }
}

// Levels from the selection: each face's tag takes its selection mark first.
int LevelsFromSelection(CObject3D* o) {
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = o->Faces[i].tag2;
  return Levels(o);
}

// Labels the connected groups and selects every group holding a selected face.
void SelectTouchedGroups(CObject3D* o) {
  const int next = o->TagGroupCloseToClose();
  std::vector<char> touched((size_t)next, 0);
  CFace* F = o->Faces;
  for (int i = 0; i < o->nFaces; ++i)
    if (F[i].tag2 && F[i].tag > 0 && F[i].tag < next) touched[(size_t)F[i].tag] = 1;
  for (int i = 0; i < o->nFaces; ++i)
    if (F[i].tag > 0 && F[i].tag < next && touched[(size_t)F[i].tag]) F[i].tag2 = 1;
}

bool AnySelected(const CObject3D* o) {
  for (int i = 0; i < o->nFaces; ++i)
    if (o->Faces[i].tag2) return true;
  return false;
}

}  // namespace

int DepthLinearTag(CObject3D* obj) {
  if (!obj) return 2;
  if (!obj->Faces || obj->nFaces <= 0) return 2;
  return Levels(obj) + 1;
}

void DepthLinearMappingY(CObject3D* obj) {
  if (!obj || !AllFaceCornersValid(*obj)) return;
  const bool faces = obj->Faces && obj->nFaces > 0;
  int last = 1;
  if (faces) {
    obj->SetF012Near();
    last = LevelsFromSelection(obj);
  }
  // The levels 0 ... last in turn: a vertex ends with the highest among its
  // faces; a vertex of no such face keeps its tag.
  CVertex* V = obj->Vertices;
  std::vector<int> level((size_t)(obj->nVertices > 0 ? obj->nVertices : 0), -1);
  for (int i = 0; faces && i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    if (f.tag < 0 || f.tag > last) continue;
    for (int v : {f.v0, f.v1, f.v2}) level[(size_t)v] = std::max(level[(size_t)v], f.tag);
  }
  for (int i = 0; i < obj->nVertices; ++i)
    if (level[(size_t)i] >= 0) V[i].tag = level[(size_t)i];
  const float step = 1.0f / (float)(last + 1);
  for (int i = 0; i < obj->nVertices; ++i) V[i].Map.y = (float)V[i].tag * step;
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag2 = 0;
  obj->Modified = 1;
}

void TagDepthSelectFaces(CObject3D* obj) {
  if (!Usable(obj)) return;
  obj->SetF012NearInv();
  const int last = LevelsFromSelection(obj);
  const float step = 1.0f / (float)(last + 2);
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].coef = (float)obj->Faces[i].tag * step;
}

void SelectFacesTagDepth(CObject3D* obj) {
  if (!Usable(obj)) return;
  CFace* F = obj->Faces;
  // The marks are shorts: past the largest one no face can hold the level.
  for (int i = 1; i < 32767; ++i) {
    bool marked = false;
    for (int k = 0; k < obj->nFaces; ++k) {
      const CFace& f = F[k];
      if (f.tag2 != i) continue;
      for (int e : {f.f01, f.f12, f.f20}) {
        const int n = Across(obj, e);
        if (n < 0 || f.coef >= F[n].coef) continue;
        F[n].tag2 = (short)(i + 1);
        marked = true;
      }
    }
    if (!marked) break;
  }
  for (int k = 0; k < obj->nFaces; ++k)
    if (F[k].tag2 > 0) F[k].tag2 = 1;
}

void CloseFaceGroups(CObject3D* obj, int near) {
  if (!Usable(obj) || !AnySelected(obj)) return;
  if (near)
    obj->SetF012Near();
  else
    obj->SetF012();
  SelectTouchedGroups(obj);
  obj->Modified = 1;
}

int TagGroupCloseToCloseObjectTag(CObject3D* obj) {
  if (!obj || !obj->Faces) return 1;
  return obj->TagGroupCloseToClose();
}

void VerticesCloseToFaces(CObject3D* obj, float factor) {
  if (!obj || !AllFaceCornersValid(*obj)) return;
  const long long w = obj->ReorderYFaces();
  CVertex* V = obj->Vertices;
  CFace* F = obj->Faces;
  const int nf = F ? obj->nFaces : 0;
  for (int i = 0; i < obj->nVertices; ++i) V[i].tag = V[i].tag2 = 0;
  for (int i = 0; i < nf; ++i)
    if (F[i].tag2) V[F[i].v0].tag = V[F[i].v1].tag = V[F[i].v2].tag = 1;
  if (nf <= 0) return;
  double sum = 0;
  for (int i = 0; i < nf; ++i) {
    CFace& f = F[i];
    const CVector &a = V[f.v0].Stok, &b = V[f.v1].Stok, &c = V[f.v2].Stok;
    f.Center = (a + b + c) / 3.0f;
    sum += (double)(f.Center - a).Norme() + (f.Center - b).Norme() + (f.Center - c).Norme();
  }
  const float h = (float)(sum / (3.0 * nf));
  const float limit = h * h * factor;
  for (int k = 0; k < nf; ++k) {
    const CFace& f = F[k];
    if (f.tag2 != 0) continue;
    const int lo = (int)std::max(0LL, k - 2 * w), hi = (int)std::min((long long)nf, k + 2 * w);
    for (int l = lo; l < hi; ++l) {
      if (!F[l].tag2 || !((f.Center - F[l].Center).Norme2() < limit)) continue;
      V[f.v0].tag2 = V[f.v1].tag2 = V[f.v2].tag2 = 1;
      break;
    }
  }
}

bool SelectDoublonsSel(CObject3D* obj, float) {
  if (!Usable(obj) || !AnySelected(obj)) return false;
  // Each face carries its own index through the weld in nLV, which is given
  // back afterwards; the weld reorders the object's faces too.
  const int n = obj->nFaces;
  std::vector<int> kept((size_t)n);
  for (int i = 0; i < n; ++i) {
    kept[(size_t)i] = obj->Faces[i].nLV;
    obj->Faces[i].nLV = i;
  }
  CObject3D* copy = ConvertLinear(obj, SMALLF, 100.0f, 1);
  // Where each face of the call's start now is (-1: dropped by the weld's repair).
  std::vector<int> at((size_t)n, -1);
  for (int p = 0; p < obj->nFaces; ++p) {
    const int s = obj->Faces[p].nLV;
    if (s >= 0 && s < n) at[(size_t)s] = p;
  }
  auto source = [&](const CFace& c) { return c.nLV >= 0 && c.nLV < n ? at[(size_t)c.nLV] : -1; };
  if (copy) {
    copy->SetF012Cull(-0.8f);
    const int next = copy->TagGroupCloseToClose();
    std::vector<char> touched((size_t)next, 0);
    for (int i = 0; i < copy->nFaces; ++i) {
      const CFace& c = copy->Faces[i];
      const int s = source(c);
      if (s >= 0 && obj->Faces[s].tag2 && c.tag > 0 && c.tag < next) touched[(size_t)c.tag] = 1;
    }
    for (int i = 0; i < copy->nFaces; ++i) {
      CFace& c = copy->Faces[i];
      if (c.tag > 0 && c.tag < next && touched[(size_t)c.tag]) c.tag2 = 1;
    }
    for (int i = 0; i < copy->nFaces; ++i) {
      const int s = source(copy->Faces[i]);
      if (s >= 0) obj->Faces[s].tag2 = copy->Faces[i].tag2;
    }
    DeleteObject(copy);
  }
  for (int p = 0; p < obj->nFaces; ++p) {
    const int s = obj->Faces[p].nLV;
    obj->Faces[p].nLV = s >= 0 && s < n ? kept[(size_t)s] : 0;
  }
  return copy != nullptr;
}
