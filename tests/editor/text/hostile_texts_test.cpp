// The hostile-text table of the in-view editors: texts whose frames took seconds
// to colour (long lines and thousands of "#define" names). Each row draws frames
// through the recording back end in a child process under a memory and a time
// limit, in the script editor and in glimpse, and checks what was drawn.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "../../render/interface_fixture.h"
#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "editor/text/variant.h"
#include "limited_child.h"

namespace {

constexpr long long kMiB = 1 << 20;

std::vector<EditQuad> seen;
void Watch(const EditQuad& q) { seen.push_back(q); }

// Glyphs of 6 x 16 pixels for the 223 characters of the font.
unsigned char* Strip(int* width) {
  *width = 223 * 7;
  unsigned char* rgba = (unsigned char*)calloc((size_t)*width * 16 * 4, 1);
  for (int g = 0; g < 223; ++g)
    for (int x = 1; x < 7; ++x)
      for (int y = 0; y < 16; ++y) rgba[((long)y * *width + g * 7 + x) * 4 + 3] = 255;
  return rgba;
}

// 15,000 "#define" lines, then lines of about 1,000 characters that use the
// names: 795 KB. The first row drawn is the first long line.
std::string DefinesAndLongLines(int* first) {
  std::string t;
  for (int i = 0; i < 15000; i++) t += "#define NAME_" + std::to_string(10000 + i) + " " + std::to_string(i) + "\n";
  *first = 15000;
  while (t.size() < 795000) {
    std::string l = "int v = ";
    for (int k = 0; l.size() < 1000; k++)
      l += "NAME_" + std::to_string(10000 + (k * 7919 + (int)t.size()) % 15000) + " + sqrt(x" + std::to_string(k) +
           ") * 12 + ";
    t += l + ";\n";
  }
  return t;
}

struct Row {
  const char* name;
  int variant;
  long long budget;
};

class HostileEditorTexts : public InterfaceTest, public ::testing::WithParamInterface<Row> {
 protected:
  void SetUp() override { MakeWithVideo(); }
};

// Three frames of the text; the rows drawn hold the names' colour (class 6
// grey in glimpse and before no ".", slanted) and the built-in function's.
bool Frames(C3DAPI* api, int variant) {
  SetEditVariant(variant);
  ClearEditInput();
  std::unique_ptr<Edit> ed(new Edit);
  ed->editorFont.SetAPI(api);
  int w;
  unsigned char* strip = Strip(&w);
  const bool loaded = ed->editorFont.MemLoad(strip, w, 16, nullptr, 1011) == 1;
  ed->editorFont.SetEspace(1);
  ed->editorFont.SetEspacement(5);
  ed->ConvertInner();
  ed->Seer();
  int first = 0;
  ed->setText(DefinesAndLongLines(&first).c_str());
  ed->cursorOffset = (int)(ed->lineStart[first + 5] - ed->text);
  ed->formatText();
  ed->firstLine = first;
  EditQuadObserver = Watch;
  int grey = 0, function = 0;
  for (int f = 0; f < 3; f++) {
    seen.clear();
    DuzodClearLog();
    ed->draw(1280, 1024, 1, 1);
    for (const EditQuad& q : seen) {
      grey += q.r == 0.5f && q.g == 0.5f && q.b == 0.5f;
      function += q.r == 0.8f && q.g == 0.8f && q.b == 0.8f;
    }
  }
  EditQuadObserver = nullptr;
  ed->editorFont.Free();
  ClearEditInput();
  SetEditVariant(EDIT_VARIANT_EDITOR);
  if (!loaded || grey == 0 || function == 0) {
    fprintf(stderr, "  row failed: font %d, %d name and %d function glyphs\n", loaded, grey, function);
    return false;
  }
  return true;
}

// What the data can produce: the editor's own buffers (text, clipboard, line
// tables, undo copies), 15,000 names in its lists and their lookup, a frame's
// recorded quads, and the sanitizer's shadow of them.
const Row kRows[] = {
    {"EditorDefinesAndLongLines795KB", EDIT_VARIANT_EDITOR, 128 * kMiB},
    {"GlimpseDefinesAndLongLines795KB", EDIT_VARIANT_GLIMPSE, 128 * kMiB},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

TEST_P(HostileEditorTexts, DrawnWithinLimits) {
  const Row& row = GetParam();
  C3DAPI* a = api;
  const ChildOutcome out = RunLimited([a, &row] { return Frames(a, row.variant); });
  printf("%s: %s\n", row.name, out.Describe().c_str());
  EXPECT_TRUE(out.Good()) << row.name;
  EXPECT_LE(out.PeakAboveBase(), row.budget) << row.name << ": over its budget of " << row.budget / kMiB << " MiB";
}

INSTANTIATE_TEST_SUITE_P(Table, HostileEditorTexts, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
