// The file table of scene scripts, its record operations and text readers, the
// file built-ins and the include loader.
#include "scriptapi/data/files.h"

#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy(), strlen(), strrchr(), strchr()

#include <mutex>
#include <string>
#include <utility>

#include "foundation/globals.h"      // Required for: parentdir, ExecutablePath
#include "foundation/runtime.h"      // Required for: ScriptFilesStartHook, ScriptFilesStopHook
#include "foundation/scriptfiles.h"  // Required for: the path check
#include "scene/qel.h"               // Required for: ActualScene, QELFile
#include "scene/savestate.h"         // Required for: str_directory_qel
#include "script/expression.h"       // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/builtin.h"
#include "scriptapi/tabstore.h"

WARPFILE* fs[SCRIPT_FILE_SLOTS];
int nfs = 0;

namespace {

const char kProblem[] = "Problem accessing file.";

std::recursive_mutex table_lock;
using Guard = std::lock_guard<std::recursive_mutex>;
// The game folder: the text put before the names of the temporary forms.
std::string game_prefix;
// The last "does not exist" message of the thread; its pending error points into it.
thread_local char missing_text[512];

void FollowRoots() { ScriptFilesFollow(str_directory_qel, parentdir); }

void CloseRecord(WARPFILE* f) {
  if (!f) return;
  if (f->file) fclose(f->file);
  if (f->owns) free(f->data);
  delete f;
}

std::string RootText(int root) {
  char text[4096];
  return ScriptFilesRootText(root, text, sizeof text);
}

void Missing(const char* builtin, int root, const char* name) {
  if (SCRIPT_RUNTIME_ERROR) return;
  std::string path = name && name[0] == '/' ? "" : RootText(root) + "/";
  for (const char* s = name ? name : ""; *s; ++s) path += *s == '\\' ? '/' : *s;
  snprintf(missing_text, sizeof missing_text, "Error file \"%s\"does not exist.", path.c_str());
  ScriptRefuse(builtin, missing_text);
}

// Handle h's record, or null with "Problem accessing file." under builtin.
WARPFILE* Slot(int h, const char* builtin) {
  WARPFILE* f = h >= 0 && h < SCRIPT_FILE_SLOTS ? fs[h] : nullptr;
  if (!f) ScriptRefuse(builtin, kProblem);
  return f;
}

// A record that writes: the stream; a stored file's image refuses.
FILE* Writer(int h, const char* builtin) {
  WARPFILE* f = Slot(h, builtin);
  if (f && !f->file) ScriptRefuse(builtin, kProblem);
  return f ? f->file : nullptr;
}

// Stores the record in slot nfs while slots remain, then in the lowest free
// slot; its handle, or -1 (the record closed) when all 16 are in use.
int Store(WARPFILE* rec, const char* builtin) {
  int h = -1;
  if (nfs >= 0 && nfs < SCRIPT_FILE_SLOTS && !fs[nfs]) {
    h = nfs++;
  } else {
    for (int k = 0; k < SCRIPT_FILE_SLOTS && h < 0; ++k)
      if (!fs[k]) h = k;
  }
  if (h < 0) {
    CloseRecord(rec);
    ScriptRefuse(builtin, kProblem);
    return -1;
  }
  fs[h] = rec;
  return h;
}

// A copy of the acting scene's stored file of exactly that base name.
WARPFILE* StoredRecord(const char* name) {
  QELFile* q = ActualScene && name && name[0] ? ActualScene->LoadingInsideFile(name) : nullptr;
  if (!q || q->size < 0 || (q->size > 0 && !q->data)) return nullptr;
  WARPFILE* rec = new WARPFILE;
  rec->data = static_cast<unsigned char*>(malloc(size_t(q->size) + 1));
  if (!rec->data) {
    delete rec;
    return nullptr;
  }
  if (q->size) memcpy(rec->data, q->data, size_t(q->size));
  rec->size = q->size;
  return rec;
}

// Opens name under root in mode rw (the stored file of storedName first for
// reading); the handle or -1.
int Open(const char* builtin, int root, const std::string& name, int rw, const char* storedName) {
  FollowRoots();
  Guard guard(table_lock);
  WARPFILE* rec = nullptr;
  if (rw == SCRIPT_FILE_WRITE) {
    FILE* f = ScriptFilesWriteStream(builtin, root, name.c_str(), false);
    if (!f) return -1;
    rec = new WARPFILE;
    rec->file = f;
  } else if (rw == SCRIPT_FILE_READ) {
    rec = StoredRecord(storedName);
    if (!rec) {
      long long size = 0;
      FILE* f = ScriptFilesReadStream(builtin, root, name.c_str(), &size);
      if (!f) {
        Missing(builtin, root, name.c_str());
        return -1;
      }
      rec = new WARPFILE;
      rec->file = f;
      rec->size = int(size);
    }
  } else {
    return -1;
  }
  return Store(rec, builtin);
}

// The name of the temporary forms: the game folder's text, then the name.
std::string Temporary(const char* name) { return game_prefix + name; }

// One byte and whether the end has come after it: a stream's end-of-file
// indicator, or a stored image's position at its size. -1 when none was read.
int GetByte(WARPFILE* f, bool* end) {
  if (f->file) {
    const int c = fgetc(f->file);
    *end = feof(f->file) != 0;
    return c;
  }
  const int c = f->pos >= 0 && f->pos < f->size ? f->data[f->pos++] : -1;
  *end = f->pos >= f->size;
  return c;
}

void StepBack(WARPFILE* f) {
  if (f->file)
    fseek(f->file, -1, SEEK_CUR);
  else if (f->pos > 0)
    f->pos--;
}

char* Copy(const std::string& s) {
  char* out = static_cast<char*>(malloc(s.size() + 1));
  if (out) memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

bool Separator(int c, bool words) { return c == 10 || c == 13 || (words && (c == 9 || c == 32)); }

// The next line (or word) of f into out (SCRIPT_LINE_BYTES, cut there): the
// bytes up to a separator, then the separators after it are passed over; the
// first byte after them stays for the next read. A stream is read under its
// own lock taken once, and a read that finds no byte (its end, or an error: a
// stream opened for writing) ends the text.
void ReadLineInto(WARPFILE* f, bool words, char* out) {
  size_t n = 0;
  if (f && f->file) {
    FILE* file = f->file;
    flockfile(file);
    int c = getc_unlocked(file);
    for (; c != EOF && !Separator(c, words); c = getc_unlocked(file))
      if (n < SCRIPT_LINE_BYTES - 1) out[n++] = char(c);
    while (c != EOF && Separator(c, words)) c = getc_unlocked(file);
    if (c != EOF) ungetc(c, file);
    funlockfile(file);
  } else if (f) {
    // A stored image ends as soon as its last byte is read: that byte is not appended.
    bool end = false;
    int c = GetByte(f, &end);
    for (; !Separator(c, words) && !end; c = GetByte(f, &end))
      if (n < SCRIPT_LINE_BYTES - 1) out[n++] = char(c);
    while (Separator(c, words) && !end) c = GetByte(f, &end);
    if (!end) StepBack(f);
  }
  out[n] = 0;
}

char* ReadLine(WARPFILE* f, bool words) {
  Guard guard(table_lock);
  char line[SCRIPT_LINE_BYTES];
  ReadLineInto(f, words, line);
  const size_t n = strlen(line);
  char* out = static_cast<char*>(malloc(n + 1));
  if (out) memcpy(out, line, n + 1);
  return out;
}

// Writes at most capacity - 1 bytes of text and a zero into v's buffer.
void IntoString(Variable* v, const char* text) {
  if (!v || !v->text || v->size <= 0 || v->literal) return;
  size_t n = strlen(text);
  if (n > size_t(v->size) - 1) n = size_t(v->size) - 1;
  memmove(v->text, text, n);
  v->text[n] = 0;
}

Variable* StringVariable(const Variable* args, int i) {
  return ScriptVariableByName(ScriptCallingFunction(), ArgText(args, i), VAR_STRING);
}

// Where a variable's value lies and its byte length, by its type; false for
// another type or a variable without data.
bool VariableBytes(Variable* v, void** at, long long* bytes) {
  switch (v->type) {
    case VAR_INT:
      *at = &v->ival;
      *bytes = 4;
      return true;
    case VAR_FLOAT:
      *at = &v->fval;
      *bytes = 4;
      return true;
    case VAR_INT_ARRAY:
      *at = v->idata;
      *bytes = 4LL * ScriptVariableElements(v);
      return v->idata != nullptr;
    case VAR_FLOAT_ARRAY:
      *at = v->fdata;
      *bytes = 4LL * ScriptVariableElements(v);
      return v->fdata != nullptr;
    case VAR_STRUCT:
      *at = v->fdata;
      *bytes = v->size > 0 ? v->size : 0;
      return v->fdata != nullptr;
    default:
      return false;
  }
}

// fileGetS and fileScan: a line or a word into the string variable named.
int ReadTextInto(Variable* args, bool words, const char* builtin) {
  Guard guard(table_lock);
  WARPFILE* f = Slot(ArgInt(args, 0), builtin);
  if (!f) return -1;
  if (Variable* v = StringVariable(args, 1)) {
    char line[SCRIPT_LINE_BYTES];
    ReadLineInto(f, words, line);
    IntoString(v, line);
  }
  return 0;
}

// blockRead and blockWrite: 1 with *size when the string variable named holds
// size bytes; 0 for no such variable; -1 with the Overbounds message.
int Block(Variable* args, const char* builtin, int* size) {
  Variable* v = StringVariable(args, 1);
  if (!v) return 0;
  const int capacity = v->text && v->size > 0 ? v->size : 0;
  *size = ArgInt(args, 2);
  if (*size >= 0 && *size <= capacity) return 1;
  ScriptRefuseOverbounds(builtin, *size, capacity);
  return -1;
}

// The scene tabs' copy of the table.
struct FileTab {
  WARPFILE* slots[SCRIPT_FILE_SLOTS] = {};
  int next = 0;
  std::string game;
  FileTab() = default;
  FileTab(const FileTab&) = delete;
  FileTab& operator=(const FileTab&) = delete;
  ~FileTab() {
    for (WARPFILE* f : slots) CloseRecord(f);
  }
};

void ExchangeFileTab(FileTab& other) {
  Guard guard(table_lock);
  for (int k = 0; k < SCRIPT_FILE_SLOTS; ++k) std::swap(fs[k], other.slots[k]);
  std::swap(nfs, other.next);
  std::swap(game_prefix, other.game);
}

TabStore<FileTab>& FileTabs() {
  static TabStore<FileTab> store(ExchangeFileTab);
  return store;
}

}  // namespace

ScriptFileLock::ScriptFileLock() { table_lock.lock(); }
ScriptFileLock::~ScriptFileLock() { table_lock.unlock(); }

WARPFILE* ScriptFileRecord(int h, const char* builtin) { return Slot(h, builtin); }
FILE* ScriptFileWriter(int h, const char* builtin) { return Writer(h, builtin); }

int WARPfseek(WARPFILE* f, int offset) {
  Guard guard(table_lock);
  if (!f || offset < 0) return -1;
  if (f->file) return fseek(f->file, offset, SEEK_SET);
  f->pos = offset;
  return 0;
}

int WARPftell(WARPFILE* f) {
  Guard guard(table_lock);
  if (!f) return -1;
  return f->file ? int(ftell(f->file)) : f->pos;
}

int WARPfsize(WARPFILE* f) {
  Guard guard(table_lock);
  return f ? f->size : 0;
}

int WARPfeof(WARPFILE* f) {
  Guard guard(table_lock);
  if (!f) return 1;
  return f->file ? feof(f->file) != 0 : f->pos >= f->size;
}

int WARPfread(void* dst, int size, int n, WARPFILE* f) {
  Guard guard(table_lock);
  if (!f || !dst || size <= 0 || n <= 0) return 0;
  const long long want = (long long)size * n;
  if (want > 0x7fffffff) return 0;
  if (f->file) return int(fread(dst, 1, size_t(want), f->file));
  const long long left = f->pos >= 0 && f->pos < f->size ? f->size - f->pos : 0;
  const long long got = want < left ? want : left;
  if (got > 0) memcpy(dst, f->data + f->pos, size_t(got));
  f->pos += int(got);
  return int(got);
}

void WARPfclose(WARPFILE* f) {
  Guard guard(table_lock);
  CloseRecord(f);
}

char* readstrz(WARPFILE* f) {
  Guard guard(table_lock);
  std::string s;
  bool end = false;
  for (int c; f && (c = GetByte(f, &end)) > 0;)
    if (s.size() < SCRIPT_STRZ_BYTES - 1) s += char(c);
  return Copy(s);
}

char* readstrln(WARPFILE* f) { return ReadLine(f, false); }
char* readstrlnspace(WARPFILE* f) { return ReadLine(f, true); }

bool writestrz(FILE* f, const char* text) {
  const size_t n = strlen(text ? text : "") + 1;
  return f && fwrite(text ? text : "", 1, n, f) == n;
}

void formatdollar(char* text) {
  if (!text || !text[0]) return;
  bool apostrophes = text[0] == '\'', quotes = text[0] == '"';
  if (text[0] == '$') text[0] = '"';
  for (size_t i = 1; text[i]; ++i) {
    const char c = text[i];
    const bool escaped = text[i - 1] == '\\';
    if (c == '\'' && !quotes) {
      if (!escaped) apostrophes = !apostrophes;
    } else if (c == '"' && !apostrophes) {
      if (!escaped) quotes = !quotes;
    } else if (c == '$' && !apostrophes && !quotes) {
      text[i] = '"';
    }
  }
}

char* ScriptIncludeLoader(const char* name, int* length) {
  if (!name) return nullptr;
  unsigned char* bytes = nullptr;
  long long n = -1;
  if (QELFile* q = ActualScene && name[0] ? ActualScene->LoadingInsideFile(name) : nullptr) {
    if (q->size >= 0 && q->size <= MAX_SCRIPT_TEXT && (q->data || !q->size)) {
      n = q->size;
      bytes = static_cast<unsigned char*>(malloc(size_t(n) + 1));
      if (bytes && n) memcpy(bytes, q->data, size_t(n));
    }
  } else {
    FollowRoots();
    bytes = ScriptFilesReadWhole("#include", SCRIPT_FILES_CURRENT, name, MAX_SCRIPT_TEXT, &n);
  }
  if (!bytes || n < 0) {
    free(bytes);
    return nullptr;
  }
  char* out = static_cast<char*>(malloc(size_t(n) + 3));
  if (!out) {
    free(bytes);
    return nullptr;
  }
  out[0] = '\r';
  out[1] = '\n';
  if (n) memcpy(out + 2, bytes, size_t(n));
  out[n + 2] = 0;
  free(bytes);
  formatdollar(out + 2);
  if (length) *length = int(strlen(out));
  return out;
}

void ScriptFilesPlayStartIn(const char* folder) {
  Guard guard(table_lock);
  ScriptFilesOpen(folder, parentdir);
  ScriptFilesResetCurrent();
}

void ScriptFilesPlayStart() { ScriptFilesPlayStartIn(str_directory_qel); }

void ScriptFilesPlayStop() {
  Guard guard(table_lock);
  for (WARPFILE*& f : fs) {
    CloseRecord(f);
    f = nullptr;
  }
  nfs = 0;
  game_prefix.clear();
  ScriptFilesClose();
}

void ScriptInstallFileHooks() {
  ScriptFilesStartHook = ScriptFilesPlayStart;
  ScriptFilesStopHook = ScriptFilesPlayStop;
  ScriptFilesStartInHook = ScriptFilesPlayStartIn;
  methodGetDataInclude = ScriptIncludeLoader;
}

long ScriptFilesTabBytes() { return TabStore<FileTab>::Bytes(); }
void SaveScriptFilesTab(void* block) { FileTabs().Save(block); }
void LoadScriptFilesTab(const void* block, int flag) { FileTabs().Load(block, flag); }
void ReleaseScriptFilesTab(void* block) { FileTabs().Release(block); }

int script_file_open(Variable* args) {
  return Open("fileOpen", SCRIPT_FILES_CURRENT, ArgText(args, 0), ArgInt(args, 1), ArgText(args, 0));
}

int script_file_open_temp(Variable* args) {
  Guard guard(table_lock);
  return Open("fileOpenTemporary", SCRIPT_FILES_GAMES, Temporary(ArgText(args, 0)), ArgInt(args, 1),
              ArgText(args, 0));
}

int script_file_open_path(Variable* args) {
  return Open("fileOpenPath", SCRIPT_FILES_CURRENT, ArgText(args, 0), ArgInt(args, 1), ArgText(args, 0));
}

int script_file_temp(Variable* args) {
  FollowRoots();
  Guard guard(table_lock);
  const char* name = ArgText(args, 0);
  if (ScriptFilesMakeFolder("fileTemporary", SCRIPT_FILES_GAMES, name) == 0) game_prefix = name;
  return 0;
}

int script_file_close(Variable* args) {
  Guard guard(table_lock);
  const int h = ArgInt(args, 0);
  if (!Slot(h, "fileClose")) return -1;
  CloseRecord(fs[h]);
  fs[h] = nullptr;
  return 0;
}

int script_file_exist(Variable* args) {
  const char* name = ArgText(args, 0);
  QELFile* q = ActualScene && name[0] ? ActualScene->LoadingInsideFile(name) : nullptr;
  if (q) return q->size;
  FollowRoots();
  const long long n = ScriptFilesSize("fileExists", SCRIPT_FILES_CURRENT, name);
  return n < 0 ? -1 : int(n);
}

int script_file_temp_exist(Variable* args) {
  const char* name = ArgText(args, 0);
  QELFile* q = ActualScene && name[0] ? ActualScene->LoadingInsideFile(name) : nullptr;
  if (q) return q->size;
  FollowRoots();
  std::string path;
  {
    Guard guard(table_lock);
    path = Temporary(name);
  }
  const long long n = ScriptFilesSize("temporaryFileExists", SCRIPT_FILES_GAMES, path.c_str());
  return n < 0 ? -1 : int(n);
}

int script_file_exist_full(Variable* args) {
  FollowRoots();
  const long long n = ScriptFilesSize("fullPathFileExist", SCRIPT_FILES_CURRENT, ArgText(args, 0));
  return n < 0 ? -1 : int(n);
}

int script_file_gets(Variable* args) { return ReadTextInto(args, false, "fileGetS"); }

int script_file_scan(Variable* args) { return ReadTextInto(args, true, "fileScan"); }

int script_file_puts(Variable* args) {
  Guard guard(table_lock);
  FILE* f = Writer(ArgInt(args, 0), "filePutS");
  if (!f) return -1;
  if (Variable* v = StringVariable(args, 1)) {
    const char* text = v->text ? v->text : "";
    size_t n = v->size > 0 ? strnlen(text, size_t(v->size)) : strlen(text);
    fwrite(text, 1, n, f);
    fwrite("\r\n", 1, 2, f);
  }
  return 0;
}

int script_file_read(Variable* args) {
  Guard guard(table_lock);
  WARPFILE* f = Slot(ArgInt(args, 0), "fileRead");
  if (!f) return -1;
  Fonction* fn = ScriptCallingFunction();
  Variable* v = fn && ArgText(args, 1)[0] ? fn->QuelleVar(ArgText(args, 1)) : nullptr;
  if (!v) return 0;
  if (v->type == VAR_STRING) {
    char* text = readstrz(f);
    IntoString(v, text ? text : "");
    free(text);
    return 0;
  }
  void* at = nullptr;
  long long bytes = 0;
  if (VariableBytes(v, &at, &bytes) && bytes > 0) WARPfread(at, 1, int(bytes), f);
  return 0;
}

int script_file_write(Variable* args) {
  Guard guard(table_lock);
  FILE* f = Writer(ArgInt(args, 0), "fileWrite");
  if (!f) return -1;
  Fonction* fn = ScriptCallingFunction();
  Variable* v = fn && ArgText(args, 1)[0] ? fn->QuelleVar(ArgText(args, 1)) : nullptr;
  if (!v) return 0;
  if (v->type == VAR_STRING) {
    const char* text = v->text ? v->text : "";
    size_t n = v->size > 0 ? strnlen(text, size_t(v->size) - 1) : strlen(text);
    fwrite(text, 1, n, f);
    fputc(0, f);
    return 0;
  }
  void* at = nullptr;
  long long bytes = 0;
  if (VariableBytes(v, &at, &bytes) && bytes > 0) fwrite(at, 1, size_t(bytes), f);
  return 0;
}

int script_file_block_read(Variable* args) {
  Guard guard(table_lock);
  WARPFILE* f = Slot(ArgInt(args, 0), "blockRead");
  int size = 0;
  const int blocked = f ? Block(args, "blockRead", &size) : -1;
  if (blocked == 1) WARPfread(StringVariable(args, 1)->text, 1, size, f);
  return blocked < 0 ? -1 : 0;
}

int script_file_block_write(Variable* args) {
  Guard guard(table_lock);
  FILE* f = Writer(ArgInt(args, 0), "blockWrite");
  int size = 0;
  const int blocked = f ? Block(args, "blockWrite", &size) : -1;
  if (blocked == 1 && size) fwrite(StringVariable(args, 1)->text, 1, size_t(size), f);
  return blocked < 0 ? -1 : 0;
}

int script_file_seek(Variable* args) {
  Guard guard(table_lock);
  WARPFILE* f = Slot(ArgInt(args, 0), "fileSeek");
  if (!f) return -1;
  const int pos = ArgInt(args, 1);
  if (pos < 0) {
    ScriptRefuseOverbounds("fileSeek", pos, f->size);
    return -1;
  }
  WARPfseek(f, pos);
  return 0;
}

int script_file_size(Variable* args) {
  Guard guard(table_lock);
  WARPFILE* f = Slot(ArgInt(args, 0), "fileSize");
  return f ? f->size : -1;
}

int script_file_read_str(Variable* args) {
  static const char kName[] = "fileReadText";
  const char* name = ArgText(args, 0);
  Variable* v = StringVariable(args, 1);
  const long long capacity = v && v->text && v->size > 0 && !v->literal ? v->size : 0;
  if (WARPFILE* stored = StoredRecord(name)) {
    const int n = stored->size;
    if (capacity) WARPfread(v->text, 1, int(n < capacity ? n : capacity), stored);
    CloseRecord(stored);
    return n;
  }
  FollowRoots();
  long long size = 0;
  FILE* f = ScriptFilesReadStream(kName, SCRIPT_FILES_CURRENT, name, &size);
  if (!f) {
    Missing(kName, SCRIPT_FILES_CURRENT, name);
    return -1;
  }
  if (capacity) {
    const size_t got = fread(v->text, 1, size_t(size < capacity ? size : capacity), f);
    (void)got;
  }
  fclose(f);
  return int(size);
}

int script_filename_ext(Variable* args) {
  const std::string name = ArgText(args, 0);
  const size_t slash = name.rfind('/');
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.find('.') == std::string::npos) {
    const std::string with = name + "." + ArgText(args, 1);
    ArgWriteText(args, 0, with.c_str(), "filenameExtension");
  }
  return 0;
}

int script_filename_relative(Variable* args) {
  const std::string name = ArgText(args, 0);
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos) ArgWriteText(args, 0, name.substr(slash + 1).c_str(), "filenameRelative");
  return 0;
}

int script_filename_temporary(Variable* args) {
  FollowRoots();
  ScriptFilesMakeFolder("temporaryFilename", SCRIPT_FILES_GAMES, "temporary");
  const std::string games = RootText(SCRIPT_FILES_GAMES);
  const std::string dest = games.empty() ? std::string() : games + "/temporary/" + ArgText(args, 1);
  ArgWriteText(args, 0, dest.c_str(), "temporaryFilename");
  return 0;
}

int script_get_app_dir(Variable* args) {
  FollowRoots();
  const std::string user = RootText(SCRIPT_FILES_USER);
  ArgWriteText(args, 0, user.empty() ? ExecutablePath : user.c_str(), "getVelmoraDir");
  return 0;
}
