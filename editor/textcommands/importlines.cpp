// Model import and bank lines: IMPORT3D and LOADBANK, which read model files,
// and GETBANK, which copies the current object into a bank slot.
#include "editor/state/banks.h"  // Required for: Bank_Object, BANK_SLOTS
#include "editor/textcommands/importstate.h"
#include "editor/textcommands/lines.h"
#include "foundation/text.h"        // Required for: str_return_parentheses()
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

// What runs between an OPEN line and its CLOSE line. A run starts only once
// its model file is loaded, which the OPEN lines cannot do yet: until then the
// lines of a run find none and do nothing.
enum Run { NONE, IMPORT, BANK_LOAD };
Run running = NONE;

// The running import or bank load ends without storing anything.
void EndRun() {
  DeleteGenerator(GT);
  GT = nullptr;
  running = NONE;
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
    o->nKeys = 0;
    o->Coo = f >= 0 && f < scene->nbWorld && scene->World[f] ? scene->World[f]->Coo : CVector{0, 0, 0};
    scene->Added[scene->nbAdded++] = o;
  } else {
    o->Coo = CVector{0, 0, 0};
    scene->FocusOld = scene->Focus;
    scene->Focus = scene->nbWorld;
    scene->World[scene->nbWorld++] = o;
  }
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
    EndRun();
    // Reading model files is not part of the editor yet.
    return NotAvailable("IMPORT3D");
  }
  if (w.Is(1, "SET")) {
    if (running != IMPORT) return 1;
    if (w.Is(2, "MERGE")) import3d_mergeall = 1;
    if (w.Is(2, "TO")) import3d_added = 1;
    return 1;
  }
  if (w.Is(1, "GET")) {
    if (running != IMPORT) return 1;
    return NotAvailable("IMPORT3D");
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

int LoadBank(const LineWords& w, QEL*) {
  if (w.Is(2, "OPEN")) {
    int n = -1;
    if (!BankNumber(w[1], &n)) return 1;
    EndRun();
    return NotAvailable("LOADBANK");
  }
  if (w.Is(1, "TOP")) {
    load_bank_top = 1;
    return 1;
  }
  if (w.Is(1, "TEX")) return 1;
  if (w.Is(1, "GET")) {
    if (running != BANK_LOAD) return 1;
    return NotAvailable("LOADBANK");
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
