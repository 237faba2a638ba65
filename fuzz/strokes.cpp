// The recognition built-ins over strokes from the input: two vector arrays of
// up to 300 segments each (their counts chosen apart), coordinates of any
// value with NaN, infinities and huge values among them, registered by name;
// then a list of calls of every shape and character built-in with slots,
// counts, keys, labels, probe settings, formats and text capacities from the
// input. Checked against the built-ins' ranges: signatures of 11 x probes at
// most, scores and counts not negative unless refused, texts of alphabet
// characters within their capacity, symbol bounds within the stroke. The
// templates are made with 1 to 4 probes, each count's once for the run.
// Input: [probes byte][segment count pair][count deltas byte][coordinates...][calls...].
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "foundation/scriptfiles.h"
#include "recording_render.h"
#include "scratch_folder.h"
#include "script/execute.h"     // Required for: function_in_execution
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "scriptapi/strokes/characters.h"
#include "scriptapi/strokes/segments.h"
#include "scriptapi/strokes/shapes.h"

namespace {

struct Reader {
  const uint8_t* data;
  size_t size, p = 0;
  uint8_t Byte() { return p < size ? data[p++] : 0; }
  bool More() const { return p < size; }
  int Int() {
    static const int kPlaces[] = {0, 1, -1, 2, 255, 256, 257, 300, 948, 949, 2047, 2048, INT_MIN, INT_MAX, 72, 3};
    const uint8_t b = Byte();
    return b < 16 ? kPlaces[b] : b - 16;
  }
  float Coordinate() {
    static const float kPlaces[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 0.0f};
    const uint8_t hi = Byte(), lo = Byte();
    if (hi >= 250) return kPlaces[hi - 250];
    return (float)(int16_t)(hi << 8 | lo) / 64.0f;
  }
};

const char* const kFormats[] = {"AZ", "AZ09", "AZaz", "AZaz09", "full", "", "az"};

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckText(const char* text, int capacity) {
  const size_t n = strnlen(text, (size_t)capacity);
  Check(n < (size_t)capacity);
  for (size_t i = 0; i < n; ++i) Check(strchr(RECG_ALPHABET, text[i]) != nullptr);
}

// Four argument records, the first three ints.
void Fill(std::vector<Variable>* rows, int a, int b, int c) {
  rows->assign(4, Variable());
  const int ints[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) (*rows)[(size_t)k].ival = ints[k];
  for (Variable& r : *rows) r.owns = 0;
}

// The templates of each probe count, computed once and put back at each input.
struct Templates {
  int16_t shapes[RECG_TEMPLATES][RECG_BINS];
  int codes[4][RECG_TEMPLATES];
  CVector axes[RECG_TEMPLATES][2];
};

void ReadyTemplates() {
  static Templates* kept[5] = {};
  int* tables[4] = {grossomodo_recg, inter_recg, inter_recg2, inter_recg3};
  Templates*& t = kept[NBRECG];
  if (!t) {
    RecgComputeTemplates();
    t = new Templates;
    memcpy(t->shapes, recgshapes, sizeof t->shapes);
    for (int k = 0; k < 4; ++k) memcpy(t->codes[k], tables[k], sizeof t->codes[k]);
    memcpy(static_cast<void*>(t->axes), static_cast<const void*>(recgorientation), sizeof t->axes);
  }
  memcpy(recgshapes, t->shapes, sizeof t->shapes);
  for (int k = 0; k < 4; ++k) memcpy(tables[k], t->codes[k], sizeof t->codes[k]);
  memcpy(static_cast<void*>(recgorientation), static_cast<const void*>(t->axes), sizeof t->axes);
  alphanumrecg = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzOpenRecordingRender();
  static const std::string folder = scratch::MakeFolder("velmora_fuzz_strokes_");
  if (!ScriptFilesOpen(folder.c_str(), nullptr)) __builtin_trap();
  Reader in{data, size};
  RecgReset();
  NBRECG = 1 + in.Byte() % 4;  // templates stay cheap to build
  ReadyTemplates();
  const int hi = in.Byte();
  const int n = (hi << 8 | in.Byte()) % 301;
  const uint8_t deltas = in.Byte();
  const int counts[2] = {n + (deltas & 3) - 1, n + (deltas >> 2 & 3) - 1};
  static float storage[2][3 * 304];
  Variable globals[3];
  const char* names[3] = {"st", "en", "flat"};
  for (int k = 0; k < 3; ++k) {
    globals[k].name = const_cast<char*>(names[k]);
    globals[k].owns = 0;
    globals[k].type = k < 2 ? VAR_STRUCT : VAR_FLOAT_ARRAY;
    globals[k].struct_type = k < 2 ? STRUCT_VECTOR : -1;
    globals[k].fdata = storage[k < 2 ? k : 0];
    globals[k].size = k < 2 ? 12 * (counts[k] > 0 ? counts[k] : 0) : 3;
  }
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 3 * 304; ++i) storage[k][i] = i < 3 * n ? (i % 3 == 2 ? 0.0f : in.Coordinate()) : 0.0f;
  Fonction f;
  f.globals = globals;
  f.nglobals = 3;
  Fonction* kept = function_in_execution;
  function_in_execution = &f;

  std::vector<Variable> rows;
  char text[300];
  int calls = 0;
  while (in.More() && calls++ < 24) {
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
    const uint8_t op = in.Byte() % 18;
    const int a = in.Int(), b = in.Int();
    Fill(&rows, a, b, in.Int());
    Variable* v = rows.data();
    switch (op) {
      case 0: {
        v[0].text = const_cast<char*>(in.Byte() & 1 ? "st" : "flat");
        v[1].text = const_cast<char*>(in.Byte() & 1 ? "en" : "none");
        Check(script_recg_register(v) == 0);
        break;
      }
      case 1: {
        // A slot the call writes holds at most 11 x probes; unregistered, it keeps its marks.
        const bool slot = a >= 0 && a < RECG_SLOTS;
        if (slot)
          for (int k = 0; k < RECG_BINS; ++k) recgshapes[a][k] = -1;
        const int r = script_recg_calculate(v);
        Check(r == 0 || r == -1);
        if (r == 0 && slot && recgshapes[a][0] != -1) {
          int total = 0;
          for (int k = 0; k < RECG_BINS; ++k) Check(recgshapes[a][k] >= 0), total += recgshapes[a][k];
          Check(total <= 11 * NBRECG);
        }
        break;
      }
      case 2: Check(script_recg_compare(v) >= -1); break;
      case 3: {
        const int r = script_recg_has_intersect(v);
        Check(r == -1 || (r >= 0 && (long long)r * 2 <= (long long)a * a));
        break;
      }
      case 4: {
        const int capacity = 1 + in.Byte() % 40;
        memset(text, 'q', sizeof text);
        v[1].text = text;
        v[1].size = capacity;
        text[capacity - 1] = 0;
        const int r = script_recg_get(v);
        Check(r == 0 || r == -1);
        Check(strnlen(text, (size_t)capacity) < (size_t)capacity);
        break;
      }
      case 5: Check(script_recg_setaffect(v) >= -1); break;
      case 6: {
        const int r = script_recg_getaffect(v);
        Check(r >= -32768 && r <= 32767);
        break;
      }
      case 7: Check(script_recg_setnumbers(v) == RECG_DIGITS); break;
      case 8: {
        v[1].ival = a & 7;  // a few shape files
        const int r = script_recg_save(v);
        Check(r == 0 || r == -1);
        break;
      }
      case 9: {
        v[0].ival = a == INT_MIN || a == INT_MAX || a <= 0 || a > 2978 ? a : 1 + a % 4;
        const int r = script_recg_setting(v);
        Check(r == 0 || r == -1);
        Check(NBRECG >= 1 && NBRECG <= 4);
        break;
      }
      case 10:
        Check(script_recg_drawlines(v) == 0);
        DuzodClearLog();  // the recording log would grow with every draw
        break;
      case 11:
      case 12: {
        const int capacity = 1 + in.Byte() % 64;
        memset(text, 'q', sizeof text);
        text[capacity - 1] = 0;
        v[1].text = text;
        v[1].size = capacity;
        v[2].text = const_cast<char*>(kFormats[in.Byte() % 7]);
        const int r = op == 11 ? script_recg_compare_alphanum(v) : script_recg_compare_alphanum_format(v);
        Check(r == -1 || r == 0 || (r > 0 && strchr(RECG_ALPHABET, r) != nullptr));
        if (r >= 0) CheckText(text, capacity);
        break;
      }
      case 13: {
        const int r = script_recg_compare_alphanum_delsymbol(v);
        Check(r >= -1 && (r <= 0 || r < a));
        break;
      }
      case 14:
      case 15: {
        const int r = op == 14 ? script_recg_alphanum_single_start(v) : script_recg_alphanum_single_end(v);
        Check(r >= -1 && (r <= 0 || r <= a));
        break;
      }
      case 16: Check(script_recg_alphanum_proba(v) == 0); break;
      default: {
        // The shared operations on the raw arrays, past the working copy's room too.
        const int m = n < counts[0] ? n : counts[0];
        std::vector<CVector> s((size_t)(m > 0 ? m : 0)), e(s.size());
        for (size_t i = 0; i < s.size(); ++i) {
          s[i] = CVector{storage[0][3 * i], storage[0][3 * i + 1], 0};
          e[i] = CVector{storage[1][3 * i], storage[1][3 * i + 1], 0};
        }
        const std::vector<std::pair<int, int>> symbols = RecgSymbols(s.data(), e.data(), (int)s.size());
        for (const auto& y : symbols) Check(y.first >= 0 && y.first <= y.second && y.second <= (int)s.size());
        std::string t;
        compare_alphanum(s.data(), e.data(), (int)s.size(), &t, "full");
        Check(t.size() <= 256);
        break;
      }
    }
    Check(NB >= 0 && NB <= RECG_SEGMENTS);
  }
  function_in_execution = kept;
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  ScriptFilesClose();
  return 0;
}
