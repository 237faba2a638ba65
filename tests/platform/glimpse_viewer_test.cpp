// The glimpse viewer's scene-file reading (header, skipped blocks, script block
// of formats 1 to 5, damaged files, relative names, files that are not regular
// files), F1 stepping and the zoom setting file.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "editor/text/edit.h"
#include "fixture.h"
#include "limited_child.h"
#include "special_files.h"
#include "foundation/globals.h"
#include "platform/opengl/viewer.h"

namespace {

// Reads scene bytes through a memory stream.
int ReadBytes(const std::vector<unsigned char>& bytes, ViewerTexts* out) {
  FILE* f = bytes.empty() ? fopen("/dev/null", "rb") : fmemopen((void*)bytes.data(), bytes.size(), "rb");
  if (!f) return -1;
  const int ok = ReadViewerTexts(f, out);
  fclose(f);
  return ok;
}

std::string Text(const ViewerTexts& t, int i) { return t.text[i] ? std::string(t.text[i]) : std::string("<absent>"); }

const char* const kTexts[4] = {"void main()\n{\n}\n", "// two\n", "// three\n", "// four caf\xe9\n"};

// A temporary folder removed with its files.
struct TempFolder {
  char path[64] = "/tmp/glimpse_testXXXXXX";
  TempFolder() { EXPECT_NE(mkdtemp(path), nullptr); }
  ~TempFolder() {
    std::string cmd = std::string("rm -rf ") + path;
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  std::string File(const char* name) const { return std::string(path) + "/" + name; }
};

void WriteFile(const std::string& name, const std::string& bytes) {
  FILE* f = fopen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

std::string ReadFile(const std::string& name) {
  FILE* f = fopen(name.c_str(), "rb");
  if (!f) return "<none>";
  std::string s;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

std::vector<unsigned char> Header(int format) {
  std::vector<unsigned char> h(VIEWER_HEADER_SIZE, 0);
  h[338] = (unsigned char)format;
  return h;
}

void PutLength(std::vector<unsigned char>* b, uint32_t n) {
  for (int i = 0; i < 4; i++) b->push_back((unsigned char)(n >> (8 * i)));
}

}  // namespace

TEST(GlimpseSceneTexts, FixturesByFormat) {
  struct Case {
    const char* file;
    int format;
    const char* texts[4];  // null: absent
  } cases[] = {
      {"f1_block.qel", 1, {"// format one\nint x;\n", nullptr, nullptr, nullptr}},
      {"f5_four.qel", 5, {kTexts[0], kTexts[1], kTexts[2], kTexts[3]}},
      {"f5_lengths_010.qel", 5, {kTexts[0], nullptr, nullptr, nullptr}},
      {"f5_no_text1.qel", 5, {kTexts[0], nullptr, kTexts[2], kTexts[3]}},
      {"f5_skips.qel", 5, {kTexts[0], kTexts[1], kTexts[2], kTexts[3]}},  // 336 and 339 set, n = 10
      {"f9_other.qel", 9, {nullptr, nullptr, nullptr, nullptr}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<unsigned char> bytes = ReadFixture(std::string("viewer/") + c.file);
    ASSERT_FALSE(bytes.empty());
    ViewerTexts t;
    EXPECT_EQ(ReadBytes(bytes, &t), 1);
    EXPECT_EQ(t.format, c.format);
    EXPECT_EQ(t.damaged, 0);
    for (int i = 0; i < 4; i++) EXPECT_EQ(Text(t, i), c.texts[i] ? c.texts[i] : "<absent>") << "text " << i;
    FreeViewerTexts(&t);
  }
}

TEST(GlimpseSceneTexts, FormatFourKeepsExactlyNBytes) {
  ViewerTexts t;
  ASSERT_EQ(ReadBytes(ReadFixture("viewer/f4_exact.qel"), &t), 1);
  ASSERT_NE(t.text[0], nullptr);
  EXPECT_EQ(t.length[0], 12u);
  EXPECT_EQ(std::string(t.text[0], 13), std::string("abcdefghijkl\0", 13));  // terminator added, "XYZ" not read
  EXPECT_EQ(t.text[1], nullptr);
  FreeViewerTexts(&t);
}

TEST(GlimpseSceneTexts, FixedBlocksOfFormatsTwoAndThree) {
  for (int format : {2, 3}) {
    std::vector<unsigned char> b = Header(format);
    const char* s = "int y;\n";
    b.insert(b.end(), s, s + strlen(s));
    b.resize(VIEWER_HEADER_SIZE + 131072, 0);
    ViewerTexts t;
    EXPECT_EQ(ReadBytes(b, &t), 1);
    EXPECT_EQ(Text(t, 0), s);
    FreeViewerTexts(&t);
    b.pop_back();  // one byte short: damaged, no text
    EXPECT_EQ(ReadBytes(b, &t), 0);
    EXPECT_EQ(t.damaged, 1);
    EXPECT_EQ(t.text[0], nullptr);
    FreeViewerTexts(&t);
  }
}

// The file with both skipped blocks, cut at every block boundary: the texts read
// before the cut stay, whole; nothing past it appears.
TEST(GlimpseSceneTexts, CutAtEveryBlockBoundaryKeepsEarlierTexts) {
  const std::vector<unsigned char> whole = ReadFixture("viewer/f5_skips.qel");
  const std::vector<unsigned char> cutsFile = ReadFixture("viewer/skips.cuts");
  ASSERT_FALSE(whole.empty());
  ASSERT_FALSE(cutsFile.empty());
  std::string cuts(cutsFile.begin(), cutsFile.end());
  int offset = 0, kept = 0, rows = 0;
  for (const char* p = cuts.c_str(); sscanf(p, "%d %d", &offset, &kept) == 2; p = strchr(p, '\n') + 1) {
    SCOPED_TRACE(offset);
    rows++;
    ASSERT_LE((size_t)offset, whole.size());
    const std::vector<unsigned char> cut(whole.begin(), whole.begin() + offset);
    ViewerTexts t;
    EXPECT_EQ(ReadBytes(cut, &t), (size_t)offset == whole.size() ? 1 : 0);
    EXPECT_EQ(t.damaged, (size_t)offset == whole.size() ? 0 : 1);
    for (int i = 0; i < 4; i++) EXPECT_EQ(Text(t, i), i < kept ? kTexts[i] : "<absent>") << "text " << i;
    FreeViewerTexts(&t);
    // One byte further than the boundary keeps the same texts.
    if ((size_t)offset < whole.size() && offset >= VIEWER_HEADER_SIZE) {
      const std::vector<unsigned char> more(whole.begin(), whole.begin() + offset + 1);
      ReadBytes(more, &t);
      for (int i = 0; i < 4; i++) EXPECT_EQ(Text(t, i), i < kept ? kTexts[i] : "<absent>") << "text " << i;
      FreeViewerTexts(&t);
    }
  }
  EXPECT_EQ(rows, 14);
}

TEST(GlimpseSceneTexts, HostileLengths) {
  struct Case {
    const char* name;
    int format;
    uint32_t n;       // the stored length
    uint32_t stored;  // bytes really present
  } cases[] = {
      {"format 4, length past the end", 4, 0xFFFFFFFFu, 5},
      {"format 4, one byte short", 4, 100, 99},
      {"format 5 text 0, length past the end", 5, 0x7FFFFFFFu, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> b = Header(c.format);
    PutLength(&b, c.n);
    b.resize(b.size() + c.stored, 'a');
    ViewerTexts t;
    EXPECT_EQ(ReadBytes(b, &t), 0);
    EXPECT_EQ(t.damaged, 1);
    for (int i = 0; i < 4; i++) EXPECT_EQ(t.text[i], nullptr);
    FreeViewerTexts(&t);
  }
  // A skipped block longer than the file: no script block, damaged.
  std::vector<unsigned char> b = Header(5);
  b[339] = 1;
  PutLength(&b, 0xFFFFFFF0u);
  b.resize(b.size() + 64, 0);
  ViewerTexts t;
  EXPECT_EQ(ReadBytes(b, &t), 0);
  EXPECT_EQ(t.text[0], nullptr);
  FreeViewerTexts(&t);
}

TEST(GlimpseSceneTexts, TextLongerThanTheEditorHoldsIsCutAndLaterTextsRead) {
  const uint32_t big = EDIT_TEXT_SIZE + 100;
  std::vector<unsigned char> b = Header(5);
  PutLength(&b, big);
  b.resize(b.size() + big, 'x');
  b.resize(b.size() + 64, 0);
  for (int i = 1; i < 4; i++) {
    PutLength(&b, 3);
    b.push_back('a' + i);
    b.push_back('\n');
    b.push_back(0);
  }
  ViewerTexts t;
  EXPECT_EQ(ReadBytes(b, &t), 1);
  EXPECT_EQ(t.cut, 1);
  ASSERT_NE(t.text[0], nullptr);
  EXPECT_EQ(t.length[0], (uint32_t)EDIT_TEXT_SIZE - 1);
  EXPECT_EQ(strlen(t.text[0]), (size_t)EDIT_TEXT_SIZE - 1);
  EXPECT_EQ(Text(t, 3), "d\n");
  FreeViewerTexts(&t);
}

TEST(GlimpseSceneTexts, UnreadableFileGivesNoText) {
  ViewerTexts t;
  EXPECT_EQ(ReadViewerTextsFile("/nonexistent/scene.qel", &t), 0);
  EXPECT_EQ(t.damaged, 1);
  EXPECT_EQ(t.text[0], nullptr);
  EXPECT_EQ(NextViewerText(0, &t), 0);
}

// A scene named relative to the working folder is read from there, as glimpse
// gets it from its command line or a dropped file.
TEST(GlimpseSceneTexts, RelativeNameIsReadFromTheWorkingFolder) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(VELMORA_SAMPLES), 0);
  ViewerTexts here, up;
  const int read = ReadViewerTextsFile("welcome.qel", &here);
  const int readUp = ReadViewerTextsFile("../samples/welcome.qel", &up);
  ASSERT_EQ(chdir(cwd), 0);
  for (ViewerTexts* t : {&here, &up}) {
    EXPECT_EQ(t->damaged, 0);
    EXPECT_NE(t->text[0], nullptr);
    FreeViewerTexts(t);
  }
  EXPECT_EQ(read, 1);
  EXPECT_EQ(readUp, 1);
}

// A device that never ends, a pipe without a writer and a folder are refused at
// once, both as a scene and as the zoom setting file. In a child with a time
// limit: a reader that waits or reads forever fails there.
TEST(GlimpseSceneTexts, SpecialFilesAreRefusedAtOnce) {
  ChildLimits limits;
  limits.seconds = 20;
  const ChildOutcome out = RunLimited(
      [] {
        SpecialFiles special;
        bool ok = true;
        for (const SpecialFiles::Named& n : special.All()) {
          fprintf(stderr, "scene and settings given %s\n", n.what);
          ViewerTexts t;
          if (ReadViewerTextsFile(n.path.c_str(), &t) != 0 || !t.damaged || t.text[0]) ok = false;
          FreeViewerTexts(&t);
          if (ReadZoomSetting(n.path.c_str(), 1.7f) != 1.7f) ok = false;
          if (!ok) fprintf(stderr, "  row failed: %s was read\n", n.what);
        }
        return ok;
      },
      limits);
  EXPECT_TRUE(out.Good()) << out.Describe();
}

TEST(GlimpseSceneTexts, LoadHeaderReadsFieldsInPlace) {
  std::vector<unsigned char> h(VIEWER_HEADER_SIZE);
  for (int i = 0; i < VIEWER_HEADER_SIZE; i++) h[i] = (unsigned char)(i * 7 + 1);
  unsigned char record[VIEWER_HEADER_SIZE];
  FILE* f = fmemopen(h.data(), h.size(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(LoadHeader(record, f), 1);
  fclose(f);
  EXPECT_EQ(memcmp(record, h.data(), h.size()), 0);
  f = fmemopen(h.data(), 359, "rb");
  EXPECT_EQ(LoadHeader(record, f), 0);
  fclose(f);
  EXPECT_EQ(record[359], 0);
}

// F1 goes to the next present text, wrapping to 0.
TEST(GlimpseStepping, NextPresentText) {
  struct Case {
    const char* file;
    std::vector<int> order;  // texts shown by successive F1 presses from text 0
  } cases[] = {
      {"f5_four.qel", {1, 2, 3, 0, 1}},
      {"f5_lengths_010.qel", {0, 0, 0}},
      {"f5_no_text1.qel", {2, 3, 0, 2}},
      {"f4_exact.qel", {0, 0}},
      {"f9_other.qel", {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ViewerTexts t;
    ReadBytes(ReadFixture(std::string("viewer/") + c.file), &t);
    int index = 0;
    for (int expected : c.order) {
      index = NextViewerText(index, &t);
      EXPECT_EQ(index, expected);
    }
    FreeViewerTexts(&t);
  }
}

// An index outside 0 to 3 is refused, whatever texts are present.
TEST(GlimpseStepping, IndexOutsideTheTextsIsRefused) {
  ViewerTexts t;
  ReadBytes(ReadFixture("viewer/f5_four.qel"), &t);
  for (int index : {-1, -2, -5, -6, -7, 4, 5, INT_MAX, INT_MIN}) EXPECT_EQ(NextViewerText(index, &t), -1) << index;
  EXPECT_EQ(NextViewerText(3, &t), 0);
  FreeViewerTexts(&t);
}

TEST(GlimpseSettings, ReadClampsAndWritesBack) {
  TempFolder dir;
  const std::string name = dir.File("vwredit.cfg");
  struct Case {
    const char* content;
    float zoom;
  } cases[] = {
      {"zoom 150\n", 1.5f}, {"zoom 100\n", 1.0f}, {"zoom 200\n", 2.0f}, {"zoom 0\n", 1.0f},
      {"zoom -40\n", 1.0f}, {"zoom 999\n", 2.0f}, {"zoom\n", 1.0f},     {"", 1.0f},
      {"zoom abc\n", 1.0f}, {"x 120", 1.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    WriteFile(name, c.content);
    EXPECT_FLOAT_EQ(ReadZoomSetting(name.c_str(), 1.7f), c.zoom);
  }
  EXPECT_FLOAT_EQ(ReadZoomSetting(dir.File("none.cfg").c_str(), 1.7f), 1.7f);  // no file: unchanged

  struct Write {
    float zoom;
    const char* line;
  } writes[] = {{1.5f, "zoom 150\n"}, {1.0f, "zoom 100\n"}, {1.05f, "zoom 104\n"}, {2.0f, "zoom 200\n"}};
  for (const Write& w : writes) {
    EXPECT_EQ(WriteZoomSetting(name.c_str(), w.zoom), 1);
    EXPECT_EQ(ReadFile(name), w.line);
  }
  EXPECT_EQ(WriteZoomSetting(dir.File("missing/vwredit.cfg").c_str(), 1.5f), 0);
  EXPECT_EQ(access(dir.File("missing").c_str(), F_OK), -1);

  // A zoom that is no number or lies outside 1.0 to 2.0 writes nothing: the
  // file keeps the last good value.
  for (float bad : {NAN, -NAN, INFINITY, -INFINITY, 0.0f, 0.99f, 2.01f, -1.5f, 1e30f}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(WriteZoomSetting(name.c_str(), bad), 0);
    EXPECT_EQ(ReadFile(name), "zoom 200\n");
  }
}

// LoadCFG and SaveCFG use the folder the main program sets, and write nothing before.
TEST(GlimpseSettings, LoadAndSaveThroughTheUserFolder) {
  TempFolder dir;
  char saved[VELMORA_PATH_SIZE];
  memcpy(saved, ExecutablePath, sizeof saved);
  const float zoom = TextEditor.zoom;

  ExecutablePath[0] = 0;
  TextEditor.zoom = 1.25f;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path), 0);
  SaveCFG();  // folder unknown: nothing written, here or at "/"
  EXPECT_EQ(access("vwredit.cfg", F_OK), -1);
  ASSERT_EQ(chdir(cwd), 0);

  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir.path);
  WriteFile(dir.File("vwredit.cfg"), "zoom 150\n");
  LoadCFG();
  EXPECT_FLOAT_EQ(TextEditor.zoom, 1.5f);
  WriteFile(dir.File("vwredit.cfg"), "zoom 0\n");
  SaveCFG();
  EXPECT_EQ(ReadFile(dir.File("vwredit.cfg")), "zoom 150\n");
  TextEditor.zoom = NAN;
  SaveCFG();
  EXPECT_EQ(ReadFile(dir.File("vwredit.cfg")), "zoom 150\n");

  memcpy(ExecutablePath, saved, sizeof saved);
  TextEditor.zoom = zoom;
}

// The build copies the sample into the resource root the program finds (the data
// of share/velmora in the folder above its own), whole, and the viewer reads its
// four texts from there.
TEST(GlimpseResources, SampleSceneInTheResourceRoot) {
  std::string program = GLIMPSE_PROGRAM;
  const std::string folder = program.substr(0, program.rfind('/'));
  const std::string copy = ReadFile(folder + "/../share/velmora/data/welcome.qel");
  const std::string sample = ReadFile(std::string(VELMORA_SAMPLES) + "/welcome.qel");
  ASSERT_NE(sample, "<none>");
  EXPECT_EQ(copy, sample);
  ViewerTexts texts = {};
  ASSERT_EQ(ReadBytes(std::vector<unsigned char>(copy.begin(), copy.end()), &texts), 1);
  EXPECT_EQ(texts.damaged, 0);
  for (int i = 0; i < 4; ++i) EXPECT_NE(texts.text[i], nullptr) << i;
  FreeViewerTexts(&texts);
}
