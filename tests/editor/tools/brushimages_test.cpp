// The brush image library: which files of the "Brushes" folder become entries
// and in what order, how each colour type loads, the sampling rule, and the
// library's limits. Known answers: tests/fixtures/tools/brush_make_images.py.
#include <math.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "../viewport/view_fixture.h"
#include "editor/tools/brushimages.h"
#include "platform/kit/log.h"

namespace brushimages_test {

const std::string kFixtures = std::string(VELMORA_FIXTURES) + "/tools/";

std::string Base(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

class BrushImagesTest : public ViewTest {
 protected:
  TempDir root;
  std::string folder;
  char savedPath[VELMORA_PATH_SIZE] = {};

  void SetUp() override {
    ViewTest::SetUp();
    memcpy(savedPath, ExecutablePath, sizeof savedPath);
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", root.path.c_str());
    folder = root.File("Brushes");
    mkdir(folder.c_str(), 0700);
    FreeBrushes();
    kit::ClearLog();
  }
  void TearDown() override {
    FreeBrushes();
    memcpy(ExecutablePath, savedPath, sizeof savedPath);
    if (DIR* d = opendir(folder.c_str())) {
      while (dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
          unlink((folder + "/" + e->d_name).c_str());
      closedir(d);
    }
    rmdir(folder.c_str());
    ViewTest::TearDown();
  }
  void Put(const std::string& name, const std::vector<unsigned char>& bytes) { WriteBytes(folder + "/" + name, bytes); }
  void PutFixture(const std::string& name, const std::string& as) { Put(as, ReadBytes(kFixtures + name)); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < nBrushes; i++) names.push_back(Base(Brushes[i].path));
    return names;
  }
  int InfoLines(const char* word) const {
    int n = 0;
    for (int i = 0; i < kit::LogCount(); i++)
      if (strstr(kit::LogLineAt(i), word)) n++;
    return n;
  }
};

TEST_F(BrushImagesTest, PngNamesOfAnyCaseBecomeEntriesInStrcmpOrder) {
  for (const char* name : {"b.png", "A.PNG", "a.png", "brush.png.bak", "png", "notes.txt", "x.Png"})
    PutFixture("brush_grey_2x1.png", name);
  char before[4096], after[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  LoadBrushes();
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);  // listed by absolute path
  EXPECT_EQ(Names(), (std::vector<std::string>{"A.PNG", "a.png", "b.png", "png", "x.Png"}));
  EXPECT_EQ(std::string(Brushes[0].path), folder + "/A.PNG");
  EXPECT_EQ(selectedBrushes, 0);
  EXPECT_NE(Brushes[0].rgba, nullptr);
  EXPECT_EQ(Brushes[1].rgba, nullptr);  // loaded when chosen
  SelectBrush(3);
  EXPECT_EQ(selectedBrushes, 3);
  EXPECT_EQ(Brushes[3].width, 2);  // the file named png decodes too
  EXPECT_EQ(Render.IsActiveTexture(BRUSH_THUMBNAIL_SLOT), 1);
  EXPECT_EQ(Render.GetWidthTexture(BRUSH_THUMBNAIL_SLOT), BRUSH_THUMBNAIL_SIDE);
  EXPECT_EQ(Render.GetHeightTexture(BRUSH_THUMBNAIL_SLOT), BRUSH_THUMBNAIL_SIDE);
}

TEST_F(BrushImagesTest, EachColourTypeLoadsItsGreyAndRgbaPixels) {
  std::ifstream answers(kFixtures + "brush_answers.txt");
  std::string line;
  int checked = 0;
  while (std::getline(answers, line)) {
    std::istringstream in(line);
    std::string kind, name;
    in >> kind >> name;
    if (kind != "grey" && kind != "rgba") continue;
    FreeBrushes();
    PutFixture(name, "image.png");
    LoadBrushes();
    ASSERT_EQ(nBrushes, 1) << name;
    const brush& b = Brushes[0];
    std::vector<int> expected, got;
    for (int v; in >> v;) expected.push_back(v);
    const unsigned char* pixels = kind == "grey" ? b.grey : b.rgba;
    ASSERT_NE(pixels, nullptr) << name;
    ASSERT_EQ(expected.size(), (size_t)b.width * b.height * (kind == "grey" ? 1 : 4)) << name;
    got.assign(pixels, pixels + expected.size());
    EXPECT_EQ(got, expected) << kind << " " << name;
    checked++;
  }
  EXPECT_EQ(checked, 8);
}

TEST_F(BrushImagesTest, WeightSamplesTheCurrentImageWithWrappedCoordinates) {
  PutFixture("brush_gradient.png", "gradient.png");
  LoadBrushes();
  ASSERT_EQ(nBrushes, 1);
  std::ifstream answers(kFixtures + "brush_answers.txt");
  std::string line;
  int checked = 0;
  while (std::getline(answers, line)) {
    std::istringstream in(line);
    std::string kind, a, b, w;
    in >> kind >> a >> b >> w;
    if (kind != "weight") continue;
    EXPECT_FLOAT_EQ(BrushWeight(strtof(a.c_str(), nullptr), strtof(b.c_str(), nullptr)),
                    strtof(w.c_str(), nullptr))
        << line;
    checked++;
  }
  EXPECT_GT(checked, 20);
  for (float x : {INFINITY, -INFINITY, 1e30f, -1e30f, 16777217.0f}) {
    const float weight = BrushWeight(x, -x);
    EXPECT_TRUE(weight >= 0.0f && weight <= 1.0f) << x;
  }
}

TEST_F(BrushImagesTest, EmptyLibraryWeighsOneWithABlackThumbnailAndIsReadOnce) {
  rmdir(folder.c_str());  // no folder at all
  LoadBrushes();
  EXPECT_EQ(nBrushes, 0);
  EXPECT_EQ(BrushWeight(0.2f, -0.7f), 1.0f);
  EXPECT_EQ(Render.IsActiveTexture(BRUSH_THUMBNAIL_SLOT), 1);
  SelectBrush(1);
  EXPECT_EQ(selectedBrushes, 0);
  mkdir(folder.c_str(), 0700);
  PutFixture("brush_grey_2x1.png", "late.png");
  LoadBrushes();
  EXPECT_EQ(nBrushes, 0);  // files added later are not seen
  FreeBrushes();
  LoadBrushes();
  EXPECT_EQ(nBrushes, 1);
}

TEST_F(BrushImagesTest, FilesThatDoNotDecodeAreLeftOutWithOneLogLineEach) {
  std::vector<unsigned char> cut = ReadBytes(kFixtures + "brush_colour.png");
  cut.resize(cut.size() - 20);  // the image data cut short
  std::vector<unsigned char> header = ReadBytes(kFixtures + "brush_grey_2x1.png");
  header.resize(40);  // the header alone
  Put("a.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
  Put("b.png", cut);
  PutFixture("brush_grey_2x1.png", "c.png");
  Put("d.png", header);
  PutFixture("brush_colour.png", "e.png");
  Put("f.png", {});
  LoadBrushes();
  EXPECT_EQ(Names(), (std::vector<std::string>{"c.png", "d.png", "e.png", "f.png"}));
  EXPECT_EQ(InfoLines("does not decode"), 2);
  SelectBrush(1);  // d does not decode: e takes its place
  EXPECT_EQ(Names(), (std::vector<std::string>{"c.png", "e.png", "f.png"}));
  EXPECT_EQ(selectedBrushes, 1);
  EXPECT_EQ(Brushes[1].width, 4);
  SelectBrush(2);  // f is empty: the choice wraps to the first
  EXPECT_EQ(Names(), (std::vector<std::string>{"c.png", "e.png"}));
  EXPECT_EQ(selectedBrushes, 0);
  EXPECT_EQ(InfoLines("does not decode"), 4);
  EXPECT_NE(strstr(kit::LastLogLine("info"), "f.png"), nullptr);
  SelectBrush(-1);  // wraps backwards
  EXPECT_EQ(selectedBrushes, 1);
}

TEST_F(BrushImagesTest, NothingDecodableLeavesAnEmptyLibrary) {
  Put("x.png", {1, 2, 3});
  Put("y.png", {});
  LoadBrushes();
  EXPECT_EQ(nBrushes, 0);
  EXPECT_EQ(BrushWeight(0, 0), 1.0f);
  EXPECT_EQ(Render.IsActiveTexture(BRUSH_THUMBNAIL_SLOT), 1);
}

TEST_F(BrushImagesTest, PastTheTableOnlyTheFirstNamesAreKeptWithOneLogLine) {
  const std::vector<unsigned char> bytes = ReadBytes(kFixtures + "brush_grey_2x1.png");
  for (int i = 0; i < BRUSH_IMAGES + 4; i++) {
    char name[32];
    snprintf(name, sizeof name, "img%03d.png", (BRUSH_IMAGES + 3 - i));  // written in reverse order
    Put(name, bytes);
  }
  LoadBrushes();
  ASSERT_EQ(nBrushes, BRUSH_IMAGES);
  EXPECT_EQ(Base(Brushes[0].path), "img000.png");
  EXPECT_EQ(Base(Brushes[BRUSH_IMAGES - 1].path), "img255.png");
  EXPECT_EQ(InfoLines("4 brush images"), 1);
}

TEST_F(BrushImagesTest, TheBundleHoldsSixGreyImagesThatPushInTheirMiddle) {
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s/../../editor/bundle", VELMORA_FIXTURES);
  LoadBrushes();
  ASSERT_EQ(nBrushes, 6);
  for (int i = nBrushes - 1; i >= 0; i--) {
    SelectBrush(i);
    ASSERT_EQ(selectedBrushes, i);
    EXPECT_EQ(Brushes[i].width, 128);
    EXPECT_EQ(Brushes[i].height, 128);
  }
  ASSERT_EQ(nBrushes, 6);
  EXPECT_EQ(Base(Brushes[0].path), "01_soft_disc.png");
  EXPECT_GT(BrushWeight(0, 0), 0.99f);   // black in the middle
  EXPECT_EQ(BrushWeight(-1, -1), 0.0f);  // white in the corner
}

}  // namespace brushimages_test
