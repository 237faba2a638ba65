// The edit-log text window (outlet scriptedit): the edit log as text, loaded
// back as the log or saved to "script.txt" of the user data folder; and the
// animation inversion dialog (outlet invert).
#pragma once

#include "platform/kit/controls.h"

class AppScriptEdit {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextView* text = nullptr;
  void awakeFromNib();
  // Shows a text (null: empty).
  void set(const char* value);
  // The text becomes the edit log, one line per line feed (a carriage return
  // before it kept), lines of any length.
  void doLoad();
  // The text and its terminating zero byte go to "script.txt".
  void doSave();
  void doOk();
};

class AppAnim {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField* start = nullptr;
  kit::TextField* end = nullptr;
  void awakeFromNib();
  void doInvert();
  void doForget();
};

// The script text as the dialog copies it: Text_script replaced by a copy of
// text; false, Text_script unchanged, when memory runs out.
bool SetScriptText(const char* text);
