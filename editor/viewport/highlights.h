// Selection highlights of the edit view: the glow, the silhouette and the tint
// of selected objects, and the per-frame colours of the selection effects.
#pragma once

class CObject3D;
class CVertexBuffer;

// Glow of a selected world / added object: its silhouette into the cleared
// secondary target 8, then the halo over the view (the added form also draws
// the impostor's silhouette). The _select forms draw the silhouette only,
// without clearing, and leave secondary target 8 current. The 2 forms draw the
// translucent tint over the object. n is an object index of the table; the four
// floats are not read. Nothing is drawn while playing, while the shape tool
// holds a point, for an object the current group hides, an object that is not
// selected or one of the other table.
void do_aff_sel_wo(int n, float = 0, float = 0, float = 0, float = 0);
void do_aff_sel_wo_select(int n, float = 0, float = 0, float = 0, float = 0);
void do_aff_sel_wo2(int n, float = 0, float = 0, float = 0, float = 0);
void do_aff_sel_woadded(int n, float = 0, float = 0, float = 0, float = 0);
void do_aff_sel_woadded_select(int n, float = 0, float = 0, float = 0, float = 0);
void do_aff_sel_woadded2(int n, float = 0, float = 0, float = 0, float = 0);
// Silhouette colour white, the pulse clock advanced by the frame step, the halo
// tint of the icon colour family.
void ANIM_SELECTION();

// Lays secondary target 8 over the whole view through `halo` (eff_dof or
// eff_dof2) at strength max(sin Ts, 0.3); flushTwice flushes once more after
// the quad effect is cleared. Leaves the primary target current, blending off
// and depth on.
void SelectionHaloComposite(CVertexBuffer* halo, bool flushTwice);
// Whether the object's faces carry a second texture.
bool MultiTextured(const CObject3D* o);
