// The dialogs and the export reach the model operations through their slots,
// once installed.
#include <gtest/gtest.h>

#include <string>

#include "editor/modelio/bankimport.h"
#include "editor/modelio/drawings.h"
#include "editor/modelio/export.h"
#include "editor/modelio/images.h"
#include "editor/modelio/modelio.h"
#include "editor/modelio/sceneimport.h"
#include "editor/modelio/video.h"
#include "editor/state/hooks_modelio.h"
#include "info_messages.h"

TEST(ModelIOHooks, UnsetSlotsSayNotAvailableAndInstallingFillsThem) {
  ImportSubClassFileHook = nullptr;
  ImportBankSubClassFileHook = nullptr;
  LoadTextureFromDialogHook = nullptr;
  LoadRawHook = nullptr;
  {
    InfoMessages shown;
    ImportSubClassFileThroughHook("a.obj");
    LoadTextureFromDialogThroughHook(0, "a.png");
    ASSERT_EQ(shown.texts().size(), 2u);
    EXPECT_EQ(shown.texts()[0], "This operation is not available in this build.");
  }
  InstallModelIOHooks();
  EXPECT_EQ(ImportSubClassFileHook, &ImportSubClassFile);
  EXPECT_EQ(ImportBankSubClassFileHook, &ImportBankSubClassFile);
  EXPECT_EQ(LoadTextureFromDialogHook, &LoadTextureFromDialog);
  EXPECT_EQ(LoadRawHook, &LoadRaw);
  EXPECT_EQ(ExportModelWriters[5], &WriteDrawingTRI);
  EXPECT_EQ(ExportModelWriters[6], &WriteDrawingSWF);
  // Back to the unset slots, so that later tests see the build without them.
  ExportModelWriters[5] = ExportModelWriters[6] = nullptr;
  RayTraceImageHook = nullptr;
  RayTraceFrameHook = nullptr;
}
