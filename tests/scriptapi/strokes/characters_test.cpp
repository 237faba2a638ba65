// Character recognition: the template data against the table and rows they
// must keep, the symbol splitter, the letter-sequence filter, the templates'
// own features, the recognised texts and symbol bounds, and the refusals.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>

#include <string>
#include <utility>
#include <vector>

#include "recognition_fixture.h"
#include "script_args.h"
#include "scriptapi/builtin.h"
#include "scriptapi/strokes/rough.h"

namespace {

using recg_test::Chain;
using recg_test::Recognition;
using recg_test::Stroke;
using Symbols = std::vector<std::pair<int, int>>;

int Index(char c) { return (int)(strchr(RECG_ALPHABET, c) - RECG_ALPHABET); }

// Template (set u, character c) as a stroke, scaled and moved.
Stroke Template(int u, char c, float scale = 1, float dx = 0, float dy = 0) {
  const int idx = RECG_CHARACTERS * u + Index(c), first = RecgTemplateFirst(idx);
  Stroke s;
  for (int i = 0; i < len_alphanum[u][Index(c)]; ++i) {
    const float* r = data_alphanum[first + i];
    s.Add(r[0] * scale + dx, r[1] * scale + dy, r[2] * scale + dx, r[3] * scale + dy);
  }
  return s;
}

Stroke Joined(const Stroke& a, const Stroke& b) {
  Stroke s = a;
  s.starts.insert(s.starts.end(), b.starts.begin(), b.starts.end());
  s.ends.insert(s.ends.end(), b.ends.begin(), b.ends.end());
  return s;
}

class Characters : public Recognition {
 protected:
  void SetUp() override {
    Recognition::SetUp();
    NBRECG = 100;  // a tenth of the work per template
    proba_nominal_active = true;
  }
  void Register() {
    ScriptArgs args;
    args.S("st").S("en");
    ASSERT_EQ(script_recg_register(args), 0);
  }
  // The recognised text and the result, with a text record of capacity bytes.
  std::pair<std::string, int> Read(int nb, const char* format = nullptr, int capacity = 64) {
    ScriptArgs args;
    args.I(nb).S("previous", capacity);
    if (format) args.S(format);
    const int r = format ? script_recg_compare_alphanum_format(args) : script_recg_compare_alphanum(args);
    return {args.Text(1), r};
  }
  int Call2(int (*fn)(Variable*), int a, int b) {
    ScriptArgs args;
    args.I(a).I(b);
    return fn(args);
  }
};

TEST(CharacterTemplates, TheDataKeepsTheTablesCountsAndRows) {
  int total = 0;
  for (int u = 0; u < RECG_SETS; ++u)
    for (int j = 0; j < RECG_CHARACTERS; ++j) {
      EXPECT_GE(len_alphanum[u][j], 1);
      EXPECT_LE(len_alphanum[u][j], 32);
      total += len_alphanum[u][j];
    }
  EXPECT_EQ(total, RECG_TEMPLATE_SEGMENTS);
  EXPECT_EQ(RecgTemplateFirst(RECG_TEMPLATES), 11069);
  const std::pair<char, int> row0[] = {{'A', 15}, {'B', 17}, {'C', 11}, {'D', 17}, {'E', 14},
                                       {',', 2},  {'.', 1},  {';', 4},  {':', 2}};
  for (const auto& r : row0) EXPECT_EQ(len_alphanum[0][Index(r.first)], r.second) << r.first;
  for (const float* r = data_alphanum[0]; r < data_alphanum[0] + 4 * RECG_TEMPLATE_SEGMENTS; ++r) {
    ASSERT_GE(*r, 0.0f);
    ASSERT_LE(*r, 1.0f);
  }
  // The first A starts at (0, 1) and reaches its apex at (0.352, 0).
  const Stroke a = Template(0, 'A');
  EXPECT_EQ(a.starts[0].x, 0.0f);
  EXPECT_EQ(a.starts[0].y, 1.0f);
  bool apex = false;
  for (const CVector& p : a.ends) apex = apex || (p.x == 0.352f && p.y == 0.0f);
  EXPECT_TRUE(apex);
  EXPECT_EQ(strlen(RECG_ALPHABET), 73u);
}

TEST(CharacterTemplates, TheDigitShapesKeepTheTable) {
  const int labels[72] = {1, 1, 1, 1, 1, 6, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6,
                          6, 7, 5, 7, 7, 7, 8, 8, 8, 9, 9, 9, 9, 0, 0, 2, 1, 7, 5, 9, 5, 5, 1, 6,
                          6, 6, 7, 6, 9, 9, 6, 2, 2, 9, 9, 6, 2, 6, 7, 9, 4, 9, 2, 6, 7, 7, 7, 7};
  const int counts[72] = {8,  6,  7,  7,  3,  8,  10, 10, 12, 11, 12, 13, 11, 10, 11, 16, 10, 13,
                          14, 13, 10, 10, 13, 12, 12, 10, 11, 12, 10, 11, 15, 16, 17, 12, 14, 11,
                          10, 11, 10, 10, 9,  8,  7,  14, 9,  9,  7,  10, 10, 8,  10, 8,  9,  7,
                          10, 8,  7,  9,  9,  9,  9,  8,  7,  9,  12, 13, 10, 10, 13, 14, 14, 13};
  for (int k = 0; k < 72; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(RECG_DIGIT_SHAPES[k].label, labels[k]);
    EXPECT_EQ(RECG_DIGIT_SHAPES[k].count, counts[k]);
    EXPECT_GE(RECG_DIGIT_SHAPES[k].rows, counts[k]);
  }
  EXPECT_EQ(RECG_DIGIT_SHAPES[5].rows, 13);
  const float one[3][4] = {{0, 0, 0.465f, 0.407f}, {0.465f, 0.407f, 1, 0.711f}, {1, 0.711f, 1, 1}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(RECG_DIGIT_SHAPES[4].segments[i][k], one[i][k]);
  const RecgDigit& zero = RECG_DIGIT_SHAPES[37];
  EXPECT_EQ(zero.segments[0][0], 0.5f);
  EXPECT_EQ(zero.segments[0][1], 0.0f);
  EXPECT_NEAR(zero.segments[10][2], 0.429f, 1e-6f);
  EXPECT_NEAR(zero.segments[10][3], 0.039f, 1e-6f);
}

TEST(CharacterSymbols, PenLiftsThatDoNotOverlapHorizontallyStartSymbols) {
  const struct {
    const char* name;
    Stroke s;
    Symbols symbols;
  } rows[] = {
      {"one segment", Chain({0, 0, 50, 50}), {{0, 1}}},
      {"two segments far apart: no break before segment 2", Stroke().Add(0, 0, 0, 50).Add(500, 0, 500, 50),
       {{0, 2}}},
      {"an i: the dot 8 units right", Stroke().Add(0, 20, 0, 60).Add(0, 60, 0, 61).Add(8, 0, 9, 1),
       {{0, 3}}},
      {"a dot 11 units right", Stroke().Add(0, 20, 0, 60).Add(0, 60, 0, 61).Add(11, 0, 12, 1), {{0, 2}, {2, 3}}},
      {"two letters", Joined(Chain({0, 0, 10, 50, 20, 0}), Chain({100, 0, 110, 50, 120, 0})), {{0, 2}, {2, 4}}},
      {"three letters", Joined(Joined(Chain({0, 0, 10, 50, 20, 0}), Chain({40, 0, 50, 50, 60, 0})),
                               Chain({80, 0, 90, 50, 100, 0})),
       {{0, 2}, {2, 4}, {4, 6}}},
      {"no segment", Stroke(), {{0, 0}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(RecgSymbols(r.s.starts.data(), r.s.ends.data(), r.s.n()), r.symbols);
  }
}

TEST(CharacterFilter, LettersFollowTheTextByThePairsAndClasses) {
  const bool kept = proba_nominal_active;
  proba_nominal_active = true;
  const struct {
    const char* text;
    char c;
    bool ok;
  } rows[] = {
      {"B", 'L', true},  {"B", 'C', false}, {"B", 'l', true},  {"b", 'R', true},  {"AB", 'R', true},
      {"NB", 'B', false}, {"AB", 'B', true}, {"MB", 'L', true}, {"XB", 'S', true}, {"XB", 'R', false},
      {"XB", 'L', false}, {"XB", 'A', true}, {"B", 'A', true},  {"A", 'B', true},  {"A", 'E', true},
      {"B", '7', true},  {"7", 'X', true},  {"B", '+', false}, {"+", 'B', false}, {"QQ", 's', true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.text) + " then " + r.c);
    EXPECT_EQ(proba_nominal(r.text, r.c), r.ok);
  }
  // After XB only S among the consonants.
  for (const char* c = "BCDFGHJKLMNPQRSTVWXZ"; *c; ++c) EXPECT_EQ(proba_nominal("XB", *c), *c == 'S') << *c;
  proba_nominal_active = false;
  EXPECT_TRUE(proba_nominal("XB", 'R'));
  proba_nominal_active = kept;
}

// Each template's own stroke has its codes and axes and scores 0 against its slot.
TEST_F(Characters, EachTemplatePassesItsOwnFiltersAndScoresZero) {
  RecgComputeTemplates();
  ASSERT_TRUE(alphanumrecg);
  for (int idx = 0; idx < RECG_TEMPLATES; ++idx) {
    const Stroke s = Template(idx / RECG_CHARACTERS, RECG_ALPHABET[idx % RECG_CHARACTERS]);
    int g, q, x, t;
    processpatternGrossomodo(s.starts.data(), s.ends.data(), s.n(), &g, &q, &x, &t);
    CVector o1, o2;
    Orientation2D(s.starts.data(), s.ends.data(), s.n(), &o1, &o2);
    int16_t signature[RECG_BINS];
    processrecg(signature, s.starts.data(), s.ends.data(), s.n(), NBRECG, 1);
    SCOPED_TRACE(idx);
    EXPECT_EQ(g, grossomodo_recg[idx]);
    EXPECT_EQ(q, inter_recg[idx]);
    EXPECT_EQ(x, inter_recg2[idx]);
    EXPECT_EQ(t, inter_recg3[idx]);
    EXPECT_GT(o1.x * recgorientation[idx][0].x + o1.y * recgorientation[idx][0].y + o1.z * recgorientation[idx][0].z,
              0.666f);
    EXPECT_GT(o2.x * recgorientation[idx][1].x + o2.y * recgorientation[idx][1].y + o2.z * recgorientation[idx][1].z,
              0.666f);
    EXPECT_EQ(evalueAN(signature, idx), 0.0f);
  }
}

// The templates of set 0 drawn at pixel size are read back as their own
// characters with every character allowed and the filter off, but for the
// small letters and the digit drawn like a capital, which the earlier capital
// wins.
TEST_F(Characters, TheFirstSetReadsBackAsItsCharacters) {
  Register();
  proba_nominal_active = false;
  int read = 0;
  std::string misses;
  for (int j = 0; j < RECG_CHARACTERS; ++j) {
    const Stroke s = Template(0, RECG_ALPHABET[j], 100, 20, 30);
    Put(s);
    const auto r = Read(s.n(), "full");
    const char c = RECG_ALPHABET[j];
    const char expected = c == 'x' ? 'X' : c == 'z' ? 'Z' : c == '0' ? 'O' : c;
    if (r.first == std::string(1, expected)) ++read;
    else misses += std::string(1, RECG_ALPHABET[j]) + "->" + r.first + " ";
  }
  EXPECT_EQ(read, RECG_CHARACTERS) << misses;
}

// One character a symbol and a zero, rebuilt from the start each call, within
// the text's capacity; the result is the last symbol's character.
TEST_F(Characters, TheTextHasOneCharacterASymbol) {
  Register();
  proba_nominal_active = false;
  const Stroke l = Template(0, 'L', 100), t = Template(0, 'T', 100, 300), o = Template(0, 'O', 100, 600);
  const Stroke all = Joined(Joined(l, t), o);
  Put(all);
  auto r = Read(all.n(), "full");
  EXPECT_EQ(r.first, "LTO");
  EXPECT_EQ(r.second, 'O');
  r = Read(all.n(), "full", 3);
  EXPECT_EQ(r.first, "LT");
  EXPECT_EQ(r.second, 'O');
  r = Read(l.n(), "full");
  EXPECT_EQ(r.first, "L");
  // A format that allows nothing reads every symbol as A.
  r = Read(all.n(), "az");
  EXPECT_EQ(r.first, "AAA");
  EXPECT_EQ(r.second, 'A');
  // Small letters read as capitals only.
  const Stroke small = Joined(Template(0, 'o', 100), Template(0, 'e', 100, 300));
  Put(small);
  r = Read(small.n());
  ASSERT_EQ(r.first.size(), 2u);
  for (char c : r.first) EXPECT_TRUE(c >= 'A' && c <= 'Z') << r.first;
  // A literal text is refused.
  Variable lit[2] = {};
  lit[0].ival = small.n();
  lit[1].text = const_cast<char*>("literal");
  lit[1].literal = 1;
  EXPECT_EQ(script_recg_compare_alphanum(lit), -1);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, kScriptPointerInvalid);
}

// The format's candidates: a digit drawn reads as itself with digits allowed.
TEST_F(Characters, FormatsChooseTheCandidates) {
  Register();
  proba_nominal_active = false;
  const Stroke seven = Template(0, '7', 100);
  Put(seven);
  EXPECT_EQ(Read(seven.n(), "AZ09").first, "7");
  EXPECT_EQ(Read(seven.n(), "AZaz09").first, "7");
  EXPECT_NE(Read(seven.n(), "AZaz").first, "7");
  EXPECT_NE(Read(seven.n(), "AZ").first, "7");
}

TEST_F(Characters, SymbolBoundsAndTheLastSymbol) {
  Register();
  const Stroke one = Template(0, 'L', 100), two = Joined(one, Template(0, 'T', 100, 300));
  Put(two);
  ScriptArgs del1, del2;
  del1.I(one.n());
  del2.I(two.n());
  EXPECT_EQ(script_recg_compare_alphanum_delsymbol(del1), 0);
  EXPECT_EQ(script_recg_compare_alphanum_delsymbol(del2), one.n());
  EXPECT_EQ(Call2(script_recg_alphanum_single_start, two.n(), 0), 0);
  EXPECT_EQ(Call2(script_recg_alphanum_single_end, two.n(), 0), one.n());
  EXPECT_EQ(Call2(script_recg_alphanum_single_start, two.n(), 1), one.n());
  EXPECT_EQ(Call2(script_recg_alphanum_single_end, two.n(), 1), two.n());
  for (int key : {-1, 2, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(key);
    Clear();
    Register();
    EXPECT_EQ(Call2(script_recg_alphanum_single_start, two.n(), key), -1);
    ASSERT_NE(SCRIPT_RUNTIME_ERROR, nullptr);
    EXPECT_EQ(strncmp(SCRIPT_RUNTIME_ERROR, "Overbounds", 10), 0);
    EXPECT_EQ(Call2(script_recg_alphanum_single_end, two.n(), key), -1);
  }
  // No segment: one empty symbol.
  EXPECT_EQ(Call2(script_recg_alphanum_single_start, 0, 0), 0);
  EXPECT_EQ(Call2(script_recg_alphanum_single_end, 0, 0), 0);
}

// Before registration and for nb of 0 or less: an empty text and 0; counts past
// 256 or the arrays refused with the text kept.
TEST_F(Characters, UnregisteredAndEmptyStrokesReadNothing) {
  Put(Template(0, 'L', 100));
  auto r = Read(3);
  EXPECT_EQ(r, std::make_pair(std::string(), 0));
  EXPECT_EQ(Call2(script_recg_alphanum_single_start, 3, 0), 0);
  EXPECT_FALSE(alphanumrecg);  // nothing computed
  Register();
  for (int nb : {0, -1, INT_MIN}) EXPECT_EQ(Read(nb), std::make_pair(std::string(), 0)) << nb;
  for (int nb : {257, INT_MAX, 200}) {
    SCOPED_TRACE(nb);
    Clear();
    Register();
    if (nb == 200) globals[1].size = 12 * 199;
    EXPECT_EQ(Read(nb), std::make_pair(std::string("previous"), -1));
    ASSERT_NE(SCRIPT_RUNTIME_ERROR, nullptr);
    EXPECT_EQ(strncmp(SCRIPT_RUNTIME_ERROR, "Overbounds", 10), 0);
    globals[1].size = 12 * kRoom;
  }
}

// A new probe count marks the templates for rebuilding; the next recognition
// computes all 949 with it.
TEST_F(Characters, APatternSettingRebuildsTheTemplates) {
  RecgComputeTemplates();
  for (int idx : {0, 500, 948}) recgshapes[idx][0] = -7, grossomodo_recg[idx] = -7;
  ScriptArgs setting;
  setting.I(60);
  ASSERT_EQ(script_recg_setting(setting), 0);
  EXPECT_FALSE(alphanumrecg);
  Register();
  Put(Template(0, 'L', 100));
  Read(3);
  EXPECT_TRUE(alphanumrecg);
  for (int idx : {0, 500, 948}) {
    SCOPED_TRACE(idx);
    EXPECT_NE(grossomodo_recg[idx], -7);
    int total = 0;
    for (int k = 0; k < RECG_BINS; ++k) total += recgshapes[idx][k];
    EXPECT_LE(total, 11 * 60);
    EXPECT_GT(total, 11 * 60 - 20);
  }
  // So do the built-in digits, which take slots 0 to 71.
  EXPECT_EQ(script_recg_setnumbers(nullptr), 72);
  EXPECT_FALSE(alphanumrecg);
}

TEST_F(Characters, TheFilterSwitch) {
  ScriptArgs off, on;
  off.I(0);
  on.I(INT_MIN);
  EXPECT_EQ(script_recg_alphanum_proba(off), 0);
  EXPECT_FALSE(proba_nominal_active);
  EXPECT_EQ(script_recg_alphanum_proba(on), 0);
  EXPECT_TRUE(proba_nominal_active);
}

}  // namespace

namespace {

// Every recognition built-in with each int at INT_MIN, -1, 0, 256 and INT_MAX and
// its text literal, of no size or of one byte: its refusal or its result, texts
// never written past their size, the state's counts in range.
TEST_F(Characters, EveryBuiltInTakesTheExtremes) {
  const struct {
    const char* name;
    int (*fn)(Variable*);
    int ints;     // int arguments first
    int text;     // index of the text written, or -1
  } rows[] = {
      {"patternCalculate", script_recg_calculate, 2, -1},
      {"patternCompare", script_recg_compare, 2, -1},
      {"patternHasIntersections", script_recg_has_intersect, 1, -1},
      {"patternGet", script_recg_get, 1, 1},
      {"patternSetAffect", script_recg_setaffect, 2, -1},
      {"patternGetAffect", script_recg_getaffect, 1, -1},
      {"patternSaveShape", script_recg_save, 3, -1},
      {"patternSetting", script_recg_setting, 1, -1},
      {"patternCompareAlphaNum", script_recg_compare_alphanum, 1, 1},
      {"patternCompareFormattedAlphaNum", script_recg_compare_alphanum_format, 1, 1},
      {"patternDeleteLastSymbol", script_recg_compare_alphanum_delsymbol, 1, -1},
      {"patternAlphaNumSingleStart", script_recg_alphanum_single_start, 2, -1},
      {"patternAlphaNumSingleEnd", script_recg_alphanum_single_end, 2, -1},
      {"patternAlphaNumProba", script_recg_alphanum_proba, 1, -1},
  };
  const int values[] = {INT_MIN, -1, 0, 256, INT_MAX};
  Put(Template(0, 'L', 100));
  for (const auto& r : rows) {
    for (int v : values) {
      for (int form = 0; form < 3; ++form) {
        SCOPED_TRACE(std::string(r.name) + " " + std::to_string(v) + " form " + std::to_string(form));
        Clear();
        NBRECG = 20;
        Register();
        Variable args[4] = {};
        char text[2] = {'z', 'z'};
        for (int k = 0; k < r.ints; ++k) args[k].ival = v;
        if (r.text >= 0) {
          args[r.text].text = form == 0 ? const_cast<char*>("literal") : text;
          args[r.text].literal = form == 0;
          args[r.text].size = form == 1 ? 0 : 1;
          args[r.text + 1].text = const_cast<char*>("full");
        }
        const int result = r.fn(args);
        EXPECT_GE(result, -1);
        if (r.text >= 0) {
          // One byte takes the terminator only; no size, or a refusal, nothing.
          EXPECT_EQ(text[0], form == 2 && result != -1 ? 0 : 'z');
          EXPECT_EQ(text[1], 'z');
          EXPECT_EQ(result == -1, SCRIPT_RUNTIME_ERROR != nullptr);
        }
        EXPECT_GE(NBRECG, 1);
        EXPECT_LE(NBRECG, RECG_PROBES_MAX);
        EXPECT_GE(NB, 0);
        EXPECT_LE(NB, RECG_SEGMENTS);
      }
    }
  }
}

}  // namespace
