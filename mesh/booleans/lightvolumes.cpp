// Light and extrusion volumes on the volume tree: prisms over a face or quad,
// pyramids from a light point through a face or a face group's outlines, the
// volume through a tagged region's outline, and an object's tree in its own
// coordinates.
#include <stddef.h>

#include <vector>

#include "mesh/booleans/orthobsp.h"
#include "mesh/booleans/volumebsp.h"
#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"

namespace {

CBSPNode* NewLeaf(int kind) { return new CBSPNode{nullptr, nullptr, 0, 0, 0, 0, kind}; }

CVector Cross(const CVector& a, const CVector& b) {
  CVector r;
  r.cross(a, b);
  return r;
}

CVector Unit(CVector v) {
  v.Normalise();
  return v;
}

// One split node per plane, each node's back the next one: inside is behind
// every plane.
CBSPNode* Chain(const std::vector<CPlane>& planes) {
  CBSPNode* root = nullptr;
  CBSPNode** slot = &root;
  for (const CPlane& p : planes) {
    CBSPNode* n = new CBSPNode{NewLeaf(BSP_OUTSIDE), nullptr, p.a, p.b, p.c, p.d, BSP_SPLIT};
    *slot = n;
    slot = &n->Back;
  }
  *slot = NewLeaf(BSP_INSIDE);
  return root;
}

CPlane PlaneThrough(const CVector& n, const CVector& point) { return CPlane{n.x, n.y, n.z, -n.dot(point)}; }

bool FaceCorners(const CObject3D* obj, int face, CVector out[3]) {
  if (!obj || face < 0 || face >= obj->nFaces) return false;
  const CFace& f = obj->Faces[face];
  if (!FaceCornersValid(*obj, f)) return false;
  out[0] = obj->Vertices[f.v0].Calc;
  out[1] = obj->Vertices[f.v1].Calc;
  out[2] = obj->Vertices[f.v2].Calc;
  return true;
}

}  // namespace

void DecoupeTRIANGLE_array(float bias, int index, float a, float b, float c, float d, std::vector<CTriangle2>* records,
                           int depth, int* back, int* front) {
  const float T = bias * SMALLF;
  const float S = SMALLF3;
  const int codeFront = (depth + 1) * 2 + 1, codeBack = (depth + 1) * 2;
  CTriangle2 t = (*records)[size_t(index)];
  const CVector p[3] = {t.P0, t.P1, t.P2};
  float dist[3];
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    dist[i] = a * p[i].x + b * p[i].y + c * p[i].z + d;
    if (dist[i] > T) n++;
  }
  auto sideOf = [&](CTriangle2& r, int side) {
    r.Code = side ? codeFront : codeBack;
    ++*(side ? front : back);
  };
  if (n == 3 || n == 0) {
    sideOf((*records)[size_t(index)], n == 3);
    return;
  }
  int lone = 0;
  for (int i = 0; i < 3; ++i)
    if ((dist[i] > T) == (n == 1)) lone = i;
  const int loneSide = n == 1 ? 1 : 0;
  const int ib = (lone + 1) % 3, ic = (lone + 2) % 3;
  const CVector A = p[lone], B = p[ib], C = p[ic];
  const float dAB = dist[ib] - dist[lone], dAC = dist[ic] - dist[lone];
  const float t1 = dAB == 0 ? -1.0f : -dist[lone] / dAB;
  const float t2 = dAC == 0 ? -1.0f : -dist[lone] / dAC;
  if (t1 < S && t2 < S) {
    sideOf((*records)[size_t(index)], 1 - loneSide);
    return;
  }
  if (t1 > 1 - S && t2 > 1 - S) {
    sideOf((*records)[size_t(index)], loneSide);
    return;
  }
  const CVector M1 = A + (B - A) * t1;
  const CVector M2 = A + (C - A) * t2;
  CTriangle2& kept = (*records)[size_t(index)];
  kept.P0 = A, kept.P1 = M1, kept.P2 = M2;
  sideOf(kept, loneSide);
  CTriangle2 piece = t;
  piece.P0 = M1, piece.P1 = B, piece.P2 = C;
  sideOf(piece, 1 - loneSide);
  records->push_back(piece);
  piece.P0 = M1, piece.P1 = C, piece.P2 = M2;
  records->push_back(piece);
  ++*(loneSide ? back : front);  // the second piece of the other side
}

CBSPNode* CBSPVolumic::BuildNode2(std::vector<CTriangle2>* records, int depth, int side, float bias) {
  struct Task {
    int depth, side;
    CBSPNode** slot;
  };
  CBSPNode* root = nullptr;
  std::vector<Task> stack{{depth, side, &root}};
  while (!stack.empty()) {
    const Task task = stack.back();
    stack.pop_back();
    const int code = task.side + 2 * task.depth;
    auto member = [&](const CTriangle2& r) { return task.side == -1 ? r.Code >= 0 : r.Code == code; };
    int splitter = -1;
    for (size_t i = 0; i < records->size(); ++i)
      if (member((*records)[i])) {
        splitter = int(i);
        break;
      }
    if (splitter < 0) {
      *task.slot = nullptr;
      continue;
    }
    CTriangle2& s = (*records)[size_t(splitter)];
    s.Code = -1;
    CBSPNode* node = new CBSPNode{nullptr, nullptr, s.a, s.b, s.c, -(s.a * s.P0.x + s.b * s.P0.y + s.c * s.P0.z),
                                  BSP_SPLIT};
    *task.slot = node;
    int back = 0, front = 0;
    const size_t count = records->size();
    for (size_t i = size_t(splitter) + 1; i < count; ++i)
      if (member((*records)[i]))
        DecoupeTRIANGLE_array(bias, int(i), node->a, node->b, node->c, node->d, records, task.depth, &back, &front);
    // The back subtree is built whole before the front one.
    if (front) stack.push_back(Task{task.depth + 1, 1, &node->Front});
    else node->Front = NewLeaf(BSP_OUTSIDE);
    if (back) stack.push_back(Task{task.depth + 1, 0, &node->Back});
    else node->Back = NewLeaf(BSP_INSIDE);
  }
  return root;
}

void CBSPVolumic::BuildVolumeFaceNormal(CObject3D* obj, int face, float, float) {
  FreeNode(Root);
  Root = nullptr;
  CVector p[3];
  if (!FaceCorners(obj, face, p)) return;
  const CVector N = obj->Faces[face].NormCalc;
  std::vector<CPlane> planes;
  for (int e = 0; e < 3; ++e) {
    const CVector& P = p[e];
    const CVector& Q = p[(e + 1) % 3];
    planes.push_back(PlaneThrough(Unit(Cross(N, Q - P)), P));
  }
  Root = Chain(planes);
}

void CBSPVolumic::BuildVolumeQuadNormal(const CVector& n, const CVector& a, const CVector& b, const CVector& c,
                                        const CVector& d, float, float) {
  FreeNode(Root);
  const CVector p[4] = {a, b, c, d};
  std::vector<CPlane> planes;
  for (int e = 0; e < 4; ++e) planes.push_back(PlaneThrough(Unit(Cross(n, p[(e + 1) % 4] - p[e])), p[e]));
  Root = Chain(planes);
}

void CBSPVolumic::BuildVolumeFace(CObject3D* obj, int face, float, float, const CVector& L) {
  FreeNode(Root);
  Root = nullptr;
  CVector p[3];
  if (!FaceCorners(obj, face, p)) return;
  std::vector<CPlane> planes;
  for (int e = 0; e < 3; ++e) {
    const CVector& P = p[e];
    const CVector& Q = p[(e + 1) % 3];
    planes.push_back(PlaneThrough(Unit(Cross(Q - L, P - L)), L));
  }
  Root = Chain(planes);
}

void CBSPVolumic::BuildGroupVolume(CObject3D* obj, const CFaceGROUP* group, float orientation, float bias,
                                   const CVector& L) {
  FreeNode(Root);
  Root = nullptr;
  if (!obj || !group || !group->Figures) return;
  std::vector<CTriangle2> records;
  std::vector<int> array;
  for (CElement<CFigure>* fig = group->Figures->First; fig; fig = fig->next) {
    array.clear();
    for (CElement<int>* e = fig->data.First; e; e = e->next) array.push_back(e->data);
    const size_t n = array.size();
    for (size_t i = 0; i < n; ++i) {
      const int ia = array[i], ib = array[(i + 1) % n];
      if (ia < 0 || ia >= obj->nVertices || ib < 0 || ib >= obj->nVertices) continue;
      const CVector Va = obj->Vertices[ia].Calc, Vb = obj->Vertices[ib].Calc;
      const CVector normal = Unit(Cross(Va - L, Vb - L)) * orientation;
      records.push_back(CTriangle2{Vb * (1 - SMALLF) + L * SMALLF, Va, Vb, normal.x, normal.y, normal.z, 0});
    }
  }
  Root = BuildNode2(&records, 0, -1, bias);
}

void CBSPVolumic::BuildVolume(CObject3D* obj, int, float orientation, float bias, const CVector& L, int tag) {
  FreeNode(Root);
  Root = nullptr;
  if (!obj) return;
  int count = 0;
  for (int f = 0; f < obj->nFaces; ++f) count += obj->Faces[f].tag == tag && FaceCornersValid(*obj, obj->Faces[f]);
  EdgeListD edges;
  edges.Init(3 * count);
  for (int f = 0; f < obj->nFaces; ++f) {
    const CFace& c = obj->Faces[f];
    if (c.tag != tag || !FaceCornersValid(*obj, c)) continue;
    edges.AddEdge(c.v0, c.v1);
    edges.AddEdge(c.v1, c.v2);
    edges.AddEdge(c.v2, c.v0);
  }
  CList<CTriangles> groups;
  for (int e = 0; e < edges.nOpen; ++e) {
    const CVector Va = obj->Vertices[edges.Open[e].a].Calc, Vb = obj->Vertices[edges.Open[e].b].Calc;
    const CVector Ma = (Va + L) * 0.5f, Mb = (Vb + L) * 0.5f;
    CTriangles* g = groups.InsertLast();
    g->Normal = Unit(Cross(Va - L, Vb - L)) * orientation;
    g->List.Add(CTriangle{{Va, Vb, Mb}});
    g->List.Add(CTriangle{{Va, Mb, Ma}});
  }
  Root = BuildNode(&groups, bias);
}

void CBSPVolumic::BuildObjectVolume(CObject3D* obj, float orientation, float bias) {
  FreeNode(Root);
  Root = nullptr;
  if (!obj) return;
  for (int f = 0; f < obj->nFaces; ++f) obj->Faces[f].tag = 0;
  CList<CTriangles> groups;
  int g = 1;
  for (int seed = 0; seed < obj->nFaces; ++seed) {
    CFace& s = obj->Faces[seed];
    if (s.tag != 0) continue;
    if (s.Norm.Norme2() < 0.25f || !FaceCornersValid(*obj, s)) {
      s.tag = -1;
      continue;
    }
    obj->TagCoplanarOnlyFaces(seed, g);
    CTriangles* group = groups.InsertLast();
    group->Normal = s.Norm * orientation;
    for (int f = seed; f < obj->nFaces; ++f) {
      const CFace& c = obj->Faces[f];
      if (c.tag != g || !FaceCornersValid(*obj, c)) continue;
      group->List.Add(CTriangle{{obj->Vertices[c.v0].Stok, obj->Vertices[c.v1].Stok, obj->Vertices[c.v2].Stok}});
    }
    ++g;
  }
  Root = BuildNode(&groups, bias);
}
