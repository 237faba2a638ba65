// Group replacement by replicas and the cylindrical bend.
#include "modelling/groups/replicas.h"

#include <limits.h>  // Required for: INT_MAX
#include <math.h>    // Required for: cosf(), sinf()
#include <stdint.h>  // Required for: int64_t

#include "foundation/matrix.h"
#include "foundation/random.h"  // Required for: staticrandom()
#include "foundation/vector.h"
#include "mesh/builder/builder.h"
#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"  // Required for: CPOB

namespace {

bool Usable(const CObject3D* o) { return o && AllFaceCornersValid(*o); }

// The two halves of the working split.
struct Split {
  CObject3D* sel = nullptr;
  CObject3D* rest = nullptr;
  void Release() {
    if (sel) DeleteObject(sel);
    if (rest) DeleteObject(rest);
    sel = rest = nullptr;
  }
};

// Face tags from the selection; true when some face is selected.
bool TagFromSelection(CObject3D* obj) {
  bool any = false;
  for (int f = 0; f < obj->nFaces; f++) {
    obj->Faces[f].tag = obj->Faces[f].tag2 != 0 ? 1 : 0;
    if (obj->Faces[f].tag) any = true;
  }
  return any;
}

Split SplitSelection(CObject3D* obj) {
  Split s;
  s.sel = obj->DuplicateSelected2(1);
  s.rest = obj->DuplicateSelected2(0);
  return s;
}

// The object takes from's arrays; from is released.
void TakeArrays(CObject3D* obj, CObject3D* from) {
  const int oldCount = obj->nVertices;
  ReplaceArrays(obj, from->Vertices, from->nVertices, from->Faces, from->nFaces);
  from->Vertices = nullptr;
  from->Faces = nullptr;
  from->nVertices = from->nFaces = 0;
  DeleteObject(from);
  RemapKeys(obj, oldCount, nullptr);
  obj->SetFaces();
}

// A capacity of a * b + c records, or -1 past an int.
int Capacity(int64_t a, int64_t b, int64_t c) {
  const int64_t n = a * b + c;
  return n > INT_MAX ? -1 : (int)n;
}

CMatrix Rows(const CVector& r0, const CVector& r1, const CVector& r2) {
  CMatrix M;
  M.Id();
  M.m[0] = r0.x, M.m[1] = r0.y, M.m[2] = r0.z;
  M.m[4] = r1.x, M.m[5] = r1.y, M.m[6] = r1.z;
  M.m[8] = r2.x, M.m[9] = r2.y, M.m[10] = r2.z;
  return M;
}

// Attributes a placed replica takes from its group.
struct GroupLook {
  CRGBA diffuse{};
  CVector2 map2{};
};

void Dress(CObject3D* q, const GroupLook& look) {
  for (int i = 0; i < q->nVertices; i++) {
    q->Vertices[i].Diffuse = look.diffuse;
    q->Vertices[i].Map2 = look.map2;
  }
}

void ClearMarks(CObject3D* obj) {
  for (int i = 0; i < obj->nVertices; i++) obj->Vertices[i].tag = obj->Vertices[i].tag2 = 0;
  for (int f = 0; f < obj->nFaces; f++) obj->Faces[f].tag = obj->Faces[f].tag2 = 0;
}

}  // namespace

void ReplaceInsideReplicate(CObject3D* obj, CObject3D* replica, int randomScale, int searchTop, int upright) {
  if (!Usable(obj) || !Usable(replica) || replica->nVertices <= 0 || obj->nFaces <= 0) return;
  CVector bmin, bmax;
  Box(replica, bmin, bmax);
  const float diag = (bmax - bmin).Norme();
  if (!(diag > 0.0f)) return;
  CMatrix S0;
  S0.Id();
  S0.Scaling(2.0f / diag, 2.0f / diag, 2.0f / diag);

  // The selected part, or the whole object when nothing or everything is selected.
  const bool any = TagFromSelection(obj);
  bool all = true;
  for (int f = 0; f < obj->nFaces && all; f++) all = obj->Faces[f].tag != 0;
  Split part;
  if (!any || all) {
    part.sel = obj->Duplicate2();
  } else {
    part = SplitSelection(obj);
    if (!part.sel) {
      part.Release();
      return;
    }
  }
  CObject3D* S = part.sel;
  const int n = S->TagSelectingFacesCloseNear();
  const int nv = Capacity(n + 1, replica->nVertices, 10000), nf = Capacity(n + 1, replica->nFaces, 10000);
  CGenerator* gen = nv < 0 || nf < 0 ? nullptr : NewGenerator(nv, nf);
  CObject3D* Q = gen ? replica->Duplicate2() : nullptr;
  if (!Q) {
    DeleteGenerator(gen);
    part.Release();
    return;
  }

  CPOBGenerator boxes;
  for (int g = 1; g < n; g++) {
    CPOB* box = boxes.POBFrom2(S, g, 0);
    if (!box) continue;
    const float e[3] = {box->extentMax[0], box->extentMax[1], box->extentMax[2]};
    int thin = 0;  // on ties the later axis
    for (int k = 1; k < 3; k++)
      if (e[k] <= e[thin]) thin = k;
    const int wAxis = thin == 0 ? 2 : thin - 1, vAxis = thin == 0 ? 1 : (thin == 1 ? 2 : 0);
    CVector U = box->axis[thin] * e[thin], W = box->axis[wAxis] * e[wAxis], V = box->axis[vAxis] * e[vAxis];
    const CVector lengths{W.Norme(), U.Norme(), V.Norme()};
    if (upright) {
      V = CVector{U.z, 0, -U.x};
      W.cross(U, V);
    }
    W.Normalise();
    U.Normalise();
    V.Normalise();
    const CMatrix F = Rows(W, U, V);

    float factor = 1.0f;
    if (randomScale) {
      int r = staticrandom() % 1000;
      if (r < 0) r += 1000;
      factor = r * 0.0005f + 0.5f;
    }
    const float L = factor * lengths.Norme();

    CVector c{0, 0, 0};
    int count = 0;
    GroupLook look;
    for (int i = 0; i < S->nVertices; i++) {
      const CVertex& v = S->Vertices[i];
      if (!v.tag) continue;
      c += v.Stok;
      count++;
      look.diffuse = v.Diffuse;
      look.map2 = v.Map2;
    }
    if (count > 0) c /= (float)count;

    CMatrix Rb;
    Rb.Id();
    if (searchTop) {
      int chosen = 0;
      for (int j = 0; j < 8; j++) {
        CMatrix Mj;
        Mj.Id();
        Mj.RotationDegre(0, 45.0f * j, 0);
        Mj = Mj * F;
        bool rejected = false;
        for (int i = 0; i < replica->nVertices && !rejected; i++)
          if (replica->Vertices[i].Map.y > 0.9f && (replica->Vertices[i].Stok * Mj).y < 0) rejected = true;
        if (!rejected) chosen = j;
      }
      Rb.RotationDegre(0, 45.0f * chosen, 0);
    }
    CMatrix P = Rb * S0;
    P.Scaling(L, L, L);
    P = P * F;
    P.Translation(c);
    for (int i = 0; i < Q->nVertices; i++) Q->Vertices[i].Stok = replica->Vertices[i].Stok * P;
    Dress(Q, look);
    gen->Add(Q);
    delete box;
  }
  DeleteObject(Q);

  CObject3D* result = gen->pResObjet();
  DeleteGenerator(gen);
  DeleteObject(S);
  part.sel = nullptr;
  if (part.rest) {
    part.rest->Add(result);
    DeleteObject(result);
    result = part.rest;
    part.rest = nullptr;
  }
  TakeArrays(obj, result);
  ClearMarks(obj);
  obj->Modified = 1;
}

void ReplaceInsideQuads(CObject3D* obj, int randomScale, int upright) {
  CObject3D* quad = new CObject3D;
  quad->Init(0, 0);
  quad->Quad(CVector{-1, 0, -1}, CVector{1, 0, -1}, CVector{1, 0, 1}, CVector{-1, 0, 1});
  ReplaceInsideReplicate(obj, quad, randomScale, 1, upright);
  DeleteObject(quad);
}

void ReplaceLeavesByReplicate(CObject3D* obj, CObject3D* replica, int mode) {
  if (!Usable(obj) || !Usable(replica)) return;
  if (!TagFromSelection(obj))
    for (int f = 0; f < obj->nFaces; f++) obj->Faces[f].tag = 1;
  Split part = SplitSelection(obj);
  if (!part.sel || !part.rest) {
    part.Release();
    return;
  }
  CObject3D* S = part.sel;
  const int n = S->TagSelectingFacesCloseNear();
  const int nv = Capacity(2 * (int64_t)n, replica->nVertices, 0), nf = Capacity(2 * (int64_t)n, replica->nFaces, 0);
  CGenerator* gen = nv < 0 || nf < 0 ? nullptr : NewGenerator(nv, nf);
  CObject3D* Q = gen ? replica->Duplicate2() : nullptr;
  if (!Q) {
    DeleteGenerator(gen);
    part.Release();
    return;
  }

  CPOBGenerator boxes;
  for (int g = 1; g < n; g++) {
    GroupLook look;
    for (int f = 0; f < S->nFaces; f++)
      if (S->Faces[f].tag == g) {
        look.diffuse = S->Vertices[S->Faces[f].v0].Diffuse;
        look.map2 = S->Vertices[S->Faces[f].v0].Map2;
      }
    CMatrix M, Mn;
    M.Id();
    Mn.Id();
    if (mode != 0) {
      for (int i = 0; i < S->nVertices; i++) S->Vertices[i].tag = 0;
      for (int f = 0; f < S->nFaces; f++) {
        const CFace& t = S->Faces[f];
        if (t.tag == g) S->Vertices[t.v0].tag = S->Vertices[t.v1].tag = S->Vertices[t.v2].tag = 1;
      }
      CVector foot{0, 0, 0}, top{0, 0, 0};
      int nFoot = 0, nTop = 0;
      for (int i = 0; i < S->nVertices; i++) {
        const CVertex& v = S->Vertices[i];
        if (!v.tag) continue;
        if (v.Map.y < 0.05f) foot += v.Stok, nFoot++;
        if (v.Map.y > 0.95f) top += v.Stok, nTop++;
      }
      if (nFoot == 0 || nTop == 0) {
        DeleteObject(Q);
        DeleteGenerator(gen);
        part.Release();
        return;
      }
      foot /= (float)nFoot;
      top /= (float)nTop;
      CVector D = top - foot;
      D.Normalise();
      M.Orientation_y(foot, D);
      Mn.Orientation_y(CVector{0, 0, 0}, D);
    } else {
      CPOB* box = boxes.POBFrom2zero(S, g, 0);
      if (!box) continue;
      Mn = Rows(box->axis[0], box->axis[1], box->axis[2]);
      M = Mn;
      M.Translation(box->centre);
      delete box;
    }
    for (int i = 0; i < Q->nVertices; i++) {
      CVertex& v = Q->Vertices[i];
      v.Calc = v.Stok * M;
      v.NormCalc = v.Norm * Mn;
    }
    for (int f = 0; f < Q->nFaces; f++) Q->Faces[f].NormCalc = Q->Faces[f].Norm * Mn;
    Dress(Q, look);
    gen->AddCalc(Q);
  }
  DeleteObject(Q);

  CObject3D* leaves = gen->pResObjet();
  DeleteGenerator(gen);
  for (int i = 0; i < leaves->nVertices; i++) leaves->Vertices[i].tag2 = 1;
  for (int f = 0; f < leaves->nFaces; f++) leaves->Faces[f].tag2 = 1;
  CObject3D* rest = part.rest;
  part.rest = nullptr;
  rest->Add(leaves);
  DeleteObject(leaves);
  part.Release();
  TakeArrays(obj, rest);
  for (int i = 0; i < obj->nVertices; i++) obj->Vertices[i].tag = 0;
  for (int f = 0; f < obj->nFaces; f++) obj->Faces[f].tag = 0;
  obj->Modified = 1;
}

void ReplaceGroupByReplicate(CObject3D* obj, CObject3D* replica) {
  if (!Usable(obj) || !Usable(replica)) return;
  if (!TagFromSelection(obj))
    for (int f = 0; f < obj->nFaces; f++) obj->Faces[f].tag = 1;
  Split part = SplitSelection(obj);
  if (!part.sel || !part.rest) {
    part.Release();
    return;
  }
  CObject3D* S = part.sel;
  for (int f = 0; f < S->nFaces; f++) S->Faces[f].tag = 1;
  CPOBGenerator boxes;
  CPOB* box = boxes.POBFrom2zero(S, 1, 0);
  CObject3D* copy = box ? replica->Duplicate2() : nullptr;
  if (!copy) {
    delete box;
    part.Release();
    return;
  }
  const float* e = box->extentMax;
  CVector bmin, bmax;
  Box(replica, bmin, bmax);
  const CVector d = bmax - bmin;
  // Strictly the longest axis, or strictly the shortest for a replica flattest
  // in y; a tie leaves no direction.
  CVector up{0, 0, 0};
  const bool longest = d.y >= d.x || d.y >= d.z;
  for (int k = 0; k < 3; k++) {
    const float a = e[(k + 1) % 3], b = e[(k + 2) % 3];
    if (longest ? (e[k] > a && e[k] > b) : (e[k] < a && e[k] < b)) up = box->axis[k];
  }
  up.Normalise();
  CVector towards = box->centre;
  towards.Normalise();
  if (up.dot(towards) > 0) up.neg();

  CMatrix M, Mn;
  M.Id();
  Mn.Id();
  M.Orientation_y(box->centre, up);
  Mn.Orientation_y(CVector{0, 0, 0}, up);
  delete box;
  copy->Apply(M, Mn);

  CObject3D* rest = part.rest;
  part.rest = nullptr;
  const int restVertices = rest->nVertices, restFaces = rest->nFaces;
  rest->Add(copy);
  DeleteObject(copy);
  part.Release();
  TakeArrays(obj, rest);
  for (int i = 0; i < obj->nVertices; i++) {
    obj->Vertices[i].tag = 0;
    obj->Vertices[i].tag2 = i >= restVertices ? 1 : 0;
  }
  for (int f = 0; f < obj->nFaces; f++) {
    obj->Faces[f].tag = 0;
    obj->Faces[f].tag2 = f >= restFaces ? 1 : 0;
  }
  obj->Modified = 1;
}

void ApplyCylindrical(CObject3D* obj, float angle, int c) {
  if (!obj || !obj->Vertices || obj->nVertices <= 0 || !Usable(obj)) return;
  CVector mn, mx;
  Box(obj, mn, mx);
  const float ex = mx.x - mn.x, ez = mx.z - mn.z;
  const bool alongX = ex * c > ez * c;
  const float L = alongX ? ex : ez;
  if (!(L > 0.0f) || !(L < 3.0e38f)) return;

  obj->Coo += obj->BoundingCentered();
  Box(obj, mn, mx);
  const float r = L / 3.0f, step = L / 32.0f;
  CMatrix M[33];
  CVector dir[33];
  for (int k = 0; k <= 32; k++) {
    const float theta = (k + 1) * angle * 0.00054541545f;
    const float co = cosf(theta), si = sinf(theta);
    M[k].Id();
    if (alongX) {
      M[k].Translation(-(k * step + mn.x), 0, 0);
      M[k].RotationDegre(0, 0, -k * angle / 32.0f);
      M[k].Translation(r * co, r * si, 0);
      dir[k] = CVector{co, si, 0};
    } else {
      M[k].Translation(0, 0, -(k * step + mn.z));
      M[k].RotationDegre(k * angle / 32.0f, 0, 0);
      M[k].Translation(0, r * si, r * co);
      dir[k] = CVector{0, si, co};
    }
  }
  for (int i = 0; i < obj->nVertices; i++) {
    CVertex& v = obj->Vertices[i];
    const float s = ((alongX ? v.Stok.x - mn.x : v.Stok.z - mn.z)) * 32.0f / L;
    int k = (int)s;
    if (k < 0) k = 0;
    if (k > 32) k = 32;
    const float f = s - k;
    const int k1 = k < 32 ? k + 1 : 32;
    const float h = v.Stok.y - mn.y;
    const CVector q{v.Stok.x, mn.y, v.Stok.z};
    v.Stok = (q * M[k] - dir[k] * h) * (1.0f - f) + (q * M[k1] - dir[k1] * h) * f;
  }
  obj->CalculateNormals(-1);
  obj->Modified = 1;
}
