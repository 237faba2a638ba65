// The band between two border loops.
#include "modelling/borders/loopbridge.h"

#include <limits.h>  // Required for: INT_MAX

#include "foundation/list.h"
#include "mesh/object/object3d.h"
#include "mesh/polygons/figure.h"
#include "mesh/polygons/triangulation.h"
#include "modelling/borders/holes.h"

namespace {

// The band's limits.
const int kBandVertices = 16384;
const int kBandFaces = 16384;

// Appends the world positions of loop's vertices to pool from at, recording
// their pool indices in indices.
void CopyLoop(CObject3D* o, CFigure& loop, CObject3D* pool, int& at, CFigure& indices) {
  for (CElement<int>* e = loop.First; e; e = e->next) {
    pool->Vertices[at].Stok = o->Vertices[e->data].Calc;
    indices.Add(at++);
  }
}

}  // namespace

CObject3D* CalulatejonctionReplace(CObject3D* a, CObject3D* b, CVector direction) {
  if (!a || !b || a->nVertices > INT_MAX - b->nVertices) return nullptr;
  CFigure loopA, loopB;
  if (!CalculateFigureClosingEdges(a, loopA) || !CalculateFigureClosingEdges(b, loopB)) return nullptr;
  if (loopA.Count() > a->nVertices || loopB.Count() > b->nVertices) return nullptr;

  CObject3D* pool = new CObject3D;
  pool->Init(a->nVertices + b->nVertices, 0);
  int at = 0;
  CFigure idA, idB;
  CopyLoop(a, loopA, pool, at, idA);
  CopyLoop(b, loopB, pool, at, idB);
  CList<CFigure> figures;
  figures.InsertLast()->InvCopy(&idA);
  figures.InsertLast()->InvCopy(&idB);

  CTriangulationOutput out;
  const bool ok = Triangularisation2(pool->Vertices, &figures, direction * -1.0f, &out, 0, 0, 0, 0, 0, 0);
  DeleteObject(pool);
  if (!ok || out.Failed || out.nVertices > kBandVertices || out.nFaces > kBandFaces) {
    out.Free();
    return nullptr;
  }

  CObject3D* band = new CObject3D;
  band->Init(out.nVertices, out.nFaces);
  band->Status = 2;
  band->Status2 = 2;
  for (int i = 0; i < out.nVertices; ++i) {
    CVertex& v = band->Vertices[i];
    v = out.Vertices[i];
    v.tag = 0;
    v.tag2 = 1;
  }
  const short nT = b->Faces[0].nT;
  for (int i = 0; i < out.nFaces; ++i) {
    const CShortFace& s = out.Faces[i];
    CFace& f = band->Faces[i];
    f.Init(s.n0, s.n1, s.n2);
    f.f01 = f.f12 = f.f20 = -1;
    f.tag = 0;
    f.tag2 = 1;
    f.ref = 0;
    f.nT = nT;
  }
  out.Free();
  band->SetFaces();
  band->CalculateNormals(-1);
  return band;
}
