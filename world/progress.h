// The progress hook long world operations report to.
#pragma once

// Called by long operations with their progress, 0 to 1, while set.
extern void (*fonction_progress_traitment)(float fraction);

// Reports fraction through the hook when one is set.
inline void WorldProgress(float fraction) {
  if (fonction_progress_traitment) fonction_progress_traitment(fraction);
}
