// The committed rows of the six panels: counts, the rows other code finds by
// id, the live texts the rows point at, and the help texts as data.
#include <set>
#include <string>

#include "modelling/scene/bonepanels.h"  // Required for: the handlers' routing tables
#include "texts_fixture.h"

namespace {

struct CountCase {
  PanelTable (*table)();
  const char* title;
  int rows;
};

TEST(PanelTables, EachPanelHasItsCataloguedRows) {
  const CountCase cases[] = {{InformationsPanel, "Informations", 30},
                             {OptionsViewerPanel, "Options Viewer", 24},
                             {BonesEditPanel, "Bones Edit", 136},
                             {BonesAndPropsPanel, "Bones and Props", 67},
                             {KeyboardShortcutsPanel, "Keyboard shortcuts", 24},
                             {ContextualInformationsPanel, "Contextual Informations", 1}};
  for (const CountCase& c : cases) {
    const PanelTable t = c.table();
    EXPECT_STREQ(t.title, c.title);
    EXPECT_EQ(t.count, c.rows) << c.title;
  }
}

struct RowCase {
  PanelTable (*table)();
  int place;  // 0-based
  int kind;
  const char* text;  // null: no text
  unsigned int condition;
  int value, first, second;
  int id;
};

TEST(PanelTables, SampleRowsAsCatalogued) {
  const RowCase cases[] = {
      {OptionsViewerPanel, 12, PROP_SLIDER, "MS", PANEL_ALWAYS, 0, 0, 32, 18},
      {OptionsViewerPanel, 20, PROP_SEPARATOR | PANEL_ANCHOR, nullptr, PANEL_ALWAYS, 0, 0, 0, 20},
      {OptionsViewerPanel, 22, PROP_SEPARATOR | PANEL_ANCHOR, nullptr, PANEL_ALWAYS, 0, 0, 0, 22},
      {OptionsViewerPanel, 14, PROP_BUTTON, "Cleaning", PANEL_WORLD | PANEL_ADDED, 0, 0, 0, 25},
      {OptionsViewerPanel, 21, PROP_SWITCH, "Develop classes;Hide Classes", PANEL_ALWAYS, 0, 0, 0, 31},
      {BonesEditPanel, 64, PROP_SLIDER, "Key", PANEL_ALWAYS, 0, 0, 1023, 32},
      {BonesEditPanel, 123, PROP_SLIDER, "Son", PANEL_ALWAYS, 0, 0, 0, 333},
      {BonesEditPanel, 9, PROP_2BUTTONS, "New Pivot;Replace Pivot", PANEL_NOTBONES, 0, 0, 0, 9},
      {BonesEditPanel, 121, PROP_2BUTTONS, "   +   ;   -   ", PANEL_BONES | PANEL_NODING, 0, 0, 0, 93},
      {BonesAndPropsPanel, 36, PROP_SLIDER, "Ang", PANEL_ALWAYS, 90, -180, 180, 104},
      {BonesAndPropsPanel, 17, PROP_SEPARATOR, nullptr, PANEL_ANCHOR, 0, 0, 0, 529},
      {BonesAndPropsPanel, 66, PROP_2BUTTONS, "Next Single Node;Prev Node", PANEL_BONES | PANEL_NODING, 0, 0, 0, 129},
      {KeyboardShortcutsPanel, 0, PROP_TEXT, nullptr, PANEL_ANCHOR, 0, 0, 0, 512},
      {KeyboardShortcutsPanel, 23, PROP_TEXT, nullptr, PANEL_ALWAYS, 0, 0, 0, 535},
      {InformationsPanel, 9, PROP_TEXT, "Total World Objects:", PANEL_ALWAYS, 0, 0, 0, 521},
  };
  for (const RowCase& c : cases) {
    const PanelTable t = c.table();
    ASSERT_LT(c.place, t.count);
    const PanelRow& r = t.rows[c.place];
    SCOPED_TRACE(std::string(t.title) + " row " + std::to_string(c.place + 1));
    EXPECT_EQ(r.kind, c.kind);
    if (c.text) EXPECT_STREQ(r.text, c.text); else EXPECT_EQ(r.text, nullptr);
    EXPECT_EQ(r.condition, c.condition);
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(r.first, c.first);
    EXPECT_EQ(r.second, c.second);
    EXPECT_EQ(r.id, c.id);
  }
}

TEST(PanelTables, LiveRowsShowTheirBuffers) {
  const struct {
    PanelTable (*table)();
    int place;
    const char* buffer;
  } cases[] = {{InformationsPanel, 0, PANEL1_nbwo},       {InformationsPanel, 17, PANEL1_txt2},
               {InformationsPanel, 29, PANEL1_txt4},      {OptionsViewerPanel, 2, PANEL2_infodecalage},
               {OptionsViewerPanel, 23, str_secondary_scene}, {BonesEditPanel, 127, PANEL4_info},
               {BonesEditPanel, 135, PANEL4_info11},      {BonesAndPropsPanel, 28, PANEL4_info5X},
               {KeyboardShortcutsPanel, 1, PANEL3_infos[0]}, {KeyboardShortcutsPanel, 22, PANEL3_infos[21]},
               {ContextualInformationsPanel, 0, sbook}};
  for (const auto& c : cases) EXPECT_EQ(c.table().rows[c.place].text, c.buffer) << c.table().title << c.place;
}

// The rows the column jumps to with Tab, and the ids other code reads.
TEST_F(PanelTextsTest, RowsReadByIdAreFoundInTheBuiltPanels) {
  WItem* ms = Item("Options Viewer", 18);
  ASSERT_NE(ms, nullptr);
  EXPECT_STREQ(ms->text, "MS");
  EXPECT_EQ(ms->second, 32);
  WItem* key = Item("Bones Edit", 32);
  ASSERT_NE(key, nullptr);
  EXPECT_STREQ(key->text, "Key");
  EXPECT_EQ(key->kind, PROP_SLIDER);
  EXPECT_EQ(key->second, 1023);
  EXPECT_EQ(GetPanelByName("Bones Edit")->itemCount, 136);
}

TEST(HelpTexts, FourteenTextsOfTwentyTwoLines) {
  // Non-empty lines per text, counted from the written table.
  const int filled[HELP_TEXTS] = {22, 0, 18, 3, 16, 14, 18, 17, 10, 7, 10, 16, 15, 9};
  for (int t = 0; t < HELP_TEXTS; t++) {
    int n = 0;
    for (int l = 0; l < PANEL3_LINES; l++) n += HelpTextLine(t, l)[0] != 0;
    EXPECT_EQ(n, filled[t]) << "text " << t;
  }
  const struct {
    int text, line;
    const char* expected;
  } lines[] = {
      {0, 9, "CMD-Z: Undo"},
      {0, 21, "L-SHIFT + L-COMMAND with 'F' 'V' 'R' 'D'"},
      {2, 12, "   (SPACE): Translation XYZ"},
      {2, 10, ""},
      {5, 2, " *Quick commands: Key 'B' + ..."},
      {6, 12, "SHIFT/CRTL/ALT + SPACE: unselect"},
      {7, 1, "functions \"void OPEN()\", \"void LOOP()\""},
      {7, 2, "and \"void CLOSE()\" to be runnable."},
      {8, 13, "selection aswell."},
      {12, 4, "UP/DOWN: Inclinaison"},
      {13, 9, "SHIFT-LCTRL-SPACE: General Parameters"},
      {13, 7, ""},
      {14, 0, ""},
      {-1, 0, ""},
      {0, 22, ""},
  };
  for (const auto& c : lines) EXPECT_STREQ(HelpTextLine(c.text, c.line), c.expected) << c.text << ":" << c.line;
}

}  // namespace

namespace {

// The command values a panel's rows give: id x 256 for a single control, plus
// 1 to 3 for the buttons of a row.
std::set<unsigned int> PanelValues(const PanelTable& t) {
  std::set<unsigned int> values;
  for (int r = 0; r < t.count; ++r) {
    const PanelRow& row = t.rows[r];
    const unsigned int base = (unsigned int)row.id * 256;
    switch (row.kind & 0xFF) {
      case PROP_BUTTON:
      case PROP_BUTTON_CHECK:
      case PROP_SLIDER:
      case PROP_SWITCH: values.insert(base); break;
      case PROP_2BUTTONS:
      case PROP_2BUTTONS_CHECK: values.insert({base + 1, base + 2}); break;
      case PROP_3BUTTONS:
      case PROP_3BUTTONS_CHECK: values.insert({base + 1, base + 2, base + 3}); break;
      default: break;
    }
  }
  return values;
}

TEST(PanelTables, TheBonePanelsGiveTheValuesTheirHandlersRoute) {
  int rows = 0;
  const BonesEditRoute* routes = BonesEditRoutes(&rows);
  std::set<unsigned int> edit;
  for (int r = 0; r < rows; ++r)
    for (unsigned int v = routes[r].first; v <= routes[r].last; ++v) edit.insert(v);
  EXPECT_EQ(PanelValues(BonesEditPanel()), edit);
  std::set<unsigned int> props;
  for (int k = 0; k < BonesPropsRouteCount(); ++k) props.insert(BonesPropsRouteValue(k));
  std::set<unsigned int> given = PanelValues(BonesAndPropsPanel());
  // The key field and the panel values are read, not clicked into commands.
  for (unsigned int v : {32u * 256, 104u * 256, 107u * 256, 109u * 256}) given.erase(v);
  EXPECT_EQ(given, props);
}

}  // namespace

namespace {

// "Bones Edit" rows whose condition names the selected object's tree or nodes.
bool BoneMasked(unsigned int condition) {
  return condition == PANEL_BONES || condition == PANEL_NODING || condition == (PANEL_BONES | PANEL_NODING) ||
         condition == PANEL_NOTBONES;
}

TEST(PanelTables, BonesEditRowsAreOffWithoutAWorldObjectAndWhilePlaying) {
  const PanelTable t = BonesEditPanel();
  const int savedAnim = ANIM;
  for (int anim : {0, 1}) {
    ANIM = anim;
    const unsigned int mask = PanelStateMask();
    int masked = 0, sliders = 0;
    for (int r = 0; r < t.count; ++r) {
      const PanelRow& row = t.rows[r];
      if (BoneMasked(row.condition)) {
        ++masked;
        EXPECT_EQ(row.condition & mask, 0u) << row.text << " ANIM " << anim;
      }
      if ((row.kind & 0xFF) == PROP_SLIDER) {
        ++sliders;
        EXPECT_NE(row.condition & mask, 0u) << row.text << " ANIM " << anim;
      }
    }
    EXPECT_EQ(masked, 90);  // every row enabled by a tree, nodes or their absence
    EXPECT_EQ(sliders, 4);  // "Key", "Start", "End", "Son"
  }
  ANIM = savedAnim;
}

}  // namespace
