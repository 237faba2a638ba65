// Open plane cuts of a mesh and the vertical pivot moves.
#include "modelling/cut/planecuts.h"

#include <limits.h>  // Required for: INT_MAX
#include <string.h>  // Required for: memcpy()

#include <vector>

#include "mesh/object/object3d.h"

namespace {

float SideValue(const CVector& p, float a, float b, float c, float d) { return a * p.x + b * p.y + c * p.z + d; }

// The point of the edge from p to q (values vp, vq of opposite signs) where the
// plane value is 0: position and mapping interpolated.
void MakeCrossing(CVertex& out, const CVertex& p, const CVertex& q, float vp, float vq) {
  const float t = -vp / (vq - vp);
  out.Stok = p.Stok + (q.Stok - p.Stok) * t;
  out.Map = p.Map + (q.Map - p.Map) * t;
}

void AddFace(CObject3D* r, int& n, const CFace& src, int a, int b, int c) {
  CFace& f = r->Faces[n++];
  f.Init(a, b, c);
  f.nT = src.nT;
}

// Keeps the whole of the pivot move in one place: Y is the extreme chosen by
// the caller, subtracted from every position and key record.
void ShiftDown(CObject3D* obj, float Y) {
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].Stok.y -= Y;
  const int keys = KeyCount(obj);
  for (int k = 0; k < keys; ++k) {
    CShortVertex* key = obj->Keys[k];
    if (!key) continue;
    for (int i = 0; i < obj->nVertices; ++i) key[i].Stok.y -= Y;
  }
  obj->Coo.y += Y;
}

void PivotMove(CObject3D* obj, bool top) {
  if (!obj) return;
  obj->Modified = 1;
  if (obj->nVertices <= 0 || !obj->Vertices) return;
  float Y = obj->Vertices[0].Stok.y;
  for (int i = 1; i < obj->nVertices; ++i) {
    const float y = obj->Vertices[i].Stok.y;
    if (top ? y < Y : y > Y) Y = y;
  }
  ShiftDown(obj, Y);
}

}  // namespace

CObject3D* CutPlane(CObject3D* obj, float a, float b, float c, float d) {
  if (!obj || obj->nFaces <= 0 || obj->nVertices <= 0 || !AllFaceCornersValid(*obj)) return nullptr;
  const int nv = obj->nVertices, nf = obj->nFaces;
  const CVertex* V = obj->Vertices;

  std::vector<float> value(nv);
  for (int i = 0; i < nv; ++i) value[i] = SideValue(V[i].Stok, a, b, c, d);

  // Classification: how many corners lie on the cut-away side, and which
  // vertices the kept part uses.
  std::vector<unsigned char> used(nv, 0), whole(nf, 0);
  long long triangles = 0, cut = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = obj->Faces[i];
    const int cn[3] = {f.v0, f.v1, f.v2};
    int k = 0;
    for (int j = 0; j < 3; ++j) k += value[cn[j]] > 0.0f;
    if (k == 3) continue;
    if (k == 0) {
      whole[i] = 1;
      ++triangles;
      for (int j = 0; j < 3; ++j) used[cn[j]] = 1;
    } else if (k == 2) {
      ++cut;
      ++triangles;
      for (int j = 0; j < 3; ++j)
        if (value[cn[j]] < 0.0f) used[cn[j]] = 1;
    } else {
      ++cut;
      triangles += 2;
      for (int j = 0; j < 3; ++j)
        if (!(value[cn[j]] > 0.0f)) used[cn[j]] = 1;
    }
  }
  if (triangles == 0) return nullptr;

  std::vector<int> index(nv, -1);
  int kept = 0;
  for (int i = 0; i < nv; ++i)
    if (used[i]) index[i] = kept++;
  const long long vertexRoom = kept + 2 * cut, faceRoom = 2 * triangles;
  if (vertexRoom > INT_MAX || faceRoom > INT_MAX) return nullptr;

  CObject3D* r = new CObject3D;
  r->Init((int)vertexRoom, (int)faceRoom);
  for (int i = 0; i < nv; ++i) {
    if (index[i] < 0) continue;
    r->Vertices[index[i]].Stok = V[i].Stok;
    r->Vertices[index[i]].Map = V[i].Map;
  }

  int nOut = kept, fOut = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = obj->Faces[i];
    const int cn[3] = {f.v0, f.v1, f.v2};
    if (whole[i]) {
      AddFace(r, fOut, f, index[cn[0]], index[cn[1]], index[cn[2]]);
      continue;
    }
    int k = 0;
    for (int j = 0; j < 3; ++j) k += value[cn[j]] > 0.0f;
    if (k == 0 || k == 3) continue;
    // The lone corner is alone on its side: above the plane when one corner
    // is, the one not above it when two are.
    int l = 0;
    for (int j = 0; j < 3; ++j)
      if ((value[cn[j]] > 0.0f) == (k == 1)) l = j;
    const int L = cn[l], A = cn[(l + 1) % 3], B = cn[(l + 2) % 3];
    if (k == 2 && !(value[L] < 0.0f)) continue;  // touches the plane at one point
    // Cyclic order A, B, L: crossings on B -> L and on L -> A.
    const int xb = nOut++, xa = nOut++;
    MakeCrossing(r->Vertices[xb], V[B], V[L], value[B], value[L]);
    MakeCrossing(r->Vertices[xa], V[L], V[A], value[L], value[A]);
    if (k == 2) {
      AddFace(r, fOut, f, xb, index[L], xa);
    } else {
      AddFace(r, fOut, f, index[A], index[B], xb);
      AddFace(r, fOut, f, index[A], xb, xa);
    }
  }

  r->nVertices = nOut;
  r->nFaces = fOut;
  if (fOut == 0) {
    DeleteObject(r);
    return nullptr;
  }
  r->SetFaces();
  r->Env = obj->Env;
  r->Coo = obj->Coo;
  r->Rot = obj->Rot;
  memcpy(r->Name, obj->Name, OBJECT_NAME_SIZE);
  return r;
}

CObject3D* SplitObjectCUT(CObject3D* obj, CVector P, CVector N, float s, CObject3D** out1, CObject3D** out2) {
  const float w = N.dot(P);
  CObject3D* first = CutPlane(obj, s * N.x, s * N.y, s * N.z, -s * w);
  CObject3D* second = CutPlane(obj, -s * N.x, -s * N.y, -s * N.z, s * w);
  if (out1) {
    *out1 = first;
  } else {
    DeleteObject(first);
  }
  if (out2) {
    *out2 = second;
    return second;
  }
  DeleteObject(second);
  return nullptr;
}

void ApplyToGround(CObject3D* obj) { PivotMove(obj, false); }

void ApplyToTop(CObject3D* obj) { PivotMove(obj, true); }
