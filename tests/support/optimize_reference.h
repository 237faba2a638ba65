// OptimizeMeshBoolean_simple with its groups found the plain way: the flood fill
// of TagCoplanarFaces and a pass over all faces for every group. Tests compare
// the indexed version in mesh/ with it, byte for byte.
#pragma once

#include <stdlib.h>
#include <string.h>

#include "mesh/object/object3d.h"
#include "mesh/polygons/figure.h"
#include "mesh/polygons/triangulation.h"
#include "mesh/topology/edges.h"

namespace optimize_reference {

template <class T>
bool Room(T*& array, int count, int& capacity, bool& failed) {
  if (failed) return false;
  if (count < capacity) return true;
  long cap = capacity > 0 ? 2L * capacity : 16;
  void* p = realloc(array, (size_t)cap * sizeof(T));
  if (!p) {
    failed = true;
    return false;
  }
  array = (T*)p;
  capacity = (int)cap;
  return true;
}

inline void CopyFace(const CObject3D& o, const CFace& f, CTriangulationOutput& out) {
  int idx[3];
  const int c[3] = {f.v0, f.v1, f.v2};
  for (int k = 0; k < 3; ++k) {
    if (!Room(out.Vertices, out.nVertices, out.VerticesCapacity, out.Failed)) return;
    const CVertex& s = o.Vertices[c[k]];
    CVertex& d = out.Vertices[out.nVertices];
    memset(&d, 0, sizeof d);
    d.Stok = s.Stok;
    d.Map = s.Map;
    d.Map2 = s.Map2;
    d.Diffuse = s.Diffuse;
    idx[k] = out.nVertices++;
  }
  if (!Room(out.Faces, out.nFaces, out.FacesCapacity, out.Failed)) return;
  CShortFace& t = out.Faces[out.nFaces++];
  memset(&t, 0, sizeof t);
  t.n0 = idx[0];
  t.n1 = idx[1];
  t.n2 = idx[2];
  t.nT = f.nT;
  t.nT2 = f.nT2;
  t.nL = f.nL;
  t.ref = f.ref;
}

inline void TraceChains(_EdgeListD& el, CList<CFigure>* figures) {
  auto firstFree = [&el] {
    for (int i = 0; i < el.nOpen; ++i)
      if (el.Open[i].mark == 0) return i;
    return -1;
  };
  for (int S = firstFree(); S >= 0; S = firstFree()) {
    CFigure* f = figures->InsertLast();
    f->Add(el.Open[S].a);
    el.Open[S].mark = 1;
    int E = el.Next(el.Open[S].b);
    el.Open[S].mark = 0;
    for (int step = 0; step < 250 && E >= 0 && E != S; ++step) {
      el.Open[E].mark = 1;
      f->Add(el.Open[E].a);
      E = el.Next(el.Open[E].b);
    }
    el.Open[S].mark = 1;
  }
}

// Expects an object whose corners all index its vertices.
inline CObject3D* OptimizeSimple(CObject3D* o) {
  o->Calculate();
  CTriangulationOutput out;
  CFace* F = o->Faces;
  const int nf = o->nFaces;
  for (int i = 0; i < nf; ++i) F[i].tag = 0;
  const CTriangulationContext ctx = TriangulationContext();
  for (int j = 1;; ++j) {
    int s = 0;
    while (s < nf && !(F[s].tag == 0 && F[s].Norm.Norme2() > 0.25f)) ++s;
    if (s >= nf) break;
    o->TagCoplanarFaces(s, s, j);
    F[s].tag = j;
    int edges = 0, members = 0;
    CVector N = F[s].Norm;
    for (int i = 0; i < nf; ++i) {
      if (F[i].tag != j) continue;
      edges += 3;
      ++members;
      if (F[i].Norm.Norme2() > 0.25f) N = F[i].Norm;
    }
    if (members == 1) {
      CopyFace(*o, F[s], out);
      continue;
    }
    _EdgeListD el;
    el.Init(2 * edges);
    for (int i = 0; i < nf; ++i)
      if (F[i].tag == j) {
        el.AddEdge(F[i].v0, F[i].v1);
        el.AddEdge(F[i].v1, F[i].v2);
        el.AddEdge(F[i].v2, F[i].v0);
      }
    CList<CFigure> figures;
    TraceChains(el, &figures);
    CElement<CFigure>* e = figures.First;
    while (e) {
      CElement<CFigure>* next = e->next;
      CFigure scratch;
      scratch.Copy(&e->data);
      scratch.OptimizeFrom(o->Vertices);
      if (scratch.Count() < 3) figures.DelEl(e);
      e = next;
    }
    if (figures.Count() > 0)
      Triangularisation(o->Vertices, &figures, N, &out, F[s].nT, F[s].nT2, F[s].nL, F[s].ref, &ctx);
    figures.Free();
    el.Free();
  }
  CObject3D* r = new CObject3D;
  r->Init(out.nVertices, out.nFaces);
  for (int i = 0; i < out.nVertices; ++i) {
    const CVertex& s = out.Vertices[i];
    CVertex& d = r->Vertices[i];
    d.Stok = s.Stok;
    d.Map = s.Map;
    d.Map2 = s.Map2;
    d.Diffuse = s.Diffuse;
  }
  for (int i = 0; i < out.nFaces; ++i) {
    const CShortFace& t = out.Faces[i];
    CFace& f = r->Faces[i];
    f.Init(t.n0, t.n1, t.n2);
    f.nT = t.nT;
    f.nT2 = t.nT2;
    f.nL = t.nL;
    f.ref = t.ref;
  }
  out.Free();
  naming(r->Name, o->Name);
  CopyObjectValues(r, o);
  r->SetFaces();
  r->CalculateNormals(-1);
  return r;
}

}  // namespace optimize_reference
