// The movie assembly dialog (a list of pictures written as the frames of one
// ".movie" file) and the video export dialog (where the animation recording
// goes, as one movie or as numbered pictures).
#pragma once

#include "editor/dialogs/browsing.h"
#include "foundation/list.h"
#include "platform/kit/controls.h"

// One picture of the movie list: its full path and its file name.
struct PIC {
  char path[1024];
  char name[1024];
};

// The frames in order; kept for the editor's whole run.
extern CList<PIC> AnimMovie;

// Appends path unless an entry has the same file name (exact bytes); a path
// of 1024 bytes or more is refused. True when appended.
bool MOVAddFILE(const char* path);
// Byte order over the shorter length, bytes as signed chars: -1, 1, or 0 when
// one text begins with the other.
int Superior(const char* a, const char* b);
// Orders AnimMovie by file name with Superior (equal names never exchanged).
void SortAnimMovie();
// The movie file of a typed name, "<data>/Movies/<name>.movie" (the name as
// typed when it holds a dot); false for an empty name or one that does not fit.
bool MovieFilePath(const char* name, char* out, int size);

// Writes the pictures of AnimMovie as the frames of the movie file at path
// (through a temporary name). The result says why nothing was written.
enum MovieWriteResult { MOVIE_WRITTEN, MOVIE_SIZE_MISMATCH, MOVIE_FILE_PROBLEM };
MovieWriteResult WriteMovieFile(const char* path);

class AppMovie {
 public:
  FileBrowsing browsing;  // _browser, FilePath, FileName, window, _rootNode
  kit::TableView* table = nullptr;
  kit::TextField* FileMovie = nullptr;
  kit::DialogWindow* window = nullptr;
  kit::Button* ok = nullptr;
  kit::Button* forget = nullptr;
  kit::Button* add = nullptr;
  kit::Button* sub = nullptr;

  void awakeFromNib();
  void reload();
  void _browserDoubleClick();
  void _pathControlDoubleClick();
  void doAdd();
  void doSub();
  void doOk();
  void doForget();
  void reloadTable();
};

class AppVideo {
 public:
  FileBrowsing browsing;  // _browser, FilePath, FileName, window, _rootNode
  kit::Button* seq = nullptr;
  kit::DialogWindow* window = nullptr;

  void awakeFromNib();
  void _browserDoubleClickS();
  void _pathControlDoubleClickS();
  void doParam1();
  void doSave();
  void doForget();
};
