// The editor's dialog controllers and their registration with the loader.
#include "editor/dialogs/dialogs.h"

#include <stdio.h>     // Required for: snprintf()
#include <stdlib.h>    // Required for: free()
#include <string.h>    // Required for: strcmp(), strncmp(), memset()
#include <sys/stat.h>  // Required for: stat()

#include <array>
#include <utility>  // Required for: std::integer_sequence

#include "editor/core/interface/toolbar.h"
#include "editor/dialogs/controller.h"
#include "editor/dialogs/preview.h"  // Required for: CalcFlou()
#include "editor/dialogs/registry.h"
#include "editor/state/queues.h"  // Required for: do_ID
#include "foundation/globals.h"    // Required for: resourcedir
#include "image/png.h"            // Required for: READ_PNG()
#include "platform/duzod/bridge.h"
#include "platform/duzod/startup.h"
#include "platform/kit/services.h"
#include "platform/kit/uifile.h"
#include "platform/kit/window.h"
#include "scene/savefront.h"

char UPDATE_WEB_PAGE[1024] = "";

void AppUpdate::awakeFromNib() {
  if (disable) disable->state = 0;
}

void AppUpdate::doOk() { DIALOGUPDATE = 1; }

void AppUpdate::doWeb() {
  UPDATE_FROM_WEB = 1;
  DIALOGUPDATE = 1;
  if (!UPDATE_WEB_PAGE[0]) return;
  const kit::SpawnResult r = kit::OpenWithDesktop(UPDATE_WEB_PAGE);
  if (r == kit::SPAWN_NOT_FOUND) InitInfosC("The program xdg-open is not installed: the page cannot be opened.");
}

void AppUpdate::check() {
  DISABLE_WEBUPDATE_VELMORA = !DISABLE_WEBUPDATE_VELMORA;
  if (disable) disable->state = DISABLE_WEBUPDATE_VELMORA ? 1 : 0;
}

void AppInfos::doOk() {
  dialogs::CloseDialog(window);
}

namespace {

enum { LOAD_PREVIEW_SIZE = 512, PLACEHOLDER_SIZE = 16 };

}  // namespace

void AppProgressLoad::awakeFromNib() {
  if (!Image) return;
  unsigned char grey[PLACEHOLDER_SIZE * PLACEHOLDER_SIZE * 4];
  memset(grey, 64, sizeof grey);
  Image->SetImage(grey, PLACEHOLDER_SIZE, PLACEHOLDER_SIZE);
  Image->imageScaling = 1;
}

void AppProgressLoad::set() {
  if (!Image) return;
  free(ReadPreviewQEL(qelfname));
  unsigned char* pixels = im_thumb.data;
  const int w = im_thumb.width, h = im_thumb.height;
  im_thumb.data = nullptr;
  if (!pixels || w < 1 || h < 1) {
    free(pixels);
    return;
  }
  // One byte a pixel: spread to four first.
  if (im_thumb.grayscale) {
    const size_t n = (size_t)w * (size_t)h;
    unsigned char* rgba = (unsigned char*)malloc(n * 4);
    if (!rgba) {
      free(pixels);
      return;
    }
    for (size_t i = 0; i < n; i++) {
      rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = pixels[i];
      rgba[4 * i + 3] = 255;
    }
    free(pixels);
    pixels = rgba;
  }
  const size_t size = (size_t)LOAD_PREVIEW_SIZE * LOAD_PREVIEW_SIZE * 4;
  if (unsigned char* blurred = (unsigned char*)malloc(size)) {
    CalcFlou(pixels, w, h, blurred, LOAD_PREVIEW_SIZE, LOAD_PREVIEW_SIZE);
    Image->SetImage(blurred, LOAD_PREVIEW_SIZE, LOAD_PREVIEW_SIZE);
    Image->imageScaling = 1;
    free(blurred);
  }
  free(pixels);
}

void TBenabledvalidation(int command) {
  for (const int* row : buttons)
    if (row[TB_COMMAND] == command && (row[TB_STATE] & TB_ENABLED)) do_ID = command;
}

#define TOOLBAR_NAMES(prefix)                                                                                      \
  {                                                                                                                \
    prefix "0", prefix "1", prefix "2", prefix "3", prefix "4", prefix "5", prefix "6", prefix "7", prefix "8",     \
        prefix "9", prefix "10", prefix "11", prefix "12", prefix "13", prefix "14", prefix "15", prefix "16",      \
        prefix "17", prefix "18", prefix "19", prefix "20", prefix "21", prefix "22", prefix "23", prefix "24",     \
        prefix "25", prefix "26", prefix "27", prefix "28", prefix "29", prefix "30", prefix "31", prefix "32",     \
        prefix "33", prefix "34", prefix "35", prefix "36", prefix "37", prefix "38", prefix "39", prefix "40",     \
        prefix "41", prefix "42", prefix "43", prefix "44"                                                          \
  }
const char* const _icons[TOOLBAR_BUTTONS] = TOOLBAR_NAMES("icons_base/toolbaricon");
const char* const _iicons[TOOLBAR_BUTTONS] = TOOLBAR_NAMES("icons_select/itoolbaricon");
const char* const _gicons[TOOLBAR_BUTTONS] = TOOLBAR_NAMES("icons_gray/gtoolbaricon");
#undef TOOLBAR_NAMES

const char* ToolbarPictureName(const int* row) {
  const int i = row[TB_INDEX] >= 0 && row[TB_INDEX] < TOOLBAR_BUTTONS ? row[TB_INDEX] : 0;
  if (!(row[TB_STATE] & TB_ENABLED)) return _gicons[i];
  if (row[TB_KIND] == 2 && (row[TB_STATE] & TB_PRESSED)) return _iicons[i];
  return _icons[i];
}

namespace {

// Item i gets the picture of row i, read from its file.
void LoadPicture(AppToolbar* bar, int i) {
  if (i >= bar->items.count) return;
  kit::ToolbarItem& item = bar->items.items[i];
  const int* row = buttons[i];
  item.state = row[TB_KIND] == 2 && (row[TB_STATE] & TB_ENABLED) && (row[TB_STATE] & TB_PRESSED) ? 1 : 0;
  item.ClearPicture();
  bar->loads++;
  char path[VELMORA_PATH_SIZE + 64];
  snprintf(path, sizeof path, "%s/%s.png", resourcedir, ToolbarPictureName(row));
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return;
  IMAGE_DATAS image = {};
  READ_PNG(path, &image, 0);
  // One byte a pixel is a grey picture, not one of ours; a refused file gives
  // the reader's 16 x 16 clear placeholder.
  bool placeholder = image.data && image.width == 16 && image.height == 16;
  for (int k = 0; placeholder && k < 16 * 16; k++) placeholder = image.data[4 * k + 3] == 0;
  if (image.data && !image.grayscale && !placeholder) item.SetPicture(image.data, image.width, image.height);
  free(image.data);
}

}  // namespace

void AppToolbar::start() {
  for (int i = 0; i < TOOLBAR_BUTTONS; i++) LoadPicture(this, i);
}

bool AppToolbar::manage() {
  bool changed = false;
  for (int* row : buttons) {
    if (row[TB_SHOWN] == row[TB_STATE]) continue;
    row[TB_SHOWN] = row[TB_STATE];
    changed = true;
  }
  if (!changed) return false;
  // Every picture again, not only the changed rows'.
  for (int i = 0; i < TOOLBAR_BUTTONS; i++) LoadPicture(this, i);
  return true;
}

AppToolbar::~AppToolbar() {
  if (kit::MainToolbar() == &items) kit::SetToolbar(nullptr);
}

void AppToolbar::actionToolbar(int row) {
  if (row < 0 || row >= TOOLBAR_BUTTONS) return;
  TBenabledvalidation(buttons[row][TB_COMMAND]);
  manage();
}

namespace {

using dialogs::Connect;
using dialogs::Register;

template <class T, void (T::*M)()>
void Call(void* t, kit::Control*) {
  (((T*)t)->*M)();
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
         Connect(o, "Image", &c->Image, object) || Connect(o, "window", &c->window, object);
}
bool UpdateOutlet(void* p, const char* o, void* object) {
  AppUpdate* c = (AppUpdate*)p;
  return Connect(o, "disable", &c->disable, object) || Connect(o, "window", &c->window, object);
}

const dialogs::NamedAction kUpdateActions[] = {{"doOk:", Call<AppUpdate, &AppUpdate::doOk>},
                                               {"doWeb:", Call<AppUpdate, &AppUpdate::doWeb>},
                                               {"check:", Call<AppUpdate, &AppUpdate::check>}};
kit::ActionFunction UpdateAction(const char* name) { return dialogs::FindAction(kUpdateActions, name); }
const dialogs::NamedAction kInfosActions[] = {{"doOk:", Call<AppInfos, &AppInfos::doOk>}};
kit::ActionFunction InfosAction(const char* name) { return dialogs::FindAction(kInfosActions, name); }
const dialogs::NamedAction kProgressLoadActions[] = {{"set", Call<AppProgressLoad, &AppProgressLoad::set>}};
kit::ActionFunction ProgressLoadAction(const char* name) { return dialogs::FindAction(kProgressLoadActions, name); }
// actionToolbar0: to actionToolbar44:, one function each (the kit's actions
// carry no row).
template <int Row>
void ActionToolbar(void* t, kit::Control*) {
  ((AppToolbar*)t)->actionToolbar(Row);
}
template <int... Rows>
constexpr std::array<kit::ActionFunction, sizeof...(Rows)> ToolbarActions(std::integer_sequence<int, Rows...>) {
  return {{ActionToolbar<Rows>...}};
}
const std::array<kit::ActionFunction, TOOLBAR_BUTTONS> kToolbarActions =
    ToolbarActions(std::make_integer_sequence<int, TOOLBAR_BUTTONS>());

kit::ActionFunction ToolbarAction(const char* name) {
  if (!strcmp(name, "manage")) return [](void* t, kit::Control*) { ((AppToolbar*)t)->manage(); };
  static const char kPrefix[] = "actionToolbar";
  if (strncmp(name, kPrefix, sizeof kPrefix - 1)) return nullptr;
  const char* p = name + sizeof kPrefix - 1;
  int row = 0, digits = 0;
  for (; *p >= '0' && *p <= '9' && digits < 3; p++, digits++) row = row * 10 + (*p - '0');
  if (!digits || strcmp(p, ":") || (digits > 1 && name[sizeof kPrefix - 1] == '0') || row >= TOOLBAR_BUTTONS)
    return nullptr;
  return kToolbarActions[(size_t)row];
}

kit::Toolbar* ToolbarOf(void* t) { return ((AppToolbar*)t)->toolbar(); }

// Icons only, the controller's; then the pictures.
void ToolbarAwake(void* t) {
  AppToolbar* bar = (AppToolbar*)t;
  bar->items.visible = true;
  kit::SetToolbar(bar->toolbar());
  bar->start();
}

}  // namespace

void RegisterDialogControllers() {
  Register<AppUpdate>("AppUpdate", UpdateOutlet, UpdateAction, [](void* t) { ((AppUpdate*)t)->awakeFromNib(); });
  Register<AppInfos>("AppInfos", InfosOutlet, InfosAction);
  Register<AppProgress>("AppProgress", ProgressOutlet, nullptr);
  Register<AppProgressLoad>("AppProgressLoad", ProgressLoadOutlet, ProgressLoadAction,
                            [](void* t) { ((AppProgressLoad*)t)->awakeFromNib(); });
  Register<AppToolbar>("AppToolbar", nullptr, ToolbarAction, ToolbarAwake, ToolbarOf);
  RegisterProgressDialogs();
  RegisterSceneDialogs();
  RegisterImageDialogs();
  RegisterGenericBrowsers();
  RegisterImportDialogs();
  RegisterExportDialogs();
  RegisterMovieDialogs();
  RegisterAndroidDialog();
  RegisterScriptEditDialogs();
  RegisterPositionDialogs();
  RegisterTextEntryDialogs();
  RegisterTextureTableDialogs();
  RegisterAttributeDialogs();
  RegisterSettingsDialogs();
  RegisterReplicationDialogs();
  RegisterGenerationDialogs();
  RegisterPromptDialogs();
  RegisterTextureParamDialogs();
}
