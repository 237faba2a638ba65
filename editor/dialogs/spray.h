// The spray painting set-up (outlet spray): the selected object optionally
// rebuilt with a painting mapping and given a blank texture and bump map, then
// the spray tool switched on.
#pragma once

#include "platform/kit/controls.h"

class QEL;

// The dialog's options, 0 or 1 each: rebuild and map, new texture, blank
// 1024 x 1024 bump map (else an empty one) with the new texture.
extern int SPRAY_VALUE_calc, SPRAY_VALUE_create, SPRAY_VALUE_adding;

// Prepares the selected object of the edited table and sets SPRAY_MANIA.
// Nothing at all (the tool as it was) without a selected object. With every
// texture slot in use, create shows the nothing-to-do message and the rest
// goes on without a new texture.
void SPRAY_INIT(int calc, int create, int adding);

class AppSpray {
 public:
  kit::DialogWindow* window = nullptr;
  kit::CheckBox *calc = nullptr, *create = nullptr, *adding = nullptr;
  void awakeFromNib();
  void doCalc();
  void doCreate();
  void doAdding();
  void doOk();
  void doForget();
};

void RegisterSprayDialog();
