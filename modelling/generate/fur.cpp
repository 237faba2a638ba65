// The fur strand and the strands scattered over an object.
#include "modelling/generate/fur.h"

#include <limits.h>  // Required for: INT_MAX
#include <stddef.h>  // Required for: size_t

#include <new>  // Required for: std::bad_alloc
#include <vector>

#include "foundation/matrix.h"
#include "foundation/random.h"
#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"

namespace {

// Above this the running value can no longer drop by exactly 1 (float), and no
// builder could hold one face's strands anyway.
const float kLargestRun = 16777216.0f;

struct Seed {
  CVector P, N;
};

// What one face adds to the running value.
float FaceShare(const CObject3D* o, const CFace& f, int density) {
  const CVector& p0 = o->Vertices[f.v0].Calc;
  CVector n;
  n.cross(o->Vertices[f.v1].Calc - p0, o->Vertices[f.v2].Calc - p0);
  return (float)density * 0.0015f * n.Norme();
}

// The number of seeds the scattering makes, or -1 past limit (or a run that
// cannot be counted down).
long long SeedCount(const CObject3D* o, int density, long long limit) {
  long long count = 0;
  float s = 0.0f;
  for (int i = 0; i < o->nFaces; ++i) {
    s += FaceShare(o, o->Faces[i], density);
    if (s > 1.0f && !(s < kLargestRun)) return -1;
    while (s > 1.0f) {
      s -= 1.0f;
      if (++count > limit) return -1;
    }
  }
  return count;
}

}  // namespace

CObject3D* Plume(float w, float h) {
  CObject3D* o = new CObject3D;
  o->Init(16, 12);
  naming(o->Name, "OBJ");
  static const float kV[4] = {0.0f, 0.333f, 0.666f, 1.0f};
  for (int sheet = 0; sheet < 2; ++sheet) {
    const float y = sheet ? 0.01f : 0.0f;  // SMALLF3 apart
    for (int row = 0; row < 4; ++row) {
      const float height = row == 0 ? 0.0f : h;
      for (int side = 0; side < 2; ++side) {
        CVertex& v = o->Vertices[8 * sheet + 2 * row + side];
        v.Stok.Init(side ? w : -w, height + y, row * w);
        v.Map.Init((float)side, kV[row]);
      }
    }
  }
  o->Carre(0, 0, 1, 3, 2);
  o->Carre(2, 2, 3, 5, 4);
  o->Carre(4, 4, 5, 7, 6);
  o->Carre(6, 10, 11, 9, 8);
  o->Carre(8, 12, 13, 11, 10);
  o->Carre(10, 14, 15, 13, 12);
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 0;
  o->SetFaces();
  o->CalculateNormals(-1);
  return o;
}

CObject3D* FurStrands(CObject3D* base, CObject3D* strand, const CVector& dir, int density, int texture) {
  if (!base || !strand || !AllFaceCornersValid(*base) || !AllFaceCornersValid(*strand)) return nullptr;
  // The builder is sized once from the seed count, which must keep its
  // capacities in the int range.
  const long long nv = strand->nVertices, nf = strand->nFaces;
  long long limit = INT_MAX;
  if (nv > 0 && INT_MAX / nv < limit) limit = INT_MAX / nv;
  if (nf > 0 && INT_MAX / nf < limit) limit = INT_MAX / nf;
  const long long count = SeedCount(base, density, limit);
  if (count < 0) return nullptr;
  std::vector<Seed> seeds;
  try {
    seeds.reserve((size_t)count);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  CGenerator* g = NewGenerator((int)(count * nv), (int)(count * nf));
  if (!g) return nullptr;
  g->SearchStart = -1;

  float s = 0.0f;
  for (int i = 0; i < base->nFaces; ++i) {
    const CFace& f = base->Faces[i];
    const CVertex &V0 = base->Vertices[f.v0], &V1 = base->Vertices[f.v1], &V2 = base->Vertices[f.v2];
    s += FaceShare(base, f, density);
    while (s > 1.0f) {
      const int r1 = staticrandom();
      const int r2 = staticrandom();
      const float a = (float)(r1 % 10000) * 0.0001f;
      const float b = (1.0f - a) * (float)(r2 % 10000) * 0.0001f;
      Seed seed;
      seed.P = V0.Calc + a * (V1.Calc - V0.Calc) + b * (V2.Calc - V0.Calc);
      seed.N = V0.NormCalc + a * (V1.NormCalc - V0.NormCalc) + b * (V2.NormCalc - V0.NormCalc);
      seed.N.Normalise();
      if (base->Status != 0) seed.N.neg();
      seeds.push_back(seed);
      s -= 1.0f;
    }
  }

  CVector D = dir;
  D.Normalise();
  const CVector xAxis{1.0f, 0.0f, 0.0f};
  for (Seed& seed : seeds) {
    staticrandom();
    staticrandom();
    staticrandom();
    CVector N = seed.N;
    N.Normalise();
    const int r3 = staticrandom();
    CMatrix R;
    R.Id();
    R.RotationAngleVecteur(xAxis, -(float)(r3 % 10000) * 3.1415926e-5f);
    CVector X;
    X.cross(D, N);
    X.Normalise();
    CMatrix F;
    for (float& e : F.m) e = 0.0f;
    F.m[0] = X.x, F.m[4] = X.y, F.m[8] = X.z;
    F.m[1] = N.x, F.m[5] = N.y, F.m[9] = N.z;
    F.m[2] = D.x, F.m[6] = D.y, F.m[10] = D.z;
    F.m[12] = seed.P.x, F.m[13] = seed.P.y, F.m[14] = seed.P.z;
    F.m[15] = 1.0f;
    g->AddMatrix(strand, R * F);
  }

  CObject3D* fur = g->pResObjet();
  DeleteGenerator(g);
  fur->Coo = fur->BoundingCentered();
  fur->Rot.Init(0.0f, 0.0f, 0.0f);
  fur->CalculateNormals(-1);
  for (int i = 0; i < fur->nFaces; ++i) fur->Faces[i].nT = (short)texture;
  naming(fur->Name, "FUR");
  fur->Modified = 1;
  return fur;
}
