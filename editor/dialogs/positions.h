// The position dialog (outlet coorot: the current object's position and
// rotation as six numbers) and the quick property dialog (outlet quickset: one
// line added to the property texts of added objects).
#pragma once

#include "platform/kit/controls.h"

class QEL;

class AppCooRot {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField *textX = nullptr, *textY = nullptr, *textZ = nullptr;
  kit::TextField *textRX = nullptr, *textRY = nullptr, *textRZ = nullptr;
  void awakeFromNib();
  void run();
  void doOk();
  void doForget();
};

class AppQuickSet {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField* nfo = nullptr;
  void awakeFromNib();
  void doOk();
  void doForget();
};

// Adds a line to the property text of added object i of the scene unless the
// text holds it already: an empty text becomes the line and CR LF, another one
// the old text, CR LF, the line and CR LF. False when memory runs out (the text
// unchanged) or i names no added object.
bool AddPropertyLine(QEL* scene, int i, const char* line);
