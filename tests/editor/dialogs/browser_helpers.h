// Helpers of the browsing dialogs' tests: fixture files, a dialog opened as
// its bridge opens it, and rows of the column browser found by name.
#pragma once

#include <stdio.h>
#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "editor/toolkit/filesystemnode.h"
#include "foundation/globals.h"
#include "foundation/hostwindows.h"
#include "platform/duzod/startup.h"
#include "platform/kit/controls.h"
#include "platform/kit/uifile.h"
#include "platform/kit/window.h"

// Entries under dir: a name ending in "/" is a folder, others are files of
// one byte; parent folders are made as needed.
inline void MakeFiles(const std::string& dir, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const std::string path = dir + "/" + name;
    for (size_t at = dir.size() + 1; (at = path.find('/', at)) != std::string::npos; at++)
      mkdir(path.substr(0, at).c_str(), 0700);
    if (path.back() == '/') continue;
    if (FILE* f = fopen(path.c_str(), "wb")) {
      fputc('x', f);
      fclose(f);
    }
  }
}

// The steps of a browser's bridge: frames held, the filter, the start folder
// and the saved current folder, the window in front, then reload.
inline bool OpenBrowser(kit::InterfaceFile* file, const char* outlet, std::initializer_list<const char*> extensions,
                        const std::string& start) {
  MainFrame = 0;
  nExtBrowser = 0;
  for (const char* e : extensions) snprintf(ExtBrowser[nExtBrowser++], sizeof ExtBrowser[0], "%s", e);
  snprintf(urlstart, sizeof urlstart, "%s", start.c_str());
  snprintf(tmp_current_path, sizeof tmp_current_path, "%s", current_path);
  kit::DialogWindow* w = kit::InterfaceWindow(file, outlet);
  if (!w) return false;
  kit::OrderFront(w);
  return kit::SendControllerMessage(file, outlet, "reload");
}

inline std::string RowName(const kit::Browser* b, int column, int row) {
  void* item = b->ItemAt(column, row);
  return item && b->delegate.name ? b->delegate.name(b->context, item) : std::string();
}

inline std::vector<std::string> ColumnNames(const kit::Browser* b, int column) {
  std::vector<std::string> names;
  for (int r = 0, n = b->RowCount(column); r < n; r++) names.push_back(RowName(b, column, r));
  return names;
}

// The row of a column showing name, -1 when none.
inline int RowOf(const kit::Browser* b, int column, const char* name) {
  for (int r = 0, n = b->RowCount(column); r < n; r++)
    if (RowName(b, column, r) == name) return r;
  return -1;
}

inline bool Click(kit::Browser* b, int column, const char* name, bool extend = false) {
  const int row = RowOf(b, column, name);
  return row >= 0 && b->ClickRow(column, row, extend);
}

inline bool DoubleClick(kit::Browser* b, int column, const char* name) {
  const int row = RowOf(b, column, name);
  return row >= 0 && b->DoubleClickRow(column, row);
}
