// Subdivision, face creation and optimize lines. CREATEFACE adds one triangle
// to the current world object as the face-creation clicks do, corners of the
// previous world object taken over into its space; the subdivisions and the
// optimize wait for their operations.
#include "editor/selection/facecreation.h"  // Required for: AddFaceFromPicks()
#include "editor/textcommands/lines.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"

namespace {

enum { OPTIMIZE_LINE = 22 };

int Subdivide(const LineWords& w, QEL*) { return NotAvailable(w[0]); }

int OptimizeLine(int, const LineWords&, QEL*, const TailModifiers&) { return NotAvailable("OPTIMIZE"); }

CObject3D* WorldAt(QEL* scene, int i) {
  return i >= 0 && i < scene->nbWorld && i < SCENE_OBJECTS ? scene->World[i] : nullptr;
}

// Words 1 to 3 name the corners: k >= 0 is vertex k of the current world object
// A, -k-1 vertex k of the previous one B. Nothing is made without A, with a
// corner missing or outside its object, or with a corner of B and no B.
int CreateFace(const LineWords& w, QEL* scene) {
  CObject3D* A = WorldAt(scene, scene->Focus);
  CObject3D* B = WorldAt(scene, scene->FocusOld);
  if (!A || !AllFaceCornersValid(*A)) return 1;
  int corner[3];
  for (int k = 0; k < 3; ++k) {
    if (!ReadInt(w[k + 1], &corner[k])) return 1;
    if (corner[k] >= 0) {
      if (corner[k] >= A->nVertices) return 1;
      continue;
    }
    const int from = -(corner[k] + 1);
    if (!B || !B->Vertices || from >= B->nVertices) return 1;
  }
  A->Calculate();
  if (B) B->Calculate();
  for (int i = 0; i < A->nVertices; ++i) A->Vertices[i].tag = 0;
  if (B)
    for (int i = 0; i < B->nVertices; ++i) B->Vertices[i].tag = 0;
  // The clicks' own rule: the face turned over on an object of non-zero attribute.
  AddFaceFromPicks(A, B, corner, A->Status != 0);
  return 1;
}

}  // namespace

const CommandRow kSubdivisionRows[] = {
    {"NURBS", nullptr, Subdivide},
    {"NURBSLOW", nullptr, Subdivide},
    {"CREATEFACE", nullptr, CreateFace},
    {nullptr, nullptr, nullptr},
};

const TailRow kSubdivisionTailRows[] = {
    {OPTIMIZE_LINE, OptimizeLine},
    {0, nullptr},
};
