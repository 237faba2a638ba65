// The alpha cut's kept texture copies.
#include "editor/state/alphacopies.h"

#include <stdlib.h>  // Required for: free()

unsigned char* raw_texture_alpha_lasso[ALPHA_COPY_SLOTS] = {};
int raw_texture_alpha_lasso_size[ALPHA_COPY_SLOTS][2] = {};

void FreeAlphaLassoCopy(int slot) {
  if (slot < 0 || slot >= ALPHA_COPY_SLOTS) return;
  free(raw_texture_alpha_lasso[slot]);
  raw_texture_alpha_lasso[slot] = nullptr;
  raw_texture_alpha_lasso_size[slot][0] = raw_texture_alpha_lasso_size[slot][1] = 0;
}

void FreeAlphaLassoCopies() {
  for (int s = 0; s < ALPHA_COPY_SLOTS; ++s) FreeAlphaLassoCopy(s);
}
