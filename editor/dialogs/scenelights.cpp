// The scene light and scene colour dialogs. Both change the scene only on OK
// and log the line that replays the change.
#include "editor/dialogs/scenelights.h"

#include <stdio.h>  // Required for: snprintf()

#include "editor/state/editlog.h"  // Required for: ADDSCRIPT()
#include "editor/dialogs/bridges.h"    // Required for: BridgeMessageArgument()
#include "editor/dialogs/controller.h"
#include "editor/dialogs/registry.h"
#include "editor/state/extra_tabs.h"  // Required for: LIGHTCOLOR
#include "render/api.h"               // Required for: Render, RENDER_LIGHTS
#include "scene/qel.h"

int selectedlightcasting = 1;
int lodlight = 0;
int var_color = 0;

namespace {

// A light number both the renderer's table and the scene's per-light values hold.
bool LightNumber(int n) { return n >= 0 && n < RENDER_LIGHTS && n < SCENE_PENUMBRAS; }

void Range(kit::Slider* s, double low, double high) {
  if (!s) return;
  s->minValue = low;
  s->maxValue = high;
}

void Show(kit::Slider* s, float v) {
  if (s) s->value = v;
}

float Value(const kit::Slider* s, float otherwise) { return s ? (float)s->value : otherwise; }

void LightChange(void* t, kit::Control*) { ((AppLight*)t)->change(); }

// A scene colour: where its three values live, its title and keyword.
struct SceneColor {
  float *r, *g, *b;
  const char* title;
  const char* keyword;
};

bool ColorOf(int mode, SceneColor* c) {
  switch (mode) {
    case 1: *c = {&Scene.Ambient.r, &Scene.Ambient.g, &Scene.Ambient.b, "Ambient Color", "AMBIENT"}; return true;
    case 2:
      *c = {&Scene.AmbientSecond.r, &Scene.AmbientSecond.g, &Scene.AmbientSecond.b, "Interior Ambient Color",
            "AMBIENTINTERIOR"};
      return true;
    case 3: *c = {&LIGHTCOLOR.r, &LIGHTCOLOR.g, &LIGHTCOLOR.b, "Light Color", "LIGHTCOLOR"}; return true;
    case 4:
      *c = {&Scene.DayLightColor.r, &Scene.DayLightColor.g, &Scene.DayLightColor.b, "Day Light Color", "DAYLIGHT"};
      return true;
    default: return false;
  }
}

}  // namespace

void AppLight::awakeFromNib() {
  Range(sliderR, 0, 1);
  Range(sliderG, 0, 1);
  Range(sliderB, 0, 1);
  Range(sliderAtt, 0.02, 0.8);
  Range(sliderRange, 0, 50);
  Range(sliderFOff, 0, 1);
  if (nfo) nfo->SetString("");
  for (kit::Slider* s : {sliderAtt, sliderFOff, sliderRange}) {
    if (!s) continue;
    s->target = this;
    s->action = LightChange;
    s->targetSet = true;
  }
  selectedlightcasting = 1;
  for (kit::Button* b : {(kit::Button*)donot, (kit::Button*)high, (kit::Button*)medium, (kit::Button*)low})
    SetButtonState(b, false);
}

void AppLight::set(int n) {
  NL = n;
  if (!LightNumber(n)) return;
  const CLight3D& l = Render.lights[n];
  Show(sliderR, l.color[0]);
  Show(sliderG, l.color[1]);
  Show(sliderB, l.color[2]);
  Show(sliderAtt, l.attenuation);
  Show(sliderRange, l.range);
  Show(sliderFOff, Scene.LightPenumbra[n]);
  if (nfo) {
    char text[160];
    snprintf(text, sizeof text, "Light n\xb0%d\n Att:%3.3f Range:%3.3f FOff:%3.3f", n, l.attenuation, l.range,
             Scene.LightPenumbra[n]);
    nfo->SetString(text);
  }
  selectedlightcasting = l.shadow;
  SetButtonState(donot, selectedlightcasting != 1);
  lodlight = Scene.lodlight[n];
  SetButtonState(high, lodlight == 0);
  SetButtonState(medium, lodlight == 1);
  SetButtonState(low, lodlight == 2);
}

void AppLight::change() {
  if (!nfo) return;
  char text[160];
  snprintf(text, sizeof text, "Light n\xb0%d\nAtt:%3.3f Range:%3.3f FOff:%3.3f", NL, Value(sliderAtt, 0),
           Value(sliderRange, 0), Value(sliderFOff, 0));
  nfo->SetString(text);
}

void AppLight::checkHigh() {
  lodlight = 0;
  SetButtonState(high, true);
  SetButtonState(medium, false);
  SetButtonState(low, false);
}

void AppLight::checkMedium() {
  lodlight = 1;
  SetButtonState(high, false);
  SetButtonState(medium, true);
  SetButtonState(low, false);
}

void AppLight::checkLow() {
  lodlight = 2;
  SetButtonState(high, false);
  SetButtonState(medium, false);
  SetButtonState(low, true);
}

void AppLight::checkDoNotCast() {
  selectedlightcasting = (selectedlightcasting & 1) ? 0 : 1;
  SetButtonState(donot, selectedlightcasting == 0);
}

void AppLight::doOk() {
  if (LightNumber(NL)) {
    CLight3D& l = Render.lights[NL];
    l.color[0] = Value(sliderR, l.color[0]);
    l.color[1] = Value(sliderG, l.color[1]);
    l.color[2] = Value(sliderB, l.color[2]);
    l.attenuation = Value(sliderAtt, l.attenuation);
    l.range = Value(sliderRange, l.range);
    l.shadow = selectedlightcasting;
    Scene.LightPenumbra[NL] = Value(sliderFOff, Scene.LightPenumbra[NL]);
    Scene.lodlight[NL] = lodlight;
    char line[256];
    snprintf(line, sizeof line, "ADDLIGHT %d POSITION %3.3f %3.3f %3.3f COLOR %3.3f %3.3f %3.3f AR %3.3f %3.3f", NL,
             l.pos[0], l.pos[1], l.pos[2], l.color[0], l.color[1], l.color[2], l.attenuation, l.range);
    ADDSCRIPT(line);
  }
  dialogs::CloseDialog(window);
}

void AppLight::doForget() { dialogs::CloseDialog(window); }

void AppColor::awakeFromNib() {
  Range(slider1, 0, 1);
  Range(slider2, 0, 1);
  Range(slider3, 0, 1);
}

void AppColor::setParam(int mode) {
  var_color = mode;
  SceneColor c;
  if (!ColorOf(mode, &c)) return;
  Show(slider1, *c.r);
  Show(slider2, *c.g);
  Show(slider3, *c.b);
  if (window) kit::CopyText(window->title, sizeof window->title, c.title);
}

namespace {

// Each colour slider times f, at most 1.
void Scale(AppColor* c, float f) {
  for (kit::Slider* s : {c->slider1, c->slider2, c->slider3}) {
    if (!s) continue;
    const float v = (float)s->value * f;
    s->value = v > 1 ? 1 : v;
  }
}

}  // namespace

void AppColor::mul2() { Scale(this, 2); }
void AppColor::mul3() { Scale(this, 3); }
void AppColor::div2() { Scale(this, 0.5f); }
void AppColor::div3() { Scale(this, 0.33333334f); }

void AppColor::doOk() {
  SceneColor c;
  if (ColorOf(var_color, &c)) {
    *c.r = Value(slider1, *c.r);
    *c.g = Value(slider2, *c.g);
    *c.b = Value(slider3, *c.b);
    ADDSCRIPT(c.keyword, *c.r, *c.g, *c.b);
  }
  dialogs::CloseDialog(window);
}

void AppColor::doForget() { dialogs::CloseDialog(window); }

namespace {

using dialogs::Connect;
using dialogs::NamedAction;

bool LightOutlet(void* p, const char* o, void* object) {
  AppLight* c = (AppLight*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "sliderR", &c->sliderR, object) ||
         Connect(o, "sliderG", &c->sliderG, object) || Connect(o, "sliderB", &c->sliderB, object) ||
         Connect(o, "sliderAtt", &c->sliderAtt, object) || Connect(o, "sliderRange", &c->sliderRange, object) ||
         Connect(o, "sliderFOff", &c->sliderFOff, object) || Connect(o, "nfo", &c->nfo, object) ||
         Connect(o, "donot", &c->donot, object) || Connect(o, "high", &c->high, object) ||
         Connect(o, "medium", &c->medium, object) || Connect(o, "low", &c->low, object);
}
const NamedAction kLightActions[] = {
    {"set:", [](void* t, kit::Control*) { ((AppLight*)t)->set(BridgeMessageArgument().number); }},
    {"change", LightChange},
    {"checkHigh:", [](void* t, kit::Control*) { ((AppLight*)t)->checkHigh(); }},
    {"checkMedium:", [](void* t, kit::Control*) { ((AppLight*)t)->checkMedium(); }},
    {"checkLow:", [](void* t, kit::Control*) { ((AppLight*)t)->checkLow(); }},
    {"checkDoNotCast:", [](void* t, kit::Control*) { ((AppLight*)t)->checkDoNotCast(); }},
    {"doOk:", [](void* t, kit::Control*) { ((AppLight*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppLight*)t)->doForget(); }},
};

bool ColorOutlet(void* p, const char* o, void* object) {
  AppColor* c = (AppColor*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "slider1", &c->slider1, object) ||
         Connect(o, "slider2", &c->slider2, object) || Connect(o, "slider3", &c->slider3, object);
}
const NamedAction kColorActions[] = {
    {"setParam:", [](void* t, kit::Control*) { ((AppColor*)t)->setParam(BridgeMessageArgument().number); }},
    {"mul2:", [](void* t, kit::Control*) { ((AppColor*)t)->mul2(); }},
    {"mul3:", [](void* t, kit::Control*) { ((AppColor*)t)->mul3(); }},
    {"div2:", [](void* t, kit::Control*) { ((AppColor*)t)->div2(); }},
    {"div3:", [](void* t, kit::Control*) { ((AppColor*)t)->div3(); }},
    {"doOk:", [](void* t, kit::Control*) { ((AppColor*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppColor*)t)->doForget(); }},
};

}  // namespace

void RegisterSceneLightDialogs() {
  dialogs::Register<AppLight>(
      "AppLight", LightOutlet, [](const char* n) { return dialogs::FindAction(kLightActions, n); },
      [](void* t) { ((AppLight*)t)->awakeFromNib(); });
  dialogs::Register<AppColor>(
      "AppColor", ColorOutlet, [](const char* n) { return dialogs::FindAction(kColorActions, n); },
      [](void* t) { ((AppColor*)t)->awakeFromNib(); });
}
