// The undo frame of a command run by number. Its start notes, cheaply, what
// the scene file will hold: the scene's own values, a digest of the rest of
// the scene's tables, each object's address, digests and changed mark, the
// texture slots, the lights and the bone-tree slots. Its end compares. An
// object a record copied counts as changed when it no longer matches its
// copy; any other when its address, digest or changed mark moved on. What a
// record cannot give back by its kind but the frame can (the scene's values,
// new texture slots, appended objects, objects only moved, the lights, new
// bone trees) goes into the newest record of the command, or into a record of
// its own when the command's id has none.
#include "editor/core/undo/undoframe.h"

#include <string.h>  // Required for: memcmp, memcpy, memset, strlen

#include <vector>

#include "editor/core/undo/undo.h"
#include "editor/core/undo/undocopy.h"
#include "editor/core/undo/undokinds.h"
#include "editor/core/undo/undomoves.h"  // Required for: CloseUndoMoves()
#include "editor/state/editlog.h"
#include "editor/state/extra_input.h"  // Required for: EDITION_ROTATE_FREE
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"  // Required for: CTree
#include "platform/kit/controls.h"     // Required for: kit::DialogWindow
#include "platform/kit/window.h"       // Required for: kit::WindowCount(), kit::WindowAt()
#include "render/api.h"                // Required for: Render
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED, METABALLS_PERCENT, METABALLS_POTENTIEL

static_assert((int)UNDO_SLOTS == (int)SCENE_SLOTS, "a record keeps one bit per texture slot");

namespace {

typedef unsigned long long Digest;

void Mix(Digest* h, const void* data, size_t n) { *h = UndoDigestBytes(*h, data, n); }
template <class T>
void MixValue(Digest* h, const T& v) {
  Mix(h, &v, sizeof v);
}

int Clamp(int n, int most) { return n < 0 ? 0 : n > most ? most : n; }

void Colour(float* out, const CRGBA& c) { out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a; }
void Colour(CRGBA* out, const float* c) { out->r = c[0], out->g = c[1], out->b = c[2], out->a = c[3]; }

void SetBit(unsigned char* bits, int i) { bits[i / 8] = (unsigned char)(bits[i / 8] | (1 << (i % 8))); }
bool Bit(const unsigned char* bits, int i) { return (bits[i / 8] >> (i % 8)) & 1; }

// What the scene file holds besides the objects and their counts, the
// physics-shape table, the lights, the bone trees, the values of
// UndoSceneValues and the texture slots, which the frame follows one by one.
Digest SceneDigest() {
  Digest h = 14695981039346656037ull;
  const int worlds = Clamp(Scene.nbWorld, SCENE_OBJECTS);
  for (int n : {Scene.nbVegetals, Scene.nbLinks, Scene.SuperRendu, Scene.HighPrecision, Scene.Displacement,
                Scene.shadowsMethod, Scene.TextureRawDataOption, Scene.HeightmapOption, Scene.MetaVegetation,
                (int)Scene.GlowSwitch, (int)Scene.RunScriptsMask})
    MixValue(&h, n);
  const int lights = Clamp(Scene.nbLights, SCENE_PENUMBRAS);
  MixValue(&h, Scene.nbLights);
  Mix(&h, Scene.LightCopies, sizeof(SceneLight) * (size_t)lights);
  Mix(&h, Scene.LightPenumbra, sizeof(float) * (size_t)lights);
  Mix(&h, Scene.lodlight, sizeof(int) * (size_t)lights);
  const int vegetals = Clamp(Scene.nbVegetals, SCENE_OBJECTS);
  Mix(&h, Scene.VegetalData, sizeof(Scene.VegetalData[0]) * (size_t)vegetals);
  Mix(&h, Scene.Vegetals, sizeof(Scene.Vegetals[0]) * (size_t)vegetals);
  Mix(&h, Scene.Links, sizeof(LinkRecord) * (size_t)Clamp(Scene.nbLinks, SCENE_LINKS));
  Mix(&h, Scene.WorldAttribute, sizeof Scene.WorldAttribute);
  Mix(&h, Scene.WorldLightingMode, sizeof Scene.WorldLightingMode);
  Mix(&h, Scene.WorldTreesSaved, sizeof(Scene.WorldTreesSaved[0]) * (size_t)worlds);
  Mix(&h, Scene.WorldNodesCount, sizeof(Scene.WorldNodesCount[0]) * (size_t)worlds);
  // The bone nodes' poses (their key tables are left out: large, and no
  // command of the frame's reach edits them in place).
  for (int i = 0; i < worlds; ++i)
    for (int k = 0; k < Clamp(Scene.WorldNodesCount[i], SCENE_NODES); ++k) {
      const CNode* n = Scene.WorldNodes[i][k];
      MixValue(&h, n);
      if (!n) continue;
      for (const CVector* v : {&n->Pivot, &n->Euler, &n->Scale, &n->Translate}) MixValue(&h, *v);
      MixValue(&h, n->Quaternion);
    }
  for (const char* text : Scene.ScriptTexts) {
    MixValue(&h, text);
    if (text) Mix(&h, text, strlen(text));
  }
  Mix(&h, Scene.ScriptParameters, sizeof Scene.ScriptParameters);
  Mix(&h, Scene.Comment, sizeof Scene.Comment);
  MixValue(&h, Scene.anim);
  MixValue(&h, Scene.InsideFiles.First);
  MixValue(&h, Scene.InsideFiles.Last);
  return h;
}

Digest SlotDigest(const TextureSlot& t) {
  Digest h = 14695981039346656037ull;
  for (int v : {(int)t.Present, (int)t.HasAlpha, t.Width, t.Height, (int)t.Opacity, (int)t.GlowMode,
                (int)t.GlowColour, t.PackedSize, t.PackedJ2KSize, t.TextureKind, t.StoredFormat,
                (int)t.IsTextureZero, (int)t.Status})
    MixValue(&h, v);
  for (const void* p : {(const void*)t.Pixels, (const void*)t.Packed, (const void*)t.PackedJ2K}) MixValue(&h, p);
  return h;
}

// One object as the frame found it.
struct Entry {
  CObject3D* object;
  Digest shape;  // everything but the placement
  CVector position, rotation;
  unsigned char mark;  // its changed mark
};

void ReadTable(std::vector<Entry>* t, CObject3D* const* objects, int count, bool added) {
  const int n = Clamp(count, SCENE_OBJECTS);
  t->resize(n);
  for (int i = 0; i < n; ++i) {
    CObject3D* o = objects[i];
    (*t)[i] = Entry{o, UndoObjectDigest(o, added, true, false), o ? o->Coo : CVector{0, 0, 0},
                    o ? o->Rot : CVector{0, 0, 0}, (unsigned char)(o ? o->Modified : 0)};
  }
}

// How an ended command waits to be settled: for its dialog (or the free turn
// it started) to end, or for the frames that serve the requests it left (a
// snapshot picture, say) when it had changed nothing by its end.
enum Wait { WAIT_NONE, WAIT_DIALOG, WAIT_FRAMES };
const int kServingFrames = 2;  // the frame the command ran in, and the next

struct Frame {
  bool open = false;
  Wait wait = WAIT_NONE;
  int frames = 0;  // frames ended since the command
  int id = 0;
  int serial = 0;  // UndoOpenedCount at the start
  int lines = 0;   // the edit log's line count at the start
  UndoSceneValues values;
  Digest scene = 0;
  std::vector<Entry> world, added;
  unsigned char shapes[SCENE_OBJECTS];  // the physics-shape table
  std::vector<CTree*> trees;            // the world objects' bone trees
  std::vector<CLight3D> lights;         // the renderer's lights
  Digest slots[2][SCENE_SLOTS];
  unsigned char present[2][SCENE_SLOTS];
  std::vector<const kit::DialogWindow*> shown;  // windows shown at the start
  bool turning = false;                          // the free turn on at the start
};
Frame frame;

TextureSlot* Slots(int bumps) { return bumps ? Scene.BumpMaps : Scene.Textures; }

// A window the command showed that is still up and waits for an answer (the
// information and progress windows only report), or the free turn of the
// current object, which follows the pointer until a click.
bool DialogLeftOpen() {
  if (EDITION_ROTATE_FREE && !frame.turning) return true;
  for (int i = 0; i < kit::WindowCount(); ++i) {
    const kit::DialogWindow* w = kit::WindowAt(i);
    if (!w || !w->visible) continue;
    bool before = false;
    for (const kit::DialogWindow* s : frame.shown) before = before || s == w;
    if (before || !strcmp(w->outlet, "infos") || !strncmp(w->outlet, "progress", 8)) continue;
    return true;
  }
  return false;
}

// The records the command opened: the newest ones.
int Opened() {
  int opened = 0;
  while (opened < nb_Undo && opened < UNDO_RECORDS && Undo[opened].kind != -1 && Undo[opened].serial > frame.serial)
    ++opened;
  return opened;
}

// The copy a record of the command keeps of the object in slot i of the table.
CObject3D* CopyOf(int opened, int added, int i) {
  for (int k = 0; k < opened; ++k) {
    Modification& r = Undo[k];
    if (r.sceneOnly) continue;
    const UndoKind kind = UndoKindOf(r.kind);
    switch (kind) {
      case KIND_COPIES:
      case KIND_SCALE:
      case KIND_SET:
      case KIND_ROTATION:
      case KIND_TRANSLATION:
        if (r.added != added) continue;
        break;
      case KIND_DETACH:
      case KIND_TWO:
        if (added) continue;
        if (kind == KIND_TWO && r.index2 == i && r.copy2) return r.copy2;
        break;
      default:
        continue;
    }
    if (r.copy && r.index == i && r.listMode == 0) return r.copy;
    for (CElement<UndoItem>* e = r.items.First; e; e = e->next)
      if (e->data.flags == 0 && e->data.copy && e->data.index == i) return e->data.copy;
  }
  return nullptr;
}

// Whether the record's kind leaves what the command appended to the table
// (1 added) in place: the frame removes it then.
bool TakesAppends(const Modification& r, int added) {
  if (r.sceneOnly) return true;
  switch (UndoKindOf(r.kind)) {
    case KIND_COPIES:
    case KIND_SCALE:
    case KIND_SET:
    case KIND_ROTATION:
    case KIND_TRANSLATION:
      return true;
    case KIND_APPENDED:
    case KIND_ALL:
    case KIND_DUPLICATES:
      return r.added != added;  // these give back their own table
    default:
      return false;
  }
}

// What the command did to one table.
struct TableChange {
  bool changed = false;  // an object changed beyond what the frame gives back
  bool grew = false;     // objects appended after the first count
  std::vector<int> moved;  // objects only moved
};

TableChange CompareTable(const std::vector<Entry>& before, CObject3D* const* objects, int count, int added,
                         int opened) {
  TableChange t;
  const int n = Clamp(count, SCENE_OBJECTS), m = (int)before.size();
  if (n < m) t.changed = true;
  t.grew = n > m;
  for (int i = 0; i < n && i < m; ++i) {
    CObject3D* o = objects[i];
    // A record's copy is compared whole: a command may edit the arrays in
    // place without marking the object changed.
    if (CObject3D* copy = CopyOf(opened, added, i)) {
      const bool skin = !added && (Scene.WorldNodesCount[i] > 0 || Scene.WorldTrees[i]);
      if (!UndoCopySame(copy, o, added, skin)) t.changed = true;
      continue;
    }
    const Entry& e = before[i];
    const bool marked = o && o->Modified && !e.mark;
    if (o != e.object || marked || UndoObjectDigest(o, added, true, false) != e.shape) {
      t.changed = true;
      continue;
    }
    if (o && (memcmp(&o->Coo, &e.position, sizeof e.position) || memcmp(&o->Rot, &e.rotation, sizeof e.rotation)))
      t.moved.push_back(i);
  }
  return t;
}

int ChangedValues(const UndoSceneValues& a, const UndoSceneValues& b) {
  int bits = 0;
  auto Differ = [](const void* x, const void* y, size_t n) { return memcmp(x, y, n) != 0; };
  if (a.focus != b.focus) bits |= UNDO_VALUE_FOCUS;
  if (a.focusOld != b.focusOld) bits |= UNDO_VALUE_FOCUS_OLD;
  if (a.added != b.added) bits |= UNDO_VALUE_ADDED;
  if (a.lightTool != b.lightTool) bits |= UNDO_VALUE_LIGHT_TOOL;
  if (a.selectionMode != b.selectionMode) bits |= UNDO_VALUE_SELECTION_MODE;
  if (a.cameraX != b.cameraX || a.cameraY != b.cameraY || Differ(&a.cameraZoom, &b.cameraZoom, sizeof a.cameraZoom))
    bits |= UNDO_VALUE_CAMERA;
  if (a.glow != b.glow) bits |= UNDO_VALUE_GLOW;
  if (Differ(a.groupObjects, b.groupObjects, sizeof a.groupObjects) ||
      Differ(a.groupTables, b.groupTables, sizeof a.groupTables) ||
      Differ(a.groupMasks, b.groupMasks, sizeof a.groupMasks))
    bits |= UNDO_VALUE_GROUPS;
  if (a.sceneId != b.sceneId) bits |= UNDO_VALUE_SCENE_ID;
  if (a.metaballsPercent != b.metaballsPercent || a.metaballsPotential != b.metaballsPotential)
    bits |= UNDO_VALUE_METABALLS;
  if (Differ(a.ambient, b.ambient, sizeof a.ambient) || Differ(a.ambientSecond, b.ambientSecond, sizeof a.ambient) ||
      Differ(a.dayLight, b.dayLight, sizeof a.ambient) || Differ(a.fourth, b.fourth, sizeof a.ambient))
    bits |= UNDO_VALUE_COLOURS;
  if (Differ(&a.dayVector, &b.dayVector, sizeof a.dayVector) || Differ(&a.multi, &b.multi, sizeof a.multi))
    bits |= UNDO_VALUE_DAY_VECTOR;
  return bits;
}

// What the command changed, by the parts the frame follows.
struct Changes {
  int values = 0;
  unsigned char fresh[2][UNDO_SLOTS / 8] = {};
  bool newSlots = false;
  TableChange world, added;
  bool lights = false;
  bool shapes = false;     // the physics-shape table
  std::vector<int> trees;  // world slots that got a bone tree
  bool rest = false;       // anything else: the frame cannot give it back
  bool Any() const {
    return values || newSlots || world.grew || added.grew || !world.moved.empty() || !added.moved.empty() ||
           lights || shapes || !trees.empty() || rest;
  }
};

Changes Measure(int opened) {
  Changes c;
  UndoSceneValues now;
  UndoReadValues(&now);
  c.values = ChangedValues(frame.values, now);
  for (int b = 0; b < 2; ++b)
    for (int s = 0; s < SCENE_SLOTS; ++s) {
      const TextureSlot& t = Slots(b)[s];
      // A slot that was empty and holds a picture now; what an empty slot
      // keeps is not stored.
      if (!frame.present[b][s]) {
        if (t.Present) {
          SetBit(c.fresh[b], s);
          // The bump map the save makes for a new texture goes with it.
          if (b == 0 && !frame.present[1][s]) SetBit(c.fresh[1], s);
          c.newSlots = true;
        }
        continue;
      }
      if (SlotDigest(t) != frame.slots[b][s]) c.rest = true;
    }
  c.world = CompareTable(frame.world, Scene.World, Scene.nbWorld, 0, opened);
  c.added = CompareTable(frame.added, Scene.Added, Scene.nbAdded, 1, opened);
  if (c.world.changed || c.added.changed) c.rest = true;
  c.shapes = memcmp(Scene.AddedProps, frame.shapes, sizeof frame.shapes) != 0;
  const int lights = Clamp(Render.lightCount, RENDER_LIGHTS);
  if (lights != (int)frame.lights.size())
    c.rest = true;
  else if (lights && memcmp(Render.lights, frame.lights.data(), sizeof(CLight3D) * (size_t)lights))
    c.lights = true;
  const int worlds = Clamp(Scene.nbWorld, SCENE_OBJECTS);
  for (int i = 0; i < worlds && i < (int)frame.trees.size(); ++i) {
    if (Scene.WorldTrees[i] == frame.trees[i]) continue;
    if (frame.trees[i])
      c.rest = true;
    else
      c.trees.push_back(i);
  }
  if ((int)c.trees.size() > UNDO_TREES) c.rest = true;
  // Copies of bone nodes are kept only for a step that moves them.
  for (int k = 0; k < opened; ++k)
    if (Undo[k].nodeCopies) c.rest = true;
  if (SceneDigest() != frame.scene) c.rest = true;
  return c;
}

// Nothing the file holds changed: no record. The lines stay: a mode the
// command switched changes what the lines after it do when replayed.
void Drop(int opened) {
  CloseUndoMoves();
  for (int k = 0; k < opened; ++k) ForgetUndo();
}

void Keep(const Changes& c, int opened) {
  if (opened == 0) {
    // A command whose id has no record of its own: a record of what the frame
    // gives back, when that is all it changed and more than the editing
    // state (the current object, the table, the selection and light modes),
    // which a command may switch without an edit of its own.
    const int state = UNDO_VALUE_FOCUS | UNDO_VALUE_FOCUS_OLD | UNDO_VALUE_ADDED | UNDO_VALUE_SELECTION_MODE |
                      UNDO_VALUE_LIGHT_TOOL;
    Changes edits = c;
    edits.values &= ~state;
    if (c.rest || !edits.Any()) return;
    InsertUndo();
    Modification& r = Undo[0];
    r.kind = frame.id;
    r.sceneOnly = 1;
    r.index = frame.values.focus;
    r.index2 = frame.values.focusOld;
    r.logFirst = frame.lines;
    r.logCount = nScriptEdit_Log - frame.lines;
    r.logOpen = 0;
  }
  // A copied added object's environment byte the command set goes back too.
  for (int k = 0; k < opened; ++k) {
    Modification& o = Undo[k];
    if (!o.added || !o.copy || o.listMode != 0 || o.index < 0 || o.index >= Clamp(Scene.nbAdded, SCENE_OBJECTS))
      continue;
    if (const CObject3D* live = Scene.Added[o.index])
      if (live->Env != o.copy->Env) o.envChanged = 1;
  }
  Modification& r = Undo[0];
  r.changedValues |= c.values;
  if (c.values) r.values = frame.values;
  for (int b = 0; b < 2; ++b)
    for (int s = 0; s < SCENE_SLOTS; ++s)
      if (Bit(c.fresh[b], s)) SetBit(b ? r.newBumps : r.newTextures, s);
  if (c.newSlots) r.newSlots = 1;
  if (c.world.grew && TakesAppends(r, 0)) r.worldBefore = (int)frame.world.size();
  if (c.added.grew && TakesAppends(r, 1)) r.addedBefore = (int)frame.added.size();
  // The object-list kinds keep the table themselves.
  if (c.shapes && UndoKindOf(r.kind) != KIND_LISTS && !r.shapesBack) {
    memcpy(r.shapes, frame.shapes, sizeof r.shapes);
    r.shapesBack = 1;
  }
  const std::vector<Entry>* tables[2] = {&frame.world, &frame.added};
  const TableChange* changes[2] = {&c.world, &c.added};
  for (int t = 0; t < 2; ++t)
    for (int i : changes[t]->moved) {
      UndoItem* it = r.moved.InsertLast();
      it->index = i;
      it->flags = (short)t;
      it->position = (*tables[t])[i].position;
      it->rotation = (*tables[t])[i].rotation;
      it->copy = nullptr;
    }
  if (c.lights && !r.lights) {
    r.lightCount = (int)frame.lights.size();
    r.lights = new CLight3D[r.lightCount];
    memcpy(r.lights, frame.lights.data(), sizeof(CLight3D) * (size_t)r.lightCount);
  }
  for (int i : c.trees)
    if (r.treeCount < UNDO_TREES) r.treeSlots[r.treeCount++] = i;
}

// The objects from slot `from` to the end of a table released; the count = from.
void Truncate(CObject3D** table, int* count, int from) {
  const int n = Clamp(*count, SCENE_OBJECTS);
  if (from < 0 || from >= n) return;
  for (int i = from; i < n; ++i) {
    ReleaseUndoObject(table[i]);
    table[i] = nullptr;
  }
  *count = from;
}

void Settle() {
  const int opened = Opened();
  const Changes c = Measure(opened);
  if (c.Any())
    Keep(c, opened);
  else
    Drop(opened);
}

}  // namespace

void UndoReadValues(UndoSceneValues* v) {
  memset(v, 0, sizeof *v);
  v->focus = Scene.Focus;
  v->focusOld = Scene.FocusOld;
  v->added = TOGGLE_ADDED;
  v->lightTool = Scene.LightTool;
  v->selectionMode = Scene.SelectionMode;
  v->cameraX = Scene.CamXDep;
  v->cameraY = Scene.CamYDep;
  v->cameraZoom = Scene.CamZoom;
  v->glow = Scene.GlowLevel;
  memcpy(v->groupObjects, Scene.TabObjects, sizeof v->groupObjects);
  memcpy(v->groupTables, Scene.TabModes, sizeof v->groupTables);
  memcpy(v->groupMasks, Scene.GroupMasks, sizeof v->groupMasks);
  v->sceneId = Scene.SceneID;
  v->metaballsPercent = METABALLS_PERCENT;
  v->metaballsPotential = METABALLS_POTENTIEL;
  Colour(v->ambient, Scene.Ambient);
  Colour(v->ambientSecond, Scene.AmbientSecond);
  Colour(v->dayLight, Scene.DayLightColor);
  Colour(v->fourth, Scene.FourthColor);
  v->dayVector = Scene.DayLightVector;
  v->multi = VECTOR_MULTI;
}

void UndoCommandBegin(int id) {
  UndoFrameSettle();
  frame.wait = WAIT_NONE;  // a dialog of the last command still open: its records stay
  frame.open = true;
  frame.id = id;
  frame.serial = UndoOpenedCount;
  frame.lines = nScriptEdit_Log;
  UndoReadValues(&frame.values);
  frame.scene = SceneDigest();
  ReadTable(&frame.world, Scene.World, Scene.nbWorld, false);
  ReadTable(&frame.added, Scene.Added, Scene.nbAdded, true);
  memcpy(frame.shapes, Scene.AddedProps, sizeof frame.shapes);
  frame.trees.assign(Scene.WorldTrees, Scene.WorldTrees + Clamp(Scene.nbWorld, SCENE_OBJECTS));
  frame.lights.assign(Render.lights, Render.lights + Clamp(Render.lightCount, RENDER_LIGHTS));
  for (int b = 0; b < 2; ++b)
    for (int s = 0; s < SCENE_SLOTS; ++s) {
      frame.slots[b][s] = SlotDigest(Slots(b)[s]);
      frame.present[b][s] = Slots(b)[s].Present;
    }
  frame.turning = EDITION_ROTATE_FREE != 0;
  frame.shown.clear();
  for (int i = 0; i < kit::WindowCount(); ++i)
    if (const kit::DialogWindow* w = kit::WindowAt(i))
      if (w->visible) frame.shown.push_back(w);
}

void UndoCommandEnd() {
  if (!frame.open) return;
  frame.open = false;
  frame.frames = 0;
  if (DialogLeftOpen()) {
    frame.wait = WAIT_DIALOG;
    return;
  }
  const int opened = Opened();
  const Changes c = Measure(opened);
  if (c.Any()) {
    frame.wait = WAIT_NONE;
    Keep(c, opened);
  } else {
    frame.wait = WAIT_FRAMES;
  }
}

void UndoFrameSettle() {
  if (frame.wait == WAIT_NONE || (frame.wait == WAIT_DIALOG && DialogLeftOpen())) return;
  frame.wait = WAIT_NONE;
  Settle();
}

void UndoFrameForget() {
  frame.open = false;
  frame.wait = WAIT_NONE;
}

void UndoFrameEnded() {
  if (frame.wait == WAIT_FRAMES && ++frame.frames < kServingFrames) return;
  UndoFrameSettle();
}

void UndoSceneBack(Modification& r) {
  if (r.worldBefore >= 0) Truncate(Scene.World, &Scene.nbWorld, r.worldBefore);
  if (r.addedBefore >= 0) Truncate(Scene.Added, &Scene.nbAdded, r.addedBefore);
  r.worldBefore = r.addedBefore = -1;
  if (r.shapesBack) memcpy(Scene.AddedProps, r.shapes, sizeof Scene.AddedProps);
  r.shapesBack = 0;
  for (CElement<UndoItem>* e = r.moved.First; e; e = e->next) {
    const UndoItem& it = e->data;
    CObject3D** table = it.flags ? Scene.Added : Scene.World;
    const int count = Clamp(it.flags ? Scene.nbAdded : Scene.nbWorld, SCENE_OBJECTS);
    if (it.index < 0 || it.index >= count || !table[it.index]) continue;
    table[it.index]->Coo = it.position;
    table[it.index]->Rot = it.rotation;
  }
  r.moved.Free();
  if (r.lights && r.lightCount == Clamp(Render.lightCount, RENDER_LIGHTS))
    memcpy(Render.lights, r.lights, sizeof(CLight3D) * (size_t)r.lightCount);
  delete[] r.lights;
  r.lights = nullptr;
  for (int k = 0; k < r.treeCount; ++k) {
    const int i = r.treeSlots[k];
    if (i < 0 || i >= SCENE_OBJECTS || !Scene.WorldTrees[i]) continue;
    if (Scene.WorldTreesSaved[i] == Scene.WorldTrees[i]) Scene.WorldTreesSaved[i] = nullptr;
    ReleaseUndoTree(Scene.WorldTrees[i]);
    Scene.WorldTrees[i] = nullptr;
  }
  r.treeCount = 0;

  const int bits = r.changedValues;
  const UndoSceneValues& v = r.values;
  if (bits & UNDO_VALUE_FOCUS) Scene.Focus = v.focus;
  if (bits & UNDO_VALUE_FOCUS_OLD) Scene.FocusOld = v.focusOld;
  if (bits & UNDO_VALUE_ADDED) TOGGLE_ADDED = v.added;
  if (bits & UNDO_VALUE_LIGHT_TOOL) Scene.LightTool = v.lightTool;
  if (bits & UNDO_VALUE_SELECTION_MODE) Scene.SelectionMode = v.selectionMode;
  if (bits & UNDO_VALUE_CAMERA) {
    Scene.CamXDep = v.cameraX;
    Scene.CamYDep = v.cameraY;
    Scene.CamZoom = v.cameraZoom;
  }
  if (bits & UNDO_VALUE_GLOW) Scene.GlowLevel = v.glow;
  if (bits & UNDO_VALUE_GROUPS) {
    memcpy(Scene.TabObjects, v.groupObjects, sizeof v.groupObjects);
    memcpy(Scene.TabModes, v.groupTables, sizeof v.groupTables);
    memcpy(Scene.GroupMasks, v.groupMasks, sizeof v.groupMasks);
  }
  if (bits & UNDO_VALUE_SCENE_ID) Scene.SceneID = v.sceneId;
  if (bits & UNDO_VALUE_METABALLS) {
    METABALLS_PERCENT = v.metaballsPercent;
    METABALLS_POTENTIEL = v.metaballsPotential;
  }
  if (bits & UNDO_VALUE_COLOURS) {
    Colour(&Scene.Ambient, v.ambient);
    Colour(&Scene.AmbientSecond, v.ambientSecond);
    Colour(&Scene.DayLightColor, v.dayLight);
    Colour(&Scene.FourthColor, v.fourth);
  }
  if (bits & UNDO_VALUE_DAY_VECTOR) {
    Scene.DayLightVector = v.dayVector;
    VECTOR_MULTI = v.multi;
  }
  r.changedValues = 0;
  if (!r.newSlots) return;
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    if (Bit(r.newTextures, s)) Scene.EraseTexture(s);
    if (Bit(r.newBumps, s)) Scene.EraseBump(s);
  }
  r.newSlots = 0;
}
