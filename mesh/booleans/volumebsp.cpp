// The volume BSP tree: building from a mesh's faces, cutting triangles by a
// plane, inside queries and the list of distinct planes. Trees can be as deep
// as the mesh has faces, so building, walking and freeing use explicit stacks.
#include "mesh/booleans/volumebsp.h"

#include <stddef.h>

#include <utility>
#include <vector>

#include "mesh/object/object3d.h"

namespace {

// The tolerances, read once per call.
struct Tolerances {
  float f, f2, f3;
  static Tolerances Now() { return Tolerances{SMALLF, SMALLF2, SMALLF3}; }
};

float Distance(const CBSPNode* n, const CVector& p) { return n->a * p.x + n->b * p.y + n->c * p.z + n->d; }

CBSPNode* NewLeaf(int kind) { return new CBSPNode{nullptr, nullptr, 0, 0, 0, 0, kind}; }

// Every edge longer than SMALLF2 and no corner flatter than 1 - SMALLF3 (the
// two edges meeting there, taken along the way round).
bool Acceptable(const CTriangle& t, const Tolerances& tol) {
  CVector e[3];
  for (int i = 0; i < 3; ++i) {
    e[i] = t.p[(i + 1) % 3] - t.p[i];
    float len = e[i].Norme();
    if (!(len > tol.f2)) return false;
    e[i] = e[i] * (1.0f / len);
  }
  for (int i = 0; i < 3; ++i)
    if (!(e[i].dot(e[(i + 1) % 3]) < 1.0f - tol.f3)) return false;
  return true;
}

bool Corners(CObject3D* obj, const CFace& f, const CVertex* out[3]) {
  const int idx[3] = {f.v0, f.v1, f.v2};
  for (int i = 0; i < 3; ++i) {
    if (idx[i] < 0 || idx[i] >= obj->nVertices) return false;
    out[i] = &obj->Vertices[idx[i]];
  }
  return true;
}

// The face's triangle, (v0, v2, v1) for a non-negative orientation; false when
// a corner lies outside the vertex array.
bool FaceTriangle(CObject3D* obj, const CFace& f, float orientation, CTriangle* t) {
  const CVertex* v[3];
  if (!Corners(obj, f, v)) return false;
  t->p[0] = v[0]->Calc;
  if (orientation >= 0) {
    t->p[1] = v[2]->Calc;
    t->p[2] = v[1]->Calc;
  } else {
    t->p[1] = v[1]->Calc;
    t->p[2] = v[2]->Calc;
  }
  return true;
}

// A group while the tree is built: its triangles in a vector, so that a group
// lying wholly on one side of a plane moves there without copying.
struct WorkGroup {
  CVector normal;
  std::vector<CTriangle> tris;
  int face;
};

// Groups waiting for their subtree, and where the subtree goes.
struct Pending {
  std::vector<WorkGroup> groups;
  CBSPNode** slot;
  int emptyKind;  // the leaf an empty side gets
};

// Where a triangle goes against a plane: 1 wholly in front, 0 wholly behind,
// -1 when the cutter has to look at its corners.
int WholeSide(const CTriangle& t, const float plane[4], float T) {
  int n = 0;
  for (int i = 0; i < 3; ++i)
    if (plane[0] * t.p[i].x + plane[1] * t.p[i].y + plane[2] * t.p[i].z + plane[3] > T) n++;
  return n == 3 ? 1 : n == 0 ? 0 : -1;
}

// Cuts t by the plane (threshold bias * SMALLF), handing each piece or the
// whole triangle to emit(side, triangle) with side 1 front, 0 back.
template <class Emit>
void CutTriangle(float bias, const CTriangle& t, const float plane[4], const Tolerances& tol, Emit emit) {
  const float T = bias * tol.f;
  float dist[3];
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    dist[i] = plane[0] * t.p[i].x + plane[1] * t.p[i].y + plane[2] * t.p[i].z + plane[3];
    if (dist[i] > T) n++;
  }
  if (n == 3 || n == 0) {
    emit(n == 3, t);
    return;
  }
  // The lone corner is the one on the side of fewer corners.
  int lone = 0;
  for (int i = 0; i < 3; ++i)
    if ((dist[i] > T) == (n == 1)) lone = i;
  const int loneSide = n == 1 ? 1 : 0;
  const int ib = (lone + 1) % 3, ic = (lone + 2) % 3;
  const CVector A = t.p[lone], B = t.p[ib], C = t.p[ic];
  const float t1 = dist[lone] / (dist[lone] - dist[ib]);
  const float t2 = dist[lone] / (dist[lone] - dist[ic]);
  const float S = tol.f2;
  if ((t1 < S && t2 < S) || (t1 < S && t2 > 1 - S) || (t1 > 1 - S && t2 < S)) {
    emit(1 - loneSide, t);
    return;
  }
  if (t1 > 1 - S && t2 > 1 - S) {
    emit(loneSide, t);
    return;
  }
  const CVector M1 = t1 < S ? A : t1 > 1 - S ? B : A + (B - A) * t1;
  const CVector M2 = t2 < S ? A : t2 > 1 - S ? C : A + (C - A) * t2;
  emit(loneSide, CTriangle{{A, M1, M2}});
  emit(1 - loneSide, CTriangle{{M1, B, C}});
  emit(1 - loneSide, CTriangle{{M1, C, M2}});
}

// Makes node split by the first group's plane and sorts the other groups'
// triangles, group by group in order, to front and back.
void SplitGroups(std::vector<WorkGroup>& groups, float bias, const Tolerances& tol, CBSPNode* node,
                 std::vector<WorkGroup>* front, std::vector<WorkGroup>* back) {
  const CVector n = groups[0].normal;
  const float plane[4] = {n.x, n.y, n.z, -n.dot(groups[0].tris[0].p[0])};
  node->a = plane[0];
  node->b = plane[1];
  node->c = plane[2];
  node->d = plane[3];
  node->Kind = BSP_SPLIT;
  node->Face = groups[0].face;
  const float T = bias * tol.f;
  // The back groups are gathered at the start of the same array (at most one
  // is written per group read), which then becomes the back list.
  size_t kept = 0;
  for (size_t k = 1; k < groups.size(); ++k) {
    WorkGroup& g = groups[k];
    int side = WholeSide(g.tris[0], plane, T);
    for (size_t i = 1; i < g.tris.size() && side >= 0; ++i)
      if (WholeSide(g.tris[i], plane, T) != side) side = -1;
    if (side == 1) {
      front->push_back(std::move(g));
      continue;
    }
    if (side == 0) {
      groups[kept++] = std::move(g);
      continue;
    }
    WorkGroup f{g.normal, {}, g.face}, b{g.normal, {}, g.face};
    for (const CTriangle& t : g.tris)
      CutTriangle(bias, t, plane, tol, [&](int s, const CTriangle& piece) { (s ? f : b).tris.push_back(piece); });
    if (!f.tris.empty()) front->push_back(std::move(f));
    if (!b.tris.empty()) groups[kept++] = std::move(b);
  }
  groups.resize(kept);
  *back = std::move(groups);
  groups = std::vector<WorkGroup>();
}

}  // namespace

void DecoupeTRIANGLE(float bias, CTriangle* t, float a, float b, float c, float d, CList<CTriangle>* front,
                     CList<CTriangle>* back) {
  const float plane[4] = {a, b, c, d};
  CutTriangle(bias, *t, plane, Tolerances::Now(), [&](int side, const CTriangle& piece) { (side ? front : back)->Add(piece); });
}

void CBSPVolumic::Build(CObject3D* obj, float orientation, float bias) {
  FreeNode(Root);
  Root = nullptr;
  if (!obj) return;
  const Tolerances tol = Tolerances::Now();
  obj->Calculate();
  if (!GroupCoplanar)
    for (int i = 0; i < obj->nFaces; ++i)
      if (obj->Faces[i].Norm.Norme2() < 0.25f) obj->Faces[i].tag = -1;

  CList<CTriangles> groups;
  int g = 1;
  for (int seed = 0; seed < obj->nFaces; ++seed) {
    CFace& f = obj->Faces[seed];
    if (f.tag != 0) continue;
    if (GroupCoplanar && f.Norm.Norme2() < 0.25f) continue;
    const CVector normal = f.NormCalc * orientation;
    CTriangles* group = nullptr;
    if (!GroupCoplanar) {
      f.tag = g;
      CTriangle t;
      if (FaceTriangle(obj, f, orientation, &t) && Acceptable(t, tol)) {
        group = groups.InsertLast();
        group->Normal = normal;
        group->Face = seed;
        group->List.Add(t);
      }
    } else {
      obj->TagHCoplanarFaces(seed, seed, g);
      f.tag = g;
      for (int i = 0; i < obj->nFaces; ++i) {
        if (obj->Faces[i].tag != g) continue;
        CTriangle t;
        if (!FaceTriangle(obj, obj->Faces[i], orientation, &t) || !Acceptable(t, tol)) continue;
        if (!group) {
          group = groups.InsertLast();
          group->Normal = normal;
        }
        group->List.Add(t);
      }
    }
    g++;
  }
  Root = groups.Count() ? BuildNode(&groups, bias) : nullptr;
}

CBSPNode* CBSPVolumic::BuildNode(CList<CTriangles>* groups, float bias) {
  if (!groups || !groups->Count()) return nullptr;
  std::vector<WorkGroup> first;
  first.reserve(size_t(groups->Count()));
  for (CElement<CTriangles>* g = groups->First; g; g = g->next) {
    WorkGroup w{g->data.Normal, {}, g->data.Face};
    for (CElement<CTriangle>* t = g->data.List.First; t; t = t->next) w.tris.push_back(t->data);
    if (!w.tris.empty()) first.push_back(std::move(w));
  }
  groups->Free();
  if (first.empty()) return nullptr;
  const Tolerances tol = Tolerances::Now();
  CBSPNode* root = nullptr;
  std::vector<Pending> stack;
  stack.push_back(Pending{std::move(first), &root, 0});
  while (!stack.empty()) {
    Pending item = std::move(stack.back());
    stack.pop_back();
    if (item.groups.empty()) {
      *item.slot = NewLeaf(item.emptyKind);
      continue;
    }
    CBSPNode* node = NewLeaf(BSP_SPLIT);
    *item.slot = node;
    std::vector<WorkGroup> front, back;
    SplitGroups(item.groups, bias, tol, node, &front, &back);
    // The back side is built first.
    stack.push_back(Pending{std::move(front), &node->Front, BSP_OUTSIDE});
    stack.push_back(Pending{std::move(back), &node->Back, BSP_INSIDE});
  }
  return root;
}

bool CBSPVolumic::Inside(const CVector& p) const {
  const float T = -SMALLF;
  const CBSPNode* n = Root;
  while (n && n->Kind == BSP_SPLIT) n = Distance(n, p) > T ? n->Front : n->Back;
  return n && n->Kind == BSP_INSIDE;
}

bool CBSPVolumic::Outside(const CVector& p) const {
  const float T = -SMALLF;
  const CBSPNode* n = Root;
  while (n && n->Kind == BSP_SPLIT) n = Distance(n, p) > T ? n->Front : n->Back;
  return n && n->Kind != BSP_INSIDE;
}

bool CBSPVolumic::FaceInside(CBSPNode* node, CFace* f, float bias) {
  if (node && node == Root) {
    if (!f || !f->v[0] || !f->v[1] || !f->v[2]) return false;
    Centre = (f->v[0]->Calc + f->v[1]->Calc + f->v[2]->Calc) * (1.0f / 3.0f);
  }
  const float T = bias * SMALLF;
  while (node && node->Kind == BSP_SPLIT) node = Distance(node, Centre) > T ? node->Front : node->Back;
  return node && node->Kind == BSP_INSIDE;
}

bool CBSPVolumic::ShortFaceInside(CBSPNode* node, CShortFaceMap* f) const {
  if (!f || !f->vp0 || !f->vp1 || !f->vp2) return false;
  const CVector centre = (f->vp0->Calc + f->vp1->Calc + f->vp2->Calc) * (1.0f / 3.0f);
  while (node && node->Kind == BSP_SPLIT) node = Distance(node, centre) > 0 ? node->Front : node->Back;
  return node && node->Kind == BSP_INSIDE;
}

void CBSPVolumic::ListePlans(CBSPNode* node) {
  const float eps = SMALLF;
  std::vector<CBSPNode*> stack;
  if (node) stack.push_back(node);
  while (!stack.empty()) {
    CBSPNode* n = stack.back();
    stack.pop_back();
    if (n->Kind != BSP_SPLIT) continue;
    CPlane plane{n->a, n->b, n->c, n->d};
    plane.Normalise();
    bool duplicate = false;
    for (CElement<CPlane>* e = Plans.First; e && !duplicate; e = e->next) {
      const CPlane& P = e->data;
      const float dot = n->a * P.a + n->b * P.b + n->c * P.c;
      duplicate = (dot > 1 - eps && f_abs(n->d - P.d) < eps) || (dot < eps - 1 && f_abs(P.d + n->d) < eps);
    }
    if (!duplicate) {
      Plans.Add(plane);
      Plans.CachedIndex = -1;
      Plans.CachedElement = nullptr;
    }
    if (n->Back) stack.push_back(n->Back);
    if (n->Front) stack.push_back(n->Front);  // visited first
  }
}

void CBSPVolumic::Free() {
  Plans.Free();
  FreeNode(Root);
  Root = nullptr;
}

void CBSPVolumic::FreeNode(CBSPNode* node) {
  std::vector<CBSPNode*> stack;
  if (node) stack.push_back(node);
  while (!stack.empty()) {
    CBSPNode* n = stack.back();
    stack.pop_back();
    if (n->Front) stack.push_back(n->Front);
    if (n->Back) stack.push_back(n->Back);
    delete n;
  }
}
