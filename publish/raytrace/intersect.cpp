// Ray-scene intersection of the ray tracer.
#include "publish/raytrace/intersect.h"

#include <math.h>
#include <string.h>

#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"
#include "modelling/bones/bonetree.h"
#include "scene/qel.h"
#include "world/vegetal.h"

namespace {

int Count(int n, int cap) { return n < 0 ? 0 : n > cap ? cap : n; }

bool Usable(const CObject3D* o) {
  return o && o->nFaces > 0 && o->nVertices > 0 && o->Faces && o->Vertices;
}

// The mesh as a query sees it: world coordinates, local ones (the segment is
// carried into the mesh's frame), or positions a worker posed.
struct MeshView {
  const CObject3D* o;
  bool local = false;
  const CVector* pos = nullptr;    // posed positions
  const CVector* face = nullptr;   // posed face normals
  const CVector* sides = nullptr;  // edge table; null: computed per face

  const CVector& P(int v) const { return pos ? pos[v] : local ? o->Vertices[v].Stok : o->Vertices[v].Calc; }
  const CVector& N(int f) const { return face ? face[f] : local ? o->Faces[f].Norm : o->Faces[f].NormCalc; }
};

bool CornersIn(const CFace& f, int nv) {
  return f.v0 >= 0 && f.v1 >= 0 && f.v2 >= 0 && f.v0 < nv && f.v1 < nv && f.v2 < nv;
}

// The face test: the segment crosses the face's plane below the limit at a
// point inside the face or on its edges, so that a ray along an edge shared
// by two faces finds one of them.
bool FaceHit(const MeshView& m, int i, const CVector& A, const CVector& B, float limit, float* t, CVector* P) {
  const CFace& f = m.o->Faces[i];
  const CVector& N = m.N(i);
  const CVector& V0 = m.P(f.v0);
  const float nv = N.dot(V0);
  const float sA = N.dot(A) - nv, sB = N.dot(B) - nv;
  if (sA * sB >= 0.0f) return false;
  const float r = sA / (N.dot(A) - N.dot(B));
  if (!(r < limit)) return false;
  const CVector p = A + r * (B - A);
  const CVector& V1 = m.P(f.v1);
  const CVector& V2 = m.P(f.v2);
  if (m.sides) {
    if (!InsideSides(p, V0, V1, V2, m.sides + 3 * i)) return false;
  } else {
    const CVector* V[3] = {&V0, &V1, &V2};
    for (int e = 0; e < 3; ++e) {
      CVector s;
      s.cross(N, *V[(e + 1) % 3] - *V[e]);
      const float d = (p - *V[e]).dot(s);
      if (!WithinEdge(d, s, p, *V[e])) return false;
    }
  }
  *t = r;
  *P = p;
  return true;
}

// Every face in order with the facing rule (sign -1: faces turned towards A,
// +1: turned away) under the running limit; the nearest is left in *best.
bool Faces(const MeshView& m, const CVector& A, const CVector& B, int sign, float* limit, RaySlot* best) {
  const CVector d = B - A;
  bool hit = false;
  for (int i = 0; i < m.o->nFaces; ++i) {
    if (!CornersIn(m.o->Faces[i], m.o->nVertices)) continue;
    const float facing = m.N(i).dot(d);
    if (RayPreTests && (sign < 0 ? !(facing < 0.0f) : !(facing > 0.0f))) continue;
    float t;
    CVector p;
    if (!FaceHit(m, i, A, B, *limit, &t, &p)) continue;
    *limit = t;
    best->face = i, best->point = p, best->t = t, best->normal = m.N(i);
    hit = true;
  }
  return hit;
}

// The segment against the quadrilateral c0..c3: its ends on opposite sides of
// the plane and the crossing inside every edge.
bool CrossesQuad(const CVector& A, const CVector& B, const CVector* c) {
  CVector n;
  n.cross(c[1] - c[0], c[2] - c[0]);
  const float sA = n.dot(A - c[0]), sB = n.dot(B - c[0]);
  if (sA * sB >= 0.0f) return false;
  const float r = sA / (sA - sB);
  const CVector p = A + r * (B - A);
  for (int e = 0; e < 4; ++e) {
    CVector s;
    s.cross(c[(e + 1) % 4] - c[e], p - c[e]);
    if (s.dot(n) < 0.0f) return false;
  }
  return true;
}

// The root box, placed by M (identity for a segment already in the mesh's frame).
bool BoxPass(const CObject3D* o, const CMatrix& M, const CVector& A, const CVector& B) {
  if (o->BoxSkip == 1 || !RayPreTests) return true;
  const CPOB* b = o->Physic.pob;
  if (!b) return true;
  CVector corner[8];
  for (int k = 0; k < 8; ++k) {
    CVector p = b->centre;
    for (int a = 0; a < 3; ++a) p += b->axis[a] * ((k >> a) & 1 ? b->extentMax[a] : b->extentMin[a]);
    corner[k] = p * M;
  }
  static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (const auto& f : kFaces) {
    const CVector q[4] = {corner[f[0]], corner[f[1]], corner[f[2]], corner[f[3]]};
    if (CrossesQuad(A, B, q)) return true;
  }
  return false;
}

CMatrix Placement(const CVector& pos, const CVector& rot) {
  CMatrix M;
  M.Id();
  M.RotationDegre(rot.x, rot.y, rot.z);
  M.Translation(pos);
  return M;
}

// p carried into the frame of placement M (a rotation and a translation).
CVector IntoFrame(const CVector& p, const CMatrix& M) {
  const CVector q = p - M.Translation();
  const float* m = M.m;
  return CVector{q.x * m[0] + q.y * m[1] + q.z * m[2], q.x * m[4] + q.y * m[5] + q.z * m[6],
                 q.x * m[8] + q.y * m[9] + q.z * m[10]};
}

CVector Turn(const CVector& p, const CMatrix& M) {
  const float* m = M.m;
  return CVector{p.x * m[0] + p.y * m[4] + p.z * m[8], p.x * m[1] + p.y * m[5] + p.z * m[9],
                 p.x * m[2] + p.y * m[6] + p.z * m[10]};
}

CMatrix Ident() {
  CMatrix M;
  M.Id();
  return M;
}

bool Boned(const QEL* s, int k) {
  const CObject3D* o = s->World[k];
  return o->BoneFlag || o->Status != 0;
}

struct ClonePalettes {
  std::vector<std::vector<CMatrix>> table;  // per clone entry; empty when not posed by bones
};

ClonePalettes& Palettes() {
  static ClonePalettes p;
  return p;
}

const CVegetal* VegetalOf(const QEL* s, int k, int* n) {
  const CVegetal* g = s->Vegetals[k].Near;
  if (!g || !g->params) return nullptr;
  *n = g->params->levels;
  if (*n < 0 || *n >= VEGETAL_LEVELS) return nullptr;
  for (int m = 0; m <= *n; ++m)
    if (!g->objects[m]) return nullptr;
  return g;
}

}  // namespace

RaySlot GetRaySlot(const CObject3D* o, int worker) {
  RaySlot s;
  memcpy(&s, o->RayTable + 8 * (worker & 31), sizeof s);
  return s;
}

void SetRaySlot(CObject3D* o, int worker, const RaySlot& s) { memcpy(o->RayTable + 8 * (worker & 31), &s, sizeof s); }

bool RayPreTests = true;

bool RaySphere(const CVector& A, const CVector& B, const CVector& c, float r) {
  if (!RayPreTests) return true;
  const CVector d = B - A, f = A - c;
  const float a = d.dot(d), b = 2.0f * d.dot(f), cc = f.dot(f) - r * r;
  return b * b - 4.0f * a * cc >= 0.0f;
}

void PrepareClonePalettes(QEL* scene) {
  ClonePalettes& p = Palettes();
  p.table.assign(kRayClones, {});
  if (!scene) return;
  for (int i = 0; i < kRayClones; ++i) {
    const Clone& c = scene->Clones[i];
    if (c.Source < 0 || c.CloneKind != 0 || c.Source >= Count(scene->nbWorld, SCENE_OBJECTS)) continue;
    if (!Usable(scene->World[c.Source])) continue;
    BonePalette(scene, c.Source, c.Key1, c.Key2, c.Interpolation, &p.table[i]);
  }
}

namespace {

// The per-object tests of one query, for one worker.
struct Query {
  const QEL* s;
  int worker;
  PosedMesh* posed;
  CVector A, B;
  float limit = kRayFar;

  // World placement; the mesh's own nearest, or the referenced added mesh.
  bool Object(CObject3D* o, int sign, bool referencing) {
    RaySlot slot{-1, {0, 0, 0}, kRayFar, {0, 0, 0}};
    bool hit;
    if (referencing && o->RayReference >= 0) {
      const int r = o->RayReference;
      if (r >= Count(s->nbAdded, SCENE_OBJECTS) || s->Added[r] == o || !Usable(s->Added[r])) return false;
      const CObject3D* S = s->Added[r];
      const CMatrix M = Placement(o->Coo, o->Rot);
      const CVector a = IntoFrame(A, M), b = IntoFrame(B, M);
      if (!BoxPass(S, Ident(), a, b)) return false;
      MeshView m{S, true};
      hit = Faces(m, a, b, sign, &limit, &slot);
      if (hit) slot.point = A + slot.t * (B - A), slot.normal = Turn(slot.normal, M);
    } else {
      if (!BoxPass(o, Placement(o->Coo, o->Rot), A, B)) return false;
      MeshView m{o};
      m.sides = FrameSides().Of(o);
      hit = Faces(m, A, B, sign, &limit, &slot);
    }
    if (hit) SetRaySlot(o, worker, slot);
    return hit;
  }

  // A vegetation mesh at the vegetal's position, rotation 0.
  bool Vegetation(CObject3D* o, const CVector& at, bool leaves, int nt, RaySlot* out) {
    const CVector a = A - at, b = B - at;
    MeshView m{o, true};
    m.sides = FrameSides().Of(o);
    RaySlot slot{-1, {0, 0, 0}, kRayFar, {0, 0, 0}};
    bool hit = false;
    if (!leaves) {
      hit = Faces(m, a, b, -1, &limit, &slot);
    } else {
      float own = kRayFar;
      const CVector d = b - a;
      RayCast probe(worker);
      for (int i = 0; i < o->nFaces; ++i) {
        if (!CornersIn(o->Faces[i], o->nVertices) || !(m.N(i).dot(d) < 0.0f)) continue;
        float t;
        CVector p;
        if (!FaceHit(m, i, a, b, own, &t, &p)) continue;
        if (probe.TexelAlpha(s, o, i, nt, p + at, at) <= kAlphaLeaves) continue;
        own = t;
        slot.face = i, slot.point = p, slot.t = t, slot.normal = m.N(i);
        hit = true;
      }
    }
    if (!hit) return false;
    slot.point = slot.point + at;
    SetRaySlot(o, worker, slot);
    *out = slot;
    return true;
  }

  // A mesh placed by a clone matrix: in the mesh's frame for an added source,
  // posed in the worker's storage for a world source.
  bool Placed(const CObject3D* o, const CMatrix& M, int sign, bool posedMesh) {
    RaySlot slot{-1, {0, 0, 0}, kRayFar, {0, 0, 0}};
    if (posedMesh) {
      if (!BoxPass(o, M, A, B)) return false;
      MeshView m{o};
      m.pos = posed->pos.data();
      m.face = posed->face.data();
      return Faces(m, A, B, sign, &limit, &slot);
    }
    const CVector a = IntoFrame(A, M), b = IntoFrame(B, M);
    if (!BoxPass(o, Ident(), a, b)) return false;
    MeshView m{o, true};
    return Faces(m, a, b, sign, &limit, &slot);
  }
};

// Every vegetal's trunk and branch meshes, then every vegetal's leaves (mesh
// n), in order, until fn returns true; true when it did.
template <class Fn>
bool EachVegetationMesh(const QEL* scene, Fn fn) {
  const int nv = Count(scene->nbVegetals, SCENE_OBJECTS);
  for (int leaves = 0; leaves < 2; ++leaves)
    for (int k = 0; k < nv; ++k) {
      int n = 0;
      const CVegetal* g = VegetalOf(scene, k, &n);
      if (!g) continue;
      for (int m = leaves ? n : 0; m < (leaves ? n + 1 : n); ++m)
        if (Usable(g->objects[m]) && fn(g, k, m, leaves != 0, g->objects[m])) return true;
    }
  return false;
}

}  // namespace

bool RayCast::Nearest(const QEL* scene, const CVector& A, const CVector& B, RayHit* hit, int level) {
  if (!scene || !hit) return false;
  Query q{scene, worker_, &posed_, A, B};
  RayHit best;
  auto take = [&](int kind, int part, int object, const RaySlot& r) {
    if (!(r.t < best.t)) return;
    best.kind = kind, best.part = part, best.object = object, best.face = r.face;
    best.point = r.point, best.normal = r.normal, best.t = r.t;
  };
  const int nw = Count(scene->nbWorld, SCENE_OBJECTS), na = Count(scene->nbAdded, SCENE_OBJECTS);
  for (int k = 0; k < nw; ++k) {
    CObject3D* o = scene->World[k];
    if (!Usable(o) || (level == 0 && !o->RayFlag) || !RaySphere(A, B, o->Coo, o->Radius)) continue;
    const bool boned = Boned(scene, k);
    if (q.Object(o, boned ? 1 : -1, !boned)) take(0, -1, k, GetRaySlot(o, worker_));
  }
  for (int k = 0; k < na; ++k) {
    CObject3D* o = scene->Added[k];
    if (!Usable(o) || (level == 0 && !o->RayFlag) || !RaySphere(A, B, o->Coo, o->Radius)) continue;
    if (q.Object(o, -1, true)) take(1, -1, k, GetRaySlot(o, worker_));
  }
  EachVegetationMesh(scene, [&](const CVegetal* g, int k, int m, bool leaves, CObject3D* o) {
    RaySlot r;
    if ((level != 0 || o->RayFlag) && RaySphere(A, B, g->position, o->Radius) &&
        q.Vegetation(o, g->position, leaves, g->tex[m], &r))
      take(0, m, k, r);
    return false;
  });
  *hit = best;
  return best.face >= 0;
}

bool RayCast::Blocked(const QEL* scene, const CVector& A, const CVector& B, int kind, int object, int part) {
  if (!scene) return false;
  Query q{scene, worker_, &posed_, A, B};
  const bool ownWorld = kind == 0 && part < 0, ownAdded = kind == 1;
  const int nw = Count(scene->nbWorld, SCENE_OBJECTS), na = Count(scene->nbAdded, SCENE_OBJECTS);
  for (int k = 0; k < nw; ++k) {
    CObject3D* o = scene->World[k];
    if (!Usable(o) || !RaySphere(A, B, o->Coo, o->Radius)) continue;
    const bool boned = Boned(scene, k);
    if (q.Object(o, boned ? 1 : -1, !boned) && !(ownWorld && k == object)) return true;
  }
  for (int k = 0; k < na; ++k) {
    CObject3D* o = scene->Added[k];
    if (!Usable(o) || !RaySphere(A, B, o->Coo, o->Radius)) continue;
    if (q.Object(o, -1, true) && !(ownAdded && k == object)) return true;
  }
  const bool vegetation = EachVegetationMesh(scene, [&](const CVegetal* g, int, int m, bool leaves, CObject3D* o) {
    RaySlot r;
    return RaySphere(A, B, g->position, o->Radius) && q.Vegetation(o, g->position, leaves, g->tex[m], &r);
  });
  if (vegetation) return true;
  const ClonePalettes& pal = Palettes();
  for (int i = 0; i < kRayClones; ++i) {
    const Clone& c = scene->Clones[i];
    if (c.Source < 0 || c.CloneKind > 2) continue;
    const CMatrix M = Placement(c.Position, c.Rotation);
    bool hit = false;
    if (c.CloneKind == 2) {
      if (c.Source >= na || !Usable(scene->Added[c.Source])) continue;
      const CObject3D* S = scene->Added[c.Source];
      if (!RaySphere(A, B, c.Position, S->Radius)) continue;
      hit = q.Placed(S, M, -1, false);
      if (hit && ownAdded && c.Source == object) hit = false;
    } else {
      if (c.Source >= nw || !Usable(scene->World[c.Source])) continue;
      const CObject3D* S = scene->World[c.Source];
      if (!RaySphere(A, B, c.Position, S->Radius)) continue;
      bool posedOk;
      if (c.CloneKind == 0)
        posedOk = i < (int)pal.table.size() && !pal.table[i].empty() &&
                  SetBonesObject(scene, c.Source, pal.table[i], M, &posed_);
      else
        posedOk = SetMorphObject(scene, c.Source, c.Key1, c.Key2, c.Interpolation, M, &posed_);
      if (!posedOk) continue;
      const int sign = c.CloneKind == 0 || S->Status != 0 ? 1 : -1;
      hit = q.Placed(S, M, sign, true);
      if (hit && ownWorld && c.Source == object) hit = false;
    }
    if (hit) return true;
  }
  return false;
}

int RayCast::TexelAlpha(const QEL* scene, const CObject3D* o, int f, int nt, const CVector& p,
                        const CVector& offset) const {
  if (!scene || !Usable(o) || f < 0 || f >= o->nFaces || !CornersIn(o->Faces[f], o->nVertices)) return 0;
  if (nt < 0 || nt >= SCENE_SLOTS) return 0;
  const CFace& face = o->Faces[f];
  const CVertex* V = o->Vertices;
  const CVector a = V[face.v0].Stok + offset, b = V[face.v1].Stok + offset, c = V[face.v2].Stok + offset;
  // Columns a, b, c: solve by Cramer's rule.
  const float det = a.x * (b.y * c.z - b.z * c.y) - b.x * (a.y * c.z - a.z * c.y) + c.x * (a.y * b.z - a.z * b.y);
  if (fabsf(det) < SMALLF) return 0;
  CVector bc, ca, ab;
  bc.cross(b, c), ca.cross(c, a), ab.cross(a, b);
  float w0 = p.dot(bc) / det, w1 = p.dot(ca) / det, w2 = p.dot(ab) / det;
  const float sum = w0 + w1 + w2;
  if (sum == 0.0f) return 0;
  w0 /= sum, w1 /= sum, w2 /= sum;
  const TextureSlot& t = scene->Textures[nt];
  if (!t.Present || !t.Pixels || t.Width <= 0 || t.Height <= 0) return 0;
  const float u = w0 * V[face.v0].Map.x + w1 * V[face.v1].Map.x + w2 * V[face.v2].Map.x;
  const float v = w0 * V[face.v0].Map.y + w1 * V[face.v1].Map.y + w2 * V[face.v2].Map.y;
  auto wrap = [](float x, int n) {
    return x > 0.0f ? (int)(x * n) % n : n - 1 - ((int)(-x * n) % n);
  };
  const int col = wrap(u, t.Width), row = wrap(v, t.Height);
  return t.Pixels[((size_t)row * t.Width + col) * 4 + 3];
}
