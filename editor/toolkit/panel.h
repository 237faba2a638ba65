// Panels: titled, foldable columns of rows drawn inside the 3D view (the editor's
// right-hand panels and the panels of .panel scripts), their drawing and mouse
// handling, and the script panel host.
#pragma once

#include "foundation/list.h"  // Required for: CList

class C3DAPIBASE;
class Fonte;
class Program;
struct TranslationVars;
struct TranslationClass;

// Row kinds (also the script constants, all but PROP_PLAINTEXT).
enum {
  PROP_TEXT = 0,
  PROP_BUTTON = 1,
  PROP_SEPARATOR = 2,
  PROP_3BUTTONS = 3,
  PROP_2BUTTONS = 4,
  PROP_CTEXT = 5,
  PROP_CSTEXT = 6,
  PROP_BUTTON_CHECK = 7,
  PROP_3BUTTONS_CHECK = 8,
  PROP_2BUTTONS_CHECK = 9,
  PROP_SLIDER = 10,
  PROP_SWITCH = 11,
  PROP_PLAINTEXT = 12,
};

// Bits of the panels' state mask: a row is active when its condition shares a
// bit with the mask of the frame.
enum : unsigned int {
  PANEL_OBJNULL = 0x1,
  PANEL_WORLD = 0x2,
  PANEL_ADDED = 0x4,
  PANEL_NKEYS = 0x8,
  PANEL_OBJ = 0x10,
  PANEL_SELPREV = 0x20,
  PANEL_MAPPEREDIT = 0x40,
  PANEL_SPRAY = 0x80,
  PANEL_BONES = 0x100,
  PANEL_NODING = 0x200,
  PANEL_NOTBONES = 0x400,
  PANEL_SPRAYBUMP = 0x800,
  PANEL_LIGHTS = 0x1000,
  PANEL_SELECTFACES = 0x2000,
  PANEL_SELECTVERTEX = 0x4000,
  PANEL_STOPPED = 0x8000,
  PANEL_EDITOR = 0x10000,
  PANEL_POSEADDED = 0x20000,
  PANEL_ALWAYS = 0xFFFFFFFFu,
  PANEL_EDITING = 0xFFFEFFFFu,  // every bit but PANEL_EDITOR
};

enum {
  PANEL_MAX_ITEMS = 1024,
  PANEL_MAX_ICONS = 1024,
  PANEL_ANCHOR = 0x40000,  // condition of the rows WPanel::next jumps to
  PANEL_LABEL_SIZE = 128,  // padded labels, terminator included
};

// One row. Texts are borrowed: the caller keeps them alive.
struct WItem {
  const char* panelTitle;
  const char* text;
  int id;
  int kind;
  int first, second, third;
  int value;
  unsigned int condition;
  const char* icons[3];
  int command;
  bool changed;

  WItem() { New(); changed = false; }
  // Empties the row; `changed` is kept.
  void New();
  void init(const char* title, const char* label, int itemId, int itemKind);
};

class WPanel {
 public:
  int nextItemId = 0;
  Fonte* panelFont = nullptr;
  Fonte* altFont = nullptr;
  C3DAPIBASE* render = nullptr;
  bool open = false;
  const char* title = nullptr;
  int titleTexture = 0, bodyTexture = 0;
  WItem items[PANEL_MAX_ITEMS];
  int itemCount = 0;
  bool enabled = true;
  float foldProgress = 0;
  int scriptPanel = 0;
  const char* pendingIcons[3] = {};
  const char* iconNames[PANEL_MAX_ICONS];
  int iconTextures[PANEL_MAX_ICONS];
  int iconCount = 0;
  int repeatDelay = 0, pressPhase = 0, doubleClick = 0;
  float top = 0;
  int originX = 0, originY = 0;
  float buttonPad = 0, leftInset = 0, labelShift = 0, buttonGap = 0, rightInset = 0;

  WPanel();

  void init(const char* panelTitle, int t, int b, C3DAPIBASE* renderer, Fonte* f, Fonte* f2);
  void enable() { enabled = true; }
  void disable() { enabled = false; }

  // Each returns the new item's index, or -1 when the panel already holds
  // PANEL_MAX_ITEMS items (nothing is added).
  int add(const char* text, int kind);
  int add(const char* text, int kind, unsigned int condition);
  int add(const char* text, int kind, int value, int first, int second, int third);
  int add(const char* text, int kind, int value, int first, int second, int third, unsigned int condition);
  int add(const char* text, int kind, int value, unsigned int condition);

  void img(int which, const char* name);
  // Loads the icon of that name once. A name the icon family lacks, or one past
  // PANEL_MAX_ICONS, records slot -1: rows draw without it.
  void addIcon(const char* name);
  int getTexture(const char* name) const;
  void resetIcons();
  void reloadIcons();

  float LenString(const char* text) const;
  // Pads text (room for PANEL_LABEL_SIZE bytes) with spaces, alternately after
  // and before, until it is 64 pixels wide or fills its room.
  void conform_string(char* text) const;
  bool zone(int x0, int y0, int x1, int y1) const;
  float height(float width);
  bool next(float& y, unsigned int condition);
  bool inside(float& y, float width, float mouseY);
  void log() const;

  float draw(float width, float y, unsigned int mask, float dt);
  float draw(float width, float y, float dt) { return draw(width, y, 0xFFFFFFFFu, dt); }
  int manage(float width, float y, unsigned int mask);

  // The row layout (offsets in the shared table, row heights); returns the total.
  // plainLines: plain-text rows count their wrapped lines at wrapWidth.
  float Layout(bool plainLines, float wrapWidth, float* offsets, float* heights);
  bool HasIcon(const WItem& item) const;
  void SetMeasures(float inset);
  void CreateIconTexture(int slot, const char* name);
};

// Panels in drawing order, top first.
extern CList<WPanel> Panels;

// Column state that panels read (owned by the column frame).
extern float HEIGHT_PANEL_TITLEBAR;  // 19 at start
extern float FONT_SCALING;           // user text scale, 1 to 2
extern int DECAL_PANEL_X, DECAL_PANEL_Y;
extern int COLOR_PANELS_R, COLOR_PANELS_G, COLOR_PANELS_B;  // 100 each at start
extern float SZ_ESPACE;             // space advance of panel text at scale 1
extern int TAG_RELOAD_ICONS;
extern int start_texture;  // next free "ICONS" slot (1900 at start)
extern float CAC40, CAC60, CAC70;

// Panel text queues and plain-text lines.
enum { PANEL_TEXT_QUEUE = 65536, PANEL_CTEXT_QUEUE = 1024, PANEL_PLAIN_LINES = 1024 };
extern int ntextpanel, ntextpanelC;
extern char* plaintext_array_str[PANEL_PLAIN_LINES];
extern int nbplaintext_array_str;
extern Fonte *font_panels, *font_panelsX;
extern C3DAPIBASE* fonte_render;

// Queue a copy of text (left-aligned at x + 1, centred at x + 2; y + 1); a full
// queue drops the text. The colour is not kept.
void DrawString(float x, float y, const char* text, float r, float g, float b, float a);
void DrawStringC(float x, float y, const char* text, float r, float g, float b, float a);
void DrawTextPanel();
int DrawPlainTextGet(const char* text, float width);
int DrawPlainTextNbLines(const char* text, float width);
void FreePlainTextNbLines();

// Script panels.
enum { PANEL_MAX_SCRIPTS = 16, PANEL_SCRIPT_BUFFER = 16384, PANEL_QUEUE_LINES = 512, PANEL_QUEUE_LINE = 128 };
extern Program* PANEL_progs[PANEL_MAX_SCRIPTS];
extern WPanel* PANEL_panels[PANEL_MAX_SCRIPTS];
extern int nPANELprog;
extern WPanel* PANEL;
extern int NPANEL;
extern int VAR_COMMAND, VAR_PARAM;
extern char script_panel_command[PANEL_QUEUE_LINES][PANEL_QUEUE_LINE];
extern int nscript_panel_commands;
extern int nscript_panel_dropped;  // lines a full queue dropped, ever

enum { TRANSLATE_PANEL_SIZE = 131 };
extern const TranslationVars TranslatePanel[TRANSLATE_PANEL_SIZE];
extern const TranslationClass Classpanel[1];
// The last function rows of TranslatePanel are the mesh built-ins shared with
// the scene scripts (stand-ins in this table).
enum { PANEL_SHARED_ROWS = 63 };
// The table panel scripts compile against: the program's filled one when it
// installs this slot (rows of the same text calling the scene scripts'
// functions), else TranslatePanel with its stand-ins.
extern const TranslationVars* (*PanelTableHook)();
const TranslationVars* PanelScriptTable();

WPanel* newPanel();
// Loads every entry of "<resourcedir>/Panels" whose name holds ".panel" (by
// absolute path; the working folder is never changed).
void InitGenericPanels();
// 1 when the script became a panel; 0 when it cannot be read, is too large for
// the buffer, or 16 scripts are loaded already.
int LoadPanel(const char* name);
void command_generic_panel(WPanel* panel, int result);
void FreeGenericPanels();

// Queue of editor command lines filled by the script panels.
void script_panel_genscriptaddop(const char* text);
void script_panel_genscriptclean();

// Calls into the editor (unset: nothing happens).
struct PanelHooks {
  // Undo snapshot before the queued command lines run.
  void (*backup_undo)(int id, int value);
  // Runs one editor text command line on the editor's scene.
  void (*script_command)(const char* line);
  // Resets the object-generation parameters after a run of the queue.
  void (*ResetGenerationParameters)();
  // Shows the wait cursor.
  void (*POK_WAIT)();
  // The current added object's property text, status and property byte; the
  // hook answers null / does nothing when added objects are not being edited
  // or the current index names none. Property texts are malloc'd.
  char** (*CurrentAddedProperty)();
  void (*SetCurrentAddedStatus)(int n);
  void (*SetCurrentAddedProp)(int n);
  // The scene's current object index (read and set by multiple selection).
  int (*GetCurrentObject)();
  void (*SetCurrentObject)(int index);
  // Count of the objects the selection flags cover.
  int (*SelectionObjectCount)();
};
extern PanelHooks PANEL_HOOKS;
void InstallPanelHooks(const PanelHooks* hooks);
