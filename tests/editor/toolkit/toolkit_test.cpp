// The toolkit's state and frame: set-up figures, file-type pictures, clocks,
// table capacities, menu release, event delivery to script functions; menus,
// paging, the flat context form and the toolbar; wrapped text and tooltips;
// the on-screen keyboard.
#include <unistd.h>

#include <algorithm>
#include <string>

#include "editor/text/variant.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"
#include "toolkit_fixture.h"

using namespace toolkit_test;

namespace {

std::vector<int> ran;  // EVENT_ID as each script function saw it
int Note(Variable* args) {
  ran.push_back(args[0].ival);
  return 0;
}
const TranslationVars kApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_INT_CONSTANT, "MESSAGE_ID", &EVENT_ID, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "int note(int v)", nullptr, nullptr, Note, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
const TranslationClass kClasses[] = {{-1, 0, nullptr}};

// A compiled script whose functions answer the events.
struct Script {
  Program prog;
  bool ok = false;
  std::string messages;
  explicit Script(const char* body) {
    ActiveDebug(DEBUG_LIST);
    SetDebugFileName("");
    CleanDebug();
    VirtualTextFile file;
    std::string text = std::string("{\n") + body + "\nvoid OPEN()\n{\n}\nvoid LOOP()\n{\n}\nvoid CLOSE()\n{\n}\n}\n";
    file.Mem(text.c_str());
    ok = prog.ReadProgramFromFile(&file) && prog.Prepare(kApi, kClasses);
    file.Free();
    for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) messages += std::string(e->data) + "\n";
    ok = ok && messages.empty();
    CleanDebug();
    ActiveDebug(DEBUG_OFF);
  }
  Fonction* Function(const char* name) {
    for (Fonction* f = prog.functions; f; f = f->next)
      if (f->name && strcmp(f->name, name) == 0) return f;
    return nullptr;
  }
};

const char* kBody =
    "void onMenu()\n{\n  note(MESSAGE_ID);\n}\n"
    "void onOther()\n{\n  note(1000 + MESSAGE_ID);\n}\n";

}  // namespace

TEST(ToolkitSetUp, InchFigureByDpi) {
  const struct {
    float dpi, k;
  } cases[] = {{130, 23}, {122, 23}, {121, 22}, {0.5f, 5}, {9, 8.5f}, {60, 20}, {77.9f, 20}, {78, 21}, {-3, 5}};
  for (const auto& c : cases) EXPECT_EQ(InchsFor(c.dpi), c.k) << c.dpi;
}

TEST(ToolkitSetUp, PictureByExtension) {
  const struct {
    const char* name;
    int slot;
  } cases[] = {{"x.qel", 962},  {"a.b.BANK", 963}, {"m.3d", 964},  {"m.erl", 964}, {"m.Obj", 961},
               {"m.x", 961},    {"p.tiff", 965},   {"p.j2k", 965}, {"s.shd", 966}, {"z.ogg", 967},
               {"readme", 968}, {"x.txt", 968},    {"qel", 962},   {"a.", 968},    {"dir.d/f", 968}};
  for (const auto& c : cases) EXPECT_EQ(bwGraphicalInterface::GetTextureExt(c.name), c.slot) << c.name;
}

TEST_F(ToolkitTest, MetricsFromScreenAndDpi) {
  api->height = 900;
  GI.line_spacing = 1;
  GI.Init("missing.ttf", 1.3f, 60, 1);  // inch figure 20
  EXPECT_EQ(GI.screen_height, 900);
  EXPECT_EQ(GI.keyboard_height, 113);
  EXPECT_NEAR(GI.text_scale * 15 * 1.3f, 9.828f, 1e-4);
  EXPECT_NEAR(GI.line_scale * 15 * 1.3f, 0.168f * 900 / 20, 1e-4);
  EXPECT_TRUE(GI.isUsed());
  RELOAD_WINDOWING();  // set up again from the kept settings
  EXPECT_TRUE(GI.reloaded);
  EXPECT_EQ(GI.keyboard_height, 113);
  EXPECT_STREQ(GI.font_file, "missing.ttf");
  api->height = 450;  // resize keeps the size factor and dpi
  GI.resize();
  EXPECT_EQ(GI.keyboard_height, 56);
  api->height = 600;
}

static void FontsFolder(char* out, int size) { snprintf(out, (size_t)size, "%s/Fonts", VELMORA_RESOURCES); }

TEST_F(ToolkitTest, InitMakesFontsAndPicturesAndFreeDropsThem) {
  EditHooks hooks = {};
  hooks.GetDirectoryFonts = FontsFolder;
  InstallEditHooks(&hooks);
  GI.SetEnv(0);
  EXPECT_STREQ(GI.env_group, "GI0");
  GI.Init("tahoma.ttf", 1, 100, 1);
  InstallEditHooks(nullptr);
  ASSERT_GE(GI.main_font.lastPage, 0);
  EXPECT_EQ(GI.main_font.textureBase, 970);
  EXPECT_EQ(GI.big_font.textureBase, 975);
  EXPECT_EQ(GlyphWidth(GI.main_font, '_'), 8);
  EXPECT_EQ(GlyphWidth(GI.dark_font, '_'), 8);
  api->SetTextureGroup("GITEX");
  for (int s = 959; s <= 969; ++s) EXPECT_TRUE(api->IsActiveTexture(s)) << s;
  api->SetTextureGroup("GI0");
  EXPECT_TRUE(api->IsActiveTexture(970));
  // Another environment frees only its own group.
  GI.SetEnv(1);
  GI.Free();
  api->SetTextureGroup("GITEX");
  EXPECT_TRUE(api->IsActiveTexture(960));
  GI.SetEnv(0);
  GI.Free();
  api->SetTextureGroup("GITEX");
  EXPECT_FALSE(api->IsActiveTexture(960));
  api->SetTextureGroup("GI0");
  EXPECT_FALSE(api->IsActiveTexture(970));
  api->SetTextureGroup(nullptr);
}

TEST_F(ToolkitTest, StepRunsTheClocksAndEndsAClosingKeyboard) {
  GI.keyboard_slide = 0.98f;
  GI.keyboard_slide_speed = 0.05f;
  GI.keyboard_timer = 0.05f;
  GI.Step(1);
  EXPECT_EQ(GI.keyboard_slide, 1);
  EXPECT_EQ(GI.keyboard_timer, 0);
  EXPECT_NEAR(GI.caret_clock, 0.1f, 1e-6);
  bwTextCtrl field(nullptr, 1, "x", {0, 0}, {10, 10});
  GI.focused_text = &field;
  GI.keyboard_open = GI.click_taken = true;
  GI.keyboard_slide = 0.02f;
  GI.keyboard_slide_speed = -0.05f;
  GI.Step(1);
  EXPECT_EQ(GI.keyboard_slide, 0);
  EXPECT_EQ(GI.keyboard_slide_speed, 0);
  EXPECT_EQ(GI.focused_text, nullptr);
  EXPECT_FALSE(GI.keyboard_open);
  EXPECT_FALSE(GI.click_taken);
}

TEST_F(ToolkitTest, FullTablesRefuseAppends) {
  for (int i = 0; i < WINDOWING_SLOTS; ++i) windowing_dialogs[i] = (bwDialog*)(intptr_t)(i + 1);
  EXPECT_EQ(GET_NEWDIALOG(), -1);
  windowing_dialogs[300] = nullptr;
  EXPECT_EQ(GET_NEWDIALOG(), 300);
  for (int i = 0; i < WINDOWING_SLOTS; ++i) windowing_dialogs[i] = nullptr;

  for (int i = 0; i < EVENT_TABLE_SIZE; ++i) ASSERT_EQ(EventAppend(events, &nevents, 0, i, nullptr), i);
  EXPECT_EQ(EventAppend(events, &nevents, 0, 9, nullptr), -1);
  EXPECT_EQ(nevents, EVENT_TABLE_SIZE);

  bwDialog d("d", 0, 0, 10, 10);
  for (int i = 0; i < DIALOG_REGISTRY_SIZE; ++i) ASSERT_EQ(DIALOG_Register(&d), i);
  EXPECT_EQ(DIALOG_Register(&d), -1);
  DIALOG_Unregister(&d);
  EXPECT_EQ(nDIALOGS, DIALOG_REGISTRY_SIZE - 1);
  nDIALOGS = 0;
  EXPECT_FALSE(DIALOG_Is(&d));

  for (int s = 1800; s <= 1849; ++s) ASSERT_EQ(GETBITMAPTEXTURE(), s);
  EXPECT_EQ(GETBITMAPTEXTURE(), 1070);
  const int index = DialogAddBitmap(&d, 0, 0, 4, 4, 1805);
  ASSERT_GE(index, 0);
  CLEANTEXTUREBITMAP(&d);
  EXPECT_EQ(GETBITMAPTEXTURE(), 1805);
  EXPECT_STREQ(clean_directory_string("a\\b\\c/d"), "a/b/c/d");
}

TEST_F(ToolkitTest, EachMenuIsReleasedOnce) {
  // A bar whose two titles open menus of slots 0 and 1; menu 1 opens menu 2.
  bwMenu* bar = new bwMenu;
  bar->kind = 1;
  windowing_menubars[0] = bar;
  for (int i = 0; i < 3; ++i) windowing_menus[i] = new bwMenu;
  windowing_menus[0]->Append(5, "Open", true);
  windowing_menus[2]->Append(6, "Deep", true);
  windowing_menus[1]->AppendSubMenu(windowing_menus[2], "More");
  bar->AppendSubMenu(windowing_menus[0], "File");
  bar->AppendSubMenu(windowing_menus[1], "Edit");
  bar->AppendSubMenu(windowing_menus[1], "Edit again");  // the same menu twice
  // Releasing a sub-menu leaves no entry naming it; the bar still draws.
  ReleaseMenu(windowing_menus[2]);
  EXPECT_EQ(windowing_menus[2], nullptr);
  EXPECT_EQ(windowing_menus[1]->items[0].submenu, nullptr);
  EXPECT_EQ(GI.DrawMenu(0, 0, bar), 0);
  windowing_menubars[7] = windowing_menus[1];  // one menu in two slots
  FREE_WINDOWING();                            // under ASan: no double release
  for (int i = 0; i < 3; ++i) EXPECT_EQ(windowing_menus[i], nullptr);
  EXPECT_EQ(windowing_menubars[0], nullptr);
}

TEST_F(ToolkitTest, FrameRunsTheFunctionsOfChosenMenuEntries) {
  Script script(kBody);
  ASSERT_TRUE(script.ok) << script.messages;
  ran.clear();
  bwMenu* bar = new bwMenu;
  bar->kind = 1;
  windowing_menubars[0] = bar;
  bar->Append(7, "Go", true);
  bar->Append(0, "Zero", true);
  EventAppend(eventsmenus, &neventsmenus, 0, 7, script.Function("onMenu"));
  EventAppend(eventsmenus, &neventsmenus, 0, 7, script.Function("onOther"));
  EventAppend(eventsmenus, &neventsmenus, 1, 7, script.Function("onOther"));  // another bar's
  EventAppend(eventsmenus, &neventsmenus, 0, 0, script.Function("onMenu"));
  const float h = LineHeight();
  // The second eye of a stereo frame: drawn, nothing runs.
  Press(bar->items[0].item_x + 5, (int)(h / 2));
  PROCESS_WINDOWING(1);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(GI.menubar_shown, 1);
  EXPECT_EQ(GI.menubar_height, (int)h);
  Press(bar->items[0].item_x + 5, (int)(h / 2));
  PROCESS_WINDOWING(0);
  EXPECT_EQ(ran, (std::vector<int>{7, 1007}));
  EXPECT_EQ(EVENT_ID, 7);
  // An entry of id 0 is never delivered.
  ran.clear();
  Press(bar->items[1].item_x + 5, (int)(h / 2));
  PROCESS_WINDOWING(0);
  EXPECT_TRUE(ran.empty());
}

TEST_F(ToolkitTest, ContextMenuChoiceAndClickOutside) {
  Script script(kBody);
  ASSERT_TRUE(script.ok) << script.messages;
  ran.clear();
  bwMenu* menu = new bwMenu;
  windowing_menus[3] = menu;
  menu->Append(11, "One", true);
  menu->Append(12, "Two", true);
  EventAppend(eventsmenusctxt, &neventsmenusctxt, 3, 12, script.Function("onMenu"));
  EventAppend(eventsmenusctxt, &neventsmenusctxt, 2, 12, script.Function("onOther"));
  xMouse = 100, yMouse = 100;
  GI.InitMenuContextual(menu);
  CONTEXTUAL = 3;
  EXPECT_EQ(script_contextmenu_drawn(), 1);
  EXPECT_EQ(GI.context_x, 100);
  EXPECT_EQ(GI.context_y, 100);
  const int pitch = 4 + (int)LineHeight();
  Press(110, 100 + pitch + pitch / 2);
  PROCESS_WINDOWING(0);
  EXPECT_EQ(ran, std::vector<int>{12});
  // A press outside hides the menu.
  Press(700, 500);
  PROCESS_WINDOWING(0);
  EXPECT_EQ(CONTEXTUAL, -1);
  EXPECT_FALSE(menu->shown);
}

TEST_F(ToolkitTest, ToolbarButtonsRunTheToolbarFunction) {
  Script script(kBody);
  ASSERT_TRUE(script.ok) << script.messages;
  ran.clear();
  toolbar.texture_base = 2035;
  toolbar.tile_w = toolbar.tile_h = 16;
  toolbar.strip_w = 64, toolbar.strip_h = 16;
  for (int i = 0; i < 4; ++i) ASSERT_EQ(toolbar.SetTool(40 + i, i == 1), i);
  toolbarfn = script.Function("onMenu");
  EXPECT_FLOAT_EQ(toolbar.toolButtons[1].u_min, (16 + 0.2f) / 64);
  EXPECT_FLOAT_EQ(toolbar.toolButtons[2].u_max, 48.0f / 64);
  GI.screen_width = RENDERX = 1000;
  // k = 1000 / (30 x 4), icons of 166 pixels every 166 + 83.3.
  PROCESS_WINDOWING(0);
  std::vector<float> icons;
  for (const EditQuad& q : seen)
    if (q.texture == 2035 && q.w == 166) icons.push_back(q.x);
  ASSERT_EQ(icons.size(), 4u);
  const float k = 1000.0f / 120;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(icons[i], 3 + i * (166 + 10 * k), 0.01) << i;
  // A click on the toggle button flips it and delivers its id.
  Press((int)(166 + 10 * k) + 20, 20);
  PROCESS_WINDOWING(0);
  EXPECT_EQ(toolbar.toolButtons[1].toggled, 1);
  EXPECT_EQ(ran, std::vector<int>{41});
  EXPECT_EQ(Bouton[0], 0);
  // A push button animates for ten frames.
  Press(20, 20);
  PROCESS_WINDOWING(0);
  EXPECT_EQ(toolbar.toolButtons[0].press, 1);
  Release();
  for (int i = 0; i < 10; ++i) PROCESS_WINDOWING(0);
  EXPECT_LT(toolbar.toolButtons[0].press, 0.001f);
}

TEST_F(ToolkitTest, PopupMovesUpAtTheBottom) {
  bwMenu menu;
  for (int i = 0; i < 3; ++i) menu.Append(i + 1, "Entry", true);
  xMouse = 100, yMouse = 595;
  GI.InitMenuContextual(&menu);
  EXPECT_EQ(GI.context_y, 600 - 3 * (4 + 16));
  EXPECT_TRUE(menu.shown);
  // Near the right edge it opens to the left.
  xMouse = 790;
  GI.InitMenuContextual(&menu);
  EXPECT_TRUE(menu.opens_left);
  EXPECT_EQ(GI.context_x, 800 - GI.WidthMenu(&menu));
}

TEST_F(ToolkitTest, LongPopupPagesAndScrolls) {
  bwMenu menu;
  for (int i = 0; i < 100; ++i) menu.Append(i + 1, "Entry", true);
  menu.shown = true;
  auto arrows = [&](float r, float g, float b) { return Count(r, g, b, 1); };
  GI.DrawMenu(100, 0, &menu);
  // 29 rows fit below y 8: 28 entries and ">>>"; no "<<<" before scrolling.
  EXPECT_EQ(arrows(0.5f, 0.5f, 0.2f), 3);
  EXPECT_EQ(menu.items[27].item_y, 8 + 27 * 20);
  // The wheel moves one entry per notch, inside the menu only.
  xMouse = 150, yMouse = 100;
  WHEEL_VALUE = 1;
  GI.DrawMenu(100, 0, &menu);
  EXPECT_EQ(menu.first_visible, 1);
  EXPECT_EQ(WHEEL_VALUE, 0);
  seen.clear();
  xMouse = -10;
  GI.DrawMenu(100, 0, &menu);
  EXPECT_EQ(arrows(0.5f, 0.5f, 0.2f), 6);  // "<<<" and ">>>"
  menu.first_visible = 71;
  xMouse = 150;
  WHEEL_VALUE = 1;
  GI.DrawMenu(100, 0, &menu);
  EXPECT_EQ(menu.first_visible, 100 - 28);  // count - rows
  WHEEL_VALUE = -1;
  menu.first_visible = 0;
  GI.DrawMenu(100, 0, &menu);
  EXPECT_EQ(menu.first_visible, 0);
}

TEST_F(ToolkitTest, DisabledEntriesAreGreyButChosen) {
  bwMenu menu;
  menu.Append(1, "Alpha", true);
  menu.Append(2, "Beta", false);
  menu.shown = true;
  const int width = GI.WidthMenu(&menu);
  EXPECT_GE(width, 800 / 8);
  const char* grey = GI.ssGray("Beta", width);
  EXPECT_EQ(strncmp(grey, "Beta_", 5), 0);
  EXPECT_LT(GI.main_font.LenString(grey) + 16, width);
  EXPECT_GE(GI.main_font.LenString(grey) + 16 + GI.main_font.LenString("_"), width);
  Press(20, 8 + 20 + 10);
  GI.chosen_id = -1;
  GI.DrawMenu(10, 0, &menu);
  EXPECT_EQ(GI.chosen_id, 2);
  EXPECT_EQ(Bouton[0], 0);
  EXPECT_EQ(GI.click_cooldown, 25);
  // The flat form: an inactive entry with an id of the 15000 range.
  bwMenu sub;
  sub.Append(9, "Nine", true);
  menu.AppendSubMenu(&sub, "Sub");
  EXPECT_EQ(DrawNewContextMenu(&menu), 6);
  const struct {
    int id, kind, opens, grayed;
  } flat[] = {{20001, 0, 0, 0}, {15000, 0, 0, 1}, {20001, 0, 1, 0},
              {20009, 0, 0, 0}, {20002, 1, 1, 0}, {20003, 2, 0, 0}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(ContextMenuTmpItems[i].id, flat[i].id) << i;
    EXPECT_EQ(ContextMenuTmpItems[i].kind, flat[i].kind) << i;
    EXPECT_EQ(ContextMenuTmpItems[i].opens_submenu, flat[i].opens) << i;
    EXPECT_EQ(ContextMenuTmpItems[i].grayed, flat[i].grayed) << i;
  }
  menu.Enable(9, false);
  EXPECT_FALSE(sub.items[0].enabled);
}

TEST_F(ToolkitTest, BarTitlesToggleTheirDropDowns) {
  bwMenu* bar = new bwMenu;
  bar->kind = 1;
  windowing_menubars[0] = bar;
  for (int i = 0; i < 3; ++i) {
    windowing_menus[i] = new bwMenu;
    windowing_menus[i]->Append(10 + i, "Item", true);
    bar->AppendSubMenu(windowing_menus[i], i == 0 ? "File" : i == 1 ? "Edit" : "View");
  }
  GI.DrawMenu(0, 0, bar);  // lays the titles out
  windowing_menus[0]->shown = true;
  const Item& third = bar->items[2];
  Press(third.item_x + third.item_w - 2, 14);
  GI.DrawMenu(0, 0, bar);
  EXPECT_FALSE(windowing_menus[0]->shown);
  EXPECT_TRUE(windowing_menus[2]->shown);
  EXPECT_TRUE(bar->shown);
  EXPECT_EQ(windowing_menus[2]->items[0].item_x, third.item_x);
  EXPECT_EQ(windowing_menus[2]->items[0].item_y, (int)LineHeight());
  Press(third.item_x + 2, 2);
  GI.DrawMenu(0, 0, bar);
  EXPECT_FALSE(windowing_menus[2]->shown);
}

TEST_F(ToolkitTest, SubMenusNearTheRightEdgeOpenLeft) {
  bwMenu a, b, c;
  c.Append(3, "Three", true);
  b.AppendSubMenu(&c, "To c");
  a.AppendSubMenu(&b, "To b");
  a.shown = b.shown = c.shown = true;
  const int wa = GI.WidthMenu(&a);
  GI.DrawMenu(800 - wa, 100, &a);
  EXPECT_TRUE(b.opens_left);
  EXPECT_TRUE(c.opens_left);
  EXPECT_EQ(b.items[0].item_x, 800 - wa - GI.WidthMenu(&b));
  // A click on the top menu is refused while a second level is open under it.
  Press(800 - wa + 5, 105);
  GI.chosen_id = -1;
  GI.DrawMenu(800 - wa, 100, &a);
  EXPECT_EQ(Bouton[0], 1);
}

TEST_F(ToolkitTest, MenuAndToolbarCapacities) {
  bwMenu* menu = new bwMenu;
  for (int i = 0; i < MENU_MAX_ITEMS; ++i) ASSERT_EQ(menu->Append(i, "e", true), i);
  EXPECT_EQ(menu->Append(1, "more", true), -1);
  EXPECT_EQ(menu->AppendSubMenu(menu, "loop"), -1);
  // Nine full menus flatten into 4,096 entries, the last one closing the list.
  bwMenu* top = new bwMenu;
  for (int i = 0; i < 9; ++i) top->AppendSubMenu(menu, "sub");
  EXPECT_EQ(DrawNewContextMenu(top), CONTEXT_MENU_MAX);
  EXPECT_EQ(ContextMenuTmpItems[CONTEXT_MENU_MAX - 1].kind, 2);
  std::string label(200, 'L');
  bwMenu one;
  one.Append(1, label.c_str(), true);
  DrawNewContextMenu(&one);
  EXPECT_EQ(strlen(ContextMenuTmpItems[0].text), 128u);
  // A menu whose every entry opens itself does not run away.
  bwMenu self;
  for (int i = 0; i < MENU_MAX_ITEMS; ++i) self.AppendSubMenu(&self, "me");
  self.shown = true;
  self.Enable(5, false);
  GI.DrawMenu(0, 0, &self);
  GI.HideMenu(&self);
  EXPECT_GT(DrawNewContextMenu(&self), 0);
  delete top;
  delete menu;

  toolbar.strip_w = 64;
  for (int i = 0; i < TOOLBAR_MAX_BUTTONS; ++i) ASSERT_EQ(toolbar.SetTool(i, 0), i);
  EXPECT_EQ(toolbar.SetTool(999, 0), -1);
}

TEST(ToolkitPictures, GrayToAlpha) {
  unsigned char rgba[] = {192, 192, 192, 7, 192, 192, 191, 7, 0, 0, 0, 0};
  unsigned char* grey = GrayToAlpha(rgba, 3, 1);
  ASSERT_NE(grey, nullptr);
  const unsigned char want[] = {128, 128, 128, 0, 128, 128, 128, 255, 128, 128, 128, 255};
  EXPECT_EQ(memcmp(grey, want, sizeof want), 0);
  EXPECT_EQ(rgba[3], 0);
  EXPECT_EQ(rgba[7], 255);
  free(grey);
  EXPECT_EQ(GrayToAlpha(rgba, 0, 1), nullptr);
}

TEST(ToolkitPictures, UpdateBitmapResamples) {
  bwBitmapButton b;
  b.image = new bwBitmapImage;
  b.image->size = {4, 2};
  b.image->pixels = (unsigned char*)calloc(4 * 2, 4);
  unsigned char src[2 * 1 * 4] = {1, 2, 3, 4, 5, 6, 7, 8};
  UpdateBitmap(&b, src, 2, 1);
  EXPECT_TRUE(b.changed);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(b.image->pixels[(4 + j) * 4], j < 2 ? 1 : 5) << j;
}

// ---------------------------------------------------------------------------
// Wrapped text and tooltips

namespace {

// Top of each glyph drawn, in order.
std::vector<float> Tops() {
  std::vector<float> out;
  for (const EditQuad& q : seen)
    if (q.texture >= 970 && q.texture < 972) out.push_back(q.y);
  return out;
}
int Lines() {
  std::vector<float> t = Tops();
  std::sort(t.begin(), t.end());
  return (int)(std::unique(t.begin(), t.end()) - t.begin());
}

}  // namespace

TEST_F(ToolkitTest, WrappedText) {
  const float k = 0.9f, line = 16 * k;
  const struct {
    const char* text;
    float max_w, max_h;
    int glyphs, lines;
  } cases[] = {
      {"a\r\nb", 500, 500, 2, 2},                 // the carriage return is dropped
      {"ab cd ef", 500, 500, 6, 1},               // fits: one line at the end
      {"ab cd ef gh ij", 30, 500, 10, 4},         // broken at the spaces
      {"ab cd ef gh ij", 30, line * 1.5f, 6, 2},  // stops below the box
      {"abcdefghijklmnop qr", 20, 500, 18, 2},    // a word wider than the box stays whole
      {"", 100, 100, 0, 0},
  };
  for (const auto& c : cases) {
    seen.clear();
    GI.AffStringFormat(10, 20, c.text, c.max_w, c.max_h, 1);
    EXPECT_EQ((int)Tops().size(), c.glyphs) << c.text;
    EXPECT_EQ(Lines(), c.lines) << c.text;
    for (const EditQuad& q : seen) {
      EXPECT_LE(q.y, 20 + c.max_h) << c.text;
      if (c.max_w == 30) {
        EXPECT_LE(q.x + q.w, 10 + 30) << c.text;  // every broken line fits
      }
    }
  }
  seen.clear();
  GI.AffStringFormat(10, 20, "a\nb", 100, 100, 1);
  ASSERT_EQ(Tops().size(), 2u);
  EXPECT_FLOAT_EQ(Tops()[1] - Tops()[0], line);
  // Texts past 4,095 characters are cut before formatting.
  std::string big(5000, 'x');
  seen.clear();
  GI.AffStringFormat(0, 0, big.c_str(), 1e9f, 1e9f, 1);
  EXPECT_EQ(Tops().size(), 4095u);
}

TEST_F(ToolkitTest, TooltipStaysInsideTheScreen) {
  auto box = [&]() {
    for (const EditQuad& q : seen)
      if (q.r == 0 && q.g == 0 && q.b == 0 && q.a == 0.5f) return q;
    return EditQuad{};
  };
  GI.AffStringFormatTooltip(300, 200, "", 100, 1);
  EditQuad b = box();
  EXPECT_EQ(b.x, 295);
  EXPECT_EQ(b.y, 195);
  EXPECT_EQ(b.w, 10);
  EXPECT_EQ(b.h, 10);
  seen.clear();
  GI.AffStringFormatTooltip(790, 595, "tooltip text", 500, 1);
  b = box();
  EXPECT_EQ(b.x + b.w, 800 - 5);
  EXPECT_EQ(b.y + b.h, 600 - 5);
  float right = 0;
  for (const EditQuad& q : seen)
    if (q.texture >= 970 && q.texture < 972 && q.x + q.w > right) right = q.x + q.w;
  EXPECT_NEAR(b.x + b.w - right, 10, 1.01);
}

TEST_F(ToolkitTest, QueuedStrings) {
  EXPECT_EQ(GI.AffString(1, 1, "a", 1, 0, 0), 0);
  EXPECT_EQ(GI.AffString(2, 2, "b", 0, 1, 0), 0);
  EXPECT_EQ(GI.AffString(3, 3, "c", 0, 0, 1), 0);
  GI.PollArrayStr();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].r, 1);
  EXPECT_EQ(seen[1].g, 1);
  EXPECT_EQ(seen[2].b, 1);
  EXPECT_EQ(GI.queued_count, 0);
  std::string big(300, 'q');
  for (int i = 0; i < QUEUED_STRINGS; ++i) ASSERT_EQ(GI.AffString(0, 0, big.c_str(), 1, 1, 1), 0);
  EXPECT_EQ(GI.AffString(0, 0, "one too many", 1, 1, 1), -1);
  EXPECT_EQ(strlen(GI.queued_strings[0].text), 255u);
  GI.queued_count = 0;
}

// ---------------------------------------------------------------------------
// On-screen keyboard

TEST_F(ToolkitTest, KeyboardDrawsOnlyWhenEnabledAndMoving) {
  HAUTEUR_Y_VIRTUAL_KEYBOARD = 77;
  GI.keyboard_open = true;
  GI.keyboard_slide = 1;
  GI.keyboard_slide_speed = 0.05f;
  GI.DrawKeyboard(1);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(HAUTEUR_Y_VIRTUAL_KEYBOARD, 77);

  script_toggle_virtualkeyboard(1);
  GI.keyboard_height = 192;
  script_virtualkeyboard(1);
  EXPECT_TRUE(GI.keyboard_scripted);
  EXPECT_EQ(GI.keyboard_slide_speed, 0.05f);
  for (int i = 0; i < 30; ++i) GI.Step(1);
  EXPECT_EQ(GI.keyboard_slide, 1);
  seen.clear();
  GI.DrawKeyboard(0);
  EXPECT_EQ(HAUTEUR_Y_VIRTUAL_KEYBOARD, 600 - 192);
  EXPECT_TRUE(seen.empty());
  GI.DrawKeyboard(1);
  int tiles = 0;
  for (const EditQuad& q : seen) tiles += q.texture == 960;
  EXPECT_EQ(tiles, 72);
  // Keys of 48 pixels; 'A' shows as 'a' and '$' as '='.
  const float F = 192, k = F / 4, left = (800 - 4.5f * F) / 2, label = F / 384;
  auto glyph_at = [&](int row, int col) {
    for (const EditQuad& q : seen)
      if (q.texture >= 975 && q.r == 0 && q.x >= left + col * k && q.x < left + (col + 1) * k &&
          q.y >= 600 - F + row * k && q.y < 600 - F + (row + 1) * k)
        return q.w;
    return -1.0f;
  };
  EXPECT_FLOAT_EQ(glyph_at(1, 0), GlyphWidth(GI.big_font, 'a') * label);
  EXPECT_FLOAT_EQ(glyph_at(0, 11), GlyphWidth(GI.big_font, '=') * label);
  // Closing: drawn while it slides, not once it has run out.
  script_virtualkeyboard(0);
  EXPECT_EQ(GI.keyboard_slide_speed, -0.05f);
  for (int i = 0; i < 25; ++i) GI.Step(1);
  seen.clear();
  GI.DrawKeyboard(1);
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(GI.keyboard_open);
  script_toggle_virtualkeyboard(0);
  EXPECT_EQ(script_virtualkeyboard(1), 0);
  EXPECT_FALSE(GI.keyboard_scripted);
}

// ---------------------------------------------------------------------------
// Scene-module mode, the font list, and what a released dialog leaves behind

namespace {
std::vector<bwDialog*> shown_natively;
void ShowNatively(bwDialog* d) { shown_natively.push_back(d); }
}  // namespace

TEST_F(ToolkitTest, SceneModuleShowsDialogsAndMenusNatively) {
  Script script(kBody);
  ASSERT_TRUE(script.ok) << script.messages;
  ran.clear();
  shown_natively.clear();
  int module = 1;
  SCENEMODULE = &module;
  CreateDialogCHook = ShowNatively;
  bwDialog* d = new bwDialog("Native", 0, 0, 100, 100);
  windowing_dialogs[4] = d;
  bwMenu* menu = new bwMenu;
  windowing_menus[2] = menu;
  menu->Append(8, "Eight", true);
  menu->Append(9, "Nine", false);
  EventAppend(eventsmenusctxt, &neventsmenusctxt, 7, 8, script.Function("onMenu"));  // any slot
  CONTEXTUAL = 2;
  PROCESS_WINDOWING(0);
  EXPECT_EQ(shown_natively, std::vector<bwDialog*>{d});
  EXPECT_EQ(d->native_slot, 4);
  EXPECT_EQ(CONTEXTUAL, -1);
  ASSERT_EQ(nContextMenuTmpItems, 3);
  EXPECT_EQ(ContextMenuTmpItems[0].id, 20008);
  EXPECT_EQ(ContextMenuTmpItems[1].grayed, 1);
  EXPECT_EQ(ContextMenuTmpItems[2].kind, 2);
  PROCESS_WINDOWING(0);
  EXPECT_EQ(shown_natively.size(), 1u);  // shown once
  // A native menu choice reaches the records of every slot.
  SCENEMODULEACT = 20008;
  PROCESS_WINDOWING(0);
  EXPECT_EQ(ran, std::vector<int>{8});
  EXPECT_EQ(SCENEMODULEACT, -1);
  // A dialog the script freed closes and is deleted.
  d->close_requested = true;
  killDialogVar = d;
  PROCESS_WINDOWING(0);
  EXPECT_EQ(windowing_dialogs[4], nullptr);
  EXPECT_EQ(killDialogVar, nullptr);
  SCENEMODULE = nullptr;
  CreateDialogCHook = nullptr;
  nContextMenuTmpItems = 0;
}

TEST_F(ToolkitTest, ReleasedDialogLeavesNoFocusOrRegistration) {
  bwDialog* d = new bwDialog("d", 0, 0, 100, 100);
  windowing_dialogs[1] = d;
  const int t = DialogAddEdit(d, 1, "x", 0, 0, 0, 50, 20);
  GI.focused_text = DialogElement(d, t);
  DIALOG_Register(d);
  ReleaseDialog(1);
  EXPECT_EQ(GI.focused_text, nullptr);
  EXPECT_EQ(nDIALOGS, 0);
  // A toolbar without buttons draws its skin only.
  toolbar.texture_base = 2035;
  EXPECT_EQ(GI.DrawToolbar(&toolbar, 1), -1);
}

TEST_F(ToolkitTest, FontListByPath) {
  EditHooks hooks = {};
  hooks.GetDirectoryFonts = FontsFolder;
  InstallEditHooks(&hooks);
  char before[4096], after[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  EXPECT_GE(ReadFontsFiles(), 1);
  EXPECT_GE(ReadFontsFiles(), 1);  // the names of the first list are released
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  InstallEditHooks(nullptr);
  EXPECT_STREQ(before, after);
  bool tahoma = false;
  for (int i = 0; i < nfontfiles; ++i) tahoma |= strcmp(fontfiles[i], "tahoma.ttf") == 0;
  EXPECT_TRUE(tahoma);
  const struct {
    char c;
    bool in;
  } letters[] = {{'A', true}, {'c', true}, {'D', false}, {'d', false}, {'[', false}};
  for (const auto& l : letters) EXPECT_EQ(alphabet(&l.c, 'A', 'C'), l.in) << l.c;
}
