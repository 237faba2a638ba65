// The scene-wide commands that no menu carries: edits over whole object tables,
// the merge and grid arrangement of the selected world objects, the v-mapping
// mirror, the switches and settings, the bank, model and metaball openers, and
// the replay of the edit log into an emptied scene.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/commands/commands.h"
#include "editor/core/interface/settings.h"  // Required for: LEVELEDIT_MORE_ADVISES
#include "editor/state/editlog.h"        // Required for: ScriptEdit_Log, ADDSCRIPT()
#include "editor/core/undo/undo.h"           // Required for: FreeUndo(), InitUndo()
#include "editor/dialogs/bridges.h"          // Required for: ImporterBankC(), ImporterC(), MetaC()
#include "editor/dialogs/commandbridges.h"  // Required for: the command dialogs
#include "editor/state/extra_drawing.h"      // Required for: BANK_OBJ_NUMBER
#include "editor/state/extra_files.h"        // Required for: export_file_format
#include "editor/state/extra_modes.h"        // Required for: SELECT_OBJECT
#include "editor/state/extra_scripts.h"      // Required for: GHOST_MANIA
#include "editor/state/extra_startup.h"      // Required for: TOGGLE_SHOWTEXTURES_DRAW
#include "editor/state/extra_viewport.h"     // Required for: ENTERMOVING
#include "editor/state/messages.h"           // Required for: POK_WAIT(), POK_ENDWAIT()
#include "editor/state/modes.h"              // Required for: BIDULE_SELECTED, SELECTION, TOGGLE_TEMPNOADDED
#include "editor/state/view.h"               // Required for: PREVIOUS_CLICK
#include "editor/state/extra_tabs.h"  // Required for: SCENE_CALCULATED
#include "editor/tabs/loadqel.h"             // Required for: SCENE_CALCULATED
#include "editor/tabs/vertexbuffers.h"       // Required for: lastWO, lastsWO
#include "editor/text/editinput.h"           // Required for: TabKeys
#include "editor/textcommands/linerun.h"       // Required for: script_command_guarded()
#include "editor/textcommands/textcommands.h"  // Required for: script_clean()
#include "foundation/globals.h"              // Required for: command_act
#include "mesh/builder/builder.h"            // Required for: CGenerator
#include "mesh/object/object3d.h"
#include "platform/duzod/input.h"            // Required for: KEY_LEFT_SHIFT
#include "scene/editorhooks.h"               // Required for: SendMessage()
#include "scene/qel.h"
#include "scene/savestate.h"                 // Required for: TOGGLE_ADDED
#include "scene/selection.h"                 // Required for: WorldObjectSelected, TOGGLE_SELECTION

namespace {

enum { MOVIE_EXPORT_FORMAT = 15 };

// The merge generator; it lives only while 514 runs.
CGenerator* GT = nullptr;

int ActiveCount() { return TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld; }
CObject3D** ActiveTable() { return TOGGLE_ADDED ? Scene.Added : Scene.World; }

void MarkEveryObjectChanged() {
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; i++)
    if (Scene.World[i]) Scene.World[i]->Modified = 1;
  for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS; i++)
    if (Scene.Added[i]) Scene.Added[i]->Modified = 1;
}

int NameByIndex(int) {
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; i++)
    if (Scene.World[i]) snprintf(Scene.World[i]->Name, OBJECT_NAME_SIZE, "WO %d", i);
  for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS; i++)
    if (Scene.Added[i]) snprintf(Scene.Added[i]->Name, OBJECT_NAME_SIZE, "WOA %d", i);
  return COMMON_END;
}

void ResetReferencesAndColours(CObject3D* o) {
  for (int f = 0; f < o->nFaces; f++) o->Faces[f].ref = 0;
  for (int v = 0; v < o->nVertices; v++) o->Vertices[v].Diffuse.Init(1, 1, 1, 1);
}

int ResetCurrent(int) {
  const int n = Scene.Focus;
  if (n < 0) return COMMON_END;
  CObject3D* o = n < ActiveCount() && n < SCENE_OBJECTS ? ActiveTable()[n] : nullptr;
  if (!o) return NothingToDo();
  ResetReferencesAndColours(o);
  MarkEveryObjectChanged();
  return COMMON_END;
}

int ResetTable(int) {
  const int count = ActiveCount();
  if (count <= 0) {
    NothingToDo();
  } else {
    CObject3D** table = ActiveTable();
    for (int i = 0; i < count && i < SCENE_OBJECTS; i++)
      if (table[i]) ResetReferencesAndColours(table[i]);
  }
  MarkEveryObjectChanged();
  return COMMON_END;
}

int AllExterior(int) {
  ADDSCRIPT("ALLEXTERIOR");
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; i++) {
    CObject3D* o = Scene.World[i];
    if (!o) continue;
    if (o->Status == 0) o->InverseOrientation();
    o->Status = 2;
    o->Modified = 1;
  }
  return COMMON_END;
}

void ClearObjectTags(CObject3D* o) {
  o->Status3 = o->Status4 = 0;
  o->Drawable = 0;
  o->FaceSelection = 0;
  o->Modified = 1;
  for (int v = 0; v < o->nVertices; v++) o->Vertices[v].flags = 0, o->Vertices[v].tag = 0;
  for (int f = 0; f < o->nFaces; f++) o->Faces[f].tag = 0, o->Faces[f].tag2 = 0;
}

int ClearTags(int) {
  CommandTooltip("CLEAR TAGS");
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; i++)
    if (Scene.World[i]) ClearObjectTags(Scene.World[i]);
  for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS; i++)
    if (Scene.Added[i]) ClearObjectTags(Scene.Added[i]);
  return COMMON_END;
}

// The selected world objects become one world object made of their faces in
// world space, centred on its box; the generator is sized to hold them all.
int MergeSelected(int) {
  POK_WAIT();
  if (TOGGLE_ADDED && !TOGGLE_TEMPNOADDED) {
    POK_ENDWAIT();
    return COMMON_END;
  }
  TOGGLE_TEMPNOADDED = 0;
  long long vertices = 0, faces = 0;
  int selected = 0;
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; i++) {
    CObject3D* o = Scene.World[i];
    if (!WorldObjectSelected[i] || !o) continue;
    selected++;
    vertices += o->nVertices > 0 ? o->nVertices : 0;
    faces += o->nFaces > 0 ? o->nFaces : 0;
  }
  if (Scene.nbWorld - selected + 1 > SCENE_OBJECTS) {
    POK_ENDWAIT();
    return InformationMessage("Number of -World Objects- is overpassed.");
  }
  // At least one record of each, so that an empty selection still makes its
  // (empty) object.
  if (vertices < 1) vertices = 1;
  if (faces < 1) faces = 1;
  GT = vertices <= 0x7fffffff && faces <= 0x7fffffff ? NewGenerator((int)vertices, (int)faces) : nullptr;
  if (!GT) {
    POK_ENDWAIT();
    return NothingToDo();
  }
  GT->nVertices = GT->nFaces = 0;
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS;) {
    CObject3D* o = Scene.World[i];
    if (!WorldObjectSelected[i]) {
      i++;
      continue;
    }
    if (o) {
      o->Calculate();
      if (o->Status != 0) o->InverseOrientation();
      GT->AddCalc(o);
      DeleteObject(o);
    }
    Scene.World[i] = nullptr;
    WorldObjectSelected[i] = 0;
    Scene.nbWorld--;
    const int last = Scene.nbWorld;
    if (last > i) {
      Scene.World[i] = Scene.World[last];
      WorldObjectSelected[i] = WorldObjectSelected[last];
      Scene.World[last] = nullptr;
      WorldObjectSelected[last] = 0;
    }
  }
  TOGGLE_SELECTION = 0;
  BIDULE_SELECTED = 0;
  SendMessage(1, 12, 40179, 1);
  SELECT_OBJECT = PREVIOUS_CLICK = SELECTION = ENTERMOVING = 0;
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; i++) {
    WorldObjectSelected[i] = 0;
    if (Scene.World[i]) Scene.World[i]->Modified = 1;
  }
  if (Scene.Focus >= Scene.nbWorld) Scene.Focus = Scene.nbWorld - 1;
  if (Scene.FocusOld >= Scene.nbWorld) Scene.FocusOld = Scene.nbWorld - 1;
  CObject3D* merged = GT->pResObjet();
  DeleteGenerator(GT);
  GT = nullptr;
  if (!merged) {
    POK_ENDWAIT();
    return NothingToDo();
  }
  merged->SetRefTexture();
  const CVector centre = merged->BoundingCenter();
  merged->BoundingCentered();
  merged->Coo = centre;
  merged->Status = 0;
  merged->Layer = Scene.CurrentGroup;
  Scene.World[Scene.nbWorld] = merged;
  Scene.FocusOld = Scene.Focus;
  Scene.Focus = Scene.nbWorld;
  Scene.CamZoom = 10.0f;
  Scene.nbWorld++;
  POK_ENDWAIT();
  return COMMON_END;
}

// The selected world objects on a square grid in the ground plane, spaced by
// one and a half times the largest planar radius among them.
int ArrangeOnGrid(int) {
  if (!TOGGLE_SELECTION || Scene.nbWorld <= 0 || TOGGLE_ADDED) return NothingToDo();
  int n = 0;
  float r = 0.0f;
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; i++) {
    if (!WorldObjectSelected[i] || !Scene.World[i]) continue;
    n++;
    const float ri = Scene.World[i]->CalculatePlanarRadius();
    if (ri > r) r = ri;
  }
  const int c = (int)sqrt((double)n);
  if (c <= 0) return COMMON_END;
  const float s = 1.5f * r;
  const int h = c / 2;
  int k = 0;
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; i++) {
    if (!WorldObjectSelected[i] || !Scene.World[i]) continue;
    Scene.World[i]->Coo.Init((float)(k / c - h) * s, 0.0f, (float)(k % c - h) * s);
    k++;
  }
  return COMMON_END;
}

int MirrorVMapping(int) {
  const int count = ActiveCount();
  if (count <= 0) return NothingToDo();
  CObject3D** table = ActiveTable();
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < count && i < SCENE_OBJECTS; i++) {
      if (!WorldObjectSelected[i] || !table[i]) continue;
      table[i]->InvertYMap();
      table[i]->Modified = 1;
    }
    return COMMON_END;
  }
  const int n = Scene.Focus;
  if (n < 0 || n >= count || n >= SCENE_OBJECTS || !table[n]) return COMMON_END;
  // Giving the selected faces vertices of their own comes with the mapping tools.
  if (TabKeys[KEY_LEFT_SHIFT]) return NothingToDo();
  table[n]->InvertYMap();
  table[n]->Modified = 1;
  return COMMON_END;
}

// Separating an object's texture parts comes with the texture tools.
int SeparateTextureParts(int) {
  if (TOGGLE_SELECTION) return NothingToDo();
  const int n = Scene.Focus;
  if (n < 0 || n >= ActiveCount() || n >= SCENE_OBJECTS || !ActiveTable()[n]) return COMMON_END;
  return NothingToDo();
}

int FlipDisplacement(int) {
  Scene.Displacement = Scene.Displacement ? 0 : 1;
  Scene.ReloadBumpMaps();
  return COMMON_END;
}

int GhostToggle(int) {
  CommandTooltip("GHOST TOGGLE");
  GHOST_MANIA = GHOST_MANIA ? 0 : 1;
  return COMMON_END;
}

int AdvisesOff(int) {
  LEVELEDIT_MORE_ADVISES = 0;
  return COMMON_END;
}

int MovieExportFormat(int) {
  if (Scene.nbWorld <= 0 && Scene.nbAdded <= 0) return NothingToDo();
  export_file_format = MOVIE_EXPORT_FORMAT;
  return COMMON_END;
}

int ImportBank(int id) {
  BANK_OBJ_NUMBER = id - 40172;
  ImporterBankC();
  return COMMON_END;
}

int ImportModel(int) {
  if (Scene.SuperRendu) return InformationMessage("You can not import meshes in this render mode.");
  ImporterC();
  return COMMON_END;
}

int CompileMetaballs(int) {
  FreeUndo();
  InitUndo();
  MetaC();
  return COMMON_END;
}

int DeferredWithoutStep(int id) {
  command_act = id == 340 ? 44 : id == 595 ? 37 : 35;
  return COMMON_END;
}

void EditingModesOff() {
  Scene.FaceCreationMode = Scene.VertexTagsMode = Scene.FacesMode = 0;
  Scene.SuperRendu = 0;
}

// The scene rebuilt from the edit log, on the scene's textures and lights. The lines are those of the log when the
// replay starts (after its compaction); the lines that replayed commands log
// go to a log of their own that is dropped, so the replay always ends and
// leaves the log as it found it.
int ReplayEditLog(int) {
  if (nScriptEdit_Log <= 0) return NothingToDo();
  SCENE_CALCULATED = 0;
  // The objects go; the texture slots, the lights and the added objects'
  // physics shapes stay: the log's objects use the textures (no logged line
  // brings back a texture loaded or made in the editor), a light line sets its
  // light again and a conversion its shape.
  const int cleanTextures = Scene.CleanTextures, cleanLights = Scene.CleanLights;
  std::vector<unsigned char> shapes(Scene.AddedProps, Scene.AddedProps + SCENE_OBJECTS);
  Scene.CleanTextures = Scene.CleanLights = 0;
  Scene.ResetWorldObjectsAndTextures();
  Scene.CleanTextures = cleanTextures;
  Scene.CleanLights = cleanLights;
  memcpy(Scene.AddedProps, shapes.data(), shapes.size());
  Scene.Focus = Scene.FocusOld = -1;
  lastWO = lastsWO = -1;
  // The log starts from a new scene's modes: the world table, one current
  // object, no object flagged.
  TOGGLE_ADDED = TOGGLE_SELECTION = 0;
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  script_clean();
  EditingModesOff();
  std::vector<std::string> lines;
  lines.reserve((size_t)nScriptEdit_Log);
  for (int i = 0; i < nScriptEdit_Log; i++) lines.push_back(ScriptEdit_Log[i] ? ScriptEdit_Log[i] : "");
  ScriptEditLogBlock kept = {};
  ScriptEditLogSave(&kept);
  for (size_t i = 0; i < lines.size(); i++) {
    posScriptEdit_Log = (int)i;
    script_command_guarded(lines[i].c_str(), &Scene);
  }
  ScriptEditLogLoad(&kept);
  posScriptEdit_Log = 0;
  EditingModesOff();
  TOGGLE_SHOWTEXTURES_DRAW = 1;
  return COMMON_END;
}

}  // namespace

void RegisterSceneWideCommands() {
  AddCommand(233, NameByIndex);
  AddCommand(234, ResetCurrent);
  AddCommand(235, ResetTable);
  AddCommand(303, AllExterior);
  AddCommand(359, ClearTags);
  AddCommand(514, MergeSelected);
  AddCommand(15640, ArrangeOnGrid);
  AddCommand(57172, MirrorVMapping);
  AddCommand(15840, SeparateTextureParts);
  AddCommand(40182, FlipDisplacement);
  AddCommand(40209, GhostToggle);
  AddCommand(555, AdvisesOff);
  AddCommand(581, MovieExportFormat);
  AddCommands(40172, 40175, ImportBank);
  AddCommand(650, ImportModel);
  AddCommand(663, ImportModel);
  AddCommand(346, CompileMetaballs);
  AddCommand(340, DeferredWithoutStep);
  AddCommand(595, DeferredWithoutStep);
  AddCommand(635, DeferredWithoutStep);
  AddCommand(40213, ReplayEditLog);
}
