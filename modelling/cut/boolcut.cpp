// The plane cut into two closed pieces: the object's cross-section as a cap
// (a plate clipped to the inside), the two sides split by the plate, each side
// joined to the cap and cleaned.
#include "modelling/cut/boolcut.h"

#include <math.h>  // Required for: isfinite()

#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "mesh/booleans/boolean.h"
#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "modelling/groups/grouptags.h"  // Required for: tagNL()
#include "modelling/weld/postbool.h"

namespace {

// The circumradius of the plate over the object's radius: its inscribed
// circle (half of it) covers every point of the object.
const float kPlateRadius = 2.2897041f;

// What the pieces take from the source's last face.
struct LastFace {
  short nT = 0, nT2 = 0;
  unsigned char ref = 0;
};

// The cap and one side in one object, cleaned; null when nothing with faces
// comes out.
CObject3D* Join(CObject3D* cap, CObject3D* side) {
  const long nv = (long)cap->nVertices + (side ? side->nVertices : 0);
  const long nf = (long)cap->nFaces + (side ? side->nFaces : 0);
  if (nv > 0x7fffffff || nf > 0x7fffffff) return nullptr;
  CGenerator* gen = NewGenerator((int)nv, (int)nf);
  if (!gen) return nullptr;
  gen->Add(cap);
  if (side) gen->Add(side);
  CObject3D* joined = gen->pResObjet();
  DeleteGenerator(gen);
  CObject3D* piece = nullptr;
  if (joined->nFaces > 0) piece = PostBoolCP(joined);
  DeleteObject(joined);
  if (piece && piece->nFaces <= 0) {
    DeleteObject(piece);
    piece = nullptr;
  }
  return piece;
}

// Centred on the mean of its vertices, placed where the source was.
void Finish(CObject3D* piece, const CObject3D* src, const LastFace& last) {
  for (int i = 0; i < piece->nVertices; ++i) piece->Vertices[i].tag = 0;
  for (int i = 0; i < piece->nFaces; ++i) piece->Faces[i].nT2 = last.nT2;
  piece->Env = src->Env;
  const CVector c = piece->Center();
  piece->Coo = src->Coo + c;
  for (int i = 0; i < piece->nVertices; ++i) piece->Vertices[i].Stok -= c;
  piece->Rot = src->Rot;
  naming(piece->Name, src->Name);
  piece->Status = src->Status;
  piece->Status2 = src->Status2;
  piece->Modified = 1;
}

}  // namespace

// The closed prism under the plate (its top the plate's own triangle, its
// depth the plate's radius along -n): the side the plate's back looks to, as
// a volume whose inside test holds. Its walls and floor stay clear of the
// object, so only the plate's plane cuts.
CObject3D* PrismUnder(const CObject3D* plate, const CVector& n, float depth) {
  if (!plate || plate->nVertices < 3 || !plate->Vertices) return nullptr;
  CObject3D* p = new CObject3D;
  p->Init(6, 8);
  for (int i = 0; i < 3; ++i) {
    p->Vertices[i].Stok = plate->Vertices[i].Stok;
    p->Vertices[i + 3].Stok = plate->Vertices[i].Stok - n * depth;
  }
  const int faces[8][3] = {{0, 1, 2}, {3, 5, 4}, {0, 3, 4}, {0, 4, 1}, {1, 4, 5}, {1, 5, 2}, {2, 5, 3}, {2, 3, 0}};
  const CVector centre =
      (p->Vertices[0].Stok + p->Vertices[1].Stok + p->Vertices[2].Stok) * (1.0f / 3.0f) - n * (0.5f * depth);
  for (int i = 0; i < 8; ++i) {
    CFace& f = p->Faces[i];
    f.Init(faces[i][0], faces[i][1], faces[i][2]);
    const CVector A = p->Vertices[f.v0].Stok, B = p->Vertices[f.v1].Stok, C = p->Vertices[f.v2].Stok;
    CVector w;
    w.cross(C - A, B - A);
    // Outwards by the winding rule.
    if (w.dot((A + B + C) * (1.0f / 3.0f) - centre) < 0) {
      f.v1 = faces[i][2];
      f.v2 = faces[i][1];
    }
  }
  p->SetFaces();
  p->CalculateNormals(-1);
  p->Coo = plate->Coo;
  p->Rot = plate->Rot;
  return p;
}

void CuttingPlane(CObject3D* obj, float a, float b, float c, float, CObject3D** first, CObject3D** second) {
  if (!obj || !first || !second || !AllFaceCornersValid(*obj)) return;
  const float r = obj->CalculateRadius();
  CObject3D* dup = obj->Duplicate2();
  dup->Calculate();
  tagNL(dup);
  int g = 1;
  LastFace last;
  for (int i = 0; i < dup->nFaces; ++i)
    if (dup->Faces[i].nL + 1 > g) g = dup->Faces[i].nL + 1;
  if (dup->nFaces > 0) {
    const CFace& f = dup->Faces[dup->nFaces - 1];
    last.nT = f.nT;
    last.nT2 = f.nT2;
    last.ref = f.ref;
  }
  CVector n{a, b, c};
  const float len = n.Norme();
  if (!(len > 0) || !isfinite(len) || !(r > 0) || !isfinite(r)) {
    // No plane to cut by: the object comes back whole.
    DeleteObject(dup);
    *first = obj->Duplicate2();
    *second = nullptr;
    return;
  }
  n = n * (1.0f / len);

  CObject3D* plate = new CObject3D;
  plate->EquiTriangle(kPlateRadius * r);
  CMatrix M;
  M.Id();
  M.Orientation_y(CVector{0, 0, 0}, n);
  plate->Apply(M, M);
  for (int i = 0; i < plate->nFaces; ++i) {
    CFace& f = plate->Faces[i];
    f.nT = last.nT;
    f.ref = last.ref;
    f.nL = g;
  }
  plate->Coo = dup->Coo;
  plate->Rot = dup->Rot;

  // The cap: the plate's part inside the object.
  CObject3D* cap;
  {
    CBSPVolumic bsp;
    bsp.SplitBias = 1.0f;
    cap = Boolean(&bsp, plate, dup, 1, 1.0f, -1.0f);
    bsp.Free();
  }
  if (!cap || cap->nFaces <= 0) {
    DeleteObject(cap);
    DeleteObject(plate);
    DeleteObject(dup);
    *first = obj->Duplicate2();
    *second = nullptr;
    return;
  }
  // The two sides: behind the plate (sideA) and in front of it. The inside
  // answers need a closed volume: the plate's prism stands in for the plate.
  CObject3D *sideA = nullptr, *sideB = nullptr;
  {
    CObject3D* prism = PrismUnder(plate, n, kPlateRadius * r);
    CBSPVolumic bsp;
    bsp.GroupCoplanar = 1;
    bsp.SplitBias = 1.0f;
    Boolean2Parts(&bsp, dup, prism, 1, 1.0f, 0.0f, &sideA, &sideB);
    bsp.Free();
    DeleteObject(prism);
  }
  DeleteObject(plate);
  DeleteObject(dup);

  if (CObject3D* p = Join(cap, sideA)) {
    Finish(p, obj, last);
    *first = p;
  }
  cap->InverseOrientation();
  if (CObject3D* p = Join(cap, sideB)) {
    Finish(p, obj, last);
    *second = p;
  }
  DeleteObject(sideA);
  DeleteObject(sideB);
  DeleteObject(cap);
}
