// Random numbers, the clipboard, the animation time and two settings.
#include "scriptapi/media/clipboard.h"

#include <stdlib.h>  // Required for: rand(), srand()
#include <string.h>
#include <time.h>

#include "editor/text/edittextfns.h"  // Required for: SetClip()
#include "foundation/globals.h"       // Required for: ANIM_DT
#include "scene/qel.h"                // Required for: ActualScene
#include "scriptapi/builtin.h"

int initrand = 0;
char bufferclip[CLIPBOARD_BYTES] = {};
int clipboardln = 0;
int RESTART_ENABLE = 1;

namespace {

void ToClipboard() { SetClip(bufferclip, (int)strnlen(bufferclip, CLIPBOARD_BYTES)); }

// Appends text to bufferclip, cut at its capacity.
void Append(const char* text) {
  const size_t at = strnlen(bufferclip, CLIPBOARD_BYTES - 1);
  size_t n = strlen(text);
  if (n > CLIPBOARD_BYTES - 1 - at) n = CLIPBOARD_BYTES - 1 - at;
  memcpy(bufferclip + at, text, n);
  bufferclip[at + n] = 0;
}

int Put(Variable* args, bool append) {
  const char* text = ArgText(args, 0);
  if (!append) bufferclip[0] = 0;
  if (clipboardln) {
    char line[LITERAL_LINE];
    LiteralLine(text, true, line);
    Append(line);
  } else {
    Append(text);
  }
  ToClipboard();
  return 0;
}

}  // namespace

void LiteralLine(const char* text, bool drop_last, char* out) {
  size_t n = strlen(text);
  if (drop_last && n > 0) --n;
  // Tab, quote, backslash, n, quote and line feed take 6 of the bytes.
  if (n > LITERAL_LINE - 7) n = LITERAL_LINE - 7;
  size_t k = 0;
  out[k++] = '\t';
  out[k++] = '"';
  memcpy(out + k, text, n);
  k += n;
  out[k++] = '\\';
  out[k++] = 'n';
  out[k++] = '"';
  out[k++] = '\n';
  out[k] = 0;
}

int script_getrandom(Variable* args) {
  if (!initrand) {
    srand((unsigned)time(nullptr));
    initrand = 1;
  }
  const int range = ArgInt(args, 0);
  if (range == 0) return 0;
  return rand() % range;
}

int script_setclip(Variable* args) {
  const Variable* v = ScriptVariableByName(ScriptCallingFunction(), ArgText(args, 0), VAR_STRING);
  if (v && v->text && v->size > 0) {
    const size_t n = strnlen(v->text, (size_t)v->size);
    const size_t kept = n < CLIPBOARD_BYTES - 1 ? n : CLIPBOARD_BYTES - 1;
    memcpy(bufferclip, v->text, kept);
    bufferclip[kept] = 0;
  }
  ToClipboard();
  return 0;
}

int script_toggleclip(Variable* args) {
  clipboardln = ArgInt(args, 0);
  return 0;
}

int script_setstringclip(Variable* args) { return Put(args, false); }
int script_addstringclip(Variable* args) { return Put(args, true); }

int script_addstringclipln(Variable* args) {
  char line[LITERAL_LINE];
  LiteralLine(ArgText(args, 0), false, line);
  Append(line);
  ToClipboard();
  return 0;
}

int script_setanimdt(Variable* args) {
  ANIM_DT = ArgFloat(args, 0);
  return 0;
}

float script_getanimdt(Variable*) { return ANIM_DT; }

int script_toggle_restart(Variable* args) {
  RESTART_ENABLE = ArgInt(args, 0);
  return 0;
}

int script_freedata_rt(Variable* args) {
  if (ActualScene) ActualScene->FreeRessourcesTextureSingleForRealtime(ArgInt(args, 0));
  return 0;
}
