// The movie assembly dialog (its list, order, size rule and the movie file,
// read back by read_movie.py with OpenJPEG's decoder) and the video export
// dialog (the recording's target and mode).
#include "editor/dialogs/moviedialogs.h"

#include <signal.h>        // Required for: signal(), SIGXFSZ
#include <stdio.h>         // Required for: popen()
#include <stdlib.h>        // Required for: system()
#include <string.h>        // Required for: strcmp()
#include <sys/resource.h>  // Required for: setrlimit()
#include <sys/stat.h>      // Required for: stat(), mkdir()
#include <sys/wait.h>      // Required for: WIFEXITED(), WEXITSTATUS()

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "editor/dialogs/bridges.h"    // Required for: GenerateMovieC(), SaveVideoC()
#include "editor/state/capture.h"      // Required for: export_as_sequence
#include "editor/state/extra_files.h"  // Required for: export_file_format
#include "editor/state/folders.h"      // Required for: current_path_textures
#include "editor/toolkit/filesystemnode.h"
#include "foundation/globals.h"
#include "foundation/hostwindows.h"
#include "image/png.h"               // Required for: QUICKSAVE_PNG()
#include "platform/duzod/startup.h"  // Required for: MainFrame, ShellViewFocus()
#include "platform/kit/drive.h"      // Required for: DriverBrowse(), DriverPressDefault()
#include "platform/kit/uifile.h"
#include "platform/kit/window.h"

namespace {

const char kFileProblem[] = "Problem accessing file.";
const char kSizeProblem[] = "Images must be the same size.";

void WritePicture(const std::string& path, int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  std::vector<unsigned char> px((size_t)w * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
    px[i + 3] = 255;
  }
  IMAGE_DATAS image = {px.data(), w, h, 0, 0, 0};
  QUICKSAVE_PNG(path.c_str(), &image, 0);
}

void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  const std::string list = "ls -A '" + folder + "' 2>/dev/null";
  FILE* p = popen(list.c_str(), "r");
  char line[1200];
  while (p && fgets(line, sizeof line, p)) {
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    names.insert(s);
  }
  if (p) pclose(p);
  return names;
}

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (CElement<PIC>* e = AnimMovie.First; e; e = e->next) names.push_back(e->data.name);
  return names;
}

// The reader's lines for a movie file, the point (x, y) sampled in each frame;
// the last line is "exit N".
std::vector<std::string> ReadMovie(const std::string& path, int x, int y) {
  const std::string script = std::string(VELMORA_FIXTURES) + "/../editor/dialogs/read_movie.py";
  const std::string command =
      "/usr/bin/python3 '" + script + "' '" + path + "' " + std::to_string(x) + " " + std::to_string(y) + " 2>&1";
  std::vector<std::string> lines;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return lines;
  char line[512];
  while (fgets(line, sizeof line, p)) {
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    lines.push_back(s);
  }
  const int status = pclose(p);
  lines.push_back("exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
  return lines;
}

bool HaveDecoder() {
  return system("/usr/bin/python3 -c '' >/dev/null 2>&1") == 0 &&
         system("command -v opj_decompress >/dev/null 2>&1") == 0;
}

class MovieTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    AnimMovie.Free();
    snprintf(savedData, sizeof savedData, "%s", ExecutablePath);
    data = Folder("data");
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", data.c_str());
    export_as_sequence = 0;
    command_act = -1;
    command_str[0] = 0;
    POK_INFO_Text[0] = 0;
  }
  void TearDown() override {
    ViewFocusCHook = nullptr;
    AnimMovie.Free();
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", savedData);
    export_as_sequence = 0;
    command_act = -1;
    DialogTest::TearDown();
  }

  AppMovie* movie() { return (AppMovie*)Controller("movie"); }
  AppVideo* video() { return (AppVideo*)Controller("video"); }

  static void Filter(const std::vector<const char*>& extensions) {
    nExtBrowser = (int)extensions.size();
    for (size_t i = 0; i < extensions.size(); i++) kit::CopyText(ExtBrowser[i], EXT_BROWSER_SIZE, extensions[i]);
  }
  // What the opening bridges do: filter, start folder, frames paused, the
  // window in front, then reload when the dialog has one.
  void Open(const char* outlet, const std::string& folder, const std::vector<const char*>& extensions, bool reload) {
    Filter(extensions);
    kit::CopyText(urlstart, sizeof urlstart, folder.c_str());
    kit::CopyText(tmp_current_path, sizeof tmp_current_path, folder.c_str());
    MainFrame = 0;
    focusCalls = ViewFocusCalls;
    kit::OrderFront(Window(outlet));
    if (reload) kit::SendControllerMessage(file, outlet, "reload");
  }
  void OpenMovie(const std::string& folder) {
    kit::CopyText(current_path, sizeof current_path, folder.c_str());
    Open("movie", folder, {"png", "tiff", "tif", "jp2", "j2k", "bmp", "jpg", "tga", "lbm", "pcx", "dds", "gif"}, true);
  }
  void OpenVideo(const std::string& folder) {
    kit::CopyText(current_path_textures, sizeof current_path_textures, folder.c_str());
    Open("video", folder, {"movie"}, false);
  }

  // The row of column 0 of an outlet's browser that shows name, -1 none.
  int Row(const char* outlet, const char* name) {
    kit::Browser* b = Get<kit::Browser>(outlet, "_browser");
    for (int r = 0; r < b->RowCount(0); r++)
      if (!strcmp(b->delegate.name(b->context, b->ItemAt(0, r)), name)) return r;
    return -1;
  }
  // Selects the named entries of column 0 together, then presses Add.
  void AddFiles(const std::vector<const char*>& names) {
    kit::Browser* b = Get<kit::Browser>("movie", "_browser");
    bool first = true;
    for (const char* n : names) {
      const int row = Row("movie", n);
      ASSERT_GE(row, 0) << n;
      ASSERT_TRUE(b->ClickRow(0, row, !first));
      first = false;
    }
    ASSERT_TRUE(Press("movie", "doAdd"));
  }
  std::vector<std::string> TableRows() {
    kit::TableView* t = Get<kit::TableView>("movie", "table");
    std::vector<std::string> rows;
    for (int r = 0; r < t->NumberOfRows(); r++) rows.push_back(t->rowText(t->dataSource, t, r));
    return rows;
  }
  void Confirm(const char* name) {
    Get<kit::TextField>("movie", "FileMovie")->SetString(name);
    ASSERT_TRUE(Press("movie", "doOk"));
  }
  std::string Movies() const { return data + "/Movies"; }

  // The dialog closed and gave the frames back.
  bool Closed(const char* outlet) const { return !Window(outlet)->visible && ViewFocusCalls == focusCalls + 1; }
  bool StillOpen(const char* outlet) const { return Window(outlet)->visible && ViewFocusCalls == focusCalls; }

  int focusCalls = 0;
  std::string data;
  char savedData[VELMORA_PATH_SIZE] = "";
};

// ---- The list ----

TEST_F(MovieTest, ListIsSortedByBytesWithoutDuplicates) {
  const std::string a = Folder("a"), b = Folder("b");
  for (const char* n : {"img10.png", "img2.png", "img1.png"}) WritePicture(a + "/" + n, 4, 4, 1, 2, 3);
  WritePicture(b + "/img1.png", 4, 4, 1, 2, 3);
  WritePicture(b + "/img3.png", 4, 4, 1, 2, 3);
  OpenMovie(a);
  AddFiles({"img10.png"});
  AddFiles({"img1.png", "img2.png"});
  EXPECT_EQ(TableRows(), (std::vector<std::string>{"img1.png", "img10.png", "img2.png"}));

  // A name already listed, from another folder, is not added again.
  kit::CopyText(urlstart, sizeof urlstart, b.c_str());
  kit::SendControllerMessage(file, "movie", "reload");
  AddFiles({"img1.png", "img3.png"});
  EXPECT_EQ(Names(), (std::vector<std::string>{"img1.png", "img10.png", "img2.png", "img3.png"}));
  EXPECT_EQ(std::string(AnimMovie[0]->path), a + "/img1.png");
}

TEST_F(MovieTest, SortOrderIsSignedBytesAndKeepsEqualNames) {
  struct Case {
    const char* what;
    std::vector<const char*> added;
    std::vector<std::string> sorted;
  } cases[] = {
      {"bytes, not numbers", {"/p/img10.png", "/p/img2.png", "/p/img1.png"}, {"img1.png", "img10.png", "img2.png"}},
      {"bytes above 127 come first", {"/p/b", "/p/\xe9t\xe9", "/p/a"}, {"\xe9t\xe9", "a", "b"}},
      {"a name and a longer one beginning with it stay", {"/p/abcd", "/p/abc", "/p/ab"}, {"abcd", "abc", "ab"}},
      {"case counts", {"/p/b", "/p/B", "/p/a"}, {"B", "a", "b"}},
  };
  for (const Case& c : cases) {
    AnimMovie.Free();
    for (const char* p : c.added) EXPECT_TRUE(MOVAddFILE(p)) << c.what;
    SortAnimMovie();
    EXPECT_EQ(Names(), c.sorted) << c.what;
  }
}

TEST_F(MovieTest, AddRefusesDuplicatesAndOverlongPaths) {
  EXPECT_TRUE(MOVAddFILE("/x/shot.png"));
  EXPECT_FALSE(MOVAddFILE("/y/shot.png"));
  EXPECT_TRUE(MOVAddFILE("/y/Shot.png"));  // exact comparison
  const std::string longPath = "/" + std::string(1023, 'a') + ".png";
  EXPECT_FALSE(MOVAddFILE(longPath.c_str()));
  EXPECT_EQ(AnimMovie.Count(), 2);
}

TEST_F(MovieTest, RemoveTakesTheSelectedRows) {
  for (const char* n : {"/p/a.png", "/p/b.png", "/p/c.png", "/p/d.png"}) MOVAddFILE(n);
  OpenMovie(Folder("empty"));
  kit::TableView* t = Get<kit::TableView>("movie", "table");
  ASSERT_TRUE(t->SelectRow(0));
  ASSERT_TRUE(t->ExtendSelection(2, false));
  ASSERT_TRUE(Press("movie", "doSub"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"b.png", "d.png"}));
  EXPECT_EQ(TableRows(), (std::vector<std::string>{"b.png", "d.png"}));
  EXPECT_TRUE(t->selectedRows.empty());
  // Nothing selected: nothing goes.
  ASSERT_TRUE(Press("movie", "doSub"));
  EXPECT_EQ(AnimMovie.Count(), 2);
}

TEST_F(MovieTest, ListSurvivesCancelAndReopening) {
  const std::string folder = Folder("pics");
  WritePicture(folder + "/one.png", 4, 4, 1, 2, 3);
  OpenMovie(folder);
  AddFiles({"one.png"});
  kit::CopyText(current_path, sizeof current_path, "/elsewhere");
  ASSERT_TRUE(Press("movie", "doForget"));
  EXPECT_TRUE(Closed("movie"));
  EXPECT_STREQ(current_path, folder.c_str());
  OpenMovie(folder);
  EXPECT_EQ(TableRows(), (std::vector<std::string>{"one.png"}));
}

// ---- The movie file ----

TEST_F(MovieTest, EmptyListWritesNineBytesIntoANewMoviesFolder) {
  OpenMovie(Folder("pics"));
  ASSERT_FALSE(Exists(Movies()));
  Confirm("empty");
  EXPECT_EQ(ReadBytes(Movies() + "/empty.movie"), std::string("MOVIE\0\0\0\0", 9));
  struct stat st;
  ASSERT_EQ(stat(Movies().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(Closed("movie"));
}

TEST_F(MovieTest, TheNameGetsTheExtensionOnlyWithoutADot) {
  struct Case {
    const char* typed;
    const char* written;
  } cases[] = {
      {"clip", "clip.movie"},
      {"clip.MOV", "clip.MOV"},
      {"a.b.c", "a.b.c"},
      {"clip.movie", "clip.movie"},
  };
  for (const Case& c : cases) {
    OpenMovie(Folder("pics"));
    Confirm(c.typed);
    EXPECT_EQ(ReadBytes(Movies() + "/" + c.written).size(), 9u) << c.typed;
  }
  EXPECT_EQ(Entries(Movies()), (std::set<std::string>{"clip.movie", "clip.MOV", "a.b.c"}));
}

TEST_F(MovieTest, FramesDecodeWithAnIndependentReader) {
  if (!HaveDecoder()) GTEST_SKIP() << "python3 and opj_decompress are needed to read the movie back";
  const std::string folder = Folder("pics");
  WritePicture(folder + "/f2.png", 24, 16, 40, 90, 220);
  WritePicture(folder + "/f1.png", 24, 16, 200, 40, 40);
  WritePicture(folder + "/f3.png", 24, 16, 250, 250, 250);
  OpenMovie(folder);
  AddFiles({"f1.png", "f2.png", "f3.png"});
  Confirm("take");
  const std::vector<std::string> lines = ReadMovie(Movies() + "/take.movie", 5, 7);
  ASSERT_EQ(lines.size(), 5u) << (lines.empty() ? "" : lines[0] + " / " + lines[1]);
  EXPECT_EQ(lines[0], "frames 3");
  EXPECT_EQ(lines[4], "exit 0");
  const int want[3][3] = {{200, 40, 40}, {40, 90, 220}, {250, 250, 250}};
  for (int k = 0; k < 3; k++) {
    int index = -1, w = 0, h = 0, c = 0, r = 0, g = 0, b = 0, a = 0;
    ASSERT_EQ(sscanf(lines[1 + k].c_str(), "frame %d %d %d %d %d %d %d %d", &index, &w, &h, &c, &r, &g, &b, &a), 8)
        << lines[1 + k];
    EXPECT_EQ(index, k);
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 16);
    EXPECT_NEAR(r, want[k][0], 6) << "frame " << k;
    EXPECT_NEAR(g, want[k][1], 6) << "frame " << k;
    EXPECT_NEAR(b, want[k][2], 6) << "frame " << k;
  }
  // The reader refuses a file cut short.
  const std::string whole = ReadBytes(Movies() + "/take.movie");
  WriteBytes(data + "/cut.movie", whole.substr(0, whole.size() - 10));
  EXPECT_EQ(ReadMovie(data + "/cut.movie", 0, 0).back(), "exit 1");
  // Written under another name and renamed: only the movie is left.
  EXPECT_EQ(Entries(Movies()), (std::set<std::string>{"take.movie"}));
  EXPECT_EQ(AnimMovie.Count(), 3);  // writing does not empty the list
}

TEST_F(MovieTest, OnePictureOfAnotherSizeAnywherePreventsWriting) {
  const std::string folder = Folder("pics");
  for (int odd = 0; odd < 3; odd++) {
    AnimMovie.Free();
    for (int k = 0; k < 3; k++) {
      const std::string path = folder + "/p" + std::to_string(odd) + std::to_string(k) + ".png";
      WritePicture(path, k == odd ? 8 : 6, 6, 9, 9, 9);
      MOVAddFILE(path.c_str());
    }
    POK_INFO_Text[0] = 0;
    OpenMovie(folder);
    Confirm("sized");
    EXPECT_STREQ(POK_INFO_Text, kSizeProblem) << "odd picture " << odd;
    EXPECT_FALSE(Exists(Movies() + "/sized.movie")) << "odd picture " << odd;
    EXPECT_TRUE(Closed("movie")) << "odd picture " << odd;
  }
}

TEST_F(MovieTest, FileProblemsWriteNothingAndKeepTheDialogOpen) {
  const std::string folder = Folder("pics");
  WritePicture(folder + "/good.png", 6, 6, 9, 9, 9);
  WriteBytes(folder + "/bad.png", "not a picture at all");
  struct Case {
    const char* what;
    std::vector<const char*> pictures;
    std::string name;
    bool moviesIsAFile;
  } cases[] = {
      {"empty name", {"good.png"}, "", false},
      {"unreadable picture", {"good.png", "bad.png"}, "clip", false},
      {"missing picture", {"good.png", "gone.png"}, "clip", false},
      {"file cannot be created", {"good.png"}, "clip", true},
      {"path too long", {"good.png"}, std::string(1100, 'n'), false},
  };
  for (const Case& c : cases) {
    system(("rm -rf '" + Movies() + "'").c_str());
    if (c.moviesIsAFile) {
      WriteBytes(Movies(), "x");
    } else {
      mkdir(Movies().c_str(), 0700);
      WriteBytes(Movies() + "/clip.movie", "old");
    }
    AnimMovie.Free();
    for (const char* p : c.pictures) MOVAddFILE((folder + "/" + p).c_str());
    POK_INFO_Text[0] = 0;
    OpenMovie(folder);
    Confirm(c.name.c_str());
    EXPECT_STREQ(POK_INFO_Text, kFileProblem) << c.what;
    EXPECT_TRUE(StillOpen("movie")) << c.what;
    if (c.moviesIsAFile) {
      EXPECT_EQ(ReadBytes(Movies()), "x") << c.what;
    } else {
      EXPECT_EQ(Entries(Movies()), (std::set<std::string>{"clip.movie"})) << c.what;
      EXPECT_EQ(ReadBytes(Movies() + "/clip.movie"), "old") << c.what;
    }
    ASSERT_TRUE(kit::SendControllerMessage(file, "movie", "doForget:"));
  }
}

TEST_F(MovieTest, AWriteFailingMidwayLeavesTheEarlierMovie) {
  const std::string folder = Folder("pics");
  // Noise compresses badly: each frame takes far more than the file limit.
  std::vector<unsigned char> px(64 * 64 * 4);
  unsigned state = 12345;
  for (unsigned char& v : px) v = (unsigned char)((state = state * 1103515245u + 12345u) >> 16);
  IMAGE_DATAS image = {px.data(), 64, 64, 0, 0, 0};
  QUICKSAVE_PNG((folder + "/noise.png").c_str(), &image, 0);
  MOVAddFILE((folder + "/noise.png").c_str());
  mkdir(Movies().c_str(), 0700);
  WriteBytes(Movies() + "/clip.movie", "old");
  OpenMovie(folder);
  Get<kit::TextField>("movie", "FileMovie")->SetString("clip");
  // Files may not grow past 200 bytes while the movie is written.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 200;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  kit::SendControllerMessage(file, "movie", "doOk:");
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_STREQ(POK_INFO_Text, kFileProblem);
  EXPECT_TRUE(StillOpen("movie"));
  EXPECT_EQ(Entries(Movies()), (std::set<std::string>{"clip.movie"}));
  EXPECT_EQ(ReadBytes(Movies() + "/clip.movie"), "old");
}

TEST(MovieFilePath, RefusesEmptyAndOverlongNames) {
  char out[1024];
  EXPECT_FALSE(MovieFilePath("", out, sizeof out));
  EXPECT_FALSE(MovieFilePath(std::string(1100, 'n').c_str(), out, sizeof out));
  EXPECT_FALSE(MovieFilePath("clip", out, 4));
}

// ---- The video export dialog ----

TEST_F(MovieTest, VideoCheckBoxTwiceReturnsToMovieMode) {
  OpenVideo(Folder("films"));
  kit::Button* seq = Get<kit::Button>("video", "seq");
  EXPECT_EQ(seq->state, 0);
  ASSERT_TRUE(Press("video", "seq"));
  EXPECT_EQ(export_as_sequence, 1);
  EXPECT_EQ(seq->state, 1);
  ASSERT_TRUE(Press("video", "seq"));
  EXPECT_EQ(export_as_sequence, 0);
  EXPECT_EQ(seq->state, 0);
}

TEST_F(MovieTest, VideoSaveHandsThePathToTheRecording) {
  const std::string folder = Folder("films");
  OpenVideo(folder);
  Get<kit::TextField>("video", "FileName")->SetString((folder + "/walk").c_str());
  ASSERT_TRUE(Press("video", "doSave"));
  EXPECT_EQ(command_act, 47);
  EXPECT_EQ(export_file_format, 17);
  EXPECT_EQ(std::string(command_str), folder + "/walk");
  EXPECT_TRUE(Closed("video"));
}

TEST_F(MovieTest, VideoSaveRefusesAnEmptyOrOverlongTarget) {
  struct Case {
    const char* what;
    std::string target;
    const char* message;
  } cases[] = {
      {"empty", "", ""},
      {"longer than a path", "/" + std::string(1100, 'v'), kFileProblem},
  };
  for (const Case& c : cases) {
    OpenVideo(Folder("films"));
    POK_INFO_Text[0] = 0;
    Get<kit::TextField>("video", "FileName")->SetString(c.target.c_str());
    ASSERT_TRUE(Press("video", "doSave")) << c.what;
    EXPECT_EQ(command_act, -1) << c.what;
    EXPECT_TRUE(StillOpen("video")) << c.what;
    EXPECT_STREQ(POK_INFO_Text, c.message) << c.what;
  }
}

TEST_F(MovieTest, VideoDoubleClickFillsTheTargetAndMovesTheFolder) {
  const std::string folder = Folder("films");
  WriteBytes(folder + "/walk.movie", "MOVIE");
  mkdir((folder + "/sub").c_str(), 0700);
  kit::CopyText(current_path, sizeof current_path, "/before");
  OpenVideo(folder);
  kit::Browser* b = Get<kit::Browser>("video", "_browser");
  kit::TextField* name = Get<kit::TextField>("video", "FileName");
  ASSERT_GE(Row("video", "walk.movie"), 0);
  ASSERT_TRUE(b->DoubleClickRow(0, Row("video", "walk.movie")));
  EXPECT_EQ(std::string(name->value), folder + "/walk.movie");
  EXPECT_STREQ(current_path, folder.c_str());
  ASSERT_TRUE(b->DoubleClickRow(0, Row("video", "sub")));
  EXPECT_EQ(std::string(name->value), folder + "/sub");
  EXPECT_EQ(std::string(current_path), folder + "/sub");
  EXPECT_EQ(std::string(Get<kit::PathControl>("video", "FilePath")->url), folder + "/sub");
  // Cancel puts back the folder taken when the dialog opened.
  ASSERT_TRUE(Press("video", "doForget"));
  EXPECT_STREQ(current_path, folder.c_str());
  EXPECT_EQ(command_act, -1);
  EXPECT_TRUE(Closed("video"));
}

TEST_F(MovieTest, VideoKeepsItsFolderBetweenOpenings) {
  const std::string first = Folder("first"), second = Folder("second");
  WriteBytes(first + "/a.movie", "MOVIE");
  WriteBytes(second + "/b.movie", "MOVIE");
  EXPECT_FALSE(kit::SendControllerMessage(file, "video", "reload"));
  OpenVideo(first);
  EXPECT_GE(Row("video", "a.movie"), 0);
  ASSERT_TRUE(Press("video", "doForget"));
  OpenVideo(second);
  EXPECT_GE(Row("video", "a.movie"), 0);
  EXPECT_EQ(Row("video", "b.movie"), -1);
}

TEST_F(MovieTest, DriverBrowsesThenReturnSavesAndEscapeCancels) {
  const std::string folder = Folder("films");
  mkdir((folder + "/sub").c_str(), 0700);
  WriteBytes(folder + "/sub/run.movie", "MOVIE");
  OpenVideo(folder);
  ASSERT_TRUE(
      kit::DriverBrowse(Window("video"), Get<kit::Browser>("video", "_browser"), (folder + "/sub/run.movie").c_str()));
  Pump();
  EXPECT_EQ(std::string(Get<kit::TextField>("video", "FileName")->value), folder + "/sub/run.movie");
  ASSERT_TRUE(kit::DriverPressDefault(Window("video")));
  Pump();
  EXPECT_EQ(command_act, 47);
  EXPECT_EQ(std::string(command_str), folder + "/sub/run.movie");
  EXPECT_TRUE(Closed("video"));

  OpenMovie(folder);
  kit::CopyText(current_path, sizeof current_path, "/elsewhere");
  ASSERT_TRUE(kit::DriverPressCancel(Window("movie")));
  Pump();
  EXPECT_TRUE(Closed("movie"));
  EXPECT_STREQ(current_path, folder.c_str());
  EXPECT_FALSE(Exists(Movies()));
}

TEST_F(MovieTest, BridgesOpenTheDialogsOverTheirStartFolders) {
  const std::string pics = Folder("pics"), films = Folder("films"), other = Folder("other");
  WritePicture(pics + "/a.png", 4, 4, 1, 2, 3);
  WriteBytes(pics + "/notes.txt", "x");
  WriteBytes(films + "/a.movie", "MOVIE");
  WriteBytes(other + "/b.movie", "MOVIE");

  // The shell's focus step, which gives the frames back.
  ViewFocusCHook = ShellViewFocus;
  kit::CopyText(current_path, sizeof current_path, pics.c_str());
  GenerateMovieC();
  EXPECT_EQ(MainFrame, 0);
  EXPECT_TRUE(Window("movie")->visible);
  EXPECT_GE(Row("movie", "a.png"), 0);
  EXPECT_EQ(Row("movie", "notes.txt"), -1);
  Get<kit::TextField>("movie", "FileMovie")->SetString("bridged");
  ASSERT_TRUE(Press("movie", "doOk"));
  EXPECT_EQ(MainFrame, 1);
  EXPECT_EQ(ReadBytes(Movies() + "/bridged.movie").size(), 9u);

  // The video dialog sends no reload: its second opening shows the first folder.
  kit::CopyText(current_path_textures, sizeof current_path_textures, films.c_str());
  SaveVideoC();
  EXPECT_EQ(MainFrame, 0);
  EXPECT_GE(Row("video", "a.movie"), 0);
  ASSERT_TRUE(Press("video", "doForget"));
  EXPECT_EQ(MainFrame, 1);
  kit::CopyText(current_path_textures, sizeof current_path_textures, other.c_str());
  SaveVideoC();
  EXPECT_GE(Row("video", "a.movie"), 0);
  EXPECT_EQ(Row("video", "b.movie"), -1);
  ViewFocusCHook = nullptr;
}

// ---- The windows ----

TEST_F(MovieTest, WindowsHoldTheirControlsInsideWithoutOverlaps) {
  struct Case {
    const char* outlet;
    std::vector<const char*> controls;
    const char* defaultButton;
    const char* cancelButton;
  } cases[] = {
      {"movie",
       {"_browser", "FilePath", "FileName", "table", "FileMovie", "doOk", "doForget", "doAdd", "doSub"},
       "doOk",
       "doForget"},
      {"video", {"_browser", "FilePath", "FileName", "seq", "doSave", "doForget"}, "doSave", "doForget"},
  };
  for (const Case& c : cases) {
    kit::DialogWindow* w = Window(c.outlet);
    ASSERT_NE(w, nullptr) << c.outlet;
    for (const char* name : c.controls) EXPECT_NE(Control(c.outlet, name), nullptr) << c.outlet << " " << name;
    ASSERT_NE(w->defaultButton, nullptr);
    ASSERT_NE(w->cancelButton, nullptr);
    EXPECT_STREQ(w->defaultButton->outlet, c.defaultButton);
    EXPECT_STREQ(w->cancelButton->outlet, c.cancelButton);
    for (int i = 0; i < w->viewCount; i++) {
      const kit::Rect& a = w->views[i]->frame;
      EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= w->content.w && a.y + a.h <= w->content.h)
          << c.outlet << " " << w->views[i]->outlet;
      if (w->views[i]->kind == kit::KIND_BUTTON || w->views[i]->kind == kit::KIND_CHECK_BOX) {
        EXPECT_TRUE(w->views[i]->targetSet) << c.outlet << " " << w->views[i]->outlet;
      }
      for (int j = i + 1; j < w->viewCount; j++) {
        const kit::Rect& b = w->views[j]->frame;
        EXPECT_FALSE(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
            << c.outlet << " " << w->views[i]->outlet << " / " << w->views[j]->outlet;
      }
    }
  }
  AppMovie* m = movie();
  EXPECT_TRUE(m->ok && m->forget && m->add && m->sub && m->table && m->FileMovie && m->window);
  EXPECT_TRUE(video()->seq && video()->window);
}

}  // namespace
