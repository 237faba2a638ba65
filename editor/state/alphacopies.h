// The texture pixels the alpha cut keeps so that its last cut can be taken
// back: one owned copy per texture slot, with the size it was taken at.
#pragma once

enum { ALPHA_COPY_SLOTS = 448 };

// Per slot, the pixels (4 bytes a texel, malloc, owned) as they were before
// the last cut, or null.
extern unsigned char* raw_texture_alpha_lasso[ALPHA_COPY_SLOTS];

// What each copy belongs to: its size, and the slot's pixel buffer the cut
// left. A slot whose buffer was replaced since (a reload, another scene or
// scene tab) no longer takes the copy back.
struct AlphaLassoCopyOwner {
  int width, height;
  const unsigned char* pixels;
};
extern AlphaLassoCopyOwner raw_texture_alpha_lasso_owner[ALPHA_COPY_SLOTS];

// Frees the copy of slot (null afterwards); slots out of range are ignored.
void FreeAlphaLassoCopy(int slot);
// Frees every copy: a new scene has nothing to take back.
void FreeAlphaLassoCopies();
