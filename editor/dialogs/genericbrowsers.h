// The plain load and save browsers of shaders, animations, skeleton
// animations and bone trees. Their caller waits on finish_loadsave (1 chosen,
// -1 cancelled) and reads the path from filename_load or filename_save.
#pragma once

#include "editor/dialogs/browsing.h"

// Load browser (outlet appload): a double-clicked file becomes filename_load.
class AppLoad {
 public:
  FileBrowsing browsing;
  void awakeFromNib();
  void _browserDoubleClick();
  void _pathControlDoubleClick();
  void reload();
  // finish_loadsave = 1 when a file was double-clicked (in this opening or an
  // earlier one), else -1.
  void doLoad();
  void doForget();
};

// Save browser (outlet appsave): FileName is the path; a double-clicked file
// whose extension is str_extension_save fills it.
class AppSave {
 public:
  FileBrowsing browsing;
  void awakeFromNib();
  void _browserDoubleClickS();
  void _pathControlDoubleClickS();
  void reload();
  // An existing target (a folder too) asks for the overwrite first. An empty
  // name does nothing and a path over 1023 bytes is refused; the dialog stays.
  void doSave();
  void doForget();

 private:
  bool saving_ = false;  // inside doSave's wait for the overwrite answer
};
