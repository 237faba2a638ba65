// Drawn-shape recognition: registration by name, the signature's invariances
// and known answers, scores, crossings, slots and labels, the built-in digits,
// the probe setting, the shape export's files, the tab part, and the refusals.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <sys/stat.h>

#include <string>

#include "foundation/scriptfiles.h"
#include "play_harness.h"
#include "recognition_fixture.h"
#include "script_args.h"
#include "scriptapi/builtin.h"
#include "temp_dir.h"

namespace {

using recg_test::Chain;
using recg_test::Recognition;
using recg_test::Stroke;

class Shapes : public Recognition {
 protected:
  int Register(const char* a = "st", const char* b = "en") {
    ScriptArgs args;
    args.S(a).S(b);
    return script_recg_register(args);
  }
  int Call2(int (*fn)(Variable*), int a, int b) {
    ScriptArgs args;
    args.I(a).I(b);
    return fn(args);
  }
  int Call1(int (*fn)(Variable*), int a) {
    ScriptArgs args;
    args.I(a);
    return fn(args);
  }
  std::string Get(int num) {
    ScriptArgs args;
    args.I(num).S("", 64);
    EXPECT_EQ(script_recg_get(args), 0);
    return args.Text(1);
  }
  std::vector<int> Bins(int slot) { return std::vector<int>(recgshapes[slot], recgshapes[slot] + RECG_BINS); }
  static std::vector<int> Signature(const Stroke& s, int probes, int aspect) {
    int16_t b[RECG_BINS];
    processrecg(b, s.starts.data(), s.ends.data(), s.n(), probes, aspect);
    return std::vector<int>(b, b + RECG_BINS);
  }
};

Stroke Zigzag() { return Chain({0, 0, 0.5f, 1, 1, 0, 1.5f, 1, 2, 0.25f}); }

Stroke Moved(const Stroke& s, float sx, float sy, float dx, float dy) {
  Stroke out;
  for (int i = 0; i < s.n(); ++i)
    out.Add(s.starts[i].x * sx + dx, s.starts[i].y * sy + dy, s.ends[i].x * sx + dx, s.ends[i].y * sy + dy);
  return out;
}

int Sum(const std::vector<int>& b) {
  int t = 0;
  for (int v : b) t += v;
  return t;
}

TEST_F(Shapes, AStrokeScoresZeroAgainstItsOwnSlotAndTwoCallsAgree) {
  Put(Zigzag());
  ASSERT_EQ(Register(), 0);
  ASSERT_EQ(Call2(script_recg_calculate, 10, 4), 0);
  const std::vector<int> first = Bins(10);
  EXPECT_EQ(Sum(first), 11 * 2000);  // no probe crosses a zigzag of four segments eight times
  EXPECT_GT(first[1] + first[2] + first[3] + first[4], 0);
  EXPECT_EQ(NB, 4);
  EXPECT_EQ(Call2(script_recg_compare, 10, 4), 0);
  ASSERT_EQ(Call2(script_recg_calculate, 11, 4), 0);
  EXPECT_EQ(Bins(11), first);
  // Another stroke scores above 0 against it.
  Put(Chain({0, 0, 1, 0, 1, 1}));
  EXPECT_GT(Call2(script_recg_compare, 10, 2), 0);
}

// Signatures of 64 probes against a numpy transcription of the probe rule
// (tests/fixtures/scriptapi/strokes/signature_answers.py).
TEST_F(Shapes, SignaturesMatchAnIndependentTranscription) {
  const struct {
    const char* name;
    int aspect;
    int bins[RECG_BINS];
  } rows[] = {
      {"zigzag", 0, {256, 208, 127, 65, 48, 0, 0, 0}}, {"zigzag", 1, {258, 203, 133, 64, 46, 0, 0, 0}},
      {"square", 0, {191, 297, 216, 0, 0, 0, 0, 0}},   {"square", 1, {191, 297, 216, 0, 0, 0, 0, 0}},
      {"cross", 0, {316, 153, 153, 82, 0, 0, 0, 0}},   {"cross", 1, {319, 147, 156, 82, 0, 0, 0, 0}},
  };
  const Stroke square = Chain({0, 0, 3, 0, 3, 3, 0, 3, 0, 0});
  const Stroke cross = Stroke().Add(0, 0, 4, 1).Add(0, 1, 4, 0).Add(2, -1, 2, 2);
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.name) + (r.aspect ? " aspect" : " stretch"));
    const std::string name = r.name;
    const Stroke& s = name == "zigzag" ? Zigzag() : name == "square" ? square : cross;
    EXPECT_EQ(Signature(s, 64, r.aspect), std::vector<int>(r.bins, r.bins + RECG_BINS));
  }
}

// The score: the squared bin differences over the new signature's total,
// weighted 3 2 1 4 8 16 32 1, times 1000; an empty new signature counts its
// total as 1.
TEST_F(Shapes, TheScoreWeightsTheBins) {
  const struct {
    int16_t a[RECG_BINS], b[RECG_BINS];
    float score;
  } rows[] = {
      {{10, 0, 0, 0, 0, 0, 0, 0}, {0, 10, 0, 0, 0, 0, 0, 0}, 5000},
      {{4, 4, 0, 0, 0, 0, 0, 0}, {0, 4, 4, 0, 0, 0, 0, 0}, 1000},
      {{0, 0, 0, 0, 0, 0, 8, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 32000},
      {{0, 0, 0, 0, 2, 0, 0, 2}, {0, 0, 0, 0, 0, 0, 0, 4}, 2000 + 250},
      {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 0}, 4000},
      {{7, 1, 2, 3, 4, 5, 6, 7}, {7, 1, 2, 3, 4, 5, 6, 7}, 0},
  };
  for (const auto& r : rows) {
    memcpy(recgshapes[2047], r.b, sizeof r.b);
    EXPECT_FLOAT_EQ(evalueAN(r.a, 2047), r.score);
  }
}

// Stretch mode forgets position and each axis's scale; the aspect mode the
// position and a uniform scale. Coordinates of few bits keep the sums exact.
TEST_F(Shapes, TheSignatureForgetsPositionAndScale) {
  const Stroke s = Zigzag();
  const struct {
    const char* name;
    float sx, sy, dx, dy;
    int aspect;
  } rows[] = {
      {"moved", 1, 1, 16, -8, 0}, {"scaled", 4, 4, 0, 0, 0}, {"stretched", 8, 0.5f, 2, 2, 0},
      {"aspect, moved", 1, 1, -32, 64, 1}, {"aspect, scaled", 0.25f, 0.25f, 1, 1, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Signature(Moved(s, r.sx, r.sy, r.dx, r.dy), 500, r.aspect), Signature(s, 500, r.aspect));
  }
  // A stretch changes the aspect-keeping signature.
  EXPECT_NE(Signature(Moved(s, 1, 4, 0, 0), 500, 1), Signature(s, 500, 1));
}

// The empty stroke: 11 x probes in bin 0, whatever the probe count.
TEST_F(Shapes, TheEmptyStrokeFillsBinZero) {
  Put(Zigzag());
  ASSERT_EQ(Register(), 0);
  ASSERT_EQ(Call2(script_recg_calculate, 3, 0), 0);
  EXPECT_EQ(Get(3), "22000 0 0 0 0");
  EXPECT_EQ(NB, 0);
  ASSERT_EQ(Call2(script_recg_calculate, 3, -5), 0);
  EXPECT_EQ(Get(3), "22000 0 0 0 0");
  ASSERT_EQ(Call1(script_recg_setting, 2978), 0);
  ASSERT_EQ(Call2(script_recg_calculate, 3, 0), 0);
  EXPECT_EQ(Get(3), "32758 0 0 0 0");  // the largest count still fits a 16-bit bin
}

// A segment drawn twice is crossed twice at one point, which counts once; moved
// by more than 1/150 it counts twice.
TEST_F(Shapes, CrossingsCloserThanOneHundredFiftiethCountOnce) {
  Stroke one = Chain({0, 0, 1, 1});
  Stroke twice = one;
  twice.Add(0, 0, 1, 1);
  Stroke apart = one;
  apart.Add(0.05f, 0, 1, 0.95f);
  Stroke apart_box = one;  // the same extents as apart, one segment
  apart_box.Add(0, 0, 0, 0);
  EXPECT_EQ(Signature(twice, 300, 0), Signature(one, 300, 0));
  const std::vector<int> b = Signature(apart, 300, 0);
  EXPECT_GT(b[2], 0);
  EXPECT_EQ(Signature(one, 300, 0)[2], 0);
}

// An extent of 0 counts as 1: a horizontal segment in stretch mode and a point
// in both modes give finite working copies and a signature of 11 x probes.
TEST_F(Shapes, AnExtentOfZeroCountsAsOne) {
  const struct {
    const char* name;
    Stroke s;
    int aspect;
    float y;  // the working copy's y of the first start
  } rows[] = {
      {"horizontal, stretch", Chain({2, 5, 6, 5}), 0, 0},
      {"point, stretch", Chain({3, 3, 3, 3}), 0, 0},
      {"point, aspect", Chain({3, 3, 3, 3}), 1, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::vector<int> b = Signature(r.s, 100, r.aspect);
    EXPECT_EQ(Sum(b), 1100);
    EXPECT_EQ(RecgLines[0][0].y, r.y);
    EXPECT_TRUE(std::isfinite(RecgLines[0][1].x));
    EXPECT_TRUE(std::isfinite(RecgLines[0][1].y));
  }
}

TEST_F(Shapes, PatternHasIntersectionsCountsProperCrossings) {
  const struct {
    const char* name;
    Stroke s;
    int count;
  } rows[] = {
      {"an X", Stroke().Add(0, 0, 10, 10).Add(0, 10, 10, 0), 1},
      {"consecutive segments", Chain({0, 0, 10, 0, 10, 10, 0, 10}), 0},
      {"a touching end", Stroke().Add(0, 0, 10, 0).Add(5, 0, 5, 10), 0},
      {"a closed bow", Chain({0, 0, 10, 10, 10, 0, 0, 10}), 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Put(r.s);
    ASSERT_EQ(Register(), 0);
    EXPECT_EQ(Call1(script_recg_has_intersect, r.s.n()), r.count);
  }
}

TEST_F(Shapes, LabelsKeepTheirLowSixteenBits) {
  const struct {
    int val, read;
  } rows[] = {{65537, 1}, {40000, -25536}, {-1, -1}, {INT_MIN, 0}, {INT_MAX, -1}, {32767, 32767}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.val);
    ASSERT_EQ(Call2(script_recg_setaffect, 2047, r.val), 0);
    EXPECT_EQ(Call1(script_recg_getaffect, 2047), r.read);
  }
}

// patternGet: bins 0 to 4 only, within the text's capacity; a literal is refused.
TEST_F(Shapes, PatternGetWritesFiveNumbersWithinTheText) {
  for (int k = 0; k < RECG_BINS; ++k) recgshapes[7][k] = (int16_t)(100 * (k + 1));
  EXPECT_EQ(Get(7), "100 200 300 400 500");
  ScriptArgs small;
  small.I(7).S("zzzzzzzzzz", 8);
  EXPECT_EQ(script_recg_get(small), 0);
  EXPECT_EQ(small.Text(1), "100 200");
  Variable lit[2] = {};
  lit[0].ival = 7;
  lit[1].text = const_cast<char*>("literal");
  lit[1].literal = 1;
  EXPECT_EQ(script_recg_get(lit), -1);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, kScriptPointerInvalid);
}

// The digits of the table, slot by slot; slots from 72 kept; the templates to
// be rebuilt.
TEST_F(Shapes, PatternSetNumbersLoadsTheDigitTable) {
  const int labels[72] = {1, 1, 1, 1, 1, 6, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6,
                          6, 7, 5, 7, 7, 7, 8, 8, 8, 9, 9, 9, 9, 0, 0, 2, 1, 7, 5, 9, 5, 5, 1, 6,
                          6, 6, 7, 6, 9, 9, 6, 2, 2, 9, 9, 6, 2, 6, 7, 9, 4, 9, 2, 6, 7, 7, 7, 7};
  ASSERT_EQ(Call1(script_recg_setting, 200), 0);
  recgshapes[72][0] = 77;
  recgaffect[72] = 78;
  alphanumrecg = true;
  EXPECT_EQ(script_recg_setnumbers(nullptr), 72);
  EXPECT_FALSE(alphanumrecg);
  for (int k = 0; k < 72; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(recgaffect[k], labels[k]);
    EXPECT_EQ(Sum(Bins(k)), 11 * 200);  // no digit crosses a probe eight times
  }
  EXPECT_EQ(recgshapes[72][0], 77);
  EXPECT_EQ(recgaffect[72], 78);
  // Slot 4's three segments, as a registered stroke of the same points, score 0 against it.
  Put(Stroke().Add(0, 0, 0.465f, 0.407f).Add(0.465f, 0.407f, 1, 0.711f).Add(1, 0.711f, 1, 1));
  ASSERT_EQ(Register(), 0);
  EXPECT_EQ(Call2(script_recg_compare, 4, 3), 0);
}

TEST_F(Shapes, PatternSettingTakesOneTo2978) {
  const struct {
    int val, result, nbrecg;
  } rows[] = {{0, -1, 2000}, {-1, -1, 2000}, {INT_MIN, -1, 2000}, {2979, -1, 2000}, {INT_MAX, -1, 2000},
              {1, 0, 1},     {2978, 0, 2978}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.val);
    Clear();
    alphanumrecg = true;
    EXPECT_EQ(Call1(script_recg_setting, r.val), r.result);
    EXPECT_EQ(NBRECG, r.nbrecg);
    EXPECT_EQ(alphanumrecg, r.result != 0);
    if (r.result) {
      EXPECT_NE(SCRIPT_RUNTIME_ERROR, nullptr);
    }
  }
}

// Names found again at each call: locals before globals; a name that finds no
// vector array keeps the last one; a name that no longer finds one makes every
// stroke operation give 0.
TEST_F(Shapes, RegisteredNamesAreFoundAgainAtEachCall) {
  Put(Chain({0, 0, 10, 10}));
  ASSERT_EQ(Register(), 0);
  EXPECT_EQ(Register("nothing", "flat"), 0);  // no vector array: the names stay
  Put(Stroke().Add(0, 0, 10, 10).Add(0, 10, 10, 0));
  EXPECT_EQ(Call1(script_recg_has_intersect, 2), 1);
  // Locals of the same names come first.
  locals[0].name = const_cast<char*>("st");
  locals[1].name = const_cast<char*>("en");
  f.nvars = 2;
  Put(Stroke().Add(0, 0, 10, 0).Add(0, 5, 10, 5), 3);
  EXPECT_EQ(Call1(script_recg_has_intersect, 2), 0);
  // The variables are gone: unregistered.
  f.nvars = 0;
  f.nglobals = 0;
  ASSERT_EQ(Call1(script_recg_setting, 50), 0);
  recgshapes[5][0] = 9;
  EXPECT_EQ(Call2(script_recg_calculate, 5, 1), 0);
  EXPECT_EQ(recgshapes[5][0], 9);
  EXPECT_EQ(Call2(script_recg_compare, 5, 1), 0);
  EXPECT_EQ(Call1(script_recg_has_intersect, 2), 0);
  ScriptArgs save;
  save.I(1).I(1).I(1);
  EXPECT_EQ(script_recg_save(save), 0);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
}

TEST_F(Shapes, NothingIsRegisteredAtStart) {
  Put(Chain({0, 0, 10, 10}));
  recgshapes[0][0] = 3;
  EXPECT_EQ(Call2(script_recg_calculate, 0, 1), 0);
  EXPECT_EQ(recgshapes[0][0], 3);
  EXPECT_EQ(Call1(script_recg_has_intersect, 1), 0);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
}

// Counts above 256 or the arrays, slots outside 0 to 2047: Overbounds, -1 and
// nothing changed.
TEST_F(Shapes, CountsAndSlotsOutsideTheirRangesAreRefused) {
  Put(Chain({0, 0, 10, 10, 20, 0}), 0, 280);
  globals[1].size = 12 * 270;
  ASSERT_EQ(Register(), 0);
  ASSERT_EQ(Call1(script_recg_setting, 20), 0);
  const struct {
    const char* name;
    int num, nb;
  } rows[] = {
      {"257 segments", 1, 257}, {"INT_MAX segments", 1, INT_MAX}, {"slot -1", -1, 2}, {"slot 2048", 2048, 2},
      {"slot INT_MIN", INT_MIN, 2}, {"slot INT_MAX", INT_MAX, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    for (auto fn : {script_recg_calculate, script_recg_compare}) {
      Clear();
      ASSERT_EQ(Register(), 0);
      recgshapes[1][0] = 5;
      NB = 17;
      EXPECT_EQ(Call2(fn, r.num, r.nb), -1);
      EXPECT_NE(SCRIPT_RUNTIME_ERROR, nullptr);
      EXPECT_EQ(strncmp(SCRIPT_RUNTIME_ERROR, "Overbounds", 10), 0) << SCRIPT_RUNTIME_ERROR;
      EXPECT_EQ(recgshapes[1][0], 5);
      EXPECT_EQ(NB, 17);
    }
  }
  // Within 256 but past the shorter array.
  Clear();
  Put(Chain({0, 0, 10, 10, 20, 0}), 0, 3);
  globals[1].size = 12 * 2;
  ASSERT_EQ(Register(), 0);
  EXPECT_EQ(Call1(script_recg_has_intersect, 3), -1);
  EXPECT_EQ(Call1(script_recg_has_intersect, 2), 0);
  for (int n : {-1, 2048, INT_MIN}) {
    EXPECT_EQ(Call2(script_recg_setaffect, n, 4), -1);
    EXPECT_EQ(Call1(script_recg_getaffect, n), 0);
    ScriptArgs get;
    get.I(n).S("keep", 64);
    EXPECT_EQ(script_recg_get(get), -1);
    EXPECT_EQ(get.Text(1), "keep");
  }
}

// NaN and infinite coordinates give a signature of 11 x probes and no crash.
TEST_F(Shapes, NonFiniteCoordinatesStayWithinTheBins) {
  const float bad[] = {NAN, INFINITY, -INFINITY};
  for (float v : bad) {
    SCOPED_TRACE(v);
    Stroke s = Chain({0, 0, 10, 10, v, 5, 0, v});
    const std::vector<int> b = Signature(s, 100, 0);
    EXPECT_LE(Sum(b), 1100);
    for (int k : b) EXPECT_GE(k, 0);
    EXPECT_LE(Sum(Signature(s, 100, 1)), 1100);
  }
}

class ShapeFiles : public Shapes {
 protected:
  TempDir dir;
  void SetUp() override {
    Shapes::SetUp();
    ASSERT_TRUE(ScriptFilesOpen(dir.path.c_str(), nullptr));
  }
  void TearDown() override {
    ScriptFilesClose();
    Shapes::TearDown();
  }
  int Save(int nb, int num, int aff) {
    ScriptArgs args;
    args.I(nb).I(num).I(aff);
    return script_recg_save(args);
  }
};

// Two saves add two identical lines to each list and replace the shape file,
// in the export's formats; the coordinates normalised by the larger extent.
TEST_F(ShapeFiles, PatternSaveShapeWritesTheExportFormats) {
  Put(Stroke().Add(4, 2, 8, 4).Add(8, 4, 8, 6));
  ASSERT_EQ(Register(), 0);
  ASSERT_EQ(Save(2, 7, 3), 0);
  ASSERT_EQ(Save(2, 7, 3), 0);
  EXPECT_EQ(ReadText(dir.File("fileheader.h")), "\t\t#include \"numbs/file_7.h\"\n\t\t#include \"numbs/file_7.h\"\n");
  EXPECT_EQ(ReadText(dir.File("fileheaderproc.h")),
            "\t\tregisterkey(7,basedata_7,vects_7);\n\t\tregisterkey(7,basedata_7,vects_7);\n");
  const char* expected =
      "int basedata_7[2]={ 3, 2 };\n"
      "float vects_7[2][4]={\n"
      "{0.000,0.000,1.000,0.500},\n"
      "{1.000,0.500,1.000,1.000}\n"
      "};\n";
  EXPECT_EQ(ReadText(dir.File("file_7.h")), expected);
  // A shorter stroke replaces the file whole.
  ASSERT_EQ(Save(1, 7, -2), 0);
  EXPECT_EQ(ReadText(dir.File("file_7.h")), "int basedata_7[2]={ -2, 1 };\nfloat vects_7[1][4]={\n"
                                            "{0.000,0.000,1.000,0.500}\n};\n");
}

// A list file that cannot be written: -1, the other files as they were.
TEST_F(ShapeFiles, AShapeThatCannotBeWrittenWritesNothing) {
  Put(Stroke().Add(0, 0, 1, 1));
  ASSERT_EQ(Register(), 0);
  WriteBytes(dir.File("fileheader.h"), {'o', 'l', 'd', '\n'});
  ASSERT_EQ(mkdir(dir.File("fileheaderproc.h").c_str(), 0700), 0);
  EXPECT_EQ(Save(1, 9, 1), -1);
  EXPECT_EQ(ReadText(dir.File("fileheader.h")), "old\n");
  struct stat st;
  EXPECT_NE(stat(dir.File("file_9.h").c_str(), &st), 0);
  // The shape file itself refused: the lists stay as they were too.
  ASSERT_EQ(rmdir(dir.File("fileheaderproc.h").c_str()), 0);
  WriteBytes(dir.File("fileheaderproc.h"), {});
  ASSERT_EQ(mkdir(dir.File("file_9.h").c_str(), 0700), 0);
  EXPECT_EQ(Save(1, 9, 1), -1);
  EXPECT_EQ(ReadText(dir.File("fileheader.h")), "old\n");
  EXPECT_EQ(ReadText(dir.File("fileheaderproc.h")), "");
  // Without the scripts' folders nothing opens.
  ScriptFilesClose();
  EXPECT_EQ(Save(1, 10, 1), -1);
  EXPECT_NE(stat(dir.File("file_10.h").c_str(), &st), 0);
}

// The tab part: a tab's slots, labels, probes, names and working copy come back;
// a fresh tab starts from the start values; the templates are rebuilt after.
TEST_F(Shapes, TheTabPartKeepsTheRecognitionState) {
  std::vector<char> block((size_t)RecgTabBytes());
  Put(Chain({0, 0, 10, 10}));
  ASSERT_EQ(Register(), 0);
  recgshapes[2047][7] = 5;
  recgaffect[100] = -3;
  NBRECG = 99;
  RecgLines[255][1].y = 2.5f;
  NB = 12;
  SaveRecgTab(block.data());
  alphanumrecg = true;
  LoadRecgTab(block.data(), 0);
  EXPECT_EQ(recgshapes[2047][7], 0);
  EXPECT_EQ(recgaffect[100], 0);
  EXPECT_EQ(NBRECG, 2000);
  EXPECT_EQ(NB, 0);
  EXPECT_FALSE(alphanumrecg);
  EXPECT_EQ(Call1(script_recg_has_intersect, 1), 0);
  alphanumrecg = true;
  LoadRecgTab(block.data(), 1);
  EXPECT_EQ(recgshapes[2047][7], 5);
  EXPECT_EQ(recgaffect[100], -3);
  EXPECT_EQ(NBRECG, 99);
  EXPECT_EQ(RecgLines[255][1].y, 2.5f);
  EXPECT_EQ(NB, 12);
  EXPECT_FALSE(alphanumrecg);
  Put(Stroke().Add(0, 0, 10, 10).Add(0, 10, 10, 0));
  EXPECT_EQ(Call1(script_recg_has_intersect, 2), 1);  // the names came back
}

}  // namespace

namespace {

// Every recognition built-in from a scene script, the same in the three
// executors; each executor's export appends its lines.
TEST(RecognitionPlay, AScriptCallsEveryRecognitionBuiltInInEachExecutor) {
  play::Open();
  RecgReset();
  TempDir dir;
  ASSERT_TRUE(ScriptFilesOpen(dir.path.c_str(), nullptr));
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/strokes/recognition.qes"), [] {}, 1, &differences);
  ScriptFilesClose();
  const bool proba = proba_nominal_active;
  RecgReset();
  proba_nominal_active = true;
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  std::vector<std::string> texts = play::EmittedTexts(run);
  ASSERT_EQ(texts.size(), 20u);
  // The X's bins: 11 x 40 pairs, none crossing it more than twice.
  int bins[5] = {-1, -1, -1, -1, -1};
  ASSERT_EQ(sscanf(texts[6].c_str(), "%d %d %d %d %d", &bins[0], &bins[1], &bins[2], &bins[3], &bins[4]), 5);
  EXPECT_EQ(bins[0] + bins[1] + bins[2], 440);
  EXPECT_EQ(bins[3] + bins[4], 0);
  texts[6] = "bins";
  EXPECT_EQ(texts, (std::vector<std::string>{"0", "0", "0", "0", "1", "0", "bins", "0", "1", "72", "0", "0", "76",
                                             "XL", "76", "XL", "2", "2", "4", "0"}));
  EXPECT_FALSE(proba);
  const std::string line = "\t\tregisterkey(5,basedata_5,vects_5);\n";
  EXPECT_EQ(ReadText(dir.File("fileheaderproc.h")), line + line + line);
  EXPECT_EQ(ReadText(dir.File("file_5.h")), "int basedata_5[2]={ 9, 2 };\nfloat vects_5[2][4]={\n"
                                            "{0.000,0.000,1.000,1.000},\n{0.000,1.000,1.000,0.000}\n};\n");
}

}  // namespace
