// Script dialogs drawn in the view: the dialog record, its item list and the
// element records (texts, fields, check boxes, boxes, pictures, buttons, sliders,
// file browsers, list boxes, gauges), and the bounded appends that fill them.
#pragma once

#include <stdint.h>  // Required for: int32_t

struct bwPoint {
  int32_t x, y;
};
struct bwSize {
  int32_t w, h;
};

enum {
  DIALOG_MAX_ITEMS = 128,
  DIALOG_TEXT_SIZE = 4096,
  LISTBOX_MAX_ENTRIES = 16384,
  FILECTRL_MAX_ENTRIES = 16384,
  FILECTRL_MAX_PATTERNS = 64,
  TEXTCTRL_MAX_TEXT = 4096,  // characters a text control holds
  TEXTCTRL_MAX_LINES = 512,
};

// Element kinds.
enum {
  DLG_STATIC_TEXT = 0,
  DLG_TEXT = 1,
  DLG_CHECK = 2,
  DLG_BOX = 3,
  DLG_BITMAP = 5,
  DLG_BUTTON = 6,
  DLG_SLIDER = 7,
  DLG_FILE = 8,
  DLG_LIST = 9,
  DLG_GAUGE = 10,
};

class bwDialog;

// The head of every element, of an item list and of a dialog.
struct DialogItem {
  DialogItem* parent = nullptr;
  bwPoint pos = {};
  bwSize size = {};
  bwPoint design_pos = {};
  bwSize design_size = {};
  char text[DIALOG_TEXT_SIZE] = {};
  int32_t value = 0;
  int32_t id = -1;
  int32_t kind = 0;
  int32_t min_value = 0, max_value = 0;
  DialogItem* children[DIALOG_MAX_ITEMS] = {};
  int32_t child_count = 0;
  bool close_requested = false;
  bool changed = false;
};

// The elements of a dialog, with the way back to it.
struct bwItemList : DialogItem {
  bwDialog* dialog = nullptr;
};

struct bwSlider : DialogItem {};

struct bwGauge : DialogItem {
  int32_t range = 0;
  int32_t progress = 0;
};

// An RGBA picture: its size in the head, pixels owned (w x h x 4 bytes).
struct bwBitmapImage : DialogItem {
  unsigned char* pixels = nullptr;
  ~bwBitmapImage();
};

// A dialog picture, and the toolbar's buttons, which use the tail.
struct bwBitmapButton : DialogItem {
  bwBitmapImage* image = nullptr;  // owned
  int32_t texture = -1;            // negative: a texture owned elsewhere
  int32_t toggle = 0;
  int32_t enabled = 0;
  int32_t toggled = 0;
  float u_min = 0, v_min = 0, u_max = 0, v_max = 0;
  float press = 0;
  ~bwBitmapButton();
};

struct bwListBox : DialogItem {
  char* entries[LISTBOX_MAX_ENTRIES] = {};  // owned
  int32_t entry_count = 0;
  unsigned char entry_selected[LISTBOX_MAX_ENTRIES] = {};
  int32_t first_row = 0;
  int32_t selection = -1;
  bool multi_select = false;
  ~bwListBox();
};

class bwTextCtrl : public DialogItem {
 public:
  char buffer[TEXTCTRL_MAX_TEXT + 1] = {};
  int32_t cursor = 0;
  int32_t first_line = 0;
  int32_t multi_line = 0;
  float scroll_x = 0;

  // Single-line and multi-line controls (the last int is not used). They are not
  // yet in the list: DialogAppend places them.
  bwTextCtrl(DialogItem* parent, int id, const char* text, bwPoint pos, bwSize size);
  bwTextCtrl(DialogItem* parent, int id, const char* text, bwPoint pos, bwSize size, int unused);
  // Replaces the text (carriage returns dropped, cut at the capacity); the caret
  // goes to the end.
  void SetText(const char* text);
};

class bwFileCtrl : public DialogItem {
 public:
  char wildcards[FILECTRL_MAX_PATTERNS][8] = {};
  int32_t wildcard_count = 0;
  char directory[4100] = {};
  char* folders[FILECTRL_MAX_ENTRIES] = {};  // owned
  int32_t folder_count = 0;
  char* files[FILECTRL_MAX_ENTRIES] = {};  // owned
  int32_t file_count = 0;
  unsigned char file_selected[FILECTRL_MAX_ENTRIES] = {};
  int32_t first_column = 0;
  char chosen_path[4096] = {};
  char typed_path[4096] = {};
  int32_t cursor = 0;
  bool multi_select = false;
  float scroll_x = 0;
  char wildcard_text[1028] = {};

  ~bwFileCtrl();
  // "label|*.ext;*.ext": the label and up to 64 patterns of at most 7 characters
  // after the star (longer ones and the rest are dropped). Returns the patterns
  // kept, or -1 when some were refused.
  int SetWildcard(const char* text);
  // Lists a folder by its absolute path (the process's folder is not changed).
  void SetDirectory(const char* path);
  // The two listing steps, on `directory`: subfolders (".." first), and the files
  // whose extension is the pattern's. They return 0, or -1 when the list is full.
  int Directory_SearchDir(const char* pattern);
  int Directory_Search(const char* pattern);
  void FreeLists();
};

class bwDialog : public DialogItem {
 public:
  bwItemList* item_list = nullptr;  // owned with its elements
  float scale = 1.0f;
  float label_scale = 1.0f;
  int32_t design_rect[4] = {};
  int32_t native_slot = -1;
  int32_t selected = -1;

  bwDialog(const char* title, int x, int y, int w, int h);
  virtual ~bwDialog();
  virtual int PollInteractions(int, int) { return 0; }
};

// Everything a progress box shows.
struct bwGenericProgressDialog {
  int32_t x, y, w, h;
  char title[256];
  char message[256];
  char message2[256];
  int32_t total, done;
  float text_scale;
};

// Appends an element to the dialog's list (design rectangle copied, parent set);
// returns its index, or -1 when the list holds 128 elements (the element is then
// not taken and the caller keeps it).
int DialogAppend(bwDialog* dialog, DialogItem* element);
// Frees one element with its own record type.
void FreeDialogElement(DialogItem* element);

// The element makers the script built-ins use: each returns the element index, or
// -1 when the dialog is full (nothing is made).
int DialogAddStaticText(bwDialog* d, const char* text, int x, int y, int w, int h);
int DialogAddEdit(bwDialog* d, int id, const char* text, int multi_line, int x, int y, int w, int h);
int DialogAddCheck(bwDialog* d, int id, const char* text, int x, int y, int w, int h);
int DialogAddStaticBox(bwDialog* d, const char* text, int x, int y, int w, int h);
int DialogAddBitmap(bwDialog* d, int x, int y, int w, int h, int texture);
int DialogAddButton(bwDialog* d, int id, const char* text, int x, int y, int w, int h);
int DialogAddSlider(bwDialog* d, int id, int value, int min, int max, int x, int y, int w, int h);
int DialogAddFileCtrl(bwDialog* d, int id, int multi_select, int x, int y, int w, int h);
int DialogAddListBox(bwDialog* d, int id, int multi_select, int x, int y, int w, int h);
int DialogAddGauge(bwDialog* d, int id, int range, int x, int y, int w, int h);
// Element index -> element, or null when out of range.
DialogItem* DialogElement(bwDialog* d, int index);
// Appends a copy of an entry; returns its index or -1 when the list is full.
int ListBoxAppend(bwListBox* list, const char* text);
void ListBoxClear(bwListBox* list);
// The folder above a file control's folder: cut at its last slash or backslash
// after the first character; empty when there is none ("/a" gives "").
void FileParentPath(const char* directory, char* out, int size);
// How a file control lays out its listing in rows of height R: the listing's
// height, the column width, and how many columns and rows it shows.
struct FileListing {
  float height;
  int column_width, columns, rows;
};
FileListing FileControlListing(const bwFileCtrl* fc, float R);
// Copies text into a fixed buffer of `size` bytes, cut, always terminated.
void CopyCut(char* out, int size, const char* text);
