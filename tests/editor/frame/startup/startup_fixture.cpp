// The in-process editor of the start-up and frame tests.
#include "startup_fixture.h"

#include <string.h>

#include "editor/core/interface/settings.h"
#include "editor/core/interface/toolbar.h"
#include "editor/core/undo/undo.h"
#include "editor/frame/deferred.h"
#include "editor/frame/framestep.h"
#include "editor/frame/mouse.h"
#include "editor/frame/startup.h"
#include "editor/state/hooks_tabs.h"
#include "editor/state/messages.h"
#include "editor/viewport/seleffects.h"  // Required for: varInitShadersSelection
#include "foundation/hostwindows.h"
#include "platform/duzod/startup.h"
#include "platform/duzodkit/duzod_record.h"
#include "platform/kit/drive.h"
#include "platform/kit/log.h"
#include "scene/savestate.h"

// SDL keeps a D-Bus connection open until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus\n"; }

void InstallEditorTestHooks() {
  POK_INFOHook = EditorInfos;
  SetNameFileHook = EditorSetNameFile;
  SaveLEVELEDITConfigHook = [] { EditorSaveLEVELEDITConfig(); };
  AddRecentFilesHook = EditorAddRecentFiles;
  ResetEditorForNewSceneHook = ResetUndoAndEditLog;
  ResetScriptAnimationHook = ResetScriptAnimation;
  ResetToolBarAndFunctionsHook = ResetToolBarAndFunctions;
  onInteractionsHook = onInteractions;
  SetPanelItemHook = SetPanelItem;
  shellHooks.loadConfig = LoadLEVELEDITConfig;
  shellHooks.saveConfig = SaveLEVELEDITConfig;
}

void EditorRun::SetUp() {
  InstallEditorTestHooks();
  kit::ClearDriveKinds();
  ASSERT_TRUE(RegisterEditorDriveKinds());
  ASSERT_TRUE(h.Open()) << h.error();
  kit::ClearLog();
  duzod::record::ClearLog();
}

void EditorRun::TearDown() {
  Stop();
  EXPECT_EQ(duzod::record::Failures(), 0);
  for (const std::string& m : duzod::record::Messages()) ADD_FAILURE() << m;
  h.Close();
  kit::ClearDriveKinds();
}

bool EditorRun::Start() {
  MainFrame = 0;
  GAMES_PROGRAMME_PRINCIPAL_INIT();
  started = true;
  return MainFrame == 1;
}

void EditorRun::Frames(int n) {
  for (int i = 0; i < n; i++) EXPECT_EQ(h.Frame(GAMES_PROGRAMME_PRINCIPAL_PLAY), 0) << "pass " << h.pass() + 1;
}

void EditorRun::Stop() {
  if (!started) return;
  started = false;
  GAMES_PROGRAMME_PRINCIPAL_KILL();
  varInitShadersSelection = 0;  // the release is final for a run: the next test's start-up makes them again
}

std::string EditorRun::LastInfo() {
  const char* line = kit::LastLogLine("infos");
  return line ? std::string(line + 6) : std::string();
}

int EditorRun::InfoCount(const char* text) {
  const std::string want = std::string("infos ") + text;
  int n = 0;
  for (int i = 0; i < kit::LogCount(); i++)
    if (const char* line = kit::LogLineAt(i))
      if (want == line) n++;
  return n;
}
