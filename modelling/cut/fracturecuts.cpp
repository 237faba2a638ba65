// The fracture's piece tree, its planes and its workers.
#include "modelling/cut/fracturecuts.h"

#include <math.h>

#include <vector>

#include "foundation/matrix.h"
#include "foundation/vector.h"  // Required for: SMALLF, SMALLF2
#include "mesh/booleans/workers.h"
#include "mesh/object/object3d.h"
#include "modelling/cut/planesplit.h"
#include "modelling/weld/postbool.h"

int SimiliVoronoiIterations = 3;
int SimiliVoronoiPatch = -1;
int SimiliVoronoiPatchBroke = -1;
float SIGNSPLIT = 1.0f;
int BrokenNBTH = -1;
CVector CPSmini = {0, 0, 0}, CPSmaxi = {0, 0, 0}, CPSmedi = {0, 0, 0};

namespace {

const float kAngles[10] = {0, 67, 25, 45, 33, 14, 77, 29, 56, 89};

// One cut of the tree: the slot and the angles of its plane.
struct Job {
  int slot;
  float p, q, c;
};

void CutSlot(CObject3D** tree, const Job& j, float sign, FracturePlane* planes) {
  CObject3D* piece = tree[j.slot];
  CObject3D** first = &tree[2 * j.slot + 1];
  CObject3D** second = &tree[2 * j.slot + 2];
  const int face = GetLargerFace(piece, j.p, j.q, j.c, sign);
  if (planes) {
    FracturePlane& plane = planes[j.slot];
    plane.cut = SplitObjectPlane(piece, face, sign, j.p, j.q, j.c, &plane.P, &plane.N);
  }
  SplitObject(piece, face, sign, j.p, j.q, j.c, first, second);
}

// The widest gap closed and slit filled in a last piece, and the longest
// edge settled, in welds.
const float kSlitWelds = 10.0f, kSettleWelds = 3.0f;

void CleanUp(CObject3D** slot) {
  if (!*slot) return;
  CObject3D* cleaned = PostBoolCP(*slot);
  if (!cleaned) return;  // nothing left to weld: the piece stays as cut
  DeleteObject(*slot);
  // The merges can leave a cap a few welds off its side, or lose a thin cap
  // triangle, which leaves a slit across the cap; thin fans meeting earlier
  // caps leave edges used twice each way.
  CloseGaps(cleaned, SMALLF, kSlitWelds * SMALLF);
  FillSlits(cleaned, SMALLF, kSlitWelds * SMALLF);
  SettleEdges(cleaned, SMALLF, kSettleWelds * SMALLF);
  *slot = cleaned;
}

// Divisor per axis of the fracture's box, 1 where it has no extent.
CVector BoxSize() {
  const CVector s = CPSmaxi - CPSmini;
  return CVector{s.x != 0 ? s.x : 1, s.y != 0 ? s.y : 1, s.z != 0 ? s.z : 1};
}

}  // namespace

int GetLargerFace(CObject3D* obj, float a, float b, float c, float sign) {
  if (!obj || obj->nFaces <= 0 || !AllFaceCornersValid(*obj)) return 0;
  CMatrix R;
  R.Id();
  R.RotationDegre(a, b, c);
  float best = 0;
  int result = 0;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    const CVector& A = obj->Vertices[f.v0].Stok;
    const CVector& B = obj->Vertices[f.v1].Stok;
    const CVector& C = obj->Vertices[f.v2].Stok;
    const float e = fminf((B - A).Norme(), fminf((C - B).Norme(), (A - C).Norme()));
    CVector g = ((A + B + C) * (1.0f / 3) * R) * -sign;
    const float l = g.Norme();
    if (!(l > 0)) continue;
    g = g * (1.0f / l);
    const float d = f.Norm.x * g.x + f.Norm.y * g.y + f.Norm.z * g.z;
    if (e > best && fabsf(d) < 0.9f) {
      best = e;
      result = i;
    }
  }
  return result;
}

CObject3D* PostBoolCPS(CObject3D* piece) {
  if (!piece) return nullptr;
  const CVector size = BoxSize(), divisor = size;
  CObject3D* D = piece->Duplicate2();
  D->Calculate();
  for (int i = 0; i < D->nVertices; ++i) {
    const CVector& c = D->Vertices[i].Calc;
    D->Vertices[i].Stok =
        CVector{c.x * size.x + CPSmedi.x, c.y * size.y + CPSmedi.y, c.z * size.z + CPSmedi.z};
  }
  D->Coo = D->Centered();
  CObject3D* M = OptimizeCP(D);
  DeleteObject(D);
  if (!M) return nullptr;
  for (int i = 0; i < M->nFaces; ++i) {
    M->Faces[i].tag = M->Faces[i].nL;
    M->Faces[i].tag2 = 0;
  }
  CObject3D* R = ConvertLinearTag(M, SMALLF, SMALLF2);
  DeleteObject(M);
  if (!R) return nullptr;
  R->Layer = piece->Layer;
  BakePlacement(R);
  for (int i = 0; i < R->nVertices; ++i) {
    CVector& p = R->Vertices[i].Stok;
    p = CVector{(p.x - CPSmedi.x) / divisor.x, (p.y - CPSmedi.y) / divisor.y, (p.z - CPSmedi.z) / divisor.z};
  }
  return R;
}

void FractureLevels(CObject3D** tree, int iterations, int workers, bool down, float sign, FracturePlane* planes) {
  if (!tree) return;
  if (iterations > FRACTURE_MAX_ITERATIONS) iterations = FRACTURE_MAX_ITERATIONS;
  workers = workers < 1 ? 1 : workers > FRACTURE_MAX_WORKERS ? FRACTURE_MAX_WORKERS : workers;
  float p = 67, q = 25;
  int o = 0;
  std::vector<Job> jobs;
  for (int J = 0; J <= iterations; ++J) {
    const int first = (1 << J) - 1, count = 1 << J;
    jobs.clear();
    for (int l = 0; l < count; ++l) {
      if (!tree[first + l]) continue;
      const float c = kAngles[(o + l) % 10];
      jobs.push_back({first + l, p, q, c});
      if (J < 2) p = q;
      q = c;
    }
    if (J < 2) {
      SplitObjectDown = down ? 1 : 0;
      for (const Job& j : jobs) CutSlot(tree, j, sign, planes);
      SplitObjectDown = 0;
    } else {
      // Each task cuts its own slot into its own two children.
      const bool last = J == iterations;
      CWorkerPool pool(workers);
      pool.Run((int)jobs.size(), [&](int k) {
        CutSlot(tree, jobs[k], sign, planes);
        if (last) {
          CleanUp(&tree[2 * jobs[k].slot + 1]);
          CleanUp(&tree[2 * jobs[k].slot + 2]);
        }
      });
    }
    o = (o + count) % 10;
  }
}
