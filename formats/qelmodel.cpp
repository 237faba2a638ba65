// Scene file as model: a temporary scene is loaded with the import flag and its
// objects are copied into the model; the scene stays alive for its textures.
#include "formats/qelmodel.h"

#include <stdio.h>  // Required for: snprintf()
#include <stdlib.h>
#include <string.h>

#include "formats/basic3d.h"
#include "foundation/globals.h"      // Required for: SetQELTemporaryFile()
#include "foundation/hostwindows.h"  // Required for: POK_INFO
#include "mesh/object/object3d.h"
#include "scene/anim.h"
#include "scene/qel.h"

QEL* TemporaryQELImport = nullptr;

namespace {

const char kInvalid[] = "Error: File invalid.";
const unsigned kImportOptions = 0x8A008;

bool SlotHasImage(const TextureSlot& t) { return t.Present && (t.Pixels || t.Packed || t.PackedJ2K); }

void AddSlotTexture(BASIC3D* model, int slot) {
  char text[16];
  snprintf(text, sizeof text, "%d", slot);
  BASIC3D_AddWhiteMaterial(model, slot, text, 0);
}

// Adds a copy of obj as mesh id and gives the copy back the object's placement.
BASIC3D_Mesh* AddObject(BASIC3D* model, int id, const char* name, CObject3D* obj) {
  CMatrix identity;
  identity.Id();
  const CVector coo = obj->Coo, rot = obj->Rot;
  BASIC3D_Mesh* mesh = ADD2BASIC3D(model, id, name, obj, identity);
  if (mesh && mesh->object) {
    mesh->object->Coo = coo;
    mesh->object->Rot = rot;
  }
  return mesh;
}

// Runs the scene reader with a cleared animation record attached; the key
// arrays the file gave it are released with it.
bool LoadScene(QEL* scene, const char* path) {
  anim_class* record = (anim_class*)calloc(1, sizeof(anim_class));
  scene->anim = record;
  scene->Load(path, kImportOptions);
  scene->anim = nullptr;
  AnimReleaseKeys(record);
  free(record);
  return scene->LoadFailed == 0;
}

QEL* NewTemporaryScene() {
  QEL_FreeTemporary();
  QEL* scene = new QEL;
  scene->ImportFlag = 1;
  TemporaryQELImport = scene;
  return scene;
}

}  // namespace

void QEL_MeshName(char* out, size_t outSize, const char* fmt, const char* name, int number) {
  if (!out || outSize == 0) return;
  char full[OBJECT_NAME_SIZE + 32];
  snprintf(full, sizeof full, fmt, name ? name : "", number);
  size_t n = 0;
  for (int i = 0; i < 64 && full[i] && n + 1 < outSize; ++i) {
    const char c = full[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
      out[n++] = c;
  }
  out[n] = 0;
}

void QEL_FreeTemporary() {
  if (!TemporaryQELImport) return;
  TemporaryQELImport->Clean();
  delete TemporaryQELImport;
  TemporaryQELImport = nullptr;
}

void QEL_ToModel(QEL* scene, BASIC3D* model) {
  if (!scene || !model) return;
  char name[80];
  const int nWorld = scene->nbWorld < 0 ? 0 : (scene->nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : scene->nbWorld);
  const int nAdded = scene->nbAdded < 0 ? 0 : (scene->nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : scene->nbAdded);
  for (int i = 0; i < nWorld; ++i) {
    CObject3D* obj = scene->World[i];
    if (!obj) continue;
    CTree* tree = scene->WorldTrees[i];
    const char* fmt = tree ? "%s_T%d" : (obj->nKeys > 0 ? "%s_M%d" : "%s_%d");
    QEL_MeshName(name, sizeof name, fmt, obj->Name, i);
    BASIC3D_Mesh* mesh = AddObject(model, i, name, obj);
    if (mesh && tree) {
      mesh->tree = tree;
      scene->WorldTrees[i] = nullptr;
    }
  }
  for (int i = 0; i < nAdded; ++i) {
    CObject3D* obj = scene->Added[i];
    if (!obj) continue;
    QEL_MeshName(name, sizeof name, obj->nKeys > 0 ? "%s_M%d" : "%s_%d", obj->Name, i);
    BASIC3D_Mesh* mesh = AddObject(model, nWorld + i, name, obj);
    if (!mesh || !mesh->object) continue;
    mesh->object->Status = 2;
    if (obj->child) {
      if (mesh->object->child) DeleteObject(mesh->object->child);
      mesh->object->child = obj->child->Duplicate2();
    }
  }
  for (int slot = 0; slot < SCENE_SLOTS; ++slot)
    if (SlotHasImage(scene->Textures[slot])) AddSlotTexture(model, slot);
}

bool QEL_Load(char* path, BASIC3D* model) {
  QEL* scene = NewTemporaryScene();
  if (!LoadScene(scene, path ? path : "")) {
    POK_INFO(kInvalid);
    return false;
  }
  QEL_ToModel(scene, model);
  return true;
}

bool QEL_LoadMemory(const void* data, size_t size, BASIC3D* model) {
  if (!data || size == 0 || size > 0x7FFFFFFF) {
    QEL_FreeTemporary();
    POK_INFO(kInvalid);
    return false;
  }
  QEL* scene = NewTemporaryScene();
  SetQELTemporaryFile((char*)data, (int)size);
  const bool ok = LoadScene(scene, "image.qel");
  SetQELTemporaryFile(nullptr, 0);
  if (!ok) {
    POK_INFO(kInvalid);
    return false;
  }
  QEL_ToModel(scene, model);
  return true;
}
