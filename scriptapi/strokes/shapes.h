// Drawn-shape recognition: the stroke a script registers by the names of two of
// its vector arrays, signatures of the crossings of fixed probe segments, 2048
// slots of signatures and labels, the built-in digits, the shape export and
// the drawing of the working copy.
#pragma once

#include <stdint.h>

#include <vector>

#include "foundation/vector.h"

struct Variable;

enum {
  RECG_SLOTS = 2048,
  RECG_BINS = 8,
  RECG_PROBES_MAX = 2978,  // 11 rotations x this fits a 16-bit bin
  RECG_NAME = 128,         // bytes of a registered name, its terminator included
  RECG_DIGITS = 72,
};

extern int16_t recgshapes[RECG_SLOTS][RECG_BINS];
extern int16_t recgaffect[RECG_SLOTS];
extern int NBRECG;
// Whether the character templates are computed (cleared by the probe setting
// and the built-in digits).
extern bool alphanumrecg;

// The signature of n segments (at most the working copy's 256) with that many
// probes: stretch mode (keepAspect 0) or aspect-keeping; an extent of 0 counts
// as 1. Overwrites the working copy and NB.
void processrecg(int16_t* signature, const CVector* starts, const CVector* ends, int n, int probes, int keepAspect);
// The score of a signature against a slot (lower is closer); a signature whose
// bins are all empty is normalised by 1.
float evalueAN(const int16_t* signature, int slot);

// The registered stroke, found again by its names in the calling function
// (locals, then globals) as vector arrays, copied. False when either name finds
// no vector array.
struct RecgStroke {
  std::vector<CVector> starts, ends;
  int count = 0;  // segments both arrays hold
};
bool RecgFindStroke(RecgStroke* out);
// False, with Overbounds blamed on name, when nb is above 256 or above the
// stroke's count.
bool RecgCountOk(const RecgStroke& s, int nb, const char* name);

// The recognition state back to its start values (names, slots, labels, probe
// count, working copy); the templates marked not computed.
void RecgReset();

// The scene tab part: registered names, slots and labels, probe count, working
// copy and NB; a restored tab recomputes the character templates.
long RecgTabBytes();
void SaveRecgTab(void* block);
void LoadRecgTab(const void* block, int flag);

// The built-in digit records: label and segment count, and the segments
// {x1, y1, x2, y2} (rows past the count unused).
struct RecgDigit {
  int label, count, rows;
  const float (*segments)[4];
};
extern const RecgDigit RECG_DIGIT_SHAPES[RECG_DIGITS];

int script_recg_register(Variable* args);
int script_recg_calculate(Variable* args);
int script_recg_compare(Variable* args);
int script_recg_has_intersect(Variable* args);
int script_recg_get(Variable* args);
int script_recg_setaffect(Variable* args);
int script_recg_getaffect(Variable* args);
int script_recg_setnumbers(Variable* args);
int script_recg_save(Variable* args);
int script_recg_setting(Variable* args);
int script_recg_drawlines(Variable* args);
