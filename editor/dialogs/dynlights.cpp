// The dynamic light dialog and the light buttons of the added-object dialog.
#include "editor/dialogs/dynlights.h"

#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: strlen(), memcpy(), strcspn()

#include "editor/dialogs/bridges.h"  // Required for: DialogWaitPass(), getIntFromTextField()
#include "editor/dialogs/commandbridges.h"  // Required for: DynLightParam1C(), DynLightParam2C()
#include "editor/dialogs/controller.h"
#include "foundation/hostwindows.h"  // Required for: POK_INFO()
#include "mesh/object/object3d.h"
#include "scene/properties.h"  // Required for: FSM_Execute()
#include "scene/qel.h"

LightParams TMPL;
char str_return_from_light_parameter[LIGHT_LINE_SIZE];
unsigned char ending_from_light_parameter = 1;

namespace {

CObject3D* AddedObject(int n) {
  return n >= 0 && n < Scene.nbAdded && n < SCENE_OBJECTS ? Scene.Added[n] : nullptr;
}

void SetSlider(kit::Slider* s, double min, double max) {
  if (!s) return;
  s->minValue = min;
  s->maxValue = max;
}
void ShowSlider(kit::Slider* s, float v) {
  if (s) s->value = v;
}
void ReadSlider(kit::Slider* s, float* v) {
  if (s) *v = (float)s->value;
}
int Penumbra(const kit::Slider* s, int old) { return s ? (int)(s->value + 0.1) : old; }

void DefaultLight(CObjectLight* l) {
  l->Pos.Init(0, 0, 0);
  l->Color.Init(1, 0.85f, 0.3f, 1);
  l->Att = 0.5f;
  l->Range = 16;
  l->Type = 0;
  l->Falloff = 0.042f;
  l->Rad = 1;
  l->Place = 2;
  l->Penumbra = 0;
  l->World = 1;
  l->Quality = 1;
}

// A heap copy of a and, when b is given, CR LF and b.
char* Joined(const char* a, size_t na, const char* b) {
  const size_t nb = b ? strlen(b) : 0;
  char* t = (char*)malloc(na + (b ? 2 + nb : 0) + 1);
  if (!t) return nullptr;
  memcpy(t, a, na);
  size_t at = na;
  if (b) {
    t[at++] = '\r';
    t[at++] = '\n';
    memcpy(t + at, b, nb);
    at += nb;
  }
  t[at] = 0;
  return t;
}

void Replace(CObject3D* o, char* text) {
  if (!text) return;  // out of memory: the text stays
  free(o->AnimString);
  o->AnimString = text;
}

// The first line ends at the first CR, LF or the end; the rest starts past
// the CRs and LFs that end it.
size_t FirstLineLength(const char* t) { return strcspn(t, "\r\n"); }
const char* Rest(const char* t) {
  t += FirstLineLength(t);
  while (*t == '\r' || *t == '\n') t++;
  return t;
}

void ShowText(kit::TextView* script, const CObject3D* o) {
  if (script) script->SetString(o->AnimString ? o->AnimString : "");
}

// The script view's text, when not empty, becomes the property text; then it
// is parsed. Null when n names no added object.
CObject3D* TakeScript(int n, kit::TextView* script) {
  CObject3D* o = AddedObject(n);
  if (!o) return nullptr;
  if (script && !script->text.empty()) Replace(o, Joined(script->String(), script->text.size(), nullptr));
  FSM_Execute(&Scene, n);
  return o;
}

// Opens the light dialog on a light of object n and waits for its line (empty
// on Cancel, on quit, or when the dialog could not be shown). False when the
// object went away meanwhile.
bool AskLight(int n, int light, const CObject3D* o) {
  str_return_from_light_parameter[0] = 0;
  ending_from_light_parameter = 1;  // stays 1 when no window opens
  if (light == 0)
    DynLightParam1C(n);
  else
    DynLightParam2C(n);
  while (ending_from_light_parameter == 0) {
    if (!DialogWaitPass()) {
      str_return_from_light_parameter[0] = 0;
      break;
    }
  }
  return AddedObject(n) == o;
}

bool HasLine() { return str_return_from_light_parameter[0] != 0; }

}  // namespace

void BuildLightLine(const LightParams& p, char* out, int size) {
  if (!out || size <= 0) return;
  static const char* const kAll[] = {"LIGHT ", "SPOTLIGHT ", "SPOTMAP "};
  static const char* const kSelf[] = {"SELFLIGHT ", "SELFSPOTLIGHT ", "SELFSPOTMAP "};
  const int k = p.kind == 0 ? 0 : p.kind == 1 ? 1 : p.kind == 666 ? 2 : -1;
  const char* kind = k < 0 ? "" : p.world ? kAll[k] : kSelf[k];
  static const char* const kPlaces[] = {"", "TOP ", "CENTER ", "BOTTOM "};
  const char* place = p.place >= 1 && p.place <= 3 ? kPlaces[p.place] : "";
  char texture[32] = "", radius[48] = "";
  if (p.kind == 666) {
    snprintf(texture, sizeof texture, "NT %d ", p.nt);
    snprintf(radius, sizeof radius, "RAD %3.3f ", p.rad);
  }
  static const char* const kQualities[] = {"HIGHD ", "MEDIUMD ", "LOWD "};
  const char* quality = p.quality >= 0 && p.quality <= 2 ? kQualities[p.quality] : "";
  snprintf(out, (size_t)size, "INIT : %s%s%2.2f %2.2f %2.2f RANGE %2.2f ATT %2.3f %s%s%sPENUMBRA%d", kind, place, p.r,
           p.g, p.b, p.range, p.att, texture, radius, quality, p.penumbra);
}

// ---- The light dialog ----

void AppDynLight::awakeFromNib() {
  SetSlider(sliderR, 0, 1);
  SetSlider(sliderG, 0, 1);
  SetSlider(sliderB, 0, 1);
  SetSlider(sliderAtt, 0.02, 0.42);
  SetSlider(sliderRange, 0, 50);
  SetSlider(sliderFOff, 0, 5);
  SetSlider(sliderRAD, 0.1, 4);
  if (nt) nt->SetString("0");
  for (kit::Button* b : {top, center, bottom, high, medium, low, selfonly, spot, spotmap}) SetButtonState(b, false);
}

void AppDynLight::load(int n, int light) {
  if (const CObject3D* o = AddedObject(n)) {
    const CObjectLight& l = o->Lights[light];
    TMPL.x = l.Pos.x, TMPL.y = l.Pos.y, TMPL.z = l.Pos.z;
    TMPL.r = l.Color.r, TMPL.g = l.Color.g, TMPL.b = l.Color.b, TMPL.a = l.Color.a;
    TMPL.att = l.Att;
    TMPL.range = l.Range;
    TMPL.kind = l.Type < 0 ? -l.Type : l.Type;
    TMPL.world = l.World;
    TMPL.quality = l.Quality;
    TMPL.spare = l.Falloff;
    TMPL.rad = l.Rad;
    TMPL.place = l.Place;
    TMPL.penumbra = l.Penumbra;
    TMPL.nt = o->LightNT[light];
  }
  show();
  ending_from_light_parameter = 0;
}

void AppDynLight::show() {
  ShowSlider(sliderR, TMPL.r);
  ShowSlider(sliderG, TMPL.g);
  ShowSlider(sliderB, TMPL.b);
  ShowSlider(sliderAtt, TMPL.att);
  ShowSlider(sliderRange, TMPL.range);
  ShowSlider(sliderFOff, (float)TMPL.penumbra);
  ShowSlider(sliderRAD, TMPL.rad);
  SetButtonState(spot, TMPL.kind == 1);
  SetButtonState(spotmap, TMPL.kind == 666);
  SetButtonState(selfonly, TMPL.world == 0);
  SetButtonState(top, TMPL.place == 1);
  SetButtonState(center, TMPL.place == 2);
  SetButtonState(bottom, TMPL.place == 3);
  SetButtonState(high, TMPL.quality == 0);
  SetButtonState(medium, TMPL.quality == 1);
  SetButtonState(low, TMPL.quality == 2);
  if (nt) {
    char text[32];
    snprintf(text, sizeof text, "%d", TMPL.nt);
    nt->SetString(text);
  }
}

void AppDynLight::set(int n) { load(n, 0); }
void AppDynLight::set2(int n) { load(n, 1); }

void AppDynLight::change() {
  ReadSlider(sliderAtt, &TMPL.att);
  ReadSlider(sliderRange, &TMPL.range);
  ReadSlider(sliderRAD, &TMPL.rad);
  if (sliderFOff) sliderFOff->value = Penumbra(sliderFOff, 0);
}

void AppDynLight::quality(int q) {
  TMPL.quality = q;
  SetButtonState(high, q == 0);
  SetButtonState(medium, q == 1);
  SetButtonState(low, q == 2);
}
void AppDynLight::checkHigh() { quality(0); }
void AppDynLight::checkMedium() { quality(1); }
void AppDynLight::checkLow() { quality(2); }

// A second click on the placement shown takes it away.
void AppDynLight::placement(int p) {
  TMPL.place = TMPL.place == p ? 0 : p;
  SetButtonState(top, TMPL.place == 1);
  SetButtonState(center, TMPL.place == 2);
  SetButtonState(bottom, TMPL.place == 3);
}
void AppDynLight::checkTop() { placement(1); }
void AppDynLight::checkCenter() { placement(2); }
void AppDynLight::checkBottom() { placement(3); }

void AppDynLight::checkSelf() {
  TMPL.world = TMPL.world ? 0 : 1;
  SetButtonState(selfonly, TMPL.world == 0);
}

void AppDynLight::checkSpot() {
  TMPL.kind = TMPL.kind == 1 ? 0 : 1;
  SetButtonState(spot, TMPL.kind == 1);
  SetButtonState(spotmap, TMPL.kind == 666);
}
void AppDynLight::checkSpotMap() {
  TMPL.kind = TMPL.kind == 666 ? 0 : 666;
  SetButtonState(spot, TMPL.kind == 1);
  SetButtonState(spotmap, TMPL.kind == 666);
}

void AppDynLight::doOk() {
  ReadSlider(sliderR, &TMPL.r);
  ReadSlider(sliderG, &TMPL.g);
  ReadSlider(sliderB, &TMPL.b);
  ReadSlider(sliderAtt, &TMPL.att);
  ReadSlider(sliderRange, &TMPL.range);
  ReadSlider(sliderRAD, &TMPL.rad);
  TMPL.penumbra = Penumbra(sliderFOff, TMPL.penumbra);
  getIntFromTextField(nt, &TMPL.nt);
  BuildLightLine(TMPL, str_return_from_light_parameter, sizeof str_return_from_light_parameter);
  dialogs::CloseDialog(window);
  ending_from_light_parameter = 1;
}

void AppDynLight::doForget() {
  str_return_from_light_parameter[0] = 0;
  dialogs::CloseDialog(window);
  ending_from_light_parameter = 1;
}

// ---- The light buttons of the added-object dialog ----

void LightButtonOne(int n, kit::TextView* script) {
  CObject3D* o = TakeScript(n, script);
  if (!o) return;
  if (!o->AnimString) {
    if (script) script->SetString("");
    return;
  }
  if (o->Lights[0].Att < 0) {
    POK_INFO("No dynamic light defined.");
    return;
  }
  if (!AskLight(n, 0, o)) return;
  if (HasLine()) {
    // Without a second light the line is the whole text; with one, the lines
    // after the first stay.
    const char* old = o->AnimString;
    const char* line = str_return_from_light_parameter;
    const bool alone = o->Lights[1].Att <= 0 || !old;
    Replace(o, Joined(line, strlen(line), alone ? nullptr : Rest(old)));
  }
  ShowText(script, o);
  FSM_Execute(&Scene, n);
}

void LightButtonTwo(int n, kit::TextView* script) {
  CObject3D* o = TakeScript(n, script);
  if (!o) return;
  if (!o->AnimString) {
    if (script) script->SetString("");
    return;
  }
  if (o->Lights[1].Att < 0) {
    POK_INFO("No second dynamic light defined.");
    return;
  }
  if (!AskLight(n, 1, o)) return;
  if (HasLine() && o->AnimString) {
    Replace(o, Joined(o->AnimString, FirstLineLength(o->AnimString), str_return_from_light_parameter));
    FSM_Execute(&Scene, n);
  }
  ShowText(script, o);
}

void LightButtonNew(int n, kit::TextView* script) {
  CObject3D* o = TakeScript(n, script);
  if (!o) return;
  if (o->Lights[0].Att <= 0) {
    DefaultLight(&o->Lights[0]);
    if (!AskLight(n, 0, o)) return;
    const char* line = str_return_from_light_parameter;
    if (HasLine()) Replace(o, Joined(line, strlen(line), nullptr));
    ShowText(script, o);
    FSM_Execute(&Scene, n);
  } else if (o->Lights[1].Att <= 0) {
    DefaultLight(&o->Lights[1]);
    if (!AskLight(n, 1, o)) return;
    if (HasLine()) {
      const char* old = o->AnimString ? o->AnimString : "";
      Replace(o, Joined(old, FirstLineLength(old), str_return_from_light_parameter));
      FSM_Execute(&Scene, n);
    }
    ShowText(script, o);
  } else {
    POK_INFO("Two dynamic lights are already defined.");
  }
}

// ---- Registration ----

namespace {

using dialogs::Connect;
using dialogs::NamedAction;

bool DynLightOutlet(void* p, const char* o, void* object) {
  AppDynLight* c = (AppDynLight*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "sliderR", &c->sliderR, object) ||
         Connect(o, "sliderG", &c->sliderG, object) || Connect(o, "sliderB", &c->sliderB, object) ||
         Connect(o, "sliderAtt", &c->sliderAtt, object) || Connect(o, "sliderRange", &c->sliderRange, object) ||
         Connect(o, "sliderFOff", &c->sliderFOff, object) || Connect(o, "sliderRAD", &c->sliderRAD, object) ||
         Connect(o, "nt", &c->nt, object) || Connect(o, "top", &c->top, object) ||
         Connect(o, "center", &c->center, object) || Connect(o, "bottom", &c->bottom, object) ||
         Connect(o, "high", &c->high, object) || Connect(o, "medium", &c->medium, object) ||
         Connect(o, "low", &c->low, object) || Connect(o, "selfonly", &c->selfonly, object) ||
         Connect(o, "spot", &c->spot, object) || Connect(o, "spotmap", &c->spotmap, object) ||
         Connect(o, "ok", &c->ok, object) || Connect(o, "forget", &c->forget, object);
}

template <void (AppDynLight::*M)()>
void Call(void* t, kit::Control*) {
  (((AppDynLight*)t)->*M)();
}

const NamedAction kDynLightActions[] = {
    {"set:", [](void* t, kit::Control*) { ((AppDynLight*)t)->set(BridgeMessageArgument().number); }},
    {"set2:", [](void* t, kit::Control*) { ((AppDynLight*)t)->set2(BridgeMessageArgument().number); }},
    {"change", Call<&AppDynLight::change>},
    {"checkHigh:", Call<&AppDynLight::checkHigh>},
    {"checkMedium:", Call<&AppDynLight::checkMedium>},
    {"checkLow:", Call<&AppDynLight::checkLow>},
    {"checkTop:", Call<&AppDynLight::checkTop>},
    {"checkCenter:", Call<&AppDynLight::checkCenter>},
    {"checkBottom:", Call<&AppDynLight::checkBottom>},
    {"checkSelf:", Call<&AppDynLight::checkSelf>},
    {"checkSpot:", Call<&AppDynLight::checkSpot>},
    {"checkSpotMap:", Call<&AppDynLight::checkSpotMap>},
    {"doOk:", Call<&AppDynLight::doOk>},
    {"doForget:", Call<&AppDynLight::doForget>},
};

}  // namespace

void RegisterDynLightDialog() {
  dialogs::Register<AppDynLight>(
      "AppDynLight", DynLightOutlet, [](const char* n) { return dialogs::FindAction(kDynLightActions, n); },
      [](void* t) { ((AppDynLight*)t)->awakeFromNib(); });
}
