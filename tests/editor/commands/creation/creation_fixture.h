// Set-up of the creation and object-table command tests on the shared one:
// besides the rest state, the generator parameters, the banks, the replicate
// and generated objects and the object base name back at rest, and no
// current object.
#pragma once

#include <stdio.h>
#include <string.h>

#include "command_fixture.h"
#include "editor/commands/commands.h"
#include "editor/commands/creation.h"
#include "editor/core/interface/dialogedits.h"
#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/core/undo/undokinds.h"
#include "editor/dialogs/bridges.h"
#include "editor/state/banks.h"
#include "editor/state/extra_creation.h"
#include "editor/state/extra_drawing.h"
#include "editor/state/extra_undo.h"
#include "editor/state/interface.h"
#include "editor/state/modes.h"
#include "editor/state/view.h"
#include "editor/text/editinput.h"
#include "mesh/object/object3d.h"
#include "platform/kit/log.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

class CommandTest : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    Reset();
  }
  void TearDown() override {
    Reset();
    CommandFixture::TearDown();
  }
  static void Reset() {
    CommandFixture::Reset();
    Scene.Focus = Scene.FocusOld = -1;
    InitPG(&PGActif);
    InitPG(&PGEdit);
    snprintf(ObjectBaseName, sizeof ObjectBaseName, "%s", "OBJ");
    for (CObject3D*& b : Bank_Object) {
      DeleteObject(b);
      b = nullptr;
    }
    DeleteObject(ReplicateAdded);
    ReplicateAdded = nullptr;
    DeleteObject(obj_generated);
    obj_generated = nullptr;
  }
};

// A shape built on the stack for comparison, its arrays freed at the end.
struct Scratch : CObject3D {
  ~Scratch() { Free(); }
};
