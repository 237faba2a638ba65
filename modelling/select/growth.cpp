// Face selection growth. The fills run on explicit stacks: a face is tagged
// when it is first reached, so each face enters the stack at most once; the
// faces tagged do not depend on the order of the walk.
#include "modelling/select/growth.h"

#include <vector>

#include "mesh/object/object3d.h"

namespace {

// The neighbour across an edge when it is a face of the object, else -1.
int Across(const CObject3D* o, int n) { return n >= 0 && n < o->nFaces ? n : -1; }

// The normal fill from one start, whose own test is against N.
void FillByNormals(CObject3D* o, const CVector& N, int face, std::vector<int>& stack) {
  CFace* F = o->Faces;
  if (F[face].tag || !(F[face].Norm.dot(N) > 0.94f)) return;
  F[face].tag = 1;
  stack.clear();
  stack.push_back(face);
  while (!stack.empty()) {
    const CFace& f = F[stack.back()];
    stack.pop_back();
    for (int e : {f.f01, f.f12, f.f20}) {
      const int n = Across(o, e);
      if (n < 0 || F[n].tag || !(F[n].Norm.dot(f.Norm) > 0.94f)) continue;
      F[n].tag = 1;
      stack.push_back(n);
    }
  }
}

}  // namespace

void TagCloseFacesZ(CObject3D* obj, CVector N, int face) {
  if (!obj || !obj->Faces || face < 0 || face >= obj->nFaces) return;
  std::vector<int> stack;
  FillByNormals(obj, N, face, stack);
}

void SelectContinuousSameNormals(CObject3D* obj) {
  if (!obj || !obj->Faces || obj->nFaces <= 0 || !AllFaceCornersValid(*obj)) return;
  obj->SetF012Near();
  CFace* F = obj->Faces;
  for (int i = 0; i < obj->nFaces; ++i) F[i].tag = 0;
  std::vector<int> stack;
  for (int i = 0; i < obj->nFaces; ++i)
    if (F[i].tag2) FillByNormals(obj, F[i].Norm, i, stack);
  for (int i = 0; i < obj->nFaces; ++i) F[i].tag2 = (short)F[i].tag;
}

void CloseSelectionWithSelectedFaces(CObject3D* obj) {
  if (!obj || !obj->Faces || obj->nFaces <= 0 || !AllFaceCornersValid(*obj)) return;
  obj->SetF012();
  CFace* F = obj->Faces;
  for (int i = 0; i < obj->nFaces; ++i) F[i].tag = F[i].tag2;
  for (int i = 0; i < obj->nFaces; ++i) {
    if (!F[i].tag) continue;
    for (int e : {F[i].f01, F[i].f12, F[i].f20}) {
      const int n = Across(obj, e);
      if (n >= 0 && F[n].tag2 == 0) F[n].tag2 = 1;
    }
  }
}

void TagCloseFaces(CObject3D* obj, int face) {
  if (!obj || !obj->Faces || face < 0 || face >= obj->nFaces) return;
  CFace* F = obj->Faces;
  F[face].tag = 1;
  std::vector<int> stack{face};
  while (!stack.empty()) {
    const CFace& f = F[stack.back()];
    stack.pop_back();
    for (int e : {f.f01, f.f12, f.f20}) {
      const int n = Across(obj, e);
      if (n < 0 || F[n].tag) continue;
      F[n].tag = 1;
      stack.push_back(n);
    }
  }
}
