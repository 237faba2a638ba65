// Set-up of the transform, step and attribute command tests on the shared
// one: key codes, vector comparison and vertex positions.
#pragma once

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "command_fixture.h"
#include "editor/commands/commands.h"
#include "editor/commands/dispatcher.h"
#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/core/undo/undokinds.h"  // Required for: OldwmId
#include "editor/state/extra_input.h"    // Required for: EDITION_ROTATE_FREE
#include "editor/state/extra_startup.h"  // Required for: TempNodesCount
#include "editor/state/extra_undo.h"     // Required for: NB_SELECTED_VERTICES
#include "editor/state/modes.h"
#include "editor/text/editinput.h"
#include "info_messages.h"  // Required for: kNothingToDo
#include "mesh_helpers.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

enum { KEY_SPACE = 32, KEY_LSHIFT = 329, KEY_LOPTION = 335 };

inline void ExpectNear(const CVector& a, const CVector& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

class CommandTest : public CommandFixture {
 protected:
  static std::vector<CVector> Positions(const CObject3D* o) {
    std::vector<CVector> p;
    for (int i = 0; i < o->nVertices; ++i) p.push_back(o->Vertices[i].Stok);
    return p;
  }
};
