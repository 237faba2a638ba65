// Character recognition: symbols, templates, the letter-sequence filter and
// the built-ins over the registered stroke.
#include "scriptapi/strokes/characters.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include "scriptapi/builtin.h"
#include "scriptapi/strokes/rough.h"
#include "scriptapi/strokes/shapes.h"

const char RECG_ALPHABET[RECG_CHARACTERS + 1] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789,.;:?!+-/*=";

int grossomodo_recg[RECG_TEMPLATES], inter_recg[RECG_TEMPLATES], inter_recg2[RECG_TEMPLATES],
    inter_recg3[RECG_TEMPLATES];
CVector recgorientation[RECG_TEMPLATES][2];
bool proba_nominal_active = true;

namespace {

// The consonant pairs the filter lets follow each other.
const char* const kPairs[] = {
    "BB", "BL", "BR", "BS", "BV", "CC", "CH", "CL", "CN", "CQ", "CR", "CS", "DD", "DN", "DR", "DS", "DT", "FF", "FL",
    "FR", "FS", "GG", "GL", "GN", "GR", "KH", "KR", "LD", "LL", "LP", "LS", "LT", "MB", "MM", "MP", "MS", "NC", "ND",
    "NG", "NK", "NN", "NQ", "NS", "NT", "PD", "PH", "PL", "PN", "PP", "PR", "PS", "PT", "RC", "RD", "RG", "RH", "RM",
    "RN", "RR", "RS", "RT", "RV", "SC", "SD", "SH", "SM", "SP", "SS", "ST", "TH", "TL", "TR", "TS", "TT", "VN", "WH",
    "666"};

bool Consonant(char c) { return c && strchr("BCDFGHJKLMNPQRSTVWXZ", c); }
bool Vowel(char c) { return c && strchr("AEIOUY", c); }
bool Digit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool Pair(char p, char c) {
  for (int k = 0; strcmp(kPairs[k], "666") != 0; ++k)
    if (kPairs[k][0] == p && kPairs[k][1] == c) return true;
  return false;
}

// The character indices a format allows.
bool Allowed(const char* format, int j) {
  const bool capital = j < 26, small = j >= 26 && j < 52, digit = j >= 52 && j < 62;
  if (strcmp(format, "AZ") == 0) return capital;
  if (strcmp(format, "AZ09") == 0) return capital || digit;
  if (strcmp(format, "AZaz") == 0) return capital || small;
  if (strcmp(format, "AZaz09") == 0) return capital || small || digit;
  return strcmp(format, "full") == 0;
}

float Dot(const CVector& a, const CVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The x range of segments [a, b), widened by 5 each side.
void Range(const CVector* starts, const CVector* ends, int a, int b, float* lo, float* hi) {
  *lo = 10000, *hi = -10000;
  for (int i = a; i < b; ++i) {
    const float xs[2] = {starts[i].x, ends[i].x};
    for (float x : xs) {
      if (x < *lo) *lo = x;
      if (x > *hi) *hi = x;
    }
  }
  *lo -= 5, *hi += 5;
}

// The registered stroke's symbols for nb segments; false (refused or
// unregistered, *result set) when there is nothing to split.
bool Split(int nb, const char* name, std::vector<std::pair<int, int>>* symbols, int* result) {
  RecgStroke s;
  *result = 0;
  if (!RecgFindStroke(&s)) return false;
  if (!RecgCountOk(s, nb, name)) {
    *result = -1;
    return false;
  }
  *symbols = RecgSymbols(s.starts.data(), s.ends.data(), nb);
  return true;
}

int SymbolBound(Variable* args, const char* name, bool end) {
  std::vector<std::pair<int, int>> symbols;
  int result;
  if (!Split(ArgInt(args, 0), name, &symbols, &result)) return result;
  const int key = ArgInt(args, 1);
  if (key < 0 || key >= (int)symbols.size()) {
    ScriptRefuseOverbounds(name, key, (long long)symbols.size() - 1);
    return -1;
  }
  return end ? symbols[(size_t)key].second : symbols[(size_t)key].first;
}

int Recognise(Variable* args, const char* format, const char* name) {
  if (ArgTextCapacity(args, 1) <= 0) {
    ScriptRefuse(name, kScriptPointerInvalid);
    return -1;
  }
  const int nb = ArgInt(args, 0);
  RecgStroke s;
  if (!RecgFindStroke(&s) || nb <= 0) return ArgWriteText(args, 1, "", name) ? 0 : -1;
  if (!RecgCountOk(s, nb, name)) return -1;
  std::string text;
  const int code = compare_alphanum(s.starts.data(), s.ends.data(), nb, &text, format);
  return ArgWriteText(args, 1, text.c_str(), name) ? code : -1;
}

}  // namespace

int RecgTemplateFirst(int idx) {
  static const std::vector<int> first = [] {
    std::vector<int> at(RECG_TEMPLATES + 1, 0);
    for (int k = 0; k < RECG_TEMPLATES; ++k)
      at[(size_t)k + 1] = at[(size_t)k] + len_alphanum[k / RECG_CHARACTERS][k % RECG_CHARACTERS];
    return at;
  }();
  return first[(size_t)idx];
}

void RecgComputeTemplates() {
  std::vector<CVector> starts, ends;
  for (int idx = 0; idx < RECG_TEMPLATES; ++idx) {
    const int first = RecgTemplateFirst(idx), count = RecgTemplateFirst(idx + 1) - first;
    starts.resize((size_t)count);
    ends.resize((size_t)count);
    for (int i = 0; i < count; ++i) {
      const float* r = data_alphanum[first + i];
      starts[(size_t)i] = CVector{r[0], r[1], 0};
      ends[(size_t)i] = CVector{r[2], r[3], 0};
    }
    Orientation2D(starts.data(), ends.data(), count, &recgorientation[idx][0], &recgorientation[idx][1]);
    processrecg(recgshapes[idx], starts.data(), ends.data(), count, NBRECG, 1);
    processpatternGrossomodo(starts.data(), ends.data(), count, &grossomodo_recg[idx], &inter_recg[idx],
                             &inter_recg2[idx], &inter_recg3[idx]);
  }
  alphanumrecg = true;
}

std::vector<std::pair<int, int>> RecgSymbols(const CVector* starts, const CVector* ends, int n) {
  std::vector<std::pair<int, int>> out;
  if (n <= 0) {
    out.push_back({0, 0});
    return out;
  }
  std::vector<int> cuts;
  for (int j = 2; j < n; ++j) {
    const float dx = starts[j].x - ends[j - 1].x, dy = starts[j].y - ends[j - 1].y;
    if (sqrtf(dx * dx + dy * dy) > 0.025f) cuts.push_back(j);
  }
  cuts.push_back(n);
  int g = 0, prev = 0;
  for (int cur : cuts) {
    float slo, shi, plo, phi;
    Range(starts, ends, g, prev, &slo, &shi);
    Range(starts, ends, prev, cur, &plo, &phi);
    if (!(shi >= plo && slo <= phi) && g < prev) {
      out.push_back({g, prev});
      g = prev;
    }
    prev = cur;
  }
  out.push_back({g, n});
  return out;
}

bool proba_nominal(const char* text, char c) {
  if (!proba_nominal_active || Digit(c)) return true;
  const size_t len = text ? strlen(text) : 0;
  if (len == 0) return true;
  const char C = Upper(c), P = Upper(text[len - 1]);
  if (Digit(P)) return true;
  if ((Consonant(P) && Vowel(C)) || (Vowel(P) && Consonant(C)) || (Vowel(P) && Vowel(C))) return true;
  const bool match = Pair(P, C);
  if (len == 1) return match;
  const char A = Upper(text[len - 2]);
  if (Vowel(A)) return match;
  if (A == 'M' || A == 'N') return match && P != C;
  return C == 'S';
}

int compare_alphanum(const CVector* starts, const CVector* ends, int n, std::string* text, const char* format) {
  text->clear();
  if (n <= 0 || !starts || !ends) return 0;
  if (n > 256) n = 256;
  if (!alphanumrecg) RecgComputeTemplates();
  const std::vector<std::pair<int, int>> symbols = RecgSymbols(starts, ends, n);
  for (size_t s = 0; s < symbols.size(); ++s) {
    const int a = symbols[s].first, count = symbols[s].second - a;
    CVector o1, o2;
    Orientation2D(starts + a, ends + a, count, &o1, &o2);
    int16_t signature[RECG_BINS];
    processrecg(signature, starts + a, ends + a, count, NBRECG, 1);
    int g, q, x, t;
    processpatternGrossomodo(starts + a, ends + a, count, &g, &q, &x, &t);
    int best = 100000, chosen = -1;
    for (int idx = 0; idx < RECG_TEMPLATES; ++idx) {
      const int j = idx % RECG_CHARACTERS;
      if (g != grossomodo_recg[idx] || (q != inter_recg[idx] && x != inter_recg2[idx])) continue;
      if (t - inter_recg3[idx] > 1 || inter_recg3[idx] - t > 1 || !Allowed(format, j)) continue;
      if (s > 0 && !proba_nominal(text->c_str(), RECG_ALPHABET[j])) continue;
      const float score = evalueAN(signature, idx);
      if (!(score < (float)best)) continue;
      if (!(Dot(o1, recgorientation[idx][0]) > 0.666f && Dot(o2, recgorientation[idx][1]) > 0.666f)) continue;
      best = (int)score;
      chosen = j;
    }
    *text += chosen >= 0 ? RECG_ALPHABET[chosen] : 'A';
  }
  return (unsigned char)text->back();
}

int script_recg_compare_alphanum(Variable* args) { return Recognise(args, "AZ", "patternCompareAlphaNum"); }

int script_recg_compare_alphanum_format(Variable* args) {
  return Recognise(args, ArgText(args, 2), "patternCompareFormattedAlphaNum");
}

int script_recg_compare_alphanum_delsymbol(Variable* args) {
  std::vector<std::pair<int, int>> symbols;
  int result;
  if (!Split(ArgInt(args, 0), "patternDeleteLastSymbol", &symbols, &result)) return result;
  return symbols.size() > 1 ? symbols.back().first : 0;
}

int script_recg_alphanum_single_start(Variable* args) {
  return SymbolBound(args, "patternAlphaNumSingleStart", false);
}

int script_recg_alphanum_single_end(Variable* args) { return SymbolBound(args, "patternAlphaNumSingleEnd", true); }

int script_recg_alphanum_proba(Variable* args) {
  proba_nominal_active = ArgInt(args, 0) != 0;
  return 0;
}
