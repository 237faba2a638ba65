// The undo labels: the named cases, the light pair named by what the record
// undoes, and the table as data.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "editor/core/undo/undokinds.h"
#include "editor/core/undo/undolabels.h"

namespace {

TEST(UndoLabels, NamedKinds) {
  const struct {
    int kind;
    const char* label;
  } cases[] = {
      {16383, "cylindrical"}, {16384, "unwarp plain"}, {5555, "add added"},     {40215, "create added"},
      {-555, nullptr},        {-1, nullptr},           {-444, "add light"},     {-333, "delete light"},
      {-222, "del vegetal"},  {-111, "add vegetal"},   {1517, "add element"},   {16005, "simili bound"},
      {246, "flip /x"},       {6666667, "add clouds"}, {245, nullptr},          {6666668, nullptr},
      {99999, "geek command"}, {616616, "quick transform"},
  };
  for (const auto& c : cases) {
    const char* got = string_undo(c.kind);
    if (!c.label)
      EXPECT_EQ(got, nullptr) << c.kind;
    else
      EXPECT_STREQ(got, c.label) << c.kind;
  }
}

TEST(UndoLabels, TableHolds418KindsUnder235Labels) {
  std::set<std::string> labels;
  int kinds = 0, previous = -1000000;
  for (int i = 0; i < UNDO_LABEL_ROWS; ++i) {
    const UndoLabel& r = UNDO_LABELS[i];
    ASSERT_LE(r.first, r.last);
    ASSERT_GT(r.first, previous) << "rows ascending and apart";
    previous = r.last;
    kinds += r.last - r.first + 1;
    labels.insert(r.label);
  }
  EXPECT_EQ(kinds, 418);
  EXPECT_EQ(labels.size(), 235u);
}

// Of the kinds the snapshot records, only these have no label.
TEST(UndoLabels, RecordedKindsWithoutLabel) {
  const int unlabelled[] = {-555, 250,   263,   265,   304,   315,   316,   534,   537,   549,   680,  683,
                            692,  695,   700,   15658, 15723, 15726, 16293, 16294, 16297, 16298, 16481, 57101,
                            57104, 57161, 57164};
  for (int k : unlabelled) {
    EXPECT_NE(UndoKindOf(k), KIND_NONE) << k;
    EXPECT_EQ(string_undo(k), nullptr) << k;
  }
}

}  // namespace
