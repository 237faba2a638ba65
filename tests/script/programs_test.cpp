// Whole programs (fib, loops, switch, recursion with array locals, string
// parameters) run by tree walk; the expected output was computed by python3
// from the same programs written in Python (make_script_answers.py).
#include <fstream>
#include <sstream>

#include "tests/script/run_fixture.h"

namespace run_test {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST_F(ScriptRun, ProgramsEmitTheIndependentAnswers) {
  for (const char* name : {"fib", "loops", "switch", "recursion", "strings"}) {
    std::string base = std::string(VELMORA_FIXTURES) + "/scripts/" + name;
    std::string text = ReadFile(base + ".script");
    std::string answers = ReadFile(base + ".answers");
    ASSERT_FALSE(text.empty()) << base;
    ASSERT_FALSE(answers.empty()) << base;
    ASSERT_TRUE(Load(text)) << name;
    emitted.clear();
    std::string out;
    RunLoop(&out);
    EXPECT_EQ(out, "") << name;
    EXPECT_EQ(Emitted(), answers) << name;
    // A second run gives the same: locals start again from their initial values.
    emitted.clear();
    RunLoop(&out);
    EXPECT_EQ(Emitted(), answers) << name << ", second run";
  }
}

}  // namespace
}  // namespace run_test
