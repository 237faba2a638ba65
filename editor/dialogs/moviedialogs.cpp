// The movie assembly and video export dialogs: the picture list, its order and
// the movie file it becomes; the recording target of the animation.
#include "editor/dialogs/moviedialogs.h"

#include <errno.h>     // Required for: errno, EEXIST
#include <stdint.h>    // Required for: uint32_t
#include <stdio.h>     // Required for: snprintf(), fwrite()
#include <stdlib.h>    // Required for: free()
#include <string.h>    // Required for: strchr(), strcmp(), strlen()
#include <sys/stat.h>  // Required for: mkdir(), stat()

#include <string>

#include "editor/dialogs/controller.h"
#include "editor/dialogs/preview.h"  // Required for: RefusedPng()
#include "editor/dialogs/registry.h"
#include "editor/state/capture.h"      // Required for: export_as_sequence
#include "editor/state/extra_files.h"  // Required for: export_file_format
#include "foundation/globals.h"        // Required for: ExecutablePath, current_path, command_act, command_str
#include "foundation/hostwindows.h"    // Required for: POK_INFO()
#include "image/imagedata.h"           // Required for: IMAGE_DATAS, CFileReplace
#include "image/jpeg2000.h"            // Required for: WRITE_JPEG2000()
#include "platform/kit/window.h"       // Required for: CloseWindow()
#include "render/imagefiles.h"         // Required for: READ_IMAGESTRICT(), FileExtension()
#include "scene/sceneio.h"             // Required for: TRUNK()

CList<PIC> AnimMovie;

namespace {

enum { MOVIE_FRAME_QUALITY = 10, MOVIE_PATH_SIZE = 1024, EXPORT_MOVIE = 17, DEFERRED_EXPORT = 47 };

const char kFileProblem[] = "Problem accessing file.";
const char kSizeProblem[] = "Images must be the same size.";

// Copies text into a fixed buffer only when it fits whole.
bool CopyWhole(char* out, size_t size, const char* text) {
  const size_t n = strlen(text);
  if (n >= size) return false;
  memcpy(out, text, n + 1);
  return true;
}

bool WriteInt32(FILE* f, uint32_t u) {
  const unsigned char b[4] = {(unsigned char)u, (unsigned char)(u >> 8), (unsigned char)(u >> 16),
                              (unsigned char)(u >> 24)};
  return fwrite(b, 1, 4, f) == 4;
}

// A picture of the list, decoded; false when it gives no pixels.
bool ReadPicture(const char* path, IMAGE_DATAS* image) {
  *image = IMAGE_DATAS{};
  if (!READ_IMAGESTRICT(path, image, 0) || !image->data || image->width < 1 || image->height < 1 ||
      RefusedPng(path, image)) {
    free(image->data);
    *image = IMAGE_DATAS{};
    return false;
  }
  return true;
}

// The folder that holds path, made (0700) when missing; false when it cannot be.
bool MakeParentFolder(const char* path) {
  std::string folder(path);
  const size_t slash = folder.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return true;
  folder.resize(slash);
  struct stat st;
  if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

bool MOVAddFILE(const char* path) {
  if (!path || strlen(path) >= sizeof(PIC::path)) return false;
  const char* name = TRUNK(path);
  for (CElement<PIC>* e = AnimMovie.First; e; e = e->next)
    if (!strcmp(e->data.name, name)) return false;
  PIC* pic = AnimMovie.InsertLast();
  CopyWhole(pic->path, sizeof pic->path, path);
  CopyWhole(pic->name, sizeof pic->name, name);
  return true;
}

int Superior(const char* a, const char* b) {
  for (; *a && *b; a++, b++) {
    const signed char x = (signed char)*a, y = (signed char)*b;
    if (x < y) return -1;
    if (x > y) return 1;
  }
  return 0;
}

void SortAnimMovie() {
  for (CElement<PIC>* i = AnimMovie.First; i; i = i->next)
    for (CElement<PIC>* j = i->next; j; j = j->next)
      if (Superior(j->data.name, i->data.name) < 0) {
        const PIC t = i->data;
        i->data = j->data;
        j->data = t;
      }
}

bool MovieFilePath(const char* name, char* out, int size) {
  if (!name || !name[0] || !out || size < 1) return false;
  const char* format = strchr(name, '.') ? "%s/Movies/%s" : "%s/Movies/%s.movie";
  const int n = snprintf(out, (size_t)size, format, ExecutablePath, name);
  if (n < 0 || n >= size) {
    out[0] = 0;
    return false;
  }
  return true;
}

MovieWriteResult WriteMovieFile(const char* path) {
  if (!path || !path[0] || strlen(path) >= MOVIE_PATH_SIZE) return MOVIE_FILE_PROBLEM;
  const int n = AnimMovie.Count();
  // Every picture is read first: one that does not decode, or of another
  // size than the one before it, stops the writing before the file exists.
  int width = 0, height = 0;
  for (CElement<PIC>* e = AnimMovie.First; e; e = e->next) {
    IMAGE_DATAS image;
    if (!ReadPicture(e->data.path, &image)) return MOVIE_FILE_PROBLEM;
    const bool same = e == AnimMovie.First || (image.width == width && image.height == height);
    width = image.width;
    height = image.height;
    free(image.data);
    if (!same) return MOVIE_SIZE_MISMATCH;
  }
  if (!MakeParentFolder(path)) return MOVIE_FILE_PROBLEM;
  CFileReplace file;
  if (!file.Begin(path) || fwrite("MOVIE", 1, 5, file.File()) != 5 || !WriteInt32(file.File(), (uint32_t)n)) {
    file.Abort();
    return MOVIE_FILE_PROBLEM;
  }
  for (CElement<PIC>* e = AnimMovie.First; e; e = e->next) {
    IMAGE_DATAS image;
    // A picture changed on disk since the first reading is not written.
    if (!ReadPicture(e->data.path, &image)) {
      file.Abort();
      return MOVIE_FILE_PROBLEM;
    }
    const bool ok =
        image.width == width && image.height == height && WRITE_JPEG2000(file.File(), &image, MOVIE_FRAME_QUALITY) == 0;
    free(image.data);
    if (!ok) {
      file.Abort();
      return MOVIE_FILE_PROBLEM;
    }
  }
  return file.Commit() ? MOVIE_WRITTEN : MOVIE_FILE_PROBLEM;
}

// ---- AppMovie ----

namespace {

int MovieRowCount(void*, const kit::TableView*) { return AnimMovie.Count(); }

const char* MovieRowText(void*, const kit::TableView*, int row) {
  if (row < 0 || row >= AnimMovie.Count()) return "";
  return AnimMovie[row]->name;
}

void MovieFileStep(void* owner, const char*) { ((AppMovie*)owner)->reloadTable(); }

}  // namespace

void AppMovie::reloadTable() {
  if (table) table->ReloadData();
}

void AppMovie::awakeFromNib() {
  browsing.Awake(this, BROWSE_LOAD, current_path);
  browsing.fileStep = MovieFileStep;
  if (browsing._browser) browsing._browser->multipleSelection = true;
  SetUpChosenFilesTable(table, this, MovieRowCount, MovieRowText);
  reloadTable();
}

void AppMovie::reload() {
  browsing.reload();
  reloadTable();
}

void AppMovie::_browserDoubleClick() { browsing.BrowserDoubleClick(); }

void AppMovie::_pathControlDoubleClick() { browsing.PathControlDoubleClick(); }

void AppMovie::doAdd() {
  for (const std::string& path : browsing.SelectedPaths())
    if (path.find('.') != std::string::npos) MOVAddFILE(path.c_str());
  SortAnimMovie();
  reloadTable();
}

void AppMovie::doSub() {
  if (table) {
    int row = 0;
    for (CElement<PIC>* e = AnimMovie.First; e; row++) {
      CElement<PIC>* next = e->next;
      if (table->IsRowSelected(row)) AnimMovie.DelEl(e);
      e = next;
    }
    table->selectedRows.clear();
    table->selectedRow = -1;
  }
  reloadTable();
}

void AppMovie::doOk() {
  char path[MOVIE_PATH_SIZE];
  if (!MovieFilePath(FileMovie ? FileMovie->value : "", path, sizeof path)) {
    POK_INFO(kFileProblem);
    return;
  }
  switch (WriteMovieFile(path)) {
    case MOVIE_FILE_PROBLEM:
      // Stays open: the name or the list can be mended.
      POK_INFO(kFileProblem);
      return;
    case MOVIE_SIZE_MISMATCH:
      POK_INFO(kSizeProblem);
      break;
    case MOVIE_WRITTEN:
      break;
  }
  browsing.Cancel();
}

void AppMovie::doForget() { browsing.Cancel(); }

// ---- AppVideo ----

void AppVideo::awakeFromNib() {
  // Save style with no expected extension: any double-clicked file fills
  // FileName.
  browsing.Awake(this, BROWSE_SAVE, current_path);
  if (browsing.FileName) browsing.FileName->SetString("");
  if (seq) seq->state = 0;
}

void AppVideo::_browserDoubleClickS() { browsing.BrowserDoubleClickS(); }

void AppVideo::_pathControlDoubleClickS() { browsing.PathControlDoubleClick(); }

void AppVideo::doParam1() {
  export_as_sequence = 1 - export_as_sequence;
  if (seq) seq->state = export_as_sequence;
}

void AppVideo::doSave() {
  const char* target = browsing.FileName ? browsing.FileName->value : "";
  // No recording into an empty path: the dialog stays open.
  if (!target[0]) return;
  if (!PathFitsCommand(target)) return;
  CopyWhole(command_str, sizeof command_str, target);
  command_act = DEFERRED_EXPORT;
  export_file_format = EXPORT_MOVIE;
  dialogs::CloseDialog(window);
}

void AppVideo::doForget() { browsing.Cancel(); }

// ---- Registration ----

namespace {

using dialogs::Connect;
using dialogs::FindAction;
using dialogs::NamedAction;

bool MovieOutlet(void* p, const char* o, void* object) {
  AppMovie* c = (AppMovie*)p;
  if (!strcmp(o, "window")) {
    c->window = (kit::DialogWindow*)object;
    return c->browsing.Connect(o, object);
  }
  // The buttons carry their action's name in the interface file.
  return c->browsing.Connect(o, object) || Connect(o, "table", &c->table, object) ||
         Connect(o, "FileMovie", &c->FileMovie, object) || Connect(o, "ok", &c->ok, object) ||
         Connect(o, "doOk", &c->ok, object) || Connect(o, "forget", &c->forget, object) ||
         Connect(o, "doForget", &c->forget, object) || Connect(o, "add", &c->add, object) ||
         Connect(o, "doAdd", &c->add, object) || Connect(o, "sub", &c->sub, object) ||
         Connect(o, "doSub", &c->sub, object);
}

bool VideoOutlet(void* p, const char* o, void* object) {
  AppVideo* c = (AppVideo*)p;
  if (!strcmp(o, "window")) {
    c->window = (kit::DialogWindow*)object;
    return c->browsing.Connect(o, object);
  }
  return c->browsing.Connect(o, object) || Connect(o, "seq", &c->seq, object);
}

#define MOVIE_ACTION(method) [](void* t, kit::Control*) { ((AppMovie*)t)->method(); }
const NamedAction kMovieActions[] = {
    {"reload", MOVIE_ACTION(reload)},
    {"_browserDoubleClick:", MOVIE_ACTION(_browserDoubleClick)},
    {"_pathControlDoubleClick:", MOVIE_ACTION(_pathControlDoubleClick)},
    {"doAdd:", MOVIE_ACTION(doAdd)},
    {"doSub:", MOVIE_ACTION(doSub)},
    {"doOk:", MOVIE_ACTION(doOk)},
    {"doForget:", MOVIE_ACTION(doForget)},
};
#undef MOVIE_ACTION

#define VIDEO_ACTION(method) [](void* t, kit::Control*) { ((AppVideo*)t)->method(); }
const NamedAction kVideoActions[] = {
    {"_browserDoubleClickS:", VIDEO_ACTION(_browserDoubleClickS)},
    {"_pathControlDoubleClickS:", VIDEO_ACTION(_pathControlDoubleClickS)},
    {"doParam1:", VIDEO_ACTION(doParam1)},
    {"doSave:", VIDEO_ACTION(doSave)},
    {"doForget:", VIDEO_ACTION(doForget)},
};
#undef VIDEO_ACTION

kit::ActionFunction MovieAction(const char* name) { return FindAction(kMovieActions, name); }
kit::ActionFunction VideoAction(const char* name) { return FindAction(kVideoActions, name); }

}  // namespace

void RegisterMovieDialogs() {
  dialogs::Register<AppMovie>("AppMovie", MovieOutlet, MovieAction, [](void* t) { ((AppMovie*)t)->awakeFromNib(); });
  dialogs::Register<AppVideo>("AppVideo", VideoOutlet, VideoAction, [](void* t) { ((AppVideo*)t)->awakeFromNib(); });
}
