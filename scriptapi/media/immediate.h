// The immediate-mode interface of scene scripts: 512 numbered lists, check
// boxes, sliders and buttons set up by operations of one built-in, laid out by
// colon texts, drawn and worked by its DRAW once a frame.
#pragma once

#include <stdio.h>  // Required for: FILE

struct Variable;

enum {
  IMMEDIATE_ITEMS = 512,
  IMMEDIATE_LINES = 4096,
  IMMEDIATE_LINE = 1024,  // bytes of a line, its end included
  IMMEDIATE_LABEL = 1024,
  IMMEDIATE_COORD = 65536,  // layout numbers are kept within +-this
};

// Item kinds.
enum { IMM_LIST = 1, IMM_CHECK = 2, IMM_SLIDER = 3, IMM_BUTTON = 4 };
// Operations.
enum {
  IMM_SET = 1,
  IMM_SETNAME = 2,
  IMM_LENGTH = 3,
  IMM_GETSTATE = 4,
  IMM_SETTEXT = 5,
  IMM_GETINT = 6,
  IMM_SETINT = 7,
  IMM_GETCHECK = 8,
  IMM_SETCHECK = 9,
  IMM_SETSLIDER = 10,
  IMM_GETSLIDER = 11,
  IMM_FILL = 12,
  IMM_FILLDIR = 13,
  IMM_FILLFILES = 14,
  IMM_FILLTEXT = 15,
  IMM_SELECTED = 16,
  IMM_POSITION = 17,
  IMM_DRAW = 18,
  IMM_TEXTURE = 19,
  IMM_EDIT = 20,
  IMM_FREE = 21,
  IMM_GETTEXT = 22,
};

struct ImmediateItem {
  int first = 0;
  int kind = 0;
  char label[IMMEDIATE_LABEL] = {};
  int x = 0, y = 0, w = 0, h = 0;
  int r = 0, g = 0, b = 0;
  int slider = 0;
  int check = 0;
  int state = 0;
  int user = 0;
  int texture = 0;
  char** lines = nullptr;          // IMMEDIATE_LINES entries once a line is set (owned)
  unsigned char* editable = nullptr;  // IMMEDIATE_LINES flags with the lines
  int rows = 0;
  int selected = 0;
};

extern ImmediateItem items[IMMEDIATE_ITEMS];
// Blink counter 0 to 9, advanced by every call.
extern int CLIGNO;

// Reads a layout text into the item: "x:y", "x:y:w:h" or "x:y:w:h:r:g:b"; other
// colon counts give x = y = 0. Sizes not read are 128 x 16, colours 180;
// every number is kept within +-IMMEDIATE_COORD.
void ImmediateLayout(ImmediateItem* item, const char* text);
// Lines of the open file f from line first on (at most 1,023 characters each,
// newlines kept, none past line 4,095), f closed after: the index after the last one.
int ImmediateFillText(ImmediateItem* item, int first, FILE* f);
// Frees an item's lines.
void ImmediateFree(ImmediateItem* item);

int script_interface(Variable* args);
