// Fuzzes the command line's paste: arbitrary clipboard bytes (up to the first
// zero) pasted with Command+V, a few editing keys, the bar drawn through the
// recording back end, then Return runs the line. The line must stay terminated
// within 1,023 characters with its cursor inside it, and Return must leave it
// empty; a line that runs gets its undo record and edit-log line.
// Input: byte 0 the flags (bit 0: an object in hand; bit 1: Left then a typed
// character; bit 2: Right, which completes; bit 3: Backspace; bit 4: Up), then
// the clipboard text.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/frame/commandline.h"
#include "editor/state/interface.h"
#include "editor/text/clipboard.h"
#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/recording.h"
#include "platform/duzodkit/duzod_record.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "shader/vertexprogram.h"

namespace {

// The global interface over the recording back end, a script editor font of
// 223 glyphs 4 pixels wide, and one world cube.
bool Ready() {
  static const bool ready = [] {
    DuzodInstallRecording();
    duzod::record::SetLogging(false);  // the device's trace would grow with every input
    ShaderInstallCompiler();
    if (Render.InitVideoWindowed(1920, 1080, 0) != 1) return false;
    Fonte& f = TextEditor.editorFont;
    f.SetAPI(&Render);
    const int w = 223 * 5, h = 12;
    unsigned char* strip = (unsigned char*)calloc((size_t)w * h * 4, 1);
    for (int g = 0; g < 223; ++g)
      for (int x = 1; x < 5; ++x)
        for (int y = 0; y < h; ++y) strip[((long)y * w + g * 5 + x) * 4 + 3] = 255;
    if (f.MemLoad(strip, w, h, nullptr, 1011) != 1) return false;
    CObject3D* o = new CObject3D;
    o->Cube(1, 1, 1);
    snprintf(o->Name, OBJECT_NAME_SIZE, "cube");
    Scene.World[0] = o;
    Scene.nbWorld = 1;
    RENDERX = 1600;
    RENDERY = 1000;
    LEVELEDIT_TIME_DT = 1;
    return true;
  }();
  return ready;
}

void Press(int key) {
  TabKeys[key] = 1;
  KeyDown = 1;
  ManageCommandLine();
}

void Check(bool ok, const char* what) {
  if (ok) return;
  fprintf(stderr, "command line: %s\n", what);
  abort();
}

void CheckLine() {
  const size_t n = strnlen(str_commandline, sizeof str_commandline);
  Check(n <= 1023, "line longer than 1,023 characters");
  Check(str_commandline_pos >= 0 && str_commandline_pos <= (int)n, "cursor outside the line");
  Check(!memchr(str_commandline, '\n', n) && !memchr(str_commandline, '\r', n), "a line break inside the line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!Ready()) abort();
  const unsigned flags = size > 0 ? data[0] : 0;
  SetClipBoard(size > 1 ? std::string((const char*)data + 1, strnlen((const char*)data + 1, size - 1)).c_str() : "");

  ClearEditInput();
  str_commandline[0] = 0;
  str_commandline_pos = 0;
  TOGGLE_ADDED = 0;
  Scene.Focus = flags & 1 ? 0 : -1;

  TabKeys[338] = 1;
  TabKeys['v'] = 1;
  KeyDown = 1;
  ManageCommandLine();
  CheckLine();
  if (flags & 2) {
    Press(258);
    TabKeys['q'] = 1;
    LastKeyDown = 'q';
    KeyDown = 1;
    ManageCommandLine();
    CheckLine();
  }
  if (flags & 4) Press(259), CheckLine();
  if (flags & 8) Press(127), CheckLine();
  if (flags & 16) Press(256), CheckLine();

  Render.Flush();
  DrawCommandLine(0, RENDERY - 20, RENDERX, 20);
  Render.Flush();

  const int lines = nScriptEdit_Log;
  const std::string line = str_commandline;
  Press(13);
  Check(str_commandline[0] == 0 && str_commandline_pos == 0, "Return left the line");
  Check(nScriptEdit_Log == lines + (line == "UNDO" ? 0 : 1), "the typed line is not in the edit log once");

  // The logs and the undo ring stay small from one input to the next.
  DuzodClearLog();
  ScriptEditLogReset();
  reset_undo();
  prevcommandlines.Free();
  return 0;
}
