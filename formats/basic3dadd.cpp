// The limb record and the mesh and material adders of the interchange model.
#include <stdlib.h>
#include <string.h>

#include "formats/basic3d.h"
#include "mesh/object/duplicate.h"
#include "mesh/object/object3d.h"

BASIC3D_Limb::BASIC3D_Limb() {
  Translation.Init(0, 0, 0);
  Rotation.Init(0, 0, 0);
  Scaling.Init(0, 0, 0);
  Pivot.Init(0, 0, 0);
  Name[0] = 0;
  Transform.Id();
  TransformLink.Id();
  Transform3.Id();
  PoseMatrix.Id();
  WorldMatrix.Id();
  memset(Children, 0, sizeof(Children));
  Parent = nullptr;
  FallbackPivot.Init(0, 0, 0);
  ModelIndex = 0;
  nChildren = 0;
  BoneIndex = -1;
  ClusterIndex = -1;
  nWeights = 0;
  ClusterValue = 0;
  Id = 0;
  DefaultTranslation.Init(0, 0, 0);
  Active = 1;
  Unmerged = 1;
  Merged = 0;
  NodeIndex = 0;
  Depth = 0;
  Next = Prev = nullptr;
}

BASIC3D_Limb::~BASIC3D_Limb() {
  for (auto& channel : Tracks)
    for (CList<ANM>& track : channel) track.Free();
}

namespace {

BASIC3D_Mesh* AddMesh(BASIC3D* model, int id, const char* name, CObject3D* obj, const CMatrix& m, bool take,
                      bool placed = false) {
  if (!model || !obj) return nullptr;
  CMatrix position = m, directions = m;
  directions.m[12] = directions.m[13] = directions.m[14] = 0.0f;

  BASIC3D_Mesh* mesh = model->meshes.Find(id);
  if (!mesh) mesh = model->meshes.Add(id);

  CObject3D* copy = take ? DuplicateTaking(obj, !placed || obj->Packed) : obj->Duplicate2();
  if (!copy) return nullptr;
  if (placed)
    copy->Modified = 1;
  else
    copy->Apply(position, directions);
  if (mesh->object) DeleteObject(mesh->object);
  mesh->object = copy;

  mesh->flags = 1;
  mesh->parent = 0;
  mesh->position.Init(0, 0, 0);
  mesh->rotation.SetEuler(0, 0, 0);
  mesh->scaling.Init(1, 1, 1);
  copy->Coo.Init(0, 0, 0);
  copy->Rot.Init(0, 0, 0);

  const char* n = name ? name : "";
  const size_t len = strlen(n);
  char* text = (char*)malloc(len + 1);
  if (text) memcpy(text, n, len + 1);
  free(mesh->name);
  mesh->name = text;
  return mesh;
}

}  // namespace

BASIC3D_Mesh* ADD2BASIC3D(BASIC3D* model, int id, const char* name, CObject3D* obj, CMatrix m) {
  return AddMesh(model, id, name, obj, m, false);
}

BASIC3D_Mesh* ADD2BASIC3DTaking(BASIC3D* model, int id, const char* name, CObject3D* obj, CMatrix m) {
  if (!model) {
    DeleteObject(obj);
    return nullptr;
  }
  return AddMesh(model, id, name, obj, m, true);
}

BASIC3D_Mesh* ADD2BASIC3DTakingPlaced(BASIC3D* model, int id, const char* name, CObject3D* obj) {
  if (!model) {
    DeleteObject(obj);
    return nullptr;
  }
  CMatrix id4;
  id4.Id();
  return AddMesh(model, id, name, obj, id4, true, true);
}

namespace {

// A fresh texture record numbered id with its own copy of the file name.
BASIC3D_TEXTURE NamedTexture(int id, const char* fileName) {
  BASIC3D_TEXTURE tex;
  tex.Init();
  tex.id = id;
  const char* n = fileName ? fileName : "";
  const size_t len = strlen(n);
  tex.fileName = (char*)malloc(len + 1);
  if (tex.fileName) memcpy(tex.fileName, n, len + 1);
  return tex;
}

}  // namespace

void ADD2BASIC3DMATERIAL(BASIC3D* model, int id, const char* fileName) {
  if (!model) return;
  model->materials.Current = nullptr;
  BASIC3D_MATERIAL mat = {};
  mat.id = id;
  mat.texture = id;
  mat.texture2 = -1;
  mat.materialValue = -1;
  model->materials.Add(mat);

  BASIC3D_TEXTURE tex = NamedTexture(id, fileName);
  tex.option1 = tex.option2 = 8;
  model->textures.Add(tex);
}

void BASIC3D_AddWhiteMaterial(BASIC3D* model, int id, const char* fileName, unsigned char used) {
  if (!model) return;
  BASIC3D_TEXTURE tex = NamedTexture(id, fileName);
  tex.alpha = 0;
  tex.option1 = tex.option2 = 1;
  if (used) tex.used = 1;
  model->textures.Current = nullptr;
  model->textures.Add(tex);

  BASIC3D_MATERIAL mat = {};
  mat.id = id;
  mat.texture = id;
  mat.texture2 = -1;
  mat.materialValue = -1;
  for (int c = 0; c < 3; ++c) {
    mat.ambient[c] = 0.0f;
    mat.diffuse[c] = 1.0f;
    mat.specular[c] = 1.0f;
  }
  model->materials.Current = nullptr;
  model->materials.Add(mat);
}
