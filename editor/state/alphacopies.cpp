// The alpha cut's kept texture copies.
#include "editor/state/alphacopies.h"

#include <stdlib.h>  // Required for: free()

unsigned char* raw_texture_alpha_lasso[ALPHA_COPY_SLOTS] = {};
AlphaLassoCopyOwner raw_texture_alpha_lasso_owner[ALPHA_COPY_SLOTS] = {};

void FreeAlphaLassoCopy(int slot) {
  if (slot < 0 || slot >= ALPHA_COPY_SLOTS) return;
  free(raw_texture_alpha_lasso[slot]);
  raw_texture_alpha_lasso[slot] = nullptr;
  raw_texture_alpha_lasso_owner[slot] = AlphaLassoCopyOwner{0, 0, nullptr};
}

void FreeAlphaLassoCopies() {
  for (int s = 0; s < ALPHA_COPY_SLOTS; ++s) FreeAlphaLassoCopy(s);
}
