// The editor's interface around the 3D view: the layout of the right-hand
// panel column and the texture strip, the strip's selection, the text-editor
// fade, the command line, the object list, the scene tabs and the primitive
// generator's parameters. The fonts (Rfont, Rfont2, font, fontz, fontzg) are in
// editor/toolkit/fonte.h, the editors TextEditor, ShaderEditor and DebugEditor
// in editor/text/edit.h and editshd.h, the other layout values (RENDERX,
// RENDERY, SIZE_TRENDER_Y, TOGGLE_SHOWTEXTURES, FORCE_DRAW_RIGHT_WINDOW,
// saveSIZE_RIGHT_WINDOW) in editor/text/editinput.h.
#pragma once

#include "foundation/list.h"  // Required for: CList

// Layout.
extern float SIZE_RIGHT_WINDOW;     // width of the right-hand panel column (240 at start)
extern int TOGGLE_SHOWRIGHTWINDOW;  // 1 while the panel column is shown
extern int H_SIZE_RRENDER_X;        // window width less the shown column
extern int H_SIZE_TRENDER_Y;        // top edge of the texture strip (window height less the shown strip)
extern int delay_www;               // non-zero: value for the "MS" item once the panels exist

// Texture strip.
enum { STRIP_ENTRIES = 448 };
extern int CORRESPONDACE_TEXTURE[STRIP_ENTRIES];  // texture slot of each entry, slots ascending
extern int offsettextures[STRIP_ENTRIES][2];      // {left, right} hit range of each entry, before scrolling
extern float TRENDER_POSX;                        // scroll of the strip, 0 or below
extern int SELECTED_TEXTURE;                      // selected entry, -1 none
extern int RENDER_SELECTED_TEXTURE;               // its texture slot, kept when the selection goes

// Top-left corners (left, top) of the floating tool windows: the mapping
// editor, the spray window and the undo window.
extern float mappereditmania[2];
extern float sprayeditmania[2];
extern float undoeditmania[2];

// Script editor fade: n > 0 fading in, n < 0 fading out, one step toward 0 a frame.
extern int ALPHA_COUNTER_TEXTEDITOR;

// Command line.
struct CommandLineRecord {
  char text[128];  // up to 127 characters and the terminator
};
extern int TABCOMMAND;                                // 0 closed, 1 open, -1 fading
extern float ALPHACOMMAND;                            // its opacity, 0 to 1
extern float INCALPHACOMMAND;                         // fade direction: +1 opening, -1 closing, 0 still
extern unsigned char LASTISABUG;                      // the last Return was refused or failed
extern float fondu_commands[8];                       // fades of the recalled lines, 0 nearest the bar
extern float sc_cligno;                               // cursor blink phase, 0 to 50
extern CList<CommandLineRecord> prevcommandlines;     // history, oldest first
// The command line takes the keys while it is open or fading in; fading out it
// has let them go, and the frame's own keys act as with the line closed.
bool CommandLineTakesKeys();

// Object list panel.
extern char toggle_list;         // the panel is shown
extern int scroll_toggle_list;   // > 0 sliding in, < 0 sliding out, 0 at rest

// Scene tabs.
extern int NUM_SCN_ONGLETS;  // the current tab
extern int SIZE_FILEBAR_H;   // height of the tab bar along the top of the view

// Primitive generator parameters: the defaults, the copy its dialog edits, the
// values in force.
struct ParamGen {
  int num;          // segment or step count
  int dx, dy, dz;   // first three sizes
  int p;            // fourth size (stairs depth, arc divisor)
  int style;        // 1: bevel the new object's edges
  int application;  // placement: 0 at the current object, 1 under its top, 2 on its bottom
  int ask;          // 1: open the generator dialog before each creation
  int dq;           // turning amount of the turning stairs
};
extern ParamGen PGDefault, PGEdit, PGActif;
