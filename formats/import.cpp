// Model import, before any model reader exists: the import list and the
// calls that would read and import a file.
#include "formats/import.h"

#include <stdio.h>  // Required for: snprintf()

#include <vector>

#include "foundation/hostwindows.h"  // Required for: POK_INFO

char filename_import[1024] = "";
int PRESERVE_TEXTURE_INDEX = 0;
int IMPORT_TEXTURES = 0;
int IMPORT_MERGEALL = 0;
int IMPORT_TO_ADDED = 0;
unsigned char TRANSLATE_OBJ = 0;
int PreLoadImportCalls = 0, ImportSubClassFileCalls = 0, ImportBankSubClassFileCalls = 0;

namespace {

struct Part {
  char name[IMPORT_PART_NAME];
  int chosen;
};
std::vector<Part> parts;

const char kNotAvailable[] = "Import is not available in this build.";

}  // namespace

int getNumberSub() { return (int)parts.size(); }

const char* getSubStringAt(int index) {
  if (index < 0 || index >= (int)parts.size()) return "";
  return parts[(size_t)index].name;
}

void selectSub(int index, int flag) {
  if (index < 0 || index >= (int)parts.size()) return;
  parts[(size_t)index].chosen = flag ? 1 : 0;
}

int isSubSelected(int index) {
  if (index < 0 || index >= (int)parts.size()) return 0;
  return parts[(size_t)index].chosen;
}

void ClearImportList() { parts.clear(); }

bool AddImportPart(const char* name) {
  if (parts.size() >= IMPORT_PARTS_MAX) return false;
  Part p;
  snprintf(p.name, sizeof p.name, "%s", name ? name : "");
  p.chosen = 0;
  parts.push_back(p);
  return true;
}

int PreLoadImport(const char*) {
  PreLoadImportCalls++;
  parts.clear();
  POK_INFO(kNotAvailable);
  return 0;
}

int ImportSubClassFile(const char*) {
  ImportSubClassFileCalls++;
  POK_INFO(kNotAvailable);
  return 0;
}

int ImportBankSubClassFile(const char*) {
  ImportBankSubClassFileCalls++;
  POK_INFO(kNotAvailable);
  return 0;
}
