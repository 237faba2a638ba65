// Compile-error messages with the line of the statement in error, the line search and
// its compound assignments, and the numbered listings of generated texts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>

#include "fixture.h"
#include "shader/reader.h"
#include "shader/vertexprogram.h"

namespace {

std::string Fixture(const char* name) {
  auto bytes = ReadFixture(std::string("shaders/") + name);
  return std::string(bytes.begin(), bytes.end());
}

std::string Listing(const char* text, int numbering) {
  char* out = addlineinfo(text, numbering);
  if (!out) return "<null>";
  std::string s(out);
  free(out);
  return s;
}

}  // namespace

// Each fixture fails with one flag; the flags that only the pass compiler raises are set
// as it leaves them. The message and its line (from 0) follow the text of the fixture.
TEST(ErrorMessages, OneFixturePerFlag) {
  using Setup = std::function<void(CVertexProgram*)>;
  auto read = [](CVertexProgram* vp, const std::string& text) {
    ShaderSections sections;
    EXPECT_EQ(vp->read_sections(text.c_str(), 0x1043800, &sections), 0);
  };
  struct Case {
    const char* fixture;
    Setup setup;  // null: the reader itself fails on the text
    const char* message;
  } cases[] = {
      {"error_brace.txt", nullptr, "Semi colon error in braces in line : 7 : \"scale(...)\""},
      {"error_condition.txt", nullptr, "Incorrect condition error in line : 8 : if(a)"},
      {"error_render_state.txt", nullptr, "Syntax error on 'tex' render states in line : 4"},
      {"error_syntax.txt", nullptr, "Syntax error in line : 3 : \"[PASS4]\""},
      {"error_loop.txt",
       [](CVertexProgram* vp) {
         vp->loop_error = 1;
         strcpy(vp->loop_error_text, "rep(4)");
       },
       "Loop rep/endrep error in line : 5 : \"rep(4)\""},
      {"error_parameters.txt",
       [](CVertexProgram* vp) {
         vp->parameters_error = 1;
         strcpy(vp->parameters_statement, "oPos=scale(a,a)");
         strcpy(vp->error_detail, "2 for 1");
       },
       "Parameters error in line : 10 : \"oPos=scale(a,a)\" 2 for 1"},
      {"error_undefined.txt",
       [](CVertexProgram* vp) {
         vp->syntax_error = vp->undefined_error = 1;
         strcpy(vp->statement, "oPos=a*b");
         strcpy(vp->error_detail, "b");
       },
       "Variable undefined in line : 5 : \"oPos=a*b\" unknown \"b\""},
      {"error_undefined.txt",
       [](CVertexProgram* vp) {
         vp->syntax_error = vp->undefined_error = 1;
         strcpy(vp->statement, "oD0=mix3(a,b)");
         strcpy(vp->error_detail, "mix3(a,b)");
       },
       "Undefined function in line : 6 : \"oD0=mix3(a,b)\" unknown \"mix3(...)\""},
      {"error_undefined.txt",
       [](CVertexProgram* vp) {
         vp->syntax_error = vp->undefined_error = 1;
         strcpy(vp->statement, "oT0=dot(a,c)");
         strcpy(vp->error_detail, "a,c");
       },
       "Problem with parameters in line : 7 : \"oT0=dot(a,c)\" unknown \"a,c\""},
      {"error_undefined.txt",
       [](CVertexProgram* vp) {
         vp->undefined_error = vp->unused_error = 1;
         strcpy(vp->statement, "oT1=a.q");
         strcpy(vp->error_detail, "a.q");
       },
       "Something undefined in line : 8 : \"oT1=a.q\" unknown \"a.q\""},
      {"error_unused.txt",
       [](CVertexProgram* vp) {
         STRICTSHADER = 1;
         vp->unused_error = vp->syntax_error = 1;
         strcpy(vp->statement, "oPos=a");
         strcpy(vp->unused_name, "float4t=a");
         strcpy(vp->error_detail, "t");
       },
       "Deprecated unused variable in line : 5 : \"float4t=a\" obsolete : \"t\""},
      // Unless the setting is strict an unused name fails nothing: the syntax error speaks.
      {"error_unused.txt",
       [](CVertexProgram* vp) {
         vp->unused_error = vp->syntax_error = 1;
         strcpy(vp->statement, "oPos=a");
         strcpy(vp->unused_name, "float4t=a");
       },
       "Syntax error in line : 6 : \"oPos=a\""},
      {"error_unused.txt",
       [](CVertexProgram* vp) {
         vp->syntax_error = 1;
         strcpy(vp->statement, "oPos=a");
       },
       "Syntax error in line : 6 : \"oPos=a\""},
      {"error_unused.txt", [](CVertexProgram* vp) { strcpy(vp->statement, "oPos=a"); },
       "Syntax error on modifiers in line : 6 : \"oPos=a\""},
  };
  for (const Case& c : cases) {
    std::string text = Fixture(c.fixture);
    ASSERT_FALSE(text.empty()) << c.fixture;
    std::unique_ptr<CVertexProgram> vp(new CVertexProgram());
    vp->reset();
    if (c.setup) c.setup(vp.get());
    else read(vp.get(), text);
    char message[128];
    ErrorManagement(vp.get(), text.c_str(), message);
    STRICTSHADER = 0;
    EXPECT_STREQ(message, c.message) << c.fixture;
    int line = -1;
    const char* at = strstr(c.message, "line : ");
    if (at) line = atoi(at + 7);
    EXPECT_EQ(vp->error_line, line) << c.fixture;
  }
}

TEST(ErrorMessages, LongTextsAreCutToTheMessageField) {
  std::unique_ptr<CVertexProgram> vp(new CVertexProgram());
  vp->reset();
  vp->parameters_error = 1;
  std::string statement(300, 'p');
  strcpy(vp->parameters_statement, statement.c_str());
  strcpy(vp->error_detail, "detail");
  char message[129];
  memset(message, '#', sizeof message);
  ErrorManagement(vp.get(), "", message);
  std::string full = "Parameters error in line : -1 : \"" + statement + "\" detail";
  EXPECT_EQ(std::string(message), full.substr(0, 127));
  EXPECT_EQ(message[128], '#') << "nothing written past the 128 bytes";
}

TEST(LineSearch, StatementsAreFoundOnTheirLines) {
  std::string wide(300, 'x');
  struct Case {
    std::string text;
    const char* statement;
    int line;
    const char* why;
  } cases[] = {
      {"[SHADER]\n  out = A * b;  # comment\n", "Out=a*b", 1, "blanks, case and a # comment"},
      {"a;\n  x += 1;\n", "X=X+1", 1, "the compound form of an assignment"},
      {"a;\n  x -= y;\n", "x=x-y", 1, "the compound form with -"},
      {"l0\nl1\nl2\nl3\nOut =\n a * b;\n", "Out=a*b", 4, "a statement split after its ="},
      {"l0\nl1\nl2\nl3\nOut =\n\n\t\n a * b;\n", "Out=a*b", 4, "empty lines between the halves"},
      {"a;\n" + wide + "\nOut=a;\n", "Out=a", -1, "a line longer than 256 characters ends the search"},
      {"a;\nb;\n", "c", -1, "absent"},
      {"a;\nb;\n", "", -1, "an empty statement"},
      {"# Out = a\nOut=a;\n", "Out=a", 1, "text after # is not searched"},
  };
  for (const Case& c : cases) EXPECT_EQ(LineDebugReadShader(c.text.c_str(), c.statement), c.line) << c.why;

  EXPECT_EQ(LineDebugReadShaderXX("a=1;\nb;\na=1;\n", "a=1", 1), 2) << "lines after the first";
  EXPECT_EQ(LineDebugReadShaderXX(nullptr, "a", 0), -1);
  EXPECT_EQ(LineDebugReadShader2("[PASS0]\nx=1;\n[PASS1]\nx=2;\n", "X", 1), 3) << "within the second pass";
  EXPECT_EQ(LineDebugReadShader2("[PASS0]\nx=1;\n", "1", 0), -1) << "lines are cut at =";
}

TEST(LineSearch, CompoundFormOfAssignments) {
  struct Case {
    const char* statement;
    const char* out;
  } cases[] = {
      {"X=X+1", "X+=1"},  {"A=A-B*C", "A-=B*C"}, {"A=B+A", "unchanged"},
      {"=A+1", "unchanged"}, {"A=A", "unchanged"}, {"AB=A+1", "unchanged"},
  };
  for (const Case& c : cases) {
    char out[64] = "unchanged";
    PlusMoinsEgalCase(c.statement, out);
    EXPECT_STREQ(out, c.out) << c.statement;
  }
}

TEST(Listings, LinesNumberedAndEndedByCarriageReturnLineFeed) {
  EXPECT_EQ(Listing("a\nb", 1), "0001\ta\r\n0002\tb\r\n");
  EXPECT_EQ(Listing("a\nb\n", 0), "a\r\nb\r\n");
  EXPECT_EQ(Listing("", 1), "");
  EXPECT_EQ(Listing("\n\n", 1), "0001\t\r\n0002\t\r\n");

  // Any length: past the 1,023 characters of a line and the 131,072 bytes of a listing.
  std::string text, expected;
  for (int i = 1; i <= 20000; ++i) {
    std::string line = i == 7 ? std::string(5000, 'w') : "x";
    text += line + "\n";
    char number[16];
    snprintf(number, sizeof number, i < 10 ? "000%d" : i < 100 ? "00%d" : i < 1000 ? "0%d" : "%d", i);
    expected += std::string(number) + "\t" + line + "\r\n";
  }
  EXPECT_EQ(Listing(text.c_str(), 1), expected);
  EXPECT_EQ(Listing(nullptr, 1), "<null>");
}

TEST(Listings, LineReaderAndCounters) {
  std::string text = std::string(3000, 'a') + "\nb";
  int pos = 0;
  char* line = str_vb_parse(text.c_str(), &pos);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(std::string(line), std::string(3000, 'a'));
  EXPECT_EQ(pos, 3001);
  EXPECT_STREQ(str_vb_parse(text.c_str(), &pos), "b");
  EXPECT_EQ(str_vb_parse(text.c_str(), &pos), nullptr);

  EXPECT_EQ(GetNumberLines("a\nb\nc"), 3);
  EXPECT_EQ(GetNumberLinesFrom("a\n}\nb\n}\n", 2), 4);
  EXPECT_EQ(GetNumberLinesFrom("a\nb\n", 0), 2);
  struct Case {
    const char* message;
    int line;
  } cases[] = {{"ERROR: 0:(12,5): syntax", 12}, {"no position here", -1}, {"a,b (3", -1}, {"(x,1)", -1}};
  for (const Case& c : cases) EXPECT_EQ(LineBug(c.message), c.line) << c.message;
}

// A statement too long to read is reported at its own line with its first characters,
// wherever it stands: a statement section, the pixel section, a macro, a function, split
// over lines, or grown past the limit by the compound-assignment rewrite.
TEST(ErrorMessages, TooLongStatementsGiveTheirLineAndFirstCharacters) {
  std::string sum = "x = iPos";
  for (int i = 0; i < 60; ++i) sum += " + iPos";
  std::string split = "x = iPos";
  for (int i = 0; i < 60; ++i) split += i % 10 == 9 ? "\n + iPos" : " + iPos";
  const std::string grown = "oTexture0123456789 += " + std::string(230, '1') + ";";
  const std::string head = "[VERTEXFORMAT]\nXYZ DIFFUSE\n[DEFINES]\nMATRIX MODEL;\n";
  const std::string pass = "[TECHNIQUE]\nMODEL2X\n[PASS0]\n";
  const std::string shown = "\"x=iPos+iPos+iPos+iPos+iPos+iPos+...\" statement too long";
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {head + pass + "[POSITION]\noPos = iPos *4 MODEL;\n" + sum + ";\n[END]\n", "Syntax error in line : 9 : " + shown},
      {head + pass + "[POSITION]\noPos = iPos *4 MODEL;\n[SHADER]\nOut = Diffuse;\n" + sum + ";\n[END]\n",
       "Syntax error in line : 11 : " + shown},
      {head + "[MACROS]\nm(v)\n{\n" + sum + "\nv;\n};\n" + pass + "[POSITION]\noPos = iPos *4 MODEL;\n[END]\n",
       "Syntax error in line : 7 : " + shown},
      {head + pass + "[FUNCTIONS]\nfloat4 f(float4 v)\n{\n" + sum + ";\nv;\n};\n[POSITION]\noPos = iPos *4 MODEL;\n[END]\n",
       "Syntax error in line : 10 : " + shown},
      {head + pass + "[POSITION]\noPos = iPos *4 MODEL;\n\n" + split + ";\n[END]\n", "Syntax error in line : 10 : " + shown},
      {head + pass + "[POSITION]\noPos = iPos *4 MODEL;\n" + grown + "\n[END]\n",
       "Syntax error in line : 9 : \"oTexture0123456789=oTexture01234...\" statement too long"},
  };
  for (unsigned int word : {0x43801u, 0x1043800u}) {
    for (const Case& c : cases) {
      std::unique_ptr<CVertexProgram> vp(new CVertexProgram());
      vp->reset();
      ASSERT_EQ(vp->read_shader(c.text.c_str(), word), 0) << c.text;
      char message[128];
      ErrorManagement(vp.get(), c.text.c_str(), message);
      EXPECT_EQ(message, c.message) << std::hex << word << "\n" << c.text;
      EXPECT_EQ(vp->error_line, atoi(c.message.c_str() + strlen("Syntax error in line : "))) << c.text;
    }
  }
}
