// The alpha cut: a Shift lasso drawn over the selected object clears the alpha
// of the texels whose surface points fall inside it on screen, and the last
// cut can be taken back. Also the re-upload of a texture slot after its pixels
// changed.
#pragma once

// One frame of the mode (SELECTION_ALPHA_QUADSELECT >= 0): the title, the
// take-back (Ctrl+Z), the orbit and zoom while no lasso is drawn, the lasso
// while Shift is held and the cut at its release.
void SelectingForAlphaLasso();

// Uploads texture slot `slot` again from its pixels (a new stored copy too);
// nothing for a slot out of range or without pixels.
void ReloadTexture11(int slot);
// The same, then the slot's bump map rebuilt from its heights.
void ReloadTexture22(int slot);
