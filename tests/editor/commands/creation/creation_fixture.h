// Shared set-up of the creation and object-table command tests: the editor
// scene emptied and the modes, keys, generator parameters, banks, undo ring
// and edit log reset around each test; commands run the way the frame runs
// them (creation point, snapshot with its log line, creation, body); the
// undo as 40086 gives it; saved scenes read back as bytes.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "../../../support/temp_dir.h"
#include "editor/commands/commands.h"
#include "editor/commands/creation.h"
#include "editor/core/interface/dialogedits.h"
#include "editor/core/undo/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/core/undo/undokinds.h"
#include "editor/dialogs/bridges.h"
#include "editor/selection/deletion.h"
#include "editor/state/banks.h"
#include "editor/state/extra_creation.h"
#include "editor/state/extra_drawing.h"
#include "editor/state/extra_undo.h"
#include "editor/state/hooks_undo.h"
#include "editor/state/interface.h"
#include "editor/state/modes.h"
#include "editor/state/view.h"
#include "editor/text/editinput.h"
#include "mesh/object/object3d.h"
#include "platform/kit/log.h"
#include "render/api.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

class CommandTest : public ::testing::Test {
 protected:
  TempDir dir;

  void SetUp() override {
    Reset();
    DeleteWorldSelectedHook = DeleteWorldSelected;
    DeleteAddedSelectedHook = DeleteAddedSelected;
    DeleteAmpoulesHook = DeleteAmpoules;
    DeleteVegetalHook = DeleteVegetal;
    thumbnailoption = 0;
  }
  void TearDown() override {
    Reset();
    DeleteWorldSelectedHook = DeleteAddedSelectedHook = DeleteAmpoulesHook = DeleteVegetalHook = nullptr;
  }
  static void Reset() {
    ResetUndoAndEditLog();
    Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
    Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
    Scene.Renderer = nullptr;
    Scene.Clean();
    Scene.Focus = Scene.FocusOld = -1;
    Scene.CurrentGroup = 0;
    Scene.VertexTagsMode = 0;
    TOGGLE_ADDED = TOGGLE_SELECTION = TOGGLE_TREEEDIT = TOGGLE_GREEN = TOGGLE_AMPOULES = 0;
    TOGGLE_TEMPNOADDED = 0;
    BIDULE_SELECTED = 0;
    NB_SELECTED_VERTICES = 0;
    CALC_METABALLS = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    ClearEditInput();
    InitPG(&PGActif);
    InitPG(&PGEdit);
    Decalage = LOCAL_CREATE_OBJECT = CVector{0, 0, 0};
    snprintf(ObjectBaseName, sizeof ObjectBaseName, "%s", "OBJ");
    for (CObject3D*& b : Bank_Object) {
      DeleteObject(b);
      b = nullptr;
    }
    DeleteObject(ReplicateAdded);
    ReplicateAdded = nullptr;
    DeleteObject(obj_generated);
    obj_generated = nullptr;
    DialogAnswersClear();
    DialogCallsClear();
    kit::ClearLog();
  }

  // A command as the frame runs it: the creation point from Decalage, the
  // snapshot and its log line, the creation ids, then the body.
  static void Run(int id) {
    LOCAL_CREATE_OBJECT = CVector{(float)(int)(Decalage.x * 10.0f) * 0.1f, (float)(int)(Decalage.y * 10.0f) * 0.1f,
                                  (float)(int)(Decalage.z * 10.0f) * 0.1f};
    if (id != 40110 || !(TOGGLE_AMPOULES || TOGGLE_GREEN)) backup_undo(id, 0);
    if (CreateObjectWorldFunction(id, 0)) return;
    if (CommandBody body = FindCommand(id)) body(id);
  }
  // 40086: the snapshot closes the last command's lines, then the undo step.
  static void UndoStep() {
    backup_undo(40086, 0);
    execute_undo();
    marvelous_undo();
  }

  static CObject3D* Box(const char* name, float s, int kind) {
    CObject3D* o = new CObject3D;
    o->Cube(s, s, s);
    snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
    o->Status = kind;
    return o;
  }
  static int AddWorld(CObject3D* o) {
    Scene.World[Scene.nbWorld] = o;
    return Scene.nbWorld++;
  }
  static int AddAdded(CObject3D* o) {
    Scene.Added[Scene.nbAdded] = o;
    return Scene.nbAdded++;
  }
  static std::vector<std::string> Log() {
    std::vector<std::string> lines;
    for (int i = 0; i < nScriptEdit_Log; ++i) lines.push_back(ScriptEdit_Log[i] ? ScriptEdit_Log[i] : "");
    return lines;
  }
  static std::string LastLog() { return nScriptEdit_Log > 0 ? ScriptEdit_Log[nScriptEdit_Log - 1] : ""; }
  static std::string Last(const char* kind) {
    const char* line = kit::LastLogLine(kind);
    return line ? line : "";
  }
  std::vector<unsigned char> Save(const char* name) {
    const std::string path = dir.File(name);
    EXPECT_TRUE(Scene.Save(path.c_str(), false, 0, false, 0)) << Scene.SaveErrorText;
    return ReadBytes(path);
  }
};

// A shape built on the stack for comparison, its arrays freed at the end.
struct Scratch : CObject3D {
  ~Scratch() { Free(); }
};

// The corners of face f of o, as a winding to compare.
struct Winding {
  int a, b, c;
  bool operator==(const Winding& w) const { return a == w.a && b == w.b && c == w.c; }
};
inline Winding WindingOf(const CObject3D* o, int f) { return {o->Faces[f].v0, o->Faces[f].v1, o->Faces[f].v2}; }
