// What every browsing dialog shares: the column browser over FileSystemNode,
// the path control above it, the FileName field, the root node that reload
// rebuilds from urlstart, the last double-clicked path, the double clicks of
// the load and save styles, and the cancel that puts the browsed folder back.
// A controller holds one FileBrowsing and forwards its outlets and the
// actions "_browserDoubleClick:" / "_browserDoubleClickS:",
// "_pathControlDoubleClick:" / "_pathControlDoubleClickS:" and "reload".
// Awake makes the browser's and the path control's target this FileBrowsing and
// their double actions its own (by style), whatever the interface file names;
// a single-click action a controller sets on the browser later receives this
// FileBrowsing as its target (owner is the controller).
#pragma once

#include <string>
#include <vector>

#include "editor/toolkit/filesystemnode.h"
#include "platform/kit/controls.h"

enum BrowseStyle { BROWSE_LOAD, BROWSE_SAVE };

// The table of chosen files beside a load browser: one column, no header, its
// rows from source and several selectable; nothing for a null table.
void SetUpChosenFilesTable(kit::TableView* table, void* source, kit::RowCountFunction rowCount,
                           kit::RowTextFunction rowText);

class FileBrowsing {
 public:
  kit::Browser* _browser = nullptr;
  kit::PathControl* FilePath = nullptr;
  kit::TextField* FileName = nullptr;
  kit::DialogWindow* window = nullptr;
  FileSystemNode* _rootNode = nullptr;  // owned
  // The last double-clicked path; empty (none) until the first one.
  std::string FileDoubleClicked;
  BrowseStyle style = BROWSE_LOAD;
  // The folder global the dialog browses (current_path or
  // current_path_textures, 1024 bytes); Cancel copies tmp_current_path back
  // into it.
  char* folder = nullptr;
  // Save style: the extensions (any case) whose files fill FileName on a
  // double click, compared with getExt of the whole path; empty: every file.
  std::vector<std::string> expected;
  // Load style: the dialog's own step for a double-clicked file.
  void (*fileStep)(void* owner, const char* path) = nullptr;
  void* owner = nullptr;

  FileBrowsing() = default;
  FileBrowsing(const FileBrowsing&) = delete;
  FileBrowsing& operator=(const FileBrowsing&) = delete;
  ~FileBrowsing();

  // Connects "_browser", "FilePath", "FileName" and "window"; false for others.
  bool Connect(const char* outlet, void* object);
  // The shared set-up of awakeFromNib: delegate, target and double actions
  // of the browser and the path control, the names' colour (white in dark
  // mode, grey otherwise), no root, no double-clicked path. folder may be null
  // (Cancel then puts nothing back).
  void Awake(void* owner, BrowseStyle style, char* folder);

  FileSystemNode* rootItemForBrowser();
  // The node at a row of a column (row -1: the column's parent), null none.
  FileSystemNode* NodeAt(int row, int column);
  void BrowserDoubleClick();   // load style, on the browser's clicked row
  void BrowserDoubleClickS();  // save style
  void PathControlDoubleClick();
  void reload();
  // folder = tmp_current_path, the window closes, ViewFocusC.
  void Cancel();
  // The path of the selected rows of the selected column (the several-file
  // import and the movie list).
  std::vector<std::string> SelectedPaths();
  // The last double-clicked path when it names a file, empty when none or a
  // folder (a folder is browsed into, never chosen).
  std::string ChosenFile() const;
};

// False, with "Problem accessing file." shown, when a chosen path (null
// included) does not fit command_str with its terminator.
bool PathFitsCommand(const char* path);
// The folder of a path: cut at its last "/" or "\", a separator at the first
// byte kept (a path with no other separator stays whole).
std::string FolderOfPath(const char* path);

// The browser's 16 x 16 RGBA picture of an icon, scaled once from
// BrowserIcons; null when that picture is missing.
const unsigned char* BrowserIconPicture(FileIcon icon);
// An RGBA picture (top row first) averaged into 16 x 16, colours weighted by
// alpha; out holds 16 * 16 * 4 bytes.
void ScaleBrowserIcon(const unsigned char* rgba, int width, int height, unsigned char* out);
