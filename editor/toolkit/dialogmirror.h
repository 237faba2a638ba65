// A script dialog shown as a native window while a scene module runs: one
// control record per item, user actions written back into the items and sent to
// the script, and the script's changes pushed back into the controls.
#pragma once

#include "editor/toolkit/dialogs.h"
#include "editor/toolkit/filesystemnode.h"
#include "platform/kit/controls.h"

enum { MIRROR_CONTROLS = 64 };

// The native file browser lists FileSystemNode's columns: the filter is
// ExtBrowser and nExtBrowser, upper-cased from the control's patterns; it starts
// in urlstart (foundation/hostwindows.h).

class AppDialogs {
 public:
  bool loaded = false;
  kit::DialogWindow window;
  kit::TextField texts[MIRROR_CONTROLS];
  int ntexts = 0;
  kit::Button butns[MIRROR_CONTROLS];
  int nbutns = 0;
  kit::Slider sliders[MIRROR_CONTROLS];
  int nsliders = 0;
  kit::Box boxes[MIRROR_CONTROLS];
  int nboxes = 0;
  kit::ScrollView scrolls[MIRROR_CONTROLS];  // each holds its table
  int ntables = 0;
  kit::ImageView image;
  bool has_image = false;
  bwFileCtrl* files = nullptr;
  int idfiles = -1;
  kit::Browser browser;
  kit::PathControl FilePath;
  kit::TextField infos;
  kit::TextField FileName;
  FileSystemNode* rootNode = nullptr;  // the browser's root folder (owned), null when none
  char FileDoubleClicked[4096] = {};
  int offsetid = 0;
  bwDialog* dlg = nullptr;
  int num[DIALOG_MAX_ITEMS] = {};  // item index -> index among its kind, -1 none
  bool first_responder = false;

  void set(int depth) { offsetid = depth; }
  void run(bwDialog* dialog);
  void update();
  // Action of the control whose tag (item index) is given.
  void messaging(int tag);
  void res() { first_responder = true; }
  void poll() {}
  void stop();
  // A text field's editing ended with this text.
  void textDidEndEditing(int tag, const char* value);
  // File browser: a click or double click on the node of this path; the file
  // names selected in the clicked column (multi-selection).
  void browserSimpleClick(const char* path, const char* const* selected, int nselected);
  void browserDoubleClick(const char* path, const char* const* selected, int nselected);
  void pathControlDoubleClick(const char* url);
  // The browser's root: made for urlstart when there is none yet.
  FileSystemNode* rootItemForBrowser();
  AppDialogs() = default;
  AppDialogs(const AppDialogs&) = delete;
  AppDialogs& operator=(const AppDialogs&) = delete;
  ~AppDialogs() { delete rootNode; }
  // Lists: rows of the list of this tag, a row's text, and a new selection.
  int numberOfRowsInTableView(int tag) const;
  const char* rowText(int tag, int row) const;
  void tableViewSelectionDidChange(int tag, const int* rows, int nrows);
  // The list box, slider ... of an item index, or null.
  DialogItem* ItemAt(int tag) const;
};
