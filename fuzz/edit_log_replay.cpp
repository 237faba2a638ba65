// Fuzzes the replay of the edit log: arbitrary bytes split into lines become
// the log of a small scene (an older scene file's edit-log block arrives the
// same way), which command 40213 compacts and replays. A second mode runs the
// lines through the command line first, then replays what they logged. The
// replay must end, add no line to the log, leave no editing mode on and keep
// both object tables within their 8,192 entries.
// Input: byte 0 the mode (bit 0: through the command line; bit 1: the lines are
// repeated into a log of 8,400 lines, so that additions reach the tables'
// capacity), then the lines (LF or CR LF; at most 256 lines of up to 1,023
// characters are taken).
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/commands/commands.h"
#include "editor/commands/dispatcher.h"
#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/frame/commandline.h"
#include "editor/state/interface.h"
#include "editor/textcommands/textcommands.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace {

enum { MAX_LINES = 256, MAX_LINE = 1023, FULL_LOG = 8400 };

void Check(bool ok, const char* what) {
  if (ok) return;
  fprintf(stderr, "edit-log replay: %s\n", what);
  abort();
}

// The small scene every input starts from: one world cube, one added cube.
void SmallScene() {
  ResetUndoAndEditLog();
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
  Scene.Renderer = nullptr;
  Scene.Clean();
  TOGGLE_ADDED = TOGGLE_SELECTION = 0;
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  CObject3D* w = new CObject3D;
  w->Cube(1, 1, 1);
  snprintf(w->Name, OBJECT_NAME_SIZE, "world");
  Scene.World[0] = w;
  Scene.nbWorld = 1;
  CObject3D* a = new CObject3D;
  a->Cube(1, 1, 1);
  snprintf(a->Name, OBJECT_NAME_SIZE, "added");
  Scene.Added[0] = a;
  Scene.nbAdded = 1;
  Scene.Focus = 0;
  Scene.FocusOld = -1;
}

std::vector<std::string> Lines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < size && lines.size() < MAX_LINES; i++) {
    const char c = (char)data[i];
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r' && c != 0 && line.size() < MAX_LINE) {
      line += c;
    }
  }
  if (!line.empty() && lines.size() < MAX_LINES) lines.push_back(line);
  return lines;
}

std::vector<std::string> TheLog() {
  std::vector<std::string> log;
  for (int i = 0; i < nScriptEdit_Log; i++) log.push_back(ScriptEdit_Log[i] ? ScriptEdit_Log[i] : "");
  return log;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const unsigned mode = size > 0 ? data[0] : 0;
  const std::vector<std::string> lines = Lines(size > 1 ? data + 1 : data, size > 1 ? size - 1 : 0);
  SmallScene();
  if (mode & 1) {
    for (const std::string& l : lines) {
      char buffer[MAX_LINE + 1];
      snprintf(buffer, sizeof buffer, "%s", l.c_str());
      CommandExec(buffer);
      Check(Scene.nbWorld <= SCENE_OBJECTS && Scene.nbAdded <= SCENE_OBJECTS, "a table passed its capacity");
    }
    prevcommandlines.Free();
  } else if ((mode & 2) && !lines.empty()) {
    for (int i = 0; i < FULL_LOG; i++) ScriptEditLogAdd(lines[(size_t)i % lines.size()].c_str());
  } else {
    for (const std::string& l : lines) ScriptEditLogAdd(l.c_str());
  }
  const std::vector<std::string> before = TheLog();
  recurs = 1;
  backup_undo(40213, 0);
  FindCommand(40213)(40213);
  recurs = 0;
  Check(Scene.nbWorld >= 0 && Scene.nbWorld <= SCENE_OBJECTS, "world table outside its capacity");
  Check(Scene.nbAdded >= 0 && Scene.nbAdded <= SCENE_OBJECTS, "added table outside its capacity");
  // The log after is the compacted log: lines of the one before, in order, none added.
  const std::vector<std::string> after = TheLog();
  size_t k = 0;
  for (const std::string& l : after) {
    while (k < before.size() && before[k] != l) k++;
    Check(k < before.size(), "the replay added a line to the log");
    k++;
  }
  Check(Scene.FacesMode == 0 && Scene.VertexTagsMode == 0 && Scene.FaceCreationMode == 0 && Scene.SuperRendu == 0,
        "an editing mode is left on");
  SmallScene();
  ResetUndoAndEditLog();
  return 0;
}
