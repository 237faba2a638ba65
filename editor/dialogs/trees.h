// The vegetation tree dialog (outlet green): twelve shape values and five
// texture and bump slots make one generated tree of the scene's vegetation.
#pragma once

#include <stddef.h>  // Required for: size_t

#include "platform/kit/controls.h"

class QEL;
struct CVector;

enum { TREE_RECORD_WORDS = 28, TREE_SHAPE_FIELDS = 12, TREE_SLOT_FIELDS = 5 };

class AppGreen {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField* f[TREE_SHAPE_FIELDS] = {};    // f1 to f12
  kit::TextField* tex[TREE_SLOT_FIELDS] = {};   // tex1 to tex5
  kit::TextField* bmp[TREE_SLOT_FIELDS] = {};   // bmp1 to bmp5
  void awakeFromNib();
  void doOk();
  void doForget();
};

// The values of the dialog's fields, in their order.
struct TreeFields {
  int f[TREE_SHAPE_FIELDS];
  int tex[TREE_SLOT_FIELDS];
  int bmp[TREE_SLOT_FIELDS];
};

// Fills a vegetation record (TREE_RECORD_WORDS words of 32 bits) from the
// fields: levels and leaf level at most 4, the percentages scaled, words 12 to
// 17 zero, the slots in words 18 to 27.
void FillTreeRecord(const TreeFields& fields, unsigned char* record);

// Appends a tree of the fields to the scene's vegetation at `at`: its record,
// its parameters and its two vegetals (seeded from the generated trees before
// it, without metaballs in a rigid vegetation). False, nothing changed, when
// the table is full or memory runs out.
bool AddTree(QEL* scene, const TreeFields& fields, const CVector& at);

// Where a new tree stands: the current vegetal while vegetation is edited,
// else the current object of the table being edited, else the origin.
CVector TreePlace(const QEL* scene);

// The edit-log line of a tree: "ADD VEGETAL" and the fields' 22 numbers in
// their order (shape values, texture slots, bump slots). False when it does
// not fit in size bytes.
bool TreeLine(const TreeFields& fields, char* line, size_t size);
enum { TREE_LINE_NUMBERS = TREE_SHAPE_FIELDS + 2 * TREE_SLOT_FIELDS };

void RegisterTreeDialogs();
