// Set-up of the remodelling, replacement and dissociation command tests: the
// banks and the replicate emptied around each test, vector comparison, and the
// undo rows' command, undo and command again.
#pragma once

#include <string>
#include <vector>

#include "command_fixture.h"
#include "editor/core/undo/undo.h"
#include "editor/state/banks.h"
#include "editor/state/editlog.h"
#include "editor/text/editinput.h"  // Required for: TabKeys
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

enum { KEY_LSHIFT = 329 };

const char kNothingToDoText[] = "There is nothing to do with your selection.";

inline void ExpectNear(const CVector& a, const CVector& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

inline CObject3D* World(int i) { return Scene.World[i]; }
inline CObject3D* Added(int i) { return Scene.Added[i]; }
inline CObject3D* Placed(CObject3D* o, CVector at) {
  o->Coo = at;
  return o;
}

class RemodelTest : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    for (int k = 0; k < BANK_SLOTS; ++k) keptBanks[k] = Bank_Object[k], Bank_Object[k] = nullptr;
    keptReplicate = ReplicateAdded;
    ReplicateAdded = nullptr;
  }
  void TearDown() override {
    for (int k = 0; k < BANK_SLOTS; ++k) DeleteObject(Bank_Object[k]), Bank_Object[k] = keptBanks[k];
    DeleteObject(ReplicateAdded);
    ReplicateAdded = keptReplicate;
    CommandFixture::TearDown();
  }

  // The command, its undo and the command again, as saved scene files: the
  // undo gives back the file before the command, the command again the file
  // after it.
  void UndoRow(int id) {
    const std::vector<unsigned char> before = Save("before.qel");
    Run(id);
    const std::vector<unsigned char> after = Save("after.qel");
    EXPECT_NE(after, before);
    UndoStep();
    EXPECT_EQ(Save("undone.qel"), before);
    Run(id);
    EXPECT_EQ(Save("again.qel"), after);
  }

 private:
  CObject3D* keptBanks[BANK_SLOTS];
  CObject3D* keptReplicate;
};
