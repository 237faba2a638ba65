// Set-up of the mode, tool and physics-link command tests on the shared one:
// the user options read once, the filters, the sculpt copy and the bank
// browser back at rest, and every message the command entry gets recorded on
// its way there, to read the toolbar states the commands set.
#pragma once

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "command_fixture.h"
#include "editor/commands/commands.h"
#include "editor/commands/dispatcher.h"
#include "editor/core/interface/toolbar.h"
#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/dialogs/bridges.h"
#include "editor/menus/menus.h"
#include "editor/state/banks.h"
#include "editor/state/extra_modes.h"
#include "editor/state/messages.h"
#include "editor/state/modes.h"
#include "editor/state/view.h"
#include "editor/text/editinput.h"
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "sent_messages.h"

class ModeCommands : public CommandFixture {
 protected:
  // Every message is recorded, then handled by the editor's command entry.
  static void Record(int target, int message, int id, int value) {
    RecordSentMessage(target, message, id, value);
    EditorSendMessage(target, message, id, value);
  }

  static void SetUpTestSuite() { InitUserOptions(); }

  void SetUp() override {
    CommandFixture::SetUp();
    Reset();
    SendMessageHook = Record;
  }
  void TearDown() override {
    Reset();
    CommandFixture::TearDown();
  }

  static void Reset() {
    CommandFixture::Reset();
    toggle_bank_select = 0;
    FILTER_VOID = FILTER_FULL = FILTER_CULLING = 0;
    if (SCULPT_OBJECT) DeleteObject(SCULPT_OBJECT);
    SCULPT_OBJECT = nullptr;
    SCULPT_OBJECT_WO = -1;
    SentMessages().clear();
  }

  // The state the last toolbar message gave the button of id, -1 when none did.
  static int LastState(int id) {
    const std::vector<SentMessage>& sent = SentMessages();
    for (size_t i = sent.size(); i-- > 0;)
      if (sent[i].target == 1 && sent[i].message == 12 && sent[i].id == id) return sent[i].value;
    return -1;
  }
};
