// Model import, first half: the import list and the extension dispatch.
#include "formats/import.h"

#include <stdio.h>   // Required for: snprintf(), fopen()
#include <string.h>  // Required for: strlen()

#include <vector>

#include "formats/basic3d.h"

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

namespace {

struct Part {
  char text[IMPORT_PART_NAME];
  unsigned char chosen;
};
std::vector<Part> parts;

}  // namespace

void initLisBox() { parts.clear(); }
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
  if (parts.size() >= IMPORT_PARTS_MAX) return -1;
  Part p;
  snprintf(p.text, sizeof p.text, "%s", text ? text : "");
  p.chosen = 0;
  parts.push_back(p);
  return (int)parts.size();
}

bool PreLoadImport(const char*) {
  initLisBox();
  return true;
}

namespace {

void ShowError(const char* text) {
  if (ImportErrorHook)
    ImportErrorHook(text);
  else
    fprintf(stderr, "%s\n", text);
}

}  // namespace

void DialogError() { ShowError("Error: File invalid."); }
void DialogErrorFormat() { ShowError("Error: File is in wrong format."); }
