// Fuzzes the edit log as an older scene file brings it: arbitrary bytes cut into
// lines at LF (a line "UNDO" kept as such), compacted by script_clean, then every
// line run by the command interpreter on a small scene of two world cubes and one
// added cube. The tables must stay within their 8,192 slots and hold only whole
// objects; the scene is emptied again after each input. In the default mode runs
// of digits are cut to their first digit, so that a line builds meshes of some
// hundred faces: the generators' own limits allow millions, which a bevel then
// multiplies past the fuzzer's memory (and, for a torus of 92 segments, takes
// minutes). The large mode keeps the numbers whole and takes inputs of every size,
// so that the editor's own budgets are what holds a replay: each line runs as the
// replay runs it, within the lines' budget of meshes, lowered to 128 MB here.
// Input: byte 0 the modes (bit 0 TOGGLE_ADDED, bit 1 TOGGLE_SELECTION, bit 2
// vertex mode, bit 3 the bevel word, bits 4-5 the current index 0 to 3), then the text.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/state/editlog.h"
#include "editor/state/interface.h"
#include "editor/textcommands/linerun.h"
#include "editor/textcommands/textcommands.h"
#include "harness_limits.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace {

constexpr size_t kMaxInput = 1 << 14;

CObject3D* Box(float x) {
  CObject3D* o = new CObject3D;
  o->Cube2i(1, 1, 1);
  o->Coo = CVector{x, 0, 0};
  return o;
}

void Release(CObject3D** table, int count) {
  for (int i = 0; i < count && i < SCENE_OBJECTS; ++i) {
    DeleteObject(table[i]);
    table[i] = nullptr;
  }
}

void Check(bool ok) {
  if (!ok) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > FuzzInputRoom(kMaxInput)) return 0;
  const bool wholeNumbers = FuzzLargeMode();
  LineMeshCap = 128LL << 20;
  const uint8_t modes = data[0];
  Scene.World[0] = Box(0);
  Scene.World[1] = Box(2);
  Scene.Added[0] = Box(5);
  Scene.nbWorld = 2;
  Scene.nbAdded = 1;
  Scene.Focus = (modes >> 4) & 3;
  Scene.FocusOld = -1;
  Scene.VertexTagsMode = (modes >> 2) & 1;
  TOGGLE_ADDED = modes & 1;
  TOGGLE_SELECTION = (modes >> 1) & 1;
  PGActif.style = (modes >> 3) & 1;
  WorldObjectSelected[0] = WorldObjectSelected[1] = 1;

  ScriptEditLogReset();
  std::string text((const char*)data + 1, size - 1);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line;
    int digits = 0;
    for (size_t k = start; k < end && text[k]; ++k) {
      const char c = text[k];
      // Tabs and CR go from the line before it is split: they do not end a number.
      if (c != '\t' && c != '\r') digits = c >= '0' && c <= '9' ? digits + 1 : 0;
      if (wholeNumbers || digits <= 1 || c == '\t' || c == '\r') line.push_back(c);
    }
    if (line == "UNDO") {
      // The editor never appends one; a stored log may hold it.
      if (ScriptEditLogAdd("UNDO!")) ScriptEdit_Log[nScriptEdit_Log - 1][4] = 0;
    } else {
      ScriptEditLogAdd(line.c_str());
    }
    start = end + 1;
  }

  const int stored = nScriptEdit_Log;
  script_clean();
  Check(nScriptEdit_Log <= stored && (stored - nScriptEdit_Log) % 2 == 0);
  // The replay: the count taken at the start.
  const int lines = nScriptEdit_Log;
  for (int i = 0; i < lines; ++i) {
    std::vector<char> copy(ScriptEdit_Log[i], ScriptEdit_Log[i] + strlen(ScriptEdit_Log[i]) + 1);
    const unsigned char r = script_command_guarded(copy.data(), &Scene);
    Check(r == 0 || r == 1);
    Check(Scene.nbWorld >= 0 && Scene.nbWorld <= SCENE_OBJECTS && Scene.nbAdded >= 0 && Scene.nbAdded <= SCENE_OBJECTS);
  }
  for (int i = 0; i < Scene.nbWorld; ++i) {
    const CObject3D* o = Scene.World[i];
    if (!o) continue;
    for (int f = 0; f < o->nFaces; ++f) Check(FaceCornersValid(*o, o->Faces[f]));
  }

  Release(Scene.World, Scene.nbWorld);
  Release(Scene.Added, Scene.nbAdded);
  Scene.nbWorld = Scene.nbAdded = 0;
  Scene.Focus = Scene.FocusOld = -1;
  Scene.VertexTagsMode = Scene.FacesMode = 0;
  TOGGLE_ADDED = TOGGLE_SELECTION = 0;
  PGActif.style = PGActif.application = 0;
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  ScriptEditLogReset();
  return 0;
}
