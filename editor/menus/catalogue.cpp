// The column's panels in their order, built at start-up, the lookups over
// them and the state mask that decides which rows are active.
#include "editor/menus/menus.h"
#include "editor/menus/panelrows.h"

#include <math.h>    // Required for: sqrtf(), fabsf(), isfinite()
#include <string.h>  // Required for: strcmp()

#include "editor/state/extra_menus.h"  // Required for: processing_world_illumination
#include "editor/state/interface.h"    // Required for: SIZE_RIGHT_WINDOW, TRENDER_POSX
#include "editor/state/messages.h"     // Required for: WhereIsItTheMouse
#include "editor/state/modes.h"        // Required for: KEYFRAMER_KEYNUM
#include "editor/text/editinput.h"     // Required for: TabKeys, WHEEL, xMouse, RENDERX
#include "editor/toolkit/fonte.h"      // Required for: font, fontzg
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"        // Required for: FONT_SCALING_TEMP
#include "platform/duzod/startup.h"    // Required for: retina
#include "render/api.h"                // Required for: Render
#include "scene/anim.h"                // Required for: Anim
#include "scene/qel.h"                 // Required for: Scene
#include "script/registryvars.h"       // Required for: LEVEL_HIGHLIGHT

namespace {

// Item conditions: active in every state, while editing (not playing, no
// module), with an object selected, while painting.
const unsigned int ALWAYS = 0xFFFFFFFFu;
const unsigned int EDITING = 0xFFFEFFFFu;
const unsigned int WITH_OBJECT = 0x10;
const unsigned int PAINTING = 0x80;


struct Row {
  int number;
  int kind;
  const char* text;
  unsigned int condition;
  int first, second;  // a slider's range
};

const Row OPTIONS_VIEWER[] = {{18, 18, "MS", ALWAYS, 0, 32}};
const Row MODES[] = {
    {2, PROP_SWITCH, "Normal Selecting Faces;Only Continuous Selecting Faces", ALWAYS, 0, 0},
    {5, PROP_SLIDER, "NT", ALWAYS, 0, 448},
};
const Row MAPPER_PAINTING[] = {
    {3, PROP_SWITCH, "Texture;BumpMap", PAINTING, 0, 0},
    {60, PROP_BUTTON_CHECK, "Paint Object Texture Alpha Select", WITH_OBJECT, 0, 0},
};
const Row BONES_EDIT[] = {{32, 32, "Key", ALWAYS, 0, 1023}};
const Row RENDER_ANIMATIONS[] = {
    {0, PROP_SWITCH, "3D Grid and Informations;No Grid, no informations", EDITING, 0, 0},
    {1, PROP_SLIDER, "Dist", ALWAYS, 100, 2000},
    {3, 3, "Key", ALWAYS, 0, 500},
    {4, PROP_SLIDER, "Prev", ALWAYS, 0, 500},
    {8, PROP_SLIDER, "Spd", ALWAYS, 10, 500},
    {10, PROP_SLIDER, "Nb", ALWAYS, 0, 500},
    {15, PROP_SWITCH, "Play Animation;Stop", ALWAYS, 0, 0},
};

struct PanelRows {
  const char* title;
  const Row* rows;
  int count;
};

// In the column's order.
const PanelRows PANELS[] = {
    {"Options Viewer", OPTIONS_VIEWER, sizeof OPTIONS_VIEWER / sizeof *OPTIONS_VIEWER},
    {"Modes", MODES, sizeof MODES / sizeof *MODES},
    {"Mapper/Painting", MAPPER_PAINTING, sizeof MAPPER_PAINTING / sizeof *MAPPER_PAINTING},
    {"Bones Edit", BONES_EDIT, sizeof BONES_EDIT / sizeof *BONES_EDIT},
    {"Render Parameters / Animations", RENDER_ANIMATIONS, sizeof RENDER_ANIMATIONS / sizeof *RENDER_ANIMATIONS},
};
const int PANEL_COUNT = sizeof PANELS / sizeof *PANELS;

// The panels InitUserOptions built, null until then.
WPanel* built[PANEL_COUNT];

bool InPanelList(const WPanel* p) {
  for (CElement<WPanel>* e = Panels.First; e; e = e->next)
    if (&e->data == p) return true;
  return false;
}

// A float truncated toward zero into an int; not a number gives 0.
int Trunc(float v) {
  if (!isfinite(v)) return 0;
  if (v >= 2147483647.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return (int)v;
}

void Fill(WPanel* p, const PanelRows& spec) {
  p->itemCount = 0;
  p->nextItemId = 0;
  p->open = false;
  for (int k = 0; k < 3; k++) p->pendingIcons[k] = nullptr;
  p->init(spec.title, 1, 0, &Render, &font, &fontzg);
  for (int r = 0; r < spec.count; r++) {
    const Row& row = spec.rows[r];
    // The editor also reaches rows by their place, so each row takes the place
    // of its number; the toolkit then numbers it with that number too.
    while (p->itemCount < row.number) p->add(nullptr, PROP_SEPARATOR, 0, 0, 0, 0, 0u);
    p->add(row.text, row.kind, 0, row.first, row.second, 0, row.condition);
  }
}

void SetValue(WPanel* p, int id, int value) {
  if (WItem* it = GetPanelItem(p, id)) it->value = value;
}

}  // namespace

void InitUserOptions() {
  for (int i = 0; i < PANEL_COUNT; i++) {
    if (!built[i] || !InPanelList(built[i])) built[i] = newPanel();
    Fill(built[i], PANELS[i]);
  }
  WPanel* anim = GetPanelByName("Render Parameters / Animations");
  SetValue(anim, 1, Trunc(Render.focal));
  SetValue(anim, 3, Anim.key);
  SetValue(anim, 4, Anim.prev);
  SetValue(anim, 8, Anim.speed);
  SetValue(anim, 10, Anim.nbFrames);
  SetValue(GetPanelByName("Bones Edit"), 32, KEYFRAMER_KEYNUM);
  Scene.GlowLevel = 0;
  LEVEL_HIGHLIGHT = 0;
}

WPanel* GetPanelByName(const char* title) {
  if (!title) return nullptr;
  WPanel* found = nullptr;
  for (CElement<WPanel>* e = Panels.First; e; e = e->next)
    if (!e->data.scriptPanel && e->data.title && !strcmp(e->data.title, title)) found = &e->data;
  return found;
}

WItem* GetPanelItem(WPanel* panel, int id) {
  if (!panel) return nullptr;
  const int n = panel->itemCount < PANEL_MAX_ITEMS ? panel->itemCount : PANEL_MAX_ITEMS;
  for (int i = 0; i < n; i++)
    if (panel->items[i].command == id) return &panel->items[i];
  return nullptr;
}

unsigned int PanelStateMask() { return PANEL_ALWAYS; }
