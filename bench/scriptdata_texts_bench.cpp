// The scripts' file, grid, dictionary and sorting built-ins beside their
// peers, the results checked equal before timing, first calls in a forked
// child and warm:
// - a file 8 folders deep opened (and closed) through the path check beside a
//   plain open(2) of its absolute name, 1,000 opens an iteration (goal 4x);
// - strFill and strFillDiag on a 2048 x 2048 grid beside OpenCV's floodFill
//   on the same bytes, 4- and 8-connected, with the grid copied in first on
//   both sides (goal 2x; left out without OpenCV);
// - getMotDico of 100,000 words (found and not) in an 8,000-word dictionary
//   beside std::unordered_map<std::string, int>::find (the ratio printed);
// - arrayMaxSort's sort of 1,000,000 floats with their indices beside
//   std::sort of (value, index) pairs, decreasing (goal 1.3x).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#ifdef VELMORA_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include "elapsed.h"
#include "first_call.h"
#include "foundation/scriptfiles.h"
#include "pairs.h"
#include "temp_files.h"
#include "script/program.h"
#include "scriptapi/data/dictionaries.h"
#include "scriptapi/data/floodfill.h"
#include "scriptapi/data/sorting.h"

namespace {

unsigned Next(unsigned* state) {
  *state = *state * 1664525u + 1013904223u;
  return *state >> 8;
}

// ---- 8-deep opens ----

const int kOpens = 1000;
const char kDeep[] = "d1/d2/d3/d4/d5/d6/d7/d8/data.txt";

struct Tree {
  std::string scene, user, absolute;
};

// A scene folder holding kDeep (4 KB of text) and a user data folder, under /tmp.
bool MakeTree(Tree* t) {
  char base[] = "/tmp/velmora_paths_bench_XXXXXX";
  if (!mkdtemp(base)) return false;
  RemoveAtExit(base);
  t->scene = std::string(base) + "/scene";
  t->user = std::string(base) + "/user";
  if (mkdir(t->scene.c_str(), 0700) || mkdir(t->user.c_str(), 0700)) return false;
  std::string folder = t->scene;
  for (int i = 1; i <= 8; ++i) {
    folder += "/d" + std::to_string(i);
    if (mkdir(folder.c_str(), 0700)) return false;
  }
  t->absolute = t->scene + "/" + kDeep;
  FILE* f = fopen(t->absolute.c_str(), "wb");
  if (!f) return false;
  for (int i = 0; i < 128; ++i) fprintf(f, "line %04d of the file eight folders down.\n", i);
  return fclose(f) == 0;
}

bool SameFile(int a, int b) {
  struct stat sa, sb;
  if (a < 0 || b < 0 || fstat(a, &sa) || fstat(b, &sb)) return false;
  if (sa.st_dev != sb.st_dev || sa.st_ino != sb.st_ino || sa.st_size != sb.st_size) return false;
  std::vector<char> x(size_t(sa.st_size)), y(size_t(sb.st_size));
  return pread(a, x.data(), x.size(), 0) == sa.st_size && pread(b, y.data(), y.size(), 0) == sb.st_size && x == y;
}

int OurOpen() {
  long long size = 0;
  return ScriptFilesOpenRead("bench", SCRIPT_FILES_SCENE, kDeep, &size);
}

int PeerOpen(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }

bool OurOpens() {
  for (int i = 0; i < kOpens; ++i) {
    const int fd = OurOpen();
    if (fd < 0) return false;
    close(fd);
  }
  return true;
}

bool PeerOpens(const std::string& path) {
  for (int i = 0; i < kOpens; ++i) {
    const int fd = PeerOpen(path);
    if (fd < 0) return false;
    close(fd);
  }
  return true;
}

void RegisterDeepOpens() {
  static Tree tree;
  if (!MakeTree(&tree) || !ScriptFilesOpen(tree.scene.c_str(), tree.user.c_str())) {
    fprintf(stderr, "scriptdata_texts_bench: no fixture tree for the path check; pair left out\n");
    return;
  }
  const int a = OurOpen(), b = PeerOpen(tree.absolute);
  const bool same = SameFile(a, b);
  if (a >= 0) close(a);
  if (b >= 0) close(b);
  if (!same) {
    fprintf(stderr, "scriptdata_texts_bench: the path check opened another file than open(2); pair left out\n");
    return;
  }
  const std::string path = tree.absolute;
  printf("open 8 folders deep, first call in a forked child: path check %.1f us, open(2) %.1f us\n",
         1e3 * FirstCallMs([] { close(OurOpen()); }), 1e3 * FirstCallMs([path] { close(PeerOpen(path)); }));
  // Nanoseconds a warm open and close, from one timed batch each.
  auto start = std::chrono::steady_clock::now();
  OurOpens();
  const double ours = 1e6 * MillisSince(start) / kOpens;
  start = std::chrono::steady_clock::now();
  PeerOpens(path);
  const double peer = 1e6 * MillisSince(start) / kOpens;
  printf("open 8 folders deep and close, warm: path check %.0f ns, open(2) %.0f ns an open (%.2fx, goal 4x)\n", ours,
         peer, ours / peer);
  const std::string o = "ScriptFilesOpenRead/1000 opens 8 deep", p = "open/1000 opens 8 deep";
  benchmark::RegisterBenchmark(o.c_str(), [](benchmark::State& s) {
    for (auto _ : s)
      if (!OurOpens()) s.SkipWithError("the path check refused the file");
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(p.c_str(), [path](benchmark::State& s) {
    for (auto _ : s)
      if (!PeerOpens(path)) s.SkipWithError("open failed");
  })->Unit(benchmark::kMicrosecond);
  AddPair("1,000 opens 8 folders deep: path check vs open(2) of the absolute name", o, p, 4.0);
}

// ---- strFill ----

#ifdef VELMORA_HAVE_OPENCV
const int kSide = 2048;

// '.' with '#' on about 30% of the cells.
std::vector<char> Grid() {
  std::vector<char> g(size_t(kSide) * kSide);
  unsigned state = 5;
  for (char& c : g) c = Next(&state) % 100 < 30 ? '#' : '.';
  return g;
}

int OurFill(std::vector<char>& work, const std::vector<char>& grid, int x, int y, bool diagonal) {
  memcpy(work.data(), grid.data(), grid.size());
  Variable a[6];
  a[0].type = VAR_STRING;
  a[0].text = work.data();
  a[0].size = int(work.size());
  a[0].owns = 0;
  a[1].ival = x;
  a[2].ival = y;
  a[3].ival = kSide;
  a[4].ival = kSide;
  a[5].ival = 'o';
  return diagonal ? script_bfs1b(a) : script_bfs1(a);
}

int PeerFill(std::vector<char>& work, const std::vector<char>& grid, int x, int y, bool diagonal) {
  memcpy(work.data(), grid.data(), grid.size());
  cv::Mat m(kSide, kSide, CV_8UC1, work.data());
  return cv::floodFill(m, cv::Point(x, y), cv::Scalar('o'), nullptr, cv::Scalar(0), cv::Scalar(0),
                       diagonal ? 8 : 4);
}

void RegisterFill(bool diagonal) {
  static const std::vector<char> grid = Grid();
  std::vector<char> ours(grid.size()), peer(grid.size());
  // The first start cell (along the diagonal) whose region holds more than half the grid.
  int x = -1, count = 0;
  for (int k = 0; k < kSide && x < 0; k += 7) {
    count = OurFill(ours, grid, k, k, diagonal);
    if (grid[size_t(k) * kSide + k] == '.' && count > kSide * kSide / 2) x = k;
  }
  const char* name = diagonal ? "strFillDiag" : "strFill";
  const int peerCount = x < 0 ? -1 : PeerFill(peer, grid, x, x, diagonal);
  if (x < 0 || peerCount != count || ours != peer) {
    fprintf(stderr, "scriptdata_texts_bench: %s differs from cv::floodFill; pair left out\n", name);
    return;
  }
  printf("%s 2048 x 2048 from (%d, %d): %d cells, the same as cv::floodFill, grids equal\n", name, x, x, count);
  const std::string o = std::string(name) + "/2048x2048", p = std::string("cv::floodFill/") +
                                                          (diagonal ? "8" : "4") + "/2048x2048";
  const std::string of = o + "/first call", pf = p + "/first call";
  const std::string connected = diagonal ? "8-connected" : "4-connected";
  AddFirstCallPair(std::string(name) + " 2048 x 2048, grid copied in, first call vs cv::floodFill " + connected, of,
                   [x, diagonal] {
                     std::vector<char> work(grid.size());
                     return OurFill(work, grid, x, x, diagonal) > 0;
                   },
                   pf,
                   [x, diagonal] {
                     std::vector<char> work(grid.size());
                     return PeerFill(work, grid, x, x, diagonal) > 0;
                   },
                   2.0);
  benchmark::RegisterBenchmark(o.c_str(), [x, diagonal](benchmark::State& s) {
    std::vector<char> work(grid.size());
    for (auto _ : s) benchmark::DoNotOptimize(OurFill(work, grid, x, x, diagonal));
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(p.c_str(), [x, diagonal](benchmark::State& s) {
    std::vector<char> work(grid.size());
    for (auto _ : s) benchmark::DoNotOptimize(PeerFill(work, grid, x, x, diagonal));
  })->Unit(benchmark::kMillisecond);
  AddPair(std::string(name) + " 2048 x 2048, grid copied in, warm vs cv::floodFill " + connected, o, p, 2.0);
}
#endif

// ---- getMotDico ----

const int kWords = 8000, kQueries = 100000;

struct Words {
  std::vector<std::string> words, queries;
  std::vector<int> tags;  // the tag each query should find, -1 for none
  std::unordered_map<std::string, int> map;
  std::vector<Variable> args;  // two argument records a query
};

std::string Word(unsigned* state) {
  std::string w(3 + Next(state) % 8, 'a');
  for (char& c : w) c = char('a' + Next(state) % 26);
  return w;
}

int OurLookups(const Words& w) {
  int sum = 0;
  for (int i = 0; i < kQueries; ++i) sum += script_str_get_dico(const_cast<Variable*>(&w.args[2 * size_t(i)]));
  return sum;
}

int PeerLookups(const Words& w) {
  int sum = 0;
  for (int i = 0; i < kQueries; ++i) {
    auto it = w.map.find(std::string(w.args[2 * size_t(i) + 1].text));
    sum += it == w.map.end() ? -1 : it->second;
  }
  return sum;
}

void RegisterDictionary() {
  static Words w;
  unsigned state = 77;
  std::set<std::string> seen;
  while ((int)w.words.size() < kWords) {
    std::string s = Word(&state);
    if (seen.insert(s).second) w.words.push_back(s);
  }
  Variable a[3];
  a[0].ival = 0;
  script_str_init_dico(a);
  for (int i = 0; i < kWords; ++i) {
    a[1].text = const_cast<char*>(w.words[size_t(i)].c_str());
    a[1].literal = 1;
    a[2].ival = i;
    script_str_set_dico(a);
    w.map[w.words[size_t(i)]] = i;
  }
  // Three queries in five are words of the dictionary, the others random words.
  for (int i = 0; i < kQueries; ++i) {
    const bool known = Next(&state) % 5 < 3;
    w.queries.push_back(known ? w.words[Next(&state) % kWords] : Word(&state));
    auto it = w.map.find(w.queries.back());
    w.tags.push_back(it == w.map.end() ? -1 : it->second);
  }
  w.args.resize(2 * size_t(kQueries));
  int found = 0;
  bool same = true;
  for (int i = 0; i < kQueries; ++i) {
    Variable* q = &w.args[2 * size_t(i)];
    q[0].ival = 0;
    q[1].text = const_cast<char*>(w.queries[size_t(i)].c_str());
    q[1].literal = 1;
    same = same && script_str_get_dico(q) == w.tags[size_t(i)];
    found += w.tags[size_t(i)] >= 0;
  }
  if (!same || OurLookups(w) != PeerLookups(w)) {
    fprintf(stderr, "scriptdata_texts_bench: getMotDico's tags differ from the map's; pair left out\n");
    return;
  }
  printf("getMotDico: %d words, %d nodes; %d queries, %d found, the same tags as the map\n", kWords,
         DictionaryNodes(), kQueries, found);
  const std::string o = "getMotDico/100000 words", p = "unordered_map::find/100000 words";
  benchmark::RegisterBenchmark(o.c_str(), [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(OurLookups(w));
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(p.c_str(), [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(PeerLookups(w));
  })->Unit(benchmark::kMillisecond);
  AddPair("getMotDico of 100,000 words, warm vs unordered_map<string, int>::find", o, p, 2.0);
}

// ---- arrayMaxSort ----

const int kValues = 1000000;

// 0 to n - 1 as floats in a shuffled order: no ties, so indices compare too.
std::vector<float> Values() {
  std::vector<float> v(kValues);
  for (int i = 0; i < kValues; ++i) v[size_t(i)] = float(i);
  unsigned state = 3;
  for (int i = kValues - 1; i > 0; --i) std::swap(v[size_t(i)], v[Next(&state) % unsigned(i + 1)]);
  return v;
}

void OurSort(const std::vector<float>& in, std::vector<float>& values, std::vector<int>& indices) {
  values.assign(in.begin(), in.end());
  indices.resize(in.size());
  for (size_t i = 0; i < in.size(); ++i) indices[i] = int(i);
  QuickSortIV(indices.data(), values.data(), 0, int(in.size()) - 1);
}

void PeerSort(const std::vector<float>& in, std::vector<std::pair<float, int>>& pairs) {
  pairs.resize(in.size());
  for (size_t i = 0; i < in.size(); ++i) pairs[i] = {in[i], int(i)};
  std::sort(pairs.begin(), pairs.end(),
            [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a.first > b.first; });
}

void RegisterSort() {
  static const std::vector<float> in = Values();
  std::vector<float> values;
  std::vector<int> indices;
  std::vector<std::pair<float, int>> pairs;
  OurSort(in, values, indices);
  PeerSort(in, pairs);
  bool same = values.size() == pairs.size();
  for (size_t i = 0; same && i < pairs.size(); ++i)
    same = values[i] == pairs[i].first && indices[i] == pairs[i].second;
  if (!same) {
    fprintf(stderr, "scriptdata_texts_bench: arrayMaxSort's order differs from std::sort's; pair left out\n");
    return;
  }
  const std::string o = "QuickSortIV/1000000", p = "std::sort pairs/1000000";
  AddFirstCallPair("arrayMaxSort's sort of 1,000,000 floats, first call vs std::sort of pairs", o + "/first call",
                   [] {
                     std::vector<float> v;
                     std::vector<int> i;
                     OurSort(in, v, i);
                     return v.front() == float(kValues - 1);
                   },
                   p + "/first call",
                   [] {
                     std::vector<std::pair<float, int>> q;
                     PeerSort(in, q);
                     return q.front().first == float(kValues - 1);
                   },
                   1.3);
  benchmark::RegisterBenchmark(o.c_str(), [](benchmark::State& s) {
    std::vector<float> v;
    std::vector<int> i;
    for (auto _ : s) {
      OurSort(in, v, i);
      benchmark::DoNotOptimize(v.data());
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(p.c_str(), [](benchmark::State& s) {
    std::vector<std::pair<float, int>> q;
    for (auto _ : s) {
      PeerSort(in, q);
      benchmark::DoNotOptimize(q.data());
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("arrayMaxSort's sort of 1,000,000 floats, warm vs std::sort of (value, index) pairs", o, p, 1.3);
}

void Register() {
#ifdef VELMORA_HAVE_OPENCV
  cv::setNumThreads(1);
#endif
  RegisterDeepOpens();
#ifdef VELMORA_HAVE_OPENCV
  RegisterFill(false);
  RegisterFill(true);
#else
  fprintf(stderr, "scriptdata_texts_bench: OpenCV not found; the strFill pairs are left out\n");
#endif
  RegisterDictionary();
  RegisterSort();
}

const BenchSetup setup(Register);

}  // namespace
