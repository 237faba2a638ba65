// The script commands: the scene-script editor's toggle and compile, the
// templates (each compiles and leaves the editor without undo steps), the
// snippets (each pasted into a fixed script still compiles), the selection
// context, the generation script of the edit log and the shader openers.
#include <stdlib.h>
#include <unistd.h>

#include "editor/state/extra_scripts.h"
#include "editor/dialogs/commandbridges.h"
#include "editor/state/folders.h"
#include "editor/state/interface.h"
#include "scripts_fixture.h"
#include "temp_dir.h"

namespace scripts_test {
namespace {

const char kFixedScript[] = "void OPEN()\n{\n}\n\nvoid LOOP()\n{\n}\n\nvoid CLOSE()\n{\n}\n";

// The editor on the fixed script, the cursor at the start of OPEN()'s body.
void EditFixedScript() {
  TextEditor.setText(kFixedScript);
  TextEditor.cursorOffset = (int)(strstr(TextEditor.getText(), "{\n") - TextEditor.getText()) + 2;
  TextEditor.formatText();
}

using ScriptCommands = CommandTest;

TEST_F(ScriptCommands, EditTwiceOpensTheScriptThenCompilesIt) {
  snprintf(Text_script_anim, sizeof Text_script_anim, "%s", kFixedScript);
  Run(453);
  EXPECT_EQ(edscript, 1);
  EXPECT_EQ(ALPHA_COUNTER_TEXTEDITOR, (int)NUM_ALPHA_COUNTER_TEXTEDITOR);
  EXPECT_STREQ(TextEditor.getText(), kFixedScript);
  EXPECT_EQ(Message(), "");
  TextEditor.cursorOffset = 0;
  TextEditor.Paste("int edited = 1;\n");
  Run(453);
  EXPECT_EQ(edscript, 0);
  EXPECT_EQ(ALPHA_COUNTER_TEXTEDITOR, -(int)NUM_ALPHA_COUNTER_TEXTEDITOR);
  EXPECT_EQ(Message(), "Animation Script has been compiled.");
  EXPECT_EQ(std::string(Text_script_anim), std::string("int edited = 1;\n") + kFixedScript);
  EXPECT_EQ(init_anim_prog, 1);
}

TEST_F(ScriptCommands, CompileAndDebugReportWhatTheyFound) {
  snprintf(Text_script_anim, sizeof Text_script_anim, "%s", kFixedScript);
  Run(616);
  EXPECT_EQ(Message(), "Animation Script has been compiled.");
  // A script that does not compile never gets the success sentence.
  snprintf(Text_script_anim, sizeof Text_script_anim, "void LOOP()\n{\nno_such_function(1);\n}\n");
  Run(616);
  EXPECT_EQ(Message(), "Errors found in script...Cannot compile !");
  ANIM = 1;
  Run(601);
  EXPECT_EQ(Message(), "You can not access to this function when animation is playing.");
  ANIM = 0;
  snprintf(Text_script_anim, sizeof Text_script_anim, "%s", kFixedScript);
  Run(601);
  EXPECT_EQ(Message(), "No error found.");
}

TEST_F(ScriptCommands, EachTemplateReplacesTheScriptCompilesAndLeavesNoEditorUndo) {
  for (int id : {15101, 15102, 15103, 15104, 15105, 15106, 15107, 15108, 16367, 16368, 16423}) {
    SCOPED_TRACE(id);
    snprintf(Text_script_anim, sizeof Text_script_anim, "%s", kFixedScript);
    EditFixedScript();
    TextEditor.Paste("int unsaved = 1;\n");  // an edit the template drops
    ASSERT_GT(TextEditor.undoOffsets[0].Count(), 0);
    const int records = nb_Undo;
    str_Attention[0] = 0;
    Run(id);
    EXPECT_EQ(TextEditor.undoOffsets[0].Count(), 0);
    EXPECT_EQ(strstr(Text_script_anim, "unsaved"), nullptr);
    EXPECT_NE(strstr(Text_script_anim, "void OPEN()"), nullptr);
    EXPECT_STREQ(TextEditor.getText(), Text_script_anim);
    EXPECT_EQ(Message(), "Animation Script has been compiled.") << CompileErrors(Text_script_anim.data());
    EXPECT_EQ(init_anim_prog, 1);
    EXPECT_EQ(nb_Undo, records);  // no undo record of the command's own
  }
}

TEST_F(ScriptCommands, TheShaderToyTemplatesShaderCompiles) {
  Run(15103);
  const std::string shader = DeclaredString(Text_script_anim.data(), "char *shadertoy = ");
  ASSERT_EQ(shader.find("[VERTEXFORMAT]\n"), 0u) << Text_script_anim;
  EXPECT_EQ(Compiled(shader), "No error !") << shader;
}

TEST_F(ScriptCommands, EachSnippetPastedIntoAFixedScriptCompiles) {
  const int ids[] = {15304, 15305, 15306, 15307, 15308, 15309, 15310, 15323, 15324, 15311, 15312, 15313,
                     15325, 15326, 15327, 15328, 15329, 15330, 15515, 15516, 15517, 15518, 15505, 15506,
                     15507, 15508, 15762, 15763, 15764, 15765, 16283, 16284, 16285, 16286, 16439, 16440, 16441};
  for (int id : ids) {
    SCOPED_TRACE(id);
    EditFixedScript();
    Run(id);
    const std::string text = TextEditor.getText();
    EXPECT_GT(text.size(), sizeof kFixedScript - 1);
    EXPECT_EQ(text.find("void OPEN()\n{\n"), 0u);  // pasted inside OPEN()'s body
    EXPECT_EQ(CompileErrors(text), "") << text;
  }
}

TEST_F(ScriptCommands, SelectionContextAppendsTheSelectedWorldIndices) {
  struct Case {
    const char* before;  // the added object's script, null for none
    std::vector<int> selected;
    const char* after;
  };
  const Case cases[] = {
      {nullptr, {}, "INIT : CONTEXT ()\r\n"},
      {nullptr, {0, 2}, "INIT : CONTEXT (0 2)\r\n"},
      {"A", {1}, "A\r\nINIT : CONTEXT (1)\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    Reset();
    for (int i = 0; i < 3; i++) AddWorld(Box("W", 1));
    CObject3D* added = Box("A", 1);
    if (c.before) added->AnimString = strdup(c.before);
    AddAdded(added);
    for (int i : c.selected) WorldObjectSelected[i] = 1;
    TOGGLE_ADDED = 1;
    Scene.Focus = 0;
    Run(354);
    ASSERT_NE(added->AnimString, nullptr);
    EXPECT_STREQ(added->AnimString, c.after);
  }
  // In world mode the command ends quietly.
  TOGGLE_ADDED = 0;
  Scene.Focus = 0;
  Run(354);
  EXPECT_STREQ(Scene.Added[0]->AnimString, "A\r\nINIT : CONTEXT (1)\r\n");
}

TEST_F(ScriptCommands, GenerationScriptHoldsEveryLogLineWhateverItsSize) {
  Run(40002);
  ASSERT_NE(Text_script, nullptr);
  EXPECT_STREQ(Text_script, "");
  ASSERT_EQ(Dialogs(), std::vector<std::string>{"ScriptEditC"});
  ScriptEditLogAdd("ADD CUBE 1.000 1.000 1.000");
  ScriptEditLogAdd("SELECTED 0");
  Run(40002);
  EXPECT_STREQ(Text_script, "ADD CUBE 1.000 1.000 1.000\r\nSELECTED 0\r\n");
  // A log past the dialog's 1 MB is kept whole.
  ScriptEditLogReset();
  const std::string line(1000, 'x');
  std::string expected;
  for (int i = 0; i < 1200; i++) {
    ScriptEditLogAdd(line.c_str());
    expected += line + "\r\n";
  }
  Run(40002);
  EXPECT_EQ(strlen(Text_script), expected.size());
  EXPECT_EQ(std::string(Text_script), expected);
}

TEST_F(ScriptCommands, ShaderOpenersOpenTheNewShaderFileOrWaitForTheBrowser) {
  TempDir dir;
  // The shader browser closes without a choice: nothing is opened.
  ShaderEditor.setText("kept");
  Run(705);
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"LoadSHADERSC"});
  EXPECT_STREQ(ShaderEditor.getText(), "kept");
  snprintf(current_path, sizeof current_path, "%s", dir.path.c_str());
  WriteBytes(dir.File("shader.shd"), {'a', '\n', 'b'});
  Run(15850);
  EXPECT_EQ(std::string(filename_shader), dir.File("shader.shd"));
  EXPECT_STREQ(ShaderEditor.getText(), "a\nb");
  current_path[0] = 0;
}

TEST_F(ScriptCommands, DialogOpenersThatWaitForTheirSubsystems) {
  struct Case {
    int id;
    const char* dialog;  // null: the nothing-to-do message instead
  };
  const Case cases[] = {{451, "CommentC"}, {492, "ListMeshesC"}, {523, "GeneralViewC"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    DialogCallsClear();
    str_Attention[0] = 0;
    Run(c.id);
    if (c.dialog) {
      EXPECT_EQ(Dialogs(), std::vector<std::string>{c.dialog});
      EXPECT_EQ(Message(), "");
    } else {
      EXPECT_TRUE(Dialogs().empty());
      EXPECT_EQ(Message(), kNothing);
    }
  }
}

// A scene without a file name writes its reports under the fallback names of
// the working folder; the third command also makes the release folder.
TEST_F(ScriptCommands, TheReportsAreWrittenUnderTheirFallbackNames) {
  TempDir dir;
  char kept[4096];
  ASSERT_NE(getcwd(kept, sizeof kept), nullptr);
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  current_path[0] = 0;
  QEL_FILENAME[0] = 0;
  const struct {
    int id;
    const char* file;
  } cases[] = {{15841, "scene_infos.txt"}, {16492, "includes_infos.txt"}, {16493, "Release"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    str_Attention[0] = 0;
    Run(c.id);
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(access(c.file, F_OK), 0);
  }
  EXPECT_EQ(access("Release/includes_infos.txt", F_OK), -1);
  EXPECT_EQ(system("rm -rf Release scene_infos.txt includes_infos.txt"), 0);
  ASSERT_EQ(chdir(kept), 0);
}

}  // namespace
}  // namespace scripts_test
