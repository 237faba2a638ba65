// Script windowing: the slots taken lowest first, the events of a freed dialog
// dropped in order, the scaled geometry from the creation values, the screen
// queries, the dispatch of the single draw and of the per-frame pass, and the
// refusals of slots, items, full tables, scales, skins and font names that
// change nothing; the family's play script in the three executors.
#include <math.h>

#include <string>
#include <vector>

#include "editor/text/variant.h"  // Required for: EDIT_HOOKS
#include "media_fixture.h"
#include "platform/duzod/bridge.h"  // Required for: CreateDialogC()
#include "platform/duzod/startup.h"  // Required for: retina, WX, ShellQuitRequested
#include "platform/kit/drive.h"
#include "platform/kit/window.h"  // Required for: WindowCount()
#include "scriptapi/media/controls.h"
#include "scriptapi/media/slots.h"
#include "scriptapi/media/windowing.h"

namespace {

using media::Args;
using media::ResourceFonts;

class Windowing : public media::MediaTest {
 protected:
  void TearDown() override {
    WX = 1024;
    retina = 1.0f;
    MediaTest::TearDown();
  }
  static int NewDialog(int x = 10, int y = 20, int w = 200, int h = 100) {
    return script_newdialog(Args().S("d").I(x).I(y).I(w).I(h));
  }
  static void Press(int slot, int index) { ASSERT_TRUE(media::PressItem(slot, index)); }
};

TEST_F(Windowing, SlotsAreTakenLowestFirst) {
  for (int i = 0; i < WINDOWING_SLOTS; ++i) ASSERT_EQ(NewDialog(), i);
  EXPECT_EQ(NewDialog(), -1);
  EXPECT_EQ(Error(), "");  // a full table is the Part's silent -1
  EXPECT_EQ(script_freedialog(Args().I(37)), 0);
  EXPECT_EQ(windowing_dialogs[37], nullptr);
  EXPECT_EQ(NewDialog(), 37);
}

TEST_F(Windowing, FreeingADialogDropsItsEventsAndKeepsTheOthersInOrder) {
  const int a = NewDialog(), b = NewDialog();
  const int owners[5] = {a, b, a, b, b};
  for (int k = 0; k < 5; ++k) ASSERT_EQ(EventAppend(events, &nevents, owners[k], 10 + k, nullptr), k);
  EXPECT_EQ(script_freedialog(Args().I(a)), 0);
  ASSERT_EQ(nevents, 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(events[k].slot, b);
  EXPECT_EQ(events[0].id, 11);
  EXPECT_EQ(events[1].id, 13);
  EXPECT_EQ(events[2].id, 14);
  // An empty slot inside the table: -1, silently, the events kept.
  EXPECT_EQ(script_freedialog(Args().I(a)), -1);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(nevents, 3);
}

TEST_F(Windowing, ScalingStartsFromTheCreationValues) {
  const int d = NewDialog(10, 20, 200, 100);
  ASSERT_GE(DialogAddButton(windowing_dialogs[d], 5, "b", 30, 40, 50, 21), 0);
  EXPECT_EQ(script_setdlgwh(Args().I(d).I(999).I(999)), 0);
  EXPECT_EQ(script_setitemwh(Args().I(d).I(0).I(7).I(7)), 0);
  EXPECT_EQ(script_setitemxy(Args().I(d).I(0).I(1).I(2)), 0);
  EXPECT_EQ(script_dialogscale(Args().I(d).F(0.01f)), 0);  // below 0.1: 0.1
  const bwDialog* w = windowing_dialogs[d];
  EXPECT_FLOAT_EQ(w->scale, 0.1f);
  EXPECT_EQ(script_getdlgw(Args().I(d)), 20);
  EXPECT_EQ(script_getdlgh(Args().I(d)), 10);
  EXPECT_EQ(script_getdlgx(Args().I(d)), 10);  // the position is not scaled
  EXPECT_EQ(script_getdlgy(Args().I(d)), 20);
  EXPECT_EQ(script_getitemx(Args().I(d).I(0)), 3);
  EXPECT_EQ(script_getitemy(Args().I(d).I(0)), 4);
  EXPECT_EQ(script_getitemw(Args().I(d).I(0)), 5);
  EXPECT_EQ(script_getitemh(Args().I(d).I(0)), 2);  // trunc(2.1)
  EXPECT_EQ(script_dialogscale(Args().I(d).F(NAN)), 0);
  EXPECT_FLOAT_EQ(w->scale, 0.1f);
  // Values past the geometry bound saturate.
  EXPECT_EQ(script_dialogscale(Args().I(d).F(3e30f)), 0);
  EXPECT_EQ(script_getdlgw(Args().I(d)), MEDIA_COORD);
  EXPECT_EQ(ScaledDesign(-100, 3e30f), -MEDIA_COORD);
  EXPECT_EQ(ScaledDesign(7, INFINITY), MEDIA_COORD);
}

// Positions and sizes past the bound are held at it, so that the frame's sums of them stay within an int.
TEST_F(Windowing, GeometryIsBounded) {
  const int d = NewDialog(2147483647, -2147483647 - 1, 2147483647, 2147483647);
  ASSERT_GE(d, 0);
  EXPECT_EQ(std::vector<int>({script_getdlgx(Args().I(d)), script_getdlgy(Args().I(d)), script_getdlgw(Args().I(d)),
                              script_getdlgh(Args().I(d))}),
            std::vector<int>({MEDIA_COORD, -MEDIA_COORD, MEDIA_COORD, MEDIA_COORD}));
  EXPECT_EQ(script_newbutton(Args().I(d).I(5).S("b").I(2147483647).I(2147483647).I(2147483647).I(-2147483647)), 0);
  EXPECT_EQ(std::vector<int>({script_getitemx(Args().I(d).I(0)), script_getitemy(Args().I(d).I(0)),
                              script_getitemw(Args().I(d).I(0)), script_getitemh(Args().I(d).I(0))}),
            std::vector<int>({MEDIA_COORD, MEDIA_COORD, MEDIA_COORD, -MEDIA_COORD}));
  EXPECT_EQ(script_setdlgxy(Args().I(d).I(2147483647).I(5)), 0);
  EXPECT_EQ(script_setdlgwh(Args().I(d).I(-2147483647 - 1).I(9)), 0);
  EXPECT_EQ(script_setitemxy(Args().I(d).I(0).I(-2147483647 - 1).I(3)), 0);
  EXPECT_EQ(script_setitemwh(Args().I(d).I(0).I(4).I(2147483647)), 0);
  EXPECT_EQ(std::vector<int>({script_getdlgx(Args().I(d)), script_getdlgw(Args().I(d)),
                              script_getitemx(Args().I(d).I(0)), script_getitemh(Args().I(d).I(0))}),
            std::vector<int>({MEDIA_COORD, -MEDIA_COORD, -MEDIA_COORD, MEDIA_COORD}));
  script_drawsingledialog(Args().I(d).I(0));
  script_managewindowing(Args().I(0));
}

TEST_F(Windowing, CentringDividesInIntegersAndMovesTheCreationPosition) {
  RENDERX = 641, RENDERY = 481;
  const int d = NewDialog(10, 20, 200, 101);
  EXPECT_EQ(script_dialogcenter(Args().I(d)), 0);
  EXPECT_EQ(script_getdlgx(Args().I(d)), 220);
  EXPECT_EQ(script_getdlgy(Args().I(d)), 190);
  EXPECT_EQ(windowing_dialogs[d]->design_pos.x, 220);
  EXPECT_EQ(windowing_dialogs[d]->design_pos.y, 190);
}

TEST_F(Windowing, ScreenQueries) {
  const struct {
    int wx;
    float retina;
    int high, is_retina;
  } cases[] = {{2100, 1.0f, 0, 0}, {2101, 1.1f, 1, 0}, {4000, 1.11f, 1, 1}, {0, 2.0f, 0, 1}};
  for (const auto& c : cases) {
    WX = c.wx;
    retina = c.retina;
    EXPECT_EQ(script_ishighres(Args()), c.high) << c.wx;
    EXPECT_EQ(script_isretina(Args()), c.is_retina) << c.retina;
  }
}

TEST_F(Windowing, SkinsAndColours) {
  EXPECT_EQ(script_texwindowing(Args().I(-5)), 0);
  EXPECT_EQ(GI.background_texture, 998);
  EXPECT_EQ(script_texwindowing2(Args().I(1023)), 0);
  EXPECT_EQ(GI.secondary_texture, 1023);
  EXPECT_EQ(script_wincolor(Args().I(2).F(0.5f).F(0.25f).F(0)), 0);
  EXPECT_FLOAT_EQ(GI.dialog_colour.r, 0.5f);
  EXPECT_FLOAT_EQ(GI.dialog_colour.g, 0.25f);
  EXPECT_FLOAT_EQ(GI.dialog_colour.b, 0);
  const CRGBA menu = GI.menu_colour, accent = GI.accent_colour;
  EXPECT_EQ(script_wincolor(Args().I(4).F(1).F(1).F(1)), 0);
  EXPECT_EQ(script_wincolor(Args().I(-1).F(1).F(1).F(1)), 0);
  EXPECT_FLOAT_EQ(GI.menu_colour.r, menu.r);
  EXPECT_FLOAT_EQ(GI.accent_colour.g, accent.g);
  EXPECT_EQ(script_winquadline(Args().I(0)), 0);
  EXPECT_FALSE(GI.frame_lines);
  EXPECT_EQ(script_winquadline(Args().I(-3)), 0);
  EXPECT_TRUE(GI.frame_lines);
  EXPECT_EQ(script_winquadlineblack(Args().I(2)), 0);
  EXPECT_TRUE(GI.frame_black);
  EXPECT_EQ(script_winquadlinerelief(Args().I(3)), 0);
  EXPECT_EQ(GI.frame_relief, 3);
  GI.frame_lines = true, GI.frame_black = false, GI.frame_relief = 0;
  GI.background_texture = GI.secondary_texture = 1023;
}

TEST_F(Windowing, SkinsPastTheRenderersSlotsAreRefused) {
  GI.background_texture = GI.secondary_texture = 1023;
  EXPECT_EQ(script_texwindowing(Args().I(4096)), -1);
  EXPECT_EQ(Error(), "Overbounds (textureWindowing in ) 4096 of [0..4096]");
  ClearError();
  EXPECT_EQ(script_texwindowing2(Args().I(1 << 30)), -1);
  EXPECT_NE(Error(), "");
  EXPECT_EQ(GI.background_texture, 1023);
  EXPECT_EQ(GI.secondary_texture, 1023);
}

TEST_F(Windowing, InitialisationRefusesScalesSkinsAndFontNames) {
  GI.background_texture = GI.secondary_texture = 1023;
  GI.font_size = 1.0f;
  const struct {
    int nt;
    float scale;
    const char* font;
  } cases[] = {{5, 0.0f, "a.ttf"},  {5, -1.0f, "a.ttf"},   {5, 8.01f, "a.ttf"},
               {5, NAN, "a.ttf"},   {5, INFINITY, "a.ttf"}, {4096, 1.0f, "a.ttf"},
               {5, 1.0f, "../a.ttf"}, {5, 1.0f, "/etc/passwd"}, {5, 1.0f, "missing.ttf"}};
  for (const auto& c : cases) {
    ClearError();
    EXPECT_EQ(script_initwindowing(Args().I(c.nt).F(c.scale).S(c.font)), -1) << c.scale << " " << c.font;
    EXPECT_EQ(GI.background_texture, 1023);
    EXPECT_EQ(GI.secondary_texture, 1023);
    EXPECT_FLOAT_EQ(GI.font_size, 1.0f);
  }
}

TEST_F(Windowing, SlotsAndItemsOutsideTheirTablesAreRefused) {
  const int d = NewDialog();
  ASSERT_GE(DialogAddButton(windowing_dialogs[d], 5, "b", 30, 40, 50, 20), 0);
  using Fn = int (*)(Variable*);
  const struct {
    Fn fn;
    int slot, item;
    const char* message;
  } cases[] = {
      {script_getdlgx, -1, 0, "Overbounds (getDialogX in ) -1 of [0..512]"},
      {script_getdlgh, 512, 0, "Overbounds (getDialogH in ) 512 of [0..512]"},
      {script_setdlgxy, 600, 0, "Overbounds (setDialogXY in ) 600 of [0..512]"},
      {script_dialogcenter, -7, 0, "Overbounds (centerDialog in ) -7 of [0..512]"},
      {script_freedialog, 512, 0, "Overbounds (freeDialog in ) 512 of [0..512]"},
      {script_drawsingledialog, -1, 0, "Overbounds (drawSingleDialog in ) -1 of [0..512]"},
      {script_getitemx, d, 1, "Overbounds (getItemX in ) 1 of [0..1]"},
      {script_getitemh, d, -1, "Overbounds (getItemH in ) -1 of [0..1]"},
      {script_setitemxy, d, 1, "Overbounds (setItemXY in ) 1 of [0..1]"},
      {script_setitemwh, 512, 0, "Overbounds (setItemWH in ) 512 of [0..512]"},
  };
  for (const auto& c : cases) {
    ClearError();
    EXPECT_EQ(c.fn(Args().I(c.slot).I(c.item).I(1).I(1)), -1) << c.message;
    EXPECT_EQ(Error(), c.message);
  }
  const bwDialog* w = windowing_dialogs[d];
  EXPECT_EQ(w->pos.x, 10);
  EXPECT_EQ(w->item_list->children[0]->pos.x, 30);
  EXPECT_EQ(w->item_list->children[0]->size.w, 50);
  // An empty slot inside the table: the Part's silent -1.
  ClearError();
  EXPECT_EQ(script_getdlgx(Args().I(d + 1)), -1);
  EXPECT_EQ(script_getitemx(Args().I(d + 1).I(0)), -1);
  EXPECT_EQ(script_drawsingledialog(Args().I(d + 1).I(1)), 0);
  EXPECT_EQ(Error(), "");
}

TEST_F(Windowing, EventBindingsRefuseOwnersOutsideTheTableAndAFullTable) {
  using Fn = int (*)(Variable*);
  const struct {
    Fn fn;
    int* count;
    const char* name;
  } cases[] = {{script_setevent, &nevents, "setEvent"},
               {script_seteventmenu, &neventsmenus, "setEventMenu"},
               {script_seteventmenuctxt, &neventsmenusctxt, "setEventMenuContextual"}};
  for (const auto& c : cases) {
    ClearError();
    EXPECT_EQ(c.fn(Args().I(512).I(1).S("f")), -1);
    EXPECT_EQ(Error(), std::string("Overbounds (") + c.name + " in ) 512 of [0..512]");
    EXPECT_EQ(*c.count, 0);
    // Outside a running function no name resolves: nothing is bound.
    EXPECT_EQ(c.fn(Args().I(0).I(1).S("f")), 0);
    EXPECT_EQ(*c.count, 0);
  }
  for (int k = 0; k < EVENT_TABLE_SIZE; ++k) ASSERT_EQ(EventAppend(events, &nevents, 0, k, nullptr), k);
  ClearError();
  EXPECT_EQ(MediaAppendEvent(events, &nevents, 0, 1, nullptr, "setEvent"), -1);
  EXPECT_EQ(Error(), "Overbounds (setEvent in ) 512 of [0..512]");
  EXPECT_EQ(nevents, EVENT_TABLE_SIZE);
  EXPECT_EQ(script_resetevent(Args()), 0);
  EXPECT_EQ(nevents, 0);
}

TEST_F(Windowing, TheSingleDrawRunsEveryIdAndThePassOnlyPressesOfLaterPasses) {
  const int d = NewDialog(10, 20, 200, 100);
  ASSERT_GE(DialogAddButton(windowing_dialogs[d], 5, "b", 30, 40, 50, 20), 0);
  ASSERT_EQ(EventAppend(events, &nevents, d, -1, nullptr), 0);
  ASSERT_EQ(EventAppend(events, &nevents, d, 5, nullptr), 1);
  // Nothing pressed: the single draw runs the events of id -1.
  EVENT_ID = -9;
  EXPECT_EQ(script_drawsingledialog(Args().I(d).I(1)), 0);
  EXPECT_EQ(EVENT_ID, -1);
  EVENT_ID = -9;
  PROCESS_WINDOWING(0);
  EXPECT_EQ(EVENT_ID, -9);
  // A press in the stereo pass 1 dispatches nothing, one in pass 0 or -1 its id.
  const struct {
    int pass, seen;
  } cases[] = {{1, -9}, {0, 5}, {-1, 5}};
  for (const auto& c : cases) {
    Press(d, 0);
    GI.click_cooldown = 0;
    EVENT_ID = -9;
    PROCESS_WINDOWING(c.pass);
    EXPECT_EQ(EVENT_ID, c.seen) << c.pass;
    EXPECT_EQ(Bouton[0], 0) << "the press is taken";
  }
  Press(d, 0);
  EVENT_ID = -9;
  EXPECT_EQ(script_drawsingledialog(Args().I(d).I(1)), 0);
  EXPECT_EQ(EVENT_ID, 5);
  // Idle, a press is not taken.
  Press(d, 0);
  EVENT_ID = -9;
  EXPECT_EQ(script_drawsingledialog(Args().I(d).I(0)), 0);
  EXPECT_EQ(EVENT_ID, -1);
}

// A press released within one input read leaves the button up and BoutonQuick set: the first pass over a
// control takes it as a press, once; a pass it misses leaves it for the frame's next pass, the button up.
TEST_F(Windowing, AQuickClickIsTakenOnceByThePassItHits) {
  const int d = NewDialog(10, 20, 200, 100);
  ASSERT_GE(DialogAddButton(windowing_dialogs[d], 5, "b", 30, 40, 50, 20), 0);
  ASSERT_EQ(EventAppend(events, &nevents, d, 5, nullptr), 0);
  const struct {
    bool single, over;
    int seen, left;
  } cases[] = {{false, true, 5, 0}, {true, true, 5, 0}, {false, false, -9, 1}, {true, false, -9, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.single << c.over);
    ASSERT_TRUE(media::PressItem(d, 0));
    if (!c.over) xMouse += 100;
    Bouton[0] = 0;
    BoutonQuick = 1;
    EVENT_ID = -9;
    if (c.single)
      EXPECT_EQ(script_drawsingledialog(Args().I(d).I(1)), 0);
    else
      PROCESS_WINDOWING(0);
    EXPECT_EQ(EVENT_ID, c.seen);
    EXPECT_EQ(BoutonQuick, c.left);
    EXPECT_EQ(Bouton[0], 0);
    // The frame's next pass: a spent click presses nothing again.
    GI.click_cooldown = 0;
    EVENT_ID = -9;
    PROCESS_WINDOWING(0);
    EXPECT_EQ(EVENT_ID, -9);
    EXPECT_EQ(Bouton[0], 0);
  }
}

TEST_F(Windowing, ADragOfTheTitleBarIsReportedAndNotCleared) {
  const int d = NewDialog(10, 20, 200, 100);
  const struct {
    bool single;
  } cases[] = {{true}, {false}};
  for (const auto& c : cases) {
    ACTUALLYMOVINGDIALOG = 0;
    GI.dialog_drag = 0;
    xMouse = 50, yMouse = 25, Bouton[0] = 1;
    if (c.single)
      script_drawsingledialog(Args().I(d).I(1));
    else
      PROCESS_WINDOWING(0);
    EXPECT_EQ(ACTUALLYMOVINGDIALOG, 1) << c.single;
    Bouton[0] = 0;
    xMouse = yMouse = -100;
    PROCESS_WINDOWING(0);
    EXPECT_EQ(GI.dialog_drag, 0);
    EXPECT_EQ(ACTUALLYMOVINGDIALOG, 1);
  }
}

TEST_F(Windowing, InAModuleAFreedDialogWaitsForThePass) {
  static int module;
  const int d = NewDialog();
  bwDialog* w = windowing_dialogs[d];
  SCENEMODULE = &module;
  EXPECT_EQ(script_dialogscale(Args().I(d).F(2)), 0);
  EXPECT_FLOAT_EQ(w->scale, 1.0f);  // scaling does nothing in a module
  EXPECT_EQ(script_freedialog(Args().I(d)), 0);
  EXPECT_EQ(windowing_dialogs[d], w);
  EXPECT_TRUE(w->close_requested);
  EXPECT_EQ(killDialogVar, w);
  w->native_slot = d;
  PROCESS_WINDOWING(0);
  EXPECT_EQ(windowing_dialogs[d], nullptr);
  SCENEMODULE = nullptr;
}

// In a module each shown dialog is a native window whose wait loop holds the
// frames. freeAllDialog from inside two nested waits (a drive line stands for
// the callback) marks both: each goes once its own loop has ended, none under
// a loop still reading it.
bool waitGuardRan = false;
TEST_F(Windowing, InAModuleFreeingEveryDialogLeavesEachToItsWait) {
  static int module;
  waitGuardRan = false;
  kit::ClearDriveKinds();
  ASSERT_TRUE(kit::RegisterDriveKind(
      "freealldialogs", [](const char*, kit::DriveStep*) { return true; },
      [](const kit::DriveStep*) { script_freealldialog(nullptr); }));
  ASSERT_TRUE(kit::RegisterDriveKind(
      "endwaits", [](const char*, kit::DriveStep*) { return true; },
      [](const kit::DriveStep*) {
        waitGuardRan = true;
        ShellQuitRequested = 1;
      }));
  const int outer = NewDialog(), inner = NewDialog(), later = NewDialog();
  ASSERT_EQ(EventAppend(events, &nevents, inner, 4, nullptr), 0);
  SCENEMODULE = &module;
  ShellQuitRequested = 0;
  kit::ClearDrive();
  kit::LoadDriveText("frame 4 freealldialogs\nframe 60 endwaits\n", "test");
  // The outer wait shows the two others (each in its own wait) before the line.
  windowing_dialogs[outer]->native_slot = outer;
  CreateDialogC(windowing_dialogs[outer]);
  EXPECT_FALSE(waitGuardRan) << "the marks did not end the waits";
  for (const int slot : {outer, inner, later}) EXPECT_EQ(windowing_dialogs[slot], nullptr) << slot;
  EXPECT_EQ(killDialogVar, nullptr);
  EXPECT_EQ(nevents, 1);  // freeAllDialog keeps the events
  EXPECT_EQ(kit::WindowCount(), 0);
  kit::ClearDrive();
  kit::ClearDriveKinds();
  ShellQuitRequested = 0;
  SCENEMODULE = nullptr;
}

TEST_F(Windowing, FreeingEveryDialogKeepsTheEvents) {
  NewDialog();
  NewDialog();
  ASSERT_EQ(EventAppend(events, &nevents, 1, 3, nullptr), 0);
  EXPECT_EQ(script_freealldialog(Args()), 0);
  for (int i = 0; i < WINDOWING_SLOTS; ++i) ASSERT_EQ(windowing_dialogs[i], nullptr);
  EXPECT_EQ(nevents, 1);
  EXPECT_EQ(script_a_dialog_drawn(Args()), 0);
}

// The OPEN, three frames (a button added and pressed after the first and the
// second) and CLOSE of the play script.
TEST_F(Windowing, ThePlayScript) {
  const EditHooks hooks = EDIT_HOOKS;
  int frames = 0;
  const auto build = [&frames] {
    Reset();
    WX = 2100;
    retina = 1.0f;
    frames = 0;
    EDIT_HOOKS.GetDirectoryFonts = ResourceFonts;
  };
  const auto frame = [&frames](Program*) {
    ++frames;
    bwDialog* d = windowing_dialogs[0];
    if (!d) return;
    if (frames == 1) DialogAddButton(d, 5, "Five", 0, 40, 100, 40);
    if (frames <= 2) Press(0, 0);
    GI.click_cooldown = 0;
  };
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/media/windowing.qes"), build, 3, &differences, frame);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  const std::vector<std::string> open = {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "1",
                                         "0", "0", "0", "0", "0", "0", "30", "40", "0", "300", "150", "0",
                                         "170", "165", "0", "20", "10", "170", "0", "0", "0", "0"};
  const std::vector<std::string> loops = {"0", "0", "0", "0", "0", "40", "100", "40", "105", "105", "7", "0",
                                          "0", "105", "105", "7", "0", "0"};
  const std::vector<std::string> close = {"0", "0", "0", "0", "0", "-1", "-1", "0", "0", "0", "-1"};
  std::vector<std::string> want = open;
  want.insert(want.end(), loops.begin(), loops.end());
  want.insert(want.end(), close.begin(), close.end());
  EXPECT_EQ(play::EmittedTexts(run), want);
  ASSERT_FALSE(run.phases.empty());
  for (size_t k = 0; k + 1 < run.phases.size(); ++k) EXPECT_EQ(run.phases[k].error, "") << run.phases[k].name;
  EXPECT_EQ(run.phases.back().error, "Overbounds (getDialogX in CLOSE) 512 of [0..512]");
  EXPECT_FLOAT_EQ(GI.font_size, 1.0f);
  EXPECT_GT(GI.main_font.bitmapHeight, 0);
  WX = 1024;
  EDIT_HOOKS = hooks;
}

}  // namespace
