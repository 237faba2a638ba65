// The "Informations", "Options Viewer", "Bones Edit", "Bones and Props",
// "Keyboard shortcuts" and "Contextual Informations" panels: their rows and the
// live texts the rows show.
#include "editor/menus/menus.h"
#include "editor/menus/paneltexts.h"
#include "editor/menus/panelrows.h"

#include "editor/toolkit/panel.h"  // Required for: PROP_*, PANEL_*

char PANEL1_nbwo[PANEL_TEXT_SIZE], PANEL1_nbtex[PANEL_TEXT_SIZE], PANEL1_selected[PANEL_TEXT_SIZE];
char PANEL1_posbound[PANEL_TEXT_SIZE], PANEL1_nbfacesselected[PANEL_TEXT_SIZE], PANEL1_obj[PANEL_TEXT_SIZE];
char PANEL1_twice[PANEL_TEXT_SIZE], PANEL1_wo[PANEL_TEXT_SIZE], PANEL1_wof[PANEL_TEXT_SIZE];
char PANEL1_woadd[PANEL_TEXT_SIZE], PANEL1_woaddf[PANEL_TEXT_SIZE], PANEL1_txt1[PANEL_TEXT_SIZE];
char PANEL1_txt2[PANEL_TEXT_SIZE], PANEL1_txt3[PANEL_TEXT_SIZE], PANEL1_txt31[PANEL_TEXT_SIZE];
char PANEL1_txtSC[PANEL_TEXT_SIZE], PANEL1_txt55[PANEL_TEXT_SIZE], PANEL1_macro[PANEL_TEXT_SIZE];
char PANEL1_txt617[PANEL_TEXT_SIZE], PANEL1_txt5[PANEL_TEXT_SIZE], PANEL1_txt5b[PANEL_TEXT_SIZE];
char PANEL1_txt4[PANEL_TEXT_SIZE];
char PANEL1_nblm[PANEL_TEXT_SIZE], PANEL1_position[PANEL_TEXT_SIZE], PANEL1_bounds[PANEL_TEXT_SIZE];
char PANEL1_inforenderer[PANEL_TEXT_SIZE], PANEL1_sels[PANEL_TEXT_SIZE], PANEL1_txt616[PANEL_TEXT_SIZE];
char PANEL1_nodetree[PANEL_TEXT_SIZE];
char sbook[SBOOK_SIZE];

char PANEL2_infodecalage[PANEL_TEXT_SIZE], PANEL2_infoacidulae[PANEL_TEXT_SIZE];
char str_secondary_scene[SECONDARY_SCENE_TEXT_SIZE];

char PANEL3_infos[PANEL3_LINES][PANEL_TEXT_SIZE];

char PANEL4_info[PANEL_TEXT_SIZE], PANEL4_info2[PANEL_TEXT_SIZE], PANEL4_info3[PANEL_TEXT_SIZE];
char PANEL4_info4[PANEL_TEXT_SIZE], PANEL4_info5[PANEL_TEXT_SIZE], PANEL4_info5X[PANEL_TEXT_SIZE];
char PANEL4_info6[PANEL_TEXT_SIZE], PANEL4_info7[PANEL_TEXT_SIZE], PANEL4_info8[PANEL_TEXT_SIZE];
char PANEL4_info9[PANEL_TEXT_SIZE], PANEL4_info10[PANEL_TEXT_SIZE], PANEL4_info11[PANEL_TEXT_SIZE];

namespace {

#include "editor/menus/data/textpanels.inc"

}  // namespace

PanelTable InformationsPanel() { return PANEL_TABLE("Informations", INFORMATIONS_ROWS); }
PanelTable OptionsViewerPanel() { return PANEL_TABLE("Options Viewer", OPTIONS_VIEWER_ROWS); }
PanelTable BonesEditPanel() { return PANEL_TABLE("Bones Edit", BONES_EDIT_ROWS); }
PanelTable BonesAndPropsPanel() { return PANEL_TABLE("Bones and Props", BONES_AND_PROPS_ROWS); }
PanelTable KeyboardShortcutsPanel() { return PANEL_TABLE("Keyboard shortcuts", KEYBOARD_SHORTCUTS_ROWS); }
PanelTable ContextualInformationsPanel() {
  return PANEL_TABLE("Contextual Informations", CONTEXTUAL_INFORMATIONS_ROWS);
}
