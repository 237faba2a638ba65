// The displacement, scaling, dimension, cutting, flatten and round
// tessellation dialogs, and the registration of this file's, the value
// prompts' and the pose dialogs' controllers.
#include "editor/dialogs/displacement.h"

#include <math.h>    // Required for: isfinite(), NAN
#include <stdio.h>   // Required for: snprintf()

#include "editor/core/interface/dialogedits.h"  // Required for: doFlatten()
#include "editor/core/undo/undo.h"              // Required for: backup_undo()
#include "editor/state/editlog.h"           // Required for: ADDSCRIPT()
#include "editor/dialogs/bridges.h"             // Required for: getFloatFromTextField(), LoadRAWC(), RAW_LOAD
#include "editor/dialogs/controller.h"
#include "editor/dialogs/poses.h"
#include "editor/dialogs/prompts.h"
#include "editor/dialogs/registry.h"
#include "editor/state/messages.h"  // Required for: POK_NOTHING()
#include "mesh/object/object3d.h"
#include "modelling/scene/scaling.h"    // Required for: FullSceneScaling(), VegetalGenerator
#include "modelling/scene/scenecuts.h"  // Required for: Cutting3x3VerticalPlanes()
#include "render/api.h"       // Required for: Render, RENDER_LIGHTS
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "world/vegetal.h"    // Required for: CVegetal

int nolightsd = 0, nolightsdaa = 0;
int LINK_XYZ = 0;
int tag_preserveA = 0, tag_preserveB = 0;
CVector mini_cut{0, 0, 0}, maxi_cut{0, 0, 0};
int pv_var = 0, pv_var_scale = 2000;

namespace {

int Clamped(int n, int most) { return n < 0 ? 0 : n > most ? most : n; }

CObject3D* WorldAt(int i) { return i >= 0 && i < Clamped(Scene.nbWorld, SCENE_OBJECTS) ? Scene.World[i] : nullptr; }
CObject3D* AddedAt(int i) { return i >= 0 && i < Clamped(Scene.nbAdded, SCENE_OBJECTS) ? Scene.Added[i] : nullptr; }
// The selected object of the table the editor works on, null for none.
CObject3D* Selected() { return TOGGLE_ADDED ? AddedAt(Scene.Focus) : WorldAt(Scene.Focus); }

double SliderValue(const kit::Slider* s) { return s ? s->value : 0; }

// A check box mirroring a 0/1 global: flipped, then shown.
void Flip(int* flag, kit::CheckBox* box) {
  *flag = *flag ? 0 : 1;
  if (box) box->state = *flag;
}

float ReadFloat(kit::TextField* field) {
  float v = 0;
  getFloatFromTextField(field, &v);
  return v;
}

// "Value: %3.3f" of the slider's whole value times a step.
void ShowValue(kit::TextField* label, const kit::Slider* s, double step) {
  SetFieldNumber(label, "Value: %3.3f", (double)(int)SliderValue(s) * step);
}

}  // namespace

bool LocalBounds(const CObject3D* o, CVector* lo, CVector* hi) {
  if (!o || o->nVertices <= 0 || !o->Vertices) return false;
  CVector a{100000, 100000, 100000}, b{-100000, -100000, -100000};
  for (int v = 0; v < o->nVertices; v++) {
    const CVector& p = o->Vertices[v].Stok;
    if (p.x < a.x) a.x = p.x;
    if (p.y < a.y) a.y = p.y;
    if (p.z < a.z) a.z = p.z;
    if (p.x > b.x) b.x = p.x;
    if (p.y > b.y) b.y = p.y;
    if (p.z > b.z) b.z = p.z;
  }
  *lo = a;
  *hi = b;
  return true;
}

void DisplaceScene(QEL* scene, const CVector& d, int lightsOnly, int keepLights) {
  char text[256];
  snprintf(text, sizeof text, "%.3f %.3f %.3f TAG %d %d", d.x, d.y, d.z, lightsOnly, keepLights);
  ADDSCRIPT("SCENEDISPLACE", text);
  if (lightsOnly != 1) {
    for (int i = 0; i < Clamped(scene->nbWorld, SCENE_OBJECTS); i++)
      if (CObject3D* o = scene->World[i]) o->Coo += d;
    for (int i = 0; i < Clamped(scene->nbAdded, SCENE_OBJECTS); i++) {
      if (CObject3D* o = scene->Added[i]) o->Coo += d;
      for (AddedPlacement* p : scene->AddedPlacements[i])
        if (p) p->Position += d;
    }
    if (keepLights == 1) return;
  }
  for (int i = 0; i < Clamped(Render.lightCount, RENDER_LIGHTS); i++) {
    const CLight3D l = Render.lights[i];
    const CVector at{l.pos[0] + d.x, l.pos[1] + d.y, l.pos[2] + d.z};
    Render.SetLightPoint(i, at, l.color[0], l.color[1], l.color[2], l.attenuation, l.range);
  }
}

bool ResizeObject(CObject3D* o, float sizeX, float sizeZ) {
  CVector lo, hi;
  if (!LocalBounds(o, &lo, &hi)) return false;
  const float cx = (lo.x + hi.x) * 0.5f, cz = (lo.z + hi.z) * 0.5f;
  const float sx = hi.x - lo.x, sz = hi.z - lo.z;
  // An axis without extent has no scale to change (it would divide by zero).
  const bool onX = sx > 0 && isfinite(sizeX), onZ = sz > 0 && isfinite(sizeZ);
  for (int v = 0; v < o->nVertices; v++) {
    CVector& p = o->Vertices[v].Stok;
    if (onX) p.x = (p.x - cx) * sizeX / sx + cx;
    if (onZ) p.z = (p.z - cz) * sizeZ / sz + cz;
  }
  LocalBounds(o, &lo, &hi);
  const float mx = (lo.x + hi.x) * 0.5f, mz = (lo.z + hi.z) * 0.5f;
  for (int v = 0; v < o->nVertices; v++) {
    CVector& p = o->Vertices[v].Stok;
    if (onX) p.x -= mx;
    if (onZ) p.z -= mz;
  }
  o->Modified = 1;
  return true;
}

// ---- Displacement ----

void AppDisplace::awakeFromNib() {
  if (except) except->state = nolightsd;
  if (only) only->state = nolightsdaa;
  for (kit::TextField* f : {sx, sy, sz}) SetFieldText(f, "0.0");
}

void AppDisplace::chExcept() { Flip(&nolightsd, except); }
void AppDisplace::chOnly() { Flip(&nolightsdaa, only); }

void AppDisplace::doOk() {
  const CVector d{ReadFloat(sx), ReadFloat(sy), ReadFloat(sz)};
  DisplaceScene(&Scene, d, nolightsdaa, nolightsd);
  dialogs::CloseDialog(window);
}

void AppDisplace::doForget() { dialogs::CloseDialog(window); }

// ---- Scaling ----

void AppScalingXYZ::awakeFromNib() {
  for (kit::CheckBox* b : {xyz, option1, option2})
    if (b) b->state = 0;
  LINK_XYZ = 0;
  for (kit::Slider* s : {sliderX, sliderY, sliderZ}) SetSliderRange(s, 0, 4, 1);
  for (kit::TextField* f : {valueX, valueY, valueZ}) SetFieldText(f, "1.000");
}

void AppScalingXYZ::change() {
  kit::Slider* sliders[3] = {sliderX, sliderY, sliderZ};
  kit::TextField* labels[3] = {valueX, valueY, valueZ};
  if (LINK_XYZ == 1) {
    const double mean = (SliderValue(sliderX) + SliderValue(sliderY) + SliderValue(sliderZ)) * 0.33333334f;
    for (int k = 0; k < 3; k++) {
      if (sliders[k]) sliders[k]->value = mean;
      SetFieldNumber(labels[k], "%3.3f", mean);
    }
    return;
  }
  for (int k = 0; k < 3; k++) SetFieldNumber(labels[k], "%3.3f", SliderValue(sliders[k]));
}

void AppScalingXYZ::checkXYZ() { Flip(&LINK_XYZ, xyz); }
void AppScalingXYZ::checkOption1() { Flip(&tag_preserveA, option1); }
void AppScalingXYZ::checkOption2() { Flip(&tag_preserveB, option2); }

namespace {

// The tree generator's calls that remake the vegetation at its new size.
void CleanVegetal(CVegetal* v) { v->clean(); }
void GenVegetal(CVegetal* v, CVegetalParams* p, float size, int index, int level) { v->gen(p, size, index, level); }
void CloneVegetal(CVegetal* v, CVegetalParams* p, const CVegetal* source) { v->clone(p, source); }

}  // namespace

void InstallVegetalGenerator() {
  if (!VegetalGenerator.clean) VegetalGenerator = {CleanVegetal, GenVegetal, CVegetal::isClone, CloneVegetal};
}

void AppScalingXYZ::doOk() {
  const float x = (float)SliderValue(sliderX), y = (float)SliderValue(sliderY), z = (float)SliderValue(sliderZ);
  InstallVegetalGenerator();
  FullSceneScaling(&Scene, (x + y + z) * 0.33333334f, x, y, z, tag_preserveA, tag_preserveB);
  dialogs::CloseDialog(window);
}

void AppScalingXYZ::doForget() { dialogs::CloseDialog(window); }

// ---- Dimensions ----

void AppDim::awakeFromNib() {
  SetFieldText(textX, "0.0000");
  SetFieldText(textZ, "0.0000");
}

void AppDim::run() {
  CObject3D* o = Selected();
  if (!o) return;
  CVector lo{0, 0, 0}, hi{0, 0, 0};
  LocalBounds(o, &lo, &hi);
  SetFieldNumber(textX, "%3.4f", hi.x - lo.x);
  SetFieldNumber(textZ, "%3.4f", hi.z - lo.z);
}

void AppDim::doOk() {
  // A field that does not read leaves its axis as it is.
  float x = NAN, z = NAN;
  getFloatFromTextField(textX, &x);
  getFloatFromTextField(textZ, &z);
  ResizeObject(Selected(), x, z);
  dialogs::CloseDialog(window);
}

void AppDim::doForget() { dialogs::CloseDialog(window); }

// ---- Cutting ----

void AppCut::awakeFromNib() {
  for (kit::TextField* f : {bordx, bordz, dimx, dimz}) SetFieldText(f, "0.0");
}

void AppCut::set() {
  CVector lo{0, 0, 0}, hi{0, 0, 0};
  if (!LocalBounds(WorldAt(Scene.Focus), &lo, &hi)) lo = hi = CVector{0, 0, 0};
  mini_cut = lo;
  maxi_cut = hi;
  SetFieldNumber(dimx, "%3.4f", hi.x - lo.x);
  SetFieldNumber(dimz, "%3.4f", hi.z - lo.z);
  SetFieldText(bordx, "0.0");
  SetFieldText(bordz, "0.0");
}

// The tiles go to the added objects under one undo record; an object the cut
// refuses (no width or depth, too few free added slots) is left as it was.
void AppCut::doOk() {
  float v[4] = {0, 0, 0, 0};
  kit::TextField* fields[4] = {bordx, bordz, dimx, dimz};
  for (int k = 0; k < 4; k++) getFloatFromTextField(fields[k], &v[k]);
  if (CObject3D* o = WorldAt(Scene.Focus)) {
    backup_undo(57150, 0);
    if (Cutting3x3VerticalPlanes(o, v[0], v[1], v[2], v[3], 2 * mini_cut.y - maxi_cut.y) < 0) POK_NOTHING();
    o->Modified = 1;
  } else {
    POK_NOTHING();
  }
  dialogs::CloseDialog(window);
}

void AppCut::doForget() { dialogs::CloseDialog(window); }

// ---- Flatten ----

void AppFlatten::awakeFromNib() {
  SetFieldText(value, "Value: 0.500");
  SetSliderRange(slider, 0, 1000, 500);
}

void AppFlatten::change() { ShowValue(value, slider, 0.001); }

void AppFlatten::doOk() {
  doFlatten((float)(SliderValue(slider) * 0.001));
  dialogs::CloseDialog(window);
}

void AppFlatten::doForget() { dialogs::CloseDialog(window); }

// ---- Round tessellation ----

void AppTessRound::awakeFromNib() {
  SetFieldText(value, "Value: 0.000");
  SetSliderRange(slider, -1000, 1000, 0);
}

void AppTessRound::change() { ShowValue(value, slider, 0.05); }

// The raw browser answers through RAW_LOAD; a browser that is not shown (or
// an application asked to quit) ends the wait.
void AppTessRound::doLoad() {
  LoadRAWC();
  kit::DialogWindow* browser = BridgeWindow("loadraw");
  while (RAW_LOAD)
    if (!browser || !browser->visible || !DialogWaitPass()) RAW_LOAD = 0;
}

void AppTessRound::doOk() {
  pv_var = 1;
  pv_var_scale = (int)SliderValue(slider);
  dialogs::CloseDialog(window);
  TessRoundDialog = 0;
}

void AppTessRound::doForget() {
  pv_var = 0;
  dialogs::CloseDialog(window);
  TessRoundDialog = 0;
}

namespace {

using dialogs::Connect;
using dialogs::NamedAction;


bool DisplaceOutlet(void* p, const char* o, void* object) {
  AppDisplace* c = (AppDisplace*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "sx", &c->sx, object) ||
         Connect(o, "sy", &c->sy, object) || Connect(o, "sz", &c->sz, object) ||
         Connect(o, "except", &c->except, object) || Connect(o, "only", &c->only, object);
}
const NamedAction kDisplaceActions[] = {
    DIALOG_ACTION(AppDisplace, "chExcept:", chExcept),
    DIALOG_ACTION(AppDisplace, "chOnly:", chOnly),
    DIALOG_ACTION(AppDisplace, "doOk:", doOk),
    DIALOG_ACTION(AppDisplace, "doForget:", doForget),
};

bool ScalingOutlet(void* p, const char* o, void* object) {
  AppScalingXYZ* c = (AppScalingXYZ*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "sliderX", &c->sliderX, object) ||
         Connect(o, "sliderY", &c->sliderY, object) || Connect(o, "sliderZ", &c->sliderZ, object) ||
         Connect(o, "valueX", &c->valueX, object) || Connect(o, "valueY", &c->valueY, object) ||
         Connect(o, "valueZ", &c->valueZ, object) || Connect(o, "xyz", &c->xyz, object) ||
         Connect(o, "option1", &c->option1, object) || Connect(o, "option2", &c->option2, object);
}
const NamedAction kScalingActions[] = {
    DIALOG_ACTION(AppScalingXYZ, "change", change),
    DIALOG_ACTION(AppScalingXYZ, "checkXYZ:", checkXYZ),
    DIALOG_ACTION(AppScalingXYZ, "checkOption1:", checkOption1),
    DIALOG_ACTION(AppScalingXYZ, "checkOption2:", checkOption2),
    DIALOG_ACTION(AppScalingXYZ, "doOk:", doOk),
    DIALOG_ACTION(AppScalingXYZ, "doForget:", doForget),
};

bool DimOutlet(void* p, const char* o, void* object) {
  AppDim* c = (AppDim*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "textX", &c->textX, object) ||
         Connect(o, "textZ", &c->textZ, object);
}
const NamedAction kDimActions[] = {
    DIALOG_ACTION(AppDim, "run", run),
    DIALOG_ACTION(AppDim, "doOk:", doOk),
    DIALOG_ACTION(AppDim, "doForget:", doForget),
};

bool CutOutlet(void* p, const char* o, void* object) {
  AppCut* c = (AppCut*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "bordx", &c->bordx, object) ||
         Connect(o, "bordz", &c->bordz, object) || Connect(o, "dimx", &c->dimx, object) ||
         Connect(o, "dimz", &c->dimz, object);
}
const NamedAction kCutActions[] = {
    DIALOG_ACTION(AppCut, "set", set),
    DIALOG_ACTION(AppCut, "doOk:", doOk),
    DIALOG_ACTION(AppCut, "doForget:", doForget),
};

template <class T>
bool ValueSliderOutlet(void* p, const char* o, void* object) {
  T* c = (T*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "value", &c->value, object) ||
         Connect(o, "slider", &c->slider, object);
}
const NamedAction kFlattenActions[] = {
    DIALOG_ACTION(AppFlatten, "change", change),
    DIALOG_ACTION(AppFlatten, "doOk:", doOk),
    DIALOG_ACTION(AppFlatten, "doForget:", doForget),
};
const NamedAction kTessRoundActions[] = {
    DIALOG_ACTION(AppTessRound, "change", change),
    DIALOG_ACTION(AppTessRound, "doLoad:", doLoad),
    DIALOG_ACTION(AppTessRound, "doOk:", doOk),
    DIALOG_ACTION(AppTessRound, "doForget:", doForget),
};


}  // namespace

void RegisterPromptDialogs() {
  dialogs::Register<AppDisplace>(
      "AppDisplace", DisplaceOutlet, [](const char* n) { return dialogs::FindAction(kDisplaceActions, n); },
      [](void* t) { ((AppDisplace*)t)->awakeFromNib(); });
  dialogs::Register<AppScalingXYZ>(
      "AppScalingXYZ", ScalingOutlet, [](const char* n) { return dialogs::FindAction(kScalingActions, n); },
      [](void* t) { ((AppScalingXYZ*)t)->awakeFromNib(); });
  dialogs::Register<AppDim>(
      "AppDim", DimOutlet, [](const char* n) { return dialogs::FindAction(kDimActions, n); },
      [](void* t) { ((AppDim*)t)->awakeFromNib(); });
  dialogs::Register<AppCut>(
      "AppCut", CutOutlet, [](const char* n) { return dialogs::FindAction(kCutActions, n); },
      [](void* t) { ((AppCut*)t)->awakeFromNib(); });
  dialogs::Register<AppFlatten>(
      "AppFlatten", ValueSliderOutlet<AppFlatten>,
      [](const char* n) { return dialogs::FindAction(kFlattenActions, n); },
      [](void* t) { ((AppFlatten*)t)->awakeFromNib(); });
  dialogs::Register<AppTessRound>(
      "AppTessRound", ValueSliderOutlet<AppTessRound>,
      [](const char* n) { return dialogs::FindAction(kTessRoundActions, n); },
      [](void* t) { ((AppTessRound*)t)->awakeFromNib(); });
  RegisterValuePromptDialogs();
  RegisterPoseDialogs();
}
