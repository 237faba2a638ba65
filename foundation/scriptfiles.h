// The path check of every file a scene script reads, writes, lists or makes:
// three roots held open while a scene plays (the scene folder, the games
// folder and, for reading, the user data folder) and the scripts' current
// folder; relative names walked from a root's descriptor part by part, never
// through a symbolic link and never above the root; regular files only; writes
// never into the user data folder outside its games folder, never through a
// part starting with "." and never onto a file with another link or an execute
// bit. A refusal writes one "[script]" log line naming the built-in, the reason
// and the name.
#pragma once

#include <stdio.h>  // Required for: FILE

enum ScriptFilesRoot {
  SCRIPT_FILES_CURRENT = 0,  // the scripts' current folder (the scene folder at start, moved by chdir)
  SCRIPT_FILES_SCENE = 1,    // the folder of the scene being played (the games folder for a scene without a file)
  SCRIPT_FILES_GAMES = 2,    // "games" in the user data folder, made with mode 0700 on first use
  SCRIPT_FILES_USER = 3,     // the user data folder, for reading only
  SCRIPT_FILES_ROOTS = 4
};

enum {
  SCRIPT_FILES_NAME_MAX = 1023,  // bytes of a whole name
  SCRIPT_FILES_PART_MAX = 255,   // bytes of one part
};
// Whole-file reads stop at this many bytes; a handle's file stays below the second.
constexpr long long SCRIPT_FILES_READ_MAX = 256LL << 20;
constexpr long long SCRIPT_FILES_HANDLE_MAX = (1LL << 31) - 1;

// Opens the roots for a play: sceneFolder (empty: the games folder) and
// userFolder, both absolute or relative to the working folder; the games folder
// is made when missing. They stay held, and are not followed by
// ScriptFilesFollow, until ScriptFilesClose. Without a user folder only the
// scene folder opens. False, every root closed, when no scene folder opens.
bool ScriptFilesOpen(const char* sceneFolder, const char* userFolder);
void ScriptFilesClose();
// Outside a play: the roots follow these folders (reopened only when the texts
// change). Nothing while a play holds them.
void ScriptFilesFollow(const char* sceneFolder, const char* userFolder);
bool ScriptFilesHeld();

// A root's absolute text ("" while closed), as getdir and getVelmoraDir hand it out.
const char* ScriptFilesRootText(int root, char* out, int size);

// The reason of the calling thread's last refusal ("" after a call that passed
// or found nothing), for the log and for tests.
const char* ScriptFilesLastReason();

// Opens name under root for reading: a descriptor of a regular file, or -1
// (refused, or missing). *size gets its size (0 on failure).
int ScriptFilesOpenRead(const char* builtin, int root, const char* name, long long* size);
// The same as a stream ("rb"), or null.
FILE* ScriptFilesReadStream(const char* builtin, int root, const char* name, long long* size);
// The whole file in malloc'd bytes (one zero byte after them) the caller frees;
// null when refused, missing, above most bytes or short (*size -1 then, or the
// file's size when it was too large). An empty file gives a buffer and size 0.
unsigned char* ScriptFilesReadWhole(const char* builtin, int root, const char* name, long long most,
                                    long long* size);
// The size of a regular file under root, or -1 (refused or missing).
long long ScriptFilesSize(const char* builtin, int root, const char* name);

// Opens name under root for writing: created with mode 0600 when missing,
// emptied (truncate) or written at its end (append) otherwise. -1 when refused.
int ScriptFilesOpenWrite(const char* builtin, int root, const char* name, bool append);
// The same as a stream ("wb" or "ab"), or null.
FILE* ScriptFilesWriteStream(const char* builtin, int root, const char* name, bool append);
// Makes folder name under root (mode 0700); 0 when made or already a folder, -1.
int ScriptFilesMakeFolder(const char* builtin, int root, const char* name);
// A new descriptor of folder name under root (the root itself for ""), read
// from its first entry, for listing; -1.
int ScriptFilesOpenFolder(const char* builtin, int root, const char* name);

// Moves the scripts' current folder: a name relative to it (".." steps back,
// never above the root it lies in) or an absolute name under a root's text.
// 0, or -1 with the folder unchanged.
int ScriptFilesChangeFolder(const char* builtin, const char* name);
// The current folder back to the scene folder (play start).
void ScriptFilesResetCurrent();
