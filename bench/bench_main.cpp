// Runs every benchmark, then runs the two sides of each registered pair in
// alternation over several rounds and prints the minimum and median time ratio.
#include <benchmark/benchmark.h>

#include <math.h>  // Required for: NAN
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>  // Required for: getrusage()

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "elapsed.h"
#include "foundation/hugepages.h"  // Required for: KeepLargeBlocksInHeap()
#include "pairs.h"

namespace {

struct Pair {
  std::string label, ours, peer;
  double target;
};

std::vector<void (*)()>& Setups() {
  static std::vector<void (*)()> setups;
  return setups;
}

std::vector<Pair>& Pairs() {
  static std::vector<Pair> pairs;
  return pairs;
}

// Seconds per iteration and output size (the "out_bytes" counter, when a
// benchmark sets one) of every run, by name.
struct Measures {
  std::map<std::string, double> seconds;
  std::map<std::string, double> outBytes;
  void Keep(const std::vector<benchmark::BenchmarkReporter::Run>& runs) {
    for (const auto& run : runs) {
      if (run.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration || run.iterations <= 0 ||
          run.error_occurred)
        continue;
      const std::string name = run.benchmark_name();
      seconds[name] = run.real_accumulated_time / (double)run.iterations;
      auto c = run.counters.find("out_bytes");
      if (c != run.counters.end()) outBytes[name] = c->second.value;
    }
  }
};

// Console output as usual, keeping the measures.
class KeepingReporter : public benchmark::ConsoleReporter {
 public:
  Measures measures;
  void ReportRuns(const std::vector<Run>& runs) override {
    measures.Keep(runs);
    ConsoleReporter::ReportRuns(runs);
  }
};

// No output: the later rounds only keep the measures.
class QuietReporter : public benchmark::BenchmarkReporter {
 public:
  Measures measures;
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override { measures.Keep(runs); }
};

// A filter that matches the one benchmark name exactly.
std::string ExactFilter(const std::string& name) {
  std::string f = "^";
  for (char c : name) {
    if (strchr("\\^$.|?*+()[]{}", c)) f += '\\';
    f += c;
  }
  return f + "$";
}

// Seconds of CPU time of this process and its waited-for children (the
// first-call benchmarks time forked children).
double CpuSeconds() {
  double s = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage u;
    if (getrusage(who, &u) != 0) continue;
    s += double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
  }
  return s;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::string Size(double bytes) {
  char s[32];
  if (bytes >= 10e6)
    snprintf(s, sizeof s, "%.2fM", bytes / 1e6);
  else if (bytes >= 10e3)
    snprintf(s, sizeof s, "%.1fk", bytes / 1e3);
  else
    snprintf(s, sizeof s, "%.0f", bytes);
  return s;
}

}  // namespace

void AddPair(const std::string& label, const std::string& ours, const std::string& peer, double target) {
  Pairs().push_back({label, ours, peer, target});
}

BenchSetup::BenchSetup(void (*setup)()) { Setups().push_back(setup); }

// Options of our own, taken out before the library reads the rest:
//   --pair_rounds=N   rounds of each pair (default 5, the full run counting as the first)
// Without --benchmark_min_time, every benchmark runs for at least 0.5 s.
int main(int argc, char** argv) {
  // The heap as the editor and the viewer set it at start-up.
  KeepLargeBlocksInHeap();
  int rounds = 5;
  bool minTime = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && strncmp(argv[i], "--pair_rounds=", 14) == 0) {
      rounds = std::max(1, atoi(argv[i] + 14));
      continue;
    }
    if (strncmp(argv[i], "--benchmark_min_time", 20) == 0) minTime = true;
    args.push_back(argv[i]);
  }
  static char defaultMinTime[] = "--benchmark_min_time=0.5";
  if (!minTime) args.insert(args.begin() + std::min<size_t>(1, args.size()), defaultMinTime);
  int count = (int)args.size();
  args.push_back(nullptr);

  for (auto setup : Setups()) setup();
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  KeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // Rounds after the first: the two sides of each pair one after the other,
  // the peer first on every other round; a benchmark in several pairs runs
  // once a round.
  std::vector<const Pair*> pairs;
  for (const Pair& p : Pairs())
    if (reporter.measures.seconds.count(p.ours) && reporter.measures.seconds.count(p.peer)) pairs.push_back(&p);
  std::map<std::string, std::vector<double>> times;
  // Per benchmark, the cores its rounds kept busy: CPU time over wall time.
  std::map<std::string, std::vector<double>> busy;
  for (const auto& m : reporter.measures.seconds) times[m.first].push_back(m.second);
  for (int round = 1; round < rounds; ++round) {
    fprintf(stderr, "pair round %d of %d\n", round + 1, rounds);
    std::set<std::string> done;
    for (const Pair* p : pairs) {
      const std::string order[2] = {round % 2 ? p->peer : p->ours, round % 2 ? p->ours : p->peer};
      for (const std::string& name : order) {
        if (!done.insert(name).second) continue;
        QuietReporter quiet;
        const auto wall = std::chrono::steady_clock::now();
        const double cpu = CpuSeconds();
        benchmark::RunSpecifiedBenchmarks(&quiet, ExactFilter(name));
        const double took = 1e-3 * MillisSince(wall);
        if (took > 0) busy[name].push_back((CpuSeconds() - cpu) / took);
        // A round that gave no measure (the benchmark stopped with an error)
        // keeps its place, so that each ratio pairs one round's two sides.
        auto t = quiet.measures.seconds.find(name);
        times[name].push_back(t != quiet.measures.seconds.end() ? t->second : NAN);
      }
    }
  }
  benchmark::Shutdown();

  // Cores: the median over the rounds of each side's CPU time over its wall
  // time, setup included; "-" with no round after the first.
  printf("\n%-60s %10s %10s %6s %6s %6s  %-4s %-9s %s\n", "pair (ms: medians)", "ours", "peer", "min", "median", "goal",
         "", "cores", "sizes ours/peer");
  for (const Pair* p : pairs) {
    const std::vector<double>& x = times[p->ours];
    const std::vector<double>& y = times[p->peer];
    std::vector<double> a, b, ratios;
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
      if (x[i] >= 0 && y[i] > 0) {
        a.push_back(x[i]);
        b.push_back(y[i]);
        ratios.push_back(x[i] / y[i]);
      }
    if (ratios.empty()) continue;
    const double median = Median(ratios);
    std::string sizes;
    auto sa = reporter.measures.outBytes.find(p->ours), sb = reporter.measures.outBytes.find(p->peer);
    if (sa != reporter.measures.outBytes.end() && sb != reporter.measures.outBytes.end())
      sizes = Size(sa->second) + "/" + Size(sb->second);
    if (int(ratios.size()) < rounds)
      sizes += (sizes.empty() ? "" : " ") + std::to_string(ratios.size()) + " of " + std::to_string(rounds) + " rounds";
    char cores[32] = "-";
    auto ca = busy.find(p->ours), cb = busy.find(p->peer);
    if (ca != busy.end() && cb != busy.end())
      snprintf(cores, sizeof cores, "%.1f/%.1f", Median(ca->second), Median(cb->second));
    printf("%-60s %10.3f %10.3f %6.2f %6.2f %5.2fx %-4s %-9s %s\n", p->label.c_str(), 1e3 * Median(a), 1e3 * Median(b),
           *std::min_element(ratios.begin(), ratios.end()), median, p->target, median <= p->target ? "ok" : "OVER",
           cores, sizes.c_str());
  }
  return 0;
}
