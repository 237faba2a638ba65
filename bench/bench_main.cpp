// Runs every benchmark, then prints the time ratio of each registered pair.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <map>
#include <string>
#include <vector>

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

// Console output as usual, keeping the time of every run by name.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

void AddPair(const std::string& label, const std::string& ours, const std::string& peer, double target) {
  Pairs().push_back({label, ours, peer, target});
}

BenchSetup::BenchSetup(void (*setup)()) { Setups().push_back(setup); }

int main(int argc, char** argv) {
  for (auto setup : Setups()) setup();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  printf("\n%-52s %10s %10s %7s %7s\n", "pair", "ours", "peer", "ratio", "target");
  for (const Pair& p : Pairs()) {
    auto a = reporter.seconds.find(p.ours), b = reporter.seconds.find(p.peer);
    if (a == reporter.seconds.end() || b == reporter.seconds.end() || b->second <= 0) continue;
    double ratio = a->second / b->second;
    printf("%-52s %10.2f %10.2f %7.2f %6.2fx %s\n", p.label.c_str(), a->second, b->second, ratio, p.target,
           ratio <= p.target ? "ok" : "OVER");
  }
  return 0;
}
