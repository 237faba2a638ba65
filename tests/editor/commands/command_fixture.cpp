// The shared set-up of the command tests: the editor's command entry as the
// program installs it, the rest state of the scene and modes, and the helpers.
#include "command_fixture.h"

#include <stdio.h>
#include <string.h>

#include "editor/commands/commands.h"    // Required for: FindCommand()
#include "editor/commands/dispatcher.h"  // Required for: EditorSendMessage, recurs
#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/core/undo/undokinds.h"  // Required for: OldwmId
#include "editor/dialogs/bridges.h"
#include "editor/selection/deletion.h"
#include "editor/state/extra_drawing.h"  // Required for: LOCAL_CREATE_OBJECT, counter_scale_translation_rotation
#include "editor/state/extra_input.h"    // Required for: EDITION_ROTATE_FREE
#include "editor/state/extra_startup.h"  // Required for: TempNodesCount, TOGGLE_SHOWTEXTURES_DRAW
#include "editor/state/extra_undo.h"     // Required for: NB_SELECTED_VERTICES, CALC_METABALLS
#include "editor/state/hooks_undo.h"
#include "editor/state/messages.h"
#include "editor/state/modes.h"
#include "editor/state/queues.h"  // Required for: FLAG_NEWOBJECT
#include "editor/state/view.h"    // Required for: Decalage
#include "editor/text/editinput.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "platform/kit/log.h"
#include "platform/kit/window.h"  // Required for: kit::ToolTipText()
#include "scene/anim.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

void CommandHelpers::Run(int id) {
  SendMessage(0, 666, id, 0);
  EXPECT_EQ(recurs, 0) << "command " << id << " did not end";
}

void CommandHelpers::UndoStep() { Run(40086); }

CObject3D* Box(const char* name, float side, int kind) {
  CObject3D* o = new CObject3D;
  o->Cube(side, side, side);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  o->Status = kind;
  return o;
}

CObject3D* Mesh(const char* name, const std::vector<CVector>& points, const std::vector<std::vector<int>>& faces) {
  CObject3D* o = new CObject3D;
  o->Init(static_cast<int>(points.size()), static_cast<int>(faces.size()));
  for (size_t i = 0; i < points.size(); ++i) o->Vertices[i].Stok = points[i];
  for (size_t f = 0; f < faces.size(); ++f) o->Faces[f].Init(faces[f][0], faces[f][1], faces[f][2]);
  o->SetFaces();
  o->CalculateNormals(-1);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  return o;
}

std::vector<std::string> CommandHelpers::Log(int from) {
  std::vector<std::string> lines;
  for (int i = from < 0 ? 0 : from; i < nScriptEdit_Log; ++i)
    lines.push_back(ScriptEdit_Log[i] ? ScriptEdit_Log[i] : "");
  return lines;
}

std::string CommandHelpers::LastLog() {
  return nScriptEdit_Log > 0 && ScriptEdit_Log[nScriptEdit_Log - 1] ? ScriptEdit_Log[nScriptEdit_Log - 1] : "";
}

std::vector<std::string> CommandHelpers::Shown(const char* kind) {
  std::vector<std::string> out;
  const std::string prefix = std::string(kind) + " ";
  for (int i = 0; i < kit::LogCount(); i++) {
    const char* line = kit::LogLineAt(i);
    if (line && !strncmp(line, prefix.c_str(), prefix.size())) out.push_back(line + prefix.size());
  }
  return out;
}

std::string CommandHelpers::Last(const char* kind) {
  const std::vector<std::string> shown = Shown(kind);
  return shown.empty() ? "" : shown.back();
}

void CommandHelpers::ClearShown() { kit::ClearLog(); }

std::string CommandHelpers::Tooltip() { return kit::ToolTipText(); }

std::string CommandHelpers::Message() { return str_Attention; }

std::vector<std::string> CommandHelpers::Dialogs() {
  std::vector<std::string> names;
  for (int i = 0; i < DialogCallsKept(); ++i) names.push_back(DialogCallAt(i)->bridge);
  return names;
}

void CommandFixture::SetUp() {
  FindCommand(0);  // the command groups register before a test replaces a body
  memcpy(savedButtons, buttons, sizeof buttons);
  Reset();
  // As the program's entry installs them.
  SendMessageHook = EditorSendMessage;
  DeleteWorldSelectedHook = DeleteWorldSelected;
  DeleteAddedSelectedHook = DeleteAddedSelected;
  DeleteAmpoulesHook = DeleteAmpoules;
  DeleteVegetalHook = DeleteVegetal;
  thumbnailoption = 0;  // saved files do not depend on a view capture
}

void CommandFixture::TearDown() {
  Reset();
  memcpy(buttons, savedButtons, sizeof buttons);
  SendMessageHook = nullptr;
  DeleteWorldSelectedHook = DeleteAddedSelectedHook = DeleteAmpoulesHook = DeleteVegetalHook = nullptr;
}

void CommandFixture::Reset() {
  ResetUndoAndEditLog();
  Scene.Renderer = nullptr;
  EmptyScene();
  Scene.Focus = Scene.FocusOld = 0;
  Scene.CurrentGroup = 0;
  Scene.SuperRendu = 0;
  Scene.FacesMode = Scene.VertexTagsMode = Scene.FaceCreationMode = Scene.LightsMode = 0;
  memset(Scene.AddedProps, 0, sizeof Scene.AddedProps);
  memset(Scene.WorldAttribute, 0, sizeof Scene.WorldAttribute);
  TOGGLE_ADDED = TOGGLE_SELECTION = TOGGLE_TREEEDIT = TOGGLE_GREEN = TOGGLE_AMPOULES = TOGGLE_TEMPNOADDED = 0;
  TOGGLE_SELECTSHAPE = TOGGLE_SELECTPATHS = TOGGLE_POZADDED = TOGGLE_POZGREEN = 0;
  SELECTSHAPE = -1;
  SELECTION_ALPHA_QUADSELECT = -1;
  BIDULE_SELECTED = 0;
  VEGETAL_SELECTED = -1;
  SelectedLight = -1;
  GEOMETRY_BLENDING = GEOMETRY_TAPING = BENDTAP = 0;
  SPRAY_MANIA = MAPPEREDIT_MANIA = BRUSH_MANIA = SCULPT_MANIA = 0;
  EDITION_ROTATE_FREE = 0;
  ANIM = 0;
  Anim.nbFrames = 0;
  NB_SELECTED_VERTICES = SELECT_VERTICES_COUNT_UNLOAD = 0;
  CALC_METABALLS = 0;
  OldwmId = -666;
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  memset(TempNodesCount, 0, sizeof TempNodesCount);
  ClearEditInput();
  Decalage = LOCAL_CREATE_OBJECT = CVector{0, 0, 0};
  // What the command frame leaves behind it.
  SCENEMODULE = nullptr;
  recurs = 0;
  FUSIONMERGE_OPTION = 0;
  FLAG_NEWOBJECT = 0;
  counter_scale_translation_rotation = 0;
  WAIT_TOOLTIP = 0;
  TOGGLE_SHOWTEXTURES_DRAW = 0;
  memset(ELEMENT_LABELS, 0, sizeof ELEMENT_LABELS);
  command_act = -1;
  str_Attention[0] = 0;
  DialogAnswersClear();
  DialogCallsClear();
  kit::HideToolTip();
  kit::ClearLog();
}

std::vector<unsigned char> CommandFixture::Save(const char* name) {
  const std::string path = saves.File(name);
  EXPECT_TRUE(Scene.Save(path.c_str(), false, 0, false, 0)) << Scene.SaveErrorText;
  return ReadBytes(path);
}

void CommandFixture::ThreeBoxes() {
  const float sizes[3] = {1.0f, 2.0f, 0.5f};
  for (int i = 0; i < 3; ++i) {
    CObject3D* o = Box(i == 0 ? "floor" : i == 1 ? "wall" : "crate", sizes[i], 1);
    o->Coo.Init(3.0f * i, 0.25f, -1.0f);
    o->Rot.Init(0, 15.0f * i, 0);
    AddWorld(o);
  }
  Scene.Focus = 2;
  Scene.FocusOld = 1;
}

std::vector<std::string> CommandFixture::UndoAndAgain(int id, const std::function<void()>& afterUndo) {
  const std::vector<unsigned char> before = Save("before.qel");
  Run(id);
  const std::vector<unsigned char> after = Save("after.qel");
  EXPECT_NE(after, before);
  const std::vector<std::string> lines = Log();
  UndoStep();
  if (afterUndo) afterUndo();
  EXPECT_EQ(Save("undone.qel"), before);
  EXPECT_TRUE(Log().empty());
  Run(id);
  EXPECT_EQ(Save("again.qel"), after);
  EXPECT_EQ(Log(), lines);
  return lines;
}
