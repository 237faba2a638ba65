// Shared set-up of the tab-record tests: tab 0 made and saved as the editor's
// start-up does, and every tab closed afterwards.
#pragma once

#include "../tabs_fixture.h"
#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/state/interface.h"
#include "editor/tabs/sceneonglet.h"

namespace tabs_test {

class Onglet : public TabsTest {
 protected:
  void SetUp() override {
    TabsTest::SetUp();
    FreeUndo();
    ScriptEditLogReset();
    InitSceneOnglet(0);
    SaveSceneOnglet(0);
    NUM_SCN_ONGLETS = 0;
  }
  void TearDown() override {
    // Back on tab 0, every other tab is closed; tab 0's state is in the
    // globals, which the fixture empties.
    if (NUM_SCN_ONGLETS != 0 && SCN_ONGLETS[0]) SwitchTo(0, 1);
    for (int k = 0; k < SCN_ONGLETS_SLOTS; ++k) {
      if (!SCN_ONGLETS[k] || k == NUM_SCN_ONGLETS) continue;
      FreeSO(SCN_ONGLETS[k], k != 0);
      delete SCN_ONGLETS[k];
      SCN_ONGLETS[k] = nullptr;
    }
    delete SCN_ONGLETS[NUM_SCN_ONGLETS];
    SCN_ONGLETS[NUM_SCN_ONGLETS] = nullptr;
    NUM_SCN_ONGLETS = 0;
    FreeUndo();
    ScriptEditLogReset();
    TabsTest::TearDown();
  }

  // From the current tab to tab `row` (made when missing), as the tab bar does.
  static void SwitchTo(int row, int flag) {
    InitSceneOnglet(row);
    SaveSceneOnglet(NUM_SCN_ONGLETS);
    NUM_SCN_ONGLETS = row;
    LoadSceneOnglet(row, flag);
  }

  static void OpenUndoRecord(int kind) {
    InsertUndo();
    Undo[0].kind = kind;
  }
};

}  // namespace tabs_test
