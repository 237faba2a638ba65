// Generated programs over 300 fixed seeds, twenty units to a program: each
// compiles without a message in tree mode, and LOOP, calling every unit's
// main in turn, runs to its end without a run-time error.
#include "script/expression.h"
#include "tests/script/compiler_fixture.h"
#include "tests/script/program_generator.h"

namespace compiler_test {
namespace {

TEST(ScriptGeneratedPrograms, CompileCleanlyAndRunToTheirEnd) {
  ActiveDebug(DEBUG_LIST);
  SetDebugFileName("");
  const int kUnits = 20;
  for (int first = 1; first <= 300; first += kUnits) {
    std::string text = script_gen::Generator::Globals(), loop = "void LOOP()\n{\n";
    for (int seed = first; seed < first + kUnits; seed++) {
      script_gen::Source source(nullptr, 0, uint64_t(seed));
      std::string prefix = "u" + std::to_string(seed) + "_";
      text += script_gen::Generator(source).Unit(prefix);
      loop += prefix + "main();\n";
    }
    text += loop + "}\nvoid OPEN()\n{\n}\nvoid CLOSE()\n{\n}\n";
    CleanDebug();
    Program prog;
    VirtualTextFile file;
    file.Mem(("{\n" + text + "}\n").c_str());
    bool read = prog.ReadProgramFromFile(&file);
    file.Free();
    ASSERT_TRUE(read) << "seeds from " << first << "\n" << AllMessages() << text;
    prog.Prepare(kApi, kClasses);
    ASSERT_EQ(AllMessages(), "") << "seeds from " << first << "\n" << text;
    for (Fonction* f = prog.functions; f; f = f->next) ASSERT_EQ(f->compile_stopped, 0) << f->name;
    ASSERT_EQ(prog.loop->compile_stopped, 0);
    SCRIPT_RUNTIME_ERROR = nullptr;
    testing::internal::CaptureStdout();
    prog.loop->floatExecute(nullptr, nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(SCRIPT_RUNTIME_ERROR, nullptr) << "seeds from " << first << "\n" << out << text;
    ASSERT_EQ(out, "") << "seeds from " << first;
  }
  ActiveDebug(DEBUG_OFF);
  CleanDebug();
  SetFnDebug(nullptr);
}

}  // namespace
}  // namespace compiler_test
