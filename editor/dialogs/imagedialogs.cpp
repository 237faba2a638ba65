// The image browsers and their preview: the texture browser, the raw
// height-map browser and the picture picker.
#include "editor/dialogs/imagedialogs.h"

#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free(), atoi()
#include <string.h>  // Required for: strcmp(), strrchr(), memcpy()

#include "editor/dialogs/bridges.h"  // Required for: LOADIMGLINK, RAW_LOAD, BridgeMessageArgument()
#include "editor/dialogs/controller.h"
#include "editor/dialogs/preview.h"       // Required for: ALPHARESAMPLEIMG()
#include "editor/dialogs/registry.h"
#include "editor/dialogs/scenedialogs.h"  // Required for: ShowPreviewPlaceholder()
#include "editor/state/folders.h"         // Required for: current_path_textures
#include "editor/state/hooks_modelio.h"   // Required for: LoadTextureFromDialogThroughHook(), LoadRawThroughHook()
#include "foundation/globals.h"           // Required for: command_str
#include "foundation/hostwindows.h"       // Required for: tmp_current_path, ViewFocusC()
#include "platform/duzod/delegate.h"
#include "platform/duzod/startup.h"       // Required for: MainFrame, AppDelegate
#include "platform/kit/uifile.h"          // Required for: SendControllerMessage()
#include "platform/kit/window.h"          // Required for: CloseWindow()
#include "render/imagefiles.h"            // Required for: READ_IMAGESTRICT(), FileExtension()

IMAGE_DATAS loadtexim = {};
unsigned char bumpload = 0;
int texturemodifier = 0;

namespace {

enum { PREVIEW_SIDE = 512 };

// current_path_textures = the path cut at its last "/" or "\"; at the first
// byte that leaves it empty.
void KeepPictureFolder(const char* path) {
  const char* slash = strrchr(path, '/');
  const char* back = strrchr(path, '\\');
  const char* cut = slash > back ? slash : back;
  const size_t n = cut ? (size_t)(cut - path) : strlen(path);
  if (n >= sizeof current_path_textures) return;
  memcpy(current_path_textures, path, n);
  current_path_textures[n] = 0;
}

// The texture and raw browsers' closing: the texture table keeps the focus
// while it is open; the raw map is no longer awaited; frames run again.
void CloseTextureBrowser(kit::DialogWindow* window) {
  if (window) kit::CloseWindow(window);
  if (texturemodifier == 0) ViewFocusC();
  RAW_LOAD = 0;
  MainFrame = 1;
}

// The chosen file of a texture or raw browser, null when none (or one that
// does not fit command_str, refused with the message).
const char* ChosenFile(const FileBrowsing& browsing) {
  const std::string path = browsing.ChosenFile();
  if (path.empty() || !PathFitsCommand(path.c_str())) return nullptr;
  kit::CopyText(command_str, sizeof command_str, path.c_str());
  return command_str;
}

void TexturePreviewStep(void* owner, const char* path) {
  static_cast<AppLoadTEX*>(owner)->preview(path, bumpload || RAW_LOAD);
}
void RawPreviewStep(void* owner, const char* path) {
  static_cast<AppLoadRAW*>(owner)->preview(path, bumpload || RAW_LOAD);
}
void PickerPreviewStep(void* owner, const char* path) { static_cast<AppLoadImg*>(owner)->preview(path, false); }

}  // namespace

void ImagePreviewBrowser::awakeFromNib() {
  browsing.Awake(this, BROWSE_LOAD, current_path_textures);
  if (Desc) Desc->SetString("");
  if (Tex) Tex->SetString("0");
  ImageFree(&loadtexim);
  ShowPreviewPlaceholder(Image);
}

void ImagePreviewBrowser::set(int slot) {
  char text[16];
  snprintf(text, sizeof text, "%d", slot);
  if (Tex) Tex->SetString(text);
}

void ImagePreviewBrowser::preview(const char* path, bool greyPreview) {
  if (!path) return;
  char name[VELMORA_PATH_SIZE];
  kit::CopyText(name, sizeof name, path);
  ImageFree(&loadtexim);
  const bool decoded = READ_IMAGESTRICT(name, &loadtexim, 0) == 1 && loadtexim.data && !RefusedPng(name, &loadtexim);
  const int width = loadtexim.width, height = loadtexim.height;
  if (!decoded || !ALPHARESAMPLEIMG(&loadtexim)) {
    ImageFree(&loadtexim);
    if (Desc) Desc->SetString(name);
    ShowPreviewPlaceholder(Image);
    return;
  }
  char text[VELMORA_PATH_SIZE + 64];
  snprintf(text, sizeof text, "%s%c%cWidth:%d Height:%d%c%c", name, 13, 10, width, height, 13, 10);
  if (Desc) Desc->SetString(text);
  // The preview buffer is 512 x 512 whatever the record's own size says.
  const unsigned char* p = loadtexim.data;
  unsigned char* rgba = (unsigned char*)malloc(PREVIEW_SIDE * PREVIEW_SIDE * 4);
  if (!rgba) {
    ImageFree(&loadtexim);
    ShowPreviewPlaceholder(Image);
    return;
  }
  for (int i = 0; i < PREVIEW_SIDE * PREVIEW_SIDE; i++) {
    const unsigned char* s = p + 4 * i;
    unsigned char* o = rgba + 4 * i;
    if (greyPreview) {
      const unsigned char g = (unsigned char)(int)((0.3f * s[0] + 0.6f * s[1]) + 0.1f * s[2]);
      o[0] = o[1] = o[2] = g;
    } else {
      o[0] = s[0], o[1] = s[1], o[2] = s[2];
    }
    o[3] = 255;
  }
  if (Image) {
    Image->imageScaling = 1;
    if (!Image->SetImage(rgba, PREVIEW_SIDE, PREVIEW_SIDE)) ShowPreviewPlaceholder(Image);
  }
  free(rgba);
  ImageFree(&loadtexim);
}

// ---- Texture ----

void AppLoadTEX::doLoad() {
  if (const char* path = ChosenFile(browsing)) {
    if (RAW_LOAD) {
      LoadRawThroughHook(path);
    } else {
      LoadTextureFromDialogThroughHook(Tex ? atoi(Tex->value) : 0, path);
    }
    KeepPictureFolder(path);
    if (texturemodifier == 1) kit::SendControllerMessage(kit::MainInterfaceFile(), "texmod", "reloadInfos");
  }
  CloseTextureBrowser(window);
}

void AppLoadTEX::doForget() {
  kit::CopyText(current_path_textures, sizeof current_path_textures, tmp_current_path);
  CloseTextureBrowser(window);
}

// ---- Raw height map ----

void AppLoadRAW::doLoad() {
  if (const char* path = ChosenFile(browsing)) {
    LoadRawThroughHook(path);
    KeepPictureFolder(path);
    if (texturemodifier == 1) kit::SendControllerMessage(kit::MainInterfaceFile(), "texmod", "reloadInfos");
  }
  CloseTextureBrowser(window);
}

void AppLoadRAW::doForget() {
  kit::CopyText(current_path_textures, sizeof current_path_textures, tmp_current_path);
  CloseTextureBrowser(window);
}

// ---- Picture picker ----

void AppLoadImg::doLoad() {
  const std::string path = browsing.ChosenFile();
  // Closed without a usable path (none, or a folder), the waiting caller gets the cancel.
  LOADIMGLINK = 0;
  if (!path.empty() && PathFitsCommand(path.c_str())) {
    kit::CopyText(command_str, sizeof command_str, path.c_str());
    LOADIMGLINK = -1;
    KeepPictureFolder(path.c_str());
  }
  dialogs::CloseDialog(window);
}

void AppLoadImg::doForget() {
  LOADIMGLINK = 0;
  kit::CopyText(current_path_textures, sizeof current_path_textures, tmp_current_path);
  dialogs::CloseDialog(window);
}

// ---- Registration ----

bool PickPicture() {
  LOADIMGLINK = 1;
  LoadIMGC();
  AppLoadImg* picker = AppDelegate ? AppDelegate->loadimg() : nullptr;
  while (LOADIMGLINK == 1) {
    if (!picker || !picker->window || !picker->window->visible || !DialogWaitPass()) {
      LOADIMGLINK = 0;
      break;
    }
  }
  return LOADIMGLINK < 0;
}

namespace {

using dialogs::Connect;
using dialogs::NamedAction;

bool ImageOutlet(void* p, const char* o, void* object) {
  ImagePreviewBrowser* c = (ImagePreviewBrowser*)p;
  if (c->browsing.Connect(o, object)) {
    if (!strcmp(o, "window")) c->window = (kit::DialogWindow*)object;
    return true;
  }
  return Connect(o, "Desc", &c->Desc, object) || Connect(o, "Image", &c->Image, object) ||
         Connect(o, "Tex", &c->Tex, object);
}
bool RawOutlet(void* p, const char* o, void* object) { return strcmp(o, "Tex") && ImageOutlet(p, o, object); }

#define ACTIONS(Class)                                                                                      \
  {"reload", [](void* t, kit::Control*) { ((Class*)t)->reload(); }},                                        \
      {"_browserDoubleClick:", [](void* t, kit::Control*) { ((Class*)t)->browsing.BrowserDoubleClick(); }}, \
      {"_pathControlDoubleClick:",                                                                          \
       [](void* t, kit::Control*) { ((Class*)t)->browsing.PathControlDoubleClick(); }},                     \
      {"doLoad:", [](void* t, kit::Control*) { ((Class*)t)->doLoad(); }},                                   \
      {"doForget:", [](void* t, kit::Control*) { ((Class*)t)->doForget(); }}
const NamedAction kTexActions[] = {
    ACTIONS(AppLoadTEX), {"set:", [](void* t, kit::Control*) { ((AppLoadTEX*)t)->set(BridgeMessageArgument().number); }}};
const NamedAction kRawActions[] = {ACTIONS(AppLoadRAW)};
const NamedAction kImgActions[] = {
    ACTIONS(AppLoadImg), {"set:", [](void* t, kit::Control*) { ((AppLoadImg*)t)->set(BridgeMessageArgument().number); }}};
#undef ACTIONS

template <class T>
void Awake(void* t, void (*step)(void*, const char*)) {
  T* c = (T*)t;
  c->awakeFromNib();
  c->browsing.fileStep = step;
}

}  // namespace

void RegisterImageDialogs() {
  dialogs::Register<AppLoadTEX>(
      "AppLoadTEX", ImageOutlet, [](const char* name) { return dialogs::FindAction(kTexActions, name); },
      [](void* t) { Awake<AppLoadTEX>(t, TexturePreviewStep); });
  dialogs::Register<AppLoadRAW>(
      "AppLoadRAW", RawOutlet, [](const char* name) { return dialogs::FindAction(kRawActions, name); },
      [](void* t) { Awake<AppLoadRAW>(t, RawPreviewStep); });
  dialogs::Register<AppLoadImg>(
      "AppLoadImg", ImageOutlet, [](const char* name) { return dialogs::FindAction(kImgActions, name); },
      [](void* t) { Awake<AppLoadImg>(t, PickerPreviewStep); });
}
