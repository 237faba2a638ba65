// The editor's dialog controllers of the main interface file: the update
// notice, the information window, the two progress windows and the toolbar.
// Each is made by the interface-file loader, which connects its outlets; an
// outlet the file leaves out stays null and what uses it does nothing.
#pragma once

#include "platform/kit/controls.h"

// The product's web page the update notice opens; empty (the default): none.
extern char UPDATE_WEB_PAGE[1024];

// The update notice (outlet up).
class AppUpdate {
 public:
  kit::DialogWindow* window = nullptr;
  kit::Button* check = nullptr;  // the switch that turns the check off
  void doOk();
  void doWeb();
  void doCheck();
};

// The information window (outlet infos).
class AppInfos {
 public:
  kit::TextField* status = nullptr;
  kit::DialogWindow* window = nullptr;
};

// The general progress window (outlet progress).
class AppProgress {
 public:
  kit::TextField* status = nullptr;
  kit::ProgressIndicator* progressBar = nullptr;
  kit::DialogWindow* window = nullptr;
};

// The scene-loading progress window (outlet progressload), with the preview of
// the scene being loaded.
class AppProgressLoad {
 public:
  kit::TextField* status = nullptr;
  kit::ProgressIndicator* progressBar = nullptr;
  kit::ImageView* preview = nullptr;
  kit::DialogWindow* window = nullptr;
  // Shows the preview of the scene named by qelfname as a 512 x 512 picture;
  // nothing when the scene has none.
  void set();
};

// The main window's toolbar (outlet bar): no buttons until the editor's menus.
class AppToolbar {
 public:
  kit::Toolbar items;
  AppToolbar() = default;
  AppToolbar(const AppToolbar&) = delete;
  AppToolbar& operator=(const AppToolbar&) = delete;
  // The main window stops showing the toolbar that goes.
  ~AppToolbar();
  kit::Toolbar* toolbar() { return &items; }
  // Takes the button states of the toolbar table: every row's state is compared
  // with the state it last showed and copied there. True when any row changed
  // (the buttons' pictures are then due again; there are none yet).
  bool manage();
};

// Registers the controller classes with the interface-file loader.
void RegisterDialogControllers();
