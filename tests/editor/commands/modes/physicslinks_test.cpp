// The physics-link lines of added objects' texts: the line of every link
// command, appending after CR LF, the conditions under which nothing is
// written, the blocking line at the head of several texts, and texts longer
// than their usual blocks kept whole.
#include <stdlib.h>

#include "modes_fixture.h"

namespace {

class PhysicsLinks : public ModeCommands {
 protected:
  CObject3D* five = nullptr;

  // Added objects 0 to 5; object 5 current with vertices 0 and 4 tagged,
  // object 2 previous.
  void SetUp() override {
    ModeCommands::SetUp();
    for (int i = 0; i < 6; ++i) AddAdded(Box("A"));
    five = Scene.Added[5];
    five->Vertices[0].tag = five->Vertices[4].tag = 1;
    TOGGLE_ADDED = 1;
    Scene.Focus = 5, Scene.FocusOld = 2;
  }
  static void SetText(CObject3D* o, const std::string& text) {
    free(o->AnimString);
    o->AnimString = strdup(text.c_str());
  }
  static std::string Text(const CObject3D* o) { return o->AnimString ? o->AnimString : "<none>"; }
};

TEST_F(PhysicsLinks, EachCommandWritesItsLine) {
  const struct {
    int id;
    const char* line;
  } cases[] = {
      {243, "INIT : SLINK ( 0 4)"},
      {244, "INIT : [2] DLINK ( 0 4)"},
      {281, "INIT : DYNAMIC ATTACHMENT"},
      {282, "INIT : DYNAMIC ATTACHMENT WIND"},
      {15570, "INIT : [2] DPIVOTX ( 0 4)"},
      {15571, "INIT : [2] DPIVOTY ( 0 4)"},
      {15572, "INIT : [2] DPIVOTZ ( 0 4)"},
      {15573, "INIT : [2] DSPRING (1.0) ( 0 4)"},
      {15574, "INIT : SPIVOTX ( 0 4)"},
      {15575, "INIT : SPIVOTY ( 0 4)"},
      {15576, "INIT : SPIVOTZ ( 0 4)"},
      {15577, "INIT : SSPRING (1.0) ( 0 4)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    free(five->AnimString);
    five->AnimString = nullptr;
    Run(c.id);
    EXPECT_EQ(Text(five), c.line);
  }
  EXPECT_EQ(Text(Scene.Added[2]), "<none>");
}

TEST_F(PhysicsLinks, LinesAppendAfterCarriageReturnAndLineFeed) {
  SetText(five, "INIT : [2] DLINK ( 0 4)");
  Run(243);
  EXPECT_EQ(Text(five), "INIT : [2] DLINK ( 0 4)\r\nINIT : SLINK ( 0 4)");
  free(five->AnimString);
  five->AnimString = nullptr;
  Run(281);
  Run(281);
  EXPECT_EQ(Text(five), "INIT : DYNAMIC ATTACHMENT\r\nINIT : DYNAMIC ATTACHMENT");
}

TEST_F(PhysicsLinks, UncheckedPartsAreWrittenAsTheyAre) {
  for (int i = 0; i < five->nVertices; ++i) five->Vertices[i].tag = 0;
  Scene.FocusOld = -1;
  Run(244);
  EXPECT_EQ(Text(five), "INIT : [-1] DLINK ()");
}

TEST_F(PhysicsLinks, NothingIsWrittenWithoutACurrentAddedObject) {
  const struct {
    const char* name;
    int added, focus;
  } cases[] = {{"world objects active", 0, 5}, {"index past the table", 1, 6}, {"index -1", 1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TOGGLE_ADDED = c.added, Scene.Focus = c.focus;
    Run(244);
    for (int i = 0; i < Scene.nbAdded; ++i) EXPECT_EQ(Scene.Added[i]->AnimString, nullptr) << i;
    EXPECT_STREQ(str_Attention, "");
  }
}

TEST_F(PhysicsLinks, BlockingGoesFirstInEverySelectedTextButThoseOfTagObjects) {
  snprintf(Scene.Added[1]->Name, OBJECT_NAME_SIZE, "TAG");
  snprintf(Scene.Added[3]->Name, OBJECT_NAME_SIZE, "TAGGED");
  SetText(Scene.Added[3], "INIT : SLINK ( 1)");
  TOGGLE_SELECTION = 1;
  for (int i : {0, 1, 3}) WorldObjectSelected[i] = 1;
  Run(472);
  EXPECT_EQ(Text(Scene.Added[0]), "INIT : SET BLOCKING\r\n");
  EXPECT_EQ(Text(Scene.Added[1]), "<none>");
  EXPECT_EQ(Text(Scene.Added[3]), "INIT : SET BLOCKING\r\nINIT : SLINK ( 1)");
  EXPECT_EQ(Text(five), "<none>");
  // Without multiple selection: the current object alone.
  TOGGLE_SELECTION = 0;
  Run(472);
  EXPECT_EQ(Text(five), "INIT : SET BLOCKING\r\n");
  EXPECT_EQ(Text(Scene.Added[0]), "INIT : SET BLOCKING\r\n");
}

TEST_F(PhysicsLinks, BlockingRefusesWithWorldObjectsOrNoAddedObject) {
  const char* nothing = "There is nothing to do with your selection.";
  TOGGLE_ADDED = 0;
  Run(472);
  EXPECT_STREQ(str_Attention, nothing);
  EXPECT_EQ(Text(five), "<none>");
  str_Attention[0] = 0;
  Reset();
  TOGGLE_ADDED = 1;
  Run(472);
  EXPECT_STREQ(str_Attention, nothing);
}

TEST_F(PhysicsLinks, TextsLongerThanTheirBlocksAreKeptWhole) {
  // A 3000-byte text, and 400 tagged vertices (a list of 1,490 bytes).
  const std::string old(3000, 'x');
  SetText(five, old);
  CObject3D* big = new CObject3D;
  big->Init(400, 0);
  std::string list;
  for (int i = 0; i < 400; ++i) big->Vertices[i].tag = 1, list += " " + std::to_string(i);
  AddAdded(big);
  Scene.Focus = 6;
  Run(15577);
  EXPECT_EQ(Text(big), "INIT : SSPRING (1.0) (" + list + ")");
  Scene.Focus = 5;
  Run(243);
  EXPECT_EQ(Text(five), old + "\r\nINIT : SLINK ( 0 4)");
  Run(472);
  EXPECT_EQ(Text(five), "INIT : SET BLOCKING\r\n" + old + "\r\nINIT : SLINK ( 0 4)");
}

}  // namespace
