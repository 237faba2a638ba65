// The glimpse program itself on the sample scene (needs a display, Xvfb in CI):
// driven by a drive file, it titles its window, sizes it from the screen,
// leaves captures in <build>/artifacts/glimpse/, ends on Escape and keeps its zoom.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "image/imagedata.h"
#include "image/png.h"
#include "tests/support/temp_dir.h"

namespace {

struct GlimpseRun {
  int status = -1;
  std::string log;
  std::string settings;
  int folderMode = 0;     // permission bits of the user data folder
  bool mirrored = false;  // the editor font and the tutorial copied into it
};

// Runs glimpse on the sample with HOME and XDG_DATA_HOME in a fresh folder, driven
// by driveLines, or by default: captures prefix_frameN at frames 3, 4 (with F1)
// and 16, Escape at frame 17.
GlimpseRun RunGlimpse(const std::string& prefix, const char* driveLines = nullptr) {
  GlimpseRun r;
  char home[] = "/tmp/glimpse_runXXXXXX";
  if (!mkdtemp(home)) return r;
  const std::string drive = std::string(home) + "/test.drive";
  FILE* f = fopen(drive.c_str(), "w");
  if (!f) return r;
  if (driveLines)
    fputs(driveLines, f);
  else
    fprintf(f,
          "frame 3 capture %s_frame3\nframe 4 key F1\nframe 4 capture %s_frame4_f1\n"
          "frame 16 capture %s_frame16\nframe 17 key Escape\n",
          prefix.c_str(), prefix.c_str(), prefix.c_str());
  fclose(f);
  const std::string log = std::string(home) + "/log.txt";
  const std::string cmd = std::string("HOME=") + home + " XDG_DATA_HOME=" + home + "/data VELMORA_GLIMPSE_DRIVE=" +
                          drive + " LSAN_OPTIONS=use_tls=0:suppressions=" + GLIMPSE_LSAN_SUPPRESSIONS + " " + GLIMPSE_PROGRAM +
                          " " + VELMORA_SAMPLES + "/welcome.qel >" + log + " 2>&1";
  const int status = system(cmd.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.log = ReadText(log);
  const std::string folder = std::string(home) + "/data/RQT/Velmora";
  r.settings = ReadText(folder + "/vwredit.cfg");
  struct stat st;
  if (stat(folder.c_str(), &st) == 0) r.folderMode = st.st_mode & 0777;
  r.mirrored = access((folder + "/Edit/consola.ttf").c_str(), R_OK) == 0 &&
               access((folder + "/Tutorials/tutorial9.html").c_str(), R_OK) == 0;
  const std::string rm = std::string("rm -rf ") + home;
  if (system(rm.c_str()) != 0) r.status = -2;
  return r;
}

// The capture path the log gives for a frame; empty when none.
std::string CapturePath(const std::string& log, int frame) {
  const std::string key = "capture frame " + std::to_string(frame) + ",";
  const size_t at = log.find(key);
  if (at == std::string::npos) return "";
  const size_t colon = log.find("\": ", at);
  const size_t end = log.find('\n', at);
  if (colon == std::string::npos || end == std::string::npos) return "";
  return log.substr(colon + 3, end - colon - 3);
}

}  // namespace

TEST(GlimpseProgram, SampleSceneDrivenRun) {
  const GlimpseRun r = RunGlimpse("run");
  ASSERT_EQ(r.status, 0) << r.log;

  // The window: "Velmora Glimpse : " and the path; height 20/27 of the screen's.
  EXPECT_NE(r.log.find(std::string("title \"Velmora Glimpse : ") + VELMORA_SAMPLES + "/welcome.qel\""),
            std::string::npos)
      << r.log;
  int sw = 0, sh = 0, ww = 0, wh = 0;
  const size_t at = r.log.find("glimpse: screen ");
  ASSERT_NE(at, std::string::npos) << r.log;
  ASSERT_EQ(sscanf(r.log.c_str() + at, "glimpse: screen %d x %d, window %d x %d", &sw, &sh, &ww, &wh), 4);
  EXPECT_EQ(wh, (int)(sh * 0.7407407407407408));
  EXPECT_EQ(ww, (int)((float)wh * 1.5f));

  // Every capture is a PNG of the window's size, kept for people to look at.
  for (int frame : {3, 4, 16}) {
    SCOPED_TRACE(frame);
    const std::string path = CapturePath(r.log, frame);
    ASSERT_FALSE(path.empty()) << r.log;
    EXPECT_NE(path.find("/artifacts/glimpse/"), std::string::npos) << path;
    IMAGE_DATAS image = {};
    READ_PNG(path.c_str(), &image, 0);
    EXPECT_EQ(image.width, ww);
    EXPECT_EQ(image.height, wh);
    ImageFree(&image);
    printf("capture: %s\n", path.c_str());
  }

  // The user data folder, private, with the resources the editor needs.
  EXPECT_EQ(r.folderMode, 0700);
  EXPECT_TRUE(r.mirrored);
  // Escape ended the run; the zoom the editor kept is written back.
  EXPECT_EQ(r.settings, "zoom 100\n");
}

namespace {

struct Shot {
  IMAGE_DATAS image = {};
  ~Shot() { ImageFree(&image); }
  const unsigned char* At(int x, int y) const { return image.data + ((size_t)y * image.width + x) * 4; }
};

bool Near(const unsigned char* p, int r, int g, int b) {
  return abs(p[0] - r) <= 3 && abs(p[1] - g) <= 3 && abs(p[2] - b) <= 3;
}

}  // namespace

// The colours of the sample's frames.
TEST(GlimpseProgram, SampleScenePixels) {
  const GlimpseRun r = RunGlimpse("pixels");
  ASSERT_EQ(r.status, 0) << r.log;
  Shot shots[3];
  const int frames[3] = {3, 4, 16};
  for (int i = 0; i < 3; i++) {
    READ_PNG(CapturePath(r.log, frames[i]).c_str(), &shots[i].image, 0);
    ASSERT_GT(shots[i].image.width, 100);
  }
  const Shot& base = shots[0];
  const Shot& flash = shots[1];
  const int w = base.image.width, h = base.image.height, x = (int)(w * 0.85);
  const int rows = h / 4;

  // Background (0.17, 0.4, 0.4) under the editor's (0, 0, 0, 0.7), with darker
  // stripes: only the two colours, and both of them.
  int stripes = 0;
  for (int y = 0; y < rows; y++) {
    const unsigned char* p = base.At(x, y);
    EXPECT_TRUE(Near(p, 13, 31, 31) || Near(p, 12, 29, 29)) << "row " << y;
    if (y > 0 && memcmp(p, base.At(x, y - 1), 3) != 0) stripes++;
  }
  EXPECT_GT(stripes, 2);
  // The margin (1, 1, 1, 0.3) over it.
  int margin = 0;
  for (int y = 0; y < rows; y++) margin += Near(base.At(2, y), 86, 98, 98);
  EXPECT_GT(margin, rows / 2);
  // Type-word cyan and margin-digit green, told by hue.
  int cyan = 0, green = 0;
  for (int y = 0; y < h; y++)
    for (int xx = 0; xx < w; xx++) {
      const unsigned char* p = base.At(xx, y);
      if (p[1] >= p[0] + 100 && p[2] >= p[0] + 100) cyan++;
      if (p[1] >= p[0] + 100 && p[1] >= p[2] + 100) green++;
    }
  EXPECT_GT(cyan, 0);
  EXPECT_GT(green, 0);
  // F1: the additive flash at 1.0 adds 0.3 x 255 on the column; text 1 shows.
  for (int y = 0; y < rows; y++)
    for (int c = 0; c < 3; c++) EXPECT_NEAR(flash.At(x, y)[c], base.At(x, y)[c] + 77, 3) << "row " << y;
  int changed = 0;
  for (int y = 0; y < h; y++)
    for (int xx = 0; xx < w; xx++) changed += abs(flash.At(xx, y)[1] - base.At(xx, y)[1] - 77) > 10;
  EXPECT_GT(changed, 0);
  // Frame 16: the flash has faded.
  for (int y = 0; y < rows; y++) {
    const unsigned char* p = shots[2].At(x, y);
    EXPECT_TRUE(Near(p, 13, 31, 31) || Near(p, 12, 29, 29)) << "row " << y;
  }
}

// What stops glimpse before it shows anything: a message on standard error and status 1.
// A scene that cannot be read is refused before the window opens, where it once opened
// an empty view; one that can be read but whose path is past the scene name's room, too.
TEST(GlimpseProgram, RefusalsEndWithStatusOne) {
  char home[] = "/tmp/glimpse_refusedXXXXXX";
  ASSERT_NE(mkdtemp(home), nullptr);
  const std::string h = home;
  // An editor font that exists but cannot be loaded (it is not copied over).
  ASSERT_EQ(system(("mkdir -p " + h + "/bad/RQT/Velmora/Edit && echo broken > " + h +
                    "/bad/RQT/Velmora/Edit/consola.ttf")
                       .c_str()),
            0);
  const std::string sample = std::string(VELMORA_SAMPLES) + "/welcome.qel";
  // A copy of the sample 1,100 bytes down a folder tree.
  std::string deep = h;
  while (deep.size() < 1100) deep += "/" + std::string(200, 'd');
  deep += "/scene.qel";
  ASSERT_EQ(system(("mkdir -p " + deep.substr(0, deep.rfind('/')) + " && cp " + sample + " " + deep).c_str()), 0);
  struct Case {
    std::string env, arg, message;
  } cases[] = {
      {"env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" + h, sample, "no display"},
      {"XDG_DATA_HOME=" + h, deep, "longer than 1023 bytes"},
      {"XDG_DATA_HOME=" + h, h + "/missing.qel", "glimpse: cannot read " + h + "/missing.qel: No such file"},
      {"XDG_DATA_HOME=" + h, h + "/bad", "glimpse: cannot read " + h + "/bad: Is a directory"},
      {"XDG_DATA_HOME=" + h + "/bad", sample, "consola.ttf cannot be loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string log = h + "/log.txt";
    // A program that goes on instead of refusing is stopped after a minute.
    const std::string cmd = c.env + " HOME=" + h + " LSAN_OPTIONS=use_tls=0:suppressions=" + GLIMPSE_LSAN_SUPPRESSIONS +
                            " timeout 60 " + GLIMPSE_PROGRAM + " " + c.arg + " >" + log + " 2>&1 </dev/null";
    const int status = system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    const std::string out = ReadText(log);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
  EXPECT_EQ(system(("rm -rf " + h).c_str()), 0);
}

// One wheel step towards the user with the left Super key (slot 132) held over
// the editor: 1.05 in single precision, written as "zoom 104".
TEST(GlimpseProgram, WheelWithLeftSuperKeepsItsZoom) {
  const GlimpseRun r = RunGlimpse("wheel", "frame 3 key SuperLeft\nframe 3 wheel 1\nframe 5 key Escape\n");
  ASSERT_EQ(r.status, 0) << r.log;
  EXPECT_EQ(r.settings, "zoom 104\n");
}
