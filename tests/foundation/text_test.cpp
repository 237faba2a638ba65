// Tests of the text helpers: tokeniser sequences, matchers and finders,
// extractors, editors, file names, per-thread buffers and bounds.
#include "foundation/text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>  // Required for: mkfifo()

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A heap copy of exactly strlen + 1 bytes, so that AddressSanitizer sees any
// read or write past the text's end.
struct Exact {
  explicit Exact(const std::string& s) : data(new char[s.size() + 1]) {
    memcpy(data.get(), s.c_str(), s.size() + 1);
  }
  char* get() { return data.get(); }
  std::unique_ptr<char[]> data;
};

using Tokeniser = std::function<char*(const char*, int*)>;

struct Step {
  const char* token;  // nullptr: the call returns null
  int pos;            // cursor after the call
};

struct TokenRow {
  const char* name;
  Tokeniser fn;
  std::string text;
  std::vector<Step> steps;
};

const std::string A256(256, 'a');
const std::string A257(257, 'a');

Tokeniser Sep(char* (*f)(const char*, int*, char), char sep) {
  return [f, sep](const char* t, int* p) { return f(t, p, sep); };
}

}  // namespace

TEST(TextTokeniser, Sequences) {
  const Tokeniser parse = str_parse, virg = str_parse_virg, virg2 = str_parse_virg2,
                  keep = str_parse_virgkeep, rl = str_parse_rl, rln2 = str_parse_rln2;
  const Tokeniser chr = Sep(str_parse_char, ','), chr2 = Sep(str_parse_char2, ','),
                  prt = Sep(str_parse_char_prt, ','), prths = Sep(str_parse_char_prths, ',');
  const std::string a256 = A256, a257 = A257, a255 = A256.substr(1), a254 = A256.substr(2);
  const std::string a255semi = a255 + ";", prths256 = "(" + a254 + ",";
  const std::vector<TokenRow> rows = {
      {"parse: blanks skipped, tab and line feed end tokens", parse, "  alpha\tbeta\n",
       {{"alpha", 8}, {"beta", 13}, {nullptr, 13}}},
      {"parse: only blanks leaves cursor at end", parse, " \t\n ", {{nullptr, 4}}},
      {"parse: carriage return belongs to the token", parse, "a\rb c", {{"a\rb", 4}, {"c", 5}, {nullptr, 5}}},
      {"parse: 256-character word", parse, a256 + " x", {{a256.c_str(), 257}, {"x", 258}}},
      {"parse: 257-character word refused at its first character", parse, " " + a257, {{nullptr, 1}, {nullptr, 1}}},
      {"virg: trailing text without ';'", virg, "a;b", {{"a", 2}, {nullptr, 3}}},
      {"virg: empty tokens", virg, ";;", {{"", 1}, {"", 2}, {nullptr, 2}}},
      {"virg: 256 characters", virg, a256 + ";", {{a256.c_str(), 257}, {nullptr, 257}}},
      {"virg: 257 characters stops at the ';'", virg, a257 + ";b;", {{nullptr, 257}, {"", 258}, {"b", 260}}},
      {"virg2: as virg", virg2, "a;b", {{"a", 2}, {nullptr, 3}}},
      {"virgkeep: ';' kept, line feed ends an empty token", keep, "x=1;\ny",
       {{"x=1;", 4}, {"", 5}, {nullptr, 6}}},
      {"virgkeep: carriage return and line feed", keep, "a\r\nb;", {{"a", 2}, {"", 3}, {"b;", 5}, {nullptr, 5}}},
      {"virgkeep: 255 characters and ';'", keep, a255 + ";", {{a255semi.c_str(), 256}}},
      {"virgkeep: 256 characters and ';' refused at the ';'", keep, a256 + ";", {{nullptr, 256}}},
      {"virgkeep: 256 characters and line feed", keep, a256 + "\n", {{a256.c_str(), 257}}},
      {"rl: carriage return stays in the line", rl, "l1\r\nl2", {{"l1\r", 4}, {"l2", 6}, {nullptr, 6}}},
      {"rl: 256-character line", rl, a256, {{a256.c_str(), 256}, {nullptr, 256}}},
      {"rl: 257-character line leaves the cursor", rl, a257, {{nullptr, 0}}},
      {"rln2: empty line", rln2, "a\n\nb", {{"a", 2}, {"", 3}, {"b", 4}, {nullptr, 4}}},
      {"rln2: 257-character line leaves the cursor", rln2, a257 + "\n", {{nullptr, 0}}},
      {"char: sep at cursor gives the empty token", chr, "a,,b", {{"a", 2}, {"", 3}, {"b", 4}, {nullptr, 4}}},
      {"char: 256 characters", chr, a256 + ",", {{a256.c_str(), 257}, {nullptr, 257}}},
      {"char: 257 characters leaves the cursor", chr, a257, {{nullptr, 0}}},
      {"char2: as char", chr2, "a,,b", {{"a", 2}, {"", 3}, {"b", 4}}},
      {"char_prt: sep inside parentheses skipped", prt, "f(a,b),c", {{"f(a,b)", 7}, {"c", 8}, {nullptr, 8}}},
      {"char_prt: sep at cursor", prt, ",x", {{"", 1}, {"x", 2}}},
      {"char_prt: 257 characters leaves the cursor", prt, a257, {{nullptr, 0}}},
      {"prths: sep at depth 1 included", prths, "f(a,b)", {{"f(a,", 4}, {nullptr, 4}}},
      {"prths: no parentheses", prths, "a,b", {{nullptr, 0}}},
      {"prths: depth 2 skipped", prths, "((a,b),c)", {{"((a,b),", 7}}},
      {"prths: sep right after '('", prths, "(,a)", {{"(,", 2}}},
      {"prths: 256-character token", prths, "(" + a254 + ",", {{prths256.c_str(), 256}}},
      {"prths: 257-character token refused", prths, "(" + a255 + ",", {{nullptr, 0}}},
  };
  for (const TokenRow& row : rows) {
    SCOPED_TRACE(row.name);
    Exact text(row.text);
    int pos = 0;
    for (size_t i = 0; i < row.steps.size(); i++) {
      SCOPED_TRACE("call " + std::to_string(i));
      const Step& want = row.steps[i];
      const char* got = row.fn(text.get(), &pos);
      if (want.token) {
        ASSERT_NE(got, nullptr);
        EXPECT_STREQ(got, want.token);
      } else {
        EXPECT_EQ(got, nullptr);
      }
      EXPECT_EQ(pos, want.pos);
    }
  }
}

TEST(TextTokeniser, EmptyTextAndBadCursor) {
  const std::vector<std::pair<const char*, Tokeniser>> all = {
      {"parse", str_parse},          {"virg", str_parse_virg},
      {"virg2", str_parse_virg2},    {"virgkeep", str_parse_virgkeep},
      {"rl", str_parse_rl},          {"rln2", str_parse_rln2},
      {"char", Sep(str_parse_char, ',')},         {"char2", Sep(str_parse_char2, ',')},
      {"char_prt", Sep(str_parse_char_prt, ',')}, {"prths", Sep(str_parse_char_prths, ',')},
  };
  for (const auto& f : all) {
    SCOPED_TRACE(f.first);
    Exact empty("");
    int pos = 0;
    EXPECT_EQ(f.second(empty.get(), &pos), nullptr);
    EXPECT_EQ(pos, 0);
    pos = -1;
    EXPECT_EQ(f.second("a;b,(c,d)", &pos), nullptr);
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(f.second(nullptr, &pos), nullptr);
  }
}

// Each tokeniser writes its own buffer; the 2 variants let two tokens live at once.
TEST(TextTokeniser, BuffersAndLineCounter) {
  int p = 0;
  EXPECT_EQ(str_parse("a", &p), str_TemporaryStringb);
  p = 0;
  EXPECT_EQ(str_parse_char_prt("a", &p, ','), str_TemporaryStringprt);
  p = 0;
  EXPECT_EQ(str_parse_rln2("a", &p), str_TemporaryString);
  p = 0;
  EXPECT_EQ(str_parse_char_prths("(a,", &p, ','), str_TemporaryString);

  int p1 = 0, p2 = 0;
  const char* t1 = str_parse_virg("one;", &p1);
  const char* t2 = str_parse_virg2("two;", &p2);
  EXPECT_STREQ(t1, "one");
  EXPECT_STREQ(t2, "two");
  p1 = p2 = 0;
  t1 = str_parse_char("three,", &p1, ',');
  t2 = str_parse_char2("four,", &p2, ',');
  EXPECT_STREQ(t1, "three");
  EXPECT_STREQ(t2, "four");

  // Counted once per call that finds text, refused lines included.
  VPLINEINSCRIPT = 0;
  const std::string text = "l1\r\n" + A257;
  int pos = 0;
  EXPECT_NE(str_parse_rl(text.c_str(), &pos), nullptr);
  EXPECT_EQ(str_parse_rl(text.c_str(), &pos), nullptr);
  EXPECT_EQ(VPLINEINSCRIPT, 2);
  pos = int(text.size());
  EXPECT_EQ(str_parse_rl(text.c_str(), &pos), nullptr);
  EXPECT_EQ(VPLINEINSCRIPT, 2);
}

TEST(TextTokeniser, BuffersArePerThread) {
  VPLINEINSCRIPT = 5;
  int pos = 0;
  const char* mine = str_parse("alpha beta", &pos);
  int p2 = 0;
  const char* mine2 = str_parse_char("x,y", &p2, ',');
  const char* theirs = nullptr;
  int their_count = -1;
  std::thread other([&] {
    int q = 0;
    theirs = str_parse("gamma", &q);
    q = 0;
    str_parse_char("zzz", &q, ',');
    q = 0;
    str_parse_rl("line", &q);
    their_count = VPLINEINSCRIPT;
  });
  other.join();
  EXPECT_NE(theirs, mine);
  EXPECT_STREQ(mine, "alpha");
  EXPECT_STREQ(mine2, "x");
  EXPECT_EQ(their_count, 1);
  EXPECT_EQ(VPLINEINSCRIPT, 5);
}

namespace {

struct MatchRow {
  const char* name;
  std::function<int(const char*, const char*)> fn;
  const char* s;
  const char* p;  // pattern, or the character for the finders
  int expected;
};

std::function<int(const char*, const char*)> Chr(int (*f)(const char*, char)) {
  return [f](const char* s, const char* p) { return f(s, p[0]); };
}

std::function<int(const char*, const char*)> One(int (*f)(const char*)) {
  return [f](const char* s, const char*) { return f(s); };
}

}  // namespace

TEST(TextMatcher, Table) {
  std::vector<MatchRow> rows;
  // The four prefix matchers give the same answers.
  const std::pair<const char*, int (*)(const char*, const char*)> prefixes[] = {
      {"str_fixed_match", str_fixed_match},
      {"str_match00", str_match00},
      {"str_strcmp_match", str_strcmp_match},
      {"str_mm", str_mm}};
  for (const auto& f : prefixes) {
    rows.push_back({f.first, f.second, "abc", "ab", 1});
    rows.push_back({f.first, f.second, "abc", "abc", 1});
    rows.push_back({f.first, f.second, "abc", "", 1});
    rows.push_back({f.first, f.second, "", "", 1});
    rows.push_back({f.first, f.second, "ab", "abc", 0});
    rows.push_back({f.first, f.second, "abc", "b", 0});
    rows.push_back({f.first, f.second, "", "a", 0});
  }
  const std::vector<MatchRow> more = {
      {"match0 with '('", str_match0, "f(x)", "f", 1},
      {"match0 without '('", str_match0, "f x", "f", 0},
      {"match0 longer name in s", str_match0, "fg(x)", "f", 0},
      {"match0 s ends after name", str_match0, "f", "f", 0},
      {"match two empty texts", str_match, "", "", 0},
      {"match empty p", str_match, "abc", "", 1},
      {"match inside", str_match, "abc", "bc", 1},
      {"match s shorter", str_match, "ab", "abc", 0},
      {"match not contiguous", str_match, "abc", "ac", 0},
      {"cmp_match two empty texts", str_cmp_match, "", "", 1},
      {"cmp_match empty p", str_cmp_match, "abc", "", 1},
      {"cmp_match inside", str_cmp_match, "xabcx", "abc", 1},
      {"cmp_match s shorter", str_cmp_match, "ab", "abc", 0},
      {"int empty", One(str_int), "", "", 1},
      {"int digits", One(str_int), "0123456789", "", 1},
      {"int sign", One(str_int), "-1", "", 0},
      {"int letter", One(str_int), "12a", "", 0},
      {"valid empty", One(str_valid), "", "", 0},
      {"valid balanced", One(str_valid), "f(a)[b]", "", 1},
      {"valid counts only", One(str_valid), ")(][", "", 1},
      {"valid open round", One(str_valid), "((a)", "", 0},
      {"valid open square", One(str_valid), "a[", "", 0},
      {"parentheses whole", One(str_parentheses), "(a+b)", "", 1},
      {"parentheses nested", One(str_parentheses), "((a)+(b))", "", 1},
      {"parentheses two groups", One(str_parentheses), "(a)+(b)", "", 0},
      {"parentheses closed early", One(str_parentheses), "()x", "", 0},
      {"parentheses open only", One(str_parentheses), "(", "", 1},
      {"parentheses empty pair", One(str_parentheses), "()", "", 1},
      {"parentheses empty text", One(str_parentheses), "", "", 0},
      {"parentheses not first", One(str_parentheses), "a(b)", "", 0},
      {"char found", Chr(str_char), "abcb", "b", 1},
      {"char missing", Chr(str_char), "abc", "z", -1},
      {"char empty", Chr(str_char), "", "a", -1},
      {"char_count", Chr(str_char_count), "a,b,,c", ",", 3},
      {"char_count none", Chr(str_char_count), "abc", ",", 0},
      {"char_prt outside parentheses", Chr(str_char_prt), "(a,b),c", ",", 5},
      {"char_prt '(' never found", Chr(str_char_prt), "f(a)", "(", -1},
      {"char_prt closing ')' found", Chr(str_char_prt), "(a)b", ")", 2},
      {"char_prt none at depth 0", Chr(str_char_prt), "(a,b)", ",", -1},
  };
  rows.insert(rows.end(), more.begin(), more.end());
  for (const MatchRow& row : rows) {
    Exact s(row.s), p(row.p);
    EXPECT_EQ(row.fn(s.get(), p.get()), row.expected) << row.name << " s=\"" << row.s << "\" p=\"" << row.p << "\"";
  }
}

TEST(TextExtractor, Table) {
  struct Row {
    const char* name;
    char* (*fn)(const char*);
    const char* s;
    const char* expected;  // nullptr: null result
  };
  const Row rows[] = {
      {"parentheses nested", str_return_parentheses, "f(g(x),y)+1", "g(x),y"},
      {"parentheses empty pair", str_return_parentheses, "f()", ""},
      {"parentheses none", str_return_parentheses, "abc", ""},
      {"parentheses not closed", str_return_parentheses, "f(g(x)", ""},
      {"parentheses ignore square", str_return_parentheses, "a[(b])", "b]"},
      {"crochets nested", str_return_crochets, "x[i[j]]+1", "i[j]"},
      {"crochets not closed", str_return_crochets, "a[b", nullptr},
      {"crochets none", str_return_crochets, "a(b)", nullptr},
      {"apostrophes pair", str_apostrophes, "say 'hi' now", "hi"},
      {"apostrophes to the end", str_apostrophes, "it's", "s"},
      {"apostrophes empty", str_apostrophes, "''", ""},
      {"apostrophes none", str_apostrophes, "none", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Exact s(row.s);
    const char* got = row.fn(s.get());
    if (!row.expected) {
      EXPECT_EQ(got, nullptr);
      continue;
    }
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got, row.expected);
  }
  // The no-pair result of str_return_parentheses is a constant, not the buffer.
  strcpy(str_sname, "kept");
  EXPECT_NE(str_return_parentheses("abc"), str_sname);
  EXPECT_STREQ(str_sname, "kept");
}

// 4095 enclosed characters fill str_sname; one more is refused.
TEST(TextExtractor, OverLongTextRefused) {
  for (size_t n : {size_t(4095), size_t(4096), size_t(20000)}) {
    SCOPED_TRACE(n);
    const std::string inner(n, 'x');
    const bool fits = n <= 4095;
    const char* got = str_return_parentheses(("f(" + inner + ")").c_str());
    EXPECT_EQ(got != nullptr, fits);
    if (got) {
      EXPECT_EQ(strlen(got), n);
    }
    got = str_return_crochets(("a[" + inner + "]").c_str());
    EXPECT_EQ(got != nullptr, fits);
    if (got) {
      EXPECT_EQ(strlen(got), n);
    }
    got = str_apostrophes(("'" + inner + "'").c_str());
    EXPECT_EQ(got != nullptr, fits);
    got = str_apostrophes(("'" + inner).c_str());  // no closing apostrophe
    EXPECT_EQ(got != nullptr, fits);
  }
}

TEST(TextEditor, InPlace) {
  struct Row {
    const char* name;
    void (*fn)(char*);
    const char* in;
    const char* out;
  };
  const Row rows[] = {
      {"upcase", str_upcase, "aZ9_b{", "AZ9_B{"},
      {"clean", str_clean, " a\tb\nc\rd ", "abcd"},
      {"clean2 keeps spaces", str_clean2, " a\tb\nc\rd ", " abcd "},
      {"clean empty", str_clean, "", ""},
      {"slash", str_parse_slash, "a\\b\\c/d", "a/b/c/d"},
  };
  for (const Row& row : rows) {
    Exact s(row.in);
    row.fn(s.get());
    EXPECT_STREQ(s.get(), row.out) << row.name;
  }
}

TEST(TextEditor, Cut) {
  struct Row {
    const char* src;
    int start, n;
    const char* out;
  };
  const Row rows[] = {
      {"abcdef", 2, 3, "cde"},  {"abc", 0, 3, "abc"}, {"abc", 0, 0, ""},
      {"abc", 1, -2, ""},       {"abc", 1, 10, "bc"},  // stops at the end of src
      {"abc", 3, 2, ""},        {"abc", 5, 1, ""},     // start past the end
      {"abc", -1, 2, ""},
  };
  for (const Row& row : rows) {
    Exact src(row.src);
    char dst[16];
    memset(dst, '#', sizeof(dst));
    str_cut(src.get(), row.start, row.n, dst);
    EXPECT_STREQ(dst, row.out) << row.src << " " << row.start << " " << row.n;
  }
}

TEST(TextEditor, GetColor) {
  struct Row {
    const char* s;
    int count;
    float r, g, b;  // values after the call, starting from -9
  };
  const Row rows[] = {
      {"rgb 1 0.5 -2", 3, 1.0f, 0.5f, -2.0f},
      {"color=.25 x", 1, 0.25f, -9, -9},
      {"12 7", 2, 12, 7, -9},
      {"none", 0, -9, -9, -9},
      {"", 0, -9, -9, -9},
      {"end -", 0, -9, -9, -9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.s);
    Exact s(row.s);
    float r = -9, g = -9, b = -9;
    EXPECT_EQ(str_get_color(s.get(), &r, &g, &b), row.count);
    EXPECT_FLOAT_EQ(r, row.r);
    EXPECT_FLOAT_EQ(g, row.g);
    EXPECT_FLOAT_EQ(b, row.b);
  }
}

TEST(TextFileName, Ext) {
  const std::pair<const char*, const char*> get[] = {
      {"model.obj", "OBJ"}, {"readme", "README"}, {"a.b.tar.Gz", "GZ"}, {"name.", ""}, {".hidden", "HIDDEN"}};
  for (const auto& row : get) {
    Exact s(row.first);
    EXPECT_STREQ(getExt(s.get()), row.second) << row.first;
  }

  struct SetRow {
    const char* name;
    const char* ext;
    const char* out;
  };
  const SetRow set[] = {
      {"scene.png", "jpg", "scene.jpg"},
      {"f.p.png", "tga", "f.p.tga"},
      {"abcd", "xyz", "xyzd"},        // no '.': the first three characters
      {"a.b", "jpg", "a.j"},          // short extension: stops at the name's end
      {"ab", "xyz", "xy"},
      {"x.", "jpg", "x."},
      {"x.png", "j", "x.j"},          // short ext: its end ends the name
      {"x.png", "jpeg", "x.jpe"},
  };
  for (const SetRow& row : set) {
    Exact s(row.name), e(row.ext);
    setExt(s.get(), e.get());
    EXPECT_STREQ(s.get(), row.out) << row.name << " + " << row.ext;
  }
}

TEST(TextFileName, GetExtLongNameTruncated) {
  for (const std::string& name : {std::string(2000, 'x'), "a." + std::string(2000, 'y')}) {
    Exact s(name);
    const char* got = getExt(s.get());
    ASSERT_EQ(got, temp_str);
    ASSERT_EQ(strlen(got), size_t(1023));
    EXPECT_EQ(std::string(got), std::string(1023, name[0] == 'x' ? 'X' : 'Y'));
  }
}

TEST(TextFileName, Fexist) {
  const std::string path = ::testing::TempDir() + "velmora_text_fexist.txt";
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("x", f);
  fclose(f);
  EXPECT_EQ(fexist(path.c_str()), 1);
  std::remove(path.c_str());
  EXPECT_EQ(fexist(path.c_str()), 0);
  EXPECT_EQ(fexist(nullptr), 0);
  // Only regular files: a folder, a device or a pipe without a writer (whose open
  // would wait) count as missing.
  EXPECT_EQ(fexist(::testing::TempDir().c_str()), 0);
  EXPECT_EQ(fexist("/dev/zero"), 0);
  const std::string fifo = ::testing::TempDir() + "velmora_text_fexist.fifo";
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(fexist(fifo.c_str()), 0);
  std::remove(fifo.c_str());
}
