// The scene load, save and new-scene dialogs: the load browser with the
// thumbnail preview and the load options, the save browser with the save
// options and the thumbnail choice, and the new scene's keep options.
#include "editor/dialogs/scenedialogs.h"

#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: strcmp(), strlen(), memset()

#include "editor/dialogs/bridges.h"
#include "editor/dialogs/commandbridges.h"  // Required for: OverwriteC()
#include "editor/dialogs/controller.h"
#include "editor/dialogs/imagedialogs.h"  // Required for: PickPicture() (the thumbnail's picker)
#include "editor/dialogs/registry.h"
#include "editor/state/extra_files.h"   // Required for: dont_load_textures, add_objects_to_the_scene
#include "editor/state/extra_vframe.h"  // Required for: MINIPLAY
#include "editor/state/hooks_tabs.h"    // Required for: TabsSetPanelItem()
#include "editor/state/modes.h"         // Required for: BRUSH_MANIA
#include "foundation/globals.h"         // Required for: command_act, command_str, current_path
#include "foundation/hostwindows.h"     // Required for: POK_INFO()
#include "foundation/text.h"            // Required for: fexist()
#include "platform/duzod/bridge.h"      // Required for: loadqel_fname2, SetLoadURLC()
#include "platform/kit/window.h"     // Required for: CloseWindow()
#include "render/imagefiles.h"       // Required for: RESAMPLEIMG()
#include "scene/qel.h"               // Required for: Scene, directory_getall
#include "scene/savefront.h"         // Required for: ReadPreviewQEL(), im_thumb, makeThumbnail()
#include "scene/savestate.h"         // Required for: the save options, thumbnailoption, tag_preserve1..7

namespace {

enum { TEXTURES_DOWN = 0x40000 };

void Flip(int* flag) { *flag = *flag ? 0 : 1; }

// The save options in the order of doParam1: to doParam9:.
int* const kSaveOptions[9] = {&saveqel_savelightingandshadows, &saveqel_compresswithjpeg2000,
                              &saveqel_texturebank,           &saveqel_objectsonly,
                              &saveqel_sethighcompression,    &saveqel_dontsavelightmaps,
                              &saveqel_packindex16,           &saveqel_packindex32,
                              &saveqel_rawtexture};
int* const kKeepOptions[7] = {&tag_preserve1, &tag_preserve2, &tag_preserve3, &tag_preserve4,
                              &tag_preserve5, &tag_preserve6, &tag_preserve7};

void LoadQELPreviewStep(void* owner, const char* path) { static_cast<AppLoadQEL*>(owner)->preview(path); }

}  // namespace

void ShowPreviewPlaceholder(kit::ImageView* view) {
  if (!view) return;
  unsigned char grey[16 * 16 * 4];
  memset(grey, 64, sizeof grey);
  view->imageScaling = 1;
  view->SetImage(grey, 16, 16);
}

// ---- Load ----

void AppLoadQEL::awakeFromNib() {
  browsing.Awake(this, BROWSE_LOAD, current_path);
  browsing.fileStep = LoadQELPreviewStep;
  if (Desc) Desc->SetString("");
  ImageFree(&im_thumb);
  ShowPreviewPlaceholder(Image);
  SetButtonState(loadopt1, dont_load_textures);
  SetButtonState(loadopt2, add_objects_to_the_scene);
  SetButtonState(texturesdown, Scene.loadOptions & TEXTURES_DOWN);
}

void AppLoadQEL::reset() {
  SetButtonState(loadopt1, 0);
  SetButtonState(loadopt2, 0);
  add_objects_to_the_scene = 0;
  dont_load_textures = 0;
}

void AppLoadQEL::preview(const char* path) {
  if (!path) return;
  kit::CopyText(loadqel_fname2, sizeof loadqel_fname2, path);
  char name[sizeof loadqel_fname2];
  kit::CopyText(name, sizeof name, path);
  ImageFree(&im_thumb);
  // The reader leaves its grey placeholder for a file without a thumbnail or
  // one it cannot read.
  char* text = ReadPreviewQEL(name);
  if (Desc) Desc->SetString(text ? text : name);
  free(text);
  if (!im_thumb.data || !RESAMPLEIMG(&im_thumb) || !im_thumb.data) {
    ImageFree(&im_thumb);
    ShowPreviewPlaceholder(Image);
    return;
  }
  const size_t n = (size_t)im_thumb.width * (size_t)im_thumb.height;
  unsigned char* rgba = (unsigned char*)malloc(n * 4);
  if (rgba) {
    const bool grey = im_thumb.grayscale != 0;
    for (size_t i = 0; i < n; i++) {
      const unsigned char* p = grey ? im_thumb.data + i : im_thumb.data + 4 * i;
      rgba[4 * i] = p[0];
      rgba[4 * i + 1] = grey ? p[0] : p[1];
      rgba[4 * i + 2] = grey ? p[0] : p[2];
      rgba[4 * i + 3] = 255;
    }
    if (Image) {
      Image->imageScaling = 1;
      if (!Image->SetImage(rgba, im_thumb.width, im_thumb.height)) ShowPreviewPlaceholder(Image);
    }
    free(rgba);
  } else {
    ShowPreviewPlaceholder(Image);
  }
  ImageFree(&im_thumb);
}

void AppLoadQEL::doParam1() {
  Flip(&dont_load_textures);
  SetButtonState(loadopt1, dont_load_textures);
}

void AppLoadQEL::doParam2() {
  Flip(&add_objects_to_the_scene);
  SetButtonState(loadopt2, add_objects_to_the_scene);
}

void AppLoadQEL::doParamdown() {
  Scene.loadOptions ^= TEXTURES_DOWN;
  SetButtonState(texturesdown, Scene.loadOptions & TEXTURES_DOWN);
}

void AppLoadQEL::doLoad() {
  const std::string path = browsing.ChosenFile();
  if (!path.empty() && PathFitsCommand(path.c_str())) {
    kit::CopyText(command_str, sizeof command_str, path.c_str());
    command_act = 41;
  }
  dialogs::CloseDialog(window);
}

void AppLoadQEL::doForget() { browsing.Cancel(); }

// ---- Save ----

void AppSaveQEL::awakeFromNib() {
  thumbnailoption = 1;
  SetButtonState(thumb, 0);
  browsing.Awake(this, BROWSE_SAVE, current_path);
  browsing.expected = {"QEL", "QELVR", "BANK"};
  if (browsing.FileName) browsing.FileName->SetString("");
  if (splash) splash->SetString("");
  SetButtonState(light, saveqel_savelightingandshadows);
}

void AppSaveQEL::setthumb() {
  thumbnailoption = 1;
  SetButtonState(thumb, 0);
  if (splash) splash->SetString("");
  free(image_thumbnail);
  image_thumbnail = nullptr;
  size_thumbnail = 0;
  makeThumbnail(&image_thumbnail, &size_thumbnail);
}

void AppSaveQEL::reload() {
  browsing.reload();
  if (Scene.SuperRendu == 1) saveqel_savelightingandshadows = 1;
  SetButtonState(light, saveqel_savelightingandshadows);
}

void AppSaveQEL::doParam(int k) {
  if (k < 1 || k > 9) return;
  Flip(kSaveOptions[k - 1]);
}

void AppSaveQEL::doThumb() {
  SetButtonState(thumb, thumbnailoption);
  Flip(&thumbnailoption);
}

void AppSaveQEL::doSplash() {
  char folder[sizeof current_path];
  kit::CopyText(folder, sizeof folder, current_path);
  if (PickPicture() && splash) splash->SetString(command_str);
  nExtBrowser = 2;
  kit::CopyText(ExtBrowser[0], sizeof ExtBrowser[0], "qel");
  kit::CopyText(ExtBrowser[1], sizeof ExtBrowser[1], "bank");
  kit::CopyText(current_path, sizeof current_path, folder);
  SetLoadURLC(current_path);
}

bool AppSaveQEL::takeNames() {
  const char* name = browsing.FileName ? browsing.FileName->value : "";
  const char* picture = splash ? splash->value : "";
  if (!PathFitsCommand(name)) return false;
  if (strlen(picture) >= sizeof thumbnails_filename) {
    POK_INFO("Problem accessing file.");
    return false;
  }
  kit::CopyText(command_str, sizeof command_str, name);
  kit::CopyText(thumbnails_filename, sizeof thumbnails_filename, picture);
  return true;
}

void AppSaveQEL::save() {
  if (fexist(command_str)) {
    dialogs::CloseDialog(window);
    OverwriteC();
    return;
  }
  command_act = 46;
  dialogs::CloseDialog(window);
}

void AppSaveQEL::doSave() {
  if (takeNames()) save();
}

void AppSaveQEL::doSaveWithFiles() {
  if (!takeNames()) return;
  // The target's folder with its last "/" (one found after the first byte);
  // none: the first byte alone.
  const char* last = command_str[0] ? strrchr(command_str + 1, '/') : nullptr;
  const size_t n = last ? (size_t)(last - command_str) + 1 : (command_str[0] ? 1 : 0);
  memcpy(directory_getall, command_str, n);
  directory_getall[n] = 0;
  if (Scene.ScriptTexts[0]) Scene.GetAllScriptInsideFiles(Scene.ScriptTexts[0]);
  save();
}

void AppSaveQEL::doForget() { browsing.Cancel(); }

// ---- New scene ----

void AppNewQEL::awakeFromNib() {
  for (int* keep : kKeepOptions) *keep = 0;
}

void AppNewQEL::doParam(int k) {
  if (k < 1 || k > 7) return;
  Flip(kKeepOptions[k - 1]);
}

void AppNewQEL::doOk() {
  BRUSH_MANIA = 0;
  // The skeleton panel's mini play stops.
  MINIPLAY = 0;
  TabsSetPanelItem("Bones Edit", 64, 0);
  command_act = 42;
  dialogs::CloseDialog(window);
}

void AppNewQEL::doForget() { dialogs::CloseDialog(window); }

// ---- Registration ----

namespace {

using dialogs::Connect;
using dialogs::NamedAction;

template <class T>
bool BrowsingOutlet(T* c, const char* o, void* object) {
  if (!c->browsing.Connect(o, object)) return false;
  if (!strcmp(o, "window")) c->window = (kit::DialogWindow*)object;
  return true;
}

bool LoadQELOutlet(void* p, const char* o, void* object) {
  AppLoadQEL* c = (AppLoadQEL*)p;
  return BrowsingOutlet(c, o, object) || Connect(o, "Desc", &c->Desc, object) ||
         Connect(o, "Image", &c->Image, object) || Connect(o, "loadopt1", &c->loadopt1, object) ||
         Connect(o, "loadopt2", &c->loadopt2, object) || Connect(o, "texturesdown", &c->texturesdown, object);
}

bool SaveQELOutlet(void* p, const char* o, void* object) {
  AppSaveQEL* c = (AppSaveQEL*)p;
  return BrowsingOutlet(c, o, object) || Connect(o, "light", &c->light, object) ||
         Connect(o, "splash", &c->splash, object) || Connect(o, "search", &c->search, object) ||
         Connect(o, "thumb", &c->thumb, object);
}

bool NewQELOutlet(void* p, const char* o, void* object) {
  return Connect(o, "window", &((AppNewQEL*)p)->window, object);
}

#define LOADQEL(method) [](void* t, kit::Control*) { ((AppLoadQEL*)t)->method(); }
const NamedAction kLoadQELActions[] = {
    {"reset", LOADQEL(reset)},
    {"reload", LOADQEL(reload)},
    {"_browserDoubleClick:", LOADQEL(browsing.BrowserDoubleClick)},
    {"_pathControlDoubleClick:", LOADQEL(browsing.PathControlDoubleClick)},
    {"doParam1:", LOADQEL(doParam1)},
    {"doParam2:", LOADQEL(doParam2)},
    {"doParamdown:", LOADQEL(doParamdown)},
    {"doLoad:", LOADQEL(doLoad)},
    {"doForget:", LOADQEL(doForget)},
};
#undef LOADQEL

#define SAVEQEL(call) [](void* t, kit::Control*) { ((AppSaveQEL*)t)->call; }
const NamedAction kSaveQELActions[] = {
    {"setthumb", SAVEQEL(setthumb())},
    {"reload", SAVEQEL(reload())},
    {"_browserDoubleClickS:", SAVEQEL(browsing.BrowserDoubleClickS())},
    {"_pathControlDoubleClickS:", SAVEQEL(browsing.PathControlDoubleClick())},
    {"_pathControlDoubleClick:", SAVEQEL(browsing.PathControlDoubleClick())},
    {"doParam1:", SAVEQEL(doParam(1))},
    {"doParam2:", SAVEQEL(doParam(2))},
    {"doParam3:", SAVEQEL(doParam(3))},
    {"doParam4:", SAVEQEL(doParam(4))},
    {"doParam5:", SAVEQEL(doParam(5))},
    {"doParam6:", SAVEQEL(doParam(6))},
    {"doParam7:", SAVEQEL(doParam(7))},
    {"doParam8:", SAVEQEL(doParam(8))},
    {"doParam9:", SAVEQEL(doParam(9))},
    {"doThumb:", SAVEQEL(doThumb())},
    {"doSplash:", SAVEQEL(doSplash())},
    {"doSave:", SAVEQEL(doSave())},
    {"doSaveWithFiles:", SAVEQEL(doSaveWithFiles())},
    {"doForget:", SAVEQEL(doForget())},
};
#undef SAVEQEL

#define NEWQEL(call) [](void* t, kit::Control*) { ((AppNewQEL*)t)->call; }
const NamedAction kNewQELActions[] = {
    {"doParam1:", NEWQEL(doParam(1))}, {"doParam2:", NEWQEL(doParam(2))}, {"doParam3:", NEWQEL(doParam(3))},
    {"doParam4:", NEWQEL(doParam(4))}, {"doParam5:", NEWQEL(doParam(5))}, {"doParam6:", NEWQEL(doParam(6))},
    {"doParam7:", NEWQEL(doParam(7))}, {"doOk:", NEWQEL(doOk())},         {"doForget:", NEWQEL(doForget())},
};
#undef NEWQEL

}  // namespace

void RegisterSceneDialogs() {
  dialogs::Register<AppLoadQEL>(
      "AppLoadQEL", LoadQELOutlet, [](const char* name) { return dialogs::FindAction(kLoadQELActions, name); },
      [](void* t) { ((AppLoadQEL*)t)->awakeFromNib(); });
  dialogs::Register<AppSaveQEL>(
      "AppSaveQEL", SaveQELOutlet, [](const char* name) { return dialogs::FindAction(kSaveQELActions, name); },
      [](void* t) { ((AppSaveQEL*)t)->awakeFromNib(); });
  dialogs::Register<AppNewQEL>(
      "AppNewQEL", NewQELOutlet, [](const char* name) { return dialogs::FindAction(kNewQELActions, name); },
      [](void* t) { ((AppNewQEL*)t)->awakeFromNib(); });
}
