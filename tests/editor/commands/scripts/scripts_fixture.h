// Shared set-up of the script and scene-wide command tests: the editor scene
// emptied, the modes, the undo ring, the edit log, the dialog queue and the
// script editors back at rest around each test; commands run as the frame
// runs them (the snapshot and edit-log line, then the body); small objects.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "../../../render/interface_fixture.h"  // Required for: FreeBuiltins()
#include "editor/commands/commands.h"
#include "editor/commands/dispatcher.h"
#include "editor/core/undo/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/dialogs/bridges.h"
#include "editor/state/hooks_tabs.h"
#include "editor/state/messages.h"
#include "editor/state/modes.h"
#include "editor/tabs/scriptedit.h"
#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "editor/text/editshd.h"
#include "editor/text/shaderhost.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/shaderhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "script/registry.h"
#include "script/scriptlog.h"
#include "shader/vertexprogram.h"

namespace scripts_test {

// A cube of side s named `name`.
inline CObject3D* MakeCube(const char* name, float s) {
  CObject3D* o = new CObject3D;
  o->Cube(s, s, s);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  return o;
}

inline const TranslationVars* NamesTable() { return TranslateNames; }

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    TranslateTableHook = NamesTable;
  }
  void TearDown() override {
    Reset();
    TranslateTableHook = nullptr;
  }
  static void Reset() {
    ReleaseScriptPrograms();
    ResetUndoAndEditLog();
    Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
    Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
    Scene.Renderer = nullptr;
    Scene.Clean();
    Scene.Focus = Scene.FocusOld = -1;
    Scene.SuperRendu = 0;
    Scene.FacesMode = Scene.VertexTagsMode = Scene.FaceCreationMode = 0;
    TOGGLE_ADDED = TOGGLE_SELECTION = TOGGLE_TEMPNOADDED = TOGGLE_AMPOULES = 0;
    SelectedLight = -1;
    ANIM = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    memset(TabKeys, 0, sizeof TabKeys);
    DialogAnswersClear();
    DialogCallsClear();
    Text_script_anim[0] = 0;
    TextEditor.messages.Free();
    TextEditor.setText("");
    TextEditor.clearUndo();
    TextEditor.pickedWord[0] = 0;
    edscript = 0;
    CleanDebug();
    str_Attention[0] = 0;
  }

  // The frame's steps around a body: the re-entry guard, the snapshot and the
  // edit-log line, the body, the guard cleared.
  static int Run(int id) {
    recurs = 1;
    backup_undo(id, 0);
    CommandBody body = FindCommand(id);
    const int end = body ? body(id) : COMMON_END;
    recurs = 0;
    return end;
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
  // The last message shown (information window or tab message), "" when none.
  static std::string Message() { return str_Attention; }
  // The names of the dialog bridges called since the test began.
  static std::vector<std::string> Dialogs() {
    std::vector<std::string> names;
    for (int i = 0; i < DialogCallsKept(); i++) names.push_back(DialogCallAt(i)->bridge);
    return names;
  }
  // Compiles a script text as the scene script is compiled; "" when it compiled,
  // else the first message.
  static std::string CompileErrors(const std::string& text) {
    Program* p = CompileAndVerifyErrorsScript(text.c_str());
    std::string errors;
    if (!p) errors = list_debug_strings.First ? list_debug_strings.First->data : "not compiled";
    FreeScriptProgram(p);
    CleanDebug();
    return errors;
  }
};

// The shader compiler behind the shader editor's compile check, on the recording back end.
class CompilerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    DuzodInstallRecording();
    ShaderInstallCompiler();
    FreeBuiltins();
    TheClass3DAPI = nullptr;
    Render.InitVideoWindowed(640, 480, 0);
  }
  void TearDown() override {
    Render.FreeVideo();
    FreeBuiltins();
    ShaderInstall(nullptr);
    DuzodUninstallRecording();
  }
};
inline ::testing::Environment* const compilerEnvironment = ::testing::AddGlobalTestEnvironment(new CompilerEnvironment);

// The text of the script string declared in `script` at `name`: its quoted
// pieces joined, the escaped line feeds, quotes and backslashes read back.
inline std::string DeclaredString(const std::string& script, const std::string& name) {
  std::string text;
  size_t i = script.find(name);
  if (i == std::string::npos) return text;
  const size_t last = script.find("\";", i);  // the closing quote of the last piece
  if (last == std::string::npos) return text;
  const size_t end = last + 1;
  bool inside = false;
  for (i = script.find('"', i); i < end; i++) {
    const char c = script[i];
    if (c == '"') {
      inside = !inside;
    } else if (inside && c == '\\') {
      const char e = script[++i];
      text += e == 'n' ? '\n' : e;
    } else if (inside) {
      text += c;
    }
  }
  return text;
}

// What the shader editor's compile says of the text.
inline std::string Compiled(const std::string& shader) {
  ShaderEditor.setText(shader.c_str());
  FnCompile();
  return DebugEditor.getText();
}

inline const char kNothing[] = "There is nothing to do with your selection.";

}  // namespace scripts_test
