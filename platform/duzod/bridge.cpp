// The native window bridge over the kit's windows, controls and services.
#include "platform/duzod/bridge.h"

#include <stdio.h>   // Required for: fputs(), snprintf()
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strlen(), strchr(), memcpy()

#include "editor/toolkit/dialogmirror.h"
#include "editor/toolkit/dialogs.h"
#include "editor/toolkit/toolkit.h"
#include "foundation/globals.h"
#include "foundation/hostwindows.h"
#include "platform/duzod/delegate.h"
#include "platform/duzod/input.h"
#include "platform/duzod/startup.h"
#include "platform/kit/app.h"
#include "platform/kit/keys.h"
#include "platform/kit/log.h"
#include "platform/kit/screen.h"
#include "platform/kit/services.h"
#include "platform/kit/uifile.h"
#include "platform/kit/window.h"
#include "render/api.h"  // LOGING

unsigned char loadqelprogress = 0;
char qelfname[4096] = "";
unsigned char single = 1;
char ssi[256] = "";
float pg_act = 0;
int offsetid = 0;
unsigned char TOOLTIP = 0;
char* textforclipboard = nullptr;
char loadqel_fname[1024] = "";
char loadqel_fname2[4096] = "";
char NSSTRINGS[MENU_ELEMENTS][256];
int nNSSTRINGS = 0;
ClipBoard* CB = nullptr;
void (*SetScriptMainMenuHook)() = nullptr;

namespace {

// The controller of an outlet in the main interface file, with its window and
// controls; everything is null when the delegate has no such controller.
kit::DialogWindow* WindowOf(const void* controller, const char* outlet) {
  kit::InterfaceFile* f = kit::MainInterfaceFile();
  return controller && f ? kit::InterfaceWindow(f, outlet) : nullptr;
}
template <class T>
T* ControlOf(const void* controller, const char* outlet, const char* control, int kind) {
  kit::InterfaceFile* f = kit::MainInterfaceFile();
  kit::Control* c = controller && f ? kit::InterfaceControl(f, outlet, control) : nullptr;
  return c && c->kind == kind ? static_cast<T*>(c) : nullptr;
}
kit::TextField* StatusOf(const void* controller, const char* outlet) {
  kit::InterfaceFile* f = kit::MainInterfaceFile();
  kit::Control* c = controller && f ? kit::InterfaceControl(f, outlet, "status") : nullptr;
  return c && (c->kind == kit::KIND_TEXT_FIELD || c->kind == kit::KIND_LABEL) ? static_cast<kit::TextField*>(c)
                                                                              : nullptr;
}
kit::ProgressIndicator* BarOf(const void* controller, const char* outlet) {
  return ControlOf<kit::ProgressIndicator>(controller, outlet, "progressBar", kit::KIND_PROGRESS);
}

// Runs a controller's action by name through its class; false when it has none.
bool Perform(void* controller, const char* cls, const char* action) {
  if (!controller) return false;
  const kit::ControllerClass* c = kit::FindControllerClass(cls);
  kit::ActionFunction f = c && c->action ? c->action(action) : nullptr;
  if (!f) return false;
  f(controller, nullptr);
  return true;
}

void SetStatus(kit::TextField* status, const char* text, const char* kind) {
  if (status) status->SetString(text);
  if (text && text[0]) kit::LogLine(kind, text);
}

void ShowFront(kit::DialogWindow* w, bool floating) {
  if (!w) return;
  if (floating) w->level = kit::WINDOW_LEVEL_FLOATING;
  w->closed = false;
  kit::OrderFront(w);
}

void SetBar(kit::ProgressIndicator* bar, int percent) {
  if (bar) bar->value = percent;
}

// A determinate bar from 0 to 100, empty.
void ResetBar(kit::ProgressIndicator* bar) {
  if (bar) bar->Reset();
}

bool AnyKeyDown() {
  for (int k : MyUI.KeyState)
    if (k) return true;
  return false;
}

void ShowToolTip(const char* text) {
  const double x = MyUI.PointerX;
  const double y = kit::EventViewHeight() - MyUI.PointerY;
  kit::ShowToolTip(text ? text : "", x, y);
  TOOLTIP = 1;
}

// A missing program opens the information window naming it.
void Spawned(kit::SpawnResult r, const char* name) {
  if (r == kit::SPAWN_OK) return;
  char message[1200];
  snprintf(message, sizeof message,
           r == kit::SPAWN_NOT_FOUND ? "The program %s is not installed." : "The program %s cannot be started.", name);
  InitInfosC(message);
}

}  // namespace

// ---- The delegate's window methods ----

void AppMacDelegate::initInfosWindow() {
  if (!infos()) return;
  if (kit::TextField* s = StatusOf(infos(), "infos")) s->SetString("");
  ShowFront(WindowOf(infos(), "infos"), true);
}

void AppMacDelegate::initProgressWindow() {
  if (!progress()) return;
  if (kit::TextField* s = StatusOf(progress(), "progress")) s->SetString("");
  ShowFront(WindowOf(progress(), "progress"), true);
  ResetBar(BarOf(progress(), "progress"));
}

void AppMacDelegate::initProgressLoadWindow() {
  if (!progressload()) return;
  Perform(progressload(), "AppProgressLoad", "set");
  if (kit::TextField* s = StatusOf(progressload(), "progressload")) s->SetString("");
  ShowFront(WindowOf(progressload(), "progressload"), false);
  ResetBar(BarOf(progressload(), "progressload"));
}

void AppMacDelegate::setProgressWindow(int percent) { SetBar(BarOf(progress(), "progress"), percent); }
void AppMacDelegate::setProgressLoadWindow(int percent) { SetBar(BarOf(progressload(), "progressload"), percent); }

void AppMacDelegate::closeProgressWindow() {
  if (!progress()) return;
  if (kit::TextField* s = StatusOf(progress(), "progress")) s->SetString("");
  if (kit::DialogWindow* w = WindowOf(progress(), "progress")) kit::CloseWindow(w);
  kit::OrderFrontMainWindow();
}

void AppMacDelegate::closeProgressLoadWindow() {
  if (!progressload()) return;
  if (kit::TextField* s = StatusOf(progressload(), "progressload")) s->SetString("");
  if (kit::DialogWindow* w = WindowOf(progressload(), "progressload")) kit::CloseWindow(w);
  kit::OrderFrontMainWindow();
}

void AppMacDelegate::showUpdate() { ShowFront(WindowOf(up(), "up"), true); }
bool AppMacDelegate::updateShown() const {
  const kit::DialogWindow* w = WindowOf(up(), "up");
  return w && w->visible && !w->closed;
}
void AppMacDelegate::closeUpdate() {
  if (kit::DialogWindow* w = WindowOf(up(), "up")) kit::CloseWindow(w);
}

// ---- Information and progress ----

void InitInfosC(const char* text) {
  if (!text) text = "";
  if (AppDelegate) {
    AppDelegate->initInfosWindow();
    if (kit::TextField* s = StatusOf(AppDelegate->infos(), "infos")) s->SetString(text);
  }
  kit::LogLine("infos", text);
}

void DialogInfos(const char* text) { InitInfosC(text); }

void BridgeInitProgressBarC() {
  loadqelprogress = 0;
  if (AppDelegate) AppDelegate->initProgressWindow();
  Poll();
  single = 0;
}

void InitProgressBarLoadC(const char* name) {
  snprintf(qelfname, sizeof qelfname, "%s", name ? name : "");
  loadqelprogress = 1;
  if (AppDelegate) AppDelegate->initProgressLoadWindow();
  Poll();
  single = 0;
}

void BridgeSetProgressBarC(const char* text, float fraction) {
  const int percent = (int)(fraction * 100);
  if (!text) text = "";
  if (loadqelprogress) {
    if (AppDelegate) {
      AppDelegate->setProgressLoadWindow(percent);
      if (strlen(text) >= 2) SetStatus(StatusOf(AppDelegate->progressload(), "progressload"), text, "progress");
    }
    Poll();
    kit::SleepMilliseconds(1);
    Poll();
    kit::SleepMilliseconds(1);
  } else if (AppDelegate) {
    AppDelegate->setProgressWindow(percent);
    SetStatus(StatusOf(AppDelegate->progress(), "progress"), text, "progress");
  }
  Poll();
}

void SetProgressBarFastC(const char* text, float fraction) {
  const int percent = (int)(fraction * 100);
  if (!text) text = "";
  if (loadqelprogress) {
    if (AppDelegate) {
      AppDelegate->setProgressLoadWindow(percent);
      if (strlen(text) >= 2) SetStatus(StatusOf(AppDelegate->progressload(), "progressload"), text, "progress");
    }
  } else {
    if (AppDelegate) {
      AppDelegate->setProgressWindow(percent);
      SetStatus(StatusOf(AppDelegate->progress(), "progress"), text, "progress");
    }
    Poll();
  }
}

void BridgeCloseProgressBarC() {
  if (AppDelegate) {
    if (loadqelprogress)
      AppDelegate->setProgressLoadWindow(100);
    else
      AppDelegate->setProgressWindow(100);
  }
  Poll();
  kit::SleepMilliseconds(1);
  Poll();
  if (AppDelegate) {
    if (loadqelprogress)
      AppDelegate->closeProgressLoadWindow();
    else
      AppDelegate->closeProgressWindow();
  }
  single = 1;
}

void InitProgressBar(const char* title) {
  InitProgressBarC();
  SetProgressBarC(title, 0);
}

void InitProgressBar() {
  ssi[0] = 0;
  InitProgressBarC();
  SetProgressBarC("", 0);
}

void InitProgressBarQEL(const char* name) {
  InitProgressBarLoadC(name);
  SetProgressBarC("", 0);
}

void SetNameProgressBar(const char* text) { snprintf(ssi, sizeof ssi, "%s", text ? text : ""); }

void SetValueProgressBar(float fraction) {
  pg_act = fraction;
  SetProgressBarC(ssi, fraction);
}

void SetValueProgressBarFast(float fraction) {
  pg_act = fraction;
  if (fraction > 0.99f)
    SetProgressBarC(ssi, fraction);
  else
    SetProgressBarFastC(ssi, fraction);
}

void EndProgressBar() {
  ssi[0] = 0;
  CloseProgressBarC();
}

// ---- Tooltips ----

void ToolTipC(const char* text) {
  if (AnyKeyDown()) return;
  ShowToolTip(text);
}

void ToolTipC2(const char* text) { ShowToolTip(text); }

void KillToolTipC() {
  // The bubble goes; no click is posted, so nothing under the pointer is
  // pressed.
  if (TOOLTIP) kit::HideToolTip();
  TOOLTIP = 0;
}

// ---- Script dialogs ----

void CreateDialogC(bwDialog* dialog) {
  if (!dialog) return;
  snprintf(urlstart, sizeof urlstart, "%s", current_path);
  offsetid++;
  dialogframe = 1;
  AppDialogs* controller = new AppDialogs();
  controller->set(offsetid);
  controller->run(dialog);
  // Shown in front of the view, at the floating level, with the controls the
  // mirror made.
  kit::DialogWindow& w = controller->window;
  w.RemoveAllViews();
  for (int i = 0; i < controller->nboxes; i++) w.AddView(&controller->boxes[i]);
  for (int i = 0; i < controller->ntexts; i++) w.AddView(&controller->texts[i]);
  for (int i = 0; i < controller->nbutns; i++) w.AddView(&controller->butns[i]);
  for (int i = 0; i < controller->nsliders; i++) w.AddView(&controller->sliders[i]);
  for (int i = 0; i < controller->ntables; i++) w.AddView(&controller->scrolls[i]);
  if (controller->has_image) w.AddView(&controller->image);
  if (controller->files) {
    w.AddView(&controller->browser);
    w.AddView(&controller->FilePath);
    w.AddView(&controller->FileName);
    w.AddView(&controller->infos);
  }
  controller->window.level = kit::WINDOW_LEVEL_FLOATING;
  kit::OrderFront(&controller->window);
  dialogframe = 0;
  // The wait advances the drive file's passes as the editor's dialog waits do,
  // and ends when the program is asked to quit.
  while (!dialog->close_requested && !ShellQuitRequested) {
    AppModalPass();
    controller->poll();
    for (int i = 0; i < WINDOWING_SLOTS && !dialog->close_requested; i++) {
      bwDialog* d = windowing_dialogs[i];
      if (d && d != dialog && d->native_slot < 0) {
        killDialogVar = nullptr;
        d->native_slot = i;
        CreateDialogC(d);
      }
    }
  }
  controller->stop();
  kit::CloseWindow(&controller->window);
  delete controller;
  // A quit closes the dialog as the script's freeDialog would: its events go.
  if (!dialog->close_requested) {
    int kept = 0;
    for (int k = 0; k < nevents; k++)
      if (events[k].slot != dialog->native_slot) events[kept++] = events[k];
    nevents = kept;
    dialog->close_requested = true;
    killDialogVar = dialog;
  }
  // A dialog the script freed while its window was open goes now that its
  // loop has ended: freeAllDialog marks several, killDialogVar names only the
  // last of them.
  int slot = -1;
  for (int i = 0; i < WINDOWING_SLOTS; i++)
    if (windowing_dialogs[i] == dialog) slot = i;
  if (slot >= 0)
    ReleaseDialog(slot);
  else if (killDialogVar == dialog)
    delete dialog;
  if (killDialogVar == dialog) killDialogVar = nullptr;
  offsetid--;
  kit::OrderFrontMainWindow();
}

// ---- Pointer ----

void SetMouseCursor(int show) {
  if (show)
    kit::UnhideCursor();
  else
    kit::HideCursor();
}
void SetArrowMouseCursorC() {}
void SetWaitMouseCursorC() {}

// ---- Toolbar, menus, folders ----

void UpdateToolbarC() {
  if (AppDelegate) Perform(AppDelegate->bar(), "AppToolbar", "manage");
}

void UpdateDirectoryC() { snprintf(urlstart, sizeof urlstart, "%s", current_path); }

void SetLoadURLC(const char* folder) { snprintf(urlstart, sizeof urlstart, "%s", folder ? folder : ""); }

void UpdateMainMenuC() {
  char* const recent[RECENT_ENTRIES] = {recent_file_1, recent_file_2, recent_file_3, recent_file_4, recent_file_5,
                                        recent_file_6, recent_file_7, recent_file_8, recent_file_9, recent_file_10};
  for (int i = 0; i < RECENT_ENTRIES; i++) snprintf(RECENTFILES[i], sizeof RECENTFILES[i], "%s", recent[i]);
  const int modules = nModulesApp < 0 ? 0 : nModulesApp > MODULE_ENTRIES ? MODULE_ENTRIES : nModulesApp;
  for (int i = 0; i < modules; i++) {
    snprintf(MODULEFILES[i], sizeof MODULEFILES[i], "%s", ModulesApp[i].title);
    // The module item's represented value: its index as text.
    snprintf(NUMBER[i], sizeof NUMBER[i], "%d", i);
  }
  int n = 0;
  for (; n < n_array_elements && n < MENU_ELEMENTS; n++)
    snprintf(NSSTRINGS[n], sizeof NSSTRINGS[n], "%s", array_elements && array_elements[n] ? array_elements[n] : "");
  nNSSTRINGS = n;
  for (int i = n; i < MENU_ELEMENTS; i++) NSSTRINGS[i][0] = 0;
  if (SetScriptMainMenuHook) SetScriptMainMenuHook();
}

// ---- Clipboard ----

void ClipBoard::writeToPasteBoard(const char* latin1) { kit::SetClipboardLatin1(latin1 ? latin1 : ""); }

char* ClipBoard::readFromPasteBoard() { return kit::ClipboardLatin1(); }

void UpdateClipBoard() {
  if (!textforclipboard) return;
  if (!CB) CB = new ClipBoard();
  CB->writeToPasteBoard(textforclipboard);
  free(textforclipboard);
  textforclipboard = nullptr;
}

// ---- Conversions ----

namespace {

// At most the buffer's room less one, not cutting a character in two.
char* CopyCut(char* to, size_t room, const char* string) {
  size_t n = string ? strlen(string) : 0;
  if (n > room - 1) {
    n = room - 1;
    while (n > 0 && ((unsigned char)string[n] & 0xC0) == 0x80) n--;
  }
  if (n) memcpy(to, string, n);
  to[n] = 0;
  return to;
}

}  // namespace

char* str_nsstring(const char* string) { return CopyCut(loadqel_fname, sizeof loadqel_fname, string); }

char* str_nsstring2(const char* string) { return CopyCut(loadqel_fname2, sizeof loadqel_fname2, string); }

const char* osstring(const char* string) { return string ? string : ""; }
const char* stringos(const char* text) { return text ? text : ""; }

char* rework(const char* name) {
  static char extension[1024];
  extension[0] = 0;
  const char* dot = name ? strchr(name, '.') : nullptr;
  if (!dot) return extension;
  size_t n = 0;
  for (const char* p = dot + 1; *p && n < sizeof extension - 1; p++)
    extension[n++] = (*p >= 'a' && *p <= 'z') ? (char)(*p - 'a' + 'A') : *p;
  extension[n] = 0;
  return extension;
}

int str_c(char* text) {
  if (!text) return 0;
  int n = 0;
  while (text[n] && text[n] != '\r' && text[n] != '\n') n++;
  text[n] = 0;
  return n;
}

// ---- Programs and the log ----

void RunAppC(const char* name) {
  if (!name || !name[0]) return;
  Spawned(kit::LaunchProgram(name), name);
}

void ExecuteSHADERSC(const char* path) {
  char program[4200];
  snprintf(program, sizeof program, "%s/Ruvodur.app", parentdir);
  const char* const argv[] = {program, path ? path : "", nullptr};
  Spawned(kit::SpawnProgram(argv), program);
}

void SET(const char* text) {
  if (!LOGING) return;
  fputs(text ? text : "", stdout);
  fputc('\n', stdout);
}

// ---- The delegate's outlets ----

const char* AppMacDelegate::OutletName(int index) {
  static const char* const kNames[] = {
#define APP_NAME(outlet, cls) #outlet,
      APP_DELEGATE_OUTLETS(APP_NAME)
#undef APP_NAME
  };
  static_assert(sizeof kNames / sizeof kNames[0] == APP_DELEGATE_OUTLET_COUNT, "80 outlets");
  return index >= 0 && index < APP_DELEGATE_OUTLET_COUNT ? kNames[index] : nullptr;
}

void* AppMacDelegate::Outlet(int index) const {
  int i = 0;
#define APP_GET(outlet, cls) \
  if (i++ == index) return outlet##_;
  APP_DELEGATE_OUTLETS(APP_GET)
#undef APP_GET
  return nullptr;
}

bool AppMacDelegate::SetOutlet(const char* name, void* controller) {
  if (!name) return false;
#define APP_SET(outlet, cls)      \
  if (!strcmp(name, #outlet)) {   \
    outlet##_ = (cls*)controller; \
    return true;                  \
  }
  APP_DELEGATE_OUTLETS(APP_SET)
#undef APP_SET
  return false;
}

void RegisterAppMacDelegate() {
  kit::ControllerClass c;
  c.name = "AppMacDelegate";
  c.create = []() -> void* { return new AppMacDelegate(); };
  c.destroy = [](void* d) {
    if (AppDelegate == d) AppDelegate = nullptr;
    delete (AppMacDelegate*)d;
  };
  c.setOutlet = [](void* d, const char* outlet, void* object) {
    return ((AppMacDelegate*)d)->SetOutlet(outlet, object);
  };
  c.awakeFromNib = [](void* d) { ((AppMacDelegate*)d)->awakeFromNib(); };
  kit::RegisterControllerClass(c);
}
