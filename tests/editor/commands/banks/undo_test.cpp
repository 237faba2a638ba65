// A command, its undo and the command again, compared as saved scene files
// byte for byte: the undo gives back the file saved before the command and
// the same command again gives the file saved after it.
#include <functional>

#include "banks_fixture.h"

namespace {

using UndoRows = BankTest;

TEST_F(UndoRows, CommandUndoAndAgain) {
  struct Case {
    const char* name;
    int id;
    std::function<void()> state;
  };
  const Case cases[] = {
      {"Replace by Bounded Grid of Bank1", 549,
       [] {
         Bank_Object[0] = Box("brick", 1);
         AddWorld(Box("keep", 1, 1));
         CObject3D* w = Slab("ground", 4, 0.5f, 2);
         w->Coo.Init(3, 0.5f, -1);
         Scene.Focus = AddWorld(w);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    c.state();
    const std::vector<unsigned char> before = Save("before.qel");
    const int lines = (int)Log().size();
    Run(c.id);
    const std::vector<unsigned char> after = Save("after.qel");
    EXPECT_NE(after, before);
    const std::vector<std::string> logged = Log(lines);
    UndoStep();
    EXPECT_EQ(Save("undone.qel"), before);
    Run(c.id);
    EXPECT_EQ(Save("again.qel"), after);
    EXPECT_EQ(Log(lines), logged);
  }
}

}  // namespace
