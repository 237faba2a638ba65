// The in-process editor harness, proved on the editor's start-up, frames and
// end: the folders and resources it makes, the window and view on the recording
// GPU, the clock and sleep seams, and drive input reaching the editor's key
// table through the shell's translation.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "editor/frame/framestep.h"
#include "editor/frame/startup.h"
#include "editor/text/editinput.h"
#include "editor_harness.h"
#include "foundation/globals.h"
#include "platform/duzod/input.h"
#include "platform/duzod/startup.h"
#include "platform/duzodkit/duzod.h"
#include "platform/duzodkit/duzod_record.h"
#include "render/api.h"
#include "render/backend.h"

// SDL keeps a D-Bus connection open until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus\n"; }

namespace {

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(EditorHarness, RunsTheEditorThroughStartThreeFramesAndEnd) {
  EditorHarness h;
  ASSERT_TRUE(h.Open()) << h.error();

  // The user data folder holds the mirrored resource data; the resources
  // their Elements folder.
  const std::string user = h.dataHome() + "/RQT/Velmora";
  EXPECT_EQ(std::string(parentdir), user);
  EXPECT_EQ(std::string(ExecutablePath), user);
  EXPECT_TRUE(IsFile(user + "/Fonts/tahoma.ttf"));
  EXPECT_TRUE(IsFile(user + "/Edit/consola.ttf"));
  // Each module announces its text (header byte 336), which names it first.
  for (int m = 0; m < 2; m++) {
    const std::string file = user + "/Modules/" + EditorHarness::kModuleFiles[m];
    std::string bytes(360 + 4096, '\0');
    FILE* f = fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr) << file;
    bytes.resize(fread(&bytes[0], 1, bytes.size(), f));
    fclose(f);
    ASSERT_EQ(bytes.size(), 360u + 4096u) << file;
    EXPECT_EQ(bytes.compare(0, 4, std::string("QEL\0", 4)), 0) << file;
    EXPECT_EQ(bytes[336], 1) << file;
    EXPECT_EQ(bytes.compare(360, strlen(EditorHarness::kModuleNames[m]) + 2,
                            std::string("\"") + EditorHarness::kModuleNames[m] + "\""),
              0)
        << file;
  }
  EXPECT_TRUE(IsFolder(h.resources() + "/Elements"));
  EXPECT_EQ(std::string(getenv("HOME")), h.home());
  EXPECT_EQ(WX, EditorHarness::WIDTH);
  EXPECT_EQ(WY, EditorHarness::HEIGHT);

  duzod::record::ClearLog();
  const int sleepsBefore = h.sleeps();
  GAMES_PROGRAMME_PRINCIPAL_INIT();
  EXPECT_EQ(Render.videoReady, 1);
  EXPECT_EQ(Render.width, EditorHarness::WIDTH);
  EXPECT_EQ(Render.height, EditorHarness::HEIGHT);
  EXPECT_EQ(MainFrame, 1);                   // the splash went
  EXPECT_GT(h.sleeps(), sleepsBefore);       // its wait was asked for, not taken

  h.Drive("frame 2 key z\n");
  int zHeld[3];
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(h.Frame(GAMES_PROGRAMME_PRINCIPAL_PLAY), 0) << i;
    zHeld[i] = TabKeys['z'];
    EXPECT_FLOAT_EQ(LEVELEDIT_TIME_DT, 1.0f) << i;  // one step a frame, however long the frame took
  }
  EXPECT_EQ(zHeld[0], 0);
  EXPECT_EQ(zHeld[1], 1);  // pressed for pass 2 only
  EXPECT_EQ(zHeld[2], 0);

  GAMES_PROGRAMME_PRINCIPAL_KILL();
  EXPECT_EQ(duzod::record::Failures(), 0);
  for (const std::string& m : duzod::record::Messages()) ADD_FAILURE() << m;

  const std::string base = h.base();
  h.Close();
  EXPECT_FALSE(IsFolder(base));
  EXPECT_NE(std::string(getenv("HOME") ? getenv("HOME") : ""), base + "/home");
}

}  // namespace
