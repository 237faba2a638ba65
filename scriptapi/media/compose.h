// Sound compositions of the scene scripts: WAV files cut at their silences
// into numbered ranges, and new sounds joined from the ranges and pauses.
#pragma once

#include <cstdint>

struct Variable;

enum { COMPOSITIONS = 128, COMPOSITION_PAIRS = 512 };

struct Composition {
  int16_t* samples;  // mono at 44,100 Hz, malloc'd
  int count;
  int32_t ranges[2 * COMPOSITION_PAIRS];  // (start, end) pairs, end exclusive
  int nranges;  // index of the last pair; -1 when empty
  int rate;     // of the source file
};
extern Composition Compos[COMPOSITIONS];
extern float SILENT_SEUIL, SILENT_PLAGE;

// Tags composition c's silences with SILENT_SEUIL and SILENT_PLAGE; the 511th
// silence ends the tagging, its pair running to the end.
void TagSilences(int c);
// The samples a list (up to its first negative element) builds from comp, with
// silent zeros after each range, each scaled by *mul when given: their count,
// *out malloc'd; -1 with *out null for an empty list, an element naming no
// whole range, a negative silent, or a count of 0 or past SOUND_MAX_SAMPLES.
long long ComposeSamples(const Composition& comp, const int* list, int elements, int silent, const float* mul,
                         int16_t** out);
// Every composition emptied.
void FreeCompositions();

int script_load_wav_mem(Variable* args);
int script_free_wav_mem(Variable* args);
int script_set_plage(Variable* args);
int script_set_nonsilent_plages(Variable* args);
int script_get_plages(Variable* args);
int script_compose_sound(Variable* args);
int script_compose_sound_x(Variable* args);
