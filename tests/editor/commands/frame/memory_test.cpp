// A command whose work runs out of memory: the editor goes on, the user is
// told, and what the command had changed before the failure is taken back
// through the record it opened (or nothing, when it opened none).
#include <new>

#include "frame_fixture.h"

namespace {

const char kNoMemory[] = "There is not enough memory for this operation: the scene is as it was before it.";

// Edits the current object in place, appends an object, then fails.
int EditsThenFails(int) {
  CObject3D* o = Scene.World[Scene.Focus];
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok.y += 3;
  o->Modified = 1;
  Scene.World[Scene.nbWorld++] = Box("made", 2);
  throw std::bad_alloc();
}

// Fails before it changes anything.
int FailsAtOnce(int) { throw std::bad_alloc(); }

}  // namespace

class CommandMemory : public FrameTest {};

TEST_F(CommandMemory, FailedAllocationTakesBackWhatTheCommandChanged) {
  ThreeBoxes();
  const std::vector<unsigned char> before = Save("before");
  Register(40151, EditsThenFails);  // the tessellation: its record copies the current object
  ASSERT_NO_THROW(Run(40151));
  EXPECT_EQ(Message(), kNoMemory);
  EXPECT_EQ(Save("after"), before) << "the scene as before the command";
  EXPECT_EQ(recurs, 0) << "the frame closed";
  EXPECT_TRUE(Log().empty()) << "the command's line went with its record";
}

TEST_F(CommandMemory, FailureBeforeAnyChangeKeepsTheCommandBefore) {
  ThreeBoxes();
  Run(40045);  // a step along x: its own record
  const std::vector<unsigned char> stepped = Save("stepped");
  const int records = nb_Undo;
  Register(40151, FailsAtOnce);
  ASSERT_NO_THROW(Run(40151));
  EXPECT_EQ(Message(), kNoMemory);
  EXPECT_EQ(Save("after"), stepped) << "nothing changed, nothing is undone";
  EXPECT_EQ(nb_Undo, records) << "the step's record stays";
  UndoStep();
  EXPECT_NE(Save("undone"), stepped) << "the next undo takes back the step";
}
