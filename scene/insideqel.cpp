// Stored-files dialog: the table's rows and the actions of its buttons over the
// editor scene's stored files.
#include "scene/insideqel.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/globals.h"  // Required for: current_path
#include "image/imagedata.h"     // Required for: CFileReplace
#include "scene/editorhooks.h"   // Required for: POK_INFO
#include "scene/qel.h"
#include "scene/savestate.h"     // Required for: tmp_current_path, urlstart, ViewFocusC
#include "scene/sceneio.h"       // Required for: SceneStoredNameValid

CList<IQELEntry> FilesIQEL;
int nbfileqel = 0;

namespace {

const char* BaseOf(const char* name) {
  const char* base = name;
  for (const char* p = name; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

bool Selected(const int* rows, int count, int row) {
  for (int k = 0; k < count; ++k)
    if (rows[k] == row) return true;
  return false;
}

// current_path/base of a record whose base name may be written or read there.
bool DiskName(const QELFile& f, char* out, size_t size) {
  const char* base = BaseOf(f.name);
  if (!SceneStoredNameValid(base)) return false;
  return CurrentFolderFile(base, out, size);
}

bool WriteWhole(const char* path, const unsigned char* data, int size) {
  CFileReplace out;
  if (!out.Begin(path)) return false;
  if (size > 0 && fwrite(data, 1, (size_t)size, out.File()) != (size_t)size) {
    out.Abort();
    return false;
  }
  return out.Commit();
}

}  // namespace

int IQELadd(const char* name) {
  if (!name) name = "";
  IQELEntry row;
  snprintf(row.name, sizeof row.name, "%s", name);
  snprintf(row.base, sizeof row.base, "%s", BaseOf(name));
  for (CElement<IQELEntry>* e = FilesIQEL.First; e; e = e->next)
    if (strcmp(e->data.base, row.base) == 0) return 1;
  FilesIQEL.Add(row);
  return 0;
}

void ReloadIQEL() {
  FilesIQEL.Free();
  for (CElement<QELFile>* e = Scene.InsideFiles.First; e; e = e->next) IQELadd(e->data.name);
}

int InsideQELRows() { return FilesIQEL.Count(); }

const char* InsideQELRowText(int row) {
  if (row < 0 || row >= FilesIQEL.Count()) return "";
  return FilesIQEL[row]->base;
}

void InsideQELOpen() {
  snprintf(urlstart, sizeof urlstart, "%s", current_path);
  snprintf(tmp_current_path, sizeof tmp_current_path, "%s", current_path);
  InsideQELReload();
}

void InsideQELReload() {
  ReloadIQEL();
  nbfileqel = Scene.InsideFiles.Count();
}

void InsideQELAdd(const char* const* paths, int count) {
  bool refused = false;
  for (int k = 0; k < count; ++k)
    if (paths[k] && strchr(paths[k], '.') && !AddFILE(paths[k])) refused = true;
  ReloadIQEL();
  if (refused) POK_INFO("Some files are already in the list.");
}

void InsideQELSub(const int* rows, int count) {
  CList<QELFile>& list = Scene.InsideFiles;
  int row = 0;
  for (QELFile* f = list.GetFirst(); f; ++row) {
    if (!Selected(rows, count, row)) {
      f = list.GetNext();
      continue;
    }
    f->name[0] = 0;
    free(f->data);
    f->data = nullptr;
    f = list.DeleteAndGetNext();
  }
  ReloadIQEL();
}

int InsideQELDump() {
  int written = 0;
  char path[2 * VELMORA_PATH_SIZE + 2];
  for (CElement<QELFile>* e = Scene.InsideFiles.First; e; e = e->next)
    if (DiskName(e->data, path, sizeof path) && WriteWhole(path, e->data.data, e->data.size)) ++written;
  char message[64];
  snprintf(message, sizeof message, "%d files dumped.", written);
  POK_INFO(message);
  return written;
}

int InsideQELUpdate(const int* rows, int count) {
  int selected = 0, updated = 0, row = 0;
  char path[2 * VELMORA_PATH_SIZE + 2];
  for (CElement<QELFile>* e = Scene.InsideFiles.First; e; e = e->next, ++row) {
    if (!Selected(rows, count, row)) continue;
    ++selected;
    if (DiskName(e->data, path, sizeof path) && e->data.loadfromdisk(path)) ++updated;
  }
  if (selected == 0) {
    POK_INFO("You must selected Files.");
    return 0;
  }
  char message[64];
  snprintf(message, sizeof message, "%d files of %d updated.", updated, selected);
  POK_INFO(message);
  return updated;
}

void InsideQELClose() {
  snprintf(current_path, sizeof current_path, "%s", tmp_current_path);
  ViewFocusC();
}
