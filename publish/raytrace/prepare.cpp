// Scene preparation before a ray-traced frame.
#include "publish/raytrace/prepare.h"

#include "publish/raytrace/intersect.h"

#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "scene/qel.h"
#include "world/vegetal.h"

namespace {

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

bool Usable(const CObject3D* o) {
  return o && o->nVertices >= 0 && o->nFaces >= 0 && (o->nVertices == 0 || o->Vertices) &&
         (o->nFaces == 0 || o->Faces) && AllFaceCornersValid(*o);
}

CTree* TreeOf(const QEL* scene, int k) {
  CTree* t = scene->WorldTrees[k];
  return t && t->Root ? t : nullptr;
}

CMatrix RotationPart(const CMatrix& M) {
  CMatrix R = M;
  R.m[12] = R.m[13] = R.m[14] = 0.0f;
  return R;
}

CVector Direction(const CVector& p, const CMatrix& M) {
  const float* m = M.m;
  return CVector{p.x * m[0] + p.y * m[4] + p.z * m[8], p.x * m[1] + p.y * m[5] + p.z * m[9],
                 p.x * m[2] + p.y * m[6] + p.z * m[10]};
}

// The blend of step one of the skinning: p by the palette matrices of the two
// bone values (index times 4); a value naming no matrix leaves its share as p.
CVector Blend(const CVector& p, const CVertex& v, const CMatrix* palette, unsigned count, bool point) {
  const unsigned i1 = BoneIndex(v, 0) / 4u, i2 = BoneIndex(v, 1) / 4u;
  const CVector a = i1 < count ? (point ? p * palette[i1] : Direction(p, palette[i1])) : p;
  const CVector b = i2 < count ? (point ? p * palette[i2] : Direction(p, palette[i2])) : p;
  return kSkinFirst * a + kSkinSecond * b;
}

void Skin(CObject3D* o, const CMatrix* palette, unsigned count, const CMatrix& R) {
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& v = o->Vertices[i];
    v.Calc = Blend(v.Stok, v, palette, count, true) * R;
    v.NormCalc = Direction(Blend(v.Norm, v, palette, count, false), R);
  }
  o->CalculateFaceNormalsCalc();
}

void PoseWorldSkins(QEL* scene, bool anim) {
  for (int k = 0; k < Count(scene->nbWorld); ++k) {
    CObject3D* o = scene->World[k];
    if (!Usable(o)) continue;
    o->BoneFlag = 0;
    CTree* tree = TreeOf(scene, k);
    if (!tree) {
      if (anim) o->Calculate();
      continue;
    }
    o->BoneFlag = 1;
    int entries = 0;
    tree->GetNbEntries(tree->Root, &entries);
    CMatrix R;
    R.Id();
    R.RotationDegre(o->Rot.x, o->Rot.y, o->Rot.z);
    tree->MatrixPalette();
    const unsigned count = tree->Matrices ? (unsigned)tree->MatrixCount : 0u;
    Skin(o, tree->Matrices, count, R);
  }
}

// The view-space copy in the spare vector, the render's edge vectors, fresh
// face tags and box tree.
void Finish(CObject3D* o, const CMatrix& view, int boxSkip) {
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& v = o->Vertices[i];
    const CVector4 h = CVector4{v.Calc.x, v.Calc.y, v.Calc.z, 1.0f} * view;
    const float w = h.w != 0.0f ? h.w : 1.0f;
    v.Stok0 = CVector{h.x / w, h.y / w, h.z / w};
  }
  FrameSides().Build(o, true);
  PobCalc(o);
  o->BoxSkip = boxSkip;
}

void Prepare(QEL* scene, const CMatrix& view, bool anim) {
  FrameSides().Clear();
  const int nw = Count(scene->nbWorld), na = Count(scene->nbAdded);
  for (int pass = 0; pass < 2; ++pass)
    for (int k = 0; k < (pass ? na : nw); ++k) {
      CObject3D* o = pass ? scene->Added[k] : scene->World[k];
      if (!Usable(o)) continue;
      o->Calculate();
      o->Radius = o->CalculateRadius();
    }
  PoseWorldSkins(scene, anim);
  for (int k = 0; k < nw; ++k)
    if (Usable(scene->World[k])) scene->World[k]->RayFlag = anim ? (scene->WorldVisible[k] ? 1 : 0) : 1;
  for (int k = 0; k < na; ++k) {
    CObject3D* o = scene->Added[k];
    if (!Usable(o)) continue;
    if (anim) {
      if (o->Flags == 512)
        o->Calculate(&o->M, &o->MR);
      else
        o->Calculate();
      // The video export clears the byte of the objects it hides (named "TAG").
      o->RayFlag = scene->AddedVisible[k] ? 1 : 0;
    } else {
      o->RayFlag = 1;
    }
  }
  for (int k = 0; k < Count(scene->nbVegetals); ++k) {
    const CVegetal* g = scene->Vegetals[k].Near;
    if (!g || !g->params || g->params->levels < 0 || g->params->levels >= VEGETAL_LEVELS) continue;
    const int n = g->params->levels;
    for (int m = 0; m <= n; ++m) {
      CObject3D* o = g->objects[m];
      if (!Usable(o)) continue;
      o->Radius = o->CalculateRadius();
      o->Calculate();
      FrameSides().Build(o, false);
      o->BoxSkip = 1;
      if (anim && m == n) o->RayFlag = 1;
    }
  }
  PrepareClonePalettes(scene);
  for (int k = 0; k < nw; ++k) {
    CObject3D* o = scene->World[k];
    if (Usable(o) && (!anim || o->RayFlag)) Finish(o, view, o->Status == 0 ? 1 : 0);
  }
  for (int k = 0; k < na; ++k) {
    CObject3D* o = scene->Added[k];
    if (Usable(o) && (!anim || o->RayFlag)) Finish(o, view, 0);
  }
}

}  // namespace

void RaySides::Build(const CObject3D* o, bool world) {
  std::vector<CVector>& s = table_[o];
  s.assign(3 * (size_t)(o->nFaces > 0 ? o->nFaces : 0), CVector{0.0f, 0.0f, 0.0f});
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    const CVertex* V = o->Vertices;
    const CVector& P0 = world ? V[f.v0].Calc : V[f.v0].Stok;
    const CVector& P1 = world ? V[f.v1].Calc : V[f.v1].Stok;
    const CVector& P2 = world ? V[f.v2].Calc : V[f.v2].Stok;
    const CVector& N = world ? f.NormCalc : f.Norm;
    s[3 * i + 0].cross(N, P1 - P0);
    s[3 * i + 1].cross(N, P2 - P1);
    s[3 * i + 2].cross(N, P0 - P2);
  }
}

const CVector* RaySides::Of(const CObject3D* o) const {
  auto it = table_.find(o);
  return it == table_.end() || it->second.empty() ? nullptr : it->second.data();
}

bool InsideSides(const CVector& p, const CVector& p0, const CVector& p1, const CVector& p2, const CVector* s) {
  return WithinEdge((p - p0).dot(s[0]), s[0], p, p0) && WithinEdge((p - p1).dot(s[1]), s[1], p, p1) &&
         WithinEdge((p - p2).dot(s[2]), s[2], p, p2);
}

RaySides& FrameSides() {
  static RaySides sides;
  return sides;
}

void Tags(QEL* scene, const CMatrix& view) {
  if (scene) Prepare(scene, view, false);
}

void TagsAnim(QEL* scene, const CMatrix& view) {
  if (scene) Prepare(scene, view, true);
}

bool SetMorphObject(const QEL* scene, int k, int k1, int k2, float t, const CMatrix& M, PosedMesh* out) {
  if (!scene || !out || k < 0 || k >= Count(scene->nbWorld)) return false;
  const CObject3D* o = scene->World[k];
  if (!Usable(o) || k1 < 0 || k2 < 0 || k1 >= o->nKeys || k2 >= o->nKeys || k1 >= MAX_KEYS || k2 >= MAX_KEYS)
    return false;
  const CShortVertex* a = o->Keys[k1];
  const CShortVertex* b = o->Keys[k2];
  if (!a || !b) return false;
  const CMatrix R = RotationPart(M);
  out->pos.resize(o->nVertices);
  out->norm.resize(o->nVertices);
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector p = a[i].Stok * (1.0f - t) + b[i].Stok * t;
    CVector n = a[i].Norm * (1.0f - t) + b[i].Norm * t;
    n.Normalise();
    out->pos[i] = p * M;
    out->norm[i] = Direction(n, R);
  }
  out->face.resize(o->nFaces);
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    out->face[i] = ShortestEdgeNormal(out->pos[f.v0], out->pos[f.v1], out->pos[f.v2]);
  }
  return true;
}

bool BonePalette(QEL* scene, int k, int k1, int k2, float t, std::vector<CMatrix>* palette) {
  if (!scene || !palette || k < 0 || k >= Count(scene->nbWorld)) return false;
  CTree* tree = TreeOf(scene, k);
  if (!tree) return false;
  tree->BackupKey();
  tree->InterpolateKeys(k1, k2, t);
  int entries = 0;
  tree->GetNbEntries(tree->Root, &entries);
  tree->MatrixPalette();
  const int count = tree->Matrices ? tree->MatrixCount : 0;
  palette->assign(tree->Matrices, tree->Matrices + count);
  tree->RestoreKey();
  tree->MatrixPalette();
  return true;
}

bool SetBonesObject(const QEL* scene, int k, const std::vector<CMatrix>& palette, const CMatrix& M, PosedMesh* out) {
  if (!scene || !out || k < 0 || k >= Count(scene->nbWorld) || !TreeOf(scene, k)) return false;
  const CObject3D* o = scene->World[k];
  if (!Usable(o)) return false;
  const CMatrix R = RotationPart(M);
  const unsigned count = (unsigned)palette.size();
  out->pos.resize(o->nVertices);
  out->norm.resize(o->nVertices);
  for (int i = 0; i < o->nVertices; ++i) {
    const CVertex& v = o->Vertices[i];
    out->pos[i] = Blend(v.Stok, v, palette.data(), count, true) * M;
    out->norm[i] = Direction(Blend(v.Norm, v, palette.data(), count, false), R);
  }
  out->face.resize(o->nFaces);
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    out->face[i] = ShortestEdgeNormal(out->pos[f.v0], out->pos[f.v1], out->pos[f.v2]);
  }
  return true;
}

void SetAddedObject(QEL* scene, int k, const CMatrix& M) {
  if (!scene || k < 0 || k >= Count(scene->nbAdded) || !Usable(scene->Added[k])) return;
  CMatrix m = M, r = RotationPart(M);
  scene->Added[k]->Calculate(&m, &r);
}

void RestoreAddedObject(QEL* scene, int k) {
  if (scene && k >= 0 && k < Count(scene->nbAdded) && Usable(scene->Added[k])) scene->Added[k]->Calculate();
}

void SaveBonesObject(QEL* scene, int k) {
  if (scene && k >= 0 && k < Count(scene->nbWorld) && TreeOf(scene, k)) TreeOf(scene, k)->BackupKey();
}

void RestoreBonesObject(QEL* scene, int k) {
  if (scene && k >= 0 && k < Count(scene->nbWorld) && TreeOf(scene, k)) TreeOf(scene, k)->RestoreKey();
}

void SaveMorphObject(QEL* scene, int k) {
  if (!scene || k < 0 || k >= Count(scene->nbWorld) || !Usable(scene->World[k])) return;
  CObject3D* o = scene->World[k];
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok0 = o->Vertices[i].Stok;
}

void RestoreMorphObject(QEL* scene, int k) {
  if (!scene || k < 0 || k >= Count(scene->nbWorld) || !Usable(scene->World[k])) return;
  CObject3D* o = scene->World[k];
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok = o->Vertices[i].Stok0;
}

void PobCalc(CObject3D* o) {
  if (!Usable(o)) return;
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 0;
  // The generator marks vertex tags; the mesh keeps its own.
  std::vector<int> tags((size_t)o->nVertices);
  for (int i = 0; i < o->nVertices; ++i) tags[i] = o->Vertices[i].tag;
  CPOBGenerator gen;
  CPOB* fresh = gen.POBFrom2(o, 0, 0);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = tags[i];
  o->Physic.FreePob(o->Physic.pob);
  o->Physic.pob = fresh;
}
