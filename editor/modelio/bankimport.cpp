// Model import into the current bank.
#include "editor/modelio/bankimport.h"

#include <string>

#include "editor/modelio/importshared.h"  // Required for: ImportAnimationLength()
#include "editor/state/banks.h"           // Required for: Bank_Object, BANK_SLOTS
#include "editor/state/editlog.h"         // Required for: ScriptEditLogAdd()
#include "editor/state/extra_drawing.h"   // Required for: BANK_OBJ_NUMBER
#include "editor/state/messages.h"        // Required for: POK_CANNOT()
#include "formats/basic3d.h"
#include "formats/import.h"
#include "formats/md2.h"           // Required for: MD2_GetPos()
#include "mesh/builder/builder.h"  // Required for: CGenerator, NewGenerator()
#include "mesh/object/object3d.h"
#include "render/imagefiles.h"  // Required for: FileExtension()

namespace {

void LogLine(const char* keyword, const char* text) {
  ScriptEditLogAdd((std::string(keyword) + " (" + (text ? text : "") + ")").c_str());
}

// The file's y-up axes: y and z negated in the vertices and every key frame.
void FlipYZ(CObject3D* obj) {
  for (int i = 0; i < obj->nVertices; i++) {
    obj->Vertices[i].Stok.y = -obj->Vertices[i].Stok.y;
    obj->Vertices[i].Stok.z = -obj->Vertices[i].Stok.z;
  }
  for (int k = 0; k < obj->nKeys && k < MAX_KEYS; k++) {
    CShortVertex* key = obj->Keys[k];
    if (!key) continue;
    for (int i = 0; i < obj->nVertices; i++) {
      key[i].Stok.y = -key[i].Stok.y;
      key[i].Stok.z = -key[i].Stok.z;
    }
  }
}

bool Fits(const CGenerator* g, const CObject3D* obj) {
  return g && obj->nVertices >= 0 && obj->nFaces >= 0 && obj->nVertices <= g->nVerticesMax - g->nVertices &&
         obj->nFaces <= g->nFacesMax - g->nFaces;
}

// The chosen meshes of Import in world coordinates, merged; null when nothing
// was merged.
CObject3D* MergeChosen(const char* path, bool fbx) {
  CGenerator* g = NewGenerator(BANK_IMPORT_VERTICES, BANK_IMPORT_FACES);
  LogLine("IMPORTBANK OPEN", path);
  ImportAnimationLength(&Import);
  bool refused = false;
  for (int i = getIndexSubSelected(-1); i >= 0; i = getIndexSubSelected(i)) {
    const char* entry = getSubStringAt(i);
    LogLine("IMPORTBANK GET", entry);
    BASIC3D_Mesh* mesh = Import.GetMesh(entry);
    CObject3D* obj = mesh ? mesh->object : nullptr;
    if (!obj) continue;
    if (XML == 0 && f3DS == 0) {
      FlipYZ(obj);
      if (!fbx) {
        CMatrix identity;
        identity.Id();
        obj->Apply(mesh->objectMatrix, identity);
      }
    }
    obj->CalculateNormals(-1);
    if (fbx) obj->InverseOrientation();
    obj->Calculate();
    if (!Fits(g, obj)) {
      refused = true;
      continue;
    }
    g->AddCalc(obj);
  }
  if (refused) POK_CANNOT();
  CObject3D* merged = IMPORT_MERGEALL && g && HeldVertices(*g) > 0 ? g->pResObjet() : nullptr;
  DeleteGenerator(g);
  return merged;
}

void ClearTags(CObject3D* obj) {
  for (int i = 0; i < obj->nVertices; i++) obj->Vertices[i].tag = obj->Vertices[i].tag2 = 0;
  for (int i = 0; i < obj->nFaces; i++) obj->Faces[i].tag = obj->Faces[i].tag2 = 0;
}

}  // namespace

void ImportBankSubClassFile(const char* path) {
  const int chosen = getNumberSubSelected();
  const bool fbx = path && FileExtension(path, "FBX") == 1;
  if (MD2 == 0) {
    Import.SetFlag(2, 0);
    Import.SetFlag(0, 0);
    Import.DoStuffs(0, nullptr);
    if (!fbx) Import.ComputeFrame(-1, 0.0f);
  }
  CObject3D* result = nullptr;
  if (MD2 == 0 && chosen > 0) result = MergeChosen(path, fbx);
  if (MD2 == 1 && MD2_OBJECT) {
    if (chosen > 0) MD2_GetPos(MD2_OBJECT, getSubStringAt(getIndexSubSelected(-1)));
    result = MD2_OBJECT->Duplicate2();
  }
  const int slot = BANK_OBJ_NUMBER;
  const bool inBank = slot >= 0 && slot < BANK_SLOTS;
  if (result && inBank) {
    DeleteObject(Bank_Object[slot]);
    Bank_Object[slot] = result;
  } else {
    DeleteObject(result);
  }
  if (MD2 == 0) {
    Import.UndoStuffs();
    ReleaseImportTrees(&Import);
    Import.Free();
    ScriptEditLogAdd("IMPORTBANK CLOSE");
  }
  if (inBank && Bank_Object[slot]) ClearTags(Bank_Object[slot]);
}
