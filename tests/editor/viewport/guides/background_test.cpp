// The background picture: which name changes load slot 900 (the pictures are
// PNGs written by make_backgrounds.py), which are refused and how, the script
// slot and the switch, and the states and quad of the draw.
#include <stdio.h>
#include <unistd.h>  // Required for: mkdtemp(), unlink(), rmdir()

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "../view_fixture.h"
#include "editor/state/extra_files.h"
#include "editor/state/extra_vguides.h"
#include "editor/viewport/background.h"
#include "platform/duzod/startup.h"

namespace {

std::vector<std::pair<int, int>> params;
// The quads batched before the closing depth state drew them.
int quads = 0;
std::vector<float> corners, colours;
void Note(int kind, int value) {
  params.push_back({kind, value});
  if (kind == 1 && value == 1) {
    quads = Render.quadCount;
    corners.assign(Render.quads.positions, Render.quads.positions + 12 * quads);
    colours.assign(Render.quads.colours, Render.quads.colours + 16 * quads);
  }
}

std::string Picture(const char* name) { return std::string(GUIDES_PICTURES) + "/" + name; }

class Background : public ViewTest {
 protected:
  char logFolder[64] = "/tmp/vguides_log_XXXXXX";

  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_TRUE(Render.BEGIN());
    NameOfBackGroundImagePrev[0] = 0;
    BACKGROUND = 1;
    SETBACKGROUND = -1;
    init_back = 0;
    BACKsx = BACKsy = 0;
    params.clear();
    Render.paramsObserver = Note;
    ASSERT_NE(mkdtemp(logFolder), nullptr);
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", logFolder);
  }
  void TearDown() override {
    Render.paramsObserver = nullptr;
    Render.quadCount = 0;
    Render.END();
    Render.FreeTexture(BACKGROUND_SLOT);
    NameOfBackGroundImage[0] = NameOfBackGroundImagePrev[0] = 0;
    ExecutablePath[0] = 0;
    unlink((std::string(logFolder) + "/log.txt").c_str());
    rmdir(logFolder);
    ViewTest::TearDown();
  }
  static void Want(const char* name) {
    snprintf(NameOfBackGroundImage, sizeof NameOfBackGroundImage, "%s", Picture(name).c_str());
  }
  // Sizes of the textures created since the log was cleared.
  static std::vector<std::pair<int, int>> Created() {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < DuzodLogCount(); ++i) {
      const DuzodCall* c = DuzodLogAt(i);
      if (strncmp(c->name, "MTLAddTexture", 13) == 0) out.push_back({c->ints[0], c->ints[1]});
    }
    return out;
  }
  std::string Log() const {
    std::string text;
    if (FILE* f = fopen((std::string(logFolder) + "/log.txt").c_str(), "r")) {
      char line[4096];
      while (fgets(line, sizeof line, f)) text += line;
      fclose(f);
    }
    return text;
  }
};

TEST_F(Background, NameChangesLoadOrAreRefused) {
  typedef std::vector<std::pair<int, int>> Sizes;
  const struct {
    const char* name;
    void (*change)();
    Sizes created;
    const char* wanted;  // the name afterwards, relative to the pictures
    const char* prev;
  } rows[] = {
      {"a first name loads", [] { Want("red.png"); }, {{2, 2}}, "red.png", "red.png"},
      {"the same name again loads nothing", [] {}, {}, "red.png", "red.png"},
      {"a missing file puts the old name back", [] { Want("missing.png"); }, {}, "red.png", "red.png"},
      {"a file that does not decode is refused too", [] { Want("broken.png"); }, {}, "red.png", "red.png"},
      {"a new name loads", [] { Want("blue.png"); }, {{4, 2}}, "blue.png", "blue.png"},
      {"a new scene reloads", [] { NameOfBackGroundImagePrev[0] = 0; }, {{4, 2}}, "blue.png", "blue.png"},
      {"a script slot shows without reading", [] { Want("red.png"), SETBACKGROUND = 5; }, {}, "red.png", "blue.png"},
      {"the switch off draws and loads nothing", [] { SETBACKGROUND = -1, BACKGROUND = 0; }, {}, "red.png",
       "blue.png"},
      {"on again, the waiting name loads", [] { BACKGROUND = 1; }, {{2, 2}}, "red.png", "red.png"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    r.change();
    DuzodClearLog();
    quads = 0;
    DrawBack();
    EXPECT_EQ(Created(), r.created);
    EXPECT_EQ(NameOfBackGroundImage, Picture(r.wanted));
    EXPECT_EQ(NameOfBackGroundImagePrev, Picture(r.prev));
    EXPECT_EQ(quads, BACKGROUND ? 1 : 0);
    EXPECT_TRUE(Render.IsActiveTexture(BACKGROUND_SLOT));  // the first picture is never lost
    if (BACKGROUND) {
      EXPECT_EQ(Render.textures[0], SETBACKGROUND < 0 ? BACKGROUND_SLOT : SETBACKGROUND);
    }
  }
  EXPECT_EQ(init_back, 1);
  EXPECT_EQ(BACKsx, VIEW_W);
  EXPECT_EQ(BACKsy, VIEW_H);
  const std::string log = Log();
  EXPECT_NE(log.find("broken.png"), std::string::npos) << log;
  EXPECT_EQ(log.find("missing.png"), std::string::npos) << log;  // refused silently
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

// The states around the load and the full-view white quad.
TEST_F(Background, StatesAndQuad) {
  Want("red.png");
  DrawBack();
  const std::vector<std::pair<int, int>> want = {{7, 16}, {7, 15}, {1, 0}, {4, 5}, {6, 0}, {5, 0}, {1, 1}};
  ASSERT_GE(params.size(), want.size());  // the quad batch's own states follow
  const std::vector<std::pair<int, int>> opening(params.begin(), params.begin() + want.size());
  EXPECT_EQ(opening, want);
  ASSERT_EQ(quads, 1);
  float x[4], y[4];
  for (int k = 0; k < 4; ++k) {
    x[k] = corners[3 * k] + 512;
    y[k] = corners[3 * k + 1] + 384;
    EXPECT_EQ(colours[4 * k], 1);
    EXPECT_EQ(colours[4 * k + 3], 1);
  }
  EXPECT_EQ(*std::min_element(x, x + 4), 0);
  EXPECT_EQ(*std::max_element(x, x + 4), VIEW_W);
  EXPECT_EQ(*std::min_element(y, y + 4), 0);
  EXPECT_EQ(*std::max_element(y, y + 4), VIEW_H);
}

// With no picture ever loaded, the size test tries once per size: a file that
// does not decode is not read again every frame, and no quad covers the view.
TEST_F(Background, UndecodableStartPictureIsTriedOncePerSize) {
  Want("broken.png");
  snprintf(NameOfBackGroundImagePrev, sizeof NameOfBackGroundImagePrev, "%s", NameOfBackGroundImage);
  quads = 0;
  for (int frame = 0; frame < 3; ++frame) DrawBack();
  EXPECT_EQ(quads, 0);
  EXPECT_EQ(init_back, 0);
  const std::string log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_FALSE(Render.IsActiveTexture(BACKGROUND_SLOT));
}

// LoadBack loads whatever was loaded; FreeBack empties the slot.
TEST_F(Background, LoadAndFree) {
  Want("blue.png");
  LoadBack();
  LoadBack();
  const std::vector<std::pair<int, int>> twice = {{4, 2}, {4, 2}};
  EXPECT_EQ(Created(), twice);
  EXPECT_EQ(NameOfBackGroundImagePrev, Picture("blue.png"));
  Want("missing.png");
  LoadBack();
  EXPECT_EQ(NameOfBackGroundImage, Picture("blue.png"));
  FreeBack();
  EXPECT_FALSE(Render.IsActiveTexture(BACKGROUND_SLOT));
}

}  // namespace
