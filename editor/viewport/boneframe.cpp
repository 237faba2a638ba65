// The bone-tree pose of a world object: the tree's matrices under the object's
// placement, two-bone skinning of every vertex and the face normals after it.
#include "editor/viewport/boneframe.h"

#include <float.h>  // Required for: FLT_MAX

#include "foundation/rsqrt.h"
#include "mesh/object/object3d.h"
#include "mesh/topology/normals.h"
#include "modelling/bones/bonetree.h"
#include "scene/bonetools.h"
#include "scene/qel.h"

namespace {

// n·M without the translation.
inline CVector Rotate(const CVector& n, const CMatrix& M) {
  const float* m = M.m;
  return CVector{n.x * m[0] + n.y * m[4] + n.z * m[8], n.x * m[1] + n.y * m[5] + n.z * m[9],
                 n.x * m[2] + n.y * m[6] + n.z * m[10]};
}

// The matrix of one bone row; a row the tree holds no matrix for follows the
// object alone, so a vertex bound outside the tree stays with its object.
inline const CMatrix& BoneMatrix(const CTree* tree, unsigned short bone, const CMatrix& object) {
  return tree->Matrices && bone < (unsigned)tree->MatrixCount ? tree->Matrices[bone] : object;
}

CObject3D* WorldObject(int i) {
  if (i < 0 || i >= Scene.nbWorld || i >= SCENE_OBJECTS) return nullptr;
  return Scene.World[i];
}

}  // namespace

int PoseObjectByTree(CObject3D* obj, CTree* tree) {
  if (!obj || !tree || !tree->Root) return 0;
  // Rotation first, then the position, as CObject3D::Calculate builds it.
  CMatrix M;
  M.Id();
  M.RotationDegre(obj->Rot.x, obj->Rot.y, obj->Rot.z);
  M.Translation(obj->Coo.x, obj->Coo.y, obj->Coo.z);
  tree->CalcMatrix(M, tree->Root);

  const int nv = obj->Vertices ? obj->nVertices : 0;
  for (int k = 0; k < nv; ++k) {
    CVertex& v = obj->Vertices[k];
    unsigned short bones[4];
    GetBoneIndices(v, bones);
    const CMatrix& A = BoneMatrix(tree, (unsigned short)bones[0], M);
    const CMatrix& B = BoneMatrix(tree, (unsigned short)bones[1], M);
    const float w = v.Diffuse.r;

    const CVector pa = v.Stok * A, pb = v.Stok * B;
    v.Calc = (pa - pb) * w + pb;

    const CVector na = Rotate(v.Norm, A), nb = Rotate(v.Norm, B);
    const CVector n = (na - nb) * w + nb;
    const float s = n.x * n.x + n.y * n.y + n.z * n.z;
    if (s > 1.1754944e-38f && s <= FLT_MAX) {
      float r = RsqrtEstimate(s);
      r = r * 0.5f * (3.0f - s * r * r);
      v.NormCalc = n * r;
    } else {
      // Opposite bones can cancel the blend out; a unit normal would be NaN.
      v.NormCalc = na;
    }
  }
  const int nf = obj->Faces ? obj->nFaces : 0;
  for (int k = 0; k < nf; ++k) FaceNormalePrecalcBase2(&obj->Faces[k], obj);
  return 1;
}

int AltDOFrame(int i) {
  CObject3D* obj = WorldObject(i);
  if (!obj) return 0;
  return PoseObjectByTree(obj, Scene.WorldTrees[i]);
}

int CalculateWorldObject(int i) {
  CObject3D* obj = WorldObject(i);
  if (!obj) return 0;
  CTree* tree = Scene.WorldTrees[i];
  if (tree && tree->Root)
    AltDOFrame(i);
  else
    obj->Calculate();
  return 1;
}
