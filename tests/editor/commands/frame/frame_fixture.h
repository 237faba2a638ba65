// Set-up of the command frame tests on the shared one: bodies registered by
// the tests put back afterwards.
#pragma once

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "editor/commands/commands.h"
#include "editor/commands/dispatcher.h"
#include "editor/core/interface/toolbar.h"
#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/menus/menus.h"
#include "editor/state/extra_drawing.h"
#include "editor/state/extra_startup.h"
#include "editor/state/messages.h"
#include "editor/state/modes.h"
#include "editor/state/queues.h"
#include "editor/state/view.h"
#include "editor/text/editinput.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/input.h"
#include "platform/kit/log.h"
#include "scene/anim.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

class FrameTest : public CommandFixture {
 protected:
  void TearDown() override {
    for (auto& [id, body] : replaced) AddCommand(id, body);
    replaced.clear();
    CommandFixture::TearDown();
  }
  // Registers body for id until the test ends.
  void Register(int id, CommandBody body) {
    if (!replaced.count(id)) replaced[id] = FindCommand(id);
    AddCommand(id, body);
  }

 private:
  std::map<int, CommandBody> replaced;
};
