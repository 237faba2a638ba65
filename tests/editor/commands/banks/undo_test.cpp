// A command, its undo and the command again, compared as saved scene files
// byte for byte: the undo gives back the file saved before the command and
// the same command again gives the file saved after it. For a command that
// opens a dialog, the dialog's work follows it as its OK would run it.
#include <functional>

#include "banks_fixture.h"
#include "editor/dialogs/replication.h"  // Required for: GRID(), POPULATED()

namespace {

using UndoRows = BankTest;

TEST_F(UndoRows, CommandUndoAndAgain) {
  struct Case {
    const char* name;
    int id;
    std::function<void()> work;  // the dialog's, after the command
  };
  const Case cases[] = {
      // Every object recorded.
      {"Replace by Bounded Grid of Bank1", 549, [] {}},
      // The appended objects recorded.
      {"World Objects From Bank2, then the grid", 681, [] { GRID(1, 0, 1, 10); }},
      {"Create Populated From Bank2, then the population", 57102,
       [] {
         POPULATED_scale = 100;
         POPULATED_numbers = 2;
         POPULATED_density = 60;
         POPULATED_seed = 0;
         POPULATED();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Bank_Object[0] = Box("brick", 1);
    Bank_Object[1] = Slab("peg", 0.25f, 0.5f, 0.25f);
    AddWorld(Box("keep", 1, 1));
    CObject3D* w = Slab("ground", 4, 0.5f, 2, 1);
    w->Coo.Init(3, 0.5f, -1);
    Scene.Focus = AddWorld(w);
    Scene.CamZoom = 10;  // the view distance a new object sets; the view is no undo matter
    const std::vector<unsigned char> before = Save("before.qel");
    const int lines = (int)Log().size();
    Run(c.id);
    c.work();
    const std::vector<unsigned char> after = Save("after.qel");
    EXPECT_NE(after, before);
    const std::vector<std::string> logged = Log(lines);
    UndoStep();
    EXPECT_EQ(Save("undone.qel"), before);
    Run(c.id);
    c.work();
    EXPECT_EQ(Save("again.qel"), after);
    EXPECT_EQ(Log(lines), logged);
  }
}

}  // namespace
