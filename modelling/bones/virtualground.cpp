// Virtual ground: the face pick, the height search under a point and the two
// placing commands over a skinned object and its tree.
#include "modelling/bones/virtualground.h"

#include <math.h>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/inversecinematic.h"

CObject3D* virtualground = nullptr;
float y_virtual_ground = 0.0f;
CVector node_virtual_ground = {0.0f, 0.0f, 0.0f};

namespace {

// Skinned world positions of one bone's vertices, as the placing commands see
// them: the first two binding slots, then the object's rotation and position.
struct VgBoneSkin {
  int count = 0;
  float yMax = -100000.0f;
  double sx = 0, sy = 0, sz = 0;
};

VgBoneSkin VgSkinOfBone(CObject3D* obj, CTree* tree, int bone) {
  VgBoneSkin out;
  CMatrix place;
  place.Id();
  place.RotationDegre(obj->Rot.x, obj->Rot.y, obj->Rot.z);
  place.Translation(obj->Coo);
  const int palette = tree->Matrices ? tree->MatrixCount : 0;
  for (int i = 0; i < obj->nVertices; ++i) {
    const CVertex& v = obj->Vertices[i];
    const int i0 = BoneIndex(v, 0), i1 = BoneIndex(v, 1);
    if (i0 != bone && i1 != bone) continue;
    // A slot naming an id outside the palette adds nothing.
    CVector p = {0.0f, 0.0f, 0.0f};
    if (i0 < palette) p = p + BoneWeight(v, 0) * (v.Stok * tree->Matrices[i0]);
    if (i1 < palette) p = p + BoneWeight(v, 1) * (v.Stok * tree->Matrices[i1]);
    p = p * place;
    ++out.count;
    if (p.y > out.yMax) out.yMax = p.y;
    out.sx += p.x, out.sy += p.y, out.sz += p.z;
  }
  return out;
}

// (0, d, 0) in world space taken back into the object's frame.
CVector VgUpInObject(const CObject3D* obj, float d) {
  CMatrix r;
  r.Id();
  r.RotationDegre(obj->Rot.x, obj->Rot.y, obj->Rot.z);
  // The inverse of a rotation is its transpose.
  return CVector{d * r.m[1], d * r.m[5], d * r.m[9]};
}

bool VgPlacingReady(CObject3D* obj, CTree* tree, int selectedPivot) {
  return obj && tree && tree->Root && selectedPivot > 0 && selectedPivot < TREE_MAX_IDS &&
         AllFaceCornersValid(*obj);
}

}  // namespace

int VirtualGroundPick(CObject3D* obj, bool facesMode, float& y, CObject3D*& copy) {
  if (!facesMode || !obj || !AllFaceCornersValid(*obj)) return VIRTUAL_GROUND_NONE;
  obj->Calculate();
  float low = 100000.0f;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    f.tag = f.tag2;
    if (f.tag2 == 0) continue;
    const int c[3] = {f.v0, f.v1, f.v2};
    for (int k = 0; k < 3; ++k)
      if (obj->Vertices[c[k]].Calc.y < low) low = obj->Vertices[c[k]].Calc.y;
  }
  y = low;
  copy = obj->DuplicateSelected2(1);
  return VIRTUAL_GROUND_DONE;
}

void VirtualGroundRelease(CObject3D* ground) {
  if (!ground) return;
  ground->Free();
  delete ground;
}

bool VirtualGroundHeight(CObject3D* ground, float x, float z, float& h) {
  if (!ground || !AllFaceCornersValid(*ground)) return false;
  ground->SetFaces();
  ground->Calculate();
  float ymin = 100000.0f, ymax = -100000.0f;
  for (int i = 0; i < ground->nVertices; ++i) {
    const float vy = ground->Vertices[i].Calc.y;
    if (vy < ymin) ymin = vy;
    if (vy > ymax) ymax = vy;
  }
  CVector a = {x, ymin - 1.0f, z};
  CVector b = {x, ymax + 1.0f, z};
  float low = ymax;
  for (int i = 0; i < ground->nFaces; ++i)
    if (ground->IntersectFace(a, b, &ground->Faces[i]) && ground->HitPoint.y < low) low = ground->HitPoint.y;
  h = low;
  return true;
}

int VirtualGroundFit(CObject3D* obj, CTree* tree, int selectedPivot, CObject3D* ground, float& yGround) {
  if (!VgPlacingReady(obj, tree, selectedPivot)) return VIRTUAL_GROUND_NONE;
  tree->MatrixPalette();
  if (selectedPivot >= tree->NbEntries()) return VIRTUAL_GROUND_NONE;
  const VgBoneSkin skin = VgSkinOfBone(obj, tree, selectedPivot);
  if (skin.count == 0) return VIRTUAL_GROUND_NONE;
  const float x = (float)(skin.sx / skin.count), z = (float)(skin.sz / skin.count);
  if (ground) VirtualGroundHeight(ground, x, z, yGround);
  const CVector up = VgUpInObject(obj, yGround - skin.yMax);
  tree->Root->Translate = tree->Root->Translate + up;
  return VIRTUAL_GROUND_DONE;
}

int VirtualGroundSet(CObject3D* obj, CTree* tree, int selectedPivot, CObject3D* ground, bool spaceHeld,
                     float& yGround, CVector& point, int* steps) {
  if (steps) *steps = 0;
  if (!VgPlacingReady(obj, tree, selectedPivot)) return VIRTUAL_GROUND_NONE;
  const float radius = obj->CalculateRadius();
  if (!(radius > 0.0f)) return VIRTUAL_GROUND_NONE;
  tree->MatrixPalette();
  if (selectedPivot >= tree->NbEntries()) return VIRTUAL_GROUND_NONE;
  const VgBoneSkin skin = VgSkinOfBone(obj, tree, selectedPivot);
  if (skin.count == 0) return VIRTUAL_GROUND_NONE;
  point = CVector{(float)(skin.sx / skin.count), (float)(skin.sy / skin.count), (float)(skin.sz / skin.count)};
  if (ground) VirtualGroundHeight(ground, point.x, point.z, yGround);
  const float s = radius * 0.01f / (spaceHeld ? 0.25f : 2.0f);
  const double q = (double)(yGround - point.y) / (double)s;
  if (q >= 1.0) {
    const int n = q >= (double)VIRTUAL_GROUND_MAX_STEPS ? (int)VIRTUAL_GROUND_MAX_STEPS : (int)q;
    const CVector step = VgUpInObject(obj, s);
    for (int k = 0; k < n; ++k) DoInverseCinematic(tree, selectedPivot, step.x, step.y, step.z);
    if (steps) *steps = n;
  }
  return VIRTUAL_GROUND_DONE;
}
