// The stored-files dialog (outlet inside): the files stored inside the scene
// in a table, a browser to add files from, and the buttons that remove,
// write out and read again the stored files.
#pragma once

#include "editor/dialogs/browsing.h"
#include "platform/kit/controls.h"

class AppInsideQEL {
 public:
  FileBrowsing browsing;
  kit::TableView* table = nullptr;
  kit::Button* ok = nullptr;
  kit::Button* forget = nullptr;
  kit::Button* dump = nullptr;
  kit::Button* update = nullptr;
  kit::Button* add = nullptr;
  kit::Button* sub = nullptr;
  void awakeFromNib();
  void _browserDoubleClick();
  void _pathControlDoubleClick();
  // The browser from urlstart and the table from the scene's stored files.
  void reload();
  void doAdd();     // the files selected in the browser
  void doSub();     // the rows selected in the table
  void doDump();
  void doUpdate();  // the rows selected in the table
  void doOk();
  void doForget();
};

void RegisterInsideDialog();
