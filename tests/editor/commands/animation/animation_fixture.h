// Set-up of the twist, morph, bone and image command tests on the shared one:
// the replicate history and the bone trees back at rest around each test.
#pragma once

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "command_fixture.h"
#include "editor/core/undo/undo.h"
#include "editor/state/banks.h"
#include "editor/state/editlog.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

enum { KEY_LSHIFT = 329 };

inline const char kNothing[] = "There is nothing to do with your selection.";

class AnimationTest : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    ClearReplicates();
  }
  void TearDown() override {
    ClearReplicates();
    CommandFixture::TearDown();
  }
  static void ClearReplicates() {
    for (CObject3D** r : {&ReplicateAdded, &ReplicateAdded2, &ReplicateAdded3, &ReplicateAdded4}) {
      DeleteObject(*r);
      *r = nullptr;
    }
  }
  static void Select(std::initializer_list<int> indices) {
    TOGGLE_SELECTION = 1;
    for (int i : indices) WorldObjectSelected[i] = 1;
  }
  static std::vector<std::string> WorldNames() {
    std::vector<std::string> names;
    for (int i = 0; i < Scene.nbWorld; ++i) names.push_back(Scene.World[i]->Name);
    return names;
  }
};
