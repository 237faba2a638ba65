// The scene script in the editor: compiling with its messages and backup, the
// slots, and play running OPEN, LOOP and CLOSE through the editor's functions
// with the edited scene put back afterwards.
#include "play_fixture.h"

namespace tabs_test {
namespace {

TEST_F(SceneScript, ACompiledScriptBecomesTheSlotsProgramAndIsBackedUpUnwrapped) {
  const std::string text = Script("emit(1);", "emit(2);", "emit(3);");
  SetScript(text);
  EXPECT_TRUE(AnimScript(1));
  ASSERT_NE(AnimProg, nullptr);
  EXPECT_EQ(init_anim_prog, 1);
  EXPECT_EQ(AnimProgCheck[0], AnimProg);
  EXPECT_EQ(init_anim_prog_check[0], 1);
  int variables = -1, structures = -1, functions = -1;
  EXPECT_EQ(sscanf(SCRIPT_INFOS_MISC, "%d Variables, %d Structures and %d Functions", &variables, &structures,
                   &functions),
            3)
      << SCRIPT_INFOS_MISC;
  EXPECT_EQ(variables, AnimProg->nglobals);
  EXPECT_EQ(structures, AnimProg->nstructs);
  EXPECT_EQ(ReadFile(folder + "/bak/castle.qel.backup.script.txt"), text);
  EXPECT_EQ(list_debug_strings.First, nullptr);
}

TEST_F(SceneScript, AScriptThatDoesNotCompileGivesItsErrorInTheEditor) {
  SetScript(Script("", "nothing_of_that_name(1);", ""));
  TextEditor.setText(Text_script_anim);
  EXPECT_FALSE(AnimScript(1));
  EXPECT_EQ(AnimProg, nullptr);
  EXPECT_EQ(init_anim_prog, 0);
  ASSERT_NE(list_debug_strings.First, nullptr);
  const std::string message = list_debug_strings.First->data;
  EXPECT_EQ(message.find("In line "), 0u) << message;
  int line = -1;
  ASSERT_EQ(sscanf(message.c_str(), "In line %d", &line), 1);
  LogScriptErrors();
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(infos.back(), "Errors found in script...Cannot compile !");
  ASSERT_GE(TextEditor.messages.Count(), 1);
  const ScriptMessage& m = TextEditor.messages.First->data;
  EXPECT_EQ(std::string(m.text), message.substr(message.find(',') + 1));
  EXPECT_EQ(m.number, line);
  EXPECT_EQ(TextEditor.cursorLine, line);
  EXPECT_EQ(list_debug_strings.First, nullptr);
}

TEST_F(SceneScript, MessagesWithoutACommaAreNotListed) {
  TextEditor.setText("a\nb\nc\n");
  ActiveDebug(DEBUG_LIST);
  AddDebug00("first", "x");  // "In line 0, x -> [first]"
  char* bare = (char*)malloc(32);
  snprintf(bare, 32, "no comma here");
  list_debug_strings.Add(bare);
  ActiveDebug(DEBUG_OFF);
  LogScriptErrors();
  ASSERT_EQ(TextEditor.messages.Count(), 1);
  EXPECT_STREQ(TextEditor.messages.First->data.text, " x -> [first]");
  EXPECT_EQ(TextEditor.messages.First->data.number, 0);
}

TEST_F(SceneScript, DupScriptWrapsTheTextInBraces) {
  char out[16];
  DupScript(out, "a");
  EXPECT_STREQ(out, "{\na\n}\n");
  EXPECT_EQ(strlen(out), 6u);
}

TEST_F(SceneScript, AnEmptyTextKeepsTheProgramAndModeZeroDropsIt) {
  SetScript(Script("", "", ""));
  ASSERT_TRUE(AnimScript(1));
  Program* kept = AnimProg;
  Text_script_anim[0] = 0;
  EXPECT_TRUE(AnimScript(1));
  EXPECT_EQ(AnimProg, kept);
  EXPECT_EQ(init_anim_prog, 1);
  SetScript(Script("", "", ""));
  EXPECT_TRUE(AnimScript(0));
  EXPECT_EQ(AnimProg, nullptr);
  EXPECT_EQ(init_anim_prog, 0);
  EXPECT_STREQ(SCRIPT_INFOS_MISC, "...");
  EXPECT_EQ(AnimProgCheck[0], nullptr);
}

TEST_F(SceneScript, TheVRCallIsFoundAnywhereInTheText) {
  SetScript(Script("// setVRSingleEyeDraw is not called", "", ""));
  AnimScript(0);
  EXPECT_EQ(VR_AVAIABLE, 1);
  SetScript(Script("", "", ""));
  AnimScript(0);
  EXPECT_EQ(VR_AVAIABLE, 0);
}

TEST_F(SceneScript, SwitchingSlotsKeepsEachSlotsTextCursorAndProgram) {
  SetScript(Script("emit(0);", "", ""));
  TextEditor.setText(Text_script_anim);
  ASSERT_TRUE(AnimScript(1));
  Program* first = AnimProg;
  TextEditor.cursorLine = 2;
  TextEditor.cursorColumn = 1;
  PushTextEditor(0);
  PopTextEditor(2);
  EXPECT_EQ(SCRIPT_CHECK, 2);
  EXPECT_EQ(AnimProg, nullptr);
  EXPECT_STREQ(TextEditor.getText(), "");
  TextEditor.setText("// slot two");
  PushTextEditor(2);
  PopTextEditor(0);
  EXPECT_EQ(AnimProg, first);
  EXPECT_EQ(init_anim_prog, 1);
  EXPECT_EQ(TextEditor.cursorLine, 2);
  EXPECT_EQ(TextEditor.cursorColumn, 1);
  EXPECT_EQ(std::string(TextEditor.getText()).find("emit(0);"), std::string(TextEditor.getText()).find("emit"));
  EXPECT_STREQ(Text_script_anim_stack[2], "// slot two");
  PushTextEditor(7);  // no such slot
  PopTextEditor(-1);
  EXPECT_EQ(SCRIPT_CHECK, 0);
}

TEST_F(SceneScript, ClosingTheEditorCompilesUnlessPlaying) {
  TextEditor.setText(Script("", "", "").c_str());
  ANIM = 1;
  EditScriptAnimationClose();
  EXPECT_EQ(infos.back(), "You cannot compile script when running.");
  EXPECT_EQ(AnimProg, nullptr);
  ANIM = 0;
  EditScriptAnimationClose();
  EXPECT_EQ(infos.back(), "Animation Script has been compiled.");
  EXPECT_NE(AnimProg, nullptr);
  ASSERT_NE(Scene.ScriptTexts[0], nullptr);
  EXPECT_STREQ(Scene.ScriptTexts[0], TextEditor.getText());
  TextEditor.setText(Script("", "unknown_call();", "").c_str());
  EditScriptAnimationClose();
  EXPECT_EQ(infos.back(), "Errors found in script...Cannot compile !");
  EXPECT_EQ(AnimProg, nullptr);
}

TEST_F(Play, PlayRunsOpenOnceLoopEachFrameAndCloseAtTheStop) {
  CObject3D* o = MakeCube("ROCK", 1);
  o->Coo.Init(1, 2, 3);
  const int j = AddAdded(o);
  ANIM_SetNbFrames(2);
  SetScript(Script("emit(1);", "emit(2);", "emit(3);"));
  ASSERT_TRUE(AnimScript(1));
  Scene.Focus = 0;
  snprintf(current_path, sizeof current_path, "/scenes/here");
  Start();
  EXPECT_EQ(emitted, std::vector<int>({1}));
  EXPECT_FLOAT_EQ(INTERSECT_UP, 1.0f);
  // Objects moved during play (by a script or a tool) come back at the stop.
  o->Coo.Init(9, 9, 9);
  Scene.Focus = -1;
  snprintf(current_path, sizeof current_path, "/elsewhere");
  ANIM_Play();
  ANIM_Play();
  EXPECT_EQ(emitted, std::vector<int>({1, 2, 2}));
  Stop();
  EXPECT_EQ(emitted, std::vector<int>({1, 2, 2, 3}));
  EXPECT_FLOAT_EQ(Scene.Added[j]->Coo.x, 1);
  EXPECT_FLOAT_EQ(Scene.Added[j]->Coo.z, 3);
  EXPECT_EQ(Scene.Focus, 0);
  EXPECT_STREQ(current_path, "/scenes/here");
  // The stop waits half a second for the script's work, counted not slept.
  EXPECT_GE(slept_ms, 500);
  current_path[0] = 0;
}

TEST_F(Play, WithoutTheScriptSwitchPlayRunsNoScript) {
  SetScript(Script("emit(1);", "emit(2);", "emit(3);"));
  ASSERT_TRUE(AnimScript(1));
  TAG_ANIM_EXECUTESCRIPT = 0;
  ANIM = 1;
  ANIM_Play();
  StopScriptAnim();
  EXPECT_TRUE(emitted.empty());
}

TEST_F(Play, AScriptThatFailedToCompileRunsNothing) {
  SetScript(Script("emit(1);", "emit(2);", "no_such_function();"));
  EXPECT_FALSE(AnimScript(1));
  Start();
  ANIM_Play();
  Stop();
  EXPECT_TRUE(emitted.empty());
  EXPECT_TRUE(infos.empty());
}

TEST_F(Play, ARuntimeErrorInLoopStopsPlayAndIsReportedInTheEditor) {
  CObject3D* o = MakeCube("ROCK", 1);
  o->Coo.Init(1, 0, 0);
  const int j = AddAdded(o);
  ANIM_SetNbFrames(1);
  const std::string text = Script("emit(1);", "emit(2);\r\nfail();", "emit(3);");
  SetScript(text);
  ASSERT_TRUE(AnimScript(1));
  edscript = 0;
  Start();
  o->Coo.Init(5, 5, 5);
  ANIM_Play();
  EXPECT_EQ(ANIM, 0);
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(infos.back(), "Runtime Error in Script");
  ASSERT_GE(TextEditor.messages.Count(), 1);
  const std::string report = TextEditor.messages.Last->data.text;
  EXPECT_EQ(report.find("Faces index error."), 0u) << report;
  EXPECT_EQ(edscript, 1);
  EXPECT_FLOAT_EQ(Scene.Added[j]->Coo.x, 1);
  // LOOP does not run again while the error is pending.
  ANIM = 1;
  ANIM_Play();
  EXPECT_EQ(emitted, std::vector<int>({1, 2}));
  ANIM = 0;
  edscript = 0;
}

TEST_F(Play, StartingPlayPutsHiddenMarkersAwayAndMeasuresAddedObjects) {
  const int tag = AddAdded(MakeCube("TAG", 1));
  const int nav = AddAdded(MakeCube("NAV3", 1));
  CObject3D* rock = MakeCube("ROCK", 2);
  rock->Coo.Init(10, 0, 0);
  const int j = AddAdded(rock);
  SetScript(Script("", "", ""));
  ASSERT_TRUE(AnimScript(1));
  Start();
  EXPECT_EQ(Scene.AddedVisible[tag], 0);
  EXPECT_EQ(Scene.AddedVisible[nav], 0);
  EXPECT_EQ(Scene.AddedVisible[j], 1);
  EXPECT_NEAR(rock->Maxi.x - rock->Mini.x, 2.0f, 1e-4f);
  EXPECT_NEAR(rock->Mini.x, -1.0f, 1e-4f);
  Stop();
  // The stop makes every object visible again.
  EXPECT_EQ(Scene.AddedVisible[tag], 1);
}

}  // namespace
}  // namespace tabs_test
