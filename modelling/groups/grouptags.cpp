// Face group numbering.
#include "modelling/groups/grouptags.h"

#include <vector>

#include "mesh/object/object3d.h"

void tagNL(CObject3D* obj) {
  if (!obj || obj->nFaces <= 0 || !AllFaceCornersValid(*obj)) return;
  obj->SetF012Near();
  const int n = obj->nFaces;
  CFace* F = obj->Faces;
  for (int i = 0; i < n; ++i) F[i].tag = 0;
  // A flood from the first face left unnumbered: the groups and their numbers
  // are those of repeated passes over the faces until nothing changes.
  std::vector<int> stack;
  int k = 0;
  for (int first = 0; first < n; ++first) {
    if (F[first].tag != 0) continue;
    F[first].tag = ++k;
    stack.assign(1, first);
    while (!stack.empty()) {
      const CFace& f = F[stack.back()];
      stack.pop_back();
      for (int g : {f.f01, f.f12, f.f20}) {
        if (g < 0 || g >= n || F[g].tag != 0) continue;
        F[g].tag = k;
        stack.push_back(g);
      }
    }
  }
  for (int i = 0; i < n; ++i) {
    F[i].nL = F[i].tag;
    F[i].tag = 0;
  }
}
