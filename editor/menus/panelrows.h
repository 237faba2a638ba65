// The built-in panels as row tables, the builder that fills a panel from one,
// and the panels' handlers and state mask.
#pragma once

class WPanel;

// One row of a built-in panel: what WPanel::add takes, the icons pending when it
// is added (button order, null for none) and its final command id.
struct PanelRow {
  int kind;  // PROP_* with its extra bits
  const char* text;  // a literal, or a live buffer another routine rewrites; null for none
  const char* icons[3];
  unsigned int condition;  // PANEL_* bits; PANEL_ALWAYS, PANEL_EDITING ...
  int value, first, second, third;
  int id;
};

struct PanelTable {
  const char* title;
  const PanelRow* rows;
  int count;
};

#define PANEL_TABLE(title, rows) PanelTable{title, rows, (int)(sizeof rows / sizeof *rows)}

// Empties the panel, initialises it with the table's title (the fonts and
// textures of the built-in panels) and adds the rows in order.
void BuildPanel(WPanel* panel, const PanelTable& table);

// The tables, by panel.
PanelTable InformationsPanel();
PanelTable AnimationScriptOptionsPanel();
PanelTable OptionsViewerPanel();
PanelTable CreateObjectsPanel();
PanelTable ModesPanel();
PanelTable ObjectFunctionsPanel();
PanelTable MapperPaintingPanel();
PanelTable BonesEditPanel();
PanelTable BonesAndPropsPanel();
PanelTable EventsAnimationsAttribsPanel();
PanelTable MetaballsGenerationPanel();
PanelTable RenderParametersPanel();
PanelTable KeyboardShortcutsPanel();
PanelTable ContextualInformationsPanel();

// The state mask of this frame (PANEL_* bits).
unsigned int PanelStateMask();

// The handlers of the built-in panels; code is the row id x 256 + button.
void command_create(unsigned int code);
void command_modes(unsigned int code);
void command_objectfunctions(unsigned int code);
void command_animscript(unsigned int code);
void command_ev_att_etc(unsigned int code);
void command_render_params(unsigned int code);
void command_mapper_painting(unsigned int code);
void command_metaballs(unsigned int code);
void command_panel2(unsigned int code);

// Runs the handler of the panel clicked in this frame.
void ManageRightMenusAction();
// Pose-added mode on or off.
void ActivatePozAdded();
