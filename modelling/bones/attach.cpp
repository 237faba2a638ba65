// Attaching an object to the noding: placement change, merge, affectation of
// the new vertices and harmonisation.
#include "modelling/bones/attach.h"

#include "foundation/matrix.h"            // Required for: CMatrix
#include "mesh/object/object3d.h"         // Required for: CObject3D, DeleteObject()
#include "modelling/bones/nodal.h"        // Required for: NodalHarmonise(), NODAL_NO_BONE
#include "modelling/bones/skinnodes.h"    // Required for: RNT_Nodes, nRNT_Nodes
#include "modelling/bones/tempnodes.h"    // Required for: TEMP_NODES_MAX
#include "modelling/bones/voxelaffect.h"  // Required for: AffectCloseVoxel(), start_percent

static CMatrix AttachPlacement(const CObject3D* o) {
  CMatrix m;
  m.Id();
  m.RotationDegre(o->Rot);
  m.Translation(o->Coo);
  return m;
}

void AddObjectToNoding(CObject3D* target, CNode** nodes, short count, CObject3D* x) {
  if (!target || !x || !AllFaceCornersValid(*target) || !AllFaceCornersValid(*x)) {
    if (x) DeleteObject(x);
    return;
  }
  const CMatrix M = AttachPlacement(x) * AttachPlacement(target).Inverse4x4();
  for (int i = 0; i < x->nVertices; ++i) x->Vertices[i].Stok = x->Vertices[i].Stok * M;
  start_percent = 0.0f;
  length_percent = 0.5f;
  int n = count < 0 ? 0 : (count > (int)TEMP_NODES_MAX ? (int)TEMP_NODES_MAX : (int)count);
  if (!nodes) n = 0;
  for (int k = 0; k < n; ++k) RNT_Nodes[k] = nodes[k];
  nRNT_Nodes = n;
  const unsigned short unbound[4] = {NODAL_NO_BONE, 0, 0, 0};
  for (int i = 0; i < x->nVertices; ++i) {
    SetBoneIndices(x->Vertices[i], unbound);
    x->Vertices[i].Diffuse.Init(1, 0, 0, 0);
  }
  target->Add(x);
  for (int i = 0; i < target->nFaces; ++i) {
    CFace& f = target->Faces[i];
    f.tag = 1;
    for (int k = 0; k < 3; ++k)
      if (BoneIndex(target->Vertices[NodalCorner(f, k)], 0) == NODAL_NO_BONE) f.tag = 0;
  }
  AffectCloseVoxel(target);
  NodalHarmonise(target, nRNT_Nodes, false);
  DeleteObject(x);
}
