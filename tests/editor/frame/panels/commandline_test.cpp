// The command line: typed characters and the line's bound, the editing keys,
// completion and the prototype table, the history keys, the paste, the modes
// that hold the keys back, running a line (refusal, "UNDO", the undo record
// and the log line), and the drawing of the bar, the help rows and the
// recalled lines.
#include "editor/frame/commandline.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <set>
#include <string>
#include <vector>

#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/text/clipboard.h"
#include "panels_fixture.h"

namespace {

using namespace panels_test;

class CommandLineTest : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    str_commandline[0] = 0;
    str_commandline_pos = 0;
    prevcommandlines.Free();
    prevcommandlines_pos = 0;
    LASTISABUG = 0;
    for (float& f : fondu_commands) f = 0;
    sc_cligno = 0;
    TABCOMMAND = 1;
    ALPHACOMMAND = 1;
    SPRAY_MANIA = MAPPEREDIT_MANIA = 0;
    TOGGLE_POZGREEN = TOGGLE_POZADDED = 0;
    GEOMETRY_BLENDING = GEOMETRY_TAPING = 0;
    TextEditor.zoom = 2;  // glyph scale 1 on the bar and on the help rows
    SetClipBoard("");
  }
  void TearDown() override {
    prevcommandlines.Free();
    PanelsTest::TearDown();
  }
  void SetLine(const char* text, int pos) {
    snprintf(str_commandline, sizeof str_commandline, "%s", text);
    str_commandline_pos = pos;
  }
  // A character as the shell hands it over: the key's entry, the typed code and the flag.
  static void TypeKey(int c) {
    TabKeys[c] = 1;
    LastKeyDown = c;
    KeyDown = 1;
    ManageCommandLine();
  }
  static void Press(int key) {
    TabKeys[key] = 1;
    timelapse[key] = -20;
    KeyDown = 1;
    ManageCommandLine();
  }
  static void AddRecord(const char* text) {
    CommandLineRecord r;
    snprintf(r.text, sizeof r.text, "%s", text);
    prevcommandlines.Add(r);
  }
};

TEST_F(CommandLineTest, TypedCharacters) {
  struct Case {
    const char* what;
    const char* line;
    int pos;
    int key;
    const char* after;
    int posAfter;
  };
  const Case cases[] = {
      {"a space into an empty line is dropped", "", 0, ' ', "", 0},
      {"a space at the start is dropped", "AB", 0, ' ', "AB", 0},
      {"a space after text", "AB", 2, ' ', "AB ", 3},
      {"lower case becomes upper case", "", 0, 'a', "A", 1},
      {"inserted at the cursor", "AC", 1, 'b', "ABC", 2},
      {"a digit", "A", 1, '7', "A7", 2},
      {"plus", "A", 1, '+', "A+", 2},
      {"minus", "A", 1, '-', "A-", 2},
      {"full stop", "A", 1, '.', "A.", 2},
      {"underscore", "A", 1, '_', "A_", 2},
      {"a comma is dropped", "A", 1, ',', "A", 1},
      {"a slash is dropped", "A", 1, '/', "A", 1},
      {"a double quote is dropped", "A", 1, '"', "A", 1},
      {"a single quote is dropped", "A", 1, '\'', "A", 1},
      {"a star is dropped", "A", 1, '*', "A", 1},
      {"a byte above 127 is dropped", "A", 1, 0xE9, "A", 1},
      {"only the low byte counts", "A", 1, 0x100 + 'b', "AB", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLine(c.line, c.pos);
    TypeKey(c.key);
    EXPECT_STREQ(str_commandline, c.after);
    EXPECT_EQ(str_commandline_pos, c.posAfter);
    EXPECT_EQ(LastKeyDown, -1);
    EXPECT_EQ(KeyDown, 0);
    int upper = c.key & 0xFF;
    if (upper >= 'a' && upper <= 'z') upper -= 32;
    // The dropped leading space leaves its key; every other character clears it.
    EXPECT_EQ(TabKeys[upper], c.key == ' ' && c.pos == 0 ? 1 : 0);
    ClearEditInput();
  }
}

TEST_F(CommandLineTest, TypingStopsAt1023Characters) {
  std::string full(1022, 'A');
  SetLine(full.c_str(), 1022);
  TypeKey('B');
  EXPECT_EQ(strlen(str_commandline), 1023u);
  EXPECT_EQ(str_commandline_pos, 1023);
  TypeKey('C');
  EXPECT_EQ(strlen(str_commandline), 1023u);
  EXPECT_EQ(str_commandline[1022], 'B');
  EXPECT_EQ(str_commandline_pos, 1023);
  // Inserting before the end stops as well.
  str_commandline_pos = 5;
  TypeKey('C');
  EXPECT_EQ(strlen(str_commandline), 1023u);
  EXPECT_EQ(str_commandline[5], 'A');
}

TEST_F(CommandLineTest, EditingKeys) {
  struct Case {
    const char* what;
    const char* line;
    int pos;
    int key;
    const char* after;
    int posAfter;
  };
  const Case cases[] = {
      {"backspace at 0 moves to the end", "ABC", 0, 127, "ABC", 3},
      {"backspace removes the character before the cursor", "ABC", 2, 127, "AC", 1},
      {"backspace at the end", "ABC", 3, 127, "AB", 2},
      {"backspace in an empty line", "", 0, 127, "", 0},
      {"forward delete at the cursor", "ABC", 1, 296, "AC", 1},
      {"forward delete at the end", "ABC", 3, 296, "ABC", 3},
      {"home", "ABC", 2, 297, "ABC", 0},
      {"end", "ABC", 1, 299, "ABC", 3},
      {"left", "ABC", 2, 258, "ABC", 1},
      {"left at 0", "ABC", 0, 258, "ABC", 0},
      {"right", "ABC", 1, 259, "ABC", 2},
      {"right at the end completes", "ADD C", 5, 259, "ADD CUBE X Y Z", 14},
      {"right at the end without a match", "ZZZ", 3, 259, "ZZZ", 3},
      {"right in an empty line", "", 0, 259, "", 0},
      {"completion is case-sensitive", "add c", 5, 259, "add c", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLine(c.line, c.pos);
    Press(c.key);
    EXPECT_STREQ(str_commandline, c.after);
    EXPECT_EQ(str_commandline_pos, c.posAfter);
    EXPECT_EQ(TabKeys[c.key], 0);
    EXPECT_EQ(timelapse[c.key], 0);
    EXPECT_EQ(KeyDown, 0);
  }
}

TEST_F(CommandLineTest, PrototypeSearch) {
  struct Case {
    const char* text;
    const char* first;  // null: no match
  };
  const Case cases[] = {
      {"", nullptr},
      {"ADD C", "ADD CUBE X Y Z"},
      {"ADD CO", "ADD CONE L R DEF"},
      {"add", nullptr},
      {"WARP", "WARP \"XYZ\""},
      {"REDUCE", "REDUCE"},
      {"REDUCE ", "REDUCE MORE"},
      {"TPOS SPACE", "TPOS SPACE"},
      {"TPOS SPACE ", nullptr},
      {"ORIENTATION V", "ORIENTATION VERTICAL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const char* p = isprototype(c.text);
    if (c.first)
      EXPECT_STREQ(p, c.first);
    else
      EXPECT_EQ(p, nullptr);
  }
  EXPECT_EQ(isprototype(nullptr), nullptr);
}

TEST(CommandPrototypes, TableAsData) {
  int n = 0;
  while (script_prototypes[n]) ++n;
  EXPECT_EQ(n, 333);
  EXPECT_EQ(script_prototypes[COMMAND_PROTOTYPES], nullptr);
  EXPECT_STREQ(script_prototypes[0], "TPOS SPACE");
  EXPECT_STREQ(script_prototypes[8], "UNDO");
  EXPECT_STREQ(script_prototypes[332], "ORIENTATION VERTICAL");
  // The texts joined by line feeds: 5,641 bytes with CRC-32 3785700315, computed
  // with python3 (zlib.crc32) from the prototype list itself.
  std::string joined;
  std::set<std::string> seen, twice;
  for (int i = 0; i < n; ++i) {
    if (i) joined += '\n';
    joined += script_prototypes[i];
    if (!seen.insert(script_prototypes[i]).second) twice.insert(script_prototypes[i]);
  }
  EXPECT_EQ(joined.size(), 5641u);
  EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(joined.data()), (uInt)joined.size()), 3785700315u);
  EXPECT_EQ(twice, (std::set<std::string>{"ALLEXTERIOR", "CLOSECLOSE", "INVNORMALS"}));
  EXPECT_EQ(seen.size(), 330u);
}

TEST_F(CommandLineTest, HistoryKeys) {
  AddRecord("L0");
  AddRecord("L1");
  AddRecord("L2");
  prevcommandlines_pos = 2;
  struct Step {
    int key;
    const char* line;
    int pos;
  };
  // Up shows the record at the history cursor, then steps back; Down steps forward, then shows.
  const Step steps[] = {{256, "L2", 1}, {256, "L1", 0}, {257, "L1", 1}, {257, "L2", 2}, {257, "L2", 2},
                        {256, "L2", 1}, {256, "L1", 0}, {256, "L0", 0}, {256, "L0", 0}};
  for (const Step& s : steps) {
    LASTISABUG = 1;
    str_commandline_pos = 50;
    Press(s.key);
    EXPECT_STREQ(str_commandline, s.line);
    EXPECT_EQ(prevcommandlines_pos, s.pos);
    EXPECT_EQ(str_commandline_pos, 2);  // limited to the new length
    EXPECT_EQ(LASTISABUG, 0);
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(fondu_commands[i], 1.0f - 0.125f * i);
  }
  // A full record comes back whole.
  prevcommandlines.Free();
  AddRecord(std::string(127, 'R').c_str());
  prevcommandlines_pos = 0;
  Press(256);
  EXPECT_EQ(std::string(str_commandline), std::string(127, 'R'));
}

TEST_F(CommandLineTest, HistoryKeysWithoutHistory) {
  SetLine("ABC", 1);
  LASTISABUG = 1;
  Press(257);
  EXPECT_STREQ(str_commandline, "ABC");
  EXPECT_EQ(LASTISABUG, 1);
  EXPECT_FLOAT_EQ(fondu_commands[0], 1.0f);
  Press(256);
  EXPECT_STREQ(str_commandline, "ABC");
  EXPECT_EQ(prevcommandlines_pos, 0);
}

TEST_F(CommandLineTest, PasteReplacesTheLine) {
  struct Case {
    const char* what;
    std::string clip;
    int key;
    std::string after;
  };
  const Case cases[] = {
      {"what the clipboard holds, lower case and signs kept", "add cube, 1/2", 'v', "add cube, 1/2"},
      {"with V", "TPOSX", 'V', "TPOSX"},
      {"a text of several lines keeps its first", "A\r\nB", 'v', "A"},
      {"a line feed alone ends it too", "ADD CUBE\nUNDO", 'v', "ADD CUBE"},
      {"tabs become spaces", "A\tB", 'v', "A B"},
      {"an empty clipboard empties the line", "", 'v', ""},
      {"a long text is cut at 1023 characters", std::string(5000, 'x'), 'v', std::string(1023, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLine("OLD LINE", 8);
    SetClipBoard(c.clip.c_str());
    TabKeys[338] = 1;
    timelapse[338] = -20;
    TabKeys[c.key] = 1;
    KeyDown = 1;
    ManageCommandLine();
    EXPECT_EQ(std::string(str_commandline), c.after);
    EXPECT_LE(str_commandline_pos, (int)c.after.size());
    EXPECT_EQ(TabKeys[338], 0);
    EXPECT_EQ(TabKeys['v'] + TabKeys['V'], 0);
    EXPECT_EQ(timelapse[338], 0);
    EXPECT_EQ(KeyDown, 0);
  }
  // Command without v leaves the frame's input alone.
  SetLine("KEEP", 4);
  SetClipBoard("OTHER");
  TabKeys[338] = 1;
  TabKeys['A'] = 1;
  LastKeyDown = 'A';
  KeyDown = 1;
  ManageCommandLine();
  EXPECT_STREQ(str_commandline, "KEEP");
  EXPECT_EQ(TabKeys[338], 1);
  EXPECT_EQ(KeyDown, 1);
}

TEST_F(CommandLineTest, ModesHoldTheKeysBack) {
  int* const flags[] = {&SPRAY_MANIA,     &MAPPEREDIT_MANIA,  &Scene.FaceCreationMode,
                        &TOGGLE_AMPOULES, &Scene.LightsMode,  &TOGGLE_POZGREEN,
                        &TOGGLE_POZADDED, &GEOMETRY_BLENDING, &GEOMETRY_TAPING};
  for (int* flag : flags) {
    *flag = 1;
    TypeKey('A');
    EXPECT_STREQ(str_commandline, "");
    EXPECT_EQ(KeyDown, 1);
    *flag = 0;
    ClearEditInput();
  }
  // Light editing of another kind than 1 does not hold them back.
  Scene.LightsMode = 2;
  TypeKey('A');
  EXPECT_STREQ(str_commandline, "A");
  Scene.LightsMode = 0;
}

TEST_F(CommandLineTest, ToolbarButtonsFollowTheModes) {
  TOGGLE_SELECTION = 1;
  Scene.FacesMode = 0;
  Scene.FaceCreationMode = 1;
  Scene.VertexTagsMode = 0;
  UpdatingToolbarCOmmandTab();
  ASSERT_EQ(messages.size(), 4u);
  const int ids[] = {40179, 40096, 40222, 40202}, states[] = {3, 1, 3, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(messages[i].target, 1);
    EXPECT_EQ(messages[i].message, 12);
    EXPECT_EQ(messages[i].id, ids[i]);
    EXPECT_EQ(messages[i].value, states[i]);
  }
  TOGGLE_SELECTION = 0;
  Scene.FaceCreationMode = 0;
}

// Running lines: the undo ring and the edit log start empty.
class CommandLineRunTest : public CommandLineTest {
 protected:
  void SetUp() override {
    CommandLineTest::SetUp();
    ResetUndoAndEditLog();
  }
  void TearDown() override {
    ResetUndoAndEditLog();
    CommandLineTest::TearDown();
  }
  void Enter(const char* line) {
    SetLine(line, (int)strlen(line));
    Press(13);
  }
  static std::vector<std::string> Log() {
    std::vector<std::string> out;
    for (int i = 0; i < nScriptEdit_Log; ++i) out.push_back(ScriptEdit_Log[i]);
    return out;
  }
};

TEST_F(CommandLineRunTest, NothingInHandRefusesAllButCreatingLines) {
  MakeScene(2, 0);
  struct Case {
    const char* line;
    bool runs;  // an undo record is opened
    bool done;  // the interpreter ran a command
  };
  const Case cases[] = {{"TPOSX", false, false},         {"UNDO", false, false},
                        {"ADD CUBE 1 1 1", true, true},  {"IMPORT3D CLOSE", true, true},
                        {"LOADBANK TOP", true, true},   {"CLOUDS 1 2 3 4 5 6 7", true, true},
                        {"RESETSHAPE", true, true},      {"STYLE1", true, true},
                        {"XADDX", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ResetUndoAndEditLog();
    prevcommandlines.Free();
    messages.clear();
    Scene.Focus = -1;
    Enter(c.line);
    EXPECT_EQ(LASTISABUG, c.done ? 0 : 1);  // refused, or not run by the interpreter
    EXPECT_STREQ(str_commandline, "");
    EXPECT_EQ(str_commandline_pos, 0);
    EXPECT_EQ(nb_Undo, c.runs ? 1 : 0);
    if (c.runs) {
      EXPECT_EQ(Undo[0].kind, 99999);
    }
    // Every typed line but "UNDO" stays in the edit log.
    if (strcmp(c.line, "UNDO") == 0)
      EXPECT_TRUE(Log().empty());
    else
      EXPECT_EQ(Log(), std::vector<std::string>{c.line});
    EXPECT_EQ(prevcommandlines.Count(), c.done ? 1 : 0);
    ASSERT_EQ(messages.size(), 4u);  // the four toolbar buttons
  }
}

TEST_F(CommandLineRunTest, HistoryOfRunLines) {
  MakeScene(1, 0);
  Scene.Focus = 0;
  for (const char* line : {"POS2", "STYLE1", "ADD CUBE 1 1 1"}) {
    Enter(line);
    ASSERT_EQ(LASTISABUG, 0) << line;
  }
  Enter("NO SUCH COMMAND");  // a failed line stays out of the history
  EXPECT_EQ(LASTISABUG, 1);
  ASSERT_EQ(prevcommandlines.Count(), 3);
  EXPECT_EQ(prevcommandlines_pos, 2);
  // A run line clears the generator's placement and bevel words.
  EXPECT_EQ(PGActif.application, 0);
  EXPECT_EQ(PGActif.style, 0);
  const struct {
    int key;
    const char* line;
  } steps[] = {{256, "ADD CUBE 1 1 1"}, {256, "STYLE1"}, {257, "STYLE1"}, {257, "ADD CUBE 1 1 1"},
               {257, "ADD CUBE 1 1 1"}};
  for (const auto& s : steps) {
    Press(s.key);
    EXPECT_STREQ(str_commandline, s.line);
  }
}

TEST_F(CommandLineRunTest, ObjectInHand) {
  MakeScene(2, 3);
  struct Case {
    const char* what;
    int added, current, selected;
    bool inHand;
  };
  const Case cases[] = {
      {"a current world object", 0, 1, -1, true},
      {"past the world table", 0, 2, -1, false},
      {"a current added object", 1, 2, -1, true},
      {"past the added table", 1, 3, -1, false},
      {"a selected world object in multiple selection", 0, -1, 1, true},
      {"a selection entry past the table does not count", 0, -1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetUndoAndEditLog();
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    TOGGLE_ADDED = c.added;
    TOGGLE_SELECTION = c.selected >= 0;
    if (c.selected >= 0) WorldObjectSelected[c.selected] = 1;
    Scene.Focus = c.current;
    Enter("TPOSX");
    EXPECT_EQ(nb_Undo, c.inHand ? 1 : 0);
    EXPECT_EQ(Log(), std::vector<std::string>{"TPOSX"});
  }
  TOGGLE_ADDED = TOGGLE_SELECTION = 0;
}

TEST_F(CommandLineRunTest, UndoIdByContainment) {
  MakeScene(1, 0);
  Scene.Focus = 0;
  struct Case {
    const char* line;
    int id;
  };
  const Case cases[] = {{"VERTICALIMPOSTORS 1 2 3 4 5 6 7", 57150}, {"PLUME4 0 0 0 1 2 3 4 5 6", 57133},
                        {"IMPOSTORSNOUNDER 1 2 3", 57150},          {"PLUME IMPOSTORS", 57150},
                        {"IMPOSTOR TEXTURE SIZE", 99999},           {"TPOSX", 99999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ResetUndoAndEditLog();
    // The object in hand for each line: a scatter before it may have moved the focus.
    TOGGLE_ADDED = 0;
    Scene.Focus = 0;
    Enter(c.line);
    ASSERT_EQ(nb_Undo, 1);
    EXPECT_EQ(Undo[0].kind, c.id);
    // The typed line is the record's own.
    EXPECT_EQ(Undo[0].logFirst, 0);
    EXPECT_EQ(Undo[0].logCount, 1);
    EXPECT_EQ(Undo[0].logOpen, 0);
  }
}

TEST_F(CommandLineRunTest, TypedUndoRunsTheUndoAndIsNeverLogged) {
  MakeScene(2, 0);
  Scene.Focus = 0;
  ADDSCRIPT("SELECTED 0");  // an older line that no record owns
  Enter("TPOSX");
  ASSERT_EQ(nb_Undo, 1);
  ASSERT_EQ(Log(), (std::vector<std::string>{"SELECTED 0", "TPOSX"}));
  LASTISABUG = 1;
  Enter("UNDO");
  EXPECT_EQ(nb_Undo, 0);
  EXPECT_EQ(LASTISABUG, 0);
  // The undo took back its own command's line, not another one, and "UNDO" never went in.
  EXPECT_EQ(Log(), std::vector<std::string>{"SELECTED 0"});
  EXPECT_EQ(prevcommandlines.Count(), 1);  // the TPOSX line that ran; UNDO never goes in
  ASSERT_EQ(Scene.nbWorld, 2);
  EXPECT_STREQ(Scene.World[1]->Name, "W1");

  // With nothing in hand it is refused and still never logged.
  Scene.Focus = -1;
  Enter("UNDO");
  EXPECT_EQ(LASTISABUG, 1);
  EXPECT_EQ(Log(), std::vector<std::string>{"SELECTED 0"});
}

// A line the interpreter refuses for its numbers changed nothing: its log line
// and its undo record go, and the undo after it takes back the command before.
TEST_F(CommandLineRunTest, LinesRefusedForTheirNumbersLeaveTheLogAndTheUndoRing) {
  MakeScene(2, 0);
  Scene.Focus = 0;
  Enter("TPOSX");
  ASSERT_EQ(nb_Undo, 1);
  const float moved = Scene.World[0]->Coo.x;
  for (const char* line : {"SELECTED 7", "ADD SPHERE 3 -4", "ADD CUBE -5 1E30 NAN"}) {
    SCOPED_TRACE(line);
    Enter(line);
    EXPECT_EQ(LASTISABUG, 1);
    EXPECT_EQ(nb_Undo, 1);
    EXPECT_EQ(Log(), std::vector<std::string>{"TPOSX"});
    EXPECT_EQ(prevcommandlines.Count(), 1);
    EXPECT_EQ(Scene.nbWorld, 2);
    EXPECT_EQ(Scene.Focus, 0);
  }
  Enter("UNDO");
  EXPECT_EQ(nb_Undo, 0);
  EXPECT_TRUE(Log().empty());
  EXPECT_NE(Scene.World[0]->Coo.x, moved);
}

TEST_F(CommandLineRunTest, RefusedLineBelongsToNoRecord) {
  MakeScene(1, 0);
  Scene.Focus = 0;
  Enter("TPOSX");
  Scene.Focus = -1;
  Enter("TNEGX");  // refused: logged without a record
  ASSERT_EQ(Log(), (std::vector<std::string>{"TPOSX", "TNEGX"}));
  EXPECT_EQ(Undo[0].logCount, 1);
  Scene.Focus = 0;
  Enter("UNDO");
  EXPECT_EQ(Log(), std::vector<std::string>{"TNEGX"});
}

TEST(AddedBoxes, FromTheFirstNewObjectOn) {
  QEL* q = &Scene;
  CObject3D* a = Cube("A", 1);
  CObject3D* b = Cube("B", 4);
  a->Radius = b->Radius = -1;
  q->Added[0] = a;
  q->Added[1] = b;
  q->nbAdded = 2;
  q->BoxesAdded(1);
  EXPECT_FLOAT_EQ(a->Radius, -1);
  EXPECT_FLOAT_EQ(b->Radius, b->CalculateRadius());
  q->BoxesAdded(-5);  // a negative start is the first object
  EXPECT_FLOAT_EQ(a->Radius, a->CalculateRadius());
  q->BoxesAdded(7);  // past the table: nothing
  q->nbAdded = 0;
  q->Added[0] = q->Added[1] = nullptr;
  for (CObject3D* o : {a, b}) {
    o->Free();
    delete o;
  }
}

// The bar at the bottom of a 1600 x 400 view, 20 pixels high.
constexpr int kBarY = 380, kBarH = 20;

// The states the bar sets, and its quads as they stood when blending went off
// at its end (which draws them).
std::vector<std::pair<int, int>> params;
std::vector<Drawn> drawn;
void Watch(int kind, int value) {
  params.push_back({kind, value});
  if (kind == 6 && value == 0) drawn = Batch();
}
// Every batch as a depth-test change is about to draw it.
std::vector<Drawn> rows;
void WatchRows(int kind, int) {
  if (kind != 1) return;
  const std::vector<Drawn> b = Batch();
  rows.insert(rows.end(), b.begin(), b.end());
}

class CommandLineDrawTest : public CommandLineTest {
 protected:
  void SetUp() override {
    CommandLineTest::SetUp();
    Render.paramsObserver = Watch;
  }
  void TearDown() override {
    Render.paramsObserver = nullptr;
    CommandLineTest::TearDown();
  }
  void Draw(int w = 1600) {
    Render.Flush();
    params.clear();
    drawn.clear();
    DrawCommandLine(0, kBarY, w, kBarH);
  }
};

TEST_F(CommandLineDrawTest, BarMarkAndText) {
  SetLine("TPOS", 4);
  for (int bug = 0; bug < 2; ++bug) {
    LASTISABUG = (unsigned char)bug;
    ALPHACOMMAND = 0.75f;
    Draw();
    const std::vector<Drawn> boxes = Boxes(drawn);
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_FLOAT_EQ(boxes[0].x, 0);
    EXPECT_FLOAT_EQ(boxes[0].y, kBarY);
    EXPECT_FLOAT_EQ(boxes[0].w, 1600);
    EXPECT_FLOAT_EQ(boxes[0].h, kBarH);
    EXPECT_FLOAT_EQ(boxes[0].b, 0.5f);
    EXPECT_FLOAT_EQ(boxes[0].a, 0.75f);
    EXPECT_FLOAT_EQ(boxes[1].w, 0.7f * kBarH);
    EXPECT_FLOAT_EQ(boxes[1].r, bug ? 0.9f : 0.0f);
    EXPECT_FLOAT_EQ(boxes[1].g, bug ? 0.3f : 0.5f);
    EXPECT_FLOAT_EQ(boxes[1].b, bug ? 0.2f : 0.7f);
    const std::vector<Text> texts = Texts(drawn);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].s, "TPOS");
    EXPECT_FLOAT_EQ(texts[0].x, kBarH);
    EXPECT_FLOAT_EQ(texts[0].y, kBarY + 1);
    EXPECT_FLOAT_EQ(texts[0].g, 1);
    EXPECT_FLOAT_EQ(texts[0].a, 0.75f);
    // The completion's rest follows in the darker colour, its space a third of h.
    EXPECT_EQ(texts[1].s, "SPACE");
    EXPECT_FLOAT_EQ(texts[1].x, texts[0].end + kBarH / 3);
    EXPECT_FLOAT_EQ(texts[1].g, 0.4f);
    EXPECT_EQ(texts[2].s, "|");
    EXPECT_FLOAT_EQ(texts[2].x, texts[0].end);
  }
  EXPECT_FLOAT_EQ(TextEditor.editorFont.glyphAlpha, 1);
  // Depth test off, culling kind 5 and blending on for the bar; then blending
  // off and depth test on, in this order among the states set.
  const std::pair<int, int> order[] = {{1, 0}, {4, 5}, {6, 1}, {6, 0}, {1, 1}};
  size_t next = 0;
  for (const std::pair<int, int>& p : params)
    if (next < 5 && p == order[next]) ++next;
  EXPECT_EQ(next, 5u);
  EXPECT_EQ(params.front(), order[0]);
}

TEST_F(CommandLineDrawTest, CompletionAndHelpRows) {
  SetLine("ADD C", 5);
  Draw();
  const std::vector<Text> texts = Texts(drawn);
  const Text* typed = FindText(texts, "ADD C");
  const Text* rest = FindText(texts, "UBE X Y Z");
  const Text* row1 = FindText(texts, "ADD CYLINDER L R DEF");
  const Text* row2 = FindText(texts, "ADD CONE L R DEF");
  ASSERT_TRUE(typed && rest && row1 && row2);
  EXPECT_FLOAT_EQ(rest->x, typed->end);
  EXPECT_FLOAT_EQ(row1->y, kBarY + 1 - kBarH);
  EXPECT_FLOAT_EQ(row2->y, kBarY + 1 - 2 * kBarH);
  EXPECT_FLOAT_EQ(row1->x, kBarH);
  EXPECT_FLOAT_EQ(row1->r, 1);
  EXPECT_FLOAT_EQ(row1->g, 0.8f);
  EXPECT_FLOAT_EQ(row1->b, 0.3f);
  EXPECT_FLOAT_EQ(row1->a, 1 - 0.87f * kBarH / 400);
  EXPECT_FLOAT_EQ(row2->a, 1 - 0.87f * 2 * kBarH / 400);
  EXPECT_EQ(FindText(texts, "ADD CUBE X Y Z"), nullptr);  // match 0 is the completion
  int rows = 0;
  for (const Text& t : texts)
    if (t.r == 1 && t.g == 0.8f) ++rows;
  EXPECT_EQ(rows, 2);
  // The cursor at the end of the typed text.
  const Text* cursor = FindText(texts, "|");
  ASSERT_NE(cursor, nullptr);
  EXPECT_FLOAT_EQ(cursor->x, typed->end);
  EXPECT_FLOAT_EQ(TextEditor.editorFont.glyphAlpha, 1);
}

TEST_F(CommandLineDrawTest, NoHelpRowsWhileRecalledLinesFade) {
  SetLine("ADD C", 5);
  fondu_commands[5] = 0.2f;
  Draw();
  for (const Text& t : Texts(drawn)) EXPECT_FALSE(t.r == 1 && t.g == 0.8f) << t.s;
}

TEST_F(CommandLineDrawTest, CursorBlinkAndClipping) {
  struct Case {
    const char* what;
    float phase;
    int pos, w;
    const char* typed;  // the line's characters as drawn
    int cursors;
  };
  const Case cases[] = {
      {"shown at the start of the phase", 0, 2, 1600, "ABCDEFGHI", 1},
      {"shown at the end of the line", 0, 9, 1600, "ABCDEFGHI", 1},
      {"hidden from 25", 22, 2, 1600, "ABCDEFGHI", 0},
      {"the phase wraps at 50", 48, 2, 1600, "ABCDEFGHI", 1},
      {"a narrow bar stops the text before pen + h reaches w", 0, 9, 20 + 20 + 4, "AB", 0},
      {"a cursor inside the drawn part of a narrow bar", 0, 1, 20 + 20 + 4, "AB", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLine("ABCDEFGHI", c.pos);
    sc_cligno = c.phase;
    Draw(c.w);
    EXPECT_GE(sc_cligno, 0);
    EXPECT_LE(sc_cligno, 50);
    std::string typed;
    int cursors = 0;
    for (const Drawn& d : drawn) {
      if (!d.glyph) continue;
      if (d.c == '|')
        ++cursors;
      else
        typed += d.c;
    }
    EXPECT_EQ(typed, c.typed);
    EXPECT_EQ(cursors, c.cursors);
  }
  // A time step that is not a number, or a huge one, does not stall the blink.
  LEVELEDIT_TIME_DT = __builtin_nanf("");
  Draw();
  EXPECT_FLOAT_EQ(sc_cligno, 0);
  LEVELEDIT_TIME_DT = 1e30f;
  Draw();
  EXPECT_LE(sc_cligno, 50);
  LEVELEDIT_TIME_DT = 1;
}

TEST_F(CommandLineDrawTest, RecalledLinesFadeAboveTheBar) {
  AddRecord("L0");
  AddRecord("L1");
  AddRecord("L2");
  prevcommandlines_pos = 2;
  fondu_commands[0] = 1.0f;
  fondu_commands[1] = 0.5f;
  fondu_commands[3] = 0.8f;    // record -1: nothing drawn, still fading
  fondu_commands[4] = 0.005f;  // faded out: nothing at all
  Render.Flush();
  rows.clear();
  Render.paramsObserver = WatchRows;
  for (int i = 0; i < 8; ++i) dotextfonducommand(i, 0, kBarY, 1600, kBarH);
  WatchRows(1, 0);
  const std::vector<Text> texts = Texts(rows);
  const Text* l2 = FindText(texts, "L2");
  const Text* l1 = FindText(texts, "L1");
  ASSERT_TRUE(l2 && l1);
  EXPECT_EQ(FindText(texts, "L0"), nullptr);
  EXPECT_FLOAT_EQ(l2->x, 0);
  EXPECT_FLOAT_EQ(l2->y, kBarY - (kBarH + 2) + 2);
  EXPECT_FLOAT_EQ(l1->y, kBarY - 2 * (kBarH + 2) + 2);
  EXPECT_FLOAT_EQ(l2->a, 1.0f);
  EXPECT_FLOAT_EQ(l1->a, 0.25f);
  const std::vector<Drawn> boxes = Boxes(rows);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_FLOAT_EQ(boxes[0].y, kBarY - (kBarH + 2) + 1);
  EXPECT_FLOAT_EQ(boxes[0].a, 0.5f);
  EXPECT_FLOAT_EQ(boxes[1].a, 0.125f);
  EXPECT_FLOAT_EQ(fondu_commands[0], 0.98f);
  EXPECT_FLOAT_EQ(fondu_commands[1], 0.48f);
  EXPECT_FLOAT_EQ(fondu_commands[3], 0.78f);
  EXPECT_FLOAT_EQ(fondu_commands[4], 0.005f);
  dotextfonducommand(8, 0, kBarY, 1600, kBarH);  // no such entry: nothing
  dotextfonducommand(-1, 0, kBarY, 1600, kBarH);
}

}  // namespace
