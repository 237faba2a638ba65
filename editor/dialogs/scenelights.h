// The scene light dialog (outlet light: one light's colour, attenuation,
// range, fall-off, quality level and shadow casting) and the scene colour
// dialog (outlet color: the ambient, interior ambient, light and daylight
// colours).
#pragma once

#include "platform/kit/controls.h"

// The casting flag and the quality level being edited in the light dialog.
extern int selectedlightcasting;
extern int lodlight;
// The colour dialog's mode: 1 ambient, 2 interior ambient, 3 light colour,
// 4 daylight; any other value edits nothing.
extern int var_color;

class AppLight {
 public:
  kit::DialogWindow* window = nullptr;
  kit::Slider *sliderR = nullptr, *sliderG = nullptr, *sliderB = nullptr;
  kit::Slider *sliderAtt = nullptr, *sliderRange = nullptr, *sliderFOff = nullptr;
  kit::TextField* nfo = nullptr;
  kit::CheckBox* donot = nullptr;
  kit::RadioButton *high = nullptr, *medium = nullptr, *low = nullptr;
  int NL = 0;
  void awakeFromNib();
  void set(int n);
  void change();
  void checkHigh();
  void checkMedium();
  void checkLow();
  void checkDoNotCast();
  void doOk();
  void doForget();
};

class AppColor {
 public:
  kit::DialogWindow* window = nullptr;
  kit::Slider *slider1 = nullptr, *slider2 = nullptr, *slider3 = nullptr;
  void awakeFromNib();
  void setParam(int mode);
  void mul2();
  void mul3();
  void div2();
  void div3();
  void doOk();
  void doForget();
};

// Registers both controllers (called with the settings dialog's).
void RegisterSceneLightDialogs();
