// Model import into the scene: the chosen parts of the model read last become
// world or added objects (or one merged object), with their textures, bone
// trees and animation keys; the import is logged as one block of edit lines.
#include "editor/modelio/sceneimport.h"

#include <stdio.h>   // Required for: fopen(), sscanf()
#include <string.h>  // Required for: strcmp(), strrchr(), strlen()

#include <string>
#include <vector>

#include "editor/core/undo/undo.h"        // Required for: backup_undo()
#include "editor/core/undo/undokinds.h"   // Required for: UNDO_ADD_OBJECT, UNDO_ADD_ADDED
#include "editor/menus/menus.h"           // Required for: GetPanelByName(), GetPanelItem()
#include "editor/modelio/importshared.h"  // Required for: ImportAnimationLength()
#include "editor/state/editlog.h"         // Required for: ScriptEditLogAdd()
#include "editor/state/messages.h"        // Required for: POK_CANNOT()
#include "editor/state/objectmarks.h"     // Required for: CleanTags(), BumpMapZero()
#include "editor/tabs/animkeys.h"         // Required for: anbwo, anbwoadd
#include "editor/toolkit/panel.h"         // Required for: WItem
#include "formats/basic3d.h"
#include "formats/import.h"
#include "formats/md2.h"             // Required for: MD2_GetPos()
#include "formats/qelmodel.h"        // Required for: TemporaryQELImport, QEL_FreeTemporary()
#include "foundation/globals.h"      // Required for: KEYFRAMER_KEYNUM
#include "foundation/hostwindows.h"  // Required for: POK_INFO()
#include "foundation/text.h"         // Required for: getExt(), fexist()
#include "mesh/builder/builder.h"    // Required for: CGenerator, NewGenerator(), DeleteGenerator()
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/sanitizer.h"  // Required for: Sanitizer()
#include "render/textureslot.h"         // Required for: AddTexture(), LoadTexturePTR(), SetCompressTexture()
#include "scene/anim.h"                 // Required for: Anim
#include "scene/editorhooks.h"          // Required for: SendMessage()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

char local_path[1024] = "";

namespace {

const char kManySons[] = "This bones tree contains nodes with more than 16 sons.";
// Tried in this order on the texture's path without its extension.
const char* const kTextureExtensions[] = {".png", ".tiff", ".tif", ".jp2", ".j2k", ".jpg", ".jpeg",
                                          ".tga", ".pcx",  ".lbm", ".j2k", ".dds", ".bmp", ".tga.png"};
const int kSelectionButton = 40179;
const int kBonesKeyItem = 32;

// What one import call works with.
struct ImportRun {
  const char* path;
  bool fbx, gltf, qel;
  int firstSlot;          // first texture slot filled by this call, -1 none
  CVector reference;      // position of the selected world object at the start
  int frames;             // the animation length the chosen meshes asked for
  bool refused;           // the full-table message was shown
  unsigned char lastEnv;  // second-texture flag of the last merged mesh
  CGenerator* builder;
};

void Log(const std::string& line) { ScriptEditLogAdd(line.c_str()); }

// The message for the meshes a full table cannot take, once a call.
void Refuse(ImportRun& run) {
  if (run.refused) return;
  run.refused = true;
  POK_CANNOT();
}

CObject3D* SelectedWorld() {
  const int f = Scene.Focus;
  if (f < 0 || f >= Scene.nbWorld || f >= SCENE_OBJECTS) return nullptr;
  return Scene.World[f];
}

CTree* SelectedWorldTree() { return SelectedWorld() ? Scene.WorldTrees[Scene.Focus] : nullptr; }

void SetLocalPath(const char* path) {
  const char* cut = nullptr;
  for (const char* p = path; *p; p++)
    if (*p == '/' || *p == '\\') cut = p;
  if (!cut || cut == path) return;
  const size_t n = (size_t)(cut - path) < sizeof local_path - 1 ? (size_t)(cut - path) : sizeof local_path - 1;
  memcpy(local_path, path, n);
  local_path[n] = 0;
}

// The faces of the object and then of its low-detail child, with the object that holds each.
template <class F>
void EachFace(CObject3D* object, F f) {
  CObject3D* const parts[2] = {object, object ? object->child : nullptr};
  for (CObject3D* o : parts) {
    if (!o || !o->Faces) continue;
    for (int i = 0; i < o->nFaces; i++) f(o, o->Faces[i]);
  }
}

// The chosen meshes with geometry, in list order, with their entry texts.
template <class F>
void EachChosenMesh(F f) {
  for (int i = getIndexSubSelected(-1); i >= 0; i = getIndexSubSelected(i)) {
    const char* entry = getSubStringAt(i);
    BASIC3D_Mesh* mesh = Import.GetMesh(entry);
    f(entry, mesh && mesh->object ? mesh : nullptr);
  }
}

// Marks every texture that a face of a chosen mesh uses through its material.
void MarkUsedTextures() {
  for (CElement<BASIC3D_TEXTURE>* e = Import.textures.First; e; e = e->next) e->data.used = 0;
  EachChosenMesh([](const char*, BASIC3D_Mesh* mesh) {
    if (!mesh) return;
    EachFace(mesh->object, [](CObject3D*, CFace& face) {
      const BASIC3D_MATERIAL* m = Import.GetMaterial(face.nT);
      BASIC3D_TEXTURE* t = m ? Import.GetTexture(m->texture) : nullptr;
      if (t) t->used = 1;
    });
  });
}

// Slot n of the scene file being imported, copied into a free slot of the scene.
int TextureFromImportedScene(const BASIC3D_TEXTURE& t) {
  QEL* q = TemporaryQELImport;
  int n = -1;
  if (!t.fileName || sscanf(t.fileName, "%d", &n) != 1 || n < 0 || n >= SCENE_SLOTS) return -1;
  const int s = Scene.GetIndexTextureNotUsed();
  if (s < 0) return -1;
  q->UnpackTexture(n);
  const TextureSlot& src = q->Textures[n];
  if (!src.Pixels || src.Width <= 0 || src.Height <= 0) return -1;
  if (!LoadTexturePTR(s, (const char*)src.Pixels, src.Width, src.Height, 100, 0, 0, 0, 0)) return -1;
  BumpMapZero(s);
  return s;
}

void Slashes(std::string* path) {
  for (char& c : *path)
    if (c == '\\') c = '/';
}

bool Opens(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  fclose(f);
  return true;
}

// The texture file beside the model: its name as given, else its last part,
// under the first of the image extensions that opens.
int TextureFromFile(const BASIC3D_TEXTURE& t) {
  const std::string name = t.fileName ? t.fileName : "";
  std::string path;
  if (t.pathMarker == 999) {
    path = name;
  } else {
    path = std::string(local_path) + "/" + name;
    Slashes(&path);
    if (!fexist(path.c_str())) {
      const size_t sep = name.find_last_of("/\\");
      path = std::string(local_path) + "/" + (sep == std::string::npos ? name : name.substr(sep + 1));
    }
  }
  Slashes(&path);
  // The extension goes; a dot that starts the name (or a folder's dot) is not one.
  const size_t dot = path.rfind('.');
  const size_t sep = path.rfind('/');
  if (dot != std::string::npos && dot > 0 && (sep == std::string::npos || dot > sep + 1)) path.resize(dot);
  for (const char* ext : kTextureExtensions) {
    const std::string file = path + ext;
    if (!Opens(file)) continue;
    const int slot = AddTexture(file.c_str(), 100, 0, 0, 0, 0);
    if (slot >= 0) BumpMapZero(slot);
    return slot;
  }
  return -1;
}

// Every used texture into a slot of the scene; one that cannot be had leaves
// its faces on slot 0.
void LoadUsedTextures(ImportRun& run) {
  if (Scene.Textures[0].Present && Scene.Textures[0].IsTextureZero) Scene.FreeTexture(0);
  SetCompressTexture(1);
  for (CElement<BASIC3D_TEXTURE>* e = Import.textures.First; e; e = e->next) {
    BASIC3D_TEXTURE& t = e->data;
    if (!t.used) continue;
    int slot;
    if (TemporaryQELImport) {
      slot = TextureFromImportedScene(t);
    } else if (t.fileName && strcmp(t.fileName, "BLENDER") == 0) {
      slot = AddTexture("BLENDER", 100, 0, 0, 0, 0);
      if (slot >= 0) BumpMapZero(slot);
    } else {
      slot = TextureFromFile(t);
    }
    if (slot < 0) {
      t.alpha = 0;
      t.slot = 0;
      continue;
    }
    t.slot = slot;
    if (run.firstSlot == -1) run.firstSlot = slot;
  }
  SetCompressTexture(0);
  Scene.WaitThreads();
}

// Texture fields from the materials: a field with its top bit set names a
// scene slot by its complement; otherwise the material's textures give the
// slots loaded for them (or 0, or the field as it is with PRESERVE_TEXTURE_INDEX).
void ResolveFaceTextures(CObject3D* object, const ImportRun& run) {
  const int first = run.firstSlot < 0 ? 0 : run.firstSlot;
  EachFace(object, [first](CObject3D* holder, CFace& face) {
    if (face.nT < 0) {
      face.nT = (short)~face.nT;
      return;
    }
    const BASIC3D_MATERIAL* m = Import.GetMaterial(face.nT);
    if (!m) return;
    const int texture = m->texture, texture2 = m->texture2;
    if (texture >= 0) {
      if (IMPORT_TEXTURES) {
        const BASIC3D_TEXTURE* t = Import.GetTexture(texture);
        face.nT = (short)(t ? t->slot : first);
      } else if (!PRESERVE_TEXTURE_INDEX) {
        face.nT = 0;
      }
    }
    if (texture2 >= 0) {
      holder->Env = 1;
      if (IMPORT_TEXTURES) {
        const BASIC3D_TEXTURE* t = Import.GetTexture(texture2);
        if (t) face.nT2 = (short)t->slot;
      } else if (!PRESERVE_TEXTURE_INDEX) {
        face.nT2 = 0;
      }
    }
  });
}

// The file's axes into the scene's: the key-frame positions turned over in y
// and z, then the mesh's placement (in the scene's axes) baked into the
// vertices and keys; FBX meshes keep their own placement.
void ConvertAxes(CObject3D* o, BASIC3D_Mesh* mesh, const ImportRun& run) {
  const int keys = KeyCount(o);
  for (int k = 0; k < keys; k++) {
    CShortVertex* key = o->Keys[k];
    if (!key) continue;
    for (int i = 0; i < o->nVertices; i++) {
      key[i].Stok.y = -key[i].Stok.y;
      key[i].Stok.z = -key[i].Stok.z;
    }
  }
  if (run.fbx) return;
  CMatrix normals;
  normals.Id();
  o->Apply(mesh->objectMatrix, normals);
}

// A copy of the mesh object for the scene; the low-detail child moves to it.
CObject3D* TakeCopy(CObject3D* src) {
  CObject3D* copy = src->Duplicate2();
  copy->child = src->child;
  src->child = nullptr;
  return copy;
}

// What every added copy of a mesh object takes.
void SetUpAdded(CObject3D* copy, const CObject3D* src, int index) {
  WorldObjectSelected[index] = 1;
  DropKeys(copy);
  ResetWO(copy);
  copy->Layer = Scene.CurrentType;
  copy->Env = src->Env;
  copy->Rot.Init(0, 0, 0);
}

// The mesh name up to its last '_' (one at the start does not count); empty
// for a name without such a '_', which replaces nothing.
std::string BaseName(const char* name) {
  const std::string s = name ? name : "";
  const size_t cut = s.rfind('_');
  return cut == std::string::npos || cut == 0 ? std::string() : s.substr(0, cut);
}

void PlaceAdded(BASIC3D_Mesh* mesh, ImportRun& run) {
  CObject3D* src = mesh->object;
  TOGGLE_ADDED = 1;
  if (TRANSLATE_OBJ == 0) {
    const std::string base = BaseName(mesh->name);
    std::vector<int> same;
    for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS && !base.empty(); i++)
      if (Scene.Added[i] && base == Scene.Added[i]->Name) same.push_back(i);
    if (!same.empty()) {
      backup_undo(UNDO_ADD_ADDED, 0);
      for (int i : same) {
        CObject3D* copy = TakeCopy(src);
        DeleteObject(Scene.Added[i]);
        Scene.Added[i] = copy;
        SetUpAdded(copy, src, i);
        copy->Coo = src->Coo;
        CleanTags(copy);
      }
      return;
    }
  }
  if (Scene.nbAdded >= SCENE_OBJECTS) {
    Refuse(run);
    return;
  }
  backup_undo(UNDO_ADD_ADDED, 0);
  const int n = Scene.nbAdded;
  CObject3D* copy = TakeCopy(src);
  SetUpAdded(copy, src, n);
  const CObject3D* selected = SelectedWorld();
  copy->Coo = selected ? selected->Coo : src->Coo;
  copy->Status = 0;
  CleanTags(copy);
  if (mesh->frames && mesh->frameCount > 0) {
    copy->Coo = mesh->frames[0].position;
    CVector* positions = Anim.positionAddedKeys[n];
    CVector* rotations = Anim.rotationAddedKeys[n];
    CQuaternion* quaternions = Anim.quaternionKeys[n];
    // Keys past the mesh's own frames hold its last one.
    for (int k = 0; k < run.frames && k <= Anim.nbFrames; k++) {
      if (!positions || !rotations || !quaternions) break;
      const BASIC3D_FRAME& f = mesh->frames[k < mesh->frameCount ? k : mesh->frameCount - 1];
      positions[k] = f.position;
      rotations[k].Init(0, 0, 0);
      quaternions[k] = f.rotation;
    }
  }
  Scene.Added[n] = copy;
  Scene.nbAdded++;
}

// The mesh's bone tree, which the mesh (and any other sharing it) gives up.
CTree* TakeTree(BASIC3D_Mesh* mesh) {
  CTree* tree = mesh->tree;
  if (!tree) return nullptr;
  for (CMapElement<int, BASIC3D_Mesh>* e = Import.meshes.First; e; e = e->next)
    if (e->value.tree == tree) e->value.tree = nullptr;
  return tree;
}

int TreeEntries(CTree* tree) {
  if (!tree || !tree->Root) return 0;
  int count = 0;
  tree->ResetFlags();
  tree->GetNbEntries(tree->Root, &count);
  return count;
}

void CopyNodeKeys(CNode* d, const CNode* s) {
  for (int k = 0; k < NODE_KEYS; k++) {
    d->KeyQuaternion[k] = s->KeyQuaternion[k];
    d->KeyEuler[k] = s->KeyEuler[k];
    d->KeyTranslate[k] = s->KeyTranslate[k];
    d->KeyScale[k] = s->KeyScale[k];
  }
}

void SwapBoneIndices(CObject3D* o, int r) {
  for (int i = 0; i < o->nVertices; i++)
    for (int k = 0; k < 4; k++) {
      const int b = BoneIndex(o->Vertices[i], k);
      if (b == r) SetBoneIndex(o->Vertices[i], k, 0);
      if (b == 0) SetBoneIndex(o->Vertices[i], k, (unsigned short)r);
    }
}

// The reader's tree (count entries, at most SCENE_NODES) becomes the scene
// tree of world object n through the scene's node table, its root as bone 0.
// True when a bone has 16 children or more.
bool ConvertTree(int n, CTree* T, CObject3D* o, int count) {
  const int r = T->Root->Id;
  CNode** table = Scene.WorldNodes[n];
  for (int id = 0; id < count; id++) table[id] = new CNode(nullptr, id);
  for (int id = 0; id < count; id++) {
    CNode* f = nullptr;
    T->ResetFlags();
    T->GetNodeById(T->Root, &f, id);
    if (!f) continue;
    CNode* d = table[id];
    d->Pivot = f->Pivot;
    memcpy(d->Name, f->Name, sizeof d->Name);
    d->Name[sizeof d->Name - 1] = 0;
    d->SetId(f->Id);
    d->SetQuaternion(f->Quaternion);
    d->Euler = f->Euler;
    CopyNodeKeys(d, f);
    const int childs = f->NbChilds < NODE_CHILD_SLOTS ? f->NbChilds : NODE_CHILD_SLOTS;
    for (int c = 0; c < childs; c++) {
      const CNode* child = f->Childs[c];
      if (child && child->Id >= 0 && child->Id < count) d->Add(table[child->Id]);
    }
  }
  Scene.WorldNodesCount[n] = (short)count;
  Scene.WorldTrees[n] = nullptr;
  if (r > 0 && r < count) {
    CNode* root = table[r];
    table[r] = table[0];
    table[0] = root;
    table[0]->Id = 0;
    table[r]->Id = r;
    SwapBoneIndices(o, r);
  }

  CTree* tree = new CTree;
  Scene.WorldTrees[Scene.Focus] = tree;
  std::vector<CNode*> bones((size_t)count);
  for (int i = 0; i < count; i++) {
    const CNode* s = table[i];
    CNode* b = new CNode;
    b->Pivot = s->Pivot;
    memcpy(b->Name, s->Name, sizeof b->Name);
    b->Id = s->Id;
    b->Quaternion = s->Quaternion;
    b->Euler = s->Euler;
    b->Scale = s->Scale;
    b->Translate = s->Translate;
    CopyNodeKeys(b, s);
    bones[(size_t)i] = b;
  }
  // Each bone joins one parent only, and the root none, so the bones form a tree.
  std::vector<char> linked((size_t)count, 0);
  bool many = false;
  for (int i = 0; i < count; i++) {
    const CNode* s = table[i];
    for (int c = 0; c < s->NbChilds; c++) {
      const int id = s->Childs[c] ? s->Childs[c]->Id : -1;
      if (id <= 0 || id >= count || id == i || linked[(size_t)id]) continue;
      if (!bones[(size_t)i]->Add(bones[(size_t)id])) continue;
      bones[(size_t)id]->Prev = bones[(size_t)i];
      linked[(size_t)id] = 1;
    }
    if (bones[(size_t)i]->NbChilds >= 16) many = true;
  }
  tree->Root = bones[0];
  tree->Root->Prev = nullptr;
  // Bones the root does not reach (links in a loop) would belong to nobody.
  std::vector<char> reached((size_t)count, 0);
  std::vector<CNode*> walk{bones[0]};
  reached[0] = 1;
  while (!walk.empty()) {
    CNode* b = walk.back();
    walk.pop_back();
    for (int c = 0; c < b->NbChilds; c++) {
      reached[(size_t)b->Childs[c]->Id] = 1;
      walk.push_back(b->Childs[c]);
    }
  }
  for (int i = 0; i < count; i++)
    if (!reached[(size_t)i]) delete bones[(size_t)i];
  tree->GrowMatrices(count);
  Sanitizer(o, tree);
  tree->Position = o->Coo;
  tree->Rotation.Init(0, 0, 0);
  for (int i = 0; i < count; i++) {
    delete table[i];
    table[i] = nullptr;
  }
  Scene.WorldNodesCount[n] = 0;
  CMatrix Mobj;
  Mobj.Id();
  Mobj.RotationDegre(tree->Rotation);
  Mobj.Translation(tree->Position);
  Scene.CalcApproxCubes(tree, Mobj, o, 1.0f);
  Scene.ReleaseBonesBuffers(n);
  tree->Applied = 1;
  tree->ReadKey(0);
  return many;
}

void PlaceWorld(BASIC3D_Mesh* mesh, const char* entry, ImportRun& run) {
  TOGGLE_ADDED = 0;
  if (Scene.nbWorld >= SCENE_OBJECTS) {
    Refuse(run);
    return;
  }
  backup_undo(UNDO_ADD_OBJECT, 0);
  const int n = Scene.nbWorld;
  CObject3D* src = mesh->object;
  CObject3D* o = src->Duplicate2();
  CTree* tree = TakeTree(mesh);
  const int count = TreeEntries(tree);
  // A tree the node table cannot hold (or without bones) stays behind.
  if (tree && (count <= 0 || count > SCENE_NODES)) {
    DeleteTree(tree);
    tree = nullptr;
  }
  Scene.World[n] = o;
  WorldObjectSelected[n] = 1;
  ResetWO(o);
  CleanTags(o);
  naming(o->Name, entry);
  o->Env = 0;
  o->Layer = Scene.CurrentType;
  o->Rot.Init(XML == 2 ? 180.0f : 0.0f, 0, 0);
  o->Coo = src->Coo;
  if (!run.fbx && !run.gltf && !run.qel) {
    o->Status = 0;
  } else {
    o->Rot = src->Rot;
    if (!run.qel) o->Status = 2;
  }
  o->Coo += run.reference;
  if (!tree) {
    Scene.nbWorld++;
    Scene.CamZoom = 10;
    return;
  }
  o->Coo = run.reference;
  Scene.Focus = n;
  if (!run.qel) o->Status = 2;
  if (XML == 2) o->InverseOrientation();
  const bool many = ConvertTree(n, tree, o, count);
  DeleteTree(tree);
  Scene.nbWorld++;
  Scene.CamZoom = 10;
  if (many) POK_INFO(kManySons);
}

void MergeMesh(CObject3D* o, ImportRun& run) {
  run.lastEnv = o->Env;
  CGenerator* g = run.builder;
  if (!g || HeldVertices(*g) + (long long)o->nVertices > g->nVerticesMax ||
      HeldFaces(*g) + (long long)o->nFaces > g->nFacesMax) {
    Refuse(run);
    return;
  }
  o->Calculate();
  g->AddCalc(o);
}

void StoreMerged(ImportRun& run) {
  const bool added = IMPORT_TO_ADDED != 0;
  if (!run.builder || (added ? Scene.nbAdded : Scene.nbWorld) >= SCENE_OBJECTS) {
    Refuse(run);
    return;
  }
  backup_undo(added ? UNDO_ADD_ADDED : UNDO_ADD_OBJECT, 0);
  CObject3D* o = run.builder->pResObjet();
  ResetWO(o);
  CleanTags(o);
  o->Layer = Scene.CurrentType;
  o->Coo.Init(0, 0, 0);
  o->Rot.Init(0, 0, 0);
  Scene.FocusOld = Scene.Focus;
  Scene.CamZoom = 10;
  if (added) {
    DropKeys(o);
    o->Env = run.lastEnv;
    if (const CObject3D* selected = SelectedWorld()) o->Coo = selected->Coo;
    if (run.fbx) o->InverseOrientation();
    o->Status = 2;
    Scene.Focus = Scene.nbAdded;
    TOGGLE_ADDED = 1;
    Scene.Added[Scene.nbAdded++] = o;
  } else {
    o->Status = run.fbx ? 2 : 0;
    Scene.Focus = Scene.nbWorld;
    Scene.World[Scene.nbWorld++] = o;
  }
}

void UpdateSelection() {
  int marked = 0, last = -1;
  for (int i = 0; i < SCENE_OBJECTS; i++)
    if (WorldObjectSelected[i]) marked++, last = i;
  if (marked == 1) {
    Scene.FocusOld = Scene.Focus;
    Scene.Focus = last;
    WorldObjectSelected[last] = 0;
  } else if (marked > 1) {
    TOGGLE_SELECTION = 1;
    SendMessage(1, 12, kSelectionButton, 3);
  }
}

void ImportMeshes(ImportRun& run) {
  if (IMPORT_MERGEALL) {
    long long vertices = 0, faces = 0;
    for (CMapElement<int, BASIC3D_Mesh>* e = Import.meshes.First; e; e = e->next)
      if (const CObject3D* o = e->value.object) vertices += o->nVertices, faces += o->nFaces;
    if (vertices <= 0x7FFFFFFF && faces <= 0x7FFFFFFF) run.builder = NewGenerator((int)vertices, (int)faces);
  }
  Log("IMPORT3D OPEN (" + std::string(run.path) + ")");
  if (IMPORT_MERGEALL) Log("IMPORT3D SET MERGE ALL");
  if (IMPORT_TO_ADDED) Log("IMPORT3D SET TO ADDED");
  if (TAG_MULTISELECT) {
    TOGGLE_SELECTION = 1;
    TOGGLE_ADDED = 0;
    for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; i++) {
      WorldObjectSelected[i] = 0;
      if (Scene.World[i]) Scene.World[i]->Modified = 1;
    }
  }
  run.reference.Init(0, 0, 0);
  if (Scene.nbWorld <= 0 || Scene.Focus < 0)
    Scene.Focus = 0;
  else if (const CObject3D* selected = SelectedWorld())
    run.reference = selected->Coo;
  run.frames = ImportAnimationLength(&Import);

  EachChosenMesh([&run](const char* entry, BASIC3D_Mesh* mesh) {
    Log("IMPORT3D GET (" + std::string(entry) + ")");
    if (!mesh) return;
    CObject3D* o = mesh->object;
    ResolveFaceTextures(o, run);
    if (!XML && !f3DS && !run.gltf && !run.qel) ConvertAxes(o, mesh, run);
    o->CalculateNormals(-1);
    if (IMPORT_MERGEALL)
      MergeMesh(o, run);
    else if (IMPORT_TO_ADDED)
      PlaceAdded(mesh, run);
    else
      PlaceWorld(mesh, entry, run);
  });

  if (IMPORT_MERGEALL)
    StoreMerged(run);
  else
    UpdateSelection();
  DeleteGenerator(run.builder);
  run.builder = nullptr;
}

// The frame of the MD2 or MD3 model named by the first chosen entry, as a new object.
void ImportFrame(ImportRun& run) {
  if (!MD2_OBJECT) return;
  const int first = getIndexSubSelected(-1);
  if (first >= 0) MD2_GetPos(MD2_OBJECT, getSubStringAt(first));
  const bool added = IMPORT_TO_ADDED != 0;
  if ((added ? Scene.nbAdded : Scene.nbWorld) >= SCENE_OBJECTS) {
    Refuse(run);
    return;
  }
  backup_undo(added ? UNDO_ADD_ADDED : UNDO_ADD_OBJECT, 0);
  CObject3D* o = MD2_OBJECT->Duplicate2();
  o->Layer = Scene.CurrentType;
  ResetWO(o);
  o->Rot.Init(0, 0, 0);
  o->Status = 0;
  if (added) {
    DropKeys(o);
    o->Env = 0;
    const CObject3D* selected = SelectedWorld();
    o->Coo = selected ? selected->Coo : CVector{0, 0, 0};
    Scene.Added[Scene.nbAdded++] = o;
  } else {
    o->CurrentKey = 0;
    o->Coo.Init(0, 0, 0);
    Scene.FocusOld = Scene.Focus;
    Scene.Focus = Scene.nbWorld;
    Scene.CamZoom = 10;
    Scene.World[Scene.nbWorld++] = o;
  }
}

void SetPanelValue(const char* title, int id, int value) {
  WPanel* panel = GetPanelByName(title);
  WItem* item = panel ? GetPanelItem(panel, id) : nullptr;
  if (item) item->value = value;
}

}  // namespace

void ImportSubClassFile(const char* path) {
  if (!path) path = "";
  ImportRun run = {};
  run.path = path;
  run.firstSlot = -1;
  char ext[64];
  snprintf(ext, sizeof ext, "%s", getExt(path));
  run.fbx = strcmp(ext, "FBX") == 0;
  run.gltf = strcmp(ext, "GLTF") == 0;
  run.qel = strcmp(ext, "QEL") == 0;

  if (!TOGGLE_ADDED && SelectedWorldTree()) SelectedWorld()->ExtF5 = (float)KEYFRAMER_KEYNUM;
  if (strcmp(ext, "3DS") == 0) f3DS = 1;
  if (!MD2) {
    Import.SetFlag(2, 0);
    Import.SetFlag(0, 0);
    if (!run.qel) Import.DoStuffs(0, nullptr);
    if (!run.fbx) Import.ComputeFrame(-1, 0.0f);
  }
  SetLocalPath(path);
  if (IMPORT_TEXTURES && !MD2) {
    MarkUsedTextures();
    LoadUsedTextures(run);
  }
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);

  if (!MD2)
    ImportMeshes(run);
  else
    ImportFrame(run);

  if (!MD2) {
    ReleaseImportTrees(&Import);
    Import.UndoStuffs();
    Import.Free();
    Log("IMPORT3D CLOSE");
  }
  QEL_FreeTemporary();
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; i++) Scene.WorldVisible[i] = 1;
  for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS; i++) Scene.AddedVisible[i] = 1;
  anbwo = Scene.nbWorld;
  anbwoadd = Scene.nbAdded;
  if (!TOGGLE_ADDED && SelectedWorldTree()) {
    KEYFRAMER_KEYNUM = (int)SelectedWorld()->ExtF5;
    SetPanelValue("Bones Edit", kBonesKeyItem, KEYFRAMER_KEYNUM);
  }
}
