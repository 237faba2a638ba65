// The model export dialogs: the target file of an export in the format the
// command chose, handed to the next frame as command_act 47 with the path in
// command_str. AppExport offers the texture-name and PCB vertex options,
// AppExport1 the texture-name option, AppExport2 none.
#pragma once

#include "editor/dialogs/browsing.h"

// What the three share: the save-style browser whose double-clicked files of
// the format's extension fill FileName, Save and Cancel.
class ExportBrowser {
 public:
  FileBrowsing browsing;
  // Says, at each opening, what the chosen format writes of the scene.
  kit::TextField* scope = nullptr;
  void awake();
  void _browserDoubleClickS();
  void _pathControlDoubleClickS();
  void reload();
  // An existing target (a folder too) goes through the overwrite window. An
  // empty name does nothing and a path that does not fit command_str is
  // refused; the dialog stays.
  void doSave();
  void doForget();
};

// Outlet export0: .3d, ASC, PCB and SCN.
class AppExport : public ExportBrowser {
 public:
  void awakeFromNib() { awake(); }
  void doParam1();  // toggles EXPORT_TEXTURES_NAMES
  void doParam2();  // toggles EXPORT_DO_NOT_MACHIN
};

// Outlet export1: 3DS, XML and MESH.
class AppExport1 : public ExportBrowser {
 public:
  void awakeFromNib() { awake(); }
  void doParam1();  // toggles EXPORT_TEXTURES_NAMES
};

// What an export of the format writes of the scene: for the formats that hold
// one object (STL, glTF and both PLY), that only the selected object goes.
const char* ExportScopeText(int format);

// Outlet export2: every other format.
class AppExport2 : public ExportBrowser {
 public:
  void awakeFromNib() { awake(); }
};
