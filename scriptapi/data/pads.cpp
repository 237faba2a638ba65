// The virtual-pad switches and the fixed answers of a desktop.
#include "scriptapi/data/pads.h"

#include "scriptapi/builtin.h"

int DRAWVIRTUALPAD = 0, SPLITVIEWPAD = 0, SPECIALPAD = 0;

void LoadTexturesVirtualPads() {}

int script_haskeyboard(Variable*) { return 1; }
int script_forget_virtual_pad(Variable*) { return 0; }
int script_update_virtual_pad(Variable*) { return 0; }
int script_active_pad(Variable*) { return 0; }

int script_draw_pad(Variable* args) {
  DRAWVIRTUALPAD = ArgInt(args, 0);
  return 0;
}

int script_draw_pad1(Variable* args) {
  SPLITVIEWPAD = ArgInt(args, 0);
  return 0;
}

int script_draw_pad2(Variable* args) {
  SPECIALPAD = ArgInt(args, 0);
  return 0;
}
