// The path graph: a scene script in each executor against the known answers,
// the cheapest-path answer against a direct transcription of the exhaustive
// search on random graphs (ties included), full tables, subdivisions that
// would pass them, and the tab part.
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "play_harness.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "scriptapi/data/pathgraph.h"

namespace data_pathgraph {

std::string Error() { return SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""; }

void ClearError() {
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
}

class DataPathGraph : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAstar();
    ClearError();
  }
  void TearDown() override {
    ResetAstar();
    ClearError();
  }
};

TEST_F(DataPathGraph, AScenePlaysTheKnownAnswers) {
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/data/pathgraph.qes"), [] { ResetAstar(); }, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "Overbounds (AstarGetPoint in LOOP) 7 of [0..5]");
  std::string all;
  for (const std::string& t : play::EmittedTexts(run)) all += t + "|";
  // OPEN: the three-point line, then the square of equal costs in both link orders
  const std::string open = "0|0|0|-1|0|0|1|1|-1|0|3|2|1|2|0|~10,~0,~0|0|0|2|0|1|2|";
  // LOOP: the 11-unit link in four, the slots, a coefficient, a point outside the table
  const std::string loop = "0|~2.75|~5.5|~8.25|0|3|1|0|3|0|0|0|0|4|0|";
  EXPECT_EQ(all, open + loop);
}

// The search as its description gives it: every order of the links not yet
// used, up to depth 127, the first strictly cheaper path kept.
struct Exhaustive {
  const AstarGraph& g;
  int d;
  int result = -1;
  float Length(int link) const {
    const CVector& a = g.points[g.links[link][0]];
    const CVector& b = g.points[g.links[link][1]];
    CVector v;
    v.Init(b.x - a.x, b.y - a.y, b.z - a.z);
    return v.Norme();
  }
  // The cost of the best path, or -1 for a failure.
  float Search(int v, const std::vector<int>& list, float cost, int depth) {
    if (depth == 0) result = -1;
    if (depth >= 128) return -1;
    if (v == d) return cost;
    if (list.empty()) return -1;
    float best = 1000000.0f;
    int next = -1;
    for (size_t i = 0; i < list.size(); ++i) {
      const int a = g.links[list[i]][0], b = g.links[list[i]][1];
      int e;
      if (b == v)
        e = a;
      else if (a == v)
        e = b;
      else
        continue;
      std::vector<int> rest = list;
      rest.erase(rest.begin() + long(i));
      const float r = Search(e, rest, cost + Length(list[i]), depth + 1);
      if (r >= 0 && r < best) {
        best = r;
        next = e;
      }
    }
    if (depth == 0) result = next;
    return next >= 0 ? best : -1;
  }
};

int ExhaustiveNext(const AstarGraph& g, int s, int d) {
  if (s < 0 || d < 0) return -1;
  Exhaustive x{g, d};
  std::vector<int> list;
  for (int k = 0; k < g.nlinks; ++k) list.push_back(k);
  x.Search(s, list, 0, 0);
  return x.result;
}

// Random graphs of up to 12 links on points of a small integer grid (equal
// costs are common): every start and destination gives the exhaustive
// search's answer.
TEST_F(DataPathGraph, TheAnswerIsTheExhaustiveSearchs) {
  unsigned state = 158;
  auto next = [&state](int n) {
    state = state * 1103515245u + 12345u;
    return int((state >> 16) % unsigned(n));
  };
  int compared = 0, found = 0;
  for (int round = 0; round < 300; ++round) {
    AstarGraph g;
    memset(&g, 0, sizeof g);
    g.npoints = 2 + next(7);
    for (int k = 0; k < g.npoints; ++k) g.points[k].Init(float(next(3)), float(next(3)), float(round % 3 == 0 ? next(2) : 0));
    g.nlinks = next(13);
    for (int k = 0; k < g.nlinks; ++k) {
      g.links[k][0] = next(g.npoints);
      g.links[k][1] = next(g.npoints);
    }
    for (int s = 0; s < g.npoints; ++s) {
      for (int d = 0; d < g.npoints; ++d) {
        const int want = ExhaustiveNext(g, s, d);
        EXPECT_EQ(AstarNextPoint(g, s, d), want) << "round " << round << " from " << s << " to " << d;
        ++compared;
        found += want >= 0;
      }
    }
  }
  EXPECT_GT(found, compared / 4);
}

// Large graphs answer: a 6 x 6 grid (60 links) and a chain of 512 links, whose
// far end lies more than 127 links away.
TEST_F(DataPathGraph, LargeGraphsAnswer) {
  AstarGraph g;
  memset(&g, 0, sizeof g);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) g.points[g.npoints++].Init(float(x), float(y) * 1.5f, 0);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      if (x < 5) g.links[g.nlinks][0] = y * 6 + x, g.links[g.nlinks++][1] = y * 6 + x + 1;
      if (y < 5) g.links[g.nlinks][0] = y * 6 + x, g.links[g.nlinks++][1] = (y + 1) * 6 + x;
    }
  }
  ASSERT_EQ(g.nlinks, 60);
  // From a corner to the opposite one every shortest way costs 5 + 7.5; the first link touching the
  // start in the list wins: (0, 1) from point 0, (29, 35) from point 35.
  EXPECT_EQ(AstarNextPoint(g, 0, 35), 1);
  EXPECT_EQ(AstarNextPoint(g, 35, 0), 29);
  memset(&g, 0, sizeof g);
  g.npoints = ASTAR_MAX;
  for (int k = 0; k < ASTAR_MAX; ++k) g.points[k].Init(float(k), 0, 0);
  for (int k = 0; k + 1 < ASTAR_MAX; ++k) g.links[g.nlinks][0] = k, g.links[g.nlinks++][1] = k + 1;
  EXPECT_EQ(AstarNextPoint(g, 0, 127), 1);   // 127 links: found
  EXPECT_EQ(AstarNextPoint(g, 0, 128), -1);  // 128 links: never
  EXPECT_EQ(AstarNextPoint(g, 300, 200), 299);
}

// Full tables: a 513th point or link appends nothing; a link naming a point
// outside 0 to 511, or a number outside its table, is refused.
TEST_F(DataPathGraph, TablesKeepTheirBounds) {
  for (int k = 0; k < ASTAR_MAX; ++k) {
    Variable p[3];
    p[0].fval = float(k);
    ASSERT_EQ(script_Astar_registerpoint(p), 0);
    Variable l[2];
    l[0].ival = k;
    l[1].ival = (k + 1) % ASTAR_MAX;
    ASSERT_EQ(script_Astar_registerlink(l), 0);
  }
  EXPECT_EQ(Error(), "");
  const AstarGraph full = Astar;
  Variable p[3];
  script_Astar_registerpoint(p);
  EXPECT_EQ(Error(), "Overbounds (AstarRegisterPoint in ) 512 of [0..512]") << Error();
  ClearError();
  Variable l[2];
  script_Astar_registerlink(l);
  EXPECT_NE(Error().find("Overbounds (AstarRegisterLink"), std::string::npos);
  ClearError();
  EXPECT_EQ(memcmp(&full, &Astar, sizeof full), 0);
  Astar.nlinks = 0;
  for (const auto& ab : {std::pair<int, int>{512, 0}, {0, -1}, {INT_MIN, 3}, {2, INT_MAX}}) {
    l[0].ival = ab.first;
    l[1].ival = ab.second;
    script_Astar_registerlink(l);
    EXPECT_NE(Error().find("Overbounds (AstarRegisterLink"), std::string::npos) << ab.first << "," << ab.second;
    EXPECT_EQ(Astar.nlinks, 0);
    ClearError();
  }
  for (int n : {INT_MIN, -1, 64, INT_MAX}) {
    Variable b[1];
    b[0].ival = n;
    Astar.npoints = 3;
    script_Astar_pop(b);
    EXPECT_EQ(Astar.npoints, 3);
    script_Astar_push(b);
    EXPECT_NE(Error().find(") " + std::to_string(n) + " of [0..64]"), std::string::npos) << Error();
    ClearError();
    EXPECT_EQ(script_Astar_getlinkA(b), -1);
    EXPECT_EQ(script_Astar_getlinkB(b), -1);
    ClearError();
    float v[3] = {7, 7, 7};
    Variable g[2];
    g[0].ival = n;
    g[1].type = VAR_STRUCT;
    g[1].fdata = v;
    g[1].size = 12;
    EXPECT_EQ(script_Astar_getpoint(g), 0);
    EXPECT_EQ(v[0], 7.0f);
    EXPECT_NE(Error().find("Overbounds (AstarGetPoint"), std::string::npos);
    ClearError();
  }
}

// Subdivisions that would pass 512 points or links keep their links whole;
// the later links keep their places.
TEST_F(DataPathGraph, SubdivisionsStayWithinTheTables) {
  const struct {
    int points_before, long_links, short_links;
  } cases[] = {{2, 1, 1}, {500, 1, 1}, {2, 200, 1}, {300, 100, 300}};
  for (const auto& c : cases) {
    ResetAstar();
    Astar.npoints = c.points_before;
    for (int k = 0; k < c.points_before; ++k) Astar.points[k].Init(float(k) * 100.0f, 0, 0);
    // Long links of 100 units and short ones of 1: each long one asks for 200 links.
    for (int k = 0; k < c.long_links; ++k) Astar.links[Astar.nlinks][0] = 0, Astar.links[Astar.nlinks++][1] = 1;
    Astar.points[ASTAR_MAX - 1].Init(1, 0, 0);
    for (int k = 0; k < c.short_links; ++k)
      Astar.links[Astar.nlinks][0] = 0, Astar.links[Astar.nlinks++][1] = ASTAR_MAX - 1;
    const int links_before = Astar.nlinks;
    if (links_before > ASTAR_MAX) continue;
    script_Astar_normalize(nullptr);
    EXPECT_LE(Astar.npoints, ASTAR_MAX);
    EXPECT_LE(Astar.nlinks, ASTAR_MAX);
    EXPECT_GE(Astar.nlinks, links_before);
    // The short links are there, whole, at the end.
    EXPECT_EQ(Astar.links[Astar.nlinks - 1][1], ASTAR_MAX - 1);
    // The shortest link has the ratio 2 and is halved; a long one gives 200 links where they fit.
    if (c.points_before == 2 && c.long_links == 1) EXPECT_EQ(Astar.nlinks, 202);
    if (c.points_before == 500) EXPECT_EQ(Astar.nlinks, 3);
    if (c.points_before == 500) EXPECT_EQ(Astar.links[0][1], 1);
  }
}

// Each tab keeps its graph and slots: saved into its block and put back, or
// the empty graph for a fresh tab.
TEST_F(DataPathGraph, TheTabPartKeepsTheGraph) {
  std::vector<char> block(static_cast<size_t>(AstarTabBytes()));
  Astar.npoints = 2;
  Astar.points[1].Init(4, 5, 6);
  Astar.nlinks = 1;
  Astar.links[0][1] = 1;
  BanksAstar[63].npoints = 9;
  resultAstar = 1;
  SaveAstarTab(block.data());
  LoadAstarTab(block.data(), 0);
  EXPECT_EQ(Astar.npoints, 0);
  EXPECT_EQ(BanksAstar[63].npoints, 0);
  EXPECT_EQ(resultAstar, -1);
  LoadAstarTab(block.data(), 1);
  EXPECT_EQ(Astar.npoints, 2);
  EXPECT_EQ(Astar.points[1].y, 5.0f);
  EXPECT_EQ(Astar.links[0][1], 1);
  EXPECT_EQ(BanksAstar[63].npoints, 9);
  EXPECT_EQ(resultAstar, 1);
}

}  // namespace data_pathgraph
