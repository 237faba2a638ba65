// Model export: the file name, the model rebuilt from the scene and the writer
// of the chosen format.
#include "editor/modelio/export.h"

#include <math.h>    // Required for: sqrtf()
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc()
#include <string.h>  // Required for: strcmp(), strlen(), memcpy()

#include <string>

#include "editor/dialogs/bridges.h"      // Required for: GetExtensionExport()
#include "editor/dialogs/settingsdialog.h"  // Required for: RESOLUTION_ERL
#include "editor/modelio/video.h"        // Required for: ANIM_ExportVIDEO()
#include "editor/state/extra_files.h"    // Required for: export_file_format
#include "editor/state/hooks_modelio.h"  // Required for: ModelIONotAvailable()
#include "editor/state/messages.h"       // Required for: POK_SR(), POK_CANNOT(), POK_NOTHING()
#include "editor/text/editinput.h"       // Required for: RENDERX, RENDERY
#include "formats/export.h"              // Required for: EXPORT_TEXTURES_NAMES, EXPORT_DO_NOT_MACHIN
#include "formats/fbx_export.h"          // Required for: SaveFBX()
#include "formats/gltfwrite.h"           // Required for: SaveGLTF()
#include "formats/ogre.h"                // Required for: SAVE_OGRE()
#include "formats/pcb.h"                 // Required for: SAVE_PCB()
#include "formats/ply.h"                 // Required for: ExportPLY()
#include "formats/textexports.h"
#include "formats/xmlmesh.h"             // Required for: SAVE_XML()
#include "modelling/scene/colourselect.h"  // Required for: ColorMapping()
#include "foundation/globals.h"          // Required for: current_path
#include "foundation/hostwindows.h"      // Required for: POK_INFO()
#include "foundation/debuglog.h"         // Required for: Logg()
#include "foundation/text.h"             // Required for: getExt()
#include "mesh/object/object3d.h"
#include "mesh/volumes/scene/erl.h"     // Required for: DUMP_ERL()
#include "platform/duzod/startup.h"      // Required for: WindowNameC()
#include "scene/lighting/calculate.h"    // Required for: processing_world_illumination
#include "scene/qel.h"
#include "scene/savestate.h"             // Required for: TOGGLE_ADDED

BASIC3D Export;

namespace {

void WriteModel3D(const char* path, BASIC3D* model) { model->Save(path, 0); }
void WriteASC(const char* path, BASIC3D* model) { model->SaveASC(path); }
void Write3DS(const char* path, BASIC3D* model) { model->Save3DS(path); }
void WriteX(const char* path, BASIC3D* model) { model->SaveX(path); }
void WriteSceneHeader(const char* path, BASIC3D*) { ExportSceneHeader(path, &Scene); }

// The extension every export name is checked against: the file extension of
// the format, "3d" for the unused numbers.
const char* const kNameCheck[EXPORT_FORMATS] = {
    "3d",  "asc", "3ds",  "pcb", "erl",  "tri",  "swf", "tree", "3d",  "txt", "png", "png",
    "png", "png", "png",  "movie", "x",  "movie", "anim", "3d",  "png", "png", "xml", "mesh",
    "scn", "stl", "agam", "obj",  "gltf", "fbx",  "3d",  "3d",  "ply", "ply"};

// Formats whose writer is yet to land: an empty slot shows the not-available message.
bool AwaitsWriter(int format) {
  return format == 3 || format == 4 || format == 5 || format == 6 || format == 22 || format == 23;
}

bool RayTraced(int format) { return (format >= 10 && format <= 15) || format == 20 || format == 21; }

int Clamped(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

// The completed path: the extension added unless the name ends in it, the
// current folder for a name without a folder.
std::string ExportPath(const char* name, int format) {
  std::string check = kNameCheck[format];
  for (char& c : check)
    if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
  std::string path = name;
  const char* ext = GetExtensionExport();
  if (ext && *ext && check != getExt(name)) path = path + "." + ext;
  if (path.find_first_of("/\\", 1) == std::string::npos) path = std::string(current_path) + "/" + path;
  return path;
}

char* TextCopy(const char* s) {
  const size_t n = strlen(s);
  char* t = static_cast<char*>(malloc(n + 1));
  if (t) memcpy(t, s, n + 1);
  return t;
}

// A copy of the object with its rotation baked into positions and normals.
CObject3D* BakedCopy(CObject3D* o) {
  CObject3D* c = o->Duplicate2();
  CMatrix m;
  m.Id();
  m.RotationDegre(o->Rot);
  c->Apply(m, m);
  c->Rot.Init(0, 0, 0);
  return c;
}

void NeutralPose(BASIC3D_Mesh* mesh, const CVector& position) {
  mesh->position = position;
  mesh->rotation.Id();
  mesh->scaling.Init(1, 1, 1);
  mesh->position2.Init(0, 0, 0);
  mesh->rotation2.Id();
  mesh->scaling2.Init(1, 1, 1);
}

// Vertex y and z negated, the mesh placed at the negated position. The morph
// keys are mirrored with the vertices, so that they still fit the mesh.
void Mirror(BASIC3D_Mesh* mesh, const CVector& position) {
  NeutralPose(mesh, CVector{position.x, -position.y, -position.z});
  CObject3D* c = mesh->object;
  for (int i = 0; i < c->nVertices; ++i) {
    c->Vertices[i].Stok.y = -c->Vertices[i].Stok.y;
    c->Vertices[i].Stok.z = -c->Vertices[i].Stok.z;
  }
  const int keys = c->nKeys < 0 ? 0 : c->nKeys > MAX_KEYS ? MAX_KEYS : c->nKeys;
  for (int k = 0; k < keys; ++k) {
    if (!c->Keys[k]) continue;
    for (int i = 0; i < c->nVertices; ++i) {
      c->Keys[k][i].Stok.y = -c->Keys[k][i].Stok.y;
      c->Keys[k][i].Stok.z = -c->Keys[k][i].Stok.z;
    }
  }
}

// DirectX text is left-handed with y up: the editor's y is negated (its z
// already points the left-handed way), for vertices, morph keys and the
// object's place alike.
CVector LeftHanded(const CVector& p) { return CVector{p.x, -p.y, p.z}; }

void ToLeftHanded(BASIC3D_Mesh* mesh, const CVector& position) {
  CObject3D* c = mesh->object;
  c->Coo = LeftHanded(position);
  NeutralPose(mesh, c->Coo);
  for (int i = 0; i < c->nVertices; ++i) c->Vertices[i].Stok = LeftHanded(c->Vertices[i].Stok);
  const int keys = c->nKeys < 0 ? 0 : c->nKeys > MAX_KEYS ? MAX_KEYS : c->nKeys;
  for (int k = 0; k < keys; ++k)
    if (c->Keys[k])
      for (int i = 0; i < c->nVertices; ++i) c->Keys[k][i].Stok = LeftHanded(c->Keys[k][i].Stok);
}

// Each vertex normal along the faces around it as their corners turn in the
// file, negated: the DirectX writer negates them back, so that the file's
// normals point out of the faces' fronts (clockwise corners in its frame).
void NormalsForDirectX(CObject3D* c) {
  for (int i = 0; i < c->nVertices; ++i) c->Vertices[i].Norm.Init(0, 0, 0);
  for (int f = 0; f < c->nFaces; ++f) {
    const CFace& face = c->Faces[f];
    const int v[3] = {face.v0, face.v1, face.v2};
    bool inside = true;
    for (int k : v) inside = inside && k >= 0 && k < c->nVertices;
    if (!inside) continue;
    const CVector a = c->Vertices[v[1]].Stok - c->Vertices[v[0]].Stok;
    const CVector b = c->Vertices[v[2]].Stok - c->Vertices[v[0]].Stok;
    const CVector n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    for (int k : v) c->Vertices[k].Norm = c->Vertices[k].Norm + n;
  }
  for (int i = 0; i < c->nVertices; ++i) {
    CVector& n = c->Vertices[i].Norm;
    const float l = sqrtf(n.x * n.x + n.y * n.y + n.z * n.z);
    n = l > 0 ? n * (-1.0f / l) : CVector{0, 0, 0};
  }
}

void FlipV(CObject3D* c) {
  if (EXPORT_DO_NOT_MACHIN) return;
  for (int i = 0; i < c->nVertices; ++i) c->Vertices[i].Map.y = 1.0f - c->Vertices[i].Map.y;
}

void ClearFaceTags(CObject3D* c) {
  for (int i = 0; i < c->nFaces; ++i) {
    c->Faces[i].tag = 0;
    c->Faces[i].ref = 0;
  }
}

BASIC3D_Mesh* AddMesh(int key, const char* name, CObject3D* o) {
  BASIC3D_Mesh* mesh = Export.GetMeshByKey(key);
  mesh->flags = 1;
  free(mesh->name);
  mesh->name = TextCopy(name);
  if (mesh->object) DeleteObject(mesh->object);
  mesh->object = BakedCopy(o);
  return mesh;
}

void AddWorldObject(int format, int i) {
  CObject3D* o = Scene.World[i];
  char name[OBJECT_NAME_SIZE + 16];
  if (format == 0)
    snprintf(name, sizeof name, "%s", o->Name);
  else
    snprintf(name, sizeof name, "OBJECT %d", i);
  BASIC3D_Mesh* mesh = AddMesh(i, name, o);
  mesh->tree = Scene.WorldTrees[i];
  CObject3D* c = mesh->object;
  if (format == 16) {
    ToLeftHanded(mesh, o->Coo);
    FlipV(c);
    ClearFaceTags(c);
    // The turn of the faces the OBJ export gives them, seen in a mirror.
    if (o->Status != 0) c->InverseOrientation();
    NormalsForDirectX(c);
  } else if (format == 0 || format == 23) {
    Mirror(mesh, o->Coo);
    FlipV(c);
    ClearFaceTags(c);
  } else if (format == 3) {
    snprintf(c->Name, OBJECT_NAME_SIZE, "WORLD%d", i);
    FlipV(c);
    NeutralPose(mesh, o->Coo);
    if (o->Status != 0) c->InverseOrientation();
  } else {
    NeutralPose(mesh, o->Coo);
    ClearFaceTags(c);
    if (!mesh->tree && o->Status != 0) c->InverseOrientation();
  }
}

void AddAddedObject(int format, int key, int j) {
  CObject3D* o = Scene.Added[j];
  char name[32];
  snprintf(name, sizeof name, "WOA %d", j);
  BASIC3D_Mesh* mesh = AddMesh(key, name, o);
  mesh->tree = nullptr;
  CObject3D* c = mesh->object;
  if (format == 16) {
    ToLeftHanded(mesh, o->Coo);
    FlipV(c);
    ClearFaceTags(c);
    NormalsForDirectX(c);
  } else if (format == 0 || format == 23) {
    Mirror(mesh, o->Coo);
    FlipV(c);
    ClearFaceTags(c);
  } else if (format == 3) {
    snprintf(c->Name, OBJECT_NAME_SIZE, "ADDED%d", j);
    FlipV(c);
    NeutralPose(mesh, o->Coo);
  } else {
    NeutralPose(mesh, o->Coo);
    ClearFaceTags(c);
  }
}

void AddTextureSlots() {
  for (int j = 0; j < SCENE_SLOTS; ++j) {
    if (!Scene.Textures[j].Present) continue;
    BASIC3D_TEXTURE* t = Export.textures.InsertLast();
    t->Init();
    t->id = j;
    t->option1 = t->option2 = 1;
    BASIC3D_MATERIAL* m = Export.materials.InsertLast();
    m->id = j;
    m->texture = j;
    m->texture2 = -1;
    m->materialValue = -1;
    for (int k = 0; k < 3; ++k) m->ambient[k] = m->diffuse[k] = m->specular[k] = 1.0f;
  }
}

void BuildExport(int format) {
  Export.Free();
  const int nw = Clamped(Scene.nbWorld);
  for (int i = 0; i < nw; ++i)
    if (Scene.World[i]) AddWorldObject(format, i);
  const int na = Clamped(Scene.nbAdded);
  for (int j = 0; j < na; ++j)
    if (Scene.Added[j]) AddAddedObject(format, nw + j, j);
  if ((format == 0 || format == 3) && EXPORT_TEXTURES_NAMES) AddTextureSlots();
}

// The selected object of the table in use, null when the index names none.
CObject3D* SelectedObject(bool added) {
  const int n = Clamped(added ? Scene.nbAdded : Scene.nbWorld);
  if (Scene.Focus < 0 || Scene.Focus >= n) return nullptr;
  return added ? Scene.Added[Scene.Focus] : Scene.World[Scene.Focus];
}

// The formats written without the model; false for the others.
bool ExportDirect(int format, const char* path) {
  switch (format) {
    case 9: ExportFaceMeasures(path, &Scene); return true;
    case 26: ExportSceneText(path, &Scene); return true;
    case 27: ExportSceneOBJ(path, &Scene); return true;
    case 25:
      if (CObject3D* o = TOGGLE_ADDED ? nullptr : SelectedObject(false)) {
        if (!ExportSTL(path, o)) POK_CANNOT();
      } else {
        POK_NOTHING();
      }
      return true;
    case 28:
      if (CObject3D* o = SelectedObject(TOGGLE_ADDED != 0)) {
        CTree* tree = TOGGLE_ADDED ? nullptr : Scene.WorldTrees[Scene.Focus];
        if (SaveGLTFHook)
          SaveGLTFHook(path, o, tree);
        else
          ModelIONotAvailable();
      } else {
        POK_NOTHING();
      }
      return true;
    case 29:
      if (ExportFBXHook)
        ExportFBXHook(path, &Scene);
      else
        ModelIONotAvailable();
      return true;
    case 32:
    case 33:
      if (CObject3D* o = SelectedObject(TOGGLE_ADDED != 0)) {
        const int mode = format == 33 ? 0 : TOGGLE_ADDED ? -1 : 1;
        if (ExportPLYHook)
          ExportPLYHook(path, o, mode);
        else
          ModelIONotAvailable();
      } else {
        POK_NOTHING();
      }
      return true;
    default: return false;
  }
}

}  // namespace

// The scene's volume, sampled at the settings' resolution (the model stays unused).
void WriteERL(const char* path, BASIC3D*) {
  if (!DUMP_ERL(path, RESOLUTION_ERL)) Logg("ERL export not written", path);
}

// Slots 0 to 4, 16 and 22 to 24; the rest empty.
ExportModelWriter ExportModelWriters[EXPORT_FORMATS] = {
    WriteModel3D, WriteASC, Write3DS, SAVE_PCB, WriteERL, nullptr, nullptr, nullptr, nullptr,
    nullptr,      nullptr,  nullptr,  nullptr,  nullptr,  nullptr, nullptr, WriteX,  nullptr,
    nullptr,      nullptr,  nullptr,  nullptr,  SAVE_XML, SAVE_OGRE, WriteSceneHeader};
ExportGLTFFunction SaveGLTFHook = SaveGLTF;
ExportFBXFunction ExportFBXHook = SaveFBX;
ExportPLYFunction ExportPLYHook = [](const char* path, CObject3D* o, int mode) {
  ExportPLY(path, o, mode, ColorMapping);
};
RayTraceImageFunction RayTraceImageHook = nullptr;

void doExportFile(const char* name) {
  const int format = export_file_format;
  if (!name || format < 0 || format >= EXPORT_FORMATS) return;
  const std::string path = ExportPath(name, format);
  WindowNameC(path.c_str());
  if (ExportDirect(format, path.c_str())) return;

  BuildExport(format);
  if (RayTraced(format)) {
    if (Scene.SuperRendu != 0) {
      POK_SR();
    } else if (format == 15) {
      ANIM_ExportVIDEO(path.c_str(), RENDERX, RENDERY, 0);
    } else {
      ProcessRendering(path.c_str());
    }
    return;
  }
  if (format == 17) return;
  if (ExportModelWriter write = ExportModelWriters[format])
    write(path.c_str(), &Export);
  else if (AwaitsWriter(format))
    ModelIONotAvailable();
  Export.meshes.Free();
}

void ProcessRendering(const char* path) {
  const int format = export_file_format;
  if (!RayTraced(format) || format == 15) return;
  processing_world_illumination = 666;
  if (RayTraceImageHook)
    RayTraceImageHook(format, path);
  else
    ModelIONotAvailable();
  processing_world_illumination = 0;
}
