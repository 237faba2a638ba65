// The editor's transform commands: fixed turns, the free rotation and its
// reset, flips, fixed scalings, the radial scale, alignments and pointing.
#include <math.h>   // Required for: isfinite()
#include <stdio.h>  // Required for: snprintf()

#include "editor/commands/commands.h"
#include "editor/selection/grouptransforms.h"
#include "editor/state/editlog.h"  // Required for: ADDSCRIPT()
#include "editor/selection/transform.h"  // Required for: RotSelectedWO()
#include "editor/state/extra_input.h"    // Required for: EDITION_ROTATE_FREE
#include "editor/state/placementlog.h"   // Required for: PlacementLines(), FocusLines(), ScaleLine()
#include "editor/textcommands/selectiontransforms.h"  // Required for: FlipSidePivot(), ShiftVertices()
#include "editor/state/view.h"           // Required for: Oldx, Oldy
#include "editor/text/editinput.h"       // Required for: TabKeys, xMouse, yMouse
#include "mesh/object/object3d.h"
#include "modelling/scene/groupscale.h"
#include "modelling/scene/insideobjects.h"
#include "modelling/bones/treemirror.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

const int kReturn = 13, kLeftShift = 329, kLeftOption = 335;
const char kLimitation[] = "You can not apply this without overpassing face and vertex limitation.";

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }
bool Added() { return TOGGLE_ADDED != 0; }
CObject3D* const* Table() { return Added() ? Scene.Added : Scene.World; }
int TableCount() { return Count(Added() ? Scene.nbAdded : Scene.nbWorld); }
CObject3D* At(int n) { return n >= 0 && n < TableCount() ? Table()[n] : nullptr; }
CObject3D* WorldAt(int n) { return n >= 0 && n < Count(Scene.nbWorld) ? Scene.World[n] : nullptr; }
bool HasTree(int n) { return WorldAt(n) && Scene.WorldTrees[n]; }
bool Held(int key) { return TabKeys[key] == 1; }

// The flagged objects of the active table.
std::vector<int> Flagged() {
  std::vector<int> objects;
  for (int i = 0; i < TableCount(); ++i)
    if (Table()[i] && WorldObjectSelected[i]) objects.push_back(i);
  return objects;
}

// The running command's lines in place of its keyword line; none takes the
// keyword line back.
void CommandLines(const std::vector<std::string>& lines) {
  if (lines.empty()) {
    DropCommandLine();
    return;
  }
  CommandLine(lines[0].c_str());
  for (size_t k = 1; k < lines.size(); ++k) ADDSCRIPT(lines[k].c_str());
}

float& Axis(CVector& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }
CVector Unit(int a, float value, float other) {
  CVector v = {other, other, other};
  Axis(v, a) = value;
  return v;
}

// ---- Fixed turns, free rotation, reset ----

struct Turn {
  int id;
  float x, y, z;
};
const Turn kTurns[] = {
    {40024, 90, 0, 0},   {40020, 0, 90, 0},   {40022, 0, 0, 90},   {40112, 45, 0, 0},  {40092, 0, 45, 0},
    {40093, 0, 0, 45},   {40195, -90, 0, 0},  {40196, 0, -90, 0},  {40197, 0, 0, -90}, {40198, -45, 0, 0},
    {40199, 0, -45, 0},  {40200, 0, 0, -45},  {16067, 180, 0, 0},  {40026, 0, 180, 0}, {16068, 0, 0, 180},
};

int FixedTurn(int id) {
  for (const Turn& t : kTurns) {
    if (t.id != id) continue;
    if (TOGGLE_SELECTION) {
      // The group turns about its centre: the lines give each member its new
      // placement. Turned into the vertices (Return held) it has no line.
      const int focus = Scene.Focus, focusOld = Scene.FocusOld;
      const bool baked = Held(kReturn);
      RotSelectedWOs(t.x, t.y, t.z);
      CommandLines(baked ? std::vector<std::string>() : PlacementLines(Flagged(), focus, focusOld));
      continue;
    }
    // The turns without a keyword row log the ROT line that replays them.
    if (commandKeywordLine < 0) {
      const float a = t.x != 0 ? t.x : t.y != 0 ? t.y : t.z;
      char line[32];
      snprintf(line, sizeof line, "ROT %c %d", t.x != 0 ? 'X' : t.y != 0 ? 'Y' : 'Z', (int)a);
      ADDSCRIPT(line);
    }
    RotSelectedWO(t.x, t.y, t.z);
  }
  return COMMON_END;
}

int FreeRotation(int) {
  EDITION_ROTATE_FREE = 1;
  Oldx = xMouse;
  Oldy = yMouse;
  return COMMON_END;
}

int RotationReset(int) {
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < TableCount(); ++i)
      if (Table()[i] && WorldObjectSelected[i]) Table()[i]->Rot.Init(0, 0, 0);
    return COMMON_END;
  }
  CObject3D* o = At(Scene.Focus);
  if (!o) return NothingToDo();
  o->Rot.Init(0, 0, 0);
  return COMMON_END;
}

// ---- Fixed scalings ----

struct Factor {
  int id;
  float f;
};
const Factor kFactors[] = {
    {661, 0.5f},    {40038, 2.0f},   {16001, 3.0f},    {15113, 4.0f},   {15112, 10.0f},   {16000, 1.5f},
    {40168, 0.75f}, {16002, 1.0f / 3.0f}, {15114, 0.25f}, {40123, 0.1f}, {40124, 0.01f}, {40125, 100.0f},
};

int FixedScale(int id) {
  float f = 1.0f;
  for (const Factor& k : kFactors)
    if (k.id == id) f = k.f;
  if (TOGGLE_SELECTION) {
    // Each member scaled as the current object, then (without Shift) the
    // positions about their mean: the lines scale each one, then place them.
    const int focusOld = Scene.FocusOld;
    const std::vector<int> members = Flagged();
    std::vector<std::string> lines;
    for (int i : members) {
      Scene.Focus = i;
      ScaleSelectedWOa(f, f, f);
      Table()[i]->Modified = 1;
      lines.push_back("SELECTED " + std::to_string(i));
      lines.push_back(ScaleLine(f));
    }
    const bool spread = !Held(kLeftShift);
    if (spread) {
      if (Added())
        ScaleAddedCoo(&Scene, f);
      else
        ScaleWorldCoo(&Scene, f);
    }
    const std::vector<std::string> after =
        spread ? PlacementLines(members, Scene.Focus, focusOld) : FocusLines(Scene.Focus, focusOld);
    if (!lines.empty()) lines.insert(lines.end(), after.begin(), after.end());
    CommandLines(lines);
    return COMMON_END;
  }
  if (Held(kLeftOption) && id != 40124 && id != 40125) {
    // The scaling that keeps the objects inside has no line.
    DropCommandLine();
    if (!ScaleKeepingInsideObjects(f, f, f, Held(kLeftShift) ? 1 : 0)) return NothingToDo();
    return COMMON_END;
  }
  // The factors without a keyword row log the SCALE line that replays them.
  if (commandKeywordLine < 0) ADDSCRIPT(ScaleLine(f).c_str());
  ScaleSelectedWOa(f, f, f);
  return COMMON_END;
}

int RadialScale(int) {
  RadialScaleSelectedWO(0.5f, 0.5f, 0.5f);
  return COMMON_END;
}

// ---- Flips ----

int FlipAxis(int id) { return id == 246 || id == 16266 ? 0 : id == 247 || id == 16267 ? 1 : 2; }

CVector MirrorOf(int a) { return Unit(a, -1.0f, 1.0f); }

// A world object with a bone tree is mirrored with its key frames.
int TreeFlip(CObject3D* o, int a) {
  if (!ApplyScalingTreeMulM(o, Scene.WorldTrees[Scene.Focus], MirrorOf(a), Held(kLeftShift))) return NothingToDo();
  return COMMON_END;
}

// The flips' shared start: the refusals and the bone-tree form. True when
// that settled the command (its end in *end).
bool FlipSettled(int id, CObject3D** o, int* end) {
  *end = COMMON_END;
  if (Scene.VertexTagsMode || TOGGLE_SELECTION) {
    *end = NothingToDo();
    return true;
  }
  *o = At(Scene.Focus);
  if (!*o) return true;
  if (!Added() && HasTree(Scene.Focus)) {
    *end = TreeFlip(*o, FlipAxis(id));
    return true;
  }
  return false;
}

int Flip(int id) {
  CObject3D* o = nullptr;
  int end = COMMON_END;
  if (FlipSettled(id, &o, &end)) return end;
  const int a = FlipAxis(id);
  const CVector m = MirrorOf(a);
  if (Held(kLeftShift)) {
    ScaleSelectedWOraw(m.x, m.y, m.z);
    return COMMON_END;
  }
  const float p = FlipSidePivot(o, a);
  ShiftVertices(o, a, -p);
  ScaleSelectedWOraw(m.x, m.y, m.z);
  ShiftVertices(o, a, p);
  return COMMON_END;
}

int FlipBasic(int id) {
  CObject3D* o = nullptr;
  int end = COMMON_END;
  if (FlipSettled(id, &o, &end)) return end;
  const int a = FlipAxis(id);
  const CVector m = MirrorOf(a);
  static const char* const kLines[3] = {"FLIP X", "FLIP Y", "FLIP Z"};
  ADDSCRIPT(kLines[a]);
  ScaleSelectedWOraw(m.x, m.y, m.z);
  return COMMON_END;
}

// ---- Alignments ----

// The smallest (or largest) local coordinate a over o's vertices; false
// without vertices.
bool Extreme(const CObject3D* o, int a, bool smallest, float* e) {
  if (!o->Vertices || o->nVertices <= 0) return false;
  CVector first = o->Vertices[0].Stok;
  *e = Axis(first, a);
  for (int i = 1; i < o->nVertices; ++i) {
    CVector p = o->Vertices[i].Stok;
    const float v = Axis(p, a);
    if (smallest ? v < *e : v > *e) *e = v;
  }
  return true;
}

int Align(int id) {
  const bool smallest = id >= 40225;
  const int a = smallest ? id - 40225 : id - 347;
  if (TOGGLE_SELECTION || (smallest && HasTree(Scene.Focus))) return InformationMessage(kLimitation);
  CObject3D* c = WorldAt(Scene.Focus);
  CObject3D* p = WorldAt(Scene.FocusOld);
  if (!c || !p) return COMMON_END;
  c->Modified = 1;
  p->Modified = 1;
  float ec = 0, ep = 0;
  // An object without vertices has no side to align by.
  if (!Extreme(c, a, smallest, &ec) || !Extreme(p, a, smallest, &ep)) return COMMON_END;
  const float d = (ec + Axis(c->Coo, a)) - (ep + Axis(p->Coo, a));
  ShiftVertices(p, a, d);
  return COMMON_END;
}

// ---- Point to ----

int PointTo(int id) {
  CObject3D* c = At(Scene.Focus);
  CObject3D* p = At(Scene.FocusOld);
  if (!c || !p || Scene.Focus == Scene.FocusOld) return NothingToDo();
  CVector d = p->Coo - c->Coo;
  // Coincident positions give no direction to turn to.
  if (!(d.Norme() > 0) || !isfinite(d.Norme())) return NothingToDo();
  d.Normalise();
  CMatrix M;
  M.Id();
  const CVector origin = {0, 0, 0};
  if (id == 15317)
    M.Orientation_x(origin, d);
  else if (id == 15318)
    M.Orientation_y(origin, d);
  else
    M.Orientation_z(origin, d);
  ConvertMatrixToEulers(M, c);
  return COMMON_END;
}

}  // namespace

void RegisterTransformCommands() {
  for (const Turn& t : kTurns) AddCommand(t.id, FixedTurn);
  AddCommand(292, FreeRotation);
  AddCommand(293, RotationReset);
  for (const Factor& k : kFactors) AddCommand(k.id, FixedScale);
  AddCommand(448, RadialScale);
  AddCommands(246, 248, Flip);
  AddCommands(16266, 16268, FlipBasic);
  AddCommands(347, 349, Align);
  AddCommands(40225, 40227, Align);
  AddCommands(15317, 15319, PointTo);
}
