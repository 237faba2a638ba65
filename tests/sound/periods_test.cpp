// Period tables: known entries, and both whole tables against a float32
// transcription of the period rule.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "sound/periods.h"

TEST(PeriodTables, KnownEntries) {
  CalculesPeriodes();
  EXPECT_EQ(Periode(0, 0), 57976);
  struct Row { int row, note, mod, s3m; };
  for (Row r : {Row{8, 0, 14494, 28988}, Row{8, 12, 7247, -1}, Row{8, 36, 1811, -1}, Row{8, 48, 905, -1},
                Row{0, 0, 14919, 29838}, Row{15, 95, 58, -1}}) {
    EXPECT_EQ(Periods[r.row][r.note], r.mod) << r.row << " " << r.note;
    if (r.s3m >= 0) {
      EXPECT_EQ(PeriodsS3M[r.row][r.note], r.s3m) << r.row << " " << r.note;
    }
  }
  for (int n = 0; n < 108; n++) EXPECT_EQ(Periods[7][n], Periods[9][n]) << n;
  for (int n = 108; n < PERIOD_NOTES; n++) EXPECT_EQ(Periods[8][n], 0);
}

TEST(PeriodTables, NegativeFinetunesShareTheIndexOfZeroButNotTheFactor) {
  // -1..-15 truncate to index 0 as finetune 0 does; the factor differs.
  EXPECT_NE(Periode(24, -1), Periode(24, 0));
  int a = 14494 * 2, b = 14390 * 2;  // entries 8 and 9, octave 1
  EXPECT_EQ(Periode(12, 0), a);
  EXPECT_EQ(Periode(12, -8), static_cast<int>(static_cast<float>(b - a) * 0.5f + a));
  EXPECT_EQ(Periode(12, -1), static_cast<int>(static_cast<float>(b - a) * (15.0f / 16.0f) + a));
}

TEST(PeriodTables, OutOfRangeArgumentsStayInTheTable) {
  CalculesPeriodes();
  EXPECT_EQ(Periode(-5, 0), Periode(0, 0));
  EXPECT_EQ(Periode(500, 0), Periode(119, 0));
  EXPECT_EQ(Periode(60, 400), Periode(60, 127));
  EXPECT_EQ(PeriodAt(16, 0), 0);
  EXPECT_EQ(PeriodAt(8, 120), 0);
  EXPECT_EQ(PeriodAt(8, -1), 0);
  EXPECT_EQ(PeriodS3MAt(8, 0), 28988);
  EXPECT_FLOAT_EQ(FrequenceHz(7680), 28634112.0f / 7680.0f);
  EXPECT_EQ(FrequenceHz(0), 0.0f);
}

TEST(PeriodTables, MatchTheTranscription) {
  CalculesPeriodes();
  std::ifstream in(std::string(VELMORA_FIXTURES) + "/sound/periods.txt");
  ASSERT_TRUE(in) << "tests/fixtures/sound/periods.txt";
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    int j;
    words >> name >> j;
    const int(*table)[PERIOD_NOTES] = name == "Periods" ? Periods : PeriodsS3M;
    for (int n = 0; n < 108; n++) {
      int v;
      words >> v;
      ASSERT_EQ(table[j][n], v) << name << " " << j << " " << n;
    }
    rows++;
  }
  EXPECT_EQ(rows, 32);
}
