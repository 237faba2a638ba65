// The dialog bridges: the steps that open a controller's window, the answer
// queue and its least forms, the file browsers, the export table and the
// field readers.
#include "editor/dialogs/bridges.h"

#include <math.h>    // Required for: isfinite()
#include <stdio.h>   // Required for: snprintf(), sscanf()
#include <stdlib.h>  // Required for: strtof()
#include <string.h>  // Required for: strcmp(), strlen(), memcpy()

#include <deque>
#include <string>

#include "editor/state/extra_files.h"  // Required for: export_file_format
#include "editor/state/folders.h"      // Required for: current_path_textures, QEL_FILENAME
#include "foundation/globals.h"        // Required for: current_path, parentdir
#include "foundation/hostwindows.h"    // Required for: urlstart, tmp_current_path
#include "platform/duzod/startup.h"    // Required for: MainFrame, ShellQuitRequested, AppModalPass()
#include "platform/kit/controls.h"
#include "platform/kit/drive.h"
#include "platform/kit/uifile.h"
#include "platform/kit/window.h"

int finish_loadsave = 0;
char filename_load[4096] = "";
char filename_save[4096] = "";
char str_extension_save[256] = "";
char title_export_window[256] = "";
int RETURNOFTHEREVENANT = 0;
float choice_value = 0;
int overwrite_result = 0;
int overwrite_param = 46;
int LOADIMGLINK = 0;
int RAW_LOAD = 0;
int TessBumpDialog = 0;
int TessRoundDialog = 0;
int ParamsValueDialog = 0;
int endappreflect = 1;
int FlattenDialog = 0;
int settexturefrommodifier = 0;
int CG_BANK = -1;
unsigned char* InfosRaw_raw = nullptr;

namespace {

struct Answer {
  DialogAnswerKind kind;
  float value;
  std::string path;
};

// Paths are copied in, so callers keep nothing alive.
std::deque<Answer> answers;

DialogCall calls[DIALOG_CALLS_MAX];
int callTotal = 0;

BridgeArgument argument;

bool Push(DialogAnswerKind kind, float value, const char* path) {
  if (answers.size() >= DIALOG_ANSWERS_MAX) return false;
  answers.push_back(Answer{kind, value, path ? path : ""});
  return true;
}

// Takes the next answer into *out; false when the queue is empty.
bool Pop(Answer* out) {
  if (answers.empty()) return false;
  *out = std::move(answers.front());
  answers.pop_front();
  return true;
}

DialogCall& Record(const char* bridge, int nargs, int a0, int a1) {
  DialogCall& c = calls[callTotal % DIALOG_CALLS_MAX];
  callTotal++;
  c.bridge = bridge;
  c.nargs = nargs;
  c.args[0] = a0;
  c.args[1] = a1;
  c.answered = DIALOG_ANSWER_CANCEL;
  c.fromQueue = false;
  c.shown = false;
  return c;
}

enum BrowserSide { BROWSER_LOAD, BROWSER_SAVE };

// A file browser: lists from start, then takes a path or closes without one.
DialogAnswerKind Browser(const char* bridge, BrowserSide side, const char* start, const char* extension) {
  DialogCall& call = Record(bridge, 0, 0, 0);
  // A start folder too long for urlstart is left out rather than cut.
  if (snprintf(urlstart, sizeof urlstart, "%s", start) >= (int)sizeof urlstart) urlstart[0] = 0;
  snprintf(tmp_current_path, sizeof tmp_current_path, "%s", current_path);
  if (side == BROWSER_SAVE) snprintf(str_extension_save, sizeof str_extension_save, "%s", extension);
  finish_loadsave = 0;
  Answer a;
  if (Pop(&a)) {
    call.fromQueue = true;
    if (a.kind == DIALOG_ANSWER_PATH) {
      char* target = side == BROWSER_LOAD ? filename_load : filename_save;
      memcpy(target, a.path.c_str(), a.path.size() + 1);
      call.answered = DIALOG_ANSWER_PATH;
      finish_loadsave = 1;
      return DIALOG_ANSWER_PATH;
    }
  }
  finish_loadsave = -1;
  return DIALOG_ANSWER_CANCEL;
}

// A value dialog: takes a number or closes without a choice. The engine frame
// is not paused, since nothing stays open.
DialogAnswerKind ValueDialog(const char* bridge, int nargs, int a0, int a1) {
  DialogCall& call = Record(bridge, nargs, a0, a1);
  RETURNOFTHEREVENANT = 0;
  Answer a;
  if (Pop(&a)) {
    call.fromQueue = true;
    if (a.kind == DIALOG_ANSWER_VALUE) {
      choice_value = a.value;
      call.answered = DIALOG_ANSWER_VALUE;
      RETURNOFTHEREVENANT = 1;
      return DIALOG_ANSWER_VALUE;
    }
  }
  choice_value = 0;
  RETURNOFTHEREVENANT = 2;
  return DIALOG_ANSWER_CANCEL;
}

// The bone-animation browsers start in the user data folder's "Mixamo".
std::string MixamoFolder() { return std::string(parentdir) + "/Mixamo"; }

kit::Control* ControlOf(kit::DialogWindow* w, const char* outlet) {
  for (int i = 0; i < w->viewCount; i++)
    if (w->views[i] && !strcmp(w->views[i]->outlet, outlet)) return w->views[i];
  return nullptr;
}

// The window's first editable field, in the order of its controls.
kit::Control* FirstField(kit::DialogWindow* w) {
  for (int i = 0; i < w->viewCount; i++) {
    kit::Control* c = w->views[i];
    if (c && c->kind == kit::KIND_TEXT_FIELD && static_cast<kit::TextField*>(c)->editable) return c;
  }
  return nullptr;
}

// A queued answer acts on a window just shown, as a user would.
void ApplyAnswer(kit::DialogWindow* w, bool save, DialogCall& call) {
  Answer a;
  if (!Pop(&a)) return;
  call.fromQueue = true;
  call.answered = a.kind;
  switch (a.kind) {
    case DIALOG_ANSWER_PATH: {
      kit::Control* browser = ControlOf(w, "_browser");
      kit::Control* name = ControlOf(w, "FileName");
      if (save && name)
        kit::DriverSetText(name, a.path.c_str());
      else if (browser && browser->kind == kit::KIND_BROWSER)
        kit::DriverBrowse(w, static_cast<kit::Browser*>(browser), a.path.c_str());
      else if (name)
        kit::DriverSetText(name, a.path.c_str());
      kit::DriverPressDefault(w);
      break;
    }
    case DIALOG_ANSWER_VALUE: {
      char text[64];
      snprintf(text, sizeof text, "%g", (double)a.value);
      if (kit::Control* field = FirstField(w)) kit::DriverSetText(field, text);
      kit::DriverPressDefault(w);
      break;
    }
    case DIALOG_ANSWER_CANCEL: kit::DriverPressCancel(w); break;
    case DIALOG_ANSWER_OK: kit::DriverPressDefault(w); break;
  }
}

bool Send(const char* outlet, const char* message, const BridgeArgument& with) {
  if (!message) return false;
  const BridgeArgument saved = argument;
  argument = with;
  if (!argument.text) argument.text = "";
  const bool sent = kit::SendControllerMessage(kit::MainInterfaceFile(), outlet, message);
  argument = saved;
  return sent;
}

// ---- The file-browser table ----

const char* const kTextures[] = {"png", "tiff", "tif", "jp2", "j2k", "jpg", "tga", "lbm", "pcx", "dds", "bmp", "jpeg"};
const char* const kVideo[] = {"movie"};
const char* const kObj[] = {"obj"};
const char* const kAnim[] = {"anim"};
const char* const kDataAnim[] = {"dataanim"};
const char* const kTrees[] = {"xml", "xanm"};
const char* const kXml[] = {"xml"};
const char* const kApk[] = {"qel", "bank", "shd", "ogg", "wav", "mod", "xm", "s3m", "zik", "dat", "txt", "erl", "gif"};
const char* const kMovie[] = {"png", "tiff", "tif", "jp2", "j2k", "bmp", "jpg", "tga", "lbm", "pcx", "dds", "gif"};
const char* const kImg[] = {"png", "jp2"};
const char* const kImg2[] = {"png", "tiff", "tif", "jp2", "j2k", "bmp", "jpg", "tga", "lbm", "pcx", "dds"};

void SetFilter(const char* const* extensions, int n) {
  if (n > 19) n = 19;
  for (int i = 0; i < n; i++) snprintf(ExtBrowser[i], sizeof ExtBrowser[i], "%s", extensions[i]);
  nExtBrowser = n;
}

// urlstart from the start folder (left empty when it does not fit), and
// tmp_current_path from the folder the dialog puts back.
void SetFolders(const char* start, const char* back) {
  if (snprintf(urlstart, sizeof urlstart, "%s", start) >= (int)sizeof urlstart) urlstart[0] = 0;
  if (snprintf(tmp_current_path, sizeof tmp_current_path, "%s", back) >= (int)sizeof tmp_current_path)
    tmp_current_path[0] = 0;
}

template <size_t N>
bool OpenBrowser(const char* bridge, const char* outlet, const char* const (&extensions)[N], const char* start,
                 const char* back, bool save, const char* message = nullptr, bool reload = true) {
  static_assert(N <= 19, "the bridges use at most 19 filter entries");
  return OpenFileBrowser(bridge, outlet, extensions, (int)N, start, back, save, message, reload);
}

template <size_t N>
bool Generic(const char* bridge, bool save, const char* const (&extensions)[N], const char* start,
             const char* expected = "") {
  return OpenGenericBrowser(bridge, save, extensions, (int)N, start, expected);
}

}  // namespace

bool OpenFileBrowser(const char* bridge, const char* outlet, const char* const* extensions, int count,
                     const char* start, const char* back, bool save, const char* message, bool reload,
                     const char* fileName) {
  if (!BridgeWindow(outlet)) return false;
  MainFrame = 0;
  SetFilter(extensions, count);
  SetFolders(start, back);
  BridgeOpening o;
  o.bridge = bridge;
  o.outlet = outlet;
  o.message = message;
  o.reload = reload;
  o.save = save;
  o.fileName = fileName;
  return OpenBridgeWindow(o);
}

bool OpenGenericBrowser(const char* bridge, bool save, const char* const* extensions, int count, const char* start,
                        const char* expected) {
  const char* outlet = save ? "appsave" : "appload";
  if (!BridgeWindow(outlet)) return false;
  MainFrame = 0;
  SetFilter(extensions, count);
  SetFolders(start, current_path);
  if (save) snprintf(str_extension_save, sizeof str_extension_save, "%s", expected ? expected : "");
  finish_loadsave = 0;
  BridgeOpening o;
  o.bridge = bridge;
  o.outlet = outlet;
  o.reload = true;
  o.save = save;
  return OpenBridgeWindow(o);
}

bool DialogWaitPass() {
  if (ShellQuitRequested) return false;
  AppModalPass();
  return !ShellQuitRequested;
}

const BridgeArgument& BridgeMessageArgument() { return argument; }

kit::DialogWindow* BridgeWindow(const char* outlet) {
  kit::InterfaceFile* file = kit::MainInterfaceFile();
  if (!file || !outlet || !kit::InterfaceController(file, outlet)) return nullptr;
  return kit::InterfaceWindow(file, outlet);
}

bool OpenBridgeWindow(const BridgeOpening& o) {
  kit::DialogWindow* w = BridgeWindow(o.outlet);
  if (!w) return false;
  DialogCall& call = Record(o.bridge ? o.bridge : o.outlet, o.nargs, o.args[0], o.args[1]);
  call.shown = true;
  MainFrame = 0;
  Send(o.outlet, o.message, o.argument);
  // Centred at the first showing; later ones keep where the user left it.
  const bool first = !w->visible && !w->closed;
  kit::OrderFront(w);
  if (first) kit::CenterInView(w);
  Send(o.outlet, o.after, o.argument);
  w->level = kit::WINDOW_LEVEL_FLOATING;
  if (o.reload) Send(o.outlet, "reload", BridgeArgument());
  if (o.fileName)
    if (kit::Control* name = ControlOf(w, "FileName"))
      if (name->kind == kit::KIND_TEXT_FIELD) static_cast<kit::TextField*>(name)->SetString(o.fileName);
  ApplyAnswer(w, o.save, call);
  return true;
}

void LoadTREEC() {
  if (!Generic("LoadTREEC", false, kTrees, current_path)) Browser("LoadTREEC", BROWSER_LOAD, current_path, "");
}
void SaveTREEC() {
  if (!Generic("SaveTREEC", true, kXml, current_path, "xml")) Browser("SaveTREEC", BROWSER_SAVE, current_path, "xml");
}
void LoadANIMC() {
  if (!Generic("LoadANIMC", false, kAnim, current_path)) Browser("LoadANIMC", BROWSER_LOAD, current_path, "");
}
void SaveANIMC() {
  if (!Generic("SaveANIMC", true, kAnim, current_path, "anim"))
    Browser("SaveANIMC", BROWSER_SAVE, current_path, "anim");
}
void LoadTREEDAC() {
  const std::string mixamo = MixamoFolder();
  if (!Generic("LoadTREEDAC", false, kDataAnim, mixamo.c_str()))
    Browser("LoadTREEDAC", BROWSER_LOAD, mixamo.c_str(), "");
}
void SaveTREEDAC() {
  const std::string mixamo = MixamoFolder();
  if (!Generic("SaveTREEDAC", true, kDataAnim, mixamo.c_str(), "dataanim"))
    Browser("SaveTREEDAC", BROWSER_SAVE, mixamo.c_str(), "dataanim");
}

void LoadTEXC() {
  if (!OpenBrowser("LoadTEXC", "loadtex", kTextures, current_path_textures, current_path_textures, false))
    DialogClosed("LoadTEXC", 0, 0, 0);
}

void LoadRAWC() {
  if (BridgeWindow("loadraw")) {
    RAW_LOAD = 1;
    OpenBrowser("LoadRAWC", "loadraw", kTextures, current_path_textures, current_path_textures, false);
    return;
  }
  DialogClosed("LoadRAWC", 0, 0, 0);
  RAW_LOAD = 0;
}

void SaveVideoC() {
  if (!OpenBrowser("SaveVideoC", "video", kVideo, current_path_textures, current_path_textures, true, nullptr,
                   false))
    DialogClosed("SaveVideoC", 0, 0, 0);
}

void LoadIMGC() {
  if (!OpenBrowser("LoadIMGC", "loadimg", kImg, current_path_textures, current_path_textures, false)) {
    DialogClosed("LoadIMGC", 0, 0, 0);
    LOADIMGLINK = 0;
  }
}

void LoadIMGC2() {
  if (!OpenBrowser("LoadIMGC2", "loadimg", kImg2, current_path_textures, current_path_textures, false)) {
    DialogClosed("LoadIMGC2", 0, 0, 0);
    LOADIMGLINK = 0;
  }
}

void GenerateMovieC() {
  if (!OpenBrowser("GenerateMovieC", "movie", kMovie, current_path, current_path, true))
    DialogClosed("GenerateMovieC", 0, 0, 0);
}

void GenerateAPKC() {
  if (!OpenBrowser("GenerateAPKC", "genapk", kApk, current_path, current_path, false))
    DialogClosed("GenerateAPKC", 0, 0, 0);
}

void ImporterObjsC() {
  if (!OpenBrowser("ImporterObjsC", "objs", kObj, current_path, current_path, false))
    DialogClosed("ImporterObjsC", 0, 0, 0);
}

namespace {

struct ExportFormat {
  int format;
  const char* title;
  const char* extension;
};
const ExportFormat kExports[] = {
    {0, ".3D Export", "3d"},
    {1, ".ASC Export", "asc"},
    {2, ".3DS Export", "3ds"},
    {3, ".PCB Export", "pcb"},
    {4, ".ERL Export", "erl"},
    {5, ".TRI Export", "tri"},
    {6, ".SWF Export", "swf"},
    {7, ".TREE Export", "tree"},
    {9, ".TXT Export", "txt"},
    {10, "Colors Export", "png"},
    {11, "ZBuffer Export", "png"},
    {12, "Normals Export", "png"},
    {13, "Mapping Export", ""},
    {14, "Render Export", "png"},
    {15, ".MOVIE Export", "movie"},
    {16, ".X Export", "x"},
    {17, ".MOVIE Export", "movie"},
    {18, ".ANIM Export", "anim"},
    {20, "Color Stereo Export", "png"},
    {21, "Color Stereo Export", "png"},
    {22, ".XML Export", "xml"},
    {23, ".MESH Export", "mesh"},
    {24, ".SCN Export", "scn"},
    {25, ".STL Export", "stl"},
    {26, ".AGAM Export", "agam"},
    {27, ".OBJ Export", "obj"},
    {28, ".GLTF Export", "gltf"},
    {29, ".FBX Export", "fbx"},
    {32, ".PLY Export", "ply"},
    {33, ".PLY Point Cloud Export", "ply"},
};

const ExportFormat* FindExport(int format) {
  for (const ExportFormat& e : kExports)
    if (e.format == format) return &e;
  return nullptr;
}

}  // namespace

void setExtensionExport() {
  nExtBrowser = 1;
  const ExportFormat* e = FindExport(export_file_format);
  if (!e) return;
  snprintf(title_export_window, sizeof title_export_window, "%s", e->title);
  snprintf(ExtBrowser[0], sizeof ExtBrowser[0], "%s", e->extension);
}

const char* GetExtensionExport() {
  // The mapping render is a PNG file too, though its browser lists no type.
  if (export_file_format == 13) return "png";
  const ExportFormat* e = FindExport(export_file_format);
  return e ? e->extension : "";
}

bool OpenExportBrowser(const char* bridge, const char* outlet) {
  kit::DialogWindow* w = BridgeWindow(outlet);
  if (!w) return false;
  MainFrame = 0;
  setExtensionExport();
  SetFolders(current_path, current_path);
  snprintf(w->title, sizeof w->title, "%s", title_export_window);
  BridgeOpening o;
  o.bridge = bridge;
  o.outlet = outlet;
  o.reload = true;
  o.save = true;
  o.fileName = "";  // emptied after the reload, which shows the folder there
  return OpenBridgeWindow(o);
}

bool getIntFromTextField(kit::TextField* field, int* value) {
  if (!field || !value) return false;
  int v = 0;
  if (sscanf(field->value, "%d", &v) != 1) return false;
  *value = v;
  return true;
}

bool getFloatFromTextField(kit::TextField* field, float* value) {
  if (!field || !value) return false;
  float v = 0;
  if (sscanf(field->value, "%f", &v) != 1) return false;
  *value = v;
  return true;
}

void SetFieldText(kit::TextField* field, const char* text) {
  if (field) field->SetString(text ? text : "");
}

void SetFieldNumber(kit::TextField* field, const char* format, double value) {
  if (!field) return;
  char text[128];
  snprintf(text, sizeof text, format, value);
  field->SetString(text);
}

void SetFieldInt(kit::TextField* field, int value, const char* format) {
  if (!field) return;
  char text[128];
  snprintf(text, sizeof text, format, value);
  field->SetString(text);
}

void SetButtonState(kit::Button* button, bool on) {
  if (button) button->state = on ? 1 : 0;
}

void SetSliderRange(kit::Slider* slider, double lo, double hi, double value) {
  if (!slider) return;
  slider->minValue = lo;
  slider->maxValue = hi;
  slider->value = value;
}

DialogAnswerKind DialogBrowser(const char* bridge, bool save, const char* start, const char* extension) {
  return Browser(bridge, save ? BROWSER_SAVE : BROWSER_LOAD, start ? start : "", extension ? extension : "");
}

DialogAnswerKind DialogValue(const char* bridge, int nargs, int a0, int a1) {
  return ValueDialog(bridge, nargs, a0, a1);
}

DialogAnswerKind DialogClosed(const char* bridge, int nargs, int a0, int a1) {
  DialogCall& call = Record(bridge, nargs, a0, a1);
  Answer a;
  call.fromQueue = Pop(&a);
  return DIALOG_ANSWER_CANCEL;
}

bool DialogAnswerPath(const char* path) {
  if (!path || !path[0] || strlen(path) >= DIALOG_PATH_MAX) return false;
  return Push(DIALOG_ANSWER_PATH, 0, path);
}

bool DialogAnswerValue(float value) { return Push(DIALOG_ANSWER_VALUE, value, nullptr); }

bool DialogAnswerCancel() { return Push(DIALOG_ANSWER_CANCEL, 0, nullptr); }

bool DialogAnswerOk() { return Push(DIALOG_ANSWER_OK, 0, nullptr); }

bool DialogAnswerText(const char* text) {
  if (!text || !text[0]) return false;
  if (!strcmp(text, "cancel")) return DialogAnswerCancel();
  if (!strcmp(text, "ok")) return DialogAnswerOk();
  char* end = nullptr;
  const float v = strtof(text, &end);
  if (end != text && *end == 0 && isfinite(v)) return DialogAnswerValue(v);
  return DialogAnswerPath(text);
}

int DialogAnswersPending() { return (int)answers.size(); }

void DialogAnswersClear() { answers.clear(); }

int DialogCallCount() { return callTotal; }

int DialogCallsKept() { return callTotal < DIALOG_CALLS_MAX ? callTotal : DIALOG_CALLS_MAX; }

const DialogCall* DialogCallAt(int i) {
  const int kept = DialogCallsKept();
  if (i < 0 || i >= kept) return nullptr;
  return &calls[(callTotal - kept + i) % DIALOG_CALLS_MAX];
}

void DialogCallsClear() { callTotal = 0; }
