// Model import and bank lines: IMPORT3D and LOADBANK, which read model files,
// and GETBANK, which copies the current object into a bank slot.
#include <fcntl.h>   // Required for: open()
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strncmp(), strstr()
#include <unistd.h>  // Required for: close()

#include <string>

#include "editor/state/banks.h"  // Required for: Bank_Object, BANK_SLOTS
#include "editor/textcommands/importstate.h"
#include "editor/textcommands/lines.h"
#include "editor/textcommands/linerun.h"  // Required for: CommandLineFromSceneScript()
#include "formats/basic3d.h"
#include "formats/import.h"  // Required for: Import, PreLoadImport()
#include "formats/importmedia.h"  // Required for: ImportMediaFolder()
#include "foundation/globals.h"  // Required for: TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK
#include "foundation/regularfile.h"  // Required for: SetRegularFileGate()
#include "foundation/scriptfiles.h"  // Required for: ScriptFilesOpenRead(), ScriptFilesRootText()
#include "foundation/text.h"        // Required for: str_return_parentheses()
#include "platform/kit/log.h"       // Required for: kit::LogLine()
#include "mesh/builder/builder.h"   // Required for: CGenerator, DeleteGenerator()
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

CGenerator* GT = nullptr;
int import3d_mergeall = 0;
int import3d_added = 0;
int load_bank_number = 0;
char load_bank_name[512] = {};
int load_bank_top = 0;

namespace {

enum { BUILDER_VERTICES = 150000, BUILDER_FACES = 50000 };

// What runs between an OPEN line and its CLOSE line: the model file is read
// into Import by the import dispatcher (every format it reads) and the lines
// take its meshes by name.
enum Run { NONE, IMPORT, BANK_LOAD };
Run running = NONE;

// The running import or bank load ends: its builder and its model released.
void EndRun() {
  DeleteGenerator(GT);
  GT = nullptr;
  if (running != NONE) {
    Import.UndoStuffs();
    ReleaseImportTrees(&Import);
    Import.Free();
  }
  running = NONE;
}

// A scene script's model name as the path check lets it through: the file
// under the scripts' current folder (or a root's absolute text) as a path the
// readers open; false when the check refuses it (its log line written).
bool SceneScriptModelPath(const char* name, std::string* path) {
  long long size = 0;
  const int fd = ScriptFilesOpenRead("GenScriptDo", SCRIPT_FILES_CURRENT, name, &size);
  if (fd < 0) return false;
  close(fd);
  std::string n = name;
  for (char& c : n)
    if (c == '\\') c = '/';
  if (n[0] == '/') {
    *path = n;
    return true;
  }
  char root[4096];
  ScriptFilesRootText(SCRIPT_FILES_CURRENT, root, sizeof root);
  if (!root[0]) return false;
  *path = std::string(root) + "/" + n;
  return true;
}

// The gate of a scene script's model reads: the import's own files (a converted
// copy, pictures kept from the model) as they are, every other file through the
// path check.
bool UnderOwnFolder(const char* path, std::string folder) {
  if (folder.empty()) return false;
  if (folder.back() != '/') folder += '/';
  return strncmp(path, folder.c_str(), folder.size()) == 0 && !strstr(path, "/../");
}

int SceneScriptOpen(const char* path) {
  if (UnderOwnFolder(path, TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK) || UnderOwnFolder(path, ImportMediaFolder()))
    return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  long long size = 0;
  return ScriptFilesOpenRead("GenScriptDo", SCRIPT_FILES_CURRENT, path, &size);
}

// The file inside the parentheses of `word` read and prepared as the import
// dialog's import prepares it; false when it cannot be read.
bool OpenModel(const char* word, Run run) {
  EndRun();
  const char* name = str_return_parentheses(word);
  if (!name || !*name) return false;
  std::string checked;
  if (CommandLineFromSceneScript()) {
    if (!SceneScriptModelPath(name, &checked)) return false;
    name = checked.c_str();
  }
  const char* path = name;
  // A scene script's model and the files it names beside it (materials,
  // buffers) are read from what the path check opened, when they are read.
  const RegularFileGate before = CommandLineFromSceneScript() ? SetRegularFileGate(SceneScriptOpen) : nullptr;
  const bool read = PreLoadImport(path);
  if (read) {
    Import.SetFlag(2, 0);
    Import.SetFlag(0, 0);
    Import.DoStuffs(0, nullptr);
  }
  if (CommandLineFromSceneScript()) SetRegularFileGate(before);
  if (!read) return false;
  Import.ComputeFrame(-1, 0.0f);
  GT = NewGenerator(BUILDER_VERTICES, BUILDER_FACES);
  running = run;
  return true;
}

// The object of the mesh named inside the parentheses of `word`, placed by the
// mesh's matrix, normals recomputed; null when the model has none.
CObject3D* TakeMesh(const char* word) {
  const char* name = str_return_parentheses(word);
  BASIC3D_Mesh* mesh = name ? Import.GetMesh(name) : nullptr;
  if (!mesh || !mesh->object) return nullptr;
  CObject3D* o = mesh->object;
  CMatrix id;
  id.Id();
  o->Apply(mesh->objectMatrix, id);
  o->CalculateNormals(-1);
  return o;
}

// The merged object of the running import goes to the table the import chose.
void StoreMerged(QEL* scene) {
  CObject3D* o = GT ? GT->pResObjet() : nullptr;
  if (!o) return;
  const bool added = import3d_added == 1;
  if (added ? !AddedRoom(scene) : !WorldRoom(scene)) {
    DeleteObject(o);
    return;
  }
  ResetWO(o);
  o->Rot = CVector{0, 0, 0};
  o->Status = 0;
  if (added) {
    const int f = scene->Focus;
    DropKeys(o);
    o->Coo = f >= 0 && f < scene->nbWorld && scene->World[f] ? scene->World[f]->Coo : CVector{0, 0, 0};
    scene->Added[scene->nbAdded++] = o;
  } else {
    o->Coo = CVector{0, 0, 0};
    scene->FocusOld = scene->Focus;
    scene->Focus = scene->nbWorld;
    scene->World[scene->nbWorld++] = o;
  }
}

// One mesh of the running import as its own object: an added object named by
// its index at the selected world object, or a world object named after the
// mesh at its geometric centre plus the selected world object's position.
void StoreOne(QEL* scene, CObject3D* source, const char* meshName) {
  const bool added = import3d_added == 1;
  if (added ? !AddedRoom(scene) : !WorldRoom(scene)) return;
  CObject3D* d = source->Duplicate2();
  if (!d) return;
  ResetWO(d);
  d->Rot = CVector{0, 0, 0};
  d->Status = 0;
  const int f = scene->Focus;
  const bool selected = f >= 0 && f < scene->nbWorld && scene->World[f];
  if (added) {
    const int n = scene->nbAdded;
    snprintf(d->Name, sizeof d->Name, "WOA %d", n);
    DropKeys(d);
    d->Coo = selected ? scene->World[f]->Coo : CVector{0, 0, 0};
    scene->Added[scene->nbAdded++] = d;
    return;
  }
  snprintf(d->Name, sizeof d->Name, "%s", meshName);
  CVector base{0, 0, 0};
  if (f < 0 || scene->nbWorld <= 0)
    scene->Focus = 0;
  else if (selected)
    base = scene->World[f]->Coo;
  d->Coo = d->Center() + base;
  d->Centered();
  scene->World[scene->nbWorld++] = d;
}

// The bank load's result replaces its slot, centred and, with TOP, on y = 0.
void StoreBank() {
  CObject3D* o = GT ? GT->pResObjet() : nullptr;
  if (!o) return;
  const int n = load_bank_number;
  DeleteObject(Bank_Object[n]);
  Bank_Object[n] = o;
  o->Centered();
  if (load_bank_top == 1) {
    float m = 10000;
    for (int i = 0; i < o->nVertices; ++i)
      if (o->Vertices[i].Stok.y < m) m = o->Vertices[i].Stok.y;
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok.y -= m;
  }
}

int Import3D(const LineWords& w, QEL* scene) {
  if (w.Is(1, "OPEN")) {
    import3d_mergeall = import3d_added = 0;
    OpenModel(w[2], IMPORT);
    return 1;
  }
  if (w.Is(1, "SET")) {
    if (running != IMPORT) return 1;
    if (w.Is(2, "MERGE")) import3d_mergeall = 1;
    if (w.Is(2, "TO")) import3d_added = 1;
    return 1;
  }
  if (w.Is(1, "GET")) {
    if (running != IMPORT) return 1;
    CObject3D* o = TakeMesh(w[2]);
    if (!o) return 1;
    for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nT = o->Faces[i].nT2 = 0;
    if (import3d_mergeall == 1)
      GT->Add(o);
    else
      StoreOne(scene, o, str_return_parentheses(w[2]));
    return 1;
  }
  if (w.Is(1, "CLOSE")) {
    if (running != IMPORT) return 1;
    if (import3d_mergeall == 1) StoreMerged(scene);
    EndRun();
    return 1;
  }
  return LINE_GOES_ON;
}

// The bank number of LOADBANK (n) OPEN: inside the parentheses, or the word itself.
bool BankNumber(const char* word, int* n) {
  const char* inside = str_return_parentheses(word);
  if (!inside || !ReadInt(*inside ? inside : word, n)) return false;
  return *n >= 0 && *n < BANK_SLOTS;
}

// Bank slots are the user's (saved at exit): a scene script's line leaves them.
bool BankLineRefused(const char* word) {
  if (!CommandLineFromSceneScript()) return false;
  char line[96];
  snprintf(line, sizeof line, "GenScriptDo: a %s line of a scene script changes no bank slot", word);
  kit::LogLine("script", line);
  return true;
}

int LoadBank(const LineWords& w, QEL*) {
  if (BankLineRefused("LOADBANK")) return 1;
  if (w.Is(2, "OPEN")) {
    int n = -1;
    if (!BankNumber(w[1], &n)) return 1;
    load_bank_top = 0;
    load_bank_number = n;
    const char* name = str_return_parentheses(w[3]);
    snprintf(load_bank_name, sizeof load_bank_name, "%s", name ? name : "");
    OpenModel(w[3], BANK_LOAD);
    return 1;
  }
  if (w.Is(1, "TOP")) {
    load_bank_top = 1;
    return 1;
  }
  if (w.Is(1, "TEX")) return 1;
  if (w.Is(1, "GET")) {
    if (running != BANK_LOAD) return 1;
    if (CObject3D* o = TakeMesh(w[2])) GT->Add(o);
    return 1;
  }
  if (w.Is(1, "CLOSE")) {
    if (running != BANK_LOAD) return 1;
    StoreBank();
    EndRun();
    return 1;
  }
  return LINE_GOES_ON;
}

int GetBank(const LineWords& w, QEL* scene) {
  if (BankLineRefused("GETBANK")) return 1;
  int n = 0;
  ReadInt(w[1], &n);
  if (n < 0 || n >= BANK_SLOTS) return 1;
  CObject3D* o = SelectedObject(scene);
  if (!o) return 1;
  CObject3D* copy = !TOGGLE_ADDED && o->Status != 0 ? o->Inverse2() : o->Duplicate2();
  if (!copy) return 1;
  DeleteObject(Bank_Object[n]);
  Bank_Object[n] = copy;
  copy->Coo = CVector{0, 0, 0};
  copy->Rot = CVector{0, 0, 0};
  return 1;
}

}  // namespace

const CommandRow kImportRows[] = {
    {"IMPORT3D", nullptr, Import3D},
    {"LOADBANK", nullptr, LoadBank},
    {"GETBANK", nullptr, GetBank},
    {nullptr, nullptr, nullptr},
};
