// The editor's dialog controllers and their registration with the loader.
#include "editor/dialogs/dialogs.h"

#include <stdlib.h>    // Required for: free()
#include <string.h>    // Required for: strcmp()
#include <sys/stat.h>  // Required for: stat()

#include "editor/core/interface/toolbar.h"
#include "platform/duzod/bridge.h"
#include "platform/duzod/startup.h"
#include "platform/kit/services.h"
#include "platform/kit/uifile.h"
#include "platform/kit/window.h"
#include "scene/savefront.h"

char UPDATE_WEB_PAGE[1024] = "";

void AppUpdate::doOk() { DIALOGUPDATE = 1; }

void AppUpdate::doWeb() {
  UPDATE_FROM_WEB = 1;
  DIALOGUPDATE = 1;
  if (!UPDATE_WEB_PAGE[0]) return;
  const kit::SpawnResult r = kit::OpenWithDesktop(UPDATE_WEB_PAGE);
  if (r == kit::SPAWN_NOT_FOUND) InitInfosC("The program xdg-open is not installed: the page cannot be opened.");
}

void AppUpdate::doCheck() {
  DISABLE_WEBUPDATE_VELMORA = !DISABLE_WEBUPDATE_VELMORA;
  if (check) check->state = DISABLE_WEBUPDATE_VELMORA ? 1 : 0;
}

void AppProgressLoad::set() {
  if (!preview) return;
  struct stat st;
  if (!qelfname[0] || stat(qelfname, &st) != 0 || !S_ISREG(st.st_mode)) return;
  free(ReadPreviewQEL(qelfname));
  // The reader's 16 x 16 grey picture stands for no preview.
  if (!im_thumb.data || im_thumb.width < 1 || im_thumb.height < 1 || (im_thumb.width == 16 && im_thumb.height == 16))
    return;
  preview->imageScaling = 1;  // shown at 512 x 512
  if (!im_thumb.grayscale) {
    preview->SetImage(im_thumb.data, im_thumb.width, im_thumb.height);
    return;
  }
  // One byte a pixel: spread to four.
  const size_t n = (size_t)im_thumb.width * (size_t)im_thumb.height;
  unsigned char* rgba = (unsigned char*)malloc(n * 4);
  if (!rgba) return;
  for (size_t i = 0; i < n; i++) {
    rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = im_thumb.data[i];
    rgba[4 * i + 3] = 255;
  }
  preview->SetImage(rgba, im_thumb.width, im_thumb.height);
  free(rgba);
}

bool AppToolbar::manage() {
  bool changed = false;
  for (int* row : buttons) {
    if (row[TB_SHOWN] == row[TB_STATE]) continue;
    row[TB_SHOWN] = row[TB_STATE];
    changed = true;
  }
  return changed;
}

AppToolbar::~AppToolbar() {
  if (kit::MainToolbar() == &items) kit::SetToolbar(nullptr);
}

namespace {

// An outlet of a controller: its name and where its pointer lives.
template <class T>
bool Connect(const char* name, const char* outlet, T** member, void* object) {
  if (strcmp(name, outlet)) return false;
  *member = (T*)object;
  return true;
}

template <class T>
void* Create() {
  return new T();
}
template <class T>
void Destroy(void* p) {
  delete (T*)p;
}

bool InfosOutlet(void* p, const char* o, void* object) {
  AppInfos* c = (AppInfos*)p;
  return Connect(o, "status", &c->status, object) || Connect(o, "window", &c->window, object);
}
bool ProgressOutlet(void* p, const char* o, void* object) {
  AppProgress* c = (AppProgress*)p;
  return Connect(o, "status", &c->status, object) || Connect(o, "progressBar", &c->progressBar, object) ||
         Connect(o, "window", &c->window, object);
}
bool ProgressLoadOutlet(void* p, const char* o, void* object) {
  AppProgressLoad* c = (AppProgressLoad*)p;
  return Connect(o, "status", &c->status, object) || Connect(o, "progressBar", &c->progressBar, object) ||
         Connect(o, "preview", &c->preview, object) || Connect(o, "window", &c->window, object);
}
bool UpdateOutlet(void* p, const char* o, void* object) {
  AppUpdate* c = (AppUpdate*)p;
  return Connect(o, "check", &c->check, object) || Connect(o, "window", &c->window, object);
}

kit::ActionFunction UpdateAction(const char* name) {
  if (!strcmp(name, "doOk:")) return [](void* t, kit::Control*) { ((AppUpdate*)t)->doOk(); };
  if (!strcmp(name, "doWeb:")) return [](void* t, kit::Control*) { ((AppUpdate*)t)->doWeb(); };
  if (!strcmp(name, "check:")) return [](void* t, kit::Control*) { ((AppUpdate*)t)->doCheck(); };
  return nullptr;
}
kit::ActionFunction ProgressLoadAction(const char* name) {
  if (!strcmp(name, "set")) return [](void* t, kit::Control*) { ((AppProgressLoad*)t)->set(); };
  return nullptr;
}
kit::ActionFunction ToolbarAction(const char* name) {
  if (!strcmp(name, "manage")) return [](void* t, kit::Control*) { ((AppToolbar*)t)->manage(); };
  return nullptr;
}

void ToolbarAwake(void* t) { kit::SetToolbar(((AppToolbar*)t)->toolbar()); }

template <class T>
void Register(const char* name, bool (*outlet)(void*, const char*, void*), kit::ActionFunction (*action)(const char*),
              void (*awake)(void*) = nullptr) {
  kit::ControllerClass c;
  c.name = name;
  c.create = Create<T>;
  c.destroy = Destroy<T>;
  c.setOutlet = outlet;
  c.action = action;
  c.awakeFromNib = awake;
  kit::RegisterControllerClass(c);
}

}  // namespace

void RegisterDialogControllers() {
  Register<AppUpdate>("AppUpdate", UpdateOutlet, UpdateAction);
  Register<AppInfos>("AppInfos", InfosOutlet, nullptr);
  Register<AppProgress>("AppProgress", ProgressOutlet, nullptr);
  Register<AppProgressLoad>("AppProgressLoad", ProgressLoadOutlet, ProgressLoadAction);
  Register<AppToolbar>("AppToolbar", nullptr, ToolbarAction, ToolbarAwake);
}
