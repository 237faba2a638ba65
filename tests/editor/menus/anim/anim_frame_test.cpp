// The animation panel inside the running editor: its frame routine with the
// real key-frame code, play started and stopped by its switch, and the camera
// export reaching the shell's clipboard.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "editor/frame/deferred.h"  // Required for: RegisterEditorDriveKinds()
#include "editor/frame/framestep.h"  // Required for: GAMES_PROGRAMME_PRINCIPAL_PLAY()
#include "editor/frame/startup.h"
#include "editor/menus/menus.h"
#include "editor/menus/panelrows.h"
#include "editor/menus/panels_anim.h"
#include "editor/state/extra_anim.h"
#include "editor/tabs/animkeys.h"
#include "editor/tabs/animtools.h"
#include "editor/tabs/scriptanim.h"
#include "editor/tabs/scriptedit.h"
#include "editor/text/edit.h"  // Required for: TextEditor
#include "editor/text/editinput.h"
#include "editor/toolkit/panel.h"
#include "editor_harness.h"
#include "foundation/globals.h"
#include "platform/duzod/bridge.h"
#include "platform/duzod/startup.h"
#include "platform/kit/drive.h"
#include "render/api.h"
#include "scene/anim.h"

// SDL keeps a D-Bus connection open until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus\n"; }

namespace {

const char* const RENDER = "Render Parameters / Animations";

class AnimFrame : public ::testing::Test {
 protected:
  EditorHarness h;
  WPanel* panel = nullptr;

  void SetUp() override {
    kit::ClearDriveKinds();
    ASSERT_TRUE(RegisterEditorDriveKinds());
    ASSERT_TRUE(h.Open()) << h.error();
    GAMES_PROGRAMME_PRINCIPAL_INIT();
    InstallShellClipboard();
    // What the program's entry gives the panel.
    AnimPanelSlots& s = ANIM_PANEL_SLOTS;
    s.GetKey = ANIM_GetKey;
    s.SetNbFrames = ANIM_SetNbFrames;
    s.Start = ANIM_Start;
    s.StartScriptAnim = StartScriptAnim;
    s.StopScriptAnim = [] { StopScriptAnim(); };
    s.UploadClipboard = UploadClipboard;
    s.worldSeen = &anbwo;
    s.addedSeen = &anbwoadd;
    // The panel with its whole table, the sliders taken from the settings.
    panel = GetPanelByName(RENDER);
    ASSERT_NE(panel, nullptr);
    BuildPanel(panel, RenderParametersPanel());
    Set(1, (int)Render.focal);
    Set(8, Anim.speed);
    Set(10, Anim.nbFrames);
  }
  void TearDown() override {
    GAMES_PROGRAMME_PRINCIPAL_KILL();
    ANIM_PANEL_SLOTS = {};
    h.Close();
    kit::ClearDriveKinds();
  }
  void Set(int id, int value) { GetPanelItem(panel, id)->value = value; }
  int Get(int id) { return GetPanelItem(panel, id)->value; }
  void Frames(int n) {
    for (int i = 0; i < n; i++) ASSERT_EQ(h.Frame(GAMES_PROGRAMME_PRINCIPAL_PLAY), 0);
  }
};

TEST_F(AnimFrame, SlidersDriveTheKeysAndTheSwitchDrivesPlay) {
  Frames(1);
  Set(10, 12);
  Frames(1);
  EXPECT_EQ(Anim.nbFrames, 12);
  EXPECT_EQ(Anim.allocated, 1);
  EXPECT_EQ(GetPanelItem(panel, 3)->second, 12);

  Set(3, 4);
  Frames(1);
  EXPECT_EQ(Anim.key, 4);
  // The texts are written before the sliders are read: they show it a frame later.
  Frames(1);
  EXPECT_STREQ(PANEL_KeyNumber, "Key: 4   Prev: 0");
  EXPECT_STREQ(PANEL_Frames, "Number of Frames: 12");

  Set(19, 0);  // no scene script
  Set(15, 1);
  Frames(2);
  EXPECT_EQ(ANIM, 1);
  Set(15, 0);
  Frames(1);
  EXPECT_EQ(ANIM, 0);
  EXPECT_EQ(Anim.key, 0);
  EXPECT_EQ(Get(3), 0);

  // The camera export of the 13 frames on the shell's clipboard.
  Bouton[0] = 1;
  command_render_params(11011);
  ASSERT_NE(textforclipboard, nullptr);
  const std::string clip = textforclipboard;
  EXPECT_EQ(clip.rfind("# camera  target  zoom  12+1 frames\r\n", 0), 0u) << clip;
  int lines = 0;
  for (char c : clip) lines += c == '\n';
  EXPECT_EQ(lines, 14);
  EXPECT_NE(clip[clip.size() - 3], ',');
}

TEST_F(AnimFrame, ScriptChoiceSwapsTheEditedText) {
  ANIM_PANEL_SLOTS.PushTextEditor = PushTextEditor;
  ANIM_PANEL_SLOTS.PopTextEditor = PopTextEditor;
  ANIM_PANEL_SLOTS.scriptCheck = &SCRIPT_CHECK;
  WPanel* scripts = newPanel();
  BuildPanel(scripts, AnimationScriptOptionsPanel());
  Frames(1);
  strcpy(Text_script_anim_stack[1], "// second\n");
  TextEditor.setText("// main\n");
  GetPanelItem(scripts, 1)->second = -10;  // "Second Script" clicked
  Frames(1);
  EXPECT_EQ(SCRIPT_CHECK, 1);
  EXPECT_STREQ(Text_script_anim, "// second\n");
  EXPECT_STREQ(Text_script_anim_stack[0], "// main\n");
  EXPECT_EQ(GetPanelItem(scripts, 1)->first, 0);
  // The slot keys of the script editor come the same way.
  ChangePanelScriptOptions(0);
  EXPECT_EQ(SCRIPT_CHECK, 0);
  EXPECT_STREQ(Text_script_anim, "// main\n");
  EXPECT_EQ(GetPanelItem(scripts, 1)->first, -10);
}

}  // namespace
