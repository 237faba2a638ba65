// The dialog bridges: each records its call and answers at once from the
// answer queue, or closes without a choice when the queue is empty.
#include "editor/dialogs/bridges.h"

#include <math.h>    // Required for: isfinite()
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: strtof()
#include <string.h>  // Required for: strcmp(), strlen(), memcpy()

#include <deque>
#include <string>

#include "foundation/globals.h"      // Required for: current_path, parentdir
#include "foundation/hostwindows.h"  // Required for: urlstart, tmp_current_path

int finish_loadsave = 0;
char filename_load[4096] = "";
char filename_save[4096] = "";
char str_extension_save[256] = "";
int RETURNOFTHEREVENANT = 0;
float choice_value = 0;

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
  return c;
}

enum BrowserSide { BROWSER_LOAD, BROWSER_SAVE };

// A file browser: lists from start, then takes a path or closes without one.
void Browser(const char* bridge, BrowserSide side, const char* start, const char* extension) {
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
      return;
    }
  }
  finish_loadsave = -1;
}

// A value dialog: takes a number or closes without a choice. The engine frame
// is not paused, since nothing stays open.
void ValueDialog(const char* bridge, int nargs, int a0, int a1) {
  DialogCall& call = Record(bridge, nargs, a0, a1);
  RETURNOFTHEREVENANT = 0;
  Answer a;
  if (Pop(&a)) {
    call.fromQueue = true;
    if (a.kind == DIALOG_ANSWER_VALUE) {
      choice_value = a.value;
      call.answered = DIALOG_ANSWER_VALUE;
      RETURNOFTHEREVENANT = 1;
      return;
    }
  }
  choice_value = 0;
  RETURNOFTHEREVENANT = 2;
}

// The bone-animation browsers start in the user data folder's "Mixamo".
std::string MixamoFolder() { return std::string(parentdir) + "/Mixamo"; }

}  // namespace

void LoadTREEC() { Browser("LoadTREEC", BROWSER_LOAD, current_path, ""); }
void SaveTREEC() { Browser("SaveTREEC", BROWSER_SAVE, current_path, "xml"); }
void LoadANIMC() { Browser("LoadANIMC", BROWSER_LOAD, current_path, ""); }
void SaveANIMC() { Browser("SaveANIMC", BROWSER_SAVE, current_path, "anim"); }

void LoadTREEDAC() { Browser("LoadTREEDAC", BROWSER_LOAD, MixamoFolder().c_str(), ""); }
void SaveTREEDAC() { Browser("SaveTREEDAC", BROWSER_SAVE, MixamoFolder().c_str(), "dataanim"); }

void LightParamC(int light) { ValueDialog("LightParamC", 1, light, 0); }
void FactorParamC() { ValueDialog("FactorParamC", 0, 0, 0); }
void AttributesC(int added, int index) { ValueDialog("AttributesC", 2, added, index); }
void AnimInvertC() { ValueDialog("AnimInvertC", 0, 0, 0); }
void TEXModifierC(int mode) { ValueDialog("TEXModifierC", 1, mode, 0); }
void GeneratedC() { ValueDialog("GeneratedC", 0, 0, 0); }
void CloudsC() { ValueDialog("CloudsC", 0, 0, 0); }
void GreenC() { Record("GreenC", 0, 0, 0); }
void ChangeIndexC() { Record("ChangeIndexC", 0, 0, 0); }

bool DialogAnswerPath(const char* path) {
  if (!path || !path[0] || strlen(path) >= DIALOG_PATH_MAX) return false;
  return Push(DIALOG_ANSWER_PATH, 0, path);
}

bool DialogAnswerValue(float value) { return Push(DIALOG_ANSWER_VALUE, value, nullptr); }

bool DialogAnswerCancel() { return Push(DIALOG_ANSWER_CANCEL, 0, nullptr); }

bool DialogAnswerText(const char* text) {
  if (!text || !text[0]) return false;
  if (!strcmp(text, "cancel")) return DialogAnswerCancel();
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
