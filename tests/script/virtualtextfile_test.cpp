// Virtual text file: comment stripping, line and word reading, packed files
// made by zlib, hostile headers and the name replacement.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "script/virtualtextfile.h"
#include "temp_dir.h"

namespace {

std::string Text(const VirtualTextFile& f) { return std::string(f.text, f.size); }

std::vector<std::string> AllLines(VirtualTextFile& f) {
  std::vector<std::string> out;
  char buf[256];
  while (f.position < f.size) {
    f.GetS(buf, sizeof buf);
    out.push_back(buf);
  }
  return out;
}

TEST(VirtualText, MemStripsBlockCommentsKeepsLines) {
  struct Case {
    const char* name;
    const char* source;
    const char* text;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"line ends", "a\nb", "a\r\nb"},
      {"block comment keeps its line ends", "a/*x\ny\nz*/b\nc", "a\r\n\r\nb\r\nc"},
      {"line comment verbatim", "a // x $ \"/*\nb", "a // x $ \"/*\r\nb"},
      {"number sign verbatim", "#define $A 1\n$x$", "#define $A 1\r\n\"x\""},
      {"dollar in string kept", "s=\"$\";$", "s=\"$\";\""},
      {"comment start in string", "s=\"/*\";", "s=\"/*\";"},
      {"escaped quote", "s=\"\\\"$\";", "s=\"\\\"$\";"},
      {"dollar in literal kept", "c='$';", "c='$';"},
      {"CR LF one line end", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"a lone carriage return copied", "a\rb", "a\rb"},
      {"CR LF closing a block comment", "a/*x\r\nz*/\r\nb", "a\r\n\r\nb"},
  };
  for (const Case& c : cases) {
    VirtualTextFile f;
    f.Mem(c.source);
    EXPECT_EQ(f.kind, VTF_MEMORY) << c.name;
    EXPECT_EQ(Text(f), c.text) << c.name;
    EXPECT_EQ(f.text[f.size], '\n') << c.name;
    EXPECT_EQ(f.text[f.size + 1], 0) << c.name;
    f.Free();
  }
}

TEST(VirtualText, GetSCountsLines) {
  VirtualTextFile f;
  f.Mem("one\n/* a\nb\nc */\nfive");
  std::vector<std::string> want = {"one", "", "", "", "five"};
  EXPECT_EQ(AllLines(f), want);
  EXPECT_EQ(f.lines, 5);
  f.Free();

  // Lines ending in CR LF count as lines ending in LF do.
  f = VirtualTextFile();
  f.Mem("one\r\n/* a\r\nb\r\nc */\r\nfive");
  want = {"one", "", "", "", "five"};
  EXPECT_EQ(AllLines(f), want);
  EXPECT_EQ(f.lines, 5);
  f.Free();

  // Capacity 8 on a 20-character line: 7 characters, then the next line.
  f.Mem("abcdefghijklmnopqrst\nnext");
  char buf[8];
  f.GetS(buf, 8);
  EXPECT_STREQ(buf, "abcdefg");
  f.GetS(buf, 8);
  EXPECT_STREQ(buf, "next");
  f.Free();

  // An exhausted text leaves the buffer and counts a line.
  f = VirtualTextFile();
  f.Mem("");
  strcpy(buf, "keep");
  f.GetS(buf, 8);
  EXPECT_STREQ(buf, "keep");
  EXPECT_EQ(f.lines, 1);
  f.Free();
}

TEST(VirtualText, ScanReadsWords) {
  VirtualTextFile f;
  f.Mem("  alpha\tbeta\n\ngamma");
  char w[8];
  f.Scan("%s", w, sizeof w);
  EXPECT_STREQ(w, "alpha");
  f.Scan("%s", w, sizeof w);
  EXPECT_STREQ(w, "beta");
  f.Scan("%s", w, sizeof w);
  EXPECT_STREQ(w, "gamma");
  EXPECT_EQ(f.lines, 2);
  EXPECT_GE(f.position, f.size);
  f.Free();

  f.Mem("   \n  \n");
  strcpy(w, "x");
  f.Scan("%s", w, sizeof w);
  EXPECT_STREQ(w, "");
  EXPECT_GE(f.position, f.size);
  f.Free();

  f.Mem("abcdefghijkl mn");
  f.Scan("%s", w, sizeof w);
  EXPECT_STREQ(w, "abcdefg");
  f.Scan("%s", w, sizeof w);
  EXPECT_STREQ(w, "mn");
  f.Free();
}

TEST(VirtualText, ReplaceWholeNames) {
  struct Case {
    const char* name;
    const char* source;
    const char* from;
    const char* value;
    int plain;
    int result;
    const char* text;
  };
  const Case cases[] = {
      {"plain rule", "A+1;AB;", "A", "12", 0, 1, "12+1;AB;"},
      {"left neighbour", "BA;A;", "A", "12", 0, 1, "BA;12;"},
      {"right neighbour", "LEN=N;N_max=N;", "N", "20", 0, 1, "LEN=20;N_max=20;"},
      {"in string", "s=\"A\";A;", "A", "1", 0, 1, "s=\"A\";1;"},
      {"odd quotes", "s=\"A;A;", "A", "1", 0, 0, "s=\"A;A;"},
      {"method", "N.move(a,b);", "N", "3", 0, 1, "secondarySceneExecuteMethod(3,\"move\",a,b);"},
      {"method no args", "N.stop();", "N", "3", 0, 1, "secondarySceneExecuteMethod(3,\"stop\");"},
      {"float method", "x=Nf.size();", "N", "3", 0, 1, "x=secondarySceneExecuteMethodFloat(3,\"size\");"},
      {"viewer rule", "N.move(a);", "N", "3", 1, 1, "3.move(a);"},
  };
  for (const Case& c : cases) {
    VirtualTextFile f;
    f.Mem(c.source);
    EXPECT_EQ(f.Replace(c.from, c.value, c.plain), c.result) << c.name;
    EXPECT_EQ(Text(f), c.text) << c.name;
    f.Free();
  }
  // The name must be followed by one more character of the text; Mem's text
  // ends at the last source character, so A+1 needs its semicolon.
  VirtualTextFile f;
  f.Mem("x;A+1;A");
  f.position = 2;
  EXPECT_EQ(f.Replace("A", "12"), 1);
  EXPECT_EQ(Text(f), "x;12+1;A");
  EXPECT_EQ(f.position, 2);
  f.Free();
}

TEST(VirtualText, ReplaceRefusesGrowthPastCap) {
  VirtualTextFile f;
  f.Mem("A A A A A A A A;");
  std::string big(VTF_MAX_TEXT / 4, 'x');
  EXPECT_EQ(f.Replace("A", big.c_str()), -1);
  EXPECT_EQ(Text(f), "A A A A A A A A;");
  f.Free();
}

TEST(VirtualText, PackedFilesMadeByZlib) {
  std::vector<unsigned char> text = ReadFixture("script/text.txt");
  std::vector<unsigned char> odd = ReadFixture("script/odd.txt");
  ASSERT_FALSE(text.empty());
  struct Case {
    const char* file;
    const std::vector<unsigned char>* want;
  } cases[] = {{"script/text.zzz", &text},
               {"script/text.zzw", &text},
               {"script/text_adler.zzw", &text},
               {"script/odd.zzw", &odd},
               {"script/text.txt", &text}};
  for (const Case& c : cases) {
    VirtualTextFile f;
    ASSERT_EQ(f.Open(FixturePath(c.file).c_str(), "rb"), 1) << c.file;
    EXPECT_EQ(f.kind, VTF_MEMORY);
    EXPECT_EQ(f.lines, 0);
    ASSERT_EQ(size_t(f.size), c.want->size()) << c.file;
    EXPECT_EQ(memcmp(f.text, c.want->data(), c.want->size()), 0) << c.file;
    EXPECT_EQ(f.text[f.size], '\n');
    f.Free();
  }
}

void PutLE(std::vector<unsigned char>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = (unsigned char)(v >> (8 * i));
}

TEST(VirtualText, HostileFilesLeaveAnEmptyRecord) {
  std::vector<unsigned char> zzz = ReadFixture("script/text.zzz");
  ASSERT_GT(zzz.size(), 12u);
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"header only part", {'z', 'z', 'z', 0, 5, 0}});
  {
    std::vector<unsigned char> b = zzz;
    PutLE(b, 8, uint32_t(b.size()));  // packed size past the file
    cases.push_back({"packed past file", b});
  }
  {
    std::vector<unsigned char> b = zzz;
    PutLE(b, 4, VTF_MAX_TEXT + 1);
    cases.push_back({"expanded past cap", b});
  }
  {
    std::vector<unsigned char> b = zzz;
    PutLE(b, 4, 100000);  // promises more than the stream holds
    cases.push_back({"stream too short", b});
  }
  {
    // More than a stream of that length can expand to.
    std::vector<unsigned char> b(zzz.begin(), zzz.begin() + 20);
    PutLE(b, 4, 1032 * 8 + 1033);
    PutLE(b, 8, 8);
    cases.push_back({"expanded past the stream's reach", b});
  }
  {
    std::vector<unsigned char> b(zzz.begin(), zzz.end() - 20);
    PutLE(b, 8, uint32_t(b.size() - 12));
    cases.push_back({"truncated stream", b});
  }
  TempDir dir;
  for (const Case& c : cases) {
    std::string path = dir.File("hostile.bin");
    WriteBytes(path, c.bytes);
    VirtualTextFile f;
    f.kind = 7;
    EXPECT_EQ(f.Open(path.c_str(), "rb"), 0) << c.name;
    EXPECT_EQ(f.kind, VTF_EMPTY) << c.name;
    EXPECT_EQ(f.text, nullptr) << c.name;
  }
  VirtualTextFile f;
  EXPECT_EQ(f.Open(dir.File("missing").c_str(), "rb"), 0);
  EXPECT_EQ(f.kind, VTF_EMPTY);
}

TEST(VirtualText, HeaderOfHundredCharacters) {
  // 100 characters packed by the fixture's zlib stream of the first 100 bytes.
  std::vector<unsigned char> text = ReadFixture("script/text.txt");
  std::vector<unsigned char> zzz = ReadFixture("script/text.zzz");
  std::vector<unsigned char> b = zzz;
  PutLE(b, 4, 100);
  VirtualTextFile f;
  ASSERT_EQ(f.OpenBytes(b.data(), (long long)b.size()), 1);
  EXPECT_EQ(f.size, 100);
  EXPECT_EQ(memcmp(f.text, text.data(), 100), 0);
  f.Free();
}

}  // namespace
