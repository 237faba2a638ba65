// Selection highlights of the edit view: the glow, the silhouette and the tint
// of selected objects, and the per-frame colours of the selection effects.
#pragma once

void do_aff_sel_wo(int n, float = 0, float = 0, float = 0, float = 0);
void do_aff_sel_wo_select(int n, float = 0, float = 0, float = 0, float = 0);
void do_aff_sel_wo2(int n, float = 0, float = 0, float = 0, float = 0);
void do_aff_sel_woadded(int n, float = 0, float = 0, float = 0, float = 0);
void do_aff_sel_woadded_select(int n, float = 0, float = 0, float = 0, float = 0);
void do_aff_sel_woadded2(int n, float = 0, float = 0, float = 0, float = 0);
void ANIM_SELECTION();
