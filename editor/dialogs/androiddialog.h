// The Android package dialog: the chosen scene and data files, the package
// settings, and the build it starts (publish/android_project.h).
#pragma once

#include <string>
#include <vector>

#include "editor/dialogs/browsing.h"
#include "platform/kit/controls.h"
#include "publish/android_project.h"  // Required for: ItemAPK

// The chosen files, the start scene while the list is edited and the
// orientation (1 landscape, 0 portrait); kept for the editor's whole run.
extern std::vector<ItemAPK> FilesApk;
extern std::string qel_start;
extern int orientation_landscape;

class AppGenerateAPK {
 public:
  FileBrowsing browsing;  // _browser, FilePath, FileName, window, _rootNode
  kit::TableView* table = nullptr;
  kit::TextField *fileapk = nullptr, *apkCN = nullptr, *start = nullptr, *splash = nullptr, *icon = nullptr;
  kit::TextField *vcode = nullptr, *vname = nullptr;
  kit::Button *portrait = nullptr, *landscape = nullptr;
  kit::DialogWindow* window = nullptr;

  void awakeFromNib();
  void reload();
  void _browserDoubleClick();
  void _pathControlDoubleClick();
  void doAdd();
  void doSub();
  void doSearch();
  void doSearchIcon();
  void doPortrait();
  void doLandscape();
  void doForget();
  void doGenerateAPK();
  void reloadTable();

 private:
  void chooseImage(kit::TextField* field);
  void setOrientation(int landscapeOn);
};
