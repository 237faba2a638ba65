// The model import dialogs: a model file's parts chosen in a table and
// imported into the scene or into the current bank, and several OBJ files
// imported whole, one after the other.
#pragma once

#include "editor/dialogs/browsing.h"
#include "platform/kit/controls.h"

// Import into the scene (outlet import): a double-clicked model file is read
// and its parts listed in table; doLoad imports the selected ones.
class AppImport {
 public:
  FileBrowsing browsing;
  kit::TableView* table = nullptr;
  kit::TextField* forms = nullptr;  // the model forms the import reads
  void awakeFromNib();
  void _browserDoubleClick();
  void _pathControlDoubleClick();
  void reload();
  void doAll();
  // Toggle PRESERVE_TEXTURE_INDEX, IMPORT_TEXTURES, IMPORT_MERGEALL,
  // IMPORT_TO_ADDED and TRANSLATE_OBJ.
  void doParam1();
  void doParam2();
  void doParam3();
  void doParam4();
  void doParam5();
  void doLoad();
  void doForget();
};

// Import into the current bank (outlet importbank), always merged.
class AppImportBank {
 public:
  FileBrowsing browsing;
  kit::TableView* table = nullptr;
  kit::TextField* forms = nullptr;
  void awakeFromNib();
  void _browserDoubleClick();
  void _pathControlDoubleClick();
  void reload();
  void doAll();
  void doLoad();
  void doForget();
};

// Several OBJ files (outlet objs): every file selected in the browser is
// read and imported whole with its textures.
class AppImportObjs {
 public:
  FileBrowsing browsing;
  kit::Button* ok = nullptr;
  kit::Button* forget = nullptr;
  void awakeFromNib();
  void _browserDoubleClick();
  void _pathControlDoubleClick();
  void reload();
  void doOk();
  void doForget();
};
