// Subdivision, face creation and optimize lines. CREATEFACE adds one triangle
// to the current world object, corners of the previous world object taken over
// into its space; the subdivisions and the optimize wait for their operations.
#include <vector>

#include "editor/textcommands/lines.h"
#include "foundation/matrix.h"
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
  int extra = 0;
  for (int k = 0; k < 3; ++k) {
    if (!ReadInt(w[k + 1], &corner[k])) return 1;
    if (corner[k] >= 0) {
      if (corner[k] >= A->nVertices) return 1;
      continue;
    }
    const int from = -(corner[k] + 1);
    if (!B || !B->Vertices || from >= B->nVertices) return 1;
    ++extra;
  }
  A->Calculate();
  if (B) B->Calculate();
  for (int i = 0; i < A->nVertices; ++i) A->Vertices[i].tag = 0;
  if (B)
    for (int i = 0; i < B->nVertices; ++i) B->Vertices[i].tag = 0;

  CMatrix M;
  M.Id();
  M.RotationDegre(A->Rot.x, A->Rot.y, A->Rot.z);
  M.Translation(A->Coo.x, A->Coo.y, A->Coo.z);
  const CMatrix Mi = M.Inverse4x4();

  const int nv = A->nVertices, nf = A->nFaces;
  CObject3D* N = new CObject3D;
  N->Init(nv + extra, nf + 1);
  for (int i = 0; i < nv; ++i) N->Vertices[i] = A->Vertices[i];
  for (int i = 0; i < nf; ++i) N->Faces[i] = A->Faces[i];
  int next = nv;
  for (int& c : corner) {
    if (c >= 0) continue;
    N->Vertices[next].Stok = B->Vertices[-(c + 1)].Calc * Mi;
    c = next++;
  }
  CFace& f = N->Faces[nf];
  f.Init(corner[0], corner[1], corner[2]);
  f.ref = 0;
  f.tag = 0;
  f.nT = nf > 0 ? N->Faces[nf - 1].nT : 0;  // an object without faces gives slot 0

  // The morph keys follow: the new vertices take their rest position.
  N->nKeys = KeyCount(A);
  for (int k = 0; k < N->nKeys; ++k) N->Keys[k] = A->Keys[k], A->Keys[k] = nullptr;
  std::vector<int> same((size_t)(nv + extra), -1);
  for (int i = 0; i < nv; ++i) same[(size_t)i] = i;
  RemapKeys(N, nv, same.data());
  N->AnimString = A->AnimString;
  A->AnimString = nullptr;

  N->SetFaces();
  N->CalculateNormals(-1);
  naming(N->Name, A->Name);
  CopyObjectValues(N, A);
  N->Modified = 1;
  DeleteObject(A);
  scene->World[scene->Focus] = N;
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
