// The texture pixels the alpha cut keeps so that its last cut can be taken
// back: one owned copy per texture slot, with the size it was taken at.
#pragma once

enum { ALPHA_COPY_SLOTS = 448 };

// Per slot, the pixels (4 bytes a texel, malloc, owned) as they were before
// the last cut, or null, and the width and height of that copy.
extern unsigned char* raw_texture_alpha_lasso[ALPHA_COPY_SLOTS];
extern int raw_texture_alpha_lasso_size[ALPHA_COPY_SLOTS][2];

// Frees the copy of slot (null afterwards); slots out of range are ignored.
void FreeAlphaLassoCopy(int slot);
// Frees every copy: a new scene has nothing to take back.
void FreeAlphaLassoCopies();
