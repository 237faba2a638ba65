// The in-view toolkit that scripts build their interface with: the toolkit state
// GI, the windowing tables of menus, menu bars and dialogs with their event
// tables, the menu and toolbar records, and the frame that draws and runs them.
#pragma once

#include <stdint.h>  // Required for: int32_t

#include "editor/toolkit/dialogs.h"
#include "editor/toolkit/fonte.h"
#include "mesh/object/object3d.h"  // Required for: CRGBA

class Fonction;
class C3DAPIBASE;

enum {
  WINDOWING_SLOTS = 512,
  EVENT_TABLE_SIZE = 512,
  DIALOG_REGISTRY_SIZE = 32,
  MENU_MAX_ITEMS = 512,
  TOOLBAR_MAX_BUTTONS = 128,
  CONTEXT_MENU_MAX = 4096,
  CONTEXT_LABEL_MAX = 128,
  QUEUED_STRINGS = 256,
  FORMAT_TEXT_MAX = 4095,
};

struct QueuedString {
  float x, y;
  char text[256];
  float r, g, b;
};

struct bwMenu;

// One menu entry; the label is owned (C allocator), the sub-menu is borrowed from
// its windowing slot.
struct Item {
  char* text = nullptr;
  int32_t id = -1;
  bwMenu* submenu = nullptr;
  bool enabled = true;
  int32_t item_x = 0, item_y = 0, item_w = 0, item_bottom = 0;
  Item() = default;
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;
  ~Item();
};

struct bwMenu {
  int32_t kind = 0;  // 0 popup, 1 menu bar
  int32_t count = 0;
  Item items[MENU_MAX_ITEMS];
  bool shown = false;
  int32_t first_visible = 0;
  bool opens_left = false;

  void Enable(int id, bool on);
  // Appends an entry (label copied); returns its index or -1 when the menu is full.
  int Append(int id, const char* text, bool enable);
  int AppendSubMenu(bwMenu* sub, const char* text);
};

struct bwToolbar {
  int32_t count = 0;
  bwBitmapButton toolButtons[TOOLBAR_MAX_BUTTONS];
  int32_t texture_base = -1;
  int32_t tile_w = 0, tile_h = 0;
  int32_t strip_w = 0, strip_h = 0;
  int32_t cell_w = 0, cell_h = 0;
  // The tools' places as last drawn (x, y, w, h in the view).
  int32_t drawn[TOOLBAR_MAX_BUTTONS][4] = {};
  int32_t drawn_count = 0;
  // Appends a button (and its toolbar event record); returns its index or -1
  // when the toolbar or the event table is full.
  int SetTool(int id, int style);
};

struct ContextMenuEntry {
  int32_t id;
  char text[CONTEXT_LABEL_MAX + 1];
  uint8_t kind;  // 0 entry, 1 end of a sub-menu, 2 end of the menu
  uint8_t opens_submenu;
  uint8_t grayed;
};

struct EventRecord {
  int32_t slot;
  int32_t id;
  Fonction* fn;
};

class bwGraphicalInterface {
 public:
  int32_t bounds[4] = {0, 0, 0, 0};
  QueuedString queued_strings[QUEUED_STRINGS];
  int32_t queued_count = 0;
  int32_t keyboard_height = 200;
  DialogItem* focused_text = nullptr;  // the focused text or file control, borrowed
  bool keyboard_upper = false;
  float caret_clock = 0;
  int32_t chosen_id = 0;
  bool double_click = false;
  int32_t double_click_count = 0;
  int32_t double_click_window = 20;
  bool click_taken = false;
  float lift_progress = 0;
  float keyboard_slide = 0;
  float keyboard_slide_speed = 0;
  int32_t dialog_drag = 0;
  int32_t dialog_drag_dx = -1, dialog_drag_dy = -1;
  int32_t context_x = 0, context_y = 0;
  Fonte main_font;
  Fonte dark_font;
  Fonte big_font;
  float line_scale = 1.0f;
  float text_scale = 1.0f;
  char gray_buffer[1024] = {};
  float font_size = 1.0f;
  char font_file[1024] = {};
  float dpi = 0;
  float desktop_scale = 1.0f;
  bool interaction_blocked = false;
  int32_t background_texture = 1023;
  int32_t secondary_texture = 1023;
  int32_t screen_width = 0, screen_height = 0;
  char completion_text[1024] = {};
  bool used = false;
  bool reloaded = false;
  int32_t menubar_shown = 1;
  int32_t toolbar_shown = 0;
  float keyboard_timer = 0;
  bool keyboard_enabled = false;
  CRGBA submenu_text_colour = {1, 1, 1, 1};
  bool keyboard_open = false;
  int32_t env_number = 0;
  char env_group[16] = "";
  int32_t click_cooldown = 0;
  CRGBA dialog_colour = {0.13f, 0.13f, 0.13f, 1};
  CRGBA highlight_colour = {1, 0.13f, 0.13f, 1};
  CRGBA accent_colour = {0, 1, 0, 1};
  CRGBA menu_colour = {0.13f, 0.13f, 0.13f, 1};
  bool frame_lines = true;
  int32_t frame_relief = 0;
  bool frame_black = false;
  int32_t menubar_height = 0;
  int32_t toolbar_height = 0;
  float line_spacing = 1.0f;
  int32_t previous_button = 0;
  bool clicks_enabled = true;
  float lift_target = 0;
  bool popup_shown = false;
  bool keyboard_scripted = false;

  // Set-up and state (toolkit.cpp).
  void Init(const char* font, float size, float dpi, float scale);
  void Reload();
  bool isUsed() const { return used; }
  void SetEnv(int e);
  void resize();
  void Free();
  static int GetTextureExt(const char* name);
  bool zone(int x0, int y0, int x1, int y1) const;
  bool GetAction() const;
  void SetVoidAction();
  int HauteurInterface() const { return menubar_height + toolbar_height; }
  void Step(float);
  void ConsumeClick();  // click_cooldown 25 and the left button taken

  // Text (formattext.cpp). AffString returns 0, or -1 when the queue is full.
  int AffString(float x, float y, const char* text, float r, float g, float b);
  void PollArrayStr();
  void Quad(float x, float y, float w, float h, float, float, float, float, float r, float g, float b, float a);
  void AffStringFormat(float x, float y, const char* text, float max_w, float max_h, float size);
  void AffStringFormatTooltip(float x, float y, const char* text, float max_w, float size);

  // Menus and toolbar (menus.cpp).
  int DrawMenu(int x, int y, bwMenu* menu);
  void InitMenu(bwMenu* menu);
  void ResetMenu(bwMenu* menu);
  void HideMenu(bwMenu* menu);
  void InitMenuContextual(bwMenu* menu);
  int WidthMenu(bwMenu* menu);
  int HeightMenu(bwMenu* menu);
  char* ssGray(const char* text, int width);
  int DrawToolbar(bwToolbar* toolbar, float scale);
  void SetColorMenuPopup();

  // Dialogs (dialogs.cpp).
  int DrawDialog(bwDialog* dialog);
  void DrawDialog(bwGenericProgressDialog* box);
  void SetActive() { interaction_blocked = false; }
  void SetIdle() { interaction_blocked = true; }
  bool GetActionKb() const;
  bool GetActionMove() const;
  bool GetKeybReturnAction() const;
  void QuadLine(int x, int y, int w, int h, float r, float g, float b);
  void SliderDraw(float x, float y, bwSlider* slider, int, float);
  static bool InKeyboard() { return false; }

  // Text and file controls (textcontrols.cpp).
  void EditCursor(float x, float y, bwTextCtrl* control, int show_caret, float size, bool focused);
  // First value 0 nothing, 1 Return on an existing file, 2 on an existing folder.
  struct FileCursorResult {
    int first, second;
  };
  FileCursorResult FileCursor(float x, float y, bwFileCtrl* control, int show_caret, float size);
  const char* getStringCompletion(const char* text, float size, int width);

  // On-screen keyboard (keyboard.cpp).
  void DrawKeyboard(int draw);
  void AffBack(float x, float y, float size);
  void AffDel(float x, float y, float size);
  void AffUpDown(float x, float y, float size, int down);
};

extern bwGraphicalInterface GI;
extern CRGBA col_popup;

// Pixels per inch -> the inch figure of the set-up (23 at 122 and above).
extern const float inchs[122];
float InchsFor(float dpi);

// Windowing tables.
extern bwMenu* windowing_menus[WINDOWING_SLOTS];
extern bwMenu* windowing_menubars[WINDOWING_SLOTS];
extern bwDialog* windowing_dialogs[WINDOWING_SLOTS];
extern bwToolbar toolbar;
extern EventRecord events[EVENT_TABLE_SIZE];
extern int nevents;
extern EventRecord eventsmenus[EVENT_TABLE_SIZE];
extern int neventsmenus;
extern EventRecord eventsmenusctxt[EVENT_TABLE_SIZE];
extern int neventsmenusctxt;
extern EventRecord eventstoolbar[EVENT_TABLE_SIZE];
extern int neventstoolbar;
extern Fonction* toolbarfn;
// EVENT_ID (MESSAGE_ID) and EVENT_SUB (MESSAGE_OPTION) are script registry
// variables (script/registryvars.h).
extern int EVENT_ID, EVENT_SUB;
extern int CONTEXTUAL, SCENEMODULEACT;
// 1 once the toolkit reported a dialog dragged after a dialog draw (never cleared here).
extern int ACTUALLYMOVINGDIALOG;
// The owner slot of the dialog event whose function runs now, -1 outside a dialog event.
extern int EVENT_SLOT;
extern bwDialog* killDialogVar;
extern int32_t BITMAP_VIEWER_TEXTURE_NT[2048];
extern ContextMenuEntry ContextMenuTmpItems[CONTEXT_MENU_MAX];
extern int nContextMenuTmpItems;
extern int id_grayed;
extern bwDialog* DIALOGS[DIALOG_REGISTRY_SIZE];
extern int nDIALOGS;
extern int HAUTEUR_Y_VIRTUAL_KEYBOARD;

// Appends an event record; returns its index, or -1 when the table is full.
int EventAppend(EventRecord* table, int* count, int slot, int id, Fonction* fn);

void INIT_WINDOWING();
void FREE_WINDOWING();
void RELOAD_WINDOWING();
void PROCESS_WINDOWING(int pass);
void PROCESS_WINDOWING();

// Lends a quick left click (BoutonQuick) to an in-view pass as the held button it
// never showed. On leaving, a click the pass took (Bouton[0] cleared) is spent; one it
// left goes back up, so the rest of the frame sees the button as the read left it.
class QuickClickLoan {
 public:
  QuickClickLoan();
  ~QuickClickLoan();
  QuickClickLoan(const QuickClickLoan&) = delete;
  QuickClickLoan& operator=(const QuickClickLoan&) = delete;

 private:
  bool lent_ = false;
};
// Draws a script dialog active or idle and returns the id it reports; the
// toolkit's secondary value goes to EVENT_SUB and a drag sets ACTUALLYMOVINGDIALOG.
int DrawScriptDialog(bwDialog* d, bool active);
void ProcessMessageFromDialog(int slot, int id);
int GET_NEWMENU();
int GET_NEWMENUBAR();
int GET_NEWDIALOG();
int isThereDialog();
int script_a_dialog_drawn();
int script_contextmenu_drawn();
int script_toggle_virtualkeyboard(int on);
int script_virtualkeyboard(int show);
int GETBITMAPTEXTURE();
void CLEANTEXTUREBITMAP(bwDialog* dialog);
// Returns the new index, or -1 when the registry is full.
int DIALOG_Register(bwDialog* dialog);
void DIALOG_Unregister(bwDialog* dialog);
bool DIALOG_Is(bwDialog* dialog);
char* clean_directory_string(const char* path);
// Releases a menu or menu bar once: every slot and entry that names it is emptied.
void ReleaseMenu(bwMenu* menu);
// Deletes the dialog of a slot and empties the slot (registry entry and keyboard
// focus included).
void ReleaseDialog(int slot);

// The slot of the newest script message box open, -1 when none (the message
// boxes' built-ins keep it); drive files name it scriptbox.
extern int SCRIPT_BOX_SLOT;
// Lets drive files reach the script dialogs drawn in the view (press, field
// and row lines on script<slot> item<n>, scriptbox ok) and lists the dialogs,
// menu bars and toolbar in the control tree; INIT_WINDOWING installs it.
void InstallToolkitDriveHooks();

// Shows a dialog as a native window while a scene module runs (the shell sets
// it; unset, nothing is shown).
extern void (*CreateDialogCHook)(bwDialog* dialog);

// Menus (menus.cpp).
int recProcessContextMenu(bwMenu* menu);
int DrawNewContextMenu(bwMenu* menu);
// Returns 0, or -1 when the flat list is full (the entry is dropped).
int addItemCMTI(uint8_t kind, int id, const char* text, int grayed, int opens);
void SetColorMenuPopup();
unsigned char* GrayToAlpha(unsigned char* rgba, int w, int h);
void UpdateBitmap(bwBitmapButton* button, const unsigned char* rgba, int w, int h);
extern char* fontfiles[65536];
extern int nfontfiles;
extern char dirfontfiles[4096];
int ReadFontsFiles();
bool alphabet(const char* c, char first, char last);

// Text controls (textcontrols.cpp).
bool iskeyallowed(int c);
bool KeyAllowed(int c);
bool isfilekeyallowed(int c);

// Drawing helpers shared by the toolkit's files: the interface the fonts are
// bound to (else the current one), and quads that observers see.
C3DAPIBASE* ToolkitApi();
void TkTexture(int slot);
void TkQuad(float x, float y, float w, float h, float s1, float t1, float s2, float t2, float r, float g, float b,
            float a);
void TkLine(float x0, float y0, float x1, float y1, float r, float g, float b);
// One untextured-looking triangle in one colour (current texture, corners at
// texture (0,0)).
void TkTriangle(float x0, float y0, float x1, float y1, float x2, float y2, float r, float g, float b, float a);
// The built-in toolkit pictures of slots 959 to 969: RGBA pixels and size.
const unsigned char* ToolkitPicture(int slot, int* w, int* h);
