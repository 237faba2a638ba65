// Character recognition: the registered stroke split into symbols at pen lifts
// that do not overlap horizontally, each symbol matched against 13 sets of
// templates of 73 characters by its rough codes, axes and signature, with an
// optional letter-sequence filter.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/vector.h"

struct Variable;

enum {
  RECG_SETS = 13,
  RECG_CHARACTERS = 73,
  RECG_TEMPLATES = RECG_SETS * RECG_CHARACTERS,  // slots 0 to 948
  RECG_TEMPLATE_SEGMENTS = 11069,
};

// "ABC...Zabc...z0123456789,.;:?!+-/*=".
extern const char RECG_ALPHABET[RECG_CHARACTERS + 1];
extern const int len_alphanum[RECG_SETS][RECG_CHARACTERS];
extern const float data_alphanum[RECG_TEMPLATE_SEGMENTS][4];
// The first segment of each template in data_alphanum.
int RecgTemplateFirst(int idx);

// The features of each template, computed on the first recognition after start,
// a probe setting or the built-in digits.
extern int grossomodo_recg[RECG_TEMPLATES], inter_recg[RECG_TEMPLATES], inter_recg2[RECG_TEMPLATES],
    inter_recg3[RECG_TEMPLATES];
extern CVector recgorientation[RECG_TEMPLATES][2];
extern bool proba_nominal_active;
void RecgComputeTemplates();

// The symbols [start, end) of n segments (one empty symbol for n <= 0).
std::vector<std::pair<int, int>> RecgSymbols(const CVector* starts, const CVector* ends, int n);
// Whether character c may follow text (at least one character).
bool proba_nominal(const char* text, char c);
// The text of the n segments' symbols under format ("AZ", "AZ09", "AZaz",
// "AZaz09" or "full"); the code of the last symbol's character (0 for none).
int compare_alphanum(const CVector* starts, const CVector* ends, int n, std::string* text, const char* format);

int script_recg_compare_alphanum(Variable* args);
int script_recg_compare_alphanum_format(Variable* args);
int script_recg_compare_alphanum_delsymbol(Variable* args);
int script_recg_alphanum_single_start(Variable* args);
int script_recg_alphanum_single_end(Variable* args);
int script_recg_alphanum_proba(Variable* args);
