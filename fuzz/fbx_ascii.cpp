// Fuzzes the text FBX readers: the input is a whole text file, read through the
// section loop into a fresh document and model. The mesh objects it fills are
// checked for corners outside their vertices, the key lists of every model for
// their take slots, then everything is freed; then the whole import runs on
// the same input.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "formats/basic3d.h"
#include "formats/fbx.h"
#include "formats/fbx_ascii.h"
#include "formats/fbx_document.h"
#include "formats/fbx_keys.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "fbx_whole.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FBXBinary* doc = new FBXBinary();
  FBX = doc;
  BASIC3D model;
  FBXReadTextMemory(&model, data, size, nullptr);
  FBX = nullptr;
  if (model.globalSettingCount < 0 || model.globalSettingCount > FBX_MAX_TAKE_TIMES) abort();
  for (int g = 0; g < doc->nGeometries; ++g) {
    const CObject3D* o = doc->Geometries[g];
    if (!o) abort();
    for (int i = 0; i < o->nFaces; i++) {
      const CFace& f = o->Faces[i];
      if (f.v0 < 0 || f.v1 < 0 || f.v2 < 0 || f.v0 >= o->nVertices || f.v1 >= o->nVertices || f.v2 >= o->nVertices)
        abort();
    }
    for (int v = 0; v < o->nVertices; ++v)
      if (o->Vertices[v].tag < 0 || o->Vertices[v].tag > 4) abort();
  }
  // The limbs' keys sampled as the import does, on a scratch limb per model.
  BASIC3D_Mesh mesh;
  BASIC3D_Limb limb;
  limb.BoneIndex = 0;
  mesh.limbRefs.Add(&limb);
  static CNode* bone = new CNode();
  CNode* bones[1] = {bone};
  for (int m = 0; m < doc->nModels && m < 8; ++m) {
    FBXModel& fm = doc->Models(m);
    for (int list = 0; list < FBX_KEY_LISTS; ++list)
      for (int slot = 0; slot < BASIC3D_LIMB_TAKES; ++slot)
        if (const CList<ANM>* k = fm.FindKeys(list, slot)) limb.Tracks[list][slot] = *k;
  }
  FBXCompileANM(&model, &mesh, bones, 1);
  reaffectnodes(&model, &mesh);
  mesh.limbRefs.Free();
  delete doc;
  FbxImportWhole(data, size);
  return 0;
}
