// Model import, first half: the import list and the extension dispatch.
#include "formats/import.h"

#include <dirent.h>    // Required for: struct dirent
#include <stdio.h>     // Required for: snprintf()
#include <stdlib.h>    // Required for: malloc(), free()
#include <string.h>    // Required for: strlen(), strcmp(), memcpy()
#include <sys/stat.h>  // Required for: stat()

#include <string>
#include <vector>

#include "formats/asc.h"
#include "formats/basic3d.h"
#include "modelling/bones/bonetree.h"  // Required for: DeleteTree()
#include "formats/ds3.h"
#include "formats/md2.h"
#include "formats/md3.h"
#include "formats/model3d.h"  // Required for: BASIC3D_LoadMemory()
#include "formats/obj.h"
#include "formats/qelmodel.h"
#include "formats/xfile.h"
#include "formats/xyzuv.h"
#include "foundation/debuglog.h"     // Required for: Logg()
#include "foundation/hostwindows.h"  // Required for: POK_INFO()
#include "foundation/regularfile.h"  // Required for: OpenRegularFile()
#include "foundation/text.h"         // Required for: getExt()
#include "image/imagedata.h"         // Required for: ReadWholeFile()
#include "mesh/object/object3d.h"
#include "render/api.h"  // Required for: Render

char filename_import[1024] = "";
int PRESERVE_TEXTURE_INDEX = 0;
int IMPORT_TEXTURES = 0;
int IMPORT_MERGEALL = 0;
int IMPORT_TO_ADDED = 0;
unsigned char TRANSLATE_OBJ = 1;
int TAG_MULTISELECT = 0;

BASIC3D Import;
unsigned char Loaded = 0;
int MD2 = 0;
int f3DS = 0;
int XML = 0;
CObject3D* MD2_OBJECT = nullptr;
ImportErrorFunction ImportErrorHook = nullptr;
VolumeReaderFunction VolumeReaderHook = nullptr;

namespace {

struct Part {
  char text[IMPORT_PART_NAME];
  unsigned char chosen;
};
std::vector<Part> parts;
bool fullLogged = false;

}  // namespace

void initLisBox() {
  parts.clear();
  fullLogged = false;
}

int getNumberSub() { return (int)parts.size(); }

void selectSub(int index, int value) {
  if (index >= 0 && index < (int)parts.size()) parts[(size_t)index].chosen = value ? 1 : 0;
}

int getNumberSubSelected() {
  int n = 0;
  for (const Part& p : parts) n += p.chosen != 0;
  return n;
}

int getIndexSubSelected(int after) {
  for (int i = after < -1 ? 0 : after + 1; i < (int)parts.size(); i++)
    if (parts[(size_t)i].chosen) return i;
  return -1;
}

const char* getSubStringAt(int index) {
  if (index < 0 || index >= (int)parts.size()) return "";
  return parts[(size_t)index].text;
}

int listbox_addstring(const char* text) {
  if (parts.size() >= IMPORT_PARTS_MAX) {
    if (!fullLogged) {
      char line[128];
      snprintf(line, sizeof line, "the import list holds %d parts: further parts are not listed", IMPORT_PARTS_MAX);
      Logg("import", line);
      fullLogged = true;
    }
    return -1;
  }
  Part p;
  snprintf(p.text, sizeof p.text, "%s", text ? text : "");
  p.chosen = 0;
  parts.push_back(p);
  return (int)parts.size();
}

const char* const kImportForms =
    "Reads .3d .3ds .asc .blend .dae .erl .fbx (binary or text) .gltf (with its .bin) .md2 .md3 .mesh .obj .pcb "
    ".ply (binary little-endian) .qel .x (text) .xml .xyzuv; not .glb, nor ASCII or big-endian .ply.";

namespace {

void ShowError(const char* text) {
  if (ImportErrorHook)
    ImportErrorHook(text);
  else
    Logg("import", text);
}

// ---- Registered readers ----

struct Reader {
  char extension[16];
  ModelReaderFunction read;
  ModelReaderKind kind;
  int xmlKind;
};
enum { READERS_MAX = 32 };
Reader readers[READERS_MAX];
int nReaders = 0;

// The extensions read here; the readers of the others register.
const char* const kBuiltIn[] = {"ERL", "3DS", "MD3", "MD2", "3D", "X", "OBJ", "XYZUV", "QEL", "ASC"};
// Extensions known without a reader of their own until one registers.
const char* const kAwaiting[] = {"GLTF", "BLEND", "FBX", "PCB", "XML", "DAE", "MESH", "PLY"};

template <size_t N>
bool Listed(const char* const (&names)[N], const char* ext) {
  for (const char* n : names)
    if (!strcmp(n, ext)) return true;
  return false;
}

// The library's own readers, registered once before the first registration or import.
void RegisterOwnReaders() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterFormatReaders();
}

Reader* FindReader(const char* ext) {
  for (int i = 0; i < nReaders; i++)
    if (!strcmp(readers[i].extension, ext)) return &readers[i];
  return nullptr;
}

// ---- Messages of a reader ----

// Counts the messages shown while a reader runs, passing each on, so that a
// reader that failed without a word gets the dispatcher's message.
int readerMessages = 0;
InfoFunction shownBefore = nullptr;
void CountMessage(const char* text) {
  readerMessages++;
  if (shownBefore) shownBefore(text);
}
struct MessageCount {
  MessageCount() {
    readerMessages = 0;
    shownBefore = POK_INFOHook;
    POK_INFOHook = CountMessage;
  }
  ~MessageCount() { POK_INFOHook = shownBefore; }
  MessageCount(const MessageCount&) = delete;
  MessageCount& operator=(const MessageCount&) = delete;
  bool silent() const { return readerMessages == 0; }
};

// ---- Steps of a load ----

char* CopyText(const char* text) {
  const size_t n = strlen(text);
  char* copy = static_cast<char*>(malloc(n + 1));
  if (copy) memcpy(copy, text, n + 1);
  return copy;
}

void EmptyImport() {
  ReleaseImportTrees(&Import);
  Import.Free();
  Loaded = 0;
  Import.render = &Render;
}

// A load that ends in an error: nothing of it stays.
bool Refuse(void (*message)()) {
  if (message) message();
  EmptyImport();
  initLisBox();
  MD2 = f3DS = XML = 0;
  return false;
}

// One entry per mesh of Import with geometry, in map order.
bool ListMeshes() {
  Loaded = 1;
  for (BASIC3D_Mesh* m = Import.meshes.GetFirst(); m; m = Import.meshes.GetNext())
    if (m->object) listbox_addstring(m->name ? m->name : "");
  return true;
}

// The frames of MD2_OBJECT: one entry a key, named by its key-name text.
bool ListFrames() {
  const CObject3D* o = MD2_OBJECT;
  if (o->nKeys < 1 || !o->AnimString) return true;
  // The readers end every key's name with a zero byte inside the text.
  const char* name = o->AnimString;
  for (int k = 0; k < o->nKeys; k++) {
    listbox_addstring(name);
    name += strlen(name) + 1;
  }
  return true;
}

bool LoadAnimated(const char* path, bool md3) {
  if (MD2_OBJECT) DeleteObject(MD2_OBJECT);
  MD2_OBJECT = md3 ? MD3_Load(path, 0.05f) : MD2_Load(path, 0.05f);
  if (!MD2_OBJECT) return Refuse(DialogError);
  MD2 = 1;
  return ListFrames();
}

bool Load3DS(const char* path) {
  f3DS = 1;
  if (!Read3DS(path)) {
    Release3DSObjects();
    return Refuse(DialogError);
  }
  const int materials = nMaterials < READ3DS_MATERIALS ? nMaterials : READ3DS_MATERIALS;
  for (int i = 0; i < materials; i++) {
    if (!Materials[i].name) continue;
    // The texture map's file, which the scene import opens; the material's
    // name only when the map has none.
    const char* file = Materials[i].texture && Materials[i].texture[0] ? Materials[i].texture : Materials[i].name;
    BASIC3D_AddWhiteMaterial(&Import, i, file, 0);
    Import.materials.Current = nullptr;
    Import.textures.Current = nullptr;
  }
  for (int j = 0; j < READ3DS_nObjects && READ3DS_Objects; j++) {
    CObject3D* o = &READ3DS_Objects[j];
    char text[IMPORT_PART_NAME];
    snprintf(text, sizeof text, "Object %d : (%d,%d)", j, o->nVertices, o->nFaces);
    listbox_addstring(text);
    if (o->nFaces < 1) continue;
    BASIC3D_Mesh* mesh = Import.GetMeshByKey(j);
    free(mesh->name);
    mesh->name = CopyText(text);
    mesh->flags = 1;
    if (mesh->object) DeleteObject(mesh->object);
    mesh->object = o->Duplicate2();
    mesh->objectMatrix.Id();
    Loaded = 1;
  }
  Release3DSObjects();
  return true;
}

bool LoadVolume(const char* path) {
  f3DS = 2;
  int resolution = 0;
  CObject3D* o = VolumeReaderHook ? VolumeReaderHook(path, &resolution) : nullptr;
  if (!o) return Refuse(DialogError);
  char text[IMPORT_PART_NAME];
  snprintf(text, sizeof text, "Object ERL(resolution:%d)", resolution);
  listbox_addstring(text);
  BASIC3D_Mesh* mesh = Import.GetMeshByKey(0);
  free(mesh->name);
  mesh->name = CopyText(text);
  mesh->flags = 1;
  if (mesh->object) DeleteObject(mesh->object);
  mesh->object = o;
  mesh->objectMatrix.Id();
  Loaded = 1;
  return true;
}

// A reader of Import that returns whether it read the file.
bool LoadModel(const char* path, const std::string& ext) {
  std::vector<char> name(path, path + strlen(path) + 1);  // for the readers that take a writable path
  MessageCount shown;
  bool ok = false;
  if (ext == "3D") {
    size_t size = 0;
    unsigned char* data = ReadWholeFile(path, &size);
    ok = data && BASIC3D_LoadMemory(&Import, data, size);
    free(data);
  } else if (ext == "X") {
    ok = X_Load(path, &Import);
  } else if (ext == "OBJ") {
    ok = OBJ_Load(path, &Import) != 0;
  } else if (ext == "XYZUV") {
    ok = XYZUV_Load(name.data(), &Import);
  } else if (ext == "QEL") {
    ok = QEL_Load(name.data(), &Import);
  } else if (ext == "ASC") {
    ok = ASC_Load(path, &Import);
  }
  if (!ok) return Refuse(shown.silent() ? DialogError : nullptr);
  return ListMeshes();
}

// The forms of a known extension the readers leave out, each with its message.
void RefuseBinaryGltf() { ShowError("Error: binary glTF (.glb) is not read: save the model as .gltf with its .bin."); }
void RefuseTextPly() { ShowError("Error: File invalid. PLY files are read in binary little-endian form only."); }

// A PLY header of another form than binary little-endian (its first lines).
bool OtherPlyForm(const char* path) {
  FILE* f = OpenRegularFile(path);
  if (!f) return false;
  char head[512];
  const size_t n = fread(head, 1, sizeof head - 1, f);
  fclose(f);
  head[n] = 0;
  const char* format = strstr(head, "\nformat ");
  return format && strncmp(format + 8, "binary_little_endian", 20) != 0;
}

bool LoadRegistered(const char* path, const Reader& r) {
  XML = r.xmlKind;
  const int status = r.read(path, &Import);
  const bool failed = (status & 0xFF) != 0;
  switch (r.kind) {
    case MODEL_READER_PLAIN:
      break;
    case MODEL_READER_WRONG_FORMAT:
      if (failed) return Refuse(DialogErrorFormat);
      break;
    case MODEL_READER_INVALID:
      if (failed) return Refuse(DialogError);
      break;
    case MODEL_READER_FBX:
      if (status == 1) POK_INFO("Multiple roots detected.");
      if (status == 2) POK_INFO("Number of nodes was greater than 128.");
      if (status == 3) POK_INFO("Number of nodes was greater than 128 and Multiple roots detected.");
      if (status < 0 || status > 4) return Refuse(DialogError);  // 4: no mesh, no notice
      break;
  }
  return ListMeshes();
}

}  // namespace

bool PreLoadImport(const char* path) {
  RegisterOwnReaders();
  initLisBox();
  f3DS = MD2 = XML = 0;
  // Whatever an earlier load or a failed reader left goes first.
  EmptyImport();
  if (!path) return Refuse(DialogError);
  const char* e = getExt(path);
  const std::string ext = e ? e : "";
  const Reader* registered = Listed(kBuiltIn, ext.c_str()) ? nullptr : FindReader(ext.c_str());

  if (!registered && !Listed(kBuiltIn, ext.c_str())) {
    if (ext == "GLB") return Refuse(RefuseBinaryGltf);
    if (Listed(kAwaiting, ext.c_str())) return Refuse(DialogErrorFormat);
    // Nothing reads it: an empty model.
    Loaded = 1;
    return true;
  }
  if (!fexistcase(path)) return Refuse(DialogError);

  if (ext == "PLY" && OtherPlyForm(path)) return Refuse(RefuseTextPly);
  if (registered) return LoadRegistered(path, *registered);
  if (ext == "ERL") return LoadVolume(path);
  if (ext == "3DS") return Load3DS(path);
  if (ext == "MD3" || ext == "MD2") return LoadAnimated(path, ext == "MD3");
  return LoadModel(path, ext);
}

bool RegisterModelReader(const char* extension, ModelReaderFunction read, ModelReaderKind kind, int xmlKind) {
  RegisterOwnReaders();  // first, so that a host's reader replaces ours and not the other way round
  if (!extension || !extension[0] || strlen(extension) >= sizeof readers[0].extension) return false;
  if (Listed(kBuiltIn, extension)) return false;
  for (const char* c = extension; *c; c++)
    if (*c >= 'a' && *c <= 'z') return false;
  Reader* r = FindReader(extension);
  if (!read) {
    if (r) *r = readers[--nReaders];
    return true;
  }
  if (!r) {
    if (nReaders >= READERS_MAX) return false;
    r = &readers[nReaders++];
    snprintf(r->extension, sizeof r->extension, "%s", extension);
  }
  r->read = read;
  r->kind = kind;
  r->xmlKind = xmlKind;
  return true;
}

void DialogError() { ShowError("Error: File invalid."); }
void DialogErrorFormat() { ShowError("Error: File is in wrong format."); }

int fexistcase(const char* path) {
  FILE* f = OpenRegularFile(path);
  if (!f) return 0;
  fclose(f);
  return 1;
}

long UPCASEFEX(char* text) {
  if (!text) return 0;
  long n = 0;
  for (; text[n]; n++)
    if (text[n] >= 'a' && text[n] <= 'z') text[n] = (char)(text[n] - 'a' + 'A');
  return n;
}

int isDirCase(const struct dirent* entry) {
  struct stat st;
  if (!entry || stat(entry->d_name, &st) != 0) return -1;
  return S_ISDIR(st.st_mode) ? 1 : 0;
}

void ReleaseImportTrees(BASIC3D* model) {
  if (!model) return;
  for (CMapElement<int, BASIC3D_Mesh>* e = model->meshes.First; e; e = e->next) {
    CTree* tree = e->value.tree;
    if (!tree) continue;
    for (CMapElement<int, BASIC3D_Mesh>* f = e; f; f = f->next)
      if (f->value.tree == tree) f->value.tree = nullptr;
    DeleteTree(tree);
  }
}
