// The editor's dialog controllers of the main interface file: the update
// notice, the information window, the two progress windows and the toolbar.
// Each is made by the interface-file loader, which connects its outlets; an
// outlet the file leaves out stays null and what uses it does nothing.
#pragma once

#include "editor/core/interface/toolbar.h"  // Required for: TOOLBAR_BUTTONS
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

// Queues command in do_ID when a toolbar row holds it with its enabled bit set;
// else do_ID keeps its value.
void TBenabledvalidation(int command);

// The pictures of the toolbar's rows, three per row: "icons_base/toolbaricon<i>"
// (enabled), "icons_select/itoolbaricon<i>" (pressed) and
// "icons_gray/gtoolbaricon<i>" (disabled), PNG files of the bundle's resources.
extern const char* const _icons[TOOLBAR_BUTTONS];
extern const char* const _iicons[TOOLBAR_BUTTONS];
extern const char* const _gicons[TOOLBAR_BUTTONS];
// The picture a row shows: grey while disabled, pressed for a toggle row
// (kind 2) that is on, else the base one.
const char* ToolbarPictureName(const int* row);

// The main window's toolbar (outlet bar): its items come from the interface
// file, item i sending actionToolbar<i>: to the controller. Each item shows the
// picture of its row of the toolbar table.
class AppToolbar {
 public:
  kit::Toolbar items;
  // Pictures read from files since the controller was made (a missing or
  // unreadable file counts too: its item is left without a picture).
  int loads = 0;
  AppToolbar() = default;
  AppToolbar(const AppToolbar&) = delete;
  AppToolbar& operator=(const AppToolbar&) = delete;
  // The main window stops showing the toolbar that goes.
  ~AppToolbar();
  kit::Toolbar* toolbar() { return &items; }
  // Gives every item the picture of its row's present state.
  void start();
  // Takes the button states of the toolbar table: every row's state is compared
  // with the state it last showed and copied there. When any row changed, all
  // the items' pictures are read again; returns whether one did.
  bool manage();
  // The button of row i: queues its command when enabled, then refreshes.
  void actionToolbar(int row);
};

// Registers the controller classes with the interface-file loader.
void RegisterDialogControllers();
