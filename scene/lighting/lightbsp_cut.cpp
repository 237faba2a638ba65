// Cutting meshes along the shadows of light BSP trees: the shadow pass over a
// mesh, the plane cuts and centroid sort behind it, and the whole-tree cut.
#include "foundation/matrix.h"
#include "scene/lighting/lightbsp.h"
#include "mesh/object/object3d.h"         // Required for: CObject3D, CVertex, CFace
#include "mesh/object/placement.h"        // Required for: PlacedPoint(), PlacedDirection()
#include "mesh/polygons/triangulation.h"  // Required for: CShortFace, TRIANGULARISATION_ERROR

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using FaceList = std::vector<CShortFace>;
using EdgeVertices = std::unordered_map<uint64_t, int>;


// Identity, rotation in degrees, then the move; R keeps the rotation alone.
void ObjectMatrix(const CObject3D* o, CMatrix* M, CMatrix* R) {
  M->Id();
  M->RotationDegre(o->Rot.x, o->Rot.y, o->Rot.z);
  *R = *M;
  M->Translation(o->Coo);
}

bool Finite(const CVector& v) { return isfinite(v.x) && isfinite(v.y) && isfinite(v.z); }

inline float Distance(const CBSPLightNode* n, const CVector& p) { return n->a * p.x + n->b * p.y + n->c * p.z + n->d; }

inline bool ShadowLeaf(const CBSPLightNode* n) { return n && n->Type == 0; }

inline int Corner(const CShortFace& f, int k) { return k == 0 ? f.n0 : (k == 1 ? f.n1 : f.n2); }

inline bool InRange(const CShortFace& f, size_t n) {
  return f.n0 >= 0 && f.n1 >= 0 && f.n2 >= 0 && (size_t)f.n0 < n && (size_t)f.n1 < n && (size_t)f.n2 < n;
}

// A work face carrying a mesh face's corners, texture, first light-map field,
// tag and reference byte.
CShortFace WorkFace(const CFace& f) {
  CShortFace s;
  memset(&s, 0, sizeof s);
  s.n0 = f.v0, s.n1 = f.v1, s.n2 = f.v2;
  s.nT = f.nT;
  s.nL = f.nL;
  s.tag = (int16_t)f.tag;
  s.ref = f.ref;
  return s;
}

CShortFace Piece(const CShortFace& f, int a, int b, int c) {
  CShortFace p = f;
  p.n0 = a, p.n1 = b, p.n2 = c;
  return p;
}

inline int16_t WithoutBit16(int16_t tag, int c) { return (c && (tag & c) == c) ? (int16_t)(tag - c) : tag; }
inline int WithoutBit(int tag, int c) { return (c && (tag & c) == c) ? tag - c : tag; }

// Corners at or above tol (k); for k = 1 or 2 the lone corner L, the one alone
// on its side and farthest from the plane (the earlier one on a tie), with the
// next corner N and the previous one P.
struct Split {
  int k, L, N, P;
};

Split Classify(const float D[3], float tol) {
  Split s{0, 0, 1, 2};
  for (int i = 0; i < 3; ++i)
    if (D[i] >= tol) ++s.k;
  if (s.k == 0 || s.k == 3) return s;
  const float sign = s.k == 1 ? 1.0f : -1.0f;
  for (int i = 1; i < 3; ++i)
    if (sign * D[i] > sign * D[s.L]) s.L = i;
  s.N = (s.L + 1) % 3;
  s.P = (s.L + 2) % 3;
  return s;
}

inline bool NearEnd(float t, float e) { return t < e || t > 1.0f - e; }

inline uint64_t EdgeKey(int a, int b) {
  const uint32_t lo = (uint32_t)(a < b ? a : b), hi = (uint32_t)(a < b ? b : a);
  return ((uint64_t)lo << 32) | hi;
}

CVector Lerp(const CVector& p, const CVector& q, float t) {
  CVector r;
  r.Init(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z));
  return r;
}

CVector2 Lerp2(const CVector2& p, const CVector2& q, float t) {
  CVector2 r;
  r.x = p.x + t * (q.x - p.x);
  r.y = p.y + t * (q.y - p.y);
  return r;
}

// The vertex on edge a-b at t from a: the one the edge already has, else a or
// b within e of an end, else a new record interpolating positions and both
// mapping pairs. The edge keeps the choice.
int EdgeVertex(EdgeVertices& made, std::vector<CVertex>& W, int a, int b, float t, float e) {
  const uint64_t key = EdgeKey(a, b);
  const auto it = made.find(key);
  if (it != made.end() && it->second >= 0) return it->second;
  int v;
  if (t < e) {
    v = a;
  } else if (t > 1.0f - e) {
    v = b;
  } else {
    const CVertex A = W[(size_t)a], B = W[(size_t)b];
    CVertex r;
    memset(&r, 0, sizeof r);
    r.Stok = Lerp(A.Stok, B.Stok, t);
    r.Calc = Lerp(A.Calc, B.Calc, t);
    r.Map = Lerp2(A.Map, B.Map, t);
    r.Map2 = Lerp2(A.Map2, B.Map2, t);
    v = (int)W.size();
    W.push_back(r);
  }
  made[key] = v;
  return v;
}

// A crossing vertex of the box walk: world position only.
int WorldVertex(std::vector<CVertex>& W, int a, int b, float t) {
  CVertex r;
  memset(&r, 0, sizeof r);
  r.Calc = Lerp(W[(size_t)a].Calc, W[(size_t)b].Calc, t);
  W.push_back(r);
  return (int)W.size() - 1;
}

// Position, rotation, status and the per-object lighting values.
void TakeLighting(CObject3D* r, const CObject3D* m) {
  r->Coo = m->Coo;
  r->Rot = m->Rot;
  r->Status = m->Status;
  memcpy(r->Properties, m->Properties, 16 * sizeof r->Properties[0]);
  memcpy(r->Params, m->Params, sizeof r->Params);
  r->nPlanes = m->nPlanes;
  r->Status3 = m->Status3;
  r->Status4 = m->Status4;
}

// Leaves out the faces that name vertices outside the mesh; true when some did.
bool DropBadFaces(CObject3D* o) {
  if (!o->Faces || o->nFaces <= 0) return false;
  int n = 0;
  for (int i = 0; i < o->nFaces; ++i)
    if (FaceCornersValid(*o, o->Faces[i])) o->Faces[n++] = o->Faces[i];
  const bool dropped = n != o->nFaces;
  o->nFaces = n;
  if (dropped) o->SetFaces();
  return dropped;
}

// Counts that promise arrays the mesh lacks make it unusable.
bool ArraysPresent(const CObject3D* o) {
  return o && (o->nVertices <= 0 || o->Vertices) && (o->nFaces <= 0 || o->Faces);
}

bool PositionsFinite(const CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i)
    if (!Finite(o->Vertices[i].Stok)) return false;
  return true;
}

// A mesh of the work records and the two face lists (unlit first).
CObject3D* MeshOfLists(const std::vector<CVertex>& W, int count, const FaceList& first, const FaceList& second,
                       int addToSecond) {
  CObject3D* r = new CObject3D;
  r->Init(count, (int)(first.size() + second.size()));
  for (int i = 0; i < r->nVertices; ++i) {
    r->Vertices[i].Stok = W[(size_t)i].Stok;
    r->Vertices[i].Map = W[(size_t)i].Map;
    r->Vertices[i].Map2 = W[(size_t)i].Map2;
  }
  int k = 0;
  for (int list = 0; list < 2; ++list)
    for (const CShortFace& s : list == 0 ? first : second) {
      CFace& f = r->Faces[k++];
      f.Init(s.n0, s.n1, s.n2);
      f.nT = s.nT;
      f.nL = s.nL;
      f.tag = (int)s.tag + (list == 1 ? addToSecond : 0);
      f.ref = s.ref;
    }
  return r;
}

// Every vertex placed by M (written into the mesh) and recorded in W with its
// local and world positions and both mapping pairs, tag 0.
void LoadWorkVertices(std::vector<CVertex>& W, CObject3D* mesh, const CMatrix& M) {
  const int nv = mesh->Vertices && mesh->nVertices > 0 ? mesh->nVertices : 0;
  W.reserve((size_t)nv);
  for (int i = 0; i < nv; ++i) {
    CVertex& x = mesh->Vertices[i];
    x.Calc = PlacedPoint(x.Stok, M);
    CVertex r;
    memset(&r, 0, sizeof r);
    r.Stok = x.Stok;
    r.Calc = x.Calc;
    r.Map = x.Map;
    r.Map2 = x.Map2;
    W.push_back(r);
  }
}

// RootApply and RootApplyDirectionnal.
CObject3D* RootCut(CBSPLight& b, CBSPLightNode* root, CObject3D* mesh, int c, const CVector& v, bool directional) {
  if (!ArraysPresent(mesh)) return nullptr;
  CMatrix M, R;
  ObjectMatrix(mesh, &M, &R);
  b.FacesToCut.clear();
  b.UnlitFaces.clear();
  b.WorkVertices.clear();
  b.ResultVertexCount = 0;
  std::vector<CVertex>& W = b.WorkVertices;
  LoadWorkVertices(W, mesh, M);
  const int nf = mesh->Faces && mesh->nFaces > 0 ? mesh->nFaces : 0;
  for (int i = 0; i < nf; ++i) {
    CFace& f = mesh->Faces[i];
    f.NormCalc = PlacedDirection(f.Norm, R);
    if (!FaceCornersValid(*mesh, f)) continue;
    CShortFace s = WorkFace(f);
    const CVector& n = f.NormCalc;
    if (n.x * n.x + n.y * n.y + n.z * n.z < 0.01f) {
      b.FacesToCut.push_back(s);
      continue;
    }
    bool facing;
    if (directional) {
      float dot = n.x * v.x + n.y * v.y + n.z * v.z;
      if (mesh->Status != 0) dot = -dot;
      facing = dot < 0.0f;
    } else {
      const CVector& p0 = W[(size_t)f.v0].Calc;
      const CVector& p1 = W[(size_t)f.v1].Calc;
      const CVector& p2 = W[(size_t)f.v2].Calc;
      const float k = 1.0f / 3.0f;
      const float gx = (p0.x + p1.x + p2.x) * k, gy = (p0.y + p1.y + p2.y) * k, gz = (p0.z + p1.z + p2.z) * k;
      float dot = n.x * (v.x - gx) + n.y * (v.y - gy) + n.z * (v.z - gz);
      if (mesh->Status != 0) dot = -dot;
      facing = dot > 0.0f;
    }
    if (facing && c && (f.tag & c) == c) {
      b.FacesToCut.push_back(s);
    } else {
      s.tag = WithoutBit16(s.tag, c);
      b.UnlitFaces.push_back(s);
    }
  }
  b.LitFaces.clear();
  if (!b.FacesToCut.empty()) {
    b.Planes.clear();
    b.PlaneList(root);
    b.CutFacesFast(0, &b.FacesToCut, (int)b.FacesToCut.size(), -1.0f);
    b.ShadowTraitment(root, &b.Pieces, 0.0f, c);
    b.Pieces.clear();
  }
  b.ResultVertexCount = (int)W.size();
  CObject3D* r;
  if (!b.LitFaces.empty() && !b.UnlitFaces.empty()) {
    r = MeshOfLists(W, b.ResultVertexCount, b.UnlitFaces, b.LitFaces, 0);
  } else {
    r = mesh->Duplicate2();
    DropBadFaces(r);
    if (b.LitFaces.empty())
      for (int i = 0; i < r->nFaces; ++i) r->Faces[i].tag = WithoutBit(r->Faces[i].tag, c);
  }
  TakeLighting(r, mesh);
  r->SetFaces();
  b.FacesToCut.clear();
  b.UnlitFaces.clear();
  b.LitFaces.clear();
  b.Pieces.clear();
  b.Planes.clear();
  b.WorkVertices.clear();
  return r;
}

// The box of the mesh bounds, in world coordinates, as 12 triangles.
CObject3D* BoundsBox(const float* B) {
  CObject3D* box = new CObject3D;
  box->Init(8, 12);
  const float x0 = B[0], x1 = B[1], y0 = B[2], y1 = B[3], z0 = B[4], z1 = B[5];
  const float corners[8][3] = {{x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}, {x0, y0, z1},
                               {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}};
  for (int i = 0; i < 8; ++i) box->Vertices[i].Stok.Init(corners[i][0], corners[i][1], corners[i][2]);
  box->Carre(0, 0, 1, 2, 3);
  box->Carre(2, 3, 2, 6, 7);
  box->Carre(4, 0, 3, 7, 4);
  box->Carre(6, 1, 0, 4, 5);
  box->Carre(8, 2, 1, 5, 6);
  box->Carre(10, 4, 7, 6, 5);
  return box;
}

int MergeValues(int c) {
  switch (c) {
    case 1: return 2;
    case 2: return 4;
    case 4: return 8;
    case 8: return 16;
    default: return 1;
  }
}

// BspApply and BspDirectionnalApply.
CObject3D* ShadowPass(CBSPLight& b, CObject3D* mesh, int c, CVector& v, bool directional, bool* failed) {
  if (failed) *failed = false;
  if (!ArraysPresent(mesh)) {
    if (failed) *failed = true;
    return nullptr;
  }
  mesh->Calculate();
  bool usable = Finite(mesh->Coo) && Finite(mesh->Rot) && Finite(v);
  float* B = mesh->Bounds;
  B[0] = B[1] = mesh->Coo.x;
  B[2] = B[3] = mesh->Coo.y;
  B[4] = B[5] = mesh->Coo.z;
  const int nv = mesh->Vertices && mesh->nVertices > 0 ? mesh->nVertices : 0;
  for (int i = 0; i < nv; ++i) {
    const CVector& p = mesh->Vertices[i].Calc;
    if (!Finite(p)) usable = false;
    if (p.x < B[0]) B[0] = p.x;
    if (p.x > B[1]) B[1] = p.x;
    if (p.y < B[2]) B[2] = p.y;
    if (p.y > B[3]) B[3] = p.y;
    if (p.z < B[4]) B[4] = p.z;
    if (p.z > B[5]) B[5] = p.z;
  }
  CObject3D* box = BoundsBox(B);
  CObject3D* current = mesh->Duplicate2();
  bool bad = DropBadFaces(current) || !usable;
  for (int i = 0; i < current->nFaces; ++i) {
    if (c == 1)
      current->Faces[i].tag = 1;
    else
      current->Faces[i].tag += c;
  }
  const int merge = MergeValues(c);
  for (CElement<CBSPLightNode*>* e = b.Roots.First; e && usable; e = e->next) {
    CBSPLightNode* root = e->data;
    if (!root) continue;
    if (!(directional ? b.TestIfShadowsExt(box, root, v) : b.TestIfShadows(box, root, v))) continue;
    CObject3D* r = directional ? b.RootApplyDirectionnal(root, current, c, v) : b.RootApply(root, current, c, v);
    CObject3D* next = nullptr;
    // Welding sorts by position: a cut that overflowed to non-finite values
    // counts as a failed merge.
    if (r && PositionsFinite(r)) {
      CObject3D* w = r->ConvertLinearMap2(SMALLF * SMALLF);
      next = w->OptimizeMeshBooleanTag(merge, true);
      DeleteObject(w);
    }
    if (!next) {
      next = current->Duplicate2();
      TRIANGULARISATION_ERROR.store(1);
      bad = true;
    }
    DeleteObject(r);
    DeleteObject(current);
    current = next;
  }
  DeleteObject(box);
  if (failed) *failed = bad;
  return current;
}

}  // namespace

CObject3D* CBSPLight::BspApply(CObject3D* mesh, int c, CVector& light, bool* failed) {
  return ShadowPass(*this, mesh, c, light, false, failed);
}

CObject3D* CBSPLight::BspDirectionnalApply(CObject3D* mesh, int c, CVector& direction, bool* failed) {
  return ShadowPass(*this, mesh, c, direction, true, failed);
}

bool CBSPLight::TestIfShadows(CObject3D* box, CBSPLightNode* root, CVector& light) {
  (void)light;
  if (!box) return false;
  const int base = (int)WorkVertices.size();
  const int nv = box->Vertices && box->nVertices > 0 ? box->nVertices : 0;
  for (int i = 0; i < nv; ++i) {
    CVertex r;
    memset(&r, 0, sizeof r);
    r.Calc = box->Vertices[i].Stok;
    WorkVertices.push_back(r);
  }
  bool found = false;
  if (box->Faces && box->nFaces > 0) {
    FaceList list;
    for (int i = 0; i < box->nFaces; ++i) {
      const CFace& f = box->Faces[i];
      if (!FaceCornersValid(*box, f)) continue;
      CShortFace s;
      memset(&s, 0, sizeof s);
      s.n0 = base + f.v0, s.n1 = base + f.v1, s.n2 = base + f.v2;
      list.push_back(s);
    }
    ShadowFound = 0;
    ApplyToFacesGruged(root, &list);
    found = ShadowFound == 1;
  }
  ResultVertexCount = 0;
  WorkVertices.clear();
  return found;
}

bool CBSPLight::TestIfShadowsExt(CObject3D* box, CBSPLightNode* root, CVector& direction) {
  return TestIfShadows(box, root, direction);
}

void CBSPLight::ApplyToFacesGruged(CBSPLightNode* n, std::vector<CShortFace>* faces) {
  if (!faces || ShadowFound) return;
  struct Item {
    CBSPLightNode* node;
    FaceList faces;
  };
  const float tol = -SMALLF, e = SMALLF2;
  std::vector<Item> stack;
  stack.push_back({n, *faces});
  while (!stack.empty() && !ShadowFound) {
    Item it = std::move(stack.back());
    stack.pop_back();
    const CBSPLightNode* node = it.node;
    if (!node || node->Type != 255) continue;
    FaceList side[2];
    // Sends a face whole to one side; a shadow leaf there ends the walk.
    auto whole = [&](int s, const CShortFace& f) {
      if (ShadowLeaf(node->Child[s])) {
        ShadowFound = 1;
        return false;
      }
      side[s].push_back(f);
      return true;
    };
    for (const CShortFace& f : it.faces) {
      if (!InRange(f, WorkVertices.size())) continue;
      const int c[3] = {f.n0, f.n1, f.n2};
      float D[3];
      for (int k = 0; k < 3; ++k) D[k] = Distance(node, WorkVertices[(size_t)c[k]].Calc);
      const Split s = Classify(D, tol);
      if (s.k == 3 || s.k == 0) {
        if (!whole(s.k == 3 ? 0 : 1, f)) break;
        continue;
      }
      const int lone = s.k == 1 ? 0 : 1, other = 1 - lone;
      const float t1 = D[s.L] / (D[s.L] - D[s.N]);
      const float t2 = D[s.L] / (D[s.L] - D[s.P]);
      if (t1 < e && t2 < e) {
        if (!whole(other, f)) break;
        continue;
      }
      if (1.0f - t1 < e && 1.0f - t2 < e) {
        if (!whole(lone, f)) break;
        continue;
      }
      if (ShadowLeaf(node->Child[0]) || ShadowLeaf(node->Child[1])) {
        ShadowFound = 1;
        break;
      }
      const int i1 = WorldVertex(WorkVertices, c[s.L], c[s.N], t1);
      const int i2 = WorldVertex(WorkVertices, c[s.L], c[s.P], t2);
      side[lone].push_back(Piece(f, c[s.L], i1, i2));
      side[other].push_back(Piece(f, i2, i1, c[s.N]));
      side[other].push_back(Piece(f, i2, c[s.N], c[s.P]));
    }
    if (ShadowFound) break;
    if (!side[1].empty()) stack.push_back({node->Child[1], std::move(side[1])});
    if (!side[0].empty()) stack.push_back({node->Child[0], std::move(side[0])});
  }
}

CObject3D* CBSPLight::RootApply(CBSPLightNode* root, CObject3D* mesh, int c, CVector& light) {
  return RootCut(*this, root, mesh, c, light, false);
}

CObject3D* CBSPLight::RootApplyDirectionnal(CBSPLightNode* root, CObject3D* mesh, int c, CVector& direction) {
  return RootCut(*this, root, mesh, c, direction, true);
}

void CBSPLight::PlaneList(CBSPLightNode* n) {
  std::vector<const CBSPLightNode*> stack;
  stack.push_back(n);
  while (!stack.empty()) {
    const CBSPLightNode* node = stack.back();
    stack.pop_back();
    if (!node || node->Type != 255) continue;
    CPlane p;
    p.Init(node->a, node->b, node->c, node->d);
    p.Normalise();
    bool duplicate = false;
    for (const CPlane& q : Planes) {
      const float dot = p.a * q.a + p.b * q.b + p.c * q.c;
      if ((dot > 0.999f && fabsf(p.d - q.d) < SMALLF) || (dot < -0.999f && fabsf(p.d + q.d) < SMALLF)) {
        duplicate = true;
        break;
      }
    }
    if (!duplicate) Planes.push_back(p);
    stack.push_back(node->Child[1]);
    stack.push_back(node->Child[0]);
  }
}

void CBSPLight::CutFacesFast(int i, std::vector<CShortFace>* faces, int count, float factor) {
  Pieces.clear();
  if (!faces) return;
  const float tol = factor * SMALLF, e = SMALLF2;
  EdgeVertices made;
  for (int plane = i < 0 ? 0 : i; plane < (int)Planes.size(); ++plane) {
    const CPlane pl = Planes[(size_t)plane];
    if (count < 0) count = 0;
    if (count > (int)faces->size()) count = (int)faces->size();
    made.clear();
    made.reserve(3 * faces->size());
    for (CVertex& v : WorkVertices) v.coef = pl.a * v.Calc.x + pl.b * v.Calc.y + pl.c * v.Calc.z + pl.d;
    for (int k = 0; k < count; ++k) {
      const CShortFace f = (*faces)[(size_t)k];
      if (!InRange(f, WorkVertices.size())) continue;
      const int c[3] = {f.n0, f.n1, f.n2};
      float D[3];
      for (int j = 0; j < 3; ++j) D[j] = WorkVertices[(size_t)c[j]].coef;
      const Split s = Classify(D, tol);
      if (s.k == 0 || s.k == 3) continue;
      const float t1 = D[s.L] / (D[s.L] - D[s.N]);
      const float t2 = D[s.L] / (D[s.L] - D[s.P]);
      if (NearEnd(t1, e) && NearEnd(t2, e)) continue;
      const int i1 = EdgeVertex(made, WorkVertices, c[s.L], c[s.N], t1, e);
      const int i2 = EdgeVertex(made, WorkVertices, c[s.L], c[s.P], t2, e);
      (*faces)[(size_t)k] = Piece(f, c[s.L], i1, i2);
      faces->push_back(Piece(f, i2, i1, c[s.N]));
      faces->push_back(Piece(f, i2, c[s.N], c[s.P]));
    }
    count = (int)faces->size();
  }
  Pieces.assign(faces->begin(), faces->end());
}

void CBSPLight::ShadowTraitment(CBSPLightNode* n, std::vector<CShortFace>* faces, float unused, int c) {
  (void)unused;
  if (!faces) return;
  struct Item {
    const CBSPLightNode* node;
    FaceList faces;
  };
  std::vector<Item> stack;
  stack.push_back({n, *faces});
  while (!stack.empty()) {
    Item it = std::move(stack.back());
    stack.pop_back();
    const CBSPLightNode* node = it.node;
    if (node && node->Type == 0) {
      for (CShortFace& f : it.faces) {
        f.tag = WithoutBit16(f.tag, c);
        UnlitFaces.push_back(f);
      }
      continue;
    }
    // A lit leaf, or a missing child (nothing there casts a shadow).
    if (!node || node->Type != 255) {
      LitFaces.insert(LitFaces.end(), it.faces.begin(), it.faces.end());
      continue;
    }
    FaceList front, back;
    for (const CShortFace& f : it.faces) {
      if (!InRange(f, WorkVertices.size())) continue;
      const CVector& p0 = WorkVertices[(size_t)f.n0].Calc;
      const CVector& p1 = WorkVertices[(size_t)f.n1].Calc;
      const CVector& p2 = WorkVertices[(size_t)f.n2].Calc;
      const float sx = p0.x + p1.x + p2.x, sy = p0.y + p1.y + p2.y, sz = p0.z + p1.z + p2.z;
      const float D = (node->a * sx + node->b * sy + node->c * sz) * (1.0f / 3.0f) + node->d;
      (D > -SMALLF ? front : back).push_back(f);
    }
    if (!back.empty()) stack.push_back({node->Child[1], std::move(back)});
    if (!front.empty()) stack.push_back({node->Child[0], std::move(front)});
  }
}

bool CBSPLight::FaceShadowTraitment(CBSPLightNode* n, CShortFace* f, float unused, int c) {
  (void)unused;
  if (!f || !InRange(*f, WorkVertices.size())) return false;
  const CVector& p0 = WorkVertices[(size_t)f->n0].Calc;
  const CVector& p1 = WorkVertices[(size_t)f->n1].Calc;
  const CVector& p2 = WorkVertices[(size_t)f->n2].Calc;
  const float sx = p0.x + p1.x + p2.x, sy = p0.y + p1.y + p2.y, sz = p0.z + p1.z + p2.z;
  const CBSPLightNode* node = n;
  while (node && node->Type == 255) {
    const float D = (node->a * sx + node->b * sy + node->c * sz) * (1.0f / 3.0f) + node->d;
    node = node->Child[D > -SMALLF ? 0 : 1];
  }
  if (!ShadowLeaf(node)) return false;
  f->tag = WithoutBit16(f->tag, c);
  return true;
}

bool CBSPLight::Valid(const CShortFace* f) {
  if (!f || f->n0 == f->n1) return false;
  return f->n2 != f->n0 && f->n2 != f->n1;
}

void CBSPLight::CutFaces(int i, std::vector<CShortFace>* faces) {
  if (!faces) return;
  const float tol = -SMALLF, e = SMALLF2;
  FaceList list = *faces;
  EdgeVertices made;
  for (int plane = i < 0 ? 0 : i; plane < (int)Planes.size(); ++plane) {
    const CPlane pl = Planes[(size_t)plane];
    made.clear();
    FaceList next;
    next.reserve(list.size());
    for (const CShortFace& f : list) {
      if (!InRange(f, WorkVertices.size())) {
        next.push_back(f);
        continue;
      }
      const int c[3] = {f.n0, f.n1, f.n2};
      float D[3];
      for (int j = 0; j < 3; ++j) D[j] = pl.Distance(WorkVertices[(size_t)c[j]].Calc);
      const Split s = Classify(D, tol);
      if (s.k == 0 || s.k == 3) {
        next.push_back(f);
        continue;
      }
      const float t1 = D[s.L] / (D[s.L] - D[s.N]);
      const float t2 = D[s.L] / (D[s.L] - D[s.P]);
      if (NearEnd(t1, e) && NearEnd(t2, e)) {
        next.push_back(f);
        continue;
      }
      const int i1 = EdgeVertex(made, WorkVertices, c[s.L], c[s.N], t1, e);
      const int i2 = EdgeVertex(made, WorkVertices, c[s.L], c[s.P], t2, e);
      next.push_back(Piece(f, c[s.L], i1, i2));
      next.push_back(Piece(f, i2, i1, c[s.N]));
      next.push_back(Piece(f, i2, c[s.N], c[s.P]));
    }
    list = std::move(next);
  }
  Pieces.insert(Pieces.end(), list.begin(), list.end());
}

CObject3D* CBSPLight::Apply(CObject3D* mesh, int c, CVector& light) {
  if (!ArraysPresent(mesh)) return nullptr;
  CMatrix M, R;
  ObjectMatrix(mesh, &M, &R);
  CObject3D* result = new CObject3D;
  result->Coo = mesh->Coo;
  result->Rot = mesh->Rot;
  WorkVertices.clear();
  LitFaces.clear();
  UnlitFaces.clear();
  LoadWorkVertices(WorkVertices, mesh, M);
  FaceList local;
  const int nf = mesh->Faces && mesh->nFaces > 0 ? mesh->nFaces : 0;
  for (int i = 0; i < nf; ++i) {
    CFace& f = mesh->Faces[i];
    f.NormCalc = PlacedDirection(f.Norm, R);
    if (!FaceCornersValid(*mesh, f)) continue;
    const CVector& n = f.NormCalc;
    const CVector& p0 = WorkVertices[(size_t)f.v0].Calc;
    const CVector& p1 = WorkVertices[(size_t)f.v1].Calc;
    const CVector& p2 = WorkVertices[(size_t)f.v2].Calc;
    const float k = 1.0f / 3.0f;
    const float gx = (p0.x + p1.x + p2.x) * k, gy = (p0.y + p1.y + p2.y) * k, gz = (p0.z + p1.z + p2.z) * k;
    float dot = n.x * (light.x - gx) + n.y * (light.y - gy) + n.z * (light.z - gz);
    if (mesh->Status == 1) dot = -dot;
    (dot > 0.0f ? local : UnlitFaces).push_back(WorkFace(f));
  }
  for (CElement<CBSPLightNode*>* e = Roots.First; e; e = e->next) {
    if (!e->data) continue;
    LitFaces.clear();
    if (!local.empty()) ApplyToFaces(e->data, &local);
    local = LitFaces;
  }
  // Without trees the faces that face the light are lit.
  LitFaces = std::move(local);
  ResultVertexCount = (int)WorkVertices.size();
  if (!LitFaces.empty() && !UnlitFaces.empty()) {
    DeleteObject(result);
    result = MeshOfLists(WorkVertices, ResultVertexCount, UnlitFaces, LitFaces, c);
    TakeLighting(result, mesh);
  } else {
    DeleteObject(result);
    result = mesh->Duplicate2();
    DropBadFaces(result);
    if (UnlitFaces.empty())
      for (int i = 0; i < result->nFaces; ++i) result->Faces[i].tag += c;
  }
  result->SetFaces();
  result->CalculateNormals(-1);
  WorkVertices.clear();
  LitFaces.clear();
  UnlitFaces.clear();
  Pieces.clear();
  FacesToCut.clear();
  ResultVertexCount = 0;
  return result;
}

void CBSPLight::ApplyToFaces(CBSPLightNode* n, std::vector<CShortFace>* faces) {
  if (!faces) return;
  struct Item {
    const CBSPLightNode* node;
    FaceList faces;
  };
  const float tol = -SMALLF, e = SMALLF2;
  std::vector<Item> stack;
  stack.push_back({n, *faces});
  EdgeVertices made;
  while (!stack.empty()) {
    Item it = std::move(stack.back());
    stack.pop_back();
    const CBSPLightNode* node = it.node;
    if (node && node->Type == 0) {
      UnlitFaces.insert(UnlitFaces.end(), it.faces.begin(), it.faces.end());
      continue;
    }
    if (!node || node->Type != 255) {
      LitFaces.insert(LitFaces.end(), it.faces.begin(), it.faces.end());
      continue;
    }
    made.clear();
    FaceList side[2];
    for (const CShortFace& f : it.faces) {
      if (!InRange(f, WorkVertices.size())) continue;
      const int c[3] = {f.n0, f.n1, f.n2};
      float D[3];
      for (int j = 0; j < 3; ++j) D[j] = Distance(node, WorkVertices[(size_t)c[j]].Calc);
      const Split s = Classify(D, tol);
      if (s.k == 3 || s.k == 0) {
        side[s.k == 3 ? 0 : 1].push_back(f);
        continue;
      }
      const int lone = s.k == 1 ? 0 : 1, other = 1 - lone;
      const float t1 = D[s.L] / (D[s.L] - D[s.N]);
      const float t2 = D[s.L] / (D[s.L] - D[s.P]);
      if (t1 < e && t2 < e) {
        side[other].push_back(f);
        continue;
      }
      if (1.0f - t1 < e && 1.0f - t2 < e) {
        side[lone].push_back(f);
        continue;
      }
      const int i1 = EdgeVertex(made, WorkVertices, c[s.L], c[s.N], t1, e);
      const int i2 = EdgeVertex(made, WorkVertices, c[s.L], c[s.P], t2, e);
      side[lone].push_back(Piece(f, c[s.L], i1, i2));
      side[other].push_back(Piece(f, i2, i1, c[s.N]));
      side[other].push_back(Piece(f, i2, c[s.N], c[s.P]));
    }
    if (!side[1].empty()) stack.push_back({node->Child[1], std::move(side[1])});
    if (!side[0].empty()) stack.push_back({node->Child[0], std::move(side[0])});
  }
}
