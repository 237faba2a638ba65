// The drive file: its lines, bad lines left out, each pass's input pushed as
// SDL events through the real translation (a key pressed for one pass, texts
// as SDL sends them, pointer, clicks, a button held for one pass, wheel, drag,
// close), keys and buttons held across passes until their lines, captures; kinds the
// program registers, parsed and applied at their pass; the test driver's
// control tree; captures written as PNG; the lines that act on windows and
// controls by outlet (field, press, row, browse, tree) and the driver's
// browsing down a column browser.
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "kit_tree.h"
#include "platform/kit/app.h"
#include "platform/kit/controls.h"
#include "platform/kit/hid.h"
#include "platform/kit/view.h"
#include "temp_dir.h"

namespace {

using KitDrive = KitTest;

std::vector<kit::Event> Drain() {
  std::vector<kit::Event> out;
  kit::Event e;
  while (kit::NextEvent(&e)) out.push_back(e);
  return out;
}

TEST_F(KitDrive, LinesAreReadAndBadOnesLeftOut) {
  const char* text =
      "# a comment\n"
      "\n"
      "frame 3 capture start\n"
      "frame 4 key F1\n"
      "frame 4 key F13\n"  // no such key
      "frame 4 text \xC3\xA9t\xC3\xA9\n"
      "frame 5 move 200 100\n"
      "frame 5 click 200 100 right\n"
      "frame 5 click 200 100 left\n"  // only "right" may follow
      "frame 5 press 200 100 right\n"
      "frame 5 press 200\n"
      "frame 6 wheel -1\n"
      "frame 6 wheel 0\n"
      "frame 7 drag 200 100 260 140\n"
      "frame 7 drag 200 100 260\n"
      "frame 8 capture ../escape\n"
      "frame 0 close\n"
      "frame 9 close\n"
      "frame 9 explode\n";
  testing::internal::CaptureStderr();
  kit::LoadDriveText(text, "editor");
  const std::string err = testing::internal::GetCapturedStderr();
  for (int line : {5, 9, 11, 13, 15, 16, 17, 19})
    EXPECT_NE(err.find("editor: drive file line " + std::to_string(line) + " left out"), std::string::npos) << line;
  ASSERT_EQ(kit::DriveStepCount(), 9);
  const struct {
    int pass;
    kit::DriveKind kind;
  } rows[] = {{3, kit::DRIVE_CAPTURE}, {4, kit::DRIVE_KEY},   {4, kit::DRIVE_TEXT},  {5, kit::DRIVE_MOVE},
              {5, kit::DRIVE_CLICK},   {5, kit::DRIVE_PRESS}, {6, kit::DRIVE_WHEEL}, {7, kit::DRIVE_DRAG},
              {9, kit::DRIVE_CLOSE}};
  for (int i = 0; i < 9; i++) {
    EXPECT_EQ(kit::DriveStepAt(i)->pass, rows[i].pass) << i;
    EXPECT_EQ(kit::DriveStepAt(i)->kind, rows[i].kind) << i;
  }
  EXPECT_EQ(kit::DriveStepAt(1)->key, SDLK_F1);
  EXPECT_STREQ(kit::DriveStepAt(2)->text, "\xC3\xA9t\xC3\xA9");
  EXPECT_TRUE(kit::DriveStepAt(4)->right);
  EXPECT_TRUE(kit::DriveStepAt(5)->right);
  EXPECT_EQ(kit::DriveStepAt(7)->y2, 140);
  EXPECT_EQ(kit::DriveLastPass(), 9);
  const char* names[4];
  ASSERT_EQ(kit::DriveCaptures(3, names, 4), 1);
  EXPECT_STREQ(names[0], "start");
  EXPECT_EQ(kit::DriveCaptures(4, names, 4), 0);
  EXPECT_EQ(kit::DriveStepAt(9), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(kit::LoadDriveFile("/nonexistent/x.drive", "glimpse"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("glimpse: the drive file"), std::string::npos);
}

TEST_F(KitDrive, EachPassPushesItsInputAndKeysReleaseBeforeTheNext) {
  kit::LoadDriveText(
      "frame 1 key F1\n"
      "frame 1 key a\n"
      "frame 2 text \xC3\xA9t\xC3\xA9\xE2\x82\xAC\n"
      "frame 3 click 200 100 right\n"
      "frame 4 wheel 1\n"
      "frame 5 drag 10 20 30 40\n"
      "frame 6 press 50 60\n"
      "frame 7 key a\n",
      "test");
  SDL_Window* w = kit::MainWindow();
  kit::DriveBeforePump(1, w);
  std::vector<kit::Event> e = Drain();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].type, kit::EVENT_KEY_DOWN);
  EXPECT_EQ(e[0].characters[0], kit::CHAR_F1);
  EXPECT_EQ(e[1].type, kit::EVENT_KEY_DOWN);
  EXPECT_EQ(e[1].keyCode, 0u);  // key code 0 is A
  ASSERT_EQ(e[1].characterCount, 1);
  EXPECT_EQ(e[1].characters[0], 'a');  // the text SDL would send with it

  kit::DriveBeforePump(2, w);
  e = Drain();
  ASSERT_GE(e.size(), 3u);
  EXPECT_EQ(e[0].type, kit::EVENT_KEY_UP);  // pass 1's keys go up first
  EXPECT_EQ(e[1].type, kit::EVENT_KEY_UP);
  EXPECT_EQ(e[2].type, kit::EVENT_KEY_DOWN);
  ASSERT_EQ(e[2].characterCount, 3);  // Latin-1, the euro sign dropped
  EXPECT_EQ(e[2].characters[0], 0xE9);
  EXPECT_EQ(e[2].characters[2], 0xE9);

  kit::DriveBeforePump(3, w);
  e = Drain();
  const kit::Rect view = kit::ViewRectInWindow();
  bool down = false, up = false;
  for (const kit::Event& x : e) {
    if (x.type == kit::EVENT_RIGHT_DOWN) {
      down = true;
      EXPECT_EQ(x.x, 200);
      EXPECT_EQ(x.y, view.h - 100 - 0.5);
    }
    up |= x.type == kit::EVENT_RIGHT_UP;
  }
  EXPECT_TRUE(down && up);

  kit::DriveBeforePump(4, w);
  e = Drain();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].type, kit::EVENT_SCROLL_WHEEL);
  EXPECT_EQ(e[0].deltaY, -1);  // a step towards the user

  kit::DriveBeforePump(5, w);
  e = Drain();
  std::vector<int> types;
  for (const kit::Event& x : e) types.push_back(x.type);
  const std::vector<int> drag = {kit::EVENT_MOUSE_MOVED, kit::EVENT_LEFT_DOWN, kit::EVENT_LEFT_DRAGGED,
                                 kit::EVENT_LEFT_DRAGGED, kit::EVENT_LEFT_UP};
  EXPECT_EQ(types, drag);
  EXPECT_EQ(e.back().x, 30);

  // A press is held over its pass and let go before the next pass's input.
  kit::DriveBeforePump(6, w);
  types.clear();
  for (const kit::Event& x : Drain()) types.push_back(x.type);
  EXPECT_EQ(types, (std::vector<int>{kit::EVENT_MOUSE_MOVED, kit::EVENT_LEFT_DOWN}));
  kit::DriveBeforePump(7, w);
  types.clear();
  for (const kit::Event& x : Drain()) types.push_back(x.type);
  EXPECT_EQ(types, (std::vector<int>{kit::EVENT_LEFT_UP, kit::EVENT_KEY_DOWN}));
  kit::DriveBeforePump(8, w);
  types.clear();
  for (const kit::Event& x : Drain()) types.push_back(x.type);
  EXPECT_EQ(types, (std::vector<int>{kit::EVENT_KEY_UP}));
}

TEST_F(KitDrive, APadButtonReachesTheGamePadCallback) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  kit::HIDManager* manager = kit::HIDManagerCreate();
  const kit::HIDMatch matches[2] = {{1, 4}, {1, 5}};
  kit::HIDManagerSetDeviceMatchingMultiple(manager, matches, 2);
  static std::vector<kit::HIDValue> values;
  values.clear();
  kit::HIDManagerRegisterInputValueCallback(
      manager, [](void*, int, void*, const kit::HIDValue& v) { values.push_back(v); }, nullptr);
  kit::HIDManagerScheduleWithRunLoop(manager);
  ASSERT_EQ(kit::HIDManagerOpen(manager), 0);
  const int pad = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                            SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(pad, 0) << SDL_GetError();
  Drain();
  ASSERT_EQ(kit::HIDManagerDeviceCount(manager), 1);
  const int instance = SDL_JoystickGetDeviceInstanceID(pad);
  kit::DriverPadButton(instance, SDL_CONTROLLER_BUTTON_B, true);
  kit::DriverPadButton(instance, SDL_CONTROLLER_BUTTON_B, false);
  Drain();
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].elementType, kit::HID_ELEMENT_BUTTON);
  EXPECT_EQ(values[0].usage, 2);  // B
  EXPECT_EQ(values[0].integerValue, 1);
  EXPECT_EQ(values[1].integerValue, 0);
  SDL_JoystickDetachVirtual(pad);
  Drain();
  kit::HIDManagerRelease(manager);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TEST_F(KitDrive, ControlTreeAndFindingByOutlet) {
  kit::DialogWindow w;
  kit::CopyText(w.outlet, sizeof w.outlet, "progress");
  kit::CopyText(w.title, sizeof w.title, "Working");
  w.content = {0, 0, 200, 60};
  kit::Label status;
  kit::CopyText(status.outlet, sizeof status.outlet, "status");
  status.SetString("Loading");
  status.frame = {10, 30, 180, 20};
  kit::ProgressIndicator bar;
  kit::CopyText(bar.outlet, sizeof bar.outlet, "bar");
  bar.value = 50;
  bar.frame = {10, 10, 180, 10};
  kit::TextField name;
  kit::CopyText(name.outlet, sizeof name.outlet, "name");
  name.frame = {0, 0, 1, 1};
  w.AddView(&status);
  w.AddView(&bar);
  w.AddView(&name);
  kit::OrderFront(&w);
  EXPECT_EQ(kit::FindWindowByOutlet("progress"), &w);
  EXPECT_EQ(kit::FindWindowByOutlet("infos"), nullptr);
  EXPECT_EQ(kit::FindControlByOutlet("progress", "bar"), &bar);
  EXPECT_EQ(kit::FindControlByOutlet("progress", "none"), nullptr);
  EXPECT_FALSE(kit::DriverSetText(&status, "no"));  // labels are not typed into
  EXPECT_TRUE(kit::DriverSetText(&name, "scene"));
  char tree[1024];
  kit::ControlTree(tree, sizeof tree);
  EXPECT_STREQ(tree,
               "window progress \"Working\" 0 0 200 60 key\n"
               "  label status \"Loading\" 10 30 180 20\n"
               "  progress bar \"\" 10 10 180 10 50\n"
               "  field name \"scene\" 0 0 1 1\n");
  char small[16];
  EXPECT_EQ(kit::ControlTree(small, sizeof small), 15);
  EXPECT_EQ(strlen(small), 15u);
}

TEST_F(KitDrive, CapturesAreWrittenAsPngInAFolderMadeForThem) {
  TempDir dir;
  const std::string folder = dir.File("shots");
  const unsigned char rgba[2 * 3 * 4] = {255, 0,  0,  255, 0,  255, 0,  255, 0,  0,  255, 255,
                                         10,  20, 30, 255, 40, 50,  60, 255, 70, 80, 90,  255};
  char path[512];
  ASSERT_TRUE(kit::SaveCapture(folder.c_str(), "start", rgba, 3, 2, path, sizeof path));
  EXPECT_EQ(std::string(path), folder + "/start.png");
  char refused[512];
  EXPECT_FALSE(kit::SaveCapture(folder.c_str(), "../x", rgba, 3, 2, refused, sizeof refused));
  EXPECT_FALSE(kit::SaveCapture(folder.c_str(), "x", nullptr, 3, 2, refused, sizeof refused));
  // Read back independently: the IHDR's size and the first row once inflated.
  FILE* f = fopen(path, "rb");
  ASSERT_NE(f, nullptr);
  std::vector<unsigned char> png(1 << 16);
  png.resize(fread(png.data(), 1, png.size(), f));
  fclose(f);
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
  EXPECT_EQ(memcmp(png.data() + 12, "IHDR", 4), 0);
  EXPECT_EQ(png[19], 3);  // width
  EXPECT_EQ(png[23], 2);  // height
  std::vector<unsigned char> idat;
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t n = (size_t)png[at] << 24 | (size_t)png[at + 1] << 16 | (size_t)png[at + 2] << 8 | png[at + 3];
    if (!memcmp(png.data() + at + 4, "IDAT", 4))
      idat.insert(idat.end(), png.begin() + at + 8, png.begin() + at + 8 + n);
    at += 12 + n;
  }
  const int channels = png[25] == 6 ? 4 : 3;
  std::vector<unsigned char> raw(2 * (1 + 3 * channels));
  uLongf rawSize = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &rawSize, idat.data(), idat.size()), Z_OK);
  ASSERT_EQ(raw[0], 0);  // no filter on the first row
  EXPECT_EQ(raw[1], 255);
  EXPECT_EQ(raw[1 + channels + 1], 255);
  unlink(path);
  rmdir(folder.c_str());
}

// ---- Held input ----

// One pass's events as words: "kdA+S" a key down typing A with Shift, "ku" its
// up, "fl+C" a modifier change, "mv"/"ld"/"rd" a move or a left or right drag,
// "ln"/"lu"/"rn"/"ru" a button down or up, with the point in window points.
std::string Trace() {
  const kit::Rect view = kit::ViewRectInWindow();
  std::string out;
  for (const kit::Event& e : Drain()) {
    std::string w;
    const bool key = e.type == kit::EVENT_KEY_DOWN || e.type == kit::EVENT_KEY_UP || e.type == kit::EVENT_FLAGS_CHANGED;
    switch (e.type) {
      case kit::EVENT_KEY_DOWN: w = "kd"; break;
      case kit::EVENT_KEY_UP: w = "ku"; break;
      case kit::EVENT_FLAGS_CHANGED: w = "fl"; break;
      case kit::EVENT_MOUSE_MOVED: w = "mv"; break;
      case kit::EVENT_LEFT_DRAGGED: w = "ld"; break;
      case kit::EVENT_RIGHT_DRAGGED: w = "rd"; break;
      case kit::EVENT_LEFT_DOWN: w = "ln"; break;
      case kit::EVENT_LEFT_UP: w = "lu"; break;
      case kit::EVENT_RIGHT_DOWN: w = "rn"; break;
      case kit::EVENT_RIGHT_UP: w = "ru"; break;
      default: w = "?"; break;
    }
    if (key) {
      for (int i = 0; i < e.characterCount; i++) w += (char)e.characters[i];
      if (e.modifierFlags & kit::MOD_SHIFT) w += "+S";
      if (e.modifierFlags & kit::MOD_COMMAND) w += "+C";
    } else {
      w += " " + std::to_string((int)e.x) + "," + std::to_string((int)(view.h - 0.5 - e.y));
    }
    out += (out.empty() ? "" : " ") + w;
  }
  return out;
}

TEST_F(KitDrive, HeldLinesAreReadAndBadOnesLeftOut) {
  const char* text =
      "frame 1 down ShiftLeft\n"
      "frame 2 up Space\n"
      "frame 3 release 30 40 right\n"
      "frame 1 press 1 2\n"           // another press comes before the release: one pass
      "frame 4 press 5 6\n"           // the same
      "frame 6 release 7 8\n"
      "frame 5 press 9 9\n"           // pairs, being before the release by pass
      "frame 1 press 3 3 right\n"     // ended by the right release
      "frame 1 down\n"
      "frame 1 down Nope\n"
      "frame 1 up F13\n"
      "frame 1 up a b\n"
      "frame 1 release 10\n"
      "frame 1 release\n"
      "frame 1 release 10 20 left\n"
      "frame 1 release 10 x\n";
  testing::internal::CaptureStderr();
  kit::LoadDriveText(text, "glimpse");
  const std::string err = testing::internal::GetCapturedStderr();
  for (int line = 9; line <= 16; line++)
    EXPECT_NE(err.find("glimpse: drive file line " + std::to_string(line) + " left out"), std::string::npos) << line;
  EXPECT_EQ(err.find("line 8 left out"), std::string::npos);
  ASSERT_EQ(kit::DriveStepCount(), 8);
  const struct {
    kit::DriveKind kind;
    int key, x, y;
    bool right, held;
  } rows[] = {
      {kit::DRIVE_KEY_DOWN, SDLK_LSHIFT, 0, 0, false, false}, {kit::DRIVE_KEY_UP, SDLK_SPACE, 0, 0, false, false},
      {kit::DRIVE_RELEASE, 0, 30, 40, true, false},           {kit::DRIVE_PRESS, 0, 1, 2, false, false},
      {kit::DRIVE_PRESS, 0, 5, 6, false, false},              {kit::DRIVE_RELEASE, 0, 7, 8, false, false},
      {kit::DRIVE_PRESS, 0, 9, 9, false, true},               {kit::DRIVE_PRESS, 0, 3, 3, true, true},
  };
  for (int i = 0; i < 8; i++) {
    SCOPED_TRACE(i);
    const kit::DriveStep* d = kit::DriveStepAt(i);
    EXPECT_EQ(d->kind, rows[i].kind);
    EXPECT_EQ(d->key, rows[i].key);
    EXPECT_EQ(d->x, rows[i].x);
    EXPECT_EQ(d->y, rows[i].y);
    EXPECT_EQ(d->right, rows[i].right);
    EXPECT_EQ(d->held, rows[i].held);
  }
}

// Each case: a file, then the events of passes 1, 2, ... and what is reported
// when the lines are applied.
TEST_F(KitDrive, HeldKeysAndButtonsStayDownUntilTheirLines) {
  const struct {
    const char* name;
    const char* file;
    std::vector<std::string> passes;
    std::vector<std::string> reported;
  } cases[] = {
      {"a key held with Shift over passes, a one-pass key typed under it",
       "frame 1 down ShiftLeft\nframe 1 down a\nframe 2 key b\nframe 4 up a\nframe 5 up ShiftLeft\n",
       {"fl+S kdA+S", "kdB+S", "kuB+S", "kuA+S", "fl", ""},
       {}},
      {"a split left click dragged by a move line",
       "frame 1 press 10 20\nframe 2 move 30 40\nframe 4 release 70 80\n",
       {"mv 10,20 ln 10,20", "ld 30,40", "", "ld 70,80 lu 70,80", ""},
       {}},
      {"a right click split in place",
       "frame 1 press 10 20 right\nframe 3 release 10 20 right\n",
       {"mv 10,20 rn 10,20", "", "ru 10,20", ""},
       {}},
      {"a press without a release of its own stays one pass",
       "frame 1 press 5 5\nframe 2 press 6 6\nframe 4 release 8 8\n",
       {"mv 5,5 ln 5,5", "lu 5,5 mv 6,6 ln 6,6", "", "ld 8,8 lu 8,8"},
       {}},
      {"a held right button under a one-pass left press, lines out of order",
       "frame 3 release 9 9 right\nframe 1 press 4 4 right\nframe 2 press 7 7\n",
       {"mv 4,4 rn 4,4", "rd 7,7 ln 7,7", "lu 7,7 rd 9,9 ru 9,9", ""},
       {}},
      {"a key still held at the end goes up after the last pass, as an unended press does",
       "frame 1 down CtrlLeft\nframe 2 press 5 5\n",
       {"fl+C", "mv 5,5 ln 5,5", "lu 5,5 fl", ""},
       {}},
      {"taps go down and up within their pass, in the file's order; a tap under a held modifier is a chord",
       "frame 1 tap a\nframe 1 tap b\nframe 2 down CtrlLeft\nframe 2 tap c\nframe 3 up CtrlLeft\n",
       {"kda kua kdb kub", "fl+C kdc+C kuc+C", "fl"},
       {}},
      {"ups and releases of nothing, a key held twice",
       "frame 1 up a\nframe 1 down a\nframe 1 down a\nframe 2 release 3 3\nframe 2 release 3 3 right\n",
       {"kda", "", "kua"},
       {"frame 1: the key is not held", "frame 1: the key is held already", "frame 2: the button is not held"}},
  };
  SDL_Window* w = kit::MainWindow();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::LoadDriveText(c.file, "test");
    Drain();
    testing::internal::CaptureStderr();
    for (size_t pass = 1; pass <= c.passes.size(); pass++) {
      kit::DriveBeforePump((int)pass, w);
      EXPECT_EQ(Trace(), c.passes[pass - 1]) << "pass " << pass;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    for (const std::string& r : c.reported) EXPECT_NE(err.find(r), std::string::npos) << r << "\n" << err;
    if (c.reported.empty()) {
      EXPECT_EQ(err, "");
    }
  }
}

// ---- Kinds the program registers ----

// What the registered kinds applied, as "pass word text" lines.
std::vector<std::string>& Applied() {
  static std::vector<std::string> applied;
  return applied;
}

// "order N [PATH]": a number, then an optional path kept as text.
bool ParseOrder(const char* rest, kit::DriveStep* d) {
  char* end = nullptr;
  const long v = strtol(rest, &end, 10);
  if (end == rest || (*end && *end != ' ')) return false;
  d->x = (int)v;
  while (*end == ' ') end++;
  const size_t n = strlen(end);
  if (n >= sizeof d->text) return false;
  memcpy(d->text, end, n + 1);
  return true;
}
void ApplyOrder(const kit::DriveStep* d) {
  Applied().push_back(std::to_string(d->pass) + " order " + std::to_string(d->x) + " " + d->text);
}
// "reply ...": the rest of the line, which must not be empty.
bool ParseReply(const char* rest, kit::DriveStep* d) {
  if (!rest[0] || strlen(rest) >= sizeof d->text) return false;
  memcpy(d->text, rest, strlen(rest) + 1);
  return true;
}
void ApplyReply(const kit::DriveStep* d) { Applied().push_back(std::to_string(d->pass) + " reply " + d->text); }

class KitDriveKinds : public KitDrive {
 protected:
  void SetUp() override {
    KitDrive::SetUp();
    Applied().clear();
    ASSERT_TRUE(kit::RegisterDriveKind("order", ParseOrder, ApplyOrder));
    ASSERT_TRUE(kit::RegisterDriveKind("reply", ParseReply, ApplyReply));
  }
  void TearDown() override {
    kit::ClearDriveKinds();
    kit::ClearDrive();
    KitDrive::TearDown();
  }
};

TEST_F(KitDriveKinds, RegisteredKindsAreParsedAndAppliedAtTheirPassOnly) {
  const std::string path = "/tmp/" + std::string(900, 'p') + "/scene.qel";
  const std::string text =
      "frame 2 order 41 " + path + "\r\n"
      "frame 2 key F1\n"
      "frame 2 reply cancel\n"
      "frame 3 order 46\n"
      "frame 3 order x\n"            // its parser refuses it
      "frame 3 reply\n"              // nothing to reply
      "frame 3 orders 12\n"          // not the word registered
      "frame 3 answer cancel\n";     // never registered
  testing::internal::CaptureStderr();
  kit::LoadDriveText(text.c_str(), "editor");
  const std::string err = testing::internal::GetCapturedStderr();
  for (int line : {5, 6, 7, 8})
    EXPECT_NE(err.find("editor: drive file line " + std::to_string(line) + " left out"), std::string::npos) << line;
  EXPECT_EQ(err.find("line 1 left out"), std::string::npos);
  ASSERT_EQ(kit::DriveStepCount(), 4);
  EXPECT_EQ(kit::DriveStepAt(0)->kind, kit::DRIVE_REGISTERED);
  EXPECT_EQ(kit::DriveStepAt(1)->kind, kit::DRIVE_KEY);
  EXPECT_EQ(kit::DriveLastPass(), 3);

  SDL_Window* w = kit::MainWindow();
  kit::DriveBeforePump(1, w);
  EXPECT_TRUE(Applied().empty());
  EXPECT_TRUE(Drain().empty());
  kit::DriveBeforePump(2, w);
  const std::vector<std::string> two = {"2 order 41 " + path, "2 reply cancel"};
  EXPECT_EQ(Applied(), two);  // in file order, the line end left out
  std::vector<kit::Event> e = Drain();
  ASSERT_EQ(e.size(), 1u);  // the built-in key of the same pass still goes as an event
  EXPECT_EQ(e[0].characters[0], kit::CHAR_F1);
  Applied().clear();
  kit::DriveBeforePump(3, w);
  EXPECT_EQ(Applied(), std::vector<std::string>{"3 order 46 "});
}

TEST_F(KitDriveKinds, RegistrationRefusesBadWordsTakenWordsAndAFullTable) {
  const struct {
    const char* word;
    bool withFunctions;
  } refused[] = {
      {"", true},      {"Order", true},    {"act2", true},  {"key", true}, {"capture", true},
      {"order", true}, {"noparser", false}, {"sixteenlettersxx", true}, {nullptr, true}, {"release", true},
      {"down", true},  {"up", true},
  };
  for (const auto& r : refused)
    EXPECT_FALSE(kit::RegisterDriveKind(r.word, r.withFunctions ? ParseReply : nullptr, ApplyReply))
        << (r.word ? r.word : "(null)");
  EXPECT_FALSE(kit::RegisterDriveKind("fifteenletterss", ParseReply, nullptr));
  EXPECT_TRUE(kit::RegisterDriveKind("fifteenletterss", ParseReply, ApplyReply));
  // Two are registered by the fixture and one here: the table takes 13 more.
  int more = 0;
  for (char c = 'a'; c <= 'z'; c++) {
    const char word[] = {'k', 'i', 'n', 'd', c, 0};
    if (kit::RegisterDriveKind(word, ParseReply, ApplyReply)) more++;
  }
  EXPECT_EQ(more, kit::DRIVE_KINDS - 3);
  // A longer word whose first 15 letters are a registered word is no kind.
  testing::internal::CaptureStderr();
  kit::LoadDriveText("frame 1 fifteenletterss yes\nframe 1 fifteenletterssx yes\n", "editor");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("line 2 left out"), std::string::npos);
  EXPECT_EQ(kit::DriveStepCount(), 1);
}

// Up to DRIVE_STEPS steps are taken, in a file of more than 64 KiB; the
// steps past them, and lines too long to hold, are reported.
TEST_F(KitDriveKinds, StepsBeyondTheLimitAndLinesTooLongAreLeftOut) {
  TempDir dir;
  const std::string file = dir.File("long.drive");
  std::string text;
  for (int i = 0; i < kit::DRIVE_STEPS + 2; i++) text += "frame " + std::to_string(1 + i / 8) + " reply " + std::to_string(i) + "\n";
  text += "frame 1 reply " + std::string(kit::DRIVE_LINE_SIZE, 'x') + "\n";
  ASSERT_GT(text.size(), 65536u);
  FILE* f = fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(kit::LoadDriveFile(file.c_str(), "editor"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(kit::DriveStepCount(), kit::DRIVE_STEPS);
  for (int line : {kit::DRIVE_STEPS + 1, kit::DRIVE_STEPS + 2, kit::DRIVE_STEPS + 3})
    EXPECT_NE(err.find("line " + std::to_string(line) + " left out"), std::string::npos) << line;
  EXPECT_STREQ(kit::DriveStepAt(kit::DRIVE_STEPS - 1)->text, std::to_string(kit::DRIVE_STEPS - 1).c_str());
  kit::DriveBeforePump(kit::DRIVE_STEPS / 8, kit::MainWindow());
  EXPECT_EQ(Applied().size(), 8u);
  unlink(file.c_str());
}

// The display server's own pointer moves count until the drive moves the mouse
// itself; from then on only the drive's moves do, and nothing else is dropped.
TEST_F(KitDrive, TheDrivesPointerHoldsAgainstTheServers) {
  SDL_Window* w = kit::MainWindow();
  auto serverMove = [&](int x) {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(w);
    e.motion.x = x;
    e.motion.y = 5;
    SDL_PushEvent(&e);
  };
  kit::LoadDriveText("frame 1 move 40 10\n", "editor");
  Drain();
  serverMove(7);
  std::vector<kit::Event> e = Drain();
  ASSERT_EQ(e.size(), 1u);  // before the drive's first move
  EXPECT_EQ(e[0].x, 7);
  kit::DriveBeforePump(1, w);
  serverMove(8);
  SDL_Event button;
  memset(&button, 0, sizeof button);
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.windowID = SDL_GetWindowID(w);
  button.button.button = SDL_BUTTON_LEFT;
  button.button.x = 9;
  SDL_PushEvent(&button);
  e = Drain();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].type, kit::EVENT_MOUSE_MOVED);
  EXPECT_EQ(e[0].x, 40);
  EXPECT_EQ(e[1].type, kit::EVENT_LEFT_DOWN);
  kit::ClearDrive();
  serverMove(11);  // no drive: the server's moves count again
  e = Drain();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].x, 11);
}

// ---- Windows and controls by outlet ----

TEST_F(KitDrive, ControlLinesAreReadWithTheirOutletsAndBadOnesLeftOut) {
  const char* text =
      "frame 2 field saveqel FileName /tmp/out dir/a b.qel\n"
      "frame 2 field saveqel FileName\n"             // an empty text
      "frame 3 press overwrite doOk\n"
      "frame 3 press 10 20\n"                        // two numbers: the point form
      "frame 4 row movie table 3\n"
      "frame 5 browse loadqel /data/sub/s.qel\n"
      "frame 6 tree gallery_1\n"
      "frame 7 press overwrite\n"                    // no control
      "frame 7 press overwrite doOk extra\n"
      "frame 7 row movie table -1\n"
      "frame 7 row movie table x\n"
      "frame 7 browse loadqel relative/path\n"
      "frame 7 browse loadqel\n"
      "frame 7 tree ../up\n"
      "frame 7 field sa/veqel FileName x\n"
      "frame 7 field saveqel\n";
  testing::internal::CaptureStderr();
  kit::LoadDriveText(text, "editor");
  const std::string err = testing::internal::GetCapturedStderr();
  for (int line = 8; line <= 16; line++)
    EXPECT_NE(err.find("drive file line " + std::to_string(line) + " left out"), std::string::npos) << line;
  ASSERT_EQ(kit::DriveStepCount(), 7);
  const struct {
    kit::DriveKind kind;
    const char *window, *control, *text;
    int row;
  } rows[] = {
      {kit::DRIVE_FIELD, "saveqel", "FileName", "/tmp/out dir/a b.qel", 0},
      {kit::DRIVE_FIELD, "saveqel", "FileName", "", 0},
      {kit::DRIVE_PRESS_CONTROL, "overwrite", "doOk", "", 0},
      {kit::DRIVE_PRESS, "", "", "", 0},
      {kit::DRIVE_ROW, "movie", "table", "", 3},
      {kit::DRIVE_BROWSE, "loadqel", "", "/data/sub/s.qel", 0},
      {kit::DRIVE_TREE, "", "", "gallery_1", 0},
  };
  for (int i = 0; i < 7; i++) {
    SCOPED_TRACE(i);
    const kit::DriveStep* d = kit::DriveStepAt(i);
    EXPECT_EQ(d->kind, rows[i].kind);
    EXPECT_STREQ(d->window, rows[i].window);
    EXPECT_STREQ(d->control, rows[i].control);
    EXPECT_STREQ(d->text, rows[i].text);
    EXPECT_EQ(d->row, rows[i].row);
  }
  EXPECT_EQ(kit::DriveStepAt(3)->x, 10);
}

class KitDriveDialog : public KitTest {
 protected:
  TreeNode root;
  kit::DialogWindow w;
  kit::Browser browser;
  kit::TextField field;
  kit::Button ok, cancel;
  kit::RadioButton radio;
  kit::TableView table;
  kit::PathControl path;
  kit::TextView text;
  std::vector<std::string> sent;

  static void Note(void* p, kit::Control* c) { static_cast<KitDriveDialog*>(p)->sent.push_back(c->outlet); }
  static void NoteDouble(void* p, kit::Control* c) {
    KitDriveDialog* t = static_cast<KitDriveDialog*>(p);
    t->sent.push_back(std::string("double ") + AsNode(t->browser.ItemAt(t->browser.clickedColumn, t->browser.clickedRow))->path);
    (void)c;
  }
  void Add(kit::Control* c, const char* outlet, kit::Rect frame) {
    kit::CopyText(c->outlet, sizeof c->outlet, outlet);
    c->frame = frame;
    c->target = this;
    c->action = Note;
    w.AddView(c);
  }
  void SetUp() override {
    KitTest::SetUp();
    SampleTree(&root);
    kit::CopyText(w.outlet, sizeof w.outlet, "loadqel");
    kit::CopyText(w.title, sizeof w.title, "Load");
    w.content = {0, 0, 400, 300};
    Add(&browser, "_browser", {10, 100, 300, 160});
    browser.doubleAction = NoteDouble;
    ServeTree(&browser, &root);
    Add(&field, "FileName", {10, 70, 300, 22});
    Add(&ok, "doLoad", {300, 10, 80, 28});
    kit::CopyText(ok.title, sizeof ok.title, "Load");
    Add(&cancel, "doForget", {210, 10, 80, 28});
    Add(&radio, "light", {10, 40, 100, 20});
    radio.state = 1;
    table.rowCount = [](void*, const kit::TableView*) { return 5; };
    Add(&table, "parts", {320, 100, 70, 160});
    kit::CopyText(path.url, sizeof path.url, "/data");
    Add(&path, "FilePath", {10, 270, 380, 22});
    Add(&text, "Desc", {120, 40, 80, 22});
    text.SetString("line \"one\"\ntwo");
    w.defaultButton = &ok;
    w.cancelButton = &cancel;
    kit::OrderFront(&w);
  }
};

TEST_F(KitDriveDialog, BrowsingClicksDownTheColumnsAndDoubleClicksTheLastComponent) {
  const struct {
    const char* path;
    bool found;
    int columns;
    const char* doubled;
  } cases[] = {
      {"/data/sub/deep/d.qel", true, 3, "/data/sub/deep/d.qel"},
      {"/data/a.qel", true, 1, "/data/a.qel"},
      {"/data/sub/", true, 2, "/data/sub"},   // a folder, its trailing slash aside
      {"/data/sub/none.qel", false, 2, nullptr},
      {"/data/su", false, 1, nullptr},         // a prefix of a name is no component
      {"/data/a.qel/x", false, 1, nullptr},    // below a file
      {"/elsewhere/a.qel", false, 1, nullptr},
      {"data/a.qel", false, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    sent.clear();
    browser.ReloadColumn(0);
    EXPECT_EQ(kit::DriverBrowse(&w, &browser, c.path), c.found);
    EXPECT_EQ(browser.columnCount, c.columns);
    if (c.doubled) {
      ASSERT_FALSE(sent.empty());
      EXPECT_EQ(sent.back(), std::string("double ") + c.doubled);
    } else {
      EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string("double ")), 0);
      for (const std::string& s : sent) EXPECT_NE(s.rfind("double", 0), 0u) << s;
    }
  }
  // The deepest row a scrolled column holds is brought into view.
  browser.ReloadColumn(0);
  ASSERT_TRUE(kit::DriverBrowse(&w, &browser, "/data/r19"));
  EXPECT_GT(browser.scrollY[0], 0);
}

TEST_F(KitDriveDialog, TheControlTreeShowsTheNewKindsAndTheBrowsersColumns) {
  browser.ClickRow(0, 0);
  browser.ClickRow(1, 1);
  char tree[8192];
  kit::ControlTree(tree, sizeof tree);
  const std::string t = tree;
  for (const char* line : {
           "window loadqel \"Load\" ",
           "  browser _browser \"\" 10 100 300 160 columns 2 selected 1 rows 1\n"
           "    column 0 selected 0 \"sub\" \"a.qel\" \"b.qel\" \"r00\"",
           "    column 1 selected 1 \"deep\" \"s.qel\"\n",
           "  radio light \"\" 10 40 100 20 1\n",
           "  table parts \"\" 320 100 70 160 -1\n",
           "  path FilePath \"/data\" 10 270 380 22\n",
           "  textview Desc \"line \\\"one\\\"\\ntwo\" 120 40 80 22\n",
           "  button doLoad \"Load\" 300 10 80 28 0\n",
       })
    EXPECT_NE(t.find(line), std::string::npos) << line << "\n---\n" << t;
  table.multipleSelection = true;
  table.SelectRow(1);
  table.ExtendSelection(3, false);
  std::string longText(200, 'x');
  text.SetString(longText.c_str());
  kit::ControlTree(tree, sizeof tree);
  EXPECT_NE(std::string(tree).find("  table parts \"\" 320 100 70 160 3 rows 1,3\n"), std::string::npos) << tree;
  EXPECT_NE(std::string(tree).find("  textview Desc \"" + std::string(60, 'x') + "\" "), std::string::npos) << tree;
}

TEST_F(KitDriveDialog, ControlLinesActOnTheirPassThroughTheDriver) {
  TempDir dir;
  kit::SetCaptureFolder(dir.path.c_str());
  kit::LoadDriveText(
      "frame 1 field loadqel FileName /data/b.qel\n"
      "frame 2 browse loadqel /data/sub/s.qel\n"
      "frame 3 row loadqel parts 2\n"
      "frame 3 tree dialog\n"
      "frame 4 press loadqel doLoad\n"
      "frame 5 press loadqel nothing\n"
      "frame 5 browse nowindow /data\n"
      "frame 5 row loadqel parts 9\n",
      "test");
  kit::DriveBeforePump(1, kit::MainWindow());
  Pump();
  EXPECT_STREQ(field.value, "/data/b.qel");
  EXPECT_EQ(sent, std::vector<std::string>({"FileName"}));
  kit::DriveBeforePump(2, kit::MainWindow());
  Pump();
  EXPECT_EQ(sent.back(), "double /data/sub/s.qel");
  kit::DriveBeforePump(3, kit::MainWindow());
  Pump();
  EXPECT_EQ(table.selectedRow, 2);
  FILE* f = fopen(dir.File("dialog.txt").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char written[8192] = "";
  written[fread(written, 1, sizeof written - 1, f)] = 0;
  fclose(f);
  char now[8192];
  kit::ControlTree(now, sizeof now);
  EXPECT_STREQ(written, now);
  EXPECT_NE(std::string(written).find("column 1 selected 1 \"deep\" \"s.qel\""), std::string::npos);
  sent.clear();
  kit::DriveBeforePump(4, kit::MainWindow());
  EXPECT_TRUE(sent.empty());  // pressed through events: the pump runs it
  Pump();
  EXPECT_EQ(sent, std::vector<std::string>({"doLoad"}));
  testing::internal::CaptureStderr();
  kit::DriveBeforePump(5, kit::MainWindow());
  Pump();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("frame 5: no such control"), std::string::npos) << err;
  EXPECT_NE(err.find("frame 5: no such window"), std::string::npos) << err;
  EXPECT_NE(err.find("frame 5: the control does not take it"), std::string::npos) << err;
  EXPECT_EQ(table.selectedRow, 2);
  // Without a capture folder a tree is reported, not written.
  kit::SetCaptureFolder("");
  kit::LoadDriveText("frame 1 tree none\n", "test");
  testing::internal::CaptureStderr();
  kit::DriveBeforePump(1, kit::MainWindow());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be written"), std::string::npos);
  EXPECT_EQ(dir.Files().size(), 1u);
}

// A field line types into a text view too, its escapes turned into the
// characters the tree writes them for; a view that is not editable refuses it.
TEST_F(KitDriveDialog, FieldLinesTypeIntoEditableTextViews) {
  const struct {
    const char* line;
    bool editable;
    const char* text;
  } cases[] = {
      {"frame 1 field loadqel Desc ADD CUBE 2 2 2\\nROT X 90", true, "ADD CUBE 2 2 2\nROT X 90"},
      // \\n is a backslash then n; an escape the tree does not write stays as it is.
      {"frame 1 field loadqel Desc a\\tb \\\\n \\\"q\\\" \\x", true, "a\tb \\n \"q\" \\x"},
      {"frame 1 field loadqel Desc", true, ""},
      {"frame 1 field loadqel Desc typed", false, "kept"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    text.SetString("kept");
    text.editable = c.editable;
    sent.clear();
    kit::ClearDrive();
    kit::LoadDriveText(c.line, "test");
    ASSERT_EQ(kit::DriveStepCount(), 1);
    testing::internal::CaptureStderr();
    kit::DriveBeforePump(1, kit::MainWindow());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text.text, c.text);
    if (c.editable) {
      EXPECT_EQ(text.caret, (int)text.text.size()) << "typed: the caret after the text";
      EXPECT_EQ(sent, std::vector<std::string>({"Desc"}));
      EXPECT_EQ(err, "");
    } else {
      EXPECT_TRUE(sent.empty());
      EXPECT_NE(err.find("the control does not take it"), std::string::npos) << err;
    }
  }
  text.editable = true;
}

}  // namespace

// ---- Windows drawn inside the view ----

namespace {

// The view's windows as a drawing library would install them: "view" with a
// control "go" that takes presses (at view point (30, 40), again two passes
// later for "twice"), "stiff" that takes nothing; other windows unknown.
std::vector<std::string> viewLines;
kit::DriveViewAnswer ViewApply(const kit::DriveStep* d, SDL_Window* window) {
  if (strcmp(d->window, "view")) return kit::DRIVE_VIEW_NO_WINDOW;
  viewLines.push_back(std::to_string(d->kind) + " " + d->control);
  if (!strcmp(d->control, "stiff")) return kit::DRIVE_VIEW_REFUSED;
  if (strcmp(d->control, "go") && strcmp(d->control, "twice")) return kit::DRIVE_VIEW_NO_CONTROL;
  int x = 0, y = 0;
  kit::ViewPointToWindow(30, 40, &x, &y);
  kit::DriverPressAt(x, y, 0, window);
  if (!strcmp(d->control, "twice")) kit::DriverPressAt(x, y, 2, window);
  return kit::DRIVE_VIEW_DONE;
}
int ViewTree(char* out, int size) { return snprintf(out, (size_t)size, "window view \"In view\" 1 2 3 4\n"); }

class KitDriveView : public KitDrive {
 protected:
  void SetUp() override {
    KitDrive::SetUp();
    viewLines.clear();
    const kit::DriveViewHooks hooks = {ViewApply, ViewTree};
    kit::SetDriveViewHooks(&hooks);
  }
  void TearDown() override {
    kit::SetDriveViewHooks(nullptr);
    KitDrive::TearDown();
  }
};

int LeftDowns(const std::vector<kit::Event>& e, double* x, double* y) {
  int n = 0;
  for (const kit::Event& v : e)
    if (v.type == kit::EVENT_LEFT_DOWN) {
      n++;
      *x = v.x, *y = v.y;
    }
  return n;
}

// Lines for a window the kit does not know go to the view's hook, which
// presses at its control's place: down on its pass, up before the next pass's
// input, and a press asked for later comes at that pass; the hook's answers
// are reported as the kit's own.
TEST_F(KitDriveView, UnknownWindowsGoToTheViewsHookWhichPressesAtTheControl) {
  kit::LoadDriveText(
      "frame 1 press view go\n"
      "frame 3 press view twice\n"
      "frame 6 press view stiff\n"
      "frame 6 field view missing some text\n"
      "frame 6 row nowhere list 2\n",
      "test");
  SDL_Window* w = kit::MainWindow();
  const kit::Rect view = kit::ViewRectInWindow();
  double x = 0, y = 0;
  kit::DriveBeforePump(1, w);
  std::vector<kit::Event> e = Drain();
  ASSERT_EQ(LeftDowns(e, &x, &y), 1);
  EXPECT_EQ(x, 30);  // the view point the hook named
  EXPECT_EQ(y, view.h - 40 - 0.5);
  EXPECT_EQ(viewLines, std::vector<std::string>({std::to_string(kit::DRIVE_PRESS_CONTROL) + " go"}));
  kit::DriveBeforePump(2, w);
  e = Drain();
  EXPECT_EQ(LeftDowns(e, &x, &y), 0);
  bool up = false;
  for (const kit::Event& v : e) up |= v.type == kit::EVENT_LEFT_UP;
  EXPECT_TRUE(up);
  kit::DriveBeforePump(3, w);
  EXPECT_EQ(LeftDowns(Drain(), &x, &y), 1);
  kit::DriveBeforePump(4, w);
  EXPECT_EQ(LeftDowns(Drain(), &x, &y), 0);
  kit::DriveBeforePump(5, w);
  EXPECT_EQ(LeftDowns(Drain(), &x, &y), 1);  // the second press of "twice"
  testing::internal::CaptureStderr();
  kit::DriveBeforePump(6, w);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(LeftDowns(Drain(), &x, &y), 0);
  EXPECT_NE(err.find("frame 6: the control does not take it"), std::string::npos) << err;
  EXPECT_NE(err.find("frame 6: no such control"), std::string::npos) << err;
  EXPECT_NE(err.find("frame 6: no such window"), std::string::npos) << err;
  // A press asked for later is forgotten with the file.
  kit::LoadDriveText("frame 1 press view twice\n", "test");
  kit::DriveBeforePump(1, w);
  Drain();
  kit::LoadDriveText("frame 9 key a\n", "test");
  for (int pass = 2; pass <= 4; pass++) kit::DriveBeforePump(pass, w);
  EXPECT_EQ(LeftDowns(Drain(), &x, &y), 0);
}

// View pixels are window points once the view's scale is taken out.
TEST_F(KitDriveView, ViewPixelsBecomeWindowPoints) {
  kit::Screen* screen = kit::MainScreen();
  const double kept = screen->backingScaleFactor, left = kit::EventViewLeft(), top = kit::EventViewTop(),
               width = kit::EventViewWidth(), height = kit::EventViewHeight();
  kit::SetEventView(10, 20, 400, 300);
  int x = 0, y = 0;
  kit::ViewPointToWindow(30, 41, &x, &y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 61);
  screen->backingScaleFactor = 2;
  kit::ViewPointToWindow(60, 82, &x, &y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 61);
  screen->backingScaleFactor = kept;
  kit::SetEventView(left, top, width, height);
}

// The control tree ends with the view's windows.
TEST_F(KitDriveView, TheControlTreeEndsWithTheViewsWindows) {
  char tree[4096];
  const int n = kit::ControlTree(tree, sizeof tree);
  const std::string text(tree, (size_t)n), last = "window view \"In view\" 1 2 3 4\n";
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
  kit::SetDriveViewHooks(nullptr);
  EXPECT_EQ(std::string(tree, (size_t)kit::ControlTree(tree, sizeof tree)).find("In view"), std::string::npos);
}

}  // namespace
