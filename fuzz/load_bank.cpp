// Fuzzes the bank object reader (LoadBank) and the bank list reader
// (loadBankFolder): the bytes become "bank0.tmp" and "Banks/banklist.txt" of
// a data folder. A loaded object must hold corners inside its vertices, and
// saving it must give a file that reads back with the same counts; every bank
// path must fit, and no name keeps a "." or a blank.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "editor/state/banks.h"
#include "editor/tabs/banks.h"
#include "foundation/globals.h"  // Required for: ExecutablePath
#include "mesh/object/object3d.h"
#include "scratch_folder.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

const std::string& Folder() {
  static const std::string folder = [] {
    std::string name = scratch::MakeFolder("velmora_fuzz_bank_");
    mkdir((name + "/Banks").c_str(), 0755);
    return name;
  }();
  return folder;
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = fopen(path.c_str(), "wb");
  Check(f != nullptr);
  if (size) fwrite(data, 1, size, f);
  fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = Folder();
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", folder.c_str());
  Write(folder + "/bank0.tmp", data, size);
  CObject3D* o = LoadBank(0);
  if (o) {
    for (int f = 0; f < o->nFaces; ++f) {
      const CFace& c = o->Faces[f];
      Check(c.v0 >= 0 && c.v0 < o->nVertices && c.v1 >= 0 && c.v1 < o->nVertices && c.v2 >= 0 &&
            c.v2 < o->nVertices);
    }
    Bank_Object[1] = o;
    SaveBank(1);
    CObject3D* back = LoadBank(1);
    Check(back != nullptr);
    Check(back->nVertices == o->nVertices && back->nFaces == o->nFaces && back->nKeys == o->nKeys);
    back->Free();
    delete back;
    Bank_Object[1] = nullptr;
    o->Free();
    delete o;
  }
  Write(folder + "/Banks/banklist.txt", data, size);
  loadBankFolder();
  Check(BankFolderIndex == (BankFolder.empty() ? -1 : 0));
  for (BANK* b : BankFolder) {
    Check(strlen(b->path) < sizeof b->path && strlen(b->name) < sizeof b->name);
    Check(b->path[0] != 0 && strchr(b->name, '.') == nullptr && strchr(b->name, ' ') == nullptr);
  }
  freeBankFolder();
  return 0;
}
