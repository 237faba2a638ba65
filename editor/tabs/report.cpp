// The scene report, the include list with its release copy, and the refresh of
// the stored files linked to files on disk.
#include "editor/tabs/report.h"

#include <stdlib.h>    // Required for: malloc(), free()
#include <string.h>    // Required for: strlen(), strchr(), strstr()
#include <sys/stat.h>  // Required for: stat(), mkdir()
#include <time.h>      // Required for: gmtime(), asctime()

#include "editor/state/folders.h"      // Required for: QEL_FILENAME
#include "editor/tabs/tabsinfo.h"      // Required for: TabsInfo(), TabsCopy()
#include "foundation/globals.h"        // Required for: current_path, ExecutablePath
#include "image/imagedata.h"           // Required for: CFileReplace, ReadWholeFile()
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"  // Required for: CTree
#include "scene/qel.h"
#include "scene/secondaryscene.h"  // Required for: SCENES

char stmpsize[256];

namespace {

const char kProblem[] = "Problem accessing file.";
const char kHashes55[] = "#######################################################\n";
const char kHashes66[] = "##################################################################\n";

char tabsText[256];

// Which of the 448 texture indices the object's faces use.
void UsedTextures(const CObject3D* obj, bool used[SCENE_SLOTS]) {
  memset(used, 0, SCENE_SLOTS * sizeof(bool));
  if (!obj || !obj->Faces) return;
  for (int f = 0; f < obj->nFaces; ++f) {
    const int t = obj->Faces[f].nT;
    if (t >= 0 && t < SCENE_SLOTS) used[t] = true;
  }
}

// One object's line: index, name, padding, counts, `extra`, then its textures.
void ObjectLine(FILE* f, int i, CObject3D* obj, int columns, const char* extra, const char* arrow) {
  bool used[SCENE_SLOTS];
  UsedTextures(obj, used);
  fprintf(f, "\t\t# [%d]\t'%s':%s nv:%d nf:%d nt:%d%s", i, obj->Name, tabs(0, columns, obj->Name), obj->nVertices,
          obj->nFaces, NumberOfTextures(obj), extra);
  fputs(arrow, f);
  for (int t = 0; t < SCENE_SLOTS; ++t)
    if (used[t]) fprintf(f, "%d ", t);
  fputs("]\n", f);
}

// The folder a name of the current folder is read from: current_path, or the
// working folder while it is empty.
bool InCurrentFolder(const char* name, char* out, size_t size) {
  const int n = current_path[0] ? snprintf(out, size, "%s/%s", current_path, name) : snprintf(out, size, "%s", name);
  return n >= 0 && (size_t)n < size;
}

bool ReleaseFile(const char* name, char* out, size_t size) {
  const int n = current_path[0] ? snprintf(out, size, "%s/Release/%s", current_path, name)
                                : snprintf(out, size, "Release/%s", name);
  return n >= 0 && (size_t)n < size;
}

// Copies a plain name of the current folder into Release under `as`.
void CopyToRelease(const char* name, const char* as) {
  if (!PlainFileName(name) || !PlainFileName(as)) return;
  char from[VELMORA_PATH_SIZE + 300], to[VELMORA_PATH_SIZE + 300];
  if (InCurrentFolder(name, from, sizeof from) && ReleaseFile(as, to, sizeof to)) cpyfile(from, to);
}

void WriteFiles(FILE* f, CList<namefileinside>& list, int kind) {
  for (CElement<namefileinside>* e = list.First; e; e = e->next)
    if (e->data.kind == kind) fprintf(f, "\t%s\n", e->data.name);
}

// A name with its backslashes made forward slashes.
const char* Slashed(const char* name, char* out, size_t size) {
  TabsCopy(out, size, name);
  cnvsl(out);
  return out;
}

QEL* SecondaryAt(int j) { return SCENES[j] ? SCENES[j]->scene : nullptr; }

// The disk file of a linked stored file: a plain name in the scene's folder, or
// the copy the editor extracted beside the program under the record's plain
// name. False for any other path.
bool DiskFile(const QELFile& file, const char* folder, char* out, size_t size) {
  int n;
  if (PlainFileName(file.path)) {
    n = snprintf(out, size, "%s%s", folder, file.path);
  } else {
    if (!ExecutablePath[0] || !PlainFileName(file.name)) return false;
    n = snprintf(out, size, "%s/%s", ExecutablePath, file.name);
    if (n < 0 || (size_t)n >= size || strcmp(out, file.path) != 0) return false;
  }
  return n >= 0 && (size_t)n < size;
}

}  // namespace

const char* strsized(double bytes) {
  if (bytes > 1e9)
    snprintf(stmpsize, sizeof stmpsize, "%3.2fGo", bytes / 1073741824.0);
  else if (bytes > 1e6)
    snprintf(stmpsize, sizeof stmpsize, "%3.2fMo", bytes / 1048576.0);
  else
    snprintf(stmpsize, sizeof stmpsize, "%3.2fKo", bytes / 1024.0);
  return stmpsize;
}

double mip(int w, int h) {
  if (w <= 0 && h <= 0) return 0;
  double total = 0;
  for (;;) {
    total += (double)w * (double)h * 4.0;
    if (w <= 1 && h <= 1) break;
    w /= 2;
    h /= 2;
  }
  return total;
}

const char* strsizexy(int w, int h) {
  char image[64], chain[64];
  const double pixels = (double)w * (double)h;
  if (pixels >= 250001)
    snprintf(image, sizeof image, "%3.1fMo", pixels * 4 / 1048576.0);
  else
    snprintf(image, sizeof image, "%3.1fKo", pixels * 4 / 1024.0);
  const double m = mip(w, h);
  if (m > 1e6)
    snprintf(chain, sizeof chain, "%3.1fMo", m / 1048576.0);
  else
    snprintf(chain, sizeof chain, "%3.1fKo", m / 1024.0);
  snprintf(stmpsize, sizeof stmpsize, "%s/%s", image, chain);
  return stmpsize;
}

const char* tabs(int, int n, const char* text) {
  int count = 4 * n - (int)(text ? strlen(text) : 0);
  if (count < 0) count = 0;
  if (count > (int)sizeof tabsText - 1) count = sizeof tabsText - 1;
  memset(tabsText, ' ', count);
  tabsText[count] = 0;
  return tabsText;
}

int NumberOfTextures(CObject3D* obj) {
  bool used[SCENE_SLOTS];
  UsedTextures(obj, used);
  int n = 0;
  for (bool u : used) n += u;
  return n;
}

void LogScene(FILE* f, QEL* q, const char* title) {
  if (!f || !q) return;
  fputs(kHashes55, f);
  fprintf(f, "# File: %s\n", title ? title : "");
  fputs(kHashes55, f);
  fputs("\n", f);

  const int nWorld = q->nbWorld < 0 ? 0 : q->nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : q->nbWorld;
  fprintf(f, "\t# Number of World: %d\n", q->nbWorld);
  for (int i = 0; i < nWorld; ++i) {
    CObject3D* obj = q->World[i];
    if (!obj) continue;
    char extra[64] = "";
    CTree* tree = q->WorldTrees[i];
    if (tree) {
      int nodes = 0;
      tree->GetNbEntries(tree->Root, &nodes);
      snprintf(extra, sizeof extra, ", %d nodes (TREE)", nodes);
    }
    ObjectLine(f, i, obj, 3, extra, "\t\t -> [ ");
  }

  const int nAdded = q->nbAdded < 0 ? 0 : q->nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : q->nbAdded;
  fputs("\n", f);
  fprintf(f, "\t# Number of Added: %d\n", q->nbAdded);
  for (int i = 0; i < nAdded; ++i) {
    CObject3D* obj = q->Added[i];
    if (!obj) continue;
    char extra[64] = "";
    if (obj->child) snprintf(extra, sizeof extra, " LOD: nv:%d nf:%d", obj->child->nVertices, obj->child->nFaces);
    ObjectLine(f, i, obj, 4, extra, "\t -> [ ");
  }

  int used = 0;
  for (int s = 0; s < SCENE_SLOTS; ++s) used += q->Textures[s].Present == 1;
  fputs("\n", f);
  fprintf(f, "\t# Number of Textures: %d\n", used);
  int over1k = 0, over2k = 0, over4k = 0;
  double textureMemory = 0, bumpMemory = 0;
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    const TextureSlot& t = q->Textures[s];
    if (t.Present != 1) continue;
    char tex[128];
    snprintf(tex, sizeof tex, "w:%d h:%d (%s)", t.Width, t.Height, strsizexy(t.Width, t.Height));
    const TextureSlot& b = q->BumpMaps[s];
    if (b.Present == 1) {
      char bump[128];
      snprintf(bump, sizeof bump, "w:%d h:%d (%s)", b.Width, b.Height, strsizexy(b.Width, b.Height));
      fprintf(f, "\t\t# [%d]\ttex-> %s%sbump-> %s\n", s, tex, tabs(0, 9, tex), bump);
      bumpMemory += mip(b.Width, b.Height);
    } else {
      fprintf(f, "\t\t# [%d]\ttex-> %s\n", s, tex);
    }
    if (t.Width >= 1024 || t.Height >= 1024) ++over1k;
    if (t.Width >= 2048 || t.Height >= 2048) ++over2k;
    if (t.Width >= 3072 || t.Height >= 3072) ++over4k;
    textureMemory += mip(t.Width, t.Height);
  }
  fputs("\n", f);
  fprintf(f, "\t# textures : more than 1024 : %d, 2k : %d, 4k : %d\n", over1k, over2k, over4k);
  fprintf(f, "\t# texture memory : %s\n", strsized(textureMemory));
  fprintf(f, "\t# bump memory : %s\n", strsized(bumpMemory));
  fputs("\n", f);
}

// A report beside the scene file (its name and suffix), or the fallback name
// when the scene has none; false, with the message shown, when it cannot be
// created.
static bool BeginReport(CFileReplace& out, const char* suffix, const char* fallback) {
  char path[VELMORA_PATH_SIZE + 16];
  if (QEL_FILENAME[0])
    snprintf(path, sizeof path, "%s%s", QEL_FILENAME, suffix);
  else
    TabsCopy(path, sizeof path, fallback);
  if (path[0] && out.Begin(path)) return true;
  TabsInfo(kProblem);
  return false;
}

void LogScene(const char* fallback) {
  CFileReplace out;
  if (!BeginReport(out, ".txt", fallback)) return;
  LogScene(out.File(), &Scene, QEL_FILENAME);
  for (int j = 0; j < SECONDARY_SCENES; ++j)
    if (QEL* q = SecondaryAt(j)) LogScene(out.File(), q, q->SceneName);
  if (!out.Commit()) TabsInfo(kProblem);
}

int FilesAllFromScript(const char* text, CList<namefileinside>* list, int kind) {
  if (!text || !list) return 0;
  int count = 0;
  const char* run = nullptr;
  for (const char* p = text; *p; ++p) {
    if (*p != '"') continue;
    if (!run) {
      run = p + 1;
      continue;
    }
    const size_t n = (size_t)(p - run);
    if (n >= 2 && n < sizeof(namefileinside::name)) {
      namefileinside entry;
      entry.kind = kind;
      memcpy(entry.name, run, n);
      entry.name[n] = 0;
      char path[VELMORA_PATH_SIZE + 300];
      if (InCurrentFolder(entry.name, path, sizeof path) && QELfexist(path)) {
        list->Add(entry);
        ++count;
      }
    }
    run = nullptr;
  }
  return count;
}

void LogSceneIncludes(const char* fallback, int release) {
  CFileReplace out;
  if (!BeginReport(out, ".files.txt", fallback)) return;
  FILE* f = out.File();
  char name[VELMORA_PATH_SIZE];
  fputs(kHashes66, f);
  fprintf(f, "Main: %s\n", Slashed(QEL_FILENAME, name, sizeof name));

  if (release) {
    char folder[VELMORA_PATH_SIZE + 16];
    if (current_path[0])
      snprintf(folder, sizeof folder, "%s/Release", current_path);
    else
      snprintf(folder, sizeof folder, "Release");
    mkdir(folder, 0700);
    CopyToRelease(getstrfilename(QEL_FILENAME), "gameprod.qel");
  }

  CList<namefileinside> list;
  for (int k = 0; k < 4; ++k)
    if (Scene.ScriptTexts[k]) FilesAllFromScript(Scene.ScriptTexts[k], &list, -1 - k);
  for (int j = 0; j < SECONDARY_SCENES; ++j) {
    QEL* q = SecondaryAt(j);
    if (!q || !q->ScriptTexts[0]) continue;
    FilesAllFromScript(q->ScriptTexts[0], &list, j);
    fprintf(f, "\tSecondary: %s\n", Slashed(q->SceneName, name, sizeof name));
    if (release) {
      const char* part = getstrfilename(q->SceneName);
      CopyToRelease(part, part);
    }
  }
  fputs(kHashes66, f);

  for (int k = 0; k < 4; ++k) {
    fprintf(f, "%s : script %d\n", QEL_FILENAME, k);
    WriteFiles(f, list, -1 - k);
    fputs("\n", f);
  }
  for (int j = 0; j < SECONDARY_SCENES; ++j) {
    QEL* q = SecondaryAt(j);
    if (!q) continue;
    if (q->SceneName[0]) fprintf(f, "%s\n", q->SceneName);
    WriteFiles(f, list, j);
    fputs("\n", f);
  }
  if (release)
    for (CElement<namefileinside>* e = list.First; e; e = e->next) CopyToRelease(e->data.name, e->data.name);
  if (!out.Commit()) TabsInfo(kProblem);
}

bool cpyfile(const char* from, const char* to) {
  if (!from || !to) return false;
  FILE* in = fopen(from, "rb");
  if (!in) return false;
  CFileReplace out;
  if (!out.Begin(to)) {
    fclose(in);
    return false;
  }
  char buffer[65536];
  size_t n;
  bool ok = true;
  while (ok && (n = fread(buffer, 1, sizeof buffer, in)) > 0) ok = fwrite(buffer, 1, n, out.File()) == n;
  ok = ok && !ferror(in);
  fclose(in);
  if (!ok) {
    out.Abort();
    return false;
  }
  return out.Commit();
}

const char* getstrfilename(const char* path) {
  if (!path) return "";
  const char* part = path;
  for (const char* p = path + (path[0] ? 1 : 0); *p; ++p)
    if (*p == '/' || *p == '\\') part = p + 1;
  return part;
}

void cnvsl(char* path) {
  if (!path) return;
  for (char* p = path; *p; ++p)
    if (*p == '\\') *p = '/';
}

bool PlainFileName(const char* name) {
  return name && name[0] && !strchr(name, '/') && !strchr(name, '\\') && !strstr(name, "..");
}

void UpdateQELFiles() {
  // The scene file's own folder; the working folder for a scene without one.
  char folder[VELMORA_PATH_SIZE];
  TabsCopy(folder, sizeof folder, QEL_FILENAME);
  char* slash = strrchr(folder, '/');
  if (slash)
    slash[1] = 0;
  else
    folder[0] = 0;
  for (CElement<QELFile>* e = Scene.InsideFiles.First; e; e = e->next) {
    QELFile& file = e->data;
    if (!file.linked) continue;
    char path[VELMORA_PATH_SIZE + 1100];
    if (!DiskFile(file, folder, path, sizeof path)) {
      fprintf(stderr, "Stored file kept, not a plain name: %.1000s\n", file.path);
      continue;
    }
    struct stat st;
    if (stat(path, &st) != 0) continue;
    const time_t when = st.st_mtime;
    const struct tm* t = gmtime(&when);
    const char* text = t ? asctime(t) : nullptr;
    if (!text || strncmp(text, file.time, sizeof file.time) == 0) continue;
    TabsCopy(file.time, sizeof file.time, text);
    size_t size = 0;
    unsigned char* data = ReadWholeFile(path, &size, 0x7fffffff);
    if (!data) continue;
    free(file.data);
    file.data = data;
    file.size = (int)size;
  }
}
