// Sorting, shuffling and flood fill: a scene script in each executor against
// the known answers, shuffles against python's transcription over the
// generator's table, region sizes against python's union-find labelling,
// ordered inputs on a small stack, and grids that do not fit their string.
#include <gtest/gtest.h>
#include <limits.h>
#include <pthread.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "play_harness.h"
#include "foundation/random.h"  // Required for: pos_RAND
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "scriptapi/data/floodfill.h"
#include "scriptapi/data/sorting.h"

namespace data_sorting {

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream cut(line);
  for (std::string c; std::getline(cut, c, '\t');) cells.push_back(c);
  return cells;
}

class DataSorting : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = pos_RAND;
    pos_RAND = 0;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  void TearDown() override {
    pos_RAND = saved_;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  int saved_ = 0;
};

TEST_F(DataSorting, AScenePlaysTheKnownAnswers) {
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/data/sorting.qes"), [] { pos_RAND = 0; }, 1,
                                          &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "Overbounds (arrayMaxSort in LOOP) 4 of [0..3]");
  std::string all;
  for (const std::string& t : play::EmittedTexts(run)) all += t + "|";
  // OPEN: both sorts, a missing name, shuffles of an array and a structure array at every draw, pc 99, a missing
  // name
  const std::string open =
      "0|~2|~0.5|1|2|0|0|~0.5|0|2|1|-1|0|0|2|2|~1|3|3|~1.5|4|4|~2|5|5|~2.5|6|6|~3|0|0|~0|1|1|~0.5|0|2|-1|";
  // LOOP: the fills and masks of the known grids, a space fill, a grid of the string's capacity, a count too long
  const std::string loop = "8|****#****|3|6|#***#***#|1|    *    |8|.... ....|9|3|***|-1|";
  EXPECT_EQ(all, open + loop);
}

// Region sizes against python's union-find labelling of the same grids
// (grids.txt), 4- and 8-connected, painted and masked.
TEST_F(DataSorting, RegionsMatchALabelling) {
  std::ifstream table(std::string(VELMORA_FIXTURES) + "/scriptapi/data/grids.txt");
  std::string line;
  int rows = 0;
  while (std::getline(table, line)) {
    const std::vector<std::string> c = Cells(line);
    ASSERT_EQ(c.size(), 7u);
    const int w = atoi(c[0].c_str()), h = atoi(c[1].c_str()), x = atoi(c[2].c_str()), y = atoi(c[3].c_str());
    const int sizes[2] = {atoi(c[5].c_str()), atoi(c[6].c_str())};
    for (int diagonal = 0; diagonal < 2; ++diagonal) {
      for (int mask = 0; mask < 2; ++mask) {
        std::string grid = c[4];
        grid.push_back('\0');
        const std::string before = grid;
        Variable args[6];
        args[0].type = VAR_STRING;
        args[0].text = &grid[0];
        args[0].size = int(grid.size());
        const int ints[5] = {x, y, w, h, '*'};
        for (int k = 0; k < 5; ++k) args[k + 1].type = VAR_INT, args[k + 1].ival = ints[k];
        int (*const fns[2][2])(Variable*) = {{script_bfs1, script_bfs2}, {script_bfs1b, script_bfs2b}};
        EXPECT_EQ(fns[diagonal][mask](args), sizes[diagonal]) << rows << " diagonal " << diagonal;
        int painted = 0;
        for (size_t k = 0; k + 1 < grid.size(); ++k) {
          painted += grid[k] == '*';
          if (grid[k] != '*') EXPECT_EQ(grid[k], mask ? ' ' : before[k]) << rows;
        }
        EXPECT_EQ(painted, sizes[diagonal]);
        EXPECT_EQ(grid.back(), '\0');
      }
    }
    ++rows;
  }
  EXPECT_EQ(rows, 60);
}

// A start outside the grid, an empty grid or one beyond the string: 0, and
// every byte as it was.
TEST_F(DataSorting, GridsThatDoNotFitWriteNothing) {
  const struct {
    int x, y, w, h;
  } cases[] = {{-1, 0, 3, 3}, {3, 0, 3, 3},       {0, 3, 3, 3},      {0, INT_MIN, 3, 3},    {0, 0, 0, 3},
               {0, 0, 3, -1}, {0, 0, INT_MAX, 2}, {0, 0, 65536, 65536}, {0, 0, 4, 3}, {INT_MAX, INT_MAX, 3, 3}};
  for (const auto& c : cases) {
    std::string grid = ".........";  // nine cells and the terminator: ten bytes
    grid.push_back('\0');
    const std::string before = grid;
    Variable args[6];
    args[0].type = VAR_STRING;
    args[0].text = &grid[0];
    args[0].size = 10;
    const int ints[5] = {c.x, c.y, c.w, c.h, '*'};
    for (int k = 0; k < 5; ++k) args[k + 1].type = VAR_INT, args[k + 1].ival = ints[k];
    for (auto fn : {script_bfs1, script_bfs2, script_bfs1b, script_bfs2b}) {
      EXPECT_EQ(fn(args), 0) << c.x << "," << c.y << " " << c.w << "x" << c.h;
      EXPECT_EQ(grid, before);
    }
  }
}

// Shuffles from the table's start against python's transcription over the
// generator's values (shake.txt), and the table's position after.
TEST_F(DataSorting, ShufflesFollowTheRandomTable) {
  std::ifstream table(std::string(VELMORA_FIXTURES) + "/scriptapi/data/shake.txt");
  std::string line;
  int rows = 0;
  while (std::getline(table, line)) {
    const std::vector<std::string> c = Cells(line);
    ASSERT_EQ(c.size(), 4u);
    const std::string nb = c[0], pc = c[1];
    const std::string open = "for (i = 0; i < " + nb + "; i++)\n{\na[i] = i;\nf[i] = i;\n}\nemit(arrayShake(\"a\", " +
                             nb + ", " + pc + "));\nfor (i = 0; i < " + nb +
                             "; i++)\n{\nemit(a[i]);\n}\nemit(arrayShake(\"f\", " + nb + ", 99));\n";
    std::string differences;
    const play::Run run = play::RunAllModes(play::Script(open, "", "", "int a[16];\nfloat f[16];\nint i;\n"),
                                            [] { pos_RAND = 0; }, 1, &differences);
    EXPECT_EQ(differences, "") << line;
    ASSERT_TRUE(run.compiled) << run.messages;
    std::vector<std::string> t = play::EmittedTexts(run);
    ASSERT_EQ(t.size(), size_t(atoi(nb.c_str())) + 2);
    std::string order;
    for (size_t k = 1; k + 1 < t.size(); ++k) order += (k > 1 ? "," : "") + t[k];
    EXPECT_EQ(order, c[2]) << line;
    // The pc-99 shuffle moved nothing but drew nb x nb more values.
    const int n = atoi(nb.c_str());
    EXPECT_EQ(pos_RAND, (atoi(c[3].c_str()) + n * n) % FILE_RAND_SIZE) << line;
    ++rows;
  }
  EXPECT_EQ(rows, 5);
}

// Sorted, reversed and equal keys sorted on a thread with a 192 KiB stack: a
// recursion as deep as the count (10,000 frames) would not fit in it.
TEST_F(DataSorting, OrderedInputsSortWithoutDeepRecursion) {
  const int n = 10000;
  for (int shape = 0; shape < 3; ++shape) {
    for (int decreasing = 0; decreasing < 2; ++decreasing) {
      std::vector<float> values(static_cast<size_t>(n)), original;
      std::vector<int> indices(static_cast<size_t>(n));
      for (int k = 0; k < n; ++k) {
        values[size_t(k)] = shape == 0 ? float(k) : shape == 1 ? float(n - k) : 1.0f;
        indices[size_t(k)] = k;
      }
      original = values;
      struct Job {
        int* indices;
        float* values;
        int n;
        bool decreasing;
      } job{indices.data(), values.data(), n, decreasing != 0};
      pthread_attr_t attr;
      pthread_attr_init(&attr);
      pthread_attr_setstacksize(&attr, 192 * 1024);
      pthread_t thread;
      auto run = [](void* p) -> void* {
        Job* j = static_cast<Job*>(p);
        if (j->decreasing)
          QuickSortIV(j->indices, j->values, 0, j->n - 1);
        else
          QuickSortIVm(j->indices, j->values, 0, j->n - 1);
        return nullptr;
      };
      ASSERT_EQ(pthread_create(&thread, &attr, run, &job), 0);
      pthread_join(thread, nullptr);
      pthread_attr_destroy(&attr);
      for (int k = 1; k < n; ++k)
        ASSERT_TRUE(decreasing ? values[size_t(k - 1)] >= values[size_t(k)] : values[size_t(k - 1)] <= values[size_t(k)]);
      for (int k = 0; k < n; ++k) ASSERT_EQ(values[size_t(k)], original[size_t(indices[size_t(k)])]);
    }
  }
}

// Random keys with ties: the keys come out as std::sort orders them, every
// index beside its own key.
TEST_F(DataSorting, RandomKeysSortAsTheStandardSort) {
  unsigned state = 7;
  for (int round = 0; round < 20; ++round) {
    const int n = 1 + round * 37;
    std::vector<float> values(static_cast<size_t>(n)), original;
    std::vector<int> indices(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
      state = state * 1103515245u + 12345u;
      values[size_t(k)] = float((state >> 16) % 50) * 0.25f;
      indices[size_t(k)] = k;
    }
    original = values;
    std::vector<float> expected = values;
    std::sort(expected.begin(), expected.end(), [](float a, float b) { return a > b; });
    QuickSortIV(indices.data(), values.data(), 0, n - 1);
    EXPECT_EQ(values, expected);
    for (int k = 0; k < n; ++k) EXPECT_EQ(values[size_t(k)], original[size_t(indices[size_t(k)])]);
  }
}

}  // namespace data_sorting
