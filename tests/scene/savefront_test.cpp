// The editor's save front end: save names and folders, options, thumbnails
// (from a picture made by python3-pil), the writer's failure shown, previews of
// scene files with bounded texts, view captures and a new scene's keep options.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>  // Required for: mkdir()
#include <unistd.h>    // Required for: chdir(), getcwd(), access()

#include <string>
#include <vector>

#include "../support/fixture.h"
#include "../support/temp_dir.h"
#include "foundation/globals.h"
#include "image/png.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savefront.h"
#include "scene/savestate.h"
#include "scene/sceneio.h"

namespace {

using Bytes = std::vector<unsigned char>;

int IntAt(const Bytes& b, size_t at) {
  int v;
  memcpy(&v, &b[at], 4);
  return v;
}

class SaveFront : public ::testing::Test {
 protected:
  TempDir dir;
  char savedPath[VELMORA_PATH_SIZE];
  void SetUp() override {
    memcpy(savedPath, current_path, sizeof savedPath);
    snprintf(current_path, sizeof current_path, "%s", dir.path.c_str());
    saveqel_objectsonly = saveqel_texturebank = 0;
    thumbnailoption = 0;
    thumbnails_filename[0] = 0;
    POK_INFO_Text[0] = 0;
    Scene.Comment[0] = 0;
  }
  void TearDown() override {
    memcpy(current_path, savedPath, sizeof savedPath);
    saveqel_objectsonly = 0;
    thumbnailoption = 0;
    thumbnails_filename[0] = 0;
    Scene.saveProgress = nullptr;
    Scene.Comment[0] = 0;
  }
};

TEST_F(SaveFront, NamesAndFolders) {
  DoSaveQEL("level");
  EXPECT_EQ(POK_INFO_Text[0], 0) << POK_INFO_Text;
  EXPECT_FALSE(ReadBytes(dir.File("level.qel")).empty());
  EXPECT_STREQ(str_directory_qel, "");
  const std::string kept = dir.File("level.QELVR");
  DoSaveQEL(kept.c_str());
  EXPECT_FALSE(ReadBytes(kept).empty());
  EXPECT_EQ(str_directory_qel, dir.path);
  DoSaveQEL(dir.File("walk.txt").c_str());
  EXPECT_FALSE(ReadBytes(dir.File("walk.txt.qel")).empty());
  // The progress window saw the save through.
  EXPECT_EQ(ProgressBarOpen, 0);
  EXPECT_GT(ProgressBarCalls, 0);
  EXPECT_STREQ(ProgressBarText, "Saving...");
  EXPECT_EQ(ProgressBarFraction, 1.0f);
}

// Where a named file goes: a bare name into the current folder, or, while there
// is none, the working folder; names with a folder part and absolute names as
// they are.
TEST(CurrentFolder, FilesNamedWithoutAFolder) {
  char saved[VELMORA_PATH_SIZE];
  memcpy(saved, current_path, sizeof saved);
  const struct {
    const char* folder;
    const char* name;
    const char* path;
  } rows[] = {
      {"/models", "level.qel", "/models/level.qel"},
      {"", "level.qel", "level.qel"},
      {"/models", "sub/level.qel", "sub/level.qel"},
      {"/models", "sub\\level.qel", "sub\\level.qel"},
      {"/models", "/abs/level.qel", "/abs/level.qel"},
      {"/models", "/level.qel", "/level.qel"},
      {"", "/level.qel", "/level.qel"},
      {"/models", "\\level.qel", "/models/\\level.qel"},
  };
  for (const auto& r : rows) {
    snprintf(current_path, sizeof current_path, "%s", r.folder);
    char out[64];
    ASSERT_TRUE(CurrentFolderFile(r.name, out, sizeof out)) << r.name;
    EXPECT_STREQ(out, r.path) << "[" << r.folder << "] " << r.name;
  }
  char small[8];
  EXPECT_FALSE(CurrentFolderFile("level.qel", small, sizeof small));
  memcpy(current_path, saved, sizeof saved);
}

std::string recentFile;
void KeepRecent(const char* name) { recentFile = name; }

// Without a current folder a bare name is saved in the working folder, never at
// the root, and the editor's load and preview find it there by the same name.
TEST_F(SaveFront, BareNamesWithoutACurrentFolderStayInTheWorkingFolder) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  current_path[0] = 0;
  AddRecentFilesHook = KeepRecent;
  const std::string name = "velmora_relative_" + std::to_string(getpid());
  const std::string atRoot = "/" + name + ".qel";
  DoSaveQEL(name.c_str());
  const bool rooted = access(atRoot.c_str(), F_OK) == 0;
  if (rooted) unlink(atRoot.c_str());
  EXPECT_FALSE(rooted) << "saved at " << atRoot;
  EXPECT_EQ(POK_INFO_Text[0], 0) << POK_INFO_Text;
  EXPECT_FALSE(ReadBytes(dir.File(name + ".qel")).empty());
  EXPECT_EQ(recentFile, name + ".qel");
  QEL* loaded = new QEL;
  loaded->Load((name + ".qel").c_str(), 0);
  EXPECT_EQ(loaded->LoadFailed, 0) << loaded->LoadErrorText;
  delete loaded;
  char* preview = ReadPreviewQEL((name + ".qel").c_str());
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(strstr(preview, "cannot be read"), nullptr) << preview;
  free(preview);
  // A relative name with a folder part is taken from the working folder too.
  ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0700), 0);
  DoSaveQEL("sub/level");
  EXPECT_FALSE(ReadBytes(dir.File("sub/level.qel")).empty());
  EXPECT_STREQ(str_directory_qel, "sub");
  unlink(dir.File("sub/level.qel").c_str());
  rmdir(dir.File("sub").c_str());
  // With a current folder (the folder a scene was opened from) the bare name goes there.
  ASSERT_EQ(mkdir(dir.File("models").c_str(), 0700), 0);
  snprintf(current_path, sizeof current_path, "%s", dir.File("models").c_str());
  DoSaveQEL(name.c_str());
  EXPECT_FALSE(ReadBytes(dir.File("models/" + name + ".qel")).empty());
  EXPECT_EQ(recentFile, dir.File("models/" + name + ".qel"));
  unlink(dir.File("models/" + name + ".qel").c_str());
  rmdir(dir.File("models").c_str());
  AddRecentFilesHook = nullptr;
  ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(SaveFront, WritersFailureIsShown) {
  DoSaveQEL(dir.File("none/level.qel").c_str());
  EXPECT_NE(strstr(POK_INFO_Text, "could not be written"), nullptr) << POK_INFO_Text;
}

TEST_F(SaveFront, ThumbnailFromAPictureIs256Wide) {
  thumbnailoption = 1;
  snprintf(thumbnails_filename, sizeof thumbnails_filename, "%s", FixturePath("scene/thumb_source_1024x512.png").c_str());
  const std::string path = dir.File("t.qel");
  DoSaveQEL(path.c_str());
  Bytes b = ReadBytes(path);
  ASSERT_GT(b.size(), 400u);
  ASSERT_EQ(b[339], 1);
  ASSERT_EQ(b[336], 0);
  const int size = IntAt(b, 360);
  ASSERT_GT(size, 0);
  ASSERT_LE(360 + 4 + (size_t)size, b.size());
  IMAGE_DATAS im;
  memset(&im, 0, sizeof im);
  READ_PNG_FROM_MEM((const char*)&b[364], size, &im, 0);
  ASSERT_NE(im.data, nullptr);
  EXPECT_EQ(im.width, 256);
  EXPECT_EQ(im.height, 128);
  // The quadrants of the source: red, green / blue, white.
  const struct {
    int x, y;
    unsigned char r, g, b;
  } samples[] = {{0, 0, 255, 0, 0}, {255, 0, 0, 255, 0}, {0, 127, 0, 0, 255}, {200, 100, 255, 255, 255}};
  for (const auto& s : samples) {
    const unsigned char* p = im.data + (s.y * 256 + s.x) * 4;
    EXPECT_EQ(p[0], s.r) << s.x << "," << s.y;
    EXPECT_EQ(p[1], s.g) << s.x << "," << s.y;
    EXPECT_EQ(p[2], s.b) << s.x << "," << s.y;
  }
  free(im.data);
  // python3-pil reads the same picture.
  if (system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0) {
    const std::string png = dir.File("thumb.png");
    WriteBytes(png, Bytes(b.begin() + 364, b.begin() + 364 + size));
    const std::string command = "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                                "print(im.size[0], im.size[1], *im.convert('RGB').getpixel((200, 100)))\" " + png;
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[64] = {0};
    EXPECT_NE(fgets(line, sizeof line, p), nullptr);
    pclose(p);
    EXPECT_STREQ(line, "256 128 255 255 255\n");
  }
  EXPECT_EQ(Scene.Thumbnail.Data, nullptr) << "the scene keeps no thumbnail after the save";
  // Objects only: no thumbnail whatever the option.
  saveqel_objectsonly = 1;
  DoSaveQEL(path.c_str());
  EXPECT_EQ(ReadBytes(path)[339], 0);
}

TEST_F(SaveFront, ThumbnailSizeOfAView) {
  const struct {
    int w, h, tw, th;
  } rows[] = {{1920, 1080, 350, 196}, {800, 600, 200, 150}, {0, 0, 0, 0}};
  for (const auto& r : rows) {
    int w, h;
    ThumbnailSize(r.w, r.h, &w, &h);
    EXPECT_EQ(w, r.tw) << r.w;
    EXPECT_EQ(h, r.th) << r.w;
  }
  // A 10 x 8 screen whose pixel (x, y) holds x, y: a 3-row bar, a 6-wide view.
  IMAGE_DATAS screen = {nullptr, 10, 8, 0, 1, 0};
  std::vector<unsigned char> px(10 * 8 * 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      px[(y * 10 + x) * 4] = (unsigned char)x;
      px[(y * 10 + x) * 4 + 1] = (unsigned char)y;
    }
  screen.data = px.data();
  unsigned char* c = CaptureView(&screen, 6, 3, 2, 2);
  ASSERT_NE(c, nullptr);
  // Rows (j * (8 - 3 - 2)) / 2 + 4: 4 and 5; columns (i * 5) / 2: 0 and 2.
  const unsigned char want[2][2][2] = {{{0, 4}, {2, 4}}, {{0, 5}, {2, 5}}};
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(c[(j * 2 + i) * 4], want[j][i][0]);
      EXPECT_EQ(c[(j * 2 + i) * 4 + 1], want[j][i][1]);
      EXPECT_EQ(c[(j * 2 + i) * 4 + 3], 255);
    }
  free(c);
}

// A header of 360 bytes: text bytes 4 to 259, comment and thumbnail flags.
Bytes Header(const char* text, bool comment, bool thumbnail) {
  Bytes b(360, 0);
  memcpy(&b[0], "QEL", 4);
  memcpy(&b[4], text, strlen(text));
  b[336] = comment ? 1 : 0;
  b[339] = thumbnail ? 1 : 0;
  return b;
}

bool Grey16() {
  if (im_thumb.width != 16 || im_thumb.height != 16 || !im_thumb.data) return false;
  for (int k = 0; k < 16 * 16 * 4; ++k)
    if (im_thumb.data[k] != 64) return false;
  return true;
}

TEST_F(SaveFront, PreviewTexts) {
  const std::string path = dir.File("p.qel");
  // Without description or thumbnail.
  WriteBytes(path, Header("Head\r\n", false, false));
  char* t = ReadPreviewQEL(path.c_str());
  EXPECT_EQ(std::string(t), "File [.QEL] : \"" + path + "\"\r\nHead\r\n");
  EXPECT_TRUE(Grey16());
  free(t);
  // With a description and a thumbnail of the writer.
  Bytes b = Header("Head\r\n", true, true);
  Bytes comment(4096, 0);
  memcpy(comment.data(), "my scene", 8);
  b.insert(b.end(), comment.begin(), comment.end());
  IMAGE_DATAS im = {nullptr, 3, 2, 0, 0, 0};
  std::vector<unsigned char> px(3 * 2 * 4, 200);
  im.data = px.data();
  char block[4096];
  int length = 0;
  COMPRESS_PNG(&im, 2, block, sizeof block, &length);
  ASSERT_GT(length, 0);
  b.insert(b.end(), (unsigned char*)&length, (unsigned char*)&length + 4);
  b.insert(b.end(), block, block + length);
  WriteBytes(path, b);
  t = ReadPreviewQEL(path.c_str());
  std::string line;
  for (int k = 0; k < 44; ++k) line += k ? " -" : "-";
  EXPECT_EQ(line.size(), 87u);
  EXPECT_EQ(std::string(t), "File [.QEL] : \"" + path + "\"\r\nHead\r\n" + line + "\r\nmy scene\r\n");
  EXPECT_EQ(im_thumb.width, 3);
  EXPECT_EQ(im_thumb.height, 2);
  free(t);
}

TEST_F(SaveFront, PreviewOfBadFilesIsBounded) {
  const std::string path = dir.File("p.qel");
  // A header text without a zero and a comment of 4096 letters: 256 and 4095 of them.
  Bytes b = Header("", true, true);
  memset(&b[4], 'h', 256);
  b.insert(b.end(), 4096, 'c');
  int huge = 0x7FFFFFF0;
  b.insert(b.end(), (unsigned char*)&huge, (unsigned char*)&huge + 4);
  b.insert(b.end(), 100, 0);
  WriteBytes(path, b);
  char* t = ReadPreviewQEL(path.c_str());
  std::string s(t);
  EXPECT_EQ(s.find(std::string(257, 'h')), std::string::npos);
  EXPECT_NE(s.find(std::string(256, 'h')), std::string::npos);
  EXPECT_NE(s.find(std::string(4095, 'c') + "\r\n"), std::string::npos);
  EXPECT_EQ(s.find(std::string(4096, 'c')), std::string::npos);
  EXPECT_TRUE(Grey16()) << "a thumbnail larger than the file is not read";
  free(t);
  // A file shorter than its header, and a path that cannot be read.
  WriteBytes(path, Bytes(100, 'x'));
  t = ReadPreviewQEL(path.c_str());
  EXPECT_NE(strstr(t, "shorter"), nullptr) << t;
  EXPECT_TRUE(Grey16());
  free(t);
  t = ReadPreviewQEL(dir.File("none.qel").c_str());
  EXPECT_NE(strstr(t, "cannot be read"), nullptr) << t;
  EXPECT_TRUE(Grey16());
  free(t);
}

TEST_F(SaveFront, NewSceneKeepsTexturesWhenAsked) {
  for (int keep = 0; keep < 2; ++keep) {
    SCOPED_TRACE(keep);
    tag_preserve4 = keep;
    Scene.Textures[3].Present = 1;
    Scene.Textures[3].Width = Scene.Textures[3].Height = 4;
    Scene.Textures[3].Pixels = (unsigned char*)calloc(4 * 4 * 4, 1);
    Scene.RunScriptsMask = 15;
    Scene.shadowsMethod = 0;
    doNewQEL();
    EXPECT_EQ(Scene.Textures[3].Present, keep);
    EXPECT_EQ(Scene.RunScriptsMask, 0);
    EXPECT_EQ(Scene.shadowsMethod, 2);
    EXPECT_EQ(Scene.Focus, -1);
    EXPECT_EQ(Scene.CamXDep, 512);
    EXPECT_EQ(Scene.CamYDep, -128);
    EXPECT_EQ(Scene.CamZoom, 15.0f);
    EXPECT_EQ(Scene.CleanTextures, 1);
    EXPECT_EQ(Scene.QELFields::CleanAdded, 1);
    tag_preserve4 = 0;
    Scene.CleanTextures = 1;
    Scene.Clean();
  }
}

TEST_F(SaveFront, TreeSaveErrorShownOnce) {
  Scene.TreeSaveError = 1;
  ShowTreeSaveError(&Scene);
  EXPECT_STREQ(POK_INFO_Text, "Error saving bone trees, too many sons for nodes.");
  EXPECT_EQ(Scene.TreeSaveError, 0);
  POK_INFO_Text[0] = 0;
  ShowTreeSaveError(&Scene);
  EXPECT_EQ(POK_INFO_Text[0], 0);
}

}  // namespace
