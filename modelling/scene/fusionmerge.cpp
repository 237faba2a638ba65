// The fusion merge of the current and the previous world object: welded
// copies of both are trimmed to their parts outside each other, the parts
// take the operands' slots and the junction between their borders is added.
#include "modelling/scene/fusionmerge.h"

#include "foundation/vector.h"  // Required for: SMALLF
#include "mesh/booleans/boolean.h"  // Required for: tagBoolean()
#include "mesh/object/object3d.h"
#include "modelling/fusion/fusion.h"
#include "modelling/hooks.h"           // Required for: ModellingMessage()
#include "modelling/junction/loops.h"  // Required for: JUNK
#include "modelling/scene/junction.h"  // Required for: JunctionEdgesClose()
#include "modelling/weld/weld.h"       // Required for: ConvertLinear()
#include "scene/editorhooks.h"         // Required for: UndoRecord()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

const char* const kInsufficient = "The association is insufficient. Maybe you must tesselate relative meshes.";
const char* const kTooNear = "The objects are too near. Fusion Merge is not managed as this.";
const char* const kJunctionFailed = "Junction function failed. Object can not fit this way.";
const char* const kTooLong = "The borders to join are too long. Fusion Merge is not managed as this.";

// The shortest (longest) face edge over the local positions, from 10000 (0).
float EdgeLength(const CObject3D* o, bool longest) {
  float r = longest ? 0.0f : 10000.0f;
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    if (!FaceCornersValid(*o, f)) continue;
    const CVector& a = o->Vertices[f.v0].Stok;
    const CVector& b = o->Vertices[f.v1].Stok;
    const CVector& c = o->Vertices[f.v2].Stok;
    for (const float l : {(b - a).Norme(), (c - b).Norme(), (a - c).Norme()})
      if (longest ? l > r : l < r) r = l;
  }
  return r;
}

CVector Size(CObject3D* o) {
  CVector lo, hi;
  Box(o, lo, hi);
  return hi - lo;
}

// The weld of a copy whose corners take their vertices' mapping; the source
// is left as it was.
CObject3D* WeldedCopy(CObject3D* o) {
  CObject3D* copy = o->Duplicate2();
  copy->SetMappingFacesFromVertices();
  CObject3D* r = ConvertLinear(copy, SMALLF, 100.0f);
  DeleteObject(copy);
  return r;
}

bool Keeps(const CObject3D* o, int val) {
  for (int i = 0; i < o->nFaces; ++i)
    if (o->Faces[i].tag == val) return true;
  return false;
}

// The kept part of x outside y's solid (orientation: y's SolidOrientation):
// a message shown and false when there is none or it takes too much of x's
// box.
bool Trim(CObject3D* x, CObject3D* y, float orientation, const CVector& size) {
  CBSPVolumic bsp;
  bsp.SplitBias = 1.0f;
  bsp.FullCut = 0;
  tagBoolean(&bsp, x, y, orientation);
  CloseMeltObj(x, y, -1, false);
  if (!Keeps(x, -1)) {
    ModellingMessage(kInsufficient);
    return false;
  }
  if (MeltVolum(x, -1) > 2.0f * size.x * size.y * size.z) {
    ModellingMessage(kTooNear);
    return false;
  }
  return true;
}

// The faces of o tagged -1, trimmed when asked; o stays with the caller.
CObject3D* Part(CObject3D* o, int trim) {
  CObject3D* p = o->DuplicateSelected2(-1);
  if (p && trim) p = MeltScies(p);
  return p;
}

}  // namespace

void FusionCopies(CObject3D* A, CObject3D* B, CObject3D** A1, CObject3D** B1) {
  const float rA = A->CalculateRadius(), rB = B->CalculateRadius();
  const float shortA = EdgeLength(A, false), shortB = EdgeLength(B, false);
  *A1 = WeldedCopy(A);
  *B1 = WeldedCopy(B);
  if (*B1 && rB > 2 * rA && shortB > 3 * shortA) *B1 = MeltTess(*B1);
  if (*A1 && *B1) {
    const float m = EdgeLength(*A1, false);
    if (EdgeLength(*B1, true) > 2 * m) *B1 = MeltTess(*B1, m);
  }
}

bool FusionMerge(QEL* scene, int trim) {
  // The junction reads the editor scene's world table.
  if (scene != &Scene || TOGGLE_ADDED == 1) return false;
  const int n = scene->nbWorld;
  const int a = scene->Focus, b = scene->FocusOld;
  if (n < 0 || n >= SCENE_OBJECTS || a < 0 || a >= n || b < 0 || b >= n || a == b) return false;
  CObject3D* A = scene->World[a];
  CObject3D* B = scene->World[b];
  if (!A || !B || !AllFaceCornersValid(*A) || !AllFaceCornersValid(*B)) return false;

  // Each part is kept outside the other's solid, whatever kind each was given.
  const float sA = SolidOrientation(A), sB = SolidOrientation(B);
  const CVector sizeA = Size(A), sizeB = Size(B);

  CObject3D *A1, *B1;
  FusionCopies(A, B, &A1, &B1);
  auto fail = [&](CObject3D* p, CObject3D* q, const char* message) {
    DeleteObject(p);
    DeleteObject(q);
    DeleteObject(A1);
    DeleteObject(B1);
    if (message) ModellingMessage(message);
    return false;
  };
  if (!A1 || !B1) return fail(nullptr, nullptr, nullptr);

  if (!Trim(B1, A1, sA, sizeB)) return fail(nullptr, nullptr, nullptr);
  CObject3D* P = Part(B1, trim);
  if (!P) return fail(nullptr, nullptr, nullptr);
  if (!Trim(A1, B1, sB, sizeA)) return fail(P, nullptr, nullptr);
  CObject3D* Q = Part(A1, trim);
  // Nothing left of the first part: no slot may stay empty.
  if (!Q) return fail(P, nullptr, kJunctionFailed);
  MeltTopo(P);
  MeltTopo(Q);
  DeleteObject(A1);
  DeleteObject(B1);
  A1 = B1 = nullptr;

  scene->World[b] = P;
  scene->World[a] = Q;
  // The junction follows each part's loops by its kind: it is shown the kind
  // that goes with the part's faces (an exterior kind for faces looking out
  // of the solid), and makes a band that looks out; the band then looks the
  // way A's faces do and takes A's side of the kinds.
  const int kinds[2] = {P->Status, Q->Status};
  P->Status = sB > 0 ? 1 : 0;
  Q->Status = sA > 0 ? 1 : 0;
  CObject3D* J = JunctionEdgesClose(a, b);
  P->Status = kinds[0];
  Q->Status = kinds[1];
  if (J && sA < 0) {
    for (int i = 0; i < J->nFaces; ++i) ReverseCorners(J->Faces[i]);
    J->SetFaces();
    J->CalculateNormals(-1);
    if (A->Status == 0) J->Status = 0;
  }
  if (!J) {
    scene->World[b] = B;
    scene->World[a] = A;
    return fail(P, Q, JUNK.tooLong ? kTooLong : kJunctionFailed);
  }
  UndoRecord(3666777, 0);
  J->Coo = J->Coo + J->BoundingCentered();
  scene->World[scene->nbWorld++] = J;
  DeleteObject(A);
  DeleteObject(B);
  P->SetMappingVerticesFromFaces();
  Q->SetMappingVerticesFromFaces();
  P->Modified = Q->Modified = J->Modified = 1;
  return true;
}
