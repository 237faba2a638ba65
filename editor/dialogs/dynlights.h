// The dynamic light dialog (outlet dyn): one of the two lights an added object
// carries, edited as a working copy and written back as the "INIT : " line of
// its property text; and the three light buttons of the added-object
// attribute dialog, which open it and splice the line into the text.
#pragma once

#include "platform/kit/controls.h"

// A light as the dialog edits it.
struct LightParams {
  float x = 0, y = 0, z = 0;
  float r = 1, g = 1, b = 1, a = 1;
  float att = 0.5f, range = 16;
  int kind = 0;   // 0 point, 1 spot, 666 spot projecting texture nt
  int world = 1;  // 1 lights every object, 0 only its own
  int quality = 1;  // 0 high, 1 medium, 2 low
  float spare = 0.042f;
  float rad = 1;
  int place = 0;  // 0 none, 1 top, 2 centre, 3 bottom
  int penumbra = 0;
  int nt = 0;
};

enum { LIGHT_LINE_SIZE = 1024 };

extern LightParams TMPL;
// The line the last OK built, empty after a Cancel.
extern char str_return_from_light_parameter[LIGHT_LINE_SIZE];
// 0 while the light dialog is open, 1 once it closed.
extern unsigned char ending_from_light_parameter;

// The "INIT : " line of a light, cut to size bytes.
void BuildLightLine(const LightParams& p, char* out, int size);

class AppDynLight {
 public:
  kit::DialogWindow* window = nullptr;
  kit::Slider *sliderR = nullptr, *sliderG = nullptr, *sliderB = nullptr;
  kit::Slider *sliderAtt = nullptr, *sliderRange = nullptr, *sliderFOff = nullptr, *sliderRAD = nullptr;
  kit::TextField* nt = nullptr;
  kit::Button *top = nullptr, *center = nullptr, *bottom = nullptr;
  kit::Button *high = nullptr, *medium = nullptr, *low = nullptr;
  kit::Button *selfonly = nullptr, *spot = nullptr, *spotmap = nullptr;
  kit::Button *ok = nullptr, *forget = nullptr;
  void awakeFromNib();
  // Light 1 (set) or light 2 (set2) of added object n into TMPL and the controls.
  void set(int n);
  void set2(int n);
  void change();
  void checkHigh();
  void checkMedium();
  void checkLow();
  void checkTop();
  void checkCenter();
  void checkBottom();
  void checkSelf();
  void checkSpot();
  void checkSpotMap();
  void doOk();
  void doForget();

 private:
  void load(int n, int light);
  void show();
  void quality(int q);
  void placement(int p);
};

// The light buttons of the added-object dialog on added object n, whose
// property text the script view shows and edits: edit light 1, edit light 2,
// add a light. Each waits for the light dialog; the wait ends also when the
// application is asked to quit (as a Cancel).
void LightButtonOne(int n, kit::TextView* script);
void LightButtonTwo(int n, kit::TextView* script);
void LightButtonNew(int n, kit::TextView* script);

void RegisterDynLightDialog();
