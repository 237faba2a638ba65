// The text-entry dialog (outlet str): one field under a label that twenty
// editor commands share, its mode choosing the title, the label, the text it
// starts with and what OK does; the poke-vertex dialog (outlet poke) and the
// scene comment dialog (outlet comment).
#pragma once

class QEL;

#include "platform/kit/controls.h"

enum { TEXT_ENTRY_MODES = 20 };

// 0 from the text-entry dialog's setParam: until its OK, Cancel or close has
// been processed; the texture table's rename waits on it.
extern unsigned char end_str;
// Window title and label of each mode.
extern const char* const str_title[TEXT_ENTRY_MODES];
extern const char* const str_nfo[TEXT_ENTRY_MODES];
// The texture the navigation meshes leave out. The fracture's iterations
// (at most 9 through the dialog) are SimiliVoronoiIterations of the mesh
// operations.
extern int TextureEvictNumber;

class AppStr {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField* str = nullptr;
  kit::TextField* nfo = nullptr;  // the label
  int mode = 0;
  void awakeFromNib();
  // Puts the dialog in a mode (0 to 19; another number changes nothing).
  void setParam(int value);
  // The field's action: in mode 12 the iterations, at most 9, back into it.
  void change();
  void doOk();
  void doForget();
};

class AppStr2 {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField* str_nv = nullptr;  // vertex number
  kit::TextField* str_ni = nullptr;  // value
  int mode = 0;
  void awakeFromNib();
  void doOk();
  void doForget();
};

class AppComment {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextView* text = nullptr;
  void awakeFromNib();
  void set(const char* value);
  // The text becomes the scene's comment, cut at 4,095 bytes.
  void doOk();
  void doForget();
};

// What the field of a mode starts with, into out (size bytes); empty for a
// mode outside 0 to 19.
void TextEntryPrefill(int mode, char* out, int size);
// The OK action of a mode on the editor scene with the entered text, as the
// dialog runs it; false, nothing done, for a mode outside 0 to 19.
bool TextEntryApply(int mode, const char* text);
// The fracture of every world object flagged 1 whose kind is not 0, the table
// read again after each (a piece's flag is 2, then 1 at the end); with
// logLines each fracture writes its BROKE line. The number broken.
int BreakFlaggedWorldObjects(QEL* scene, bool logLines);
// The pieces a fracture left with flag 2 become selected (flag 1).
void SelectFracturePieces(QEL* scene);
// The poke-vertex dialog's action: vertex v of the current world object gets
// k times 4 as its first bone link (world mode, valid object and vertex only).
void PokeVertex(int v, int k);
