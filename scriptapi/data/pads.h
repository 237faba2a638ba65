// Virtual pads of touch devices: on this desktop a keyboard is always
// present, and the pad built-ins record three switches or do nothing, so that
// such scripts run unchanged. Loading a scene sets the split-view and special
// pad switches from its text block.
#pragma once

struct Variable;

extern int DRAWVIRTUALPAD;  // whether the virtual pad is drawn (nothing reads it here)
extern int SPLITVIEWPAD;    // split-view pad mode
extern int SPECIALPAD;      // special pad mode

// Kept for the pad textures; nothing to load here.
void LoadTexturesVirtualPads();

int script_haskeyboard(Variable* args);
int script_forget_virtual_pad(Variable* args);
int script_update_virtual_pad(Variable* args);
int script_draw_pad(Variable* args);
int script_active_pad(Variable* args);
int script_draw_pad1(Variable* args);
int script_draw_pad2(Variable* args);
