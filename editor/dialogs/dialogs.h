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
  kit::Button* disable = nullptr;  // the switch that turns the daily check off
  void awakeFromNib();
  void doOk();
  // Also opens UPDATE_WEB_PAGE, when set, in the desktop's browser.
  void doWeb();
  void check();
};

// The information window (outlet infos).
class AppInfos {
 public:
  kit::TextField* status = nullptr;
  kit::DialogWindow* window = nullptr;
  void doOk();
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
  kit::ImageView* Image = nullptr;
  kit::DialogWindow* window = nullptr;
  // A 16 x 16 placeholder of bytes 64, scaled to fill the view.
  void awakeFromNib();
  // Shows the thumbnail of the scene file qelfname blurred into 512 x 512
  // (CalcFlou), scaled to fill the view; the view keeps its picture when the
  // file gives no pixels.
  void set();
};

// ---- The calculation window and the small fixed windows ----

// The value each bar of the calculation window showed last (0 to 1).
extern float oldpg1, oldpg2, oldpg3;
// 1 once Proceed ran the calculation since the window opened.
extern int CalculateProceeded;
// The shadow method chosen in the window: 0 shadow volumes, 1 shadow maps,
// 2 direct shadow maps, 3 soft shadow maps.
extern int selectedrendering;

// The scene calculation window (outlet progresscalculate).
class AppProgressCalculate {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField* status = nullptr;
  kit::ProgressIndicator* progressBar1 = nullptr;
  kit::ProgressIndicator* progressBar2 = nullptr;
  kit::ProgressIndicator* progressBar3 = nullptr;
  kit::RadioButton* shdedges = nullptr;
  kit::RadioButton* shdmap = nullptr;
  kit::RadioButton* fullshdmap = nullptr;
  kit::RadioButton* softshdmap = nullptr;
  void awakeFromNib();
  // selectedrendering from the scene's shadow method, bars at 0, its radio
  // button on (a method outside 0 to 3 leaves the buttons).
  void checkInit();
  // The shadow method applied; the calculation runs once per opening.
  void doProceed();
  // Closes when nothing runs; during a calculation only sets EXITTH.
  void doForget();
  void checkShdEdges();
  void checkShdMap();
  void checkFullShdMap();
  void checkSoftShdMap();
  // Drains pending events (the window's buttons act during a calculation).
  void update();
  // Switches radio button `method` on, the others off.
  void Choose(int method);
};

// The about window (outlet about).
class AppAbout {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField* nfo = nullptr;
  kit::TextField* version = nullptr;
  void awakeFromNib();
  void doOk();
};

// The debug text window (outlet debug).
class AppDebug {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField* nfo = nullptr;
  void awakeFromNib();
  void setText(const char* text);
  void doOk();
};

// The mesh-script list (outlet llist): one row per name of
// array_mesh_scripts.
class AppList {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TableView* table = nullptr;
  void awakeFromNib();
  void set();
  // Loads the selected row's script (none selected: nothing), then closes.
  void doOk();
  void doForget();
  int numberOfRowsInTableView() const;
  const char* tableViewRow(int row) const;  // null out of range
};

// The overwrite confirmation of the scene save and the export (outlet
// overwrite): OK hands overwrite_param to the next frame (command_act).
class AppOverwrite {
 public:
  kit::DialogWindow* window = nullptr;
  void doOk();
  void doForget();
};

// The overwrite confirmation of the generic save browser (outlet
// overwritesave): overwrite_result 1 on OK, -1 on Cancel.
class AppOverwriteSave {
 public:
  kit::DialogWindow* window = nullptr;
  void doOk();
  void doForget();
};

// The calculation window's bridges: opens it; shows progress v (0 to 1) on
// bar 1, 2 or 3 when it moved by more than 0.05 since last shown or passed
// 0.97; shows a result text in status. Each showing drains events.
void SetProgressBar1C(float v);
void SetProgressBar2C(float v);
void SetProgressBar3C(float v);
void SetResultInfosC(const char* text);

// Queues command in do_ID when a toolbar row holds it with its enabled bit set;
// else do_ID keeps its value.
void TBenabledvalidation(int command);

// The pictures of the toolbar's rows, three per row: "icons_base/toolbaricon<i>"
// (enabled), "icons_select/itoolbaricon<i>" (pressed) and
// "icons_gray/gtoolbaricon<i>" (disabled), PNG files of the resource folder.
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
