// The value prompts and object setting dialogs: one number for a waiting
// command (scale, llen), the highlight outline's size (high), the end of
// sculpting (sc), the bone-tree object's effect factor and smoothing (factor)
// and the dynamic lights' fall-off (falloff).
#pragma once

#include "modelling/generate/highlight.h"  // Required for: CHOOSE_LIGHT_FOR_HIGHLIGHT
#include "platform/kit/controls.h"

// AppScale and AppLen: OK answers the number typed (choice_value, then
// RETURNOFTHEREVENANT 1), Cancel -1 (RETURNOFTHEREVENANT 2).
class AppScale {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField* nfo = nullptr;
  void awakeFromNib();
  void doOk();
  void doForget();
};

class AppLen : public AppScale {};

class AppHigh {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField* nfo = nullptr;
  void awakeFromNib();
  void doOk();
  void doForget();
};

class AppSculpt {
 public:
  kit::DialogWindow* window = nullptr;
  void awakeFromNib() {}
  void doOk();
  void doForget();
};

class AppFactor {
 public:
  kit::DialogWindow* window = nullptr;
  kit::Slider* slider = nullptr;
  kit::CheckBox* smooth = nullptr;
  void awakeFromNib();
  void set();
  void doSmooth();
  void doOk();
  void doForget();
};

class AppFallOff {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField* value = nullptr;
  kit::Slider* slider = nullptr;
  void awakeFromNib();
  void run();
  void change();
  void doOk();
  void doForget();
};

// Registers this file's controllers (called with the displacement dialogs').
void RegisterValuePromptDialogs();
