// The editor settings dialog and the vegetation rebuild its OK runs when the
// vegetation kind changed.
#include "editor/dialogs/settingsdialog.h"

#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strlen(), memcpy(), memcmp()

#include "editor/dialogs/bridges.h"         // Required for: getIntFromTextField()
#include "editor/dialogs/commandbridges.h"  // Required for: exit_settings
#include "editor/dialogs/controller.h"
#include "editor/dialogs/imagedialogs.h"  // Required for: PickPicture() (the wallpaper's picker)
#include "editor/dialogs/registry.h"
#include "editor/dialogs/scenelights.h"   // Required for: RegisterSceneLightDialogs()
#include "editor/state/capture.h"         // Required for: TRI_screen_x, TRI_screen_y
#include "editor/state/extra_scripts.h"   // Required for: GHOST_MANIA
#include "editor/state/folders.h"         // Required for: TEXTURES_DIRECTORY, OBJECTS_DIRECTORY
#include "editor/text/editinput.h"        // Required for: params_icons_family
#include "editor/toolkit/panel.h"         // Required for: TAG_RELOAD_ICONS
#include "foundation/globals.h"           // Required for: command_str
#include "mesh/object/object3d.h"         // Required for: SIZE_LIGHTMAPS
#include "platform/duzod/delegate.h"
#include "platform/duzod/startup.h"  // Required for: NameOfBackGroundImage, VELMORA_FULL_ON_RETINA
#include "platform/kit/keys.h"       // Required for: Latin1ToUtf8(), Utf8ToLatin1()
#include "render/api.h"              // Required for: Render
#include "scene/qel.h"
#include "scene/sceneio.h"  // Required for: SceneVegetalParams(), VegetalRecordInt(), VegetalRecordFloat()
#include "world/vegetal.h"

int tagvegdefmeta = 1;
int RESOLUTION_ERL = 96;

namespace {

int Flip(int v) { return (v & 1) ? 0 : 1; }

void Pair(kit::Button* on, kit::Button* off, bool first) {
  SetButtonState(on, first);
  SetButtonState(off, !first);
}

// A global's UTF-8 text as the field's Latin-1.
void ShowText(kit::TextField* f, const char* utf8) {
  if (!f) return;
  char text[sizeof f->value];
  Utf8ToLatin1(utf8, text, sizeof text);
  f->SetString(text);
}

// The field's text as UTF-8 into a global of size bytes, cut at a character
// boundary when longer.
void StoreText(const kit::TextField* f, char* out, size_t size) {
  if (!f || size == 0) return;
  char text[2 * sizeof f->value];
  Latin1ToUtf8(f->value, text, sizeof text);
  size_t n = strlen(text);
  if (n > size - 1) {
    n = size - 1;
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) n--;
  }
  memcpy(out, text, n);
  out[n] = 0;
}

// A positive number from the field into v; otherwise v stays.
bool ReadPositive(kit::TextField* f, int* v) {
  int n = 0;
  if (!getIntFromTextField(f, &n) || n <= 0) return false;
  *v = n;
  return true;
}

void SkinChange(void* t, kit::Control*) { ((AppSettings*)t)->change(); }

int VegetalCount(const QEL* q) {
  return q->nbVegetals < 0 ? 0 : q->nbVegetals > SCENE_OBJECTS ? SCENE_OBJECTS : q->nbVegetals;
}

CVegetal* NewVegetal(const QEL* q, int drawing) {
  CVegetal* v = new CVegetal;
  v->api = &Render;
  if (q->VegetalMode == 1) v->setMode(1);
  v->leavesOnly = drawing;
  return v;
}

// An entry that is not rebuilt (it has no stored definition) and shares the
// trees of v takes them over, so that cleaning v only forgets them.
void HandOver(QEL* q, int i, CVegetal* v, bool far) {
  if (!v || v->shared) return;
  for (int k = i + 1; k < VegetalCount(q); ++k) {
    if (q->VegetalData[k]) continue;
    CVegetal* other = far ? q->Vegetals[k].Far : q->Vegetals[k].Near;
    if (!other || other == v || !other->shared) continue;
    if (memcmp(other->objects, v->objects, sizeof v->objects) || memcmp(other->buffers, v->buffers, sizeof v->buffers))
      continue;
    other->shared = 0;
    v->shared = 1;
    return;
  }
}

void RebuildEntry(QEL* q, int i) {
  VegetalPair& pair = q->Vegetals[i];
  const unsigned char* record = q->VegetalData[i];
  CVector position;
  position.Init(0, 0, 0);
  int drawing = 0;
  if (pair.Near) {
    position = pair.Near->position;
    drawing = pair.Near->leavesOnly;
  }
  CVegetalParams* old = pair.Near ? pair.Near->params : nullptr;
  HandOver(q, i, pair.Near, false);
  if (pair.Far != pair.Near) HandOver(q, i, pair.Far, true);
  // A clone only forgets the trees it shares with an earlier entry.
  if (pair.Near) pair.Near->clean();
  if (pair.Far && pair.Far != pair.Near) {
    pair.Far->clean();
    delete pair.Far;
  }
  delete old;
  delete pair.Near;
  pair.Near = pair.Far = nullptr;

  CVegetalParams* params = SceneVegetalParams(record);
  const float size = VegetalRecordFloat(record, 9);
  CVegetal* first = NewVegetal(q, drawing);
  CVegetal* second = NewVegetal(q, drawing);
  int source = -1;
  for (int j = 0; j < i; ++j)
    if (q->Vegetals[j].Near && q->VegetalData[j] &&
        CVegetal::isClone(params, size, q->Vegetals[j].Near->params, VegetalRecordFloat(q->VegetalData[j], 9)))
      source = j;
  for (CVegetal* v : {first, second}) {
    v->setTex(VegetalRecordInt(record, 18), VegetalRecordInt(record, 19), VegetalRecordInt(record, 20),
              VegetalRecordInt(record, 21), VegetalRecordInt(record, 22));
    v->setBump(VegetalRecordInt(record, 23), VegetalRecordInt(record, 24), VegetalRecordInt(record, 25),
               VegetalRecordInt(record, 26), VegetalRecordInt(record, 27));
    if (q->MetaVegetation == 0) v->useMetaballs = 0;
  }
  if (source >= 0) {
    first->clone(params, q->Vegetals[source].Near);
    second->clone(params, q->Vegetals[source].Far);
  } else {
    int generated = 0;
    for (int j = 0; j < i; ++j)
      if (q->Vegetals[j].Near && q->Vegetals[j].Near->shared != 1) ++generated;
    first->gen(params, size, 3 * generated, 0);
    second->gen(params, size, 3 * generated, 1);
  }
  first->position = position;
  second->position = position;
  pair.Near = first;
  pair.Far = second;
}

}  // namespace

void RebuildVegetation(QEL* q) {
  if (!q) return;
  if (q->SuperRendu) q->ShadowMapsVegetalsKill();
  for (int i = 0; i < VegetalCount(q); ++i)
    if (q->VegetalData[i]) RebuildEntry(q, i);
  if (q->SuperRendu) q->ShadowMapsVegetalsInit();
}

void AppSettings::awakeFromNib() {
  if (!skin) return;
  skin->minValue = 1;
  skin->maxValue = 3;
  skin->value = params_icons_family + 1;
  skin->target = this;
  skin->action = SkinChange;
  skin->targetSet = true;
}

void AppSettings::change() {
  if (skin) skin->value = (double)(int)skin->value;
}

void AppSettings::set() {
  tagvegdefmeta = Scene.MetaVegetation;
  SetFieldInt(lsize, DEF_SIZE_LIGHTMAP_INIT);
  SetFieldInt(trix, TRI_screen_x);
  SetFieldInt(triy, TRI_screen_y);
  SetFieldInt(rez, RESOLUTION_ERL);
  SetFieldInt(div, DIVISION_ERL);
  ShowText(background, NameOfBackGroundImage);
  ShowText(textures, TEXTURES_DIRECTORY);
  ShowText(objects, OBJECTS_DIRECTORY);
  SetButtonState(displacement, Scene.Displacement != 0);
  // The box mirrors the global, which a click flips.
  SetButtonState(multithread, THREADSCALC != 0);
  SetButtonState(ghost, GHOST_MANIA != 0);
  Pair(fullshdmap, onlyleaves, Scene.VegetalFullShadowMaps != 0);
  Pair(meta, rigid, Scene.MetaVegetation != 0);
  SetButtonState(retina, VELMORA_FULL_ON_RETINA != 0);
  Pair(lightmapshadows, bspshadows, Scene.ShadowsInLightmaps != 0);
  if (skin) {
    skin->minValue = 1;
    skin->maxValue = 3;
    skin->value = params_icons_family + 1;
  }
}

void AppSettings::doImage() {
  if (PickPicture()) ShowText(background, command_str);
}

void AppSettings::checkMeta() {
  Scene.MetaVegetation = 1;
  Pair(meta, rigid, true);
}

void AppSettings::checkRigid() {
  Scene.MetaVegetation = 0;
  Pair(meta, rigid, false);
}

void AppSettings::checkFullShdMap() {
  Scene.VegetalFullShadowMaps = 1;
  Pair(fullshdmap, onlyleaves, true);
}

void AppSettings::checkOnlyLeaves() {
  Scene.VegetalFullShadowMaps = 0;
  Pair(fullshdmap, onlyleaves, false);
}

void AppSettings::checkLightmapShadows() {
  Scene.ShadowsInLightmaps = 1;
  Pair(lightmapshadows, bspshadows, true);
}

void AppSettings::checkBspSHadows() {
  Scene.ShadowsInLightmaps = 0;
  Pair(lightmapshadows, bspshadows, false);
}

void AppSettings::checkRetina() {
  VELMORA_FULL_ON_RETINA = Flip(VELMORA_FULL_ON_RETINA);
  SetButtonState(retina, VELMORA_FULL_ON_RETINA != 0);
}

void AppSettings::checkGhost() {
  GHOST_MANIA = Flip(GHOST_MANIA);
  SetButtonState(ghost, GHOST_MANIA != 0);
}

void AppSettings::checkMultithread() {
  THREADSCALC = Flip(THREADSCALC);
  SetButtonState(multithread, THREADSCALC != 0);
}

void AppSettings::checkDisplacement() {
  Scene.Displacement = Flip(Scene.Displacement);
  Scene.ReloadBumpMaps();
  SetButtonState(displacement, Scene.Displacement != 0);
}

void AppSettings::doOk() {
  StoreText(background, NameOfBackGroundImage, sizeof NameOfBackGroundImage);
  StoreText(textures, TEXTURES_DIRECTORY, sizeof TEXTURES_DIRECTORY);
  StoreText(objects, OBJECTS_DIRECTORY, sizeof OBJECTS_DIRECTORY);
  TAG_RELOAD_ICONS = 1;
  int size = 0;
  if (ReadPositive(lsize, &size)) {
    DEF_SIZE_LIGHTMAP_INIT = size;
    SetLightMapSize(size);
    Scene.LightmapSize = size;
  }
  // A size or number of 0 or less would be refused by the exports and the
  // settings file: the global keeps its value.
  ReadPositive(trix, &TRI_screen_x);
  ReadPositive(triy, &TRI_screen_y);
  ReadPositive(rez, &RESOLUTION_ERL);
  ReadPositive(div, &DIVISION_ERL);
  if (skin) {
    const int family = (int)skin->value - 1;
    params_icons_family = family < 0 ? 0 : family > 2 ? 2 : family;
  }
  if (tagvegdefmeta != Scene.MetaVegetation) RebuildVegetation(&Scene);
  dialogs::CloseDialog(window);
  exit_settings = 1;
}

void AppSettings::doForget() {
  dialogs::CloseDialog(window);
  exit_settings = -1;
}

namespace {

using dialogs::Connect;
using dialogs::NamedAction;

bool SettingsOutlet(void* p, const char* o, void* object) {
  AppSettings* c = (AppSettings*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "textures", &c->textures, object) ||
         Connect(o, "objects", &c->objects, object) || Connect(o, "background", &c->background, object) ||
         Connect(o, "lsize", &c->lsize, object) || Connect(o, "trix", &c->trix, object) ||
         Connect(o, "triy", &c->triy, object) || Connect(o, "rez", &c->rez, object) ||
         Connect(o, "div", &c->div, object) || Connect(o, "skin", &c->skin, object) ||
         Connect(o, "meta", &c->meta, object) || Connect(o, "rigid", &c->rigid, object) ||
         Connect(o, "fullshdmap", &c->fullshdmap, object) || Connect(o, "onlyleaves", &c->onlyleaves, object) ||
         Connect(o, "lightmapshadows", &c->lightmapshadows, object) ||
         Connect(o, "bspshadows", &c->bspshadows, object) || Connect(o, "retina", &c->retina, object) ||
         Connect(o, "ghost", &c->ghost, object) || Connect(o, "multithread", &c->multithread, object) ||
         Connect(o, "displacement", &c->displacement, object);
}

const NamedAction kSettingsActions[] = {
    DIALOG_ACTION(AppSettings, "set", set),
    {"change", SkinChange},
    DIALOG_ACTION(AppSettings, "doImage:", doImage),
    DIALOG_ACTION(AppSettings, "checkMeta:", checkMeta),
    DIALOG_ACTION(AppSettings, "checkRigid:", checkRigid),
    DIALOG_ACTION(AppSettings, "checkFullShdMap:", checkFullShdMap),
    DIALOG_ACTION(AppSettings, "checkOnlyLeaves:", checkOnlyLeaves),
    DIALOG_ACTION(AppSettings, "checkLightmapShadows:", checkLightmapShadows),
    DIALOG_ACTION(AppSettings, "checkBspSHadows:", checkBspSHadows),
    DIALOG_ACTION(AppSettings, "checkRetina:", checkRetina),
    DIALOG_ACTION(AppSettings, "checkGhost:", checkGhost),
    DIALOG_ACTION(AppSettings, "checkMultithread:", checkMultithread),
    DIALOG_ACTION(AppSettings, "checkDisplacement:", checkDisplacement),
    DIALOG_ACTION(AppSettings, "doOk:", doOk),
    DIALOG_ACTION(AppSettings, "doForget:", doForget),
};

}  // namespace

void RegisterSettingsDialogs() {
  RegisterSceneLightDialogs();
  dialogs::Register<AppSettings>(
      "AppSettings", SettingsOutlet, [](const char* n) { return dialogs::FindAction(kSettingsActions, n); },
      [](void* t) { ((AppSettings*)t)->awakeFromNib(); });
}
