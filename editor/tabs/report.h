// The scene report, the include list with its release copy, and the refresh of
// the stored files linked to files on disk.
#pragma once

#include <stdio.h>  // Required for: FILE

#include "foundation/list.h"

class QEL;
class CObject3D;

// One file name quoted by a script text: kind -1 to -4 is script slot 0 to 3 of
// the edited scene, 0 to 8191 a secondary scene slot.
struct namefileinside {
  int kind;
  char name[260];
};

// The size texts below all write this buffer; each call overwrites the last.
extern char stmpsize[256];

// Bytes as "%3.2fGo", "%3.2fMo" or "%3.2fKo".
const char* strsized(double bytes);
// Bytes of a full mip chain of 4-byte pixels, down to the level where both
// sides are at most 1; 0 when both sides are at most 0.
double mip(int w, int h);
// "image size/mip chain size" of a w x h image of 4-byte pixels.
const char* strsizexy(int w, int h);
// Spaces that bring `text` to 4 n characters; empty when it is that long.
const char* tabs(int unused, int n, const char* text);

// Distinct texture indices (0 to 447) of the object's faces.
int NumberOfTextures(CObject3D* obj);

// Writes the report of the edited scene and of every secondary scene to
// "<scene file>.txt", or to `fallback` for a scene without a file name. A file
// that cannot be created is left alone and "Problem accessing file." shown.
void LogScene(const char* fallback);
// Appends one scene's report under `title`.
void LogScene(FILE* f, QEL* scene, const char* title);

// Writes the list of files the scripts quote to "<scene file>.files.txt" (or
// `fallback`). With release 1 the scene files and the quoted files are also
// copied into "Release" under the current folder: only plain names (not
// empty, no "/", "\\" or "..") are copied, and nothing is written elsewhere.
void LogSceneIncludes(const char* fallback, int release);
// Appends every quoted run of two characters or more that names a file of the
// current folder; returns how many. Runs over 259 characters are skipped.
int FilesAllFromScript(const char* text, CList<namefileinside>* list, int kind);

// Copies a whole file through a replaced target; false, and nothing written,
// when either side cannot be opened.
bool cpyfile(const char* from, const char* to);
// The part of the path after its last "/" or "\\" (not counting a separator in
// the first place); the whole path when there is none.
const char* getstrfilename(const char* path);
// Every "\\" of the path made "/", in place.
void cnvsl(char* path);
// True for a plain file name: not empty, no "/", "\\" or "..".
bool PlainFileName(const char* name);

// Reads again each linked stored file whose modification time changed. Only
// plain names are read, from the scene file's own folder, and the copies the
// editor extracted beside the program under their plain record names; any
// other name keeps its stored copy and leaves one line on stderr. A changed file that cannot be
// read keeps its data (its new time is kept all the same).
void UpdateQELFiles();
