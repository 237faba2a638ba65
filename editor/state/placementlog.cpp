// The placement lines of several objects: positions and rotations written
// float for float, the multiple selection left and taken again around them.
#include "editor/state/placementlog.h"

#include <stdio.h>  // Required for: snprintf()

#include "editor/state/editlog.h"  // Required for: ScriptEditLogAdd()
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }
int TableCount() { return Count(TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld); }
CObject3D* At(int i) {
  CObject3D* const* table = TOGGLE_ADDED ? Scene.Added : Scene.World;
  return i >= 0 && i < TableCount() ? table[i] : nullptr;
}

// "%.9g" gives every float back exactly.
std::string Vector(const char* keyword, const CVector& v) {
  char line[160];
  snprintf(line, sizeof line, "%s %.9g %.9g %.9g", keyword, (double)v.x, (double)v.y, (double)v.z);
  return line;
}

std::string Selected(int n) { return "SELECTED " + std::to_string(n); }

}  // namespace

std::vector<std::string> PlacementLines(const std::vector<int>& objects, int focus, int focusOld) {
  std::vector<std::string> lines;
  const bool multiple = TOGGLE_SELECTION == 1;
  if (!multiple) {
    // MOVETO and EULERS act on the current object alone.
    for (int i : objects)
      if (CObject3D* o = i == Scene.Focus ? At(i) : nullptr) {
        lines.push_back(Vector("MOVETO", o->Coo));
        lines.push_back(Vector("EULERS", o->Rot));
      }
    return lines;
  }
  lines.push_back("TOGGLE SELECTION");
  for (int i : objects)
    if (CObject3D* o = At(i)) {
      lines.push_back(Selected(i));
      lines.push_back(Vector("MOVETO", o->Coo));
      lines.push_back(Vector("EULERS", o->Rot));
    }
  if (lines.size() == 1) return {};
  lines.push_back("TOGGLE SELECTION");
  for (int i = 0; i < TableCount(); ++i)
    if (WorldObjectSelected[i]) lines.push_back("WOS " + std::to_string(i));
  for (const std::string& line : FocusLines(focus, focusOld)) lines.push_back(line);
  return lines;
}

std::vector<std::string> FocusLines(int focus, int focusOld) {
  // SELECTED keeps the index it replaces as the previous one; one outside the
  // table is refused, so that index is left out.
  std::vector<std::string> lines;
  if (focusOld >= -1 && focusOld < TableCount()) lines.push_back(Selected(focusOld));
  if (focus >= -1 && focus < TableCount()) lines.push_back(Selected(focus));
  return lines;
}

void LogPlacements(const std::vector<int>& objects, int focus, int focusOld) {
  for (const std::string& line : PlacementLines(objects, focus, focusOld)) ScriptEditLogAdd(line.c_str());
}

std::string ScaleLine(float f) {
  char line[48];
  snprintf(line, sizeof line, "SCALE MUL %.9g", (double)f);
  return line;
}
