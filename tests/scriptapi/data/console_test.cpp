// The text console: a scene script writing, scrolling, reading and drawing it
// in each executor against the known answers, colours packed per cell, writes
// outside the grid and reads past a variable's capacity, the cursor clock, and
// the drawing refused on a script thread.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "play_harness.h"
#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY, LEVELEDIT_TIME_DT
#include "script/expression.h"      // Required for: SCRIPT_RUNTIME_ERROR
#include "script/refuse.h"          // Required for: ScriptMarkScriptThread
#include "scriptapi/data/console.h"

namespace data_console {

Variable Int(int value) {
  Variable v;
  v.type = VAR_INT;
  v.ival = value;
  return v;
}

class DataConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    render_x_ = RENDERX;
    render_y_ = RENDERY;
    dt_ = LEVELEDIT_TIME_DT;
    RENDERX = 640;
    RENDERY = 480;
    ResetConsole();
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  void TearDown() override {
    RENDERX = render_x_;
    RENDERY = render_y_;
    LEVELEDIT_TIME_DT = dt_;
    ResetConsole();
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  int render_x_ = 0, render_y_ = 0;
  float dt_ = 1;
};

TEST_F(DataConsole, AScenePlaysTheKnownAnswers) {
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/data/console.qes"), [] {
    RENDERX = 640;
    RENDERY = 480;
  }, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  for (const play::Phase& p : run.phases) EXPECT_EQ(p.error, "") << p.name;
  std::string all;
  for (const std::string& t : play::EmittedTexts(run)) all += t + "|";
  // OPEN: a 512 x 20 grid, the wrap and whole-grid scroll at the last cell, the windows' scrolls, a cursor past
  // the grid writing nothing
  const std::string open =
      "0|65|0|1|0|0|0|97|101|102|106|5|74|0|0|0|97|0|107|0|97|0|97|0|97|0|0|603|0|";
  // LOOP: rows, texts and words read back (gettext from (99, 3), cut at the variable), the cursor's pixels, drawing
  const std::string loop = "1|ab c|0|ab c|0|1|YZW|99|1|XY|1|ab|2|4|0|0|50|25|0|0|0|0|0|0|";
  EXPECT_EQ(all, open + loop);
}

// Cells take the current colours packed (the foreground without alpha);
// getcolor reads the cursor cell's back, and outside the grid changes nothing.
TEST_F(DataConsole, CellsKeepTheirColours) {
  Variable args[3] = {Int(100), Int(75), Int(0)};
  script_init_console(args);
  Variable rgb[3] = {Int(255), Int(128), Int(1)};
  script_color_console(rgb);
  Variable back[3] = {Int(0), Int(64), Int(255)};
  script_bgcolor_console(back);
  Variable alpha[1] = {Int(200)};
  script_alpha_console(alpha);
  Variable at[2] = {Int(3), Int(2)};
  script_locate_console(at);
  Variable c[1] = {Int(0x141)};  // the low byte: 'A'
  script_print_console_char(c);
  const int k = 3 + 2 * 100;
  EXPECT_EQ(console_chars[k], 'A');
  // int(c x 255) of c = v / 255 in single floats, as python's struct reads them
  EXPECT_EQ(console_colors[k], 0x000180ffu);
  EXPECT_EQ(console_backs[k], 0xc8ff4000u);
  Variable zero[3] = {Int(0), Int(0), Int(0)};
  script_color_console(zero);
  script_bgcolor_console(zero);
  script_locate_console(at);
  script_getcolor_console(nullptr);
  EXPECT_FLOAT_EQ(console_color[0], 1.0f);
  EXPECT_FLOAT_EQ(console_color[1], 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(console_back[2], 1.0f);
  EXPECT_FLOAT_EQ(console_back[3], 200.0f / 255.0f);
  for (const auto& p : {std::pair<int, int>{100, 0}, {0, 75}, {-1, 3}, {3, -1}, {512, 512}}) {
    script_color_console(zero);
    Variable outside[2] = {Int(p.first), Int(p.second)};
    script_locate_console(outside);
    script_getcolor_console(nullptr);
    EXPECT_EQ(console_color[0], 0.0f) << p.first << "," << p.second;
  }
}

// A cursor placed outside the grid writes no cell (the arrays are 512 x 512,
// rows console_w long) but still moves.
TEST_F(DataConsole, WritesOutsideTheGridTouchNoCell) {
  Variable size[2] = {Int(100), Int(75)};
  script_init_console(size);
  std::vector<unsigned char> before(console_chars, console_chars + sizeof console_chars);
  const struct {
    int x, y, end_x, end_y;
  } cases[] = {{600, 80, 603, 80}, {150, 2, 153, 2}, {0, 75, 3, 75}, {-5, 2, -2, 2}, {98, -1, 1, 0}};
  for (const auto& c : cases) {
    Variable at[2] = {Int(c.x), Int(c.y)};
    script_locate_console(at);
    Variable text[1];
    text[0].type = VAR_STRING;
    text[0].text = const_cast<char*>("abc");
    text[0].literal = 1;
    script_print_console(text);
    EXPECT_EQ(console_x, c.end_x) << c.x << "," << c.y;
    EXPECT_EQ(console_y, c.end_y) << c.x << "," << c.y;
    if (c.y == -1) {
      // The wrap lands the last character at (0, 0).
      EXPECT_EQ(console_chars[0], 'c');
      console_chars[0] = 0;
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), console_chars)) << c.x << "," << c.y;
  }
}

// The cursor clock: 50-unit periods, the cursor shown after 25.
TEST_F(DataConsole, TheCursorClockTurnsEveryFiftyUnits) {
  play::Open();
  Variable size[2] = {Int(10), Int(10)};
  script_init_console(size);
  const struct {
    float start, dt, after;
  } cases[] = {{0, 1, 1}, {49, 2, 1}, {24, 2, 26}, {50, 0, 50}, {50, 0.5f, 0.5f}};
  for (const auto& c : cases) {
    tempo_cursor_console = c.start;
    LEVELEDIT_TIME_DT = c.dt;
    Variable show[1] = {Int(1)};
    EXPECT_EQ(script_draw_console(show), 0);
    EXPECT_FLOAT_EQ(tempo_cursor_console, c.after) << c.start << " + " << c.dt;
  }
}

// Drawing is refused on a script thread: "Not allowed on a script thread.", and the
// clock does not move.
TEST_F(DataConsole, DrawingIsRefusedOnAScriptThread) {
  tempo_cursor_console = 3;
  int results[2] = {0, 0};
  std::string errors[2];
  std::thread t([&] {
    ScriptMarkScriptThread(true);
    Variable args[5] = {Int(1), Int(0), Int(0), Int(10), Int(10)};
    results[0] = script_draw_console(args);
    errors[0] = SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : "";
    SCRIPT_RUNTIME_ERROR = nullptr;
    results[1] = script_draw_console_WH(args);
    errors[1] = SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : "";
    ScriptMarkScriptThread(false);
  });
  t.join();
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(results[k], -1);
    EXPECT_EQ(errors[k], "Not allowed on a script thread.");
  }
  EXPECT_EQ(tempo_cursor_console, 3.0f);
}

}  // namespace data_console
