// The booleans as their steps read, composed from the public members of the
// volume tree (all-pairs collision pass, cutting tree over the colliding faces,
// full tree for the classification): the reference the library's faster
// booleans are compared with. Working arrays start at the operands' sizes and
// grow as the cutters need.
#pragma once

#include "mesh/booleans/volumebsp.h"
#include "mesh/object/object3d.h"

namespace literal {

// The values a boolean's result takes from its first operand.
inline void TakeValues(CObject3D* r, const CObject3D* a) {
  r->Coo = a->Coo;
  r->Rot = a->Rot;
  for (int i = 0; i < 24; ++i) r->Params[i] = a->Params[i];
  r->nPlanes = a->nPlanes;
  for (int i = 0; i < 16; ++i) r->Properties[i] = a->Properties[i];
  r->Status = a->Status;
  r->Status3 = a->Status3;
  r->Env = a->Env;
  r->Status4 = a->Status4;
}

// Steps 1 to 7: the copies, the collision pass, the working arrays and the
// cutting tree. False (copies freed) when nothing collides.
inline bool Prepare(CBSPVolumic* bsp, CObject3D* a, CObject3D* b, float orientation, bool optimise, CObject3D** A,
                    CObject3D** B) {
  *A = a->Duplicate2();
  CObject3D* source = b->child1 ? b->child1 : b;
  *B = optimise ? source->OptimizeMeshBoolean() : source->Duplicate2();
  CObject3D* pa = *A;
  CObject3D* pb = *B;
  for (CObject3D* o : {pa, pb}) {
    o->CalculateNormals(-1);
    o->Calculate();
  }
  for (int k = 0; k < pb->nFaces; ++k) pb->Faces[k].tag = -1;
  bool any = false;
  for (int i = 0; i < pa->nFaces; ++i) {
    bool hit = false;
    for (int k = 0; k < pb->nFaces; ++k)
      if (CalcFacesCollision(&pa->Faces[i], &pb->Faces[k]) || CalcFacesCollision(&pb->Faces[k], &pa->Faces[i])) {
        pb->Faces[k].tag = 0;
        hit = true;
      }
    pa->Faces[i].tag = hit ? 0 : -1;
    any = any || hit;
  }
  if (pb->nFaces == 0 || !any) {
    DeleteObject(pa);
    DeleteObject(pb);
    *A = *B = nullptr;
    return false;
  }
  bsp->FreeWorking();
  bsp->Reserve(pa->nVertices, pa->nFaces);
  for (int j = 0; j < pa->nVertices; ++j) {
    CShortVertexMap& v = bsp->Vertices[j];
    v = CShortVertexMap{};
    v.Stok = pa->Vertices[j].Stok;
    v.Calc = pa->Vertices[j].Calc;
    v.Map = pa->Vertices[j].Map;
    v.Source = j;
  }
  int n = 0;
  for (int i = 0; i < pa->nFaces; ++i) {
    const CFace& f = pa->Faces[i];
    if (f.tag != 0) continue;
    CShortFaceMap& w = bsp->Faces[n++];
    w = CShortFaceMap{};
    w.v0 = f.v0, w.v1 = f.v1, w.v2 = f.v2;
    w.vp0 = &bsp->Vertices[f.v0], w.vp1 = &bsp->Vertices[f.v1], w.vp2 = &bsp->Vertices[f.v2];
    w.nT = f.nT, w.nT2 = f.nT2, w.nL = f.nL, w.Ref = f.ref;
  }
  bsp->Build(pb, orientation, bsp->SplitBias);
  bsp->nVertices = pa->nVertices;
  bsp->nFaces = n;
  return true;
}

// Step 8.
inline void Cut(CBSPVolumic* bsp, float bias) {
  if (bsp->FullCut) {
    bsp->ListePlans(bsp->Root);
    bsp->nFaces = bsp->CutFacesMap(0, bsp->Faces, bsp->nFaces, bias);
    bsp->Plans.Free();
  } else {
    bsp->InOut(0, 0, bsp->Root, bias);
  }
}

// Step 9's result object: every working vertex, with A's colours and bones.
inline CObject3D* NewResult(CBSPVolumic* bsp, CObject3D* A) {
  CObject3D* r = new CObject3D;
  r->Init(bsp->nVertices, A->nFaces + bsp->nFaces);
  for (int j = 0; j < bsp->nVertices; ++j) {
    const CShortVertexMap& w = bsp->Vertices[j];
    CVertex& v = r->Vertices[j];
    v.Stok = w.Stok;
    v.Calc = w.Calc;
    v.Map = w.Map;
    v.Diffuse = A->Vertices[w.Source].Diffuse;
    v.Map2 = A->Vertices[w.Source].Map2;
  }
  return r;
}

// Step 9's second tree: all of B.
inline void RebuildFull(CBSPVolumic* bsp, CObject3D* B, float orientation) {
  bsp->Free();
  for (int k = 0; k < B->nFaces; ++k) B->Faces[k].tag = 0;
  bsp->Build(B, orientation, bsp->SplitBias);
}

inline void WriteFace(CObject3D* r, int e, int v0, int v1, int v2, short nT, short nT2, int nL, unsigned char ref) {
  CFace& f = r->Faces[e];
  f = CFace{};
  f.v0 = v0, f.v1 = v1, f.v2 = v2;
  f.v[0] = &r->Vertices[v0], f.v[1] = &r->Vertices[v1], f.v[2] = &r->Vertices[v2];
  f.nT = nT, f.nT2 = nT2, f.nL = nL, f.ref = ref;
  f.tag = 0;
}

// Step 10 for one or two results: each piece, then each untouched face of A,
// goes to keep when FaceInside agrees with the mode, else to other (if any).
inline void Sort(CBSPVolumic* bsp, CObject3D* A, int mode, float bias, CObject3D* keep, int* nKeep, CObject3D* other,
                 int* nOther) {
  auto place = [&](int v0, int v1, int v2, short nT, short nT2, int nL, unsigned char ref) {
    WriteFace(keep, *nKeep, v0, v1, v2, nT, nT2, nL, ref);
    const bool inside = bsp->FaceInside(bsp->Root, &keep->Faces[*nKeep], bias);
    if ((mode == 1) == inside) {
      (*nKeep)++;
    } else if (other) {
      WriteFace(other, *nOther, v0, v1, v2, nT, nT2, nL, ref);
      (*nOther)++;
    }
  };
  for (int i = 0; i < bsp->nFaces; ++i) {
    const CShortFaceMap& w = bsp->Faces[i];
    place(w.v0, w.v1, w.v2, w.nT, w.nT2, w.nL, w.Ref);
  }
  for (int i = 0; i < A->nFaces; ++i) {
    const CFace& f = A->Faces[i];
    if (f.tag == -1) place(f.v0, f.v1, f.v2, f.nT, f.nT2, f.nL, f.ref);
  }
}

inline CObject3D* Finish(CObject3D* r, int faces, CObject3D* A) {
  r->nFaces = faces;
  r->SetFaces();
  r->CalculateNormals(-1);
  TakeValues(r, A);
  CObject3D* result = r->Duplicate2();
  DeleteObject(r);
  return result;
}

inline CObject3D* Boolean(CBSPVolumic* bsp, CObject3D* a, CObject3D* b, int mode, float orientation, float bias) {
  CObject3D *A, *B;
  if (!Prepare(bsp, a, b, orientation, true, &A, &B)) return nullptr;
  Cut(bsp, bias);
  CObject3D* r = NewResult(bsp, A);
  RebuildFull(bsp, B, orientation);
  int e = 0;
  Sort(bsp, A, mode, bias, r, &e, nullptr, nullptr);
  bsp->Free();
  bsp->FreeWorking();
  CObject3D* result = e ? Finish(r, e, A) : (DeleteObject(r), nullptr);
  DeleteObject(A);
  DeleteObject(B);
  return result;
}

inline void Boolean2Parts(CBSPVolumic* bsp, CObject3D* a, CObject3D* b, int mode, float orientation, float bias,
                          CObject3D** kept, CObject3D** other) {
  *kept = *other = nullptr;
  CObject3D *A, *B;
  if (!Prepare(bsp, a, b, orientation, false, &A, &B)) return;
  CObject3D *r1 = nullptr, *r2 = nullptr;
  int e1 = 0, e2 = 0;
  if (bsp->Root) {
    Cut(bsp, bias);
    r1 = NewResult(bsp, A);
    r2 = NewResult(bsp, A);
    RebuildFull(bsp, B, orientation);
    if (bsp->Root) Sort(bsp, A, mode, bias, r1, &e1, r2, &e2);
  }
  bsp->Free();
  bsp->FreeWorking();
  if (e1) {
    *kept = Finish(r1, e1, A);
    *other = Finish(r2, e2, A);
  } else {
    DeleteObject(r1);
    DeleteObject(r2);
  }
  DeleteObject(A);
  DeleteObject(B);
}

}  // namespace literal
