// The text-entry dialog and its modes, the poke-vertex dialog and the scene
// comment dialog.
#include "editor/dialogs/textentry.h"

#include <errno.h>   // Required for: errno
#include <limits.h>  // Required for: INT_MAX, INT_MIN
#include <stdint.h>  // Required for: uint16_t
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: strtol(), malloc(), free()
#include <string.h>  // Required for: memcpy(), memmem(), strlen(), strnlen()

#include "editor/state/editlog.h"     // Required for: ADDSCRIPT()
#include "editor/dialogs/bridges.h"       // Required for: BridgeMessageArgument()
#include "editor/dialogs/controller.h"
#include "editor/dialogs/registry.h"
#include "editor/dialogs/texturetable.h"    // Required for: TEXTURE_NT
#include "editor/state/extra_cat.h"       // Required for: str_comment_velmora
#include "editor/state/extra_drawing.h"   // Required for: ObjectBaseName
#include "foundation/hostwindows.h"       // Required for: POK_INFO()
#include "editor/state/messages.h"        // Required for: POK_NOTHING(), TooltipMessage()
#include "editor/state/modes.h"           // Required for: BIDULE_SELECTED, SELECTED_PIVOT
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"           // Required for: CTree, CNode
#include "modelling/cut/fracturecuts.h"   // Required for: SimiliVoronoiIterations
#include "modelling/scene/fracture.h"   // Required for: SimiliVoronoi(), fnSimiliVoronoi()
#include "platform/duzod/startup.h"     // Required for: getRealTime()
#include "render/texturestrip.h"          // Required for: InitTRenderTextures()
#include "scene/editorhooks.h"            // Required for: SendMessage()
#include "scene/order.h"                  // Required for: MoveAddedTo(), MoveWorldTo()
#include "scene/qel.h"
#include "scene/savestate.h"              // Required for: TOGGLE_ADDED
#include "scene/sceneio.h"                // Required for: VegetalRecordInt()
#include "scene/selection.h"              // Required for: TOGGLE_SELECTION, WorldObjectSelected
#include "world/vegetal.h"                // Required for: CVegetal

unsigned char end_str = 1;
int TextureEvictNumber = 0;

const char* const str_title[TEXT_ENTRY_MODES] = {
    "Replace Selected Texture with Numbered One",
    "Select by Names",
    "Select Objects from Texture",
    "Object Names",
    "Select by Names",
    "Select Added from Texture",
    "Object Names",
    "Select Added by Script",
    "Select Added by Script Less",
    "Sort Objects from Texture",
    "Set Selected Texture to Transparency",
    "Tag from Texture",
    "Define the Number of Iterations",
    "Evict a texture in Nav Meshes Creation",
    "Add string to AnimScript",
    "Set Base Name",
    "Select Added by Name(strict)",
    "Set new Number for Texture",
    "Enter Destination Index",
    "Pivot Name",
};

const char* const str_nfo[TEXT_ENTRY_MODES] = {
    "Texture Number:",
    "Name:",
    "Texture Number:",
    "Name:",
    "Name:",
    "Texture Number:",
    "Name:",
    "Script key:",
    "Script key:",
    "Texture Number:",
    "Texture Number:",
    "Texture Number:",
    "NB Iterations:",
    "Texture Number:",
    "String:",
    "Base Name:",
    "Name:",
    "New Texture Number:",
    "New Index:",
    "Pivot Name",
};

namespace {

enum { MAX_ITERATIONS = 9 };

// The leading number of a text as "%d" reads it (blanks first, a sign), held
// to the int range; false, n unchanged, when the text does not begin with one.
bool ReadNumber(const char* text, int* n) {
  if (!text) return false;
  char* end = nullptr;
  errno = 0;
  const long v = strtol(text, &end, 10);
  if (end == text) return false;
  *n = errno == ERANGE ? (v < 0 ? INT_MIN : INT_MAX) : v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : (int)v;
  return true;
}

// The number of the modes where a field without one reads as 0.
int NumberOrZero(const char* text) {
  int n = 0;
  ReadNumber(text, &n);
  return n;
}

bool ValidSlot(int s) { return s >= 0 && s < SCENE_SLOTS; }

int WorldCount() { return Scene.nbWorld < 0 ? 0 : Scene.nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbWorld; }
int AddedCount() { return Scene.nbAdded < 0 ? 0 : Scene.nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbAdded; }
CObject3D* WorldAt(int i) { return i >= 0 && i < WorldCount() ? Scene.World[i] : nullptr; }
CObject3D* AddedAt(int i) { return i >= 0 && i < AddedCount() ? Scene.Added[i] : nullptr; }

int FaceCount(const CObject3D* o) { return o && o->Faces && o->nFaces > 0 ? o->nFaces : 0; }

bool UsesTexture(const CObject3D* o, int n) {
  for (int f = 0; f < FaceCount(o); f++)
    if (o->Faces[f].nT == n) return true;
  return false;
}

// Whether text occurs in the object's name (names may fill their array).
bool NameContains(const CObject3D* o, const char* text, size_t length) {
  const size_t n = strnlen(o->Name, OBJECT_NAME_SIZE);
  return length == 0 || (n >= length && memmem(o->Name, n, text, length) != nullptr);
}

bool NameEquals(const CObject3D* o, const char* text, size_t length) {
  return strnlen(o->Name, OBJECT_NAME_SIZE) == length && memcmp(o->Name, text, length) == 0;
}

// A copy of text cut at capacity - 1 bytes into a field of capacity bytes.
void CopyCut(char* field, size_t capacity, const char* text) {
  size_t n = strnlen(text, capacity - 1);
  memcpy(field, text, n);
  field[n] = 0;
}

void RefreshSelectionButton() { SendMessage(1, 12, 40179, 3); }

// Selection of world (mode 1) or added (mode 4) objects by a part of their name.
void SelectByNames(bool added, const char* text) {
  const size_t length = strlen(text);
  TOGGLE_SELECTION = 1;
  const int count = added ? AddedCount() : WorldCount();
  for (int i = 0; i < count; i++) {
    CObject3D* o = added ? Scene.Added[i] : Scene.World[i];
    if (!o) continue;
    WorldObjectSelected[i] = NameContains(o, text, length) ? 1 : 0;
    o->Modified = 1;
  }
  ADDSCRIPT(added ? "SELECTADDEDBYNAMES" : "SELECTBYNAMES", text);
  RefreshSelectionButton();
}

void SelectByTexture(bool added, int n) {
  TOGGLE_SELECTION = 1;
  const int count = added ? AddedCount() : WorldCount();
  for (int i = 0; i < count; i++) {
    CObject3D* o = added ? Scene.Added[i] : Scene.World[i];
    if (!o) continue;
    WorldObjectSelected[i] = UsesTexture(o, n) ? 1 : 0;
    o->Modified = 1;
  }
  ADDSCRIPT(added ? "SELECTADDEDBYTEXTURE" : "SELECTBYTEXTURE", n);
  RefreshSelectionButton();
}

// Mode 16: equal names; one match is only made current.
void SelectAddedStrict(const char* text) {
  const size_t length = strlen(text);
  int matches = 0, last = -1;
  for (int i = 0; i < AddedCount(); i++) {
    CObject3D* o = Scene.Added[i];
    if (!o) continue;
    const bool equal = NameEquals(o, text, length);
    WorldObjectSelected[i] = equal ? 1 : 0;
    o->Modified = 1;
    if (equal) {
      matches++;
      last = i;
    }
  }
  if (last >= 0) Scene.Focus = last;
  if (matches >= 2) {
    TOGGLE_SELECTION = 1;
    BIDULE_SELECTED = 1;
  } else if (matches == 1) {
    WorldObjectSelected[last] = 0;
  }
  ADDSCRIPT("SELECTADDEDSTRICT", text);
  RefreshSelectionButton();
}

// Modes 7 and 8: added objects whose property text holds the key, or (less)
// has a text without it.
void SelectByScript(bool less, const char* key) {
  for (int i = 0; i < WorldCount(); i++)
    if (Scene.World[i]) Scene.World[i]->Modified = 1;
  for (int i = 0; i < AddedCount(); i++) {
    CObject3D* o = Scene.Added[i];
    WorldObjectSelected[i] = 0;
    if (!o) continue;
    o->Modified = 1;
    if (!o->AnimString) continue;
    const bool holds = strstr(o->AnimString, key) != nullptr;
    if (holds == less) continue;
    WorldObjectSelected[i] = 1;
    Scene.Focus = i;
    TOGGLE_ADDED = 1;
    TOGGLE_SELECTION = 1;
    BIDULE_SELECTED = 1;
  }
  ADDSCRIPT(less ? "SELECTADDEDBYSCRIPTLESS" : "SELECTADDEDBYSCRIPT", key);
  RefreshSelectionButton();
}

void SetWorldNames(const char* text) {
  if (TOGGLE_ADDED != 0) return;
  bool named = false;
  for (int i = 0; i < WorldCount(); i++)
    if (WorldObjectSelected[i] == 1 && Scene.World[i]) {
      CopyCut(Scene.World[i]->Name, OBJECT_NAME_SIZE, text);
      named = true;
    }
  if (named) ADDSCRIPT("SETNAMES", text);
}

// The added object an impostor stands for, null when it names none.
CObject3D* SourceOf(const CObject3D* o) { return o->Impostor == -1 ? nullptr : AddedAt(o->Impostor); }

void SetAddedNames(const char* text) {
  if (TOGGLE_ADDED != 1) return;
  const int count = AddedCount();
  int pairs = 0;
  for (int i = 0; i < count; i++) {
    const CObject3D* o = Scene.Added[i];
    if (o && WorldObjectSelected[i] && SourceOf(o) && WorldObjectSelected[o->Impostor]) pairs++;
  }
  bool named = false;
  int number = 0;
  for (int i = 0; i < count; i++) {
    CObject3D* o = Scene.Added[i];
    if (!o || !WorldObjectSelected[i] || o->Impostor != -1) continue;
    if (pairs >= 2)
      snprintf(o->Name, OBJECT_NAME_SIZE, "%s%d", text, number++);
    else
      CopyCut(o->Name, OBJECT_NAME_SIZE, text);
    named = true;
  }
  for (int i = 0; i < count; i++) {
    CObject3D* o = Scene.Added[i];
    if (!o || !WorldObjectSelected[i] || o->Impostor == -1) continue;
    const CObject3D* source = SourceOf(o);
    if (!source || source == o) continue;
    char base[OBJECT_NAME_SIZE];
    CopyCut(base, sizeof base, source->Name);
    char name[OBJECT_NAME_SIZE + 4];
    snprintf(name, sizeof name, "%sIMP", base);
    CopyCut(o->Name, OBJECT_NAME_SIZE, name);
    char line[OBJECT_NAME_SIZE + 16];
    snprintf(line, sizeof line, "IMPOSTORNAME \"%s\"", base);
    const size_t n = strlen(line);
    if (char* copy = (char*)malloc(n + 1)) {
      memcpy(copy, line, n + 1);
      free(o->AnimString);
      o->AnimString = copy;
    }
    named = true;
  }
  if (named) ADDSCRIPT("SETNAMES", text);
}

// Mode 19: the selected pivot of the current world object's bone tree.
CNode* SelectedPivot() {
  CObject3D* o = WorldAt(Scene.Focus);
  CTree* tree = o ? Scene.WorldTrees[Scene.Focus] : nullptr;
  if (!tree || !tree->Root || SELECTED_PIVOT < 0) return nullptr;
  CNode* node = nullptr;
  tree->GetNodeById(tree->Root, &node, SELECTED_PIVOT);
  return node;
}

void ChangeIndex(const char* text) {
  int n = 0;
  if (!ReadNumber(text, &n)) return;
  const int current = Scene.Focus;
  const bool added = TOGGLE_ADDED != 0;
  if (!(added ? AddedAt(current) : WorldAt(current)) || n == current) return;
  if (added) {
    MoveAddedTo(current, n);
    TooltipMessage("CHANGE ADDED OBJECT INDEX");
  } else {
    MoveWorldTo(current, n);
    TooltipMessage("CHANGE WORLD OBJECT INDEX");
  }
}

void Renumber(short* field, int t, int n, bool* touched) {
  if (*field == t) {
    *field = (short)n;
    *touched = true;
  }
}

// Faces of world and added objects and the vegetation definitions from slot
// t to slot n, then every vegetal given its textures again.
void RenumberTexture(int t, int n) {
  for (int i = 0; i < WorldCount(); i++) {
    CObject3D* o = Scene.World[i];
    bool touched = false;
    for (int f = 0; f < FaceCount(o); f++) Renumber(&o->Faces[f].nT, t, n, &touched);
    if (touched) o->Modified = 1;
  }
  for (int i = 0; i < AddedCount(); i++) {
    CObject3D* o = Scene.Added[i];
    bool touched = false;
    for (int f = 0; f < FaceCount(o); f++) {
      Renumber(&o->Faces[f].nT, t, n, &touched);
      if (o->Env) Renumber(&o->Faces[f].nT2, t, n, &touched);
    }
    if (touched) o->Modified = 1;
  }
  const int vegetals = Scene.nbVegetals < 0 ? 0 : Scene.nbVegetals > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbVegetals;
  for (int v = 0; v < vegetals; v++) {
    unsigned char* record = Scene.VegetalData[v];
    if (!record) continue;
    for (int k = 18; k <= 27; k++)
      if (VegetalRecordInt(record, k) == t) SetVegetalRecordInt(record, k, n);
  }
  for (int v = 0; v < vegetals; v++) {
    const unsigned char* record = Scene.VegetalData[v];
    if (!record) continue;
    for (CVegetal* g : {Scene.Vegetals[v].Near, Scene.Vegetals[v].Far}) {
      if (!g) continue;
      g->setTex(VegetalRecordInt(record, 18), VegetalRecordInt(record, 19), VegetalRecordInt(record, 20),
                VegetalRecordInt(record, 21), VegetalRecordInt(record, 22));
      g->setBump(VegetalRecordInt(record, 23), VegetalRecordInt(record, 24), VegetalRecordInt(record, 25),
                 VegetalRecordInt(record, 26), VegetalRecordInt(record, 27));
    }
  }
}

// Mode 0. A number outside the slots would give faces no texture at all.
void ReplaceTexture(const char* text) {
  const int n = NumberOrZero(text), t = TEXTURE_NT;
  if (!ValidSlot(n) || !ValidSlot(t)) {
    POK_NOTHING();
    return;
  }
  RenumberTexture(t, n);
}

// Mode 17: slot t moves to slot n. The slot itself, one outside the table or
// one that holds a texture or a bump map is refused: its texture would be lost.
void MoveTextureSlot(const char* text) {
  const int n = NumberOrZero(text), t = TEXTURE_NT;
  if (!ValidSlot(n) || !ValidSlot(t) || n == t || Scene.Textures[n].Present || Scene.BumpMaps[n].Present) {
    POK_NOTHING();
    return;
  }
  WaitTextureCompression(t);
  Scene.FreeRenderSideTexture(t);
  Scene.Textures[n] = Scene.Textures[t];
  Scene.BumpMaps[n] = Scene.BumpMaps[t];
  Scene.ReducedTextureSource[n] = Scene.ReducedTextureSource[t];
  Scene.ReducedBumpSource[n] = Scene.ReducedBumpSource[t];
  // Emptied whole: n owns every buffer now.
  memset(&Scene.Textures[t], 0, sizeof Scene.Textures[t]);
  memset(&Scene.BumpMaps[t], 0, sizeof Scene.BumpMaps[t]);
  Scene.ReducedTextureSource[t] = Scene.ReducedBumpSource[t] = nullptr;
  Scene.ReloadTextureAndBumpMap(n);
  InitTRenderTextures();
  RenumberTexture(t, n);
}

// Mode 9: added objects without texture n first, those with it after.
void SortByTexture(const char* text) {
  const int n = NumberOrZero(text), count = AddedCount();
  if (count < 1) return;
  CObject3D** objects = (CObject3D**)malloc(sizeof(CObject3D*) * count);
  unsigned char* keys = (unsigned char*)malloc(count);
  if (!objects || !keys) {
    free(objects);
    free(keys);
    return;
  }
  for (int i = 0; i < count; i++) {
    CObject3D* o = Scene.Added[i];
    const CObject3D* judged = o ? SourceOf(o) : nullptr;
    objects[i] = o;
    keys[i] = UsesTexture(judged ? judged : o, n) ? 1 : 0;
  }
  for (int l = 0; l < count; l++)
    for (int w = l + 1; w < count; w++)
      if (keys[w] < keys[l]) {
        CObject3D* o = objects[l];
        objects[l] = objects[w];
        objects[w] = o;
        const unsigned char k = keys[l];
        keys[l] = keys[w];
        keys[w] = k;
      }
  for (int i = 0; i < count; i++) {
    Scene.Added[i] = objects[i];
    if (objects[i]) objects[i]->Modified = 1;
  }
  free(objects);
  free(keys);
}

void TransparencyFromTexture(const char* text) {
  const int n = NumberOrZero(text);
  auto mark = [n](CObject3D* o) {
    if (!o) return;
    o->Modified = 1;
    for (int f = 0; f < FaceCount(o); f++)
      if (o->Faces[f].nT == n) o->Faces[f].ref = 1;
  };
  for (int i = 0; i < WorldCount(); i++) mark(Scene.World[i]);
  for (int i = 0; i < AddedCount(); i++) mark(Scene.Added[i]);
  ADDSCRIPT("FACES SETTEXREF", n);
}

void TagFromTexture(const char* text) {
  const int n = NumberOrZero(text);
  if (CObject3D* o = TOGGLE_ADDED ? AddedAt(Scene.Focus) : WorldAt(Scene.Focus)) {
    o->Modified = 1;
    for (int f = 0; f < FaceCount(o); f++)
      if (o->Faces[f].nT == n) o->Faces[f].tag2 = 1;
  }
  ADDSCRIPT("FACES SETTAGTEX", n);
}

// The text as a new line of an added object's property text.
void AppendPropertyLine(CObject3D* o, const char* text) {
  if (!o) return;
  const size_t a = o->AnimString ? strlen(o->AnimString) : 0, b = strlen(text);
  char* line = (char*)malloc(a + (a ? 2 : 0) + b + 1);
  if (!line) return;
  size_t at = 0;
  if (a) {
    memcpy(line, o->AnimString, a);
    line[a] = '\r';
    line[a + 1] = '\n';
    at = a + 2;
  }
  memcpy(line + at, text, b + 1);
  free(o->AnimString);
  o->AnimString = line;
}

void AddPropertyLine(const char* text) {
  if (TOGGLE_SELECTION) {
    if (!TOGGLE_ADDED) return;
    for (int i = 0; i < AddedCount(); i++)
      if (WorldObjectSelected[i]) AppendPropertyLine(Scene.Added[i], text);
  } else {
    AppendPropertyLine(AddedAt(Scene.Focus), text);
  }
}

int Iterations(int v) { return v > MAX_ITERATIONS ? MAX_ITERATIONS : v; }

const char kBrokePlainOnly[] = "Broke function applies only to a PLAIN/EXTERIOR world object.";
const char kBrokePlainObject[] = "Broke function applies only to a PLAIN/EXTERIOR world Object.";

// The fracture of the dialog: the flagged world objects or the current one,
// with its line in the edit log and its time in the status line.
void BreakFromDialog(QEL* scene) {
  SimiliVoronoiIterations = Iterations(SimiliVoronoiIterations);
  const double start = getRealTime();
  const int i = scene->Focus;
  const bool inTable = i >= 0 && i < scene->nbWorld && i < SCENE_OBJECTS && scene->World[i];
  if (TOGGLE_SELECTION == 1) {
    if (TOGGLE_ADDED) {
      POK_INFO(kBrokePlainOnly);
    } else {
      POK_WAIT();
      BreakFlaggedWorldObjects(scene, true);
      TooltipMessage("BREAKING OBJECTS");
    }
  } else if (TOGGLE_ADDED || scene->nbWorld <= 0 || (inTable && scene->World[i]->Status == 0)) {
    POK_INFO(kBrokePlainObject);
  } else if (!inTable) {
    POK_NOTHING();
  } else {
    POK_WAIT();
    SimiliVoronoi(scene, i);
    SelectFracturePieces(scene);
    TooltipMessage("BREAKING OBJECT");
    TOGGLE_SELECTION = 1;
    RefreshSelectionButton();
  }
  snprintf(str_comment_velmora, sizeof str_comment_velmora, "Broked object in %3.4fs", getRealTime() - start);
}

}  // namespace

int BreakFlaggedWorldObjects(QEL* scene, bool logLines) {
  int broken = 0;
  for (int i = 0; i < scene->nbWorld && i < SCENE_OBJECTS;) {
    CObject3D* o = scene->World[i];
    if (!o || WorldObjectSelected[i] != 1 || o->Status == 0) {
      i++;
      continue;
    }
    if (logLines)
      SimiliVoronoi(scene, i);
    else
      fnSimiliVoronoi(scene, i, 0);
    // A broken object's slot takes the last object of the table: look at it again.
    if (scene->World[i] == o) {
      i++;
    } else {
      broken++;
    }
  }
  SelectFracturePieces(scene);
  return broken;
}

void SelectFracturePieces(QEL* scene) {
  for (int i = 0; i < scene->nbWorld && i < SCENE_OBJECTS; i++)
    if (WorldObjectSelected[i] == 2) WorldObjectSelected[i] = 1;
}

void TextEntryPrefill(int mode, char* out, int size) {
  if (!out || size < 1) return;
  out[0] = 0;
  switch (mode) {
    case 1: case 3: case 4: case 6: snprintf(out, size, "NAME"); break;
    case 2: case 5: snprintf(out, size, "0"); break;
    case 7: case 8: snprintf(out, size, "TEXT"); break;
    case 0: case 9: case 10: case 11: case 17: snprintf(out, size, "%d", TEXTURE_NT); break;
    case 12: snprintf(out, size, "%d", Iterations(SimiliVoronoiIterations)); break;
    case 13: snprintf(out, size, "%d", TextureEvictNumber); break;
    case 14: snprintf(out, size, "TAG"); break;
    case 15: case 16: snprintf(out, size, "%.*s", OBJECT_NAME_SIZE - 1, ObjectBaseName); break;
    case 18: snprintf(out, size, "%d", Scene.Focus); break;
    case 19:
      if (const CNode* node = SelectedPivot()) snprintf(out, size, "%.*s", (int)sizeof node->Name - 1, node->Name);
      break;
    default: break;
  }
}

bool TextEntryApply(int mode, const char* text) {
  if (mode < 0 || mode >= TEXT_ENTRY_MODES) return false;
  if (!text) text = "";
  switch (mode) {
    case 0: ReplaceTexture(text); break;
    case 1: SelectByNames(false, text); break;
    case 2: SelectByTexture(false, NumberOrZero(text)); break;
    case 3: SetWorldNames(text); break;
    case 4: SelectByNames(true, text); break;
    case 5: SelectByTexture(true, NumberOrZero(text)); break;
    case 6: SetAddedNames(text); break;
    case 7: SelectByScript(false, text); break;
    case 8: SelectByScript(true, text); break;
    case 9: SortByTexture(text); break;
    case 10: TransparencyFromTexture(text); break;
    case 11: TagFromTexture(text); break;
    case 12: {
      int v = SimiliVoronoiIterations;
      if (ReadNumber(text, &v)) SimiliVoronoiIterations = Iterations(v);
      BreakFromDialog(&Scene);
      break;
    }
    case 13:
      // The navigation meshes come later: the texture is kept, nothing built.
      ReadNumber(text, &TextureEvictNumber);
      POK_NAVIGATION_LATER();
      break;
    case 14: AddPropertyLine(text); break;
    case 15: CopyCut(ObjectBaseName, sizeof ObjectBaseName, text); break;
    case 16: SelectAddedStrict(text); break;
    case 17: MoveTextureSlot(text); break;
    case 18: ChangeIndex(text); break;
    case 19:
      if (CNode* node = SelectedPivot()) CopyCut(node->Name, sizeof node->Name, text);
      break;
  }
  return true;
}

void PokeVertex(int v, int k) {
  if (TOGGLE_ADDED) return;
  CObject3D* o = WorldAt(Scene.Focus);
  if (!o || !o->Vertices || v < 0 || v >= o->nVertices) return;
  const uint16_t link = (uint16_t)((unsigned)k * 4u);
  memcpy(&o->Vertices[v].Map2, &link, sizeof link);
}

// ---- AppStr ----

void AppStr::awakeFromNib() {
  if (str) str->SetString("");
  if (nfo) nfo->SetString("");
}

void AppStr::setParam(int value) {
  if (value < 0 || value >= TEXT_ENTRY_MODES) return;
  mode = value;
  end_str = 0;
  if (window) snprintf(window->title, sizeof window->title, "%s", str_title[mode]);
  if (nfo) nfo->SetString(str_nfo[mode]);
  char text[sizeof str->value];
  TextEntryPrefill(mode, text, sizeof text);
  if (str) str->SetString(text);
}

void AppStr::change() {
  if (mode != 12 || !str) return;
  int v = SimiliVoronoiIterations;
  if (ReadNumber(str->value, &v)) SimiliVoronoiIterations = Iterations(v);
  char text[32];
  snprintf(text, sizeof text, "%d", SimiliVoronoiIterations);
  str->SetString(text);
}

void AppStr::doOk() {
  TextEntryApply(mode, str ? str->value : "");
  if (mode == 0) {
    // The texture table stays open: the frames stay paused.
    if (window) kit::CloseWindow(window);
  } else {
    dialogs::CloseDialog(window);
  }
  end_str = 1;
}

// Cancel and the close box (its cancel button) end the texture table's wait
// too.
void AppStr::doForget() {
  if (mode == 0) {
    if (window) kit::CloseWindow(window);
  } else {
    dialogs::CloseDialog(window);
  }
  end_str = 1;
}

// ---- AppStr2 ----

void AppStr2::awakeFromNib() {
  if (str_nv) str_nv->SetString("");
  if (str_ni) str_ni->SetString("");
}

void AppStr2::doOk() {
  const int v = NumberOrZero(str_nv ? str_nv->value : nullptr);
  const int k = NumberOrZero(str_ni ? str_ni->value : nullptr);
  PokeVertex(v, k);
  dialogs::CloseDialog(window);
}

void AppStr2::doForget() { dialogs::CloseDialog(window); }

// ---- AppComment ----

void AppComment::awakeFromNib() {
  if (text) text->SetString("");
}

void AppComment::set(const char* value) {
  if (text) text->SetString(value ? value : "");
}

void AppComment::doOk() {
  if (text) CopyCut(Scene.Comment, sizeof Scene.Comment, text->String());
  dialogs::CloseDialog(window);
}

void AppComment::doForget() { dialogs::CloseDialog(window); }

// ---- Registration ----

namespace {

using dialogs::Connect;
using dialogs::NamedAction;

bool StrOutlet(void* p, const char* o, void* object) {
  AppStr* c = (AppStr*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "str", &c->str, object) ||
         Connect(o, "nfo", &c->nfo, object);
}
const NamedAction kStrActions[] = {
    {"setParam:", [](void* t, kit::Control*) { ((AppStr*)t)->setParam(BridgeMessageArgument().number); }},
    {"change:", [](void* t, kit::Control*) { ((AppStr*)t)->change(); }},
    {"doOk:", [](void* t, kit::Control*) { ((AppStr*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppStr*)t)->doForget(); }},
};

bool Str2Outlet(void* p, const char* o, void* object) {
  AppStr2* c = (AppStr2*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "str_nv", &c->str_nv, object) ||
         Connect(o, "str_ni", &c->str_ni, object);
}
const NamedAction kStr2Actions[] = {
    {"doOk:", [](void* t, kit::Control*) { ((AppStr2*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppStr2*)t)->doForget(); }},
};

bool CommentOutlet(void* p, const char* o, void* object) {
  AppComment* c = (AppComment*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "text", &c->text, object);
}
const NamedAction kCommentActions[] = {
    {"set:", [](void* t, kit::Control*) { ((AppComment*)t)->set(BridgeMessageArgument().text); }},
    {"doOk:", [](void* t, kit::Control*) { ((AppComment*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppComment*)t)->doForget(); }},
};

}  // namespace

void RegisterTextEntryDialogs() {
  dialogs::Register<AppStr>(
      "AppStr", StrOutlet, [](const char* n) { return dialogs::FindAction(kStrActions, n); },
      [](void* t) { ((AppStr*)t)->awakeFromNib(); });
  dialogs::Register<AppStr2>(
      "AppStr2", Str2Outlet, [](const char* n) { return dialogs::FindAction(kStr2Actions, n); },
      [](void* t) { ((AppStr2*)t)->awakeFromNib(); });
  dialogs::Register<AppComment>(
      "AppComment", CommentOutlet, [](const char* n) { return dialogs::FindAction(kCommentActions, n); },
      [](void* t) { ((AppComment*)t)->awakeFromNib(); });
}
