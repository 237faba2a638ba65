// Files of scene scripts through small handles: a table of 16 open-file records
// (a stream, or a copy of a file stored inside the scene), whole-file reads,
// existence tests, the game folder in the games folder, file-name utilities
// and the include loader. Every name goes through the path check
// (foundation/scriptfiles.h); the table and its records take one lock.
#pragma once

#include <stdio.h>  // Required for: FILE

struct Variable;

// One open file: a stream, or the bytes of a stored file (data, a copy owned
// unless owns is 0, as for a memory image).
struct WARPFILE {
  FILE* file = nullptr;
  unsigned char* data = nullptr;
  int pos = 0;
  int size = 0;  // measured at opening; writes do not change it
  unsigned char owns = 1;
};

enum { SCRIPT_FILE_SLOTS = 16, SCRIPT_FILE_WRITE = 1, SCRIPT_FILE_READ = 2 };
enum { SCRIPT_LINE_BYTES = 512, SCRIPT_STRZ_BYTES = 65536, SCRIPT_INCLUDE_BYTES = 16384 };

// The table: slot n holds handle n's record (null when free); nfs the next
// handle to give while slots remain.
extern WARPFILE* fs[SCRIPT_FILE_SLOTS];
extern int nfs;

// Holds the table's lock (it may be taken again on the same thread) for as
// long as it lives: the built-ins of other sources that use a record.
class ScriptFileLock {
 public:
  ScriptFileLock();
  ~ScriptFileLock();
  ScriptFileLock(const ScriptFileLock&) = delete;
  ScriptFileLock& operator=(const ScriptFileLock&) = delete;
};
// Handle h's record, or null with "Problem accessing file." under builtin (a
// handle outside the table or an empty slot); the stream of a record that
// writes, null with the same refusal for a stored file's image.
WARPFILE* ScriptFileRecord(int h, const char* builtin);
FILE* ScriptFileWriter(int h, const char* builtin);

// Record operations; each takes the table's lock.
int WARPfseek(WARPFILE* f, int offset);  // 0, or -1 for a negative offset
int WARPftell(WARPFILE* f);
int WARPfsize(WARPFILE* f);
int WARPfeof(WARPFILE* f);
// Up to size x n bytes into dst; the bytes copied (a stored image copies what remains).
int WARPfread(void* dst, int size, int n, WARPFILE* f);
void WARPfclose(WARPFILE* f);

// Text readers, each a new malloc'd text the caller frees: up to a zero byte,
// one line, one word (tab, line feed, carriage return or space ending it).
// Longer texts are cut at 65,535 or 511 characters, the rest skipped.
char* readstrz(WARPFILE* f);
char* readstrln(WARPFILE* f);
char* readstrlnspace(WARPFILE* f);
// The text and its zero byte; false on a short write.
bool writestrz(FILE* f, const char* text);

// Dollar signs outside quotes and apostrophes become double quotes.
void formatdollar(char* text);

// Play start: the path check's roots follow the played scene, the current
// folder is the scene folder. Play stop: every file still open is closed (its
// writes flushed), the table is emptied, nfs is 0 and no game folder is set.
void ScriptFilesPlayStart();
// The same with the scene folder at folder (a scene module's own).
void ScriptFilesPlayStartIn(const char* folder);
void ScriptFilesPlayStop();
// Installs the play start and stop and the include loader (a stored file of
// that base name first, then the path check from the scripts' current folder).
void ScriptInstallFileHooks();
// The include loader itself.
char* ScriptIncludeLoader(const char* name, int* length);
// The scene tabs' part: the table (all 16 records), nfs and the game folder.
long ScriptFilesTabBytes();
void SaveScriptFilesTab(void* block);
void LoadScriptFilesTab(const void* block, int flag);
void ReleaseScriptFilesTab(void* block);

int script_file_open(Variable* args);
int script_file_open_temp(Variable* args);
int script_file_open_path(Variable* args);
int script_file_temp(Variable* args);
int script_file_close(Variable* args);
int script_file_exist(Variable* args);
int script_file_temp_exist(Variable* args);
int script_file_exist_full(Variable* args);
int script_file_gets(Variable* args);
int script_file_scan(Variable* args);
int script_file_puts(Variable* args);
int script_file_read(Variable* args);
int script_file_write(Variable* args);
int script_file_block_read(Variable* args);
int script_file_block_write(Variable* args);
int script_file_seek(Variable* args);
int script_file_size(Variable* args);
int script_file_read_str(Variable* args);
int script_filename_ext(Variable* args);
int script_filename_relative(Variable* args);
int script_filename_temporary(Variable* args);
int script_get_app_dir(Variable* args);
