// Set-up of the script and scene-wide command tests on the shared one: the
// script table, the compiled scripts, the script and shader editors and the
// script messages back at rest, and no current object.
#pragma once

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "command_fixture.h"
#include "editor/commands/commands.h"
#include "editor/commands/dispatcher.h"
#include "editor/state/editlog.h"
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
#include "render/api.h"
#include "render/shaderhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "script/registry.h"
#include "script/scriptlog.h"
#include "shader/vertexprogram.h"
#include "recording_render.h"

namespace scripts_test {

inline const TranslationVars* NamesTable() { return TranslateNames; }

class CommandTest : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    Reset();
    TranslateTableHook = NamesTable;
  }
  void TearDown() override {
    Reset();
    TranslateTableHook = nullptr;
    CommandFixture::TearDown();
  }
  static void Reset() {
    ReleaseScriptPrograms();
    CommandFixture::Reset();
    Scene.Focus = Scene.FocusOld = -1;
    Text_script_anim[0] = 0;
    TextEditor.messages.Free();
    TextEditor.setText("");
    TextEditor.clearUndo();
    TextEditor.pickedWord[0] = 0;
    edscript = 0;
    CleanDebug();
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
  void SetUp() override { OpenRecordingRender(640, 480); }
  void TearDown() override { CloseRecordingRender(); }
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
