// The editors' commands: scene values pasted as text, structured snippets whose
// parts go to the ends of OPEN(), LOOP() and CLOSE(), the clipboard shaders,
// Open File with its plain-name rule, and Save Shader's CR LF file.
#include <sys/stat.h>

#include "editor/state/interface.h"
#include "editor/text/clipboard.h"
#include "scripts_fixture.h"
#include "temp_dir.h"

extern std::string TestClipboard;

namespace scripts_test {
namespace {

const char kOpenLoop[] = "void OPEN()\n{\n}\n\nvoid LOOP()\n{\n}\n\nvoid CLOSE()\n{\n}\n";

using PasteCommands = CommandTest;

TEST_F(PasteCommands, ValuesArePastedAtTheCursor) {
  CObject3D* box = Box("Box", 1);
  box->Coo.Init(1, 2, 3);
  box->Rot.Init(0, 90, 0);
  AddWorld(box);
  CObject3D* added = Box("Lamp", 1);
  added->AnimString = strdup("DRAW AFTER");
  AddAdded(added);
  Scene.Focus = 0;
  Scene.CamXDep = 1024;
  Scene.CamYDep = 5120;
  Scene.CamZoom = 7.5f;
  Scene.DayLightVector.Init(0.5f, -1, 0.25f);
  Scene.DayLightColor.Init(1, 0.5f, 0);
  Scene.Ambient.Init(0.1f, 0.2f, 0.3f);
  Scene.AmbientSecond.Init(0.4f, 0.5f, 0.6f);
  struct Case {
    int id;
    int added;  // TOGGLE_ADDED
    const char* text;
  };
  const Case cases[] = {
      {15703, 0, "90.00,90.00,7.50"},      {15581, 0, "0.50,-1.00,0.25"},  {15582, 0, "1.00,0.50,0.00"},
      {15813, 0, "0.10,0.20,0.30"},        {15814, 0, "0.40,0.50,0.60"},   {15704, 0, "1.00,2.00,3.00"},
      {15705, 0, "0.00,90.00,0.00"},       {15847, 0, "\"Box\""},          {15847, 1, "\"Lamp\""},
      {15848, 1, "DRAW AFTER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TOGGLE_ADDED = c.added;
    TextEditor.setText("");
    Run(c.id);
    EXPECT_STREQ(TextEditor.getText(), c.text);
  }
}

TEST_F(PasteCommands, ValuesWithoutTheirObjectOrLightPasteNothing) {
  AddWorld(Box("Box", 1));
  struct Case {
    int id;
    int added, selection, focus, lights;
  };
  const Case cases[] = {
      {15704, 0, 1, 0, 0},   // multiple selection
      {15705, 0, 0, 1, 0},   // index past the table
      {15847, 1, 0, 0, 0},   // empty added table
      {15848, 0, 0, 0, 0},   // world mode
      {15815, 0, 0, 0, 0},   // not in light mode
      {15815, 0, 0, 0, 1},   // light mode, the light is not in the renderer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TOGGLE_ADDED = c.added;
    TOGGLE_SELECTION = c.selection;
    Scene.Focus = c.focus;
    TOGGLE_AMPOULES = c.lights;
    SelectedLight = c.lights ? RENDER_LIGHTS : -1;
    TextEditor.setText("kept");
    str_Attention[0] = 0;
    Run(c.id);
    EXPECT_STREQ(TextEditor.getText(), "kept");
    EXPECT_EQ(Message(), kNothing);
  }
  // An added object without a script has nothing to paste either.
  AddAdded(Box("Plain", 1));
  TOGGLE_ADDED = 1;
  TOGGLE_SELECTION = 0;
  Scene.Focus = 0;
  str_Attention[0] = 0;
  Run(15848);
  EXPECT_EQ(Message(), kNothing);
}

TEST_F(PasteCommands, PhysicsGoesToTheEndsOfOpenAndLoopOrOnlyIntoOpen) {
  TextEditor.setText(kOpenLoop);
  Run(15302);
  std::string text = TextEditor.getText();
  const size_t open = text.find("void OPEN()"), loop = text.find("void LOOP()"), close = text.find("void CLOSE()");
  const size_t setup = text.find("createEnvPhysicParams"), step = text.find("calculateEnvPhysic(0,TIME_DT);");
  ASSERT_NE(setup, std::string::npos);
  ASSERT_NE(step, std::string::npos);
  EXPECT_TRUE(open < setup && setup < loop) << text;
  EXPECT_TRUE(loop < step && step < close) << text;
  EXPECT_EQ(text.compare(step, 32, "calculateEnvPhysic(0,TIME_DT);\n}"), 0) << text;  // at the end of LOOP()
  EXPECT_EQ(CompileErrors(text), "") << text;
  TextEditor.setText("void OPEN()\n{\n}\n");
  Run(15302);
  text = TextEditor.getText();
  EXPECT_NE(text.find("createEnvPhysicParams"), std::string::npos);
  EXPECT_EQ(text.find("calculateEnvPhysic(0,TIME_DT)"), std::string::npos);
}

TEST_F(PasteCommands, DynamicLightsIsWrappedInItsFunctionsSectionAfterOpen) {
  TextEditor.setText(kOpenLoop);
  TextEditor.cursorOffset = 0;
  Run(15303);
  const std::string text = TextEditor.getText();
  const size_t section = text.find("\n#section DYNAMIC LIGHTS FUNCS\n");
  ASSERT_NE(section, std::string::npos) << text;
  EXPECT_EQ(section, text.find("}\n") + 2) << text;  // right after OPEN()'s body
  EXPECT_LT(text.find("int flickerDynamicLights()"), text.find("void LOOP()"));
  EXPECT_NE(text.find("#end\n", section), std::string::npos);
  EXPECT_EQ(text.find("#section DYNAMIC LIGHTS\n"), std::string::npos);  // nothing at the cursor
  EXPECT_EQ(CompileErrors(text), "") << text;
}

TEST_F(PasteCommands, EachSnippetPastedIntoAFixedScriptCompiles) {
  const int ids[] = {15300, 15301, 15302, 15303, 15314, 15315, 15316, 15633, 15634, 15635, 15700,
                     15701, 15702, 15719, 16083, 16239, 16421, 15730, 15731, 16213, 16422, 16438};
  for (int id : ids) {
    SCOPED_TRACE(id);
    TextEditor.setText(kOpenLoop);
    // Cursor parts go inside OPEN()'s body, except a function of their own.
    TextEditor.cursorOffset = id == 16213 ? (int)strlen(kOpenLoop) : (int)strlen("void OPEN()\n{\n");
    TextEditor.formatText();
    Run(id);
    const std::string text = TextEditor.getText();
    EXPECT_GT(text.size(), sizeof kOpenLoop - 1);
    EXPECT_EQ(CompileErrors(text), "") << text;
  }
}

TEST_F(PasteCommands, SnippetShadersCompile) {
  const struct {
    int id;
    const char* name;
  } cases[] = {{15635, "shader_dof"}, {15719, "shader_water"}, {16083, "shader_gamma"}, {16421, "shader_highlight"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    TextEditor.setText(kOpenLoop);
    Run(c.id);
    const std::string shader = DeclaredString(TextEditor.getText(), std::string("char *") + c.name + " = ");
    ASSERT_NE(shader.find("[VERTEXFORMAT]\n"), std::string::npos) << TextEditor.getText();
    EXPECT_EQ(Compiled(shader), "No error !") << shader;
  }
}

TEST_F(PasteCommands, ClipboardShadersEndTheirLinesWithCrLfAndCompile) {
  for (int id : {15728, 16476, 16477}) {
    SCOPED_TRACE(id);
    TestClipboard.clear();
    Run(id);
    EXPECT_EQ(TestClipboard.find("char *script_quads"), 0u) << TestClipboard;
    EXPECT_NE(TestClipboard.find("[SHADER]"), std::string::npos);
    for (size_t i = TestClipboard.find('\n'); i != std::string::npos; i = TestClipboard.find('\n', i + 1))
      ASSERT_EQ(TestClipboard[i - 1], '\r');
    std::string text;
    for (char ch : TestClipboard)
      if (ch != '\r') text += ch;
    const std::string shader = DeclaredString(text, "char *script_quads");
    EXPECT_EQ(Compiled(shader), "No error !") << shader;
  }
}

TEST_F(PasteCommands, SaveShaderWritesCrLfLinesWholeOrNotAtAll) {
  TempDir dir;
  snprintf(filename_shader, sizeof filename_shader, "%s", dir.File("two.shd").c_str());
  ShaderEditor.setText("line one\nline two");
  Run(15853);
  EXPECT_EQ(ReadText(dir.File("two.shd")), "line one\r\nline two");
  EXPECT_EQ(std::string(DebugEditor.getText()), "FILE: \"" + dir.File("two.shd") + "\"\nSaved...");
  // A text whose file passes 262,144 bytes is written whole.
  std::string big;
  for (int i = 0; i < 16000; i++) big += "abcdefghijklmn\n";
  ShaderEditor.setText(big.c_str());
  Run(15853);
  EXPECT_EQ(ReadText(dir.File("two.shd")).size(), big.size() + 16000);
  // A file that cannot be made: the message, and nothing is written.
  snprintf(filename_shader, sizeof filename_shader, "%s", dir.File("missing/x.shd").c_str());
  str_Attention[0] = 0;
  Run(15853);
  EXPECT_EQ(Message(), "Problem accessing file.");
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"two.shd"});
}

TEST_F(PasteCommands, GenerateOpensTheParametersDialogOnACopyOfThoseInForce) {
  PGActif = ParamGen{9, 1, 2, 3, 5, 1, 2, 0, 3};
  PGEdit = ParamGen{};
  Run(40098);
  EXPECT_EQ(PGEdit.num, 9);
  EXPECT_EQ(PGEdit.dq, 3);
  EXPECT_EQ(PGEdit.application, 2);
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"GeneratedC"});
  PGActif = PGDefault;
  PGEdit = PGDefault;
}

TEST_F(PasteCommands, OpenFileTakesOnlyPlainNames) {
  TempDir dir;
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir.path.c_str());
  snprintf(current_path, sizeof current_path, "%s", dir.path.c_str());
  const char stored[] = "stored shader";
  ASSERT_EQ(Scene.SavingInsideFile("inside.shd", stored, (int)strlen(stored)), 1);
  for (const char* word : {"", "../inside.shd", "sub/inside.shd", "sub\\inside.shd", ".."}) {
    SCOPED_TRACE(word);
    snprintf(TextEditor.pickedWord, sizeof TextEditor.pickedWord, "%s", word);
    str_Attention[0] = 0;
    Run(58001);
    EXPECT_EQ(Message(), kNothing);
    EXPECT_TRUE(dir.Files().empty());
  }
  snprintf(TextEditor.pickedWord, sizeof TextEditor.pickedWord, "inside.shd");
  Run(58001);
  EXPECT_EQ(ReadText(dir.File("inside.shd")), stored);
  QELFile* f = Scene.LoadingInsideFile("inside.shd");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->linked, 1);
  EXPECT_EQ(std::string(f->path), dir.File("inside.shd"));
  EXPECT_NE(f->time[0], 0);
  EXPECT_STREQ(ShaderEditor.getText(), stored);
  ExecutablePath[0] = current_path[0] = 0;
}

}  // namespace
}  // namespace scripts_test
