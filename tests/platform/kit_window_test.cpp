// Windows: the strips above the view, in-view windows by level, the key window,
// hit-testing, clicks routed through SDL events to buttons, sliders, tables,
// menus and the toolbar, window moves and the close box, the tooltip, the title;
// browser clicks, double clicks, keys and scrolling, path double clicks, radio
// buttons, text views, Return, Escape and the close box on a window's default
// and cancel buttons.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "kit_tree.h"
#include "platform/kit/controls.h"
#include "platform/kit/layout.h"

// SDL keeps a D-Bus connection open until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus\n"; }

namespace {

using KitWindows = KitTest;

void Count(void* p, kit::Control*) { ++*static_cast<int*>(p); }

TEST_F(KitWindows, StripsTakeRoomOnlyWithItemsAndEventsStayViewRelative) {
  EXPECT_EQ(kit::MenuStripHeight(), 0);
  EXPECT_EQ(kit::ToolbarStripHeight(), 0);
  int w = 0, h = 0;
  SDL_GetWindowSize(kit::MainWindow(), &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);  // an empty toolbar and no menus: the window is the view

  kit::Menu bar, file;
  int picked = 0;
  file.AddItem("Open", Count, &picked);
  bar.AddItem("File", nullptr, nullptr)->submenu = &file;
  kit::Toolbar tools;
  tools.AddItem("run", "Run", Count, &picked);
  kit::SetMainMenu(&bar);
  kit::SetToolbar(&tools);
  SDL_GetWindowSize(kit::MainWindow(), &w, &h);
  EXPECT_EQ(h, 480 + kit::MENU_STRIP_HEIGHT + kit::TOOLBAR_STRIP_HEIGHT);
  const kit::Rect view = kit::ViewRectInWindow();
  EXPECT_EQ(view.y, kit::MENU_STRIP_HEIGHT + kit::TOOLBAR_STRIP_HEIGHT);
  EXPECT_EQ(view.h, 480);
  EXPECT_EQ(kit::EventViewHeight(), 480);

  // A click at the view's top-left pixel reads (0, h - 0.5) in the view; the
  // strips lie above it.
  kit::DriverClick(0, (int)view.y, false, kit::MainWindow());
  Pump();
  ASSERT_FALSE(ViewEvents().empty());
  EXPECT_EQ(ViewEvents().back().x, 0);
  EXPECT_EQ(ViewEvents().back().y, 479.5);
  EXPECT_EQ(kit::HitTest(10, 479).part, kit::HIT_VIEW);
  EXPECT_EQ(kit::HitTest(10, 481).part, kit::HIT_TOOLBAR);
  EXPECT_EQ(kit::HitTest(10, 480 + kit::TOOLBAR_STRIP_HEIGHT + 1).part, kit::HIT_MENU_STRIP);

  // The toolbar item runs; the strip's title drops its menu down, whose item runs.
  const kit::Rect run = kit::ToolbarItemRect(0);
  ViewEvents().clear();
  kit::DriverClick(WinX(run.x + 5), WinY(run.y + run.h / 2), false, kit::MainWindow());
  Pump();
  EXPECT_EQ(picked, 1);
  const kit::Rect title = kit::StripItemRect(0);
  kit::DriverClick(WinX(title.x + 5), WinY(title.y + title.h / 2), false, kit::MainWindow());
  Pump();
  ASSERT_EQ(kit::OpenMenu(), &file);
  const kit::Rect open = kit::MenuItemRect(*kit::OpenMenuAt(0), 0);
  kit::DriverClick(WinX(open.x + 5), WinY(open.y + open.h / 2), false, kit::MainWindow());
  Pump();
  EXPECT_EQ(picked, 2);
  EXPECT_EQ(kit::OpenMenu(), nullptr);
  for (const kit::Event& e : ViewEvents())  // none of those clicks reached the view
    EXPECT_TRUE(e.type == kit::EVENT_MOUSE_MOVED || e.type == kit::EVENT_LEFT_UP) << e.type;
}

TEST_F(KitWindows, PopUpMenuAtThePointerGreyedItemsAndClicksElsewhere) {
  kit::Menu menu;
  int picked = 0;
  menu.AddItem("Copy", Count, &picked);
  menu.AddItem("Greyed", nullptr, nullptr);
  kit::PopUpMenu(&menu, 200, 300);
  const kit::OpenMenuPlace* place = kit::OpenMenuAt(0);
  ASSERT_NE(place, nullptr);
  const kit::Rect r = kit::MenuRect(*place);
  EXPECT_EQ(r.x, 200);
  EXPECT_EQ(r.y + r.h, 300);  // its top-left corner at the pointer
  const kit::Rect greyed = kit::MenuItemRect(*place, 1);
  kit::DriverClick(WinX(greyed.x + 5), WinY(greyed.y + greyed.h / 2), false, kit::MainWindow());
  Pump();
  EXPECT_EQ(picked, 0);
  EXPECT_EQ(kit::OpenMenu(), &menu);  // a greyed item keeps the menu open
  kit::DriverClick(10, 10, false, kit::MainWindow());  // elsewhere: closes, not passed on
  Pump();
  EXPECT_EQ(kit::OpenMenu(), nullptr);
  EXPECT_EQ(picked, 0);
  bool viewDown = false;
  for (const kit::Event& e : ViewEvents()) viewDown |= e.type == kit::EVENT_LEFT_DOWN;
  EXPECT_FALSE(viewDown);
  // Near the view's right edge the menu stays inside.
  kit::PopUpMenu(&menu, 635, 300);
  EXPECT_LE(kit::MenuRect(*kit::OpenMenuAt(0)).x + kit::MenuRect(*kit::OpenMenuAt(0)).w, 640);
  kit::CloseMenus();
}

TEST_F(KitWindows, LevelsKeyWindowAndPlacementInTheView) {
  kit::DialogWindow low, high, other;
  low.level = 0;
  high.level = 24;
  other.level = 24;
  for (kit::DialogWindow* w : {&low, &high, &other}) w->content = {50, 50, 100, 80};
  kit::OrderFront(&high);
  kit::OrderFront(&other);
  kit::OrderFront(&low);  // a lower level stays behind the floating windows
  ASSERT_EQ(kit::WindowCount(), 3);
  EXPECT_EQ(kit::WindowAt(0), &low);
  EXPECT_EQ(kit::WindowAt(2), &other);
  EXPECT_EQ(kit::KeyWindow(), &low);
  EXPECT_EQ(kit::HitTest(60, 60).window, &other);
  kit::CloseWindow(&low);
  EXPECT_TRUE(low.closed);
  EXPECT_FALSE(low.visible);
  EXPECT_EQ(kit::KeyWindow(), &other);
  kit::OrderOut(&other);
  EXPECT_FALSE(other.closed);
  EXPECT_EQ(kit::KeyWindow(), &high);

  // A window outside the view is moved in, title bar included.
  const kit::Frame f = kit::MainWindowFrame();
  kit::DialogWindow far;
  far.content = {f.x + 2000, f.y - 500, 200, 100};
  kit::OrderFront(&far);
  const kit::Rect r = kit::WindowRectInView(&far);
  EXPECT_EQ(r.x, 640 - 200);
  EXPECT_EQ(r.y, 0);
  kit::CenterInView(&far);
  EXPECT_EQ(kit::WindowRectInView(&far).x, 220);
  EXPECT_EQ(kit::WindowRectInView(&far).y, (480 - 100 - 20) / 2);

  // A window destroyed while shown leaves the list (no dangling window drawn).
  const int shown = kit::WindowCount();
  {
    kit::DialogWindow gone;
    kit::OrderFront(&gone);
    EXPECT_EQ(kit::WindowCount(), shown + 1);
  }
  EXPECT_EQ(kit::WindowCount(), shown);
  EXPECT_EQ(kit::KeyWindow(), &high);  // the front-most
}

TEST_F(KitWindows, ClicksReachButtonsSlidersTablesAndTheCloseBox) {
  kit::DialogWindow w;
  w.content = {0, 0, 300, 200};
  kit::CenterInView(&w);
  kit::Button ok;
  ok.frame = {200, 10, 80, 28};
  int presses = 0;
  ok.target = &presses;
  ok.action = Count;
  kit::Slider slider;
  slider.frame = {10, 60, 200, 20};
  slider.maxValue = 10;
  kit::TableView table;
  table.frame = {10, 90, 200, 100};
  table.headerView = false;
  table.rowCount = [](void*, const kit::TableView*) { return 4; };
  w.AddView(&ok);
  w.AddView(&slider);
  w.AddView(&table);
  int closes = 0;
  w.closeContext = &closes;
  w.windowWillClose = [](void* p, kit::DialogWindow*) { ++*static_cast<int*>(p); };
  kit::OrderFront(&w);

  ASSERT_TRUE(kit::DriverClickControl(&w, &ok));
  Pump();
  EXPECT_EQ(presses, 1);
  // Pressed on the button, released outside it: no click.
  const kit::Rect b = kit::ControlRectInView(&w, &ok);
  kit::DriverDrag(WinX(b.x + 5), WinY(b.y + 5), WinX(b.x - 30), WinY(b.y + 5), kit::MainWindow());
  Pump();
  EXPECT_EQ(presses, 1);
  // The slider follows a drag to three quarters of its track.
  const kit::Rect s = kit::ControlRectInView(&w, &slider);
  kit::DriverDrag(WinX(s.x + 10), WinY(s.y + 10), WinX(s.x + 150), WinY(s.y + 10), kit::MainWindow());
  Pump();
  EXPECT_NEAR(slider.value, 7.5, 0.1);
  // The second row from the top.
  const kit::Rect t = kit::ControlRectInView(&w, &table);
  kit::DriverClick(WinX(t.x + 20), WinY(t.y + t.h - kit::TABLE_ROW_HEIGHT * 1.5), false, kit::MainWindow());
  Pump();
  EXPECT_EQ(table.selectedRow, 1);
  // A title-bar drag moves the window, the close box closes it.
  const kit::Rect before = kit::WindowRectInView(&w);
  kit::DriverDrag(WinX(before.x + 100), WinY(before.y + before.h + 10), WinX(before.x + 60),
                  WinY(before.y + before.h + 10 - 30), kit::MainWindow());
  Pump();
  const kit::Rect after = kit::WindowRectInView(&w);
  EXPECT_NEAR(after.x - before.x, -40, 1);
  EXPECT_NEAR(after.y - before.y, -30, 1);
  const kit::Rect box = kit::CloseBoxRect(&w);
  kit::DriverClick(WinX(box.x + 6), WinY(box.y + 6), false, kit::MainWindow());
  Pump();
  EXPECT_TRUE(w.closed);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(kit::WindowCount(), 0);
  for (const kit::Event& e : ViewEvents()) EXPECT_NE(e.type, kit::EVENT_LEFT_DOWN);
}

TEST_F(KitWindows, TooltipAtThePointerTitleAndBothLogged) {
  kit::ShowToolTip("Move the camera", 100, 200);
  EXPECT_TRUE(kit::ToolTipShown());
  const kit::Rect r = kit::ToolTipRect();
  EXPECT_NEAR(r.x, 110, 0.01);
  EXPECT_NEAR(r.y + r.h, 190, 0.01);
  EXPECT_STREQ(kit::LastLogLine("tooltip"), "tooltip Move the camera");
  kit::ShowToolTip("edge", 639, 5);  // kept in the view
  EXPECT_LE(kit::ToolTipRect().x + kit::ToolTipRect().w, 640);
  EXPECT_GE(kit::ToolTipRect().y, 0);
  kit::HideToolTip();
  EXPECT_FALSE(kit::ToolTipShown());
  EXPECT_STREQ(kit::ToolTipText(), "");

  kit::SetMainWindowTitle("Velmora \xE9t\xE9");
  EXPECT_STREQ(SDL_GetWindowTitle(kit::MainWindow()), "Velmora \xC3\xA9t\xC3\xA9");
  EXPECT_STREQ(kit::MainWindowTitle(), "Velmora \xE9t\xE9");
  EXPECT_STREQ(kit::LastLogLine("title"), "title Velmora \xE9t\xE9");
}

TEST_F(KitWindows, ALongTextScrollsItsFieldAndClicksPlaceTheCaretInWhatIsShown) {
  kit::DialogWindow w;
  w.content = {0, 0, 200, 60};
  kit::TextField f;
  f.frame = {10, 20, 68, 22};  // 60 points inside
  f.SetString("abcdefghijklmnopqrstuvwxyz");
  w.AddView(&f);
  kit::OrderFront(&w);
  const double all = kit::TextWidth(f.value);
  EXPECT_NEAR(kit::FieldScroll(&f, 60), all - 58, 1e-9);  // the caret at the end stays in
  f.caret = f.anchor = 0;
  EXPECT_EQ(kit::FieldScroll(&f, 60), 0);
  // A click near the start of what is shown, scrolled to the end: a late letter.
  f.caret = f.anchor = 26;
  const kit::Rect r = kit::ControlRectInView(&w, &f);
  kit::DriverClick(WinX(r.x + 5), WinY(r.y + 10), false, kit::MainWindow());
  Pump();
  EXPECT_GT(f.caret, 10);
  EXPECT_LT(f.caret, 26);
  // Scrolled back to the start, the same click lands at the start.
  f.caret = f.anchor = 0;
  kit::DriverClick(WinX(r.x + 5), WinY(r.y + 10), false, kit::MainWindow());
  Pump();
  EXPECT_EQ(f.caret, 0);
}

// A field of several lines wraps its text: a click on its second line puts
// the caret in that line's bytes, whatever one line would have scrolled to.
TEST_F(KitWindows, ClicksInAFieldOfSeveralLinesPlaceTheCaretInTheWrappedLine) {
  kit::DialogWindow w;
  w.content = {0, 0, 200, 100};
  kit::TextField f;
  f.frame = {10, 10, 108, 70};  // 100 points inside, four lines
  f.SetString("damaged scene file: the header runs past the end");
  w.AddView(&f);
  kit::OrderFront(&w);
  ASSERT_TRUE(kit::FieldWraps(f));
  const kit::Rect r = kit::ControlRectInView(&w, &f);
  const kit::Rect in = kit::FieldTextRect(r);
  std::vector<kit::TextLine> lines;
  kit::WrapLines(f.value, (int)strlen(f.value), in.w, &lines);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].start, 0) << "the text starts on the first line";
  const double second = in.y + in.h - 1.5 * kit::TEXT_LINE_HEIGHT;
  kit::DriverClick(WinX(in.x + 1), WinY(second), false, kit::MainWindow());
  Pump();
  EXPECT_EQ(f.caret, lines[1].start);
  kit::DriverClick(WinX(in.x + 1), WinY(in.y + in.h - 2), false, kit::MainWindow());
  Pump();
  EXPECT_EQ(f.caret, 0);
  // One line high, the field scrolls as before.
  f.frame.h = 22;
  EXPECT_FALSE(kit::FieldWraps(f));
}

TEST_F(KitWindows, AResizedWindowGivesTheViewWhatTheStripsLeave) {
  kit::Toolbar tools;
  tools.AddItem("run", "Run", Count, nullptr);
  kit::SetToolbar(&tools);
  SDL_SetWindowSize(kit::MainWindow(), 800, 500);
  Pump();
  double w = 0, h = 0;
  kit::ViewSize(&w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 500 - kit::TOOLBAR_STRIP_HEIGHT);
  EXPECT_EQ(kit::EventViewHeight(), h);
}

TEST_F(KitWindows, SplashIsABorderlessWindowShowingItsPictureScaled) {
  // A 2 x 1 picture, red then blue, stretched over 384 x 384 points.
  const unsigned char rgba[] = {255, 0, 0, 255, 0, 0, 255, 255};
  ASSERT_TRUE(kit::ShowSplash(528, 258, 384, 384, rgba, 2, 1));
  SDL_Window* splash = kit::SplashWindow();
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(SDL_GetWindowFlags(splash) & SDL_WINDOW_BORDERLESS);
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(splash, &x, &y);
  SDL_GetWindowSize(splash, &w, &h);
  EXPECT_EQ(x, 528);
  EXPECT_EQ(y, 900 - 258 - 384);  // SDL counts from the top of the 900-point screen
  EXPECT_EQ(w, 384);
  SDL_Surface* s = SDL_GetWindowSurface(splash);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(SDL_LockSurface(s), 0);
  Uint8 r = 0, g = 0, b = 0;
  const Uint32* row = (const Uint32*)((const Uint8*)s->pixels + (size_t)(s->h / 2) * (size_t)s->pitch);
  SDL_GetRGB(row[10], s->format, &r, &g, &b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(b, 0);
  SDL_GetRGB(row[s->w - 10], s->format, &r, &g, &b);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(b, 255);
  SDL_UnlockSurface(s);
  kit::CloseSplash();
  EXPECT_EQ(kit::SplashWindow(), nullptr);
}

TEST_F(KitWindows, WindowCloseEventTerminatesThroughTheExitSeam) {
  kit::DriverClose(kit::MainWindow());
  Pump();
  EXPECT_EQ(ExitCalls(), 1);
}

// ---- Dialog controls through events ----

class KitDialog : public KitTest {
 protected:
  TreeNode root;
  kit::DialogWindow w;
  kit::Browser browser;
  kit::PathControl path;
  kit::RadioButton radio;
  kit::TextView text;
  kit::TextField name;
  kit::Button ok, cancel;
  kit::TableView table;
  std::vector<std::string> sent;  // actions in the order they ran

  static void Note(void* p, kit::Control* c) {
    KitDialog* t = static_cast<KitDialog*>(p);
    t->sent.push_back(c->outlet);
    if (c == &t->cancel || c == &t->ok) kit::CloseWindow(&t->w);
  }
  static void NoteDouble(void* p, kit::Control* c) {
    static_cast<KitDialog*>(p)->sent.push_back(std::string("double ") + c->outlet);
  }
  static void Place(kit::Control* c, const char* outlet, kit::Rect frame, void* self) {
    kit::CopyText(c->outlet, sizeof c->outlet, outlet);
    c->frame = frame;
    c->target = self;
    c->action = Note;
  }

  void SetUp() override {
    KitTest::SetUp();
    SampleTree(&root);
    w.content = {0, 0, 520, 400};
    Place(&browser, "browser", {10, 150, 300, 200}, this);
    browser.minColumnWidth = 150;
    browser.multipleSelection = true;
    browser.doubleAction = NoteDouble;
    ServeTree(&browser, &root);
    Place(&path, "path", {10, 360, 500, 22}, this);
    path.doubleAction = NoteDouble;
    kit::CopyText(path.url, sizeof path.url, "/data/sub/deep");
    Place(&radio, "radio", {320, 330, 150, 20}, this);
    Place(&text, "text", {320, 150, 190, 80}, this);
    Place(&name, "name", {10, 110, 300, 22}, this);
    Place(&ok, "ok", {420, 10, 80, 28}, this);
    Place(&cancel, "cancel", {330, 10, 80, 28}, this);
    Place(&table, "table", {320, 240, 190, 80}, this);
    table.headerView = false;
    table.multipleSelection = true;
    table.rowCount = [](void*, const kit::TableView*) { return 12; };
    for (kit::Control* c : std::initializer_list<kit::Control*>{&browser, &path, &radio, &text, &name, &ok, &cancel, &table})
      w.AddView(c);
    w.defaultButton = &ok;
    w.cancelButton = &cancel;
    kit::CenterInView(&w);
    kit::OrderFront(&w);
  }
  kit::Rect In(const kit::Control* c) const { return kit::ControlRectInView(&w, c); }
  void Click(double x, double y) {
    kit::DriverClick(WinX(x), WinY(y), false, kit::MainWindow());
    Pump();
  }
  // A row's middle, a little right of the icon.
  void ClickRow(int column, int row, bool twice = false) {
    const kit::Rect r = kit::BrowserRowRect(browser, In(&browser), column, row);
    if (twice)
      kit::DriverDoubleClick(WinX(r.x + 40), WinY(r.y + r.h / 2), kit::MainWindow());
    else
      kit::DriverClick(WinX(r.x + 40), WinY(r.y + r.h / 2), false, kit::MainWindow());
    Pump();
  }
  // Keys of one pass, released before the next.
  void Keys(std::initializer_list<int> keys) {
    for (int k : keys) kit::DriverKey(k, kit::MainWindow());
    Pump();
    kit::ReleaseDriverKeys(kit::MainWindow());
    Pump();
  }
  void Wheel(const kit::Control* c, double x, double y, double steps) {
    kit::Event e;
    e.type = kit::EVENT_SCROLL_WHEEL;
    e.x = In(c).x + x;
    e.y = In(c).y + y;
    e.deltaY = -steps;  // towards the user
    EXPECT_TRUE(kit::WindowsTakeEvent(e));
  }
};

TEST_F(KitDialog, BrowserClicksSelectCtrlAndShiftExtendADoubleClickSendsTheDoubleAction) {
  ClickRow(0, 1);  // a.qel
  EXPECT_EQ(browser.selectedRows, std::vector<int>({1}));
  kit::DriverKey(SDLK_LCTRL, kit::MainWindow());
  ClickRow(0, 3);
  kit::ReleaseDriverKeys(kit::MainWindow());
  Pump();
  EXPECT_EQ(browser.selectedRows, std::vector<int>({1, 3}));
  kit::DriverKey(SDLK_LSHIFT, kit::MainWindow());
  ClickRow(0, 5);
  kit::ReleaseDriverKeys(kit::MainWindow());
  Pump();
  EXPECT_EQ(browser.selectedRows, std::vector<int>({1, 3, 4, 5}));
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "browser"), 3);
  ClickRow(0, 0, true);  // sub, twice
  EXPECT_EQ(sent.back(), "double browser");
  EXPECT_EQ(browser.clickedColumn, 0);
  EXPECT_EQ(browser.clickedRow, 0);
  EXPECT_EQ(browser.columnCount, 2);
  ClickRow(1, 0);  // sub/deep: a third column, scrolled to
  EXPECT_EQ(browser.columnCount, 3);
  EXPECT_DOUBLE_EQ(browser.scrollX, 150);
  ClickRow(2, 0, true);  // the column shown where column 1 was
  EXPECT_EQ(browser.clickedColumn, 2);
  EXPECT_EQ(std::string(AsNode(browser.ItemAt(2, 0))->name), "d.qel");
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "double browser"), 2);
  EXPECT_TRUE(w.visible);
}

TEST_F(KitDialog, BrowserKeysMoveInAndAcrossColumnsAndReturnActsAsADoubleClick) {
  ClickRow(0, 1);
  EXPECT_EQ(w.focus, &browser);
  Keys({SDLK_UP});
  EXPECT_EQ(browser.selected[0], 0);  // sub, a folder: its column opens
  EXPECT_EQ(browser.columnCount, 2);
  Keys({SDLK_UP});
  EXPECT_EQ(browser.selected[0], 0);  // the top stays
  Keys({SDLK_RIGHT});
  EXPECT_EQ(browser.selectedColumn, 1);
  EXPECT_EQ(browser.selected[1], 0);
  Keys({SDLK_DOWN});
  EXPECT_EQ(browser.selected[1], 1);  // s.qel
  Keys({SDLK_LEFT});
  EXPECT_EQ(browser.selectedColumn, 0);
  EXPECT_EQ(browser.selected[0], 0);
  Keys({SDLK_DOWN, SDLK_DOWN});
  EXPECT_EQ(browser.selected[0], 2);
  sent.clear();
  Keys({SDLK_RETURN});
  EXPECT_EQ(sent, std::vector<std::string>({"browser", "double browser"}));
  EXPECT_TRUE(w.visible);  // not the default button
  EXPECT_EQ(browser.clickedRow, 2);
  Keys({SDLK_TAB});  // from the browser to the field
  EXPECT_EQ(w.focus, &name);
  for (const kit::Event& e : ViewEvents()) EXPECT_NE(e.type, kit::EVENT_KEY_DOWN);
}

TEST_F(KitDialog, TheWheelAndTheThumbScrollBrowserColumnsAndTables) {
  Wheel(&browser, 30, 100, 2);
  EXPECT_DOUBLE_EQ(browser.scrollY[0], 2 * kit::WHEEL_STEP);
  Wheel(&browser, 30, 100, 50);
  EXPECT_DOUBLE_EQ(browser.scrollY[0], browser.MaxScrollY(0));
  Wheel(&browser, 30, 100, -50);
  EXPECT_DOUBLE_EQ(browser.scrollY[0], 0);
  // The thumb dragged from the top to the track's bottom: all the way down.
  const kit::Rect track = kit::BrowserScrollerRect(browser, In(&browser), 0);
  kit::DriverDrag(WinX(track.x + 4), WinY(track.y + track.h - 3), WinX(track.x + 4), WinY(track.y - 50),
                  kit::MainWindow());
  Pump();
  EXPECT_DOUBLE_EQ(browser.scrollY[0], browser.MaxScrollY(0));
  EXPECT_TRUE(browser.selectedRows.empty());  // the scroller selects nothing
  // A click on the scrolled column picks the row under it.
  const double scrolled = browser.scrollY[0];
  const kit::Rect r = In(&browser);
  Click(r.x + 40, r.y + r.h - 5);
  EXPECT_EQ(browser.selected[0], (int)(scrolled / 20));

  // A table of 12 rows in 80 points.
  Wheel(&table, 20, 40, 1);
  EXPECT_DOUBLE_EQ(table.scroll, kit::WHEEL_STEP);
  const kit::Rect t = In(&table);
  Click(t.x + 20, t.y + t.h - 5);  // the top row shown
  EXPECT_EQ(table.selectedRow, (int)(kit::WHEEL_STEP / kit::TABLE_ROW_HEIGHT));
  Wheel(&table, 20, 40, 100);
  EXPECT_DOUBLE_EQ(table.scroll, 12 * kit::TABLE_ROW_HEIGHT - 80);
}

TEST_F(KitDialog, TableClicksExtendWithCtrlAndShift) {
  const kit::Rect t = In(&table);
  auto row = [&](int i) { return t.y + t.h - kit::TABLE_ROW_HEIGHT * (i + 0.5); };
  Click(t.x + 20, row(0));
  kit::DriverKey(SDLK_LCTRL, kit::MainWindow());
  Click(t.x + 20, row(2));
  kit::ReleaseDriverKeys(kit::MainWindow());
  Pump();
  EXPECT_EQ(table.selectedRows, std::vector<int>({0, 2}));
  kit::DriverKey(SDLK_LSHIFT, kit::MainWindow());
  Click(t.x + 20, row(3));
  kit::ReleaseDriverKeys(kit::MainWindow());
  Pump();
  EXPECT_EQ(table.selectedRows, std::vector<int>({0, 2, 3}));
  Click(t.x + 20, row(1));
  EXPECT_EQ(table.selectedRows, std::vector<int>({1}));
  // Select all through the responder chain, to the table clicked last.
  Keys({SDLK_LCTRL, 'a'});
  EXPECT_EQ(table.selectedRows.size(), 12u);
  table.multipleSelection = false;
  table.SelectRow(4);
  Keys({SDLK_LCTRL, 'a'});
  EXPECT_EQ(table.selectedRows, std::vector<int>({4}));
}

TEST_F(KitDialog, APathSegmentDoubleClickedSendsItsFolderARadioClickOnlyItsAction) {
  const kit::Rect seg = kit::PathSegmentRect(path, In(&path), 2);  // "sub"
  ASSERT_GT(seg.w, 0);
  kit::DriverClick(WinX(seg.x + seg.w / 2), WinY(seg.y + seg.h / 2), false, kit::MainWindow());
  Pump();
  EXPECT_TRUE(sent.empty());  // one click does nothing
  kit::DriverDoubleClick(WinX(seg.x + seg.w / 2), WinY(seg.y + seg.h / 2), kit::MainWindow());
  Pump();
  EXPECT_EQ(sent, std::vector<std::string>({"double path"}));
  EXPECT_STREQ(path.clickedPath, "/data/sub");

  sent.clear();
  ASSERT_TRUE(kit::DriverClickControl(&w, &radio));
  Pump();
  EXPECT_EQ(sent, std::vector<std::string>({"radio"}));
  EXPECT_EQ(radio.state, 0);  // the controller sets the state
  radio.state = 1;
  kit::DriverClickControl(&w, &radio);
  Pump();
  EXPECT_EQ(radio.state, 1);
}

TEST_F(KitDialog, ATextViewTakesTypingReturnAndTabAndTheChords) {
  const kit::Rect r = In(&text);
  Click(r.x + 20, r.y + r.h - 8);
  ASSERT_EQ(w.focus, &text);
  kit::DriverText("ab", kit::MainWindow());
  Pump();
  Keys({SDLK_RETURN});
  Keys({SDLK_TAB});
  Keys({'c'});
  EXPECT_EQ(text.text, "ab\n\tc");
  EXPECT_TRUE(w.visible);  // Return stayed in the text
  EXPECT_TRUE(sent.empty());
  Keys({SDLK_LEFT, SDLK_BACKSPACE});
  EXPECT_EQ(text.text, "ab\nc");
  kit::DriverKey(SDLK_LCTRL, kit::MainWindow());
  kit::DriverKey('a', kit::MainWindow());
  Pump();
  kit::ReleaseDriverKeys(kit::MainWindow());
  Pump();
  EXPECT_EQ(text.SelectionEnd() - text.SelectionStart(), 4);
  // Many lines scroll the caret's line into view.
  std::string lines;
  for (int i = 0; i < 30; i++) lines += "line\n";
  text.SetString(lines.c_str());
  text.caret = text.anchor = (int)text.text.size();
  Keys({'z'});
  EXPECT_GT(text.scroll, 0);
  // A click on the first shown line puts the caret there.
  Click(r.x + 5, r.y + r.h - 8);
  EXPECT_EQ(text.caret, (int)(text.scroll / kit::TEXT_LINE_HEIGHT) * 5);
  for (const kit::Event& e : ViewEvents()) EXPECT_NE(e.type, kit::EVENT_KEY_DOWN);
  // A window with a text view and no field gives it the keys when it opens.
  kit::DialogWindow notes;
  notes.content = {0, 0, 200, 120};
  kit::TextView only;
  only.frame = {10, 10, 180, 100};
  notes.AddView(&only);
  notes.defaultButton = &ok;
  kit::OrderFront(&notes);
  EXPECT_EQ(notes.focus, &only);
  Keys({SDLK_RETURN});
  EXPECT_EQ(only.text, "\n");
  kit::CloseWindow(&notes);
}

TEST_F(KitDialog, ReturnRunsTheFieldsActionThenTheDefaultButtonEscapeTheCancelOne) {
  Click(In(&name).x + 10, In(&name).y + 10);
  ASSERT_EQ(w.focus, &name);
  Keys({SDLK_RETURN});
  EXPECT_EQ(sent, std::vector<std::string>({"name", "ok"}));
  EXPECT_FALSE(w.visible);

  for (bool focusedField : {true, false}) {
    SCOPED_TRACE(focusedField);
    sent.clear();
    kit::OrderFront(&w);
    w.focus = focusedField ? static_cast<kit::Control*>(&name) : &browser;
    Keys({SDLK_ESCAPE});
    EXPECT_EQ(sent, std::vector<std::string>({"cancel"}));
    EXPECT_FALSE(w.visible);
  }
  // A disabled default button is not pressed; the keys stay out of the view.
  sent.clear();
  kit::OrderFront(&w);
  w.focus = nullptr;
  ok.enabled = false;
  Keys({SDLK_RETURN});
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(w.visible);
  // Without default and cancel buttons Return and Escape reach the view.
  w.defaultButton = w.cancelButton = nullptr;
  ViewEvents().clear();
  Keys({SDLK_RETURN, SDLK_ESCAPE});
  int down = 0;
  for (const kit::Event& e : ViewEvents()) down += e.type == kit::EVENT_KEY_DOWN;
  EXPECT_EQ(down, 2);
}

TEST_F(KitDialog, TheCloseBoxRunsTheCancelAction) {
  int closes = 0;
  w.closeContext = &closes;
  w.windowWillClose = [](void* p, kit::DialogWindow*) { ++*static_cast<int*>(p); };
  const kit::Rect box = kit::CloseBoxRect(&w);
  Click(box.x + 6, box.y + 6);
  EXPECT_EQ(sent, std::vector<std::string>({"cancel"}));
  EXPECT_FALSE(w.visible);
  EXPECT_EQ(closes, 0);  // the action closed it
  // A disabled cancel button: the box closes the window as one without.
  kit::OrderFront(&w);
  cancel.enabled = false;
  Click(box.x + 6, box.y + 6);
  EXPECT_FALSE(w.visible);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(sent.size(), 1u);
  // The driver presses them through events too.
  sent.clear();
  cancel.enabled = true;
  kit::OrderFront(&w);
  ASSERT_TRUE(kit::DriverPressDefault(&w));
  Pump();
  EXPECT_EQ(sent, std::vector<std::string>({"ok"}));
  EXPECT_FALSE(kit::DriverPressCancel(&w));  // no longer shown
  kit::OrderFront(&w);
  ASSERT_TRUE(kit::DriverPressCancel(&w));
  Pump();
  EXPECT_EQ(sent.back(), "cancel");
  w.defaultButton = nullptr;
  EXPECT_FALSE(kit::DriverPressDefault(&w));
}

}  // namespace
