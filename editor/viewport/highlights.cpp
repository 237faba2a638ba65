// Selection highlights: not drawn yet.
#include "editor/viewport/highlights.h"

void do_aff_sel_wo(int, float, float, float, float) {}
void do_aff_sel_wo_select(int, float, float, float, float) {}
void do_aff_sel_wo2(int, float, float, float, float) {}
void do_aff_sel_woadded(int, float, float, float, float) {}
void do_aff_sel_woadded_select(int, float, float, float, float) {}
void do_aff_sel_woadded2(int, float, float, float, float) {}
void ANIM_SELECTION() {}
