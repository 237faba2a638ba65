// CBSP2D: builds the edge-line tree of a planar polygon, answers point-inside
// queries and pushes index edges through the tree.

#include "mesh/polygons/bsp2d.h"

#include "mesh/object/object3d.h"
#include "mesh/polygons/figure.h"

namespace {

CBSP2DNode* Leaf(unsigned char kind) { return new CBSP2DNode{kind, 0, 0, 0, 0, nullptr, nullptr}; }

inline float Side(const CBSP2DNode* n, const CVector& p) { return n->a * p.x + n->b * p.y + n->c * p.z + n->d; }

}  // namespace

void CBSP2D::Build(CFigure* f, CVertex* vertices, CVector& N) {
  normal = N;
  FreeNode(root);
  root = nullptr;
  const int n = f->Count();
  if (n == 0) return;
  CList<CSegment> list;
  for (int i = 0; i < n; ++i) {
    CSegment s;
    s.a = vertices[*(*f)[i]].Stok;
    s.b = vertices[*(*f)[(i + 1) % n]].Stok;
    list.Add(s);
  }
  root = BuildNode(&list);
  list.Free();
}

CBSP2DNode* CBSP2D::BuildNode(CList<CSegment>* list) {
  CElement<CSegment>* e = list->First;
  if (!e) return nullptr;
  const float s = SMALLF3;
  CVector n;
  n.cross(normal, e->data.b - e->data.a);
  n.Normalise();
  CBSP2DNode* node = new CBSP2DNode{BSP2D_SPLIT, n.x, n.y, n.z, -n.dot(e->data.a), nullptr, nullptr};
  if (!e->next) {
    node->front = Leaf(BSP2D_FRONT);
    node->back = Leaf(BSP2D_BACK);
    return node;
  }
  CList<CSegment> front, back;
  for (e = e->next; e; e = e->next) {
    const CVector& a = e->data.a;
    const CVector& b = e->data.b;
    const float da = Side(node, a), db = Side(node, b);
    int k = (da > s) + (db > s);
    bool split = false;
    if (k == 0) {
      back.Add(e->data);
      continue;
    }
    if (da < s && f_abs(da) < s) ++k;
    if (db >= s) {
      split = k < 2;
    } else {
      split = !(f_abs(db) < s || k >= 2);
    }
    if (!split) {
      front.Add(e->data);
      continue;
    }
    const float t = da / (da - db);
    const CVector P = a + t * (b - a);
    if (da >= s) {
      front.Add(CSegment{a, P});
      back.Add(CSegment{P, b});
    } else {
      back.Add(CSegment{a, P});
      front.Add(CSegment{P, b});
    }
  }
  node->front = front.Count() ? BuildNode(&front) : Leaf(BSP2D_FRONT);
  node->back = back.Count() ? BuildNode(&back) : Leaf(BSP2D_BACK);
  front.Free();
  back.Free();
  return node;
}

bool CBSP2D::Inside(CBSP2DNode* node, CVector& p) {
  while (node && node->kind == BSP2D_SPLIT) node = Side(node, p) > 0 ? node->front : node->back;
  return node && node->kind == BSP2D_BACK;
}

int CBSP2D::Apply(CBSP2DNode* node, CList<CSegmenti>* list) {
  if (!node) return 1;
  if (node->kind == BSP2D_BACK || node->kind == BSP2D_FRONT) {
    CList<CSegmenti>& dst = node->kind == BSP2D_BACK ? inside : outside;
    for (CElement<CSegmenti>* e = list->First; e; e = e->next) dst.Add(e->data);
    return 1;
  }
  CList<CSegmenti> front, back;
  int ok = 1;
  for (CElement<CSegmenti>* e = list->First; e; e = e->next) {
    const CSegmenti& g = e->data;
    if (g.a < 0 || g.a >= nPoints || g.b < 0 || g.b >= nPoints) {
      ok = 0;  // an index outside the point array
      break;
    }
    const CVector A = points[g.a], B = points[g.b];
    const float da = Side(node, A), db = Side(node, B);
    const int k = (da > 0) + (db > 0);
    if (k == 0) {
      back.Add(g);
    } else if (k == 2) {
      front.Add(g);
    } else {
      if (nPoints >= nPointsMax) {
        ok = 0;
        break;
      }
      const float t = da / (da - db);
      const int m = nPoints++;
      points[m] = A + t * (B - A);
      if (da >= 0) {
        back.Add(CSegmenti{m, g.b, g.flag});
        front.Add(CSegmenti{g.a, m, g.flag});
      } else {
        back.Add(CSegmenti{g.a, m, g.flag});
        front.Add(CSegmenti{m, g.b, g.flag});
      }
    }
  }
  if (ok) ok = Apply(node->front, &front);
  if (ok) ok = Apply(node->back, &back);
  front.Free();
  back.Free();
  return ok;
}

void CBSP2D::FreeNode(CBSP2DNode* node) {
  if (!node) return;
  FreeNode(node->front);
  FreeNode(node->back);
  delete node;
}

void CBSP2D::Free() {
  FreeNode(root);
  root = nullptr;
  outside.Free();
  inside.Free();
}
