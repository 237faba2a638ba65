// The alpha cut: a lasso over the selected object clears the alpha of the
// texels inside it; the last cut can be taken back.
#pragma once

// One frame of the alpha cut mode.
void SelectingForAlphaLasso();
