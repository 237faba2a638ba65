// The browsing dialogs' shared browser, driven over records made here: the
// listing's filter, hidden entries, natural order, icons and shown names, the
// load and save double clicks, the path control, long paths and Cancel.
#include "editor/dialogs/browsing.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/dialogs/controller.h"
#include "editor/toolkit/filesystemnode.h"
#include "foundation/globals.h"
#include "foundation/hostwindows.h"
#include "platform/duzod/startup.h"
#include "platform/kit/uifile.h"

namespace {

void Touch(const std::string& path) {
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr) << path;
  fclose(f);
}

// Names ending in "/" are folders.
void Make(const std::string& root, const std::vector<std::string>& entries) {
  for (const std::string& e : entries) {
    if (!e.empty() && e.back() == '/')
      ASSERT_EQ(mkdir((root + "/" + e).c_str(), 0700), 0) << e;
    else
      Touch(root + "/" + e);
  }
}

std::vector<std::string> Names(FileSystemNode& node) {
  std::vector<std::string> out;
  for (FileSystemNode* c : node.children()) out.push_back(c->displayName());
  return out;
}

void SetFilter(const std::vector<const char*>& exts) {
  nExtBrowser = (int)exts.size();
  for (size_t i = 0; i < exts.size(); i++) kit::CopyText(ExtBrowser[i], EXT_BROWSER_SIZE, exts[i]);
}

struct FileStepLog {
  std::vector<std::string> paths;
  static void Step(void* owner, const char* path) { static_cast<FileStepLog*>(owner)->paths.push_back(path); }
};

class BrowsingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/browsing_testXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    memcpy(savedExt, ExtBrowser, sizeof savedExt);
    savedN = nExtBrowser;
    memcpy(savedUrl, urlstart, sizeof savedUrl);
    memcpy(savedCurrent, current_path, sizeof savedCurrent);
    memcpy(savedTmp, tmp_current_path, sizeof savedTmp);
    savedDark = DARK_MODE;
    ASSERT_TRUE(fb.Connect("_browser", &browser));
    ASSERT_TRUE(fb.Connect("FilePath", &path));
    ASSERT_TRUE(fb.Connect("FileName", &name));
    ASSERT_TRUE(fb.Connect("window", &window));
    EXPECT_FALSE(fb.Connect("doOk", &name));
  }
  void TearDown() override {
    memcpy(ExtBrowser, savedExt, sizeof savedExt);
    nExtBrowser = savedN;
    memcpy(urlstart, savedUrl, sizeof savedUrl);
    memcpy(current_path, savedCurrent, sizeof savedCurrent);
    memcpy(tmp_current_path, savedTmp, sizeof savedTmp);
    DARK_MODE = savedDark;
    EXPECT_EQ(system(("rm -rf '" + root + "'").c_str()), 0);
  }
  // The browser opened on root as a bridge opens it.
  void Open(BrowseStyle style) {
    fb.Awake(&log, style, current_path);
    fb.fileStep = FileStepLog::Step;
    kit::CopyText(urlstart, sizeof urlstart, root.c_str());
    fb.reload();
  }
  std::vector<std::string> Column(int column) {
    std::vector<std::string> out;
    for (int r = 0; r < browser.RowCount(column); r++)
      out.push_back(browser.delegate.name(browser.context, browser.ItemAt(column, r)));
    return out;
  }
  int Row(int column, const char* shown) {
    const std::vector<std::string> c = Column(column);
    auto at = std::find(c.begin(), c.end(), shown);
    return at == c.end() ? -1 : (int)(at - c.begin());
  }

  std::string root;
  kit::Browser browser;
  kit::PathControl path;
  kit::TextField name;
  kit::DialogWindow window;
  FileBrowsing fb;
  FileStepLog log;
  char savedExt[EXT_BROWSER_ENTRIES][EXT_BROWSER_SIZE];
  int savedN = 0;
  char savedUrl[sizeof urlstart], savedCurrent[VELMORA_PATH_SIZE], savedTmp[sizeof tmp_current_path];
  int savedDark = 0;
};

}  // namespace

// Which entries a folder lists for a filter, in order.
TEST_F(BrowsingTest, FilterAndHiddenEntries) {
  struct Case {
    const char* what;
    std::vector<const char*> filter;
    std::vector<std::string> entries;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"no extension: folders only", {}, {"a.png", "sub/", "notes"}, {"sub"}},
      {"letter case ignored", {"png"}, {"photo.png", "photo.PNG", "photo.jpg"}, {"photo.PNG", "photo.png"}},
      {"filter's own case ignored", {"PnG"}, {"a.png", "b.pNg", "c.gif"}, {"a.png", "b.pNg"}},
      {"a folder with an accepted extension, once", {"png"}, {"pics.png/", "x.png"}, {"pics.png", "x.png"}},
      {"an empty entry takes files without extension", {"", "txt"}, {"README", "notes.txt", "a.png"}, {"notes.txt", "README"}},
      {"only the last dot counts", {"gz"}, {"a.tar.gz", "a.tar", "b.gz.txt"}, {"a.tar.gz"}},
      {"hidden entries never", {"png"}, {".hidden.png", ".dir/", "shown.png"}, {"shown.png"}},
      {"hidden entries never, folders only", {}, {".dir/", "dir/"}, {"dir"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string dir = root + "/" + std::to_string(n++);
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    Make(dir, c.entries);
    SetFilter(c.filter);
    FileSystemNode node(dir.c_str());
    EXPECT_EQ(Names(node), c.listed) << c.what;
  }
  // Entries past nExtBrowser are ignored.
  SetFilter({"png", "txt"});
  nExtBrowser = 1;
  FileSystemNode node(("file://" + root + "/4").c_str());
  EXPECT_EQ(Names(node), (std::vector<std::string>{"a.png"}));
  // The folder that carries the extension is listed as a folder.
  SetFilter({"png"});
  FileSystemNode pics((root + "/3").c_str());
  ASSERT_EQ(pics.children().size(), 2u);
  EXPECT_TRUE(pics.children()[0]->isDirectory());
  EXPECT_EQ(pics.children()[0]->icon(), FILE_ICON_DIR);
  EXPECT_FALSE(pics.children()[1]->isDirectory());
}

// A link to a folder lists as a folder; a dangling link is left out; a
// folder that cannot be read, or a file, has no children.
TEST_F(BrowsingTest, LinksAndUnreadableFolders) {
  Make(root, {"real/", "file.png"});
  ASSERT_EQ(symlink((root + "/real").c_str(), (root + "/linked").c_str()), 0);
  ASSERT_EQ(symlink((root + "/gone.png").c_str(), (root + "/dead.png").c_str()), 0);
  SetFilter({"png"});
  FileSystemNode node(root.c_str());
  EXPECT_EQ(Names(node), (std::vector<std::string>{"file.png", "linked", "real"}));
  EXPECT_TRUE(node.children()[1]->isDirectory());
  FileSystemNode file((root + "/file.png").c_str());
  EXPECT_FALSE(file.isDirectory());
  EXPECT_TRUE(file.children().empty());
  FileSystemNode missing((root + "/none").c_str());
  EXPECT_TRUE(missing.children().empty());
}

// The natural order: case-insensitive, digit runs by value, ties by bytes.
TEST_F(BrowsingTest, NaturalOrder) {
  struct Pair {
    const char *a, *b;
  };
  const Pair before[] = {
      {"img9.png", "img10.png"},
      {"img2", "img10"},
      {"A.png", "a.png"},  // a tie, broken by bytes
      {"a", "B"},
      {"a", "a1"},
      {"img010", "img10"},  // equal values, broken by bytes
      {"x99999999999999999999", "x100000000000000000000"},
      {"file 2", "file2"},
      {"", "a"},
  };
  for (const Pair& p : before) {
    EXPECT_LT(NaturalCompare(p.a, p.b), 0) << p.a << " < " << p.b;
    EXPECT_GT(NaturalCompare(p.b, p.a), 0) << p.b << " > " << p.a;
  }
  EXPECT_EQ(NaturalCompare("same", "same"), 0);
  // A total order on awkward names: antisymmetric and transitive.
  const std::vector<std::string> names = {"a", "A", "a0", "a00", "a1", "a01", "a10", "a_", "a.", "a 1", "1",
                                          "01", "10", "9", "_", "Z", "z", "\xc3\xa9", "a9b", "a10b", "a9B"};
  for (const std::string& x : names)
    for (const std::string& y : names) {
      const int xy = NaturalCompare(x.c_str(), y.c_str()), yx = NaturalCompare(y.c_str(), x.c_str());
      EXPECT_EQ(xy, -yx) << x << " / " << y;
      EXPECT_EQ(xy == 0, x == y) << x << " / " << y;
      for (const std::string& z : names) {
        if (xy < 0 && NaturalCompare(y.c_str(), z.c_str()) < 0) {
          EXPECT_LT(NaturalCompare(x.c_str(), z.c_str()), 0) << x << " < " << y << " < " << z;
        }
      }
    }
  // The listing is in that order.
  Make(root, {"img10.png", "img9.png", "a.png", "A.png", "b.png"});
  SetFilter({"png"});
  FileSystemNode node(root.c_str());
  EXPECT_EQ(Names(node), (std::vector<std::string>{"A.png", "a.png", "b.png", "img9.png", "img10.png"}));
}

// Icons by kind and the names the rows show.
TEST_F(BrowsingTest, IconsAndShownNames) {
  struct Case {
    const char* name;
    bool folder;
    FileIcon icon;
    const char* shown;
  };
  const Case cases[] = {
      {"walk.dataanim", false, FILE_ICON_VIDEO, "walk"},
      {"Walk.DataAnim", false, FILE_ICON_VIDEO, "Walk"},
      {"walk.anim", false, FILE_ICON_FICHIERS, "walk.anim"},
      {"a.b.dataanim", false, FILE_ICON_VIDEO, "a.b"},
      {"dataanim", false, FILE_ICON_FICHIERS, "dataanim"},
      {"scene.qel", false, FILE_ICON_QEL, "scene.qel"},
      {"scene.QELVR", false, FILE_ICON_QELVR, "scene.QELVR"},
      {"o.bank", false, FILE_ICON_BANK, "o.bank"},
      {"m.3d", false, FILE_ICON_OTHER, "m.3d"},
      {"m.erl", false, FILE_ICON_OTHER, "m.erl"},
      {"m.skeleton", false, FILE_ICON_3D, "m.skeleton"},
      {"m.obj", false, FILE_ICON_3D, "m.obj"},
      {"t.X", false, FILE_ICON_TEXT, "t.X"},
      {"t.xml", false, FILE_ICON_TEXT, "t.xml"},
      {"s.shd", false, FILE_ICON_SHD, "s.shd"},
      {"s.zik", false, FILE_ICON_SOUND, "s.zik"},
      {"v.movie", false, FILE_ICON_VIDEO, "v.movie"},
      {"p.tiff", false, FILE_ICON_PIC, "p.tiff"},
      {"p.j2k", false, FILE_ICON_PIC, "p.j2k"},
      {"p.jpeg", false, FILE_ICON_FICHIERS, "p.jpeg"},
      {"p.gif", false, FILE_ICON_FICHIERS, "p.gif"},
      {"s.s3m", false, FILE_ICON_FICHIERS, "s.s3m"},
      {"X", false, FILE_ICON_FICHIERS, "X"},
      {"pics.png", true, FILE_ICON_DIR, "pics.png"},
      {"clips.dataanim", true, FILE_ICON_DIR, "clips"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileIconOf(c.name, c.folder), c.icon) << c.name;
    const std::string p = root + "/" + c.name;
    if (c.folder)
      ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
    else
      Touch(p);
    FileSystemNode node(p.c_str());
    EXPECT_EQ(node.icon(), c.icon) << c.name;
    EXPECT_STREQ(node.displayName(), c.name);
    EXPECT_STREQ(node.cellName(), c.shown) << c.name;
  }
  EXPECT_EQ(NSS_UPCASE("walk.DataAnim \xc3\xa9z"), "WALK.DATAANIM \xc3\xa9Z");
  // The browser's rows show the cut name and the kind's picture.
  SetFilter({"dataanim", "anim"});
  Open(BROWSE_LOAD);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"a.b", "clips", "pics.png", "walk.anim", "Walk", "walk"}));
  const int walk = Row(0, "walk");
  ASSERT_GE(walk, 0);
  EXPECT_STREQ(browser.delegate.path(browser.context, browser.ItemAt(0, walk)), (root + "/walk.dataanim").c_str());
  EXPECT_EQ(browser.delegate.icon(browser.context, browser.ItemAt(0, walk)), BrowserIconPicture(FILE_ICON_VIDEO));
}

// Icons are averaged into 16 x 16, colours weighted by alpha, and kept.
TEST_F(BrowsingTest, IconPictures) {
  std::vector<unsigned char> big(32 * 32 * 4);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      unsigned char* p = &big[(size_t)(y * 32 + x) * 4];
      const bool left = x < 16;
      p[0] = left ? 200 : 0;
      p[1] = 40;
      p[2] = (x & 1) ? 255 : 0;  // a two-pixel cell averages it
      p[3] = left ? 255 : ((x & 1) ? 0 : 255);
    }
  unsigned char out[16 * 16 * 4];
  ScaleBrowserIcon(big.data(), 32, 32, out);
  const unsigned char* l = out + (3 * 16 + 2) * 4;
  const unsigned char* r = out + (3 * 16 + 12) * 4;
  EXPECT_EQ(l[0], 200);
  EXPECT_EQ(l[2], 128);
  EXPECT_EQ(l[3], 255);
  EXPECT_EQ(r[2], 0);  // the clear pixel's blue does not count
  EXPECT_EQ(r[3], 128);
  // A smaller picture grows.
  const unsigned char one[4] = {10, 20, 30, 255};
  ScaleBrowserIcon(one, 1, 1, out);
  EXPECT_EQ(out[(15 * 16 + 15) * 4 + 2], 30);
  // Each kind's picture is scaled once from the bundle's.
  if (BrowserIcons[ICON_PIC].pixels) {
    const unsigned char* a = BrowserIconPicture(FILE_ICON_PIC);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(BrowserIconPicture(FILE_ICON_PIC), a);
  }
  EXPECT_EQ(BrowserIconPicture((FileIcon)FILE_ICON_COUNT), nullptr);
}

// Awake's set-up: the delegate, the double actions and the names' colour.
TEST_F(BrowsingTest, AwakeSetsTheBrowser) {
  for (int dark : {0, 1}) {
    DARK_MODE = dark;
    fb.Awake(&log, BROWSE_LOAD, current_path);
    EXPECT_EQ(browser.textColor, dark ? 0xFFFFFFu : 0x808080u);
  }
  EXPECT_TRUE(browser.delegateSet);
  EXPECT_STREQ(browser.cellClass, "FileSystemBrowserCell");
  EXPECT_NE(browser.doubleAction, nullptr);
  EXPECT_NE(path.doubleAction, nullptr);
  EXPECT_EQ(fb._rootNode, nullptr);
  // The first display makes the root from urlstart.
  Make(root, {"sub/"});
  SetFilter({});
  kit::CopyText(urlstart, sizeof urlstart, root.c_str());
  EXPECT_EQ(Column(0), (std::vector<std::string>{"sub"}));
  ASSERT_NE(fb._rootNode, nullptr);
  EXPECT_STREQ(fb._rootNode->path(), root.c_str());
  EXPECT_STREQ(path.url, root.c_str());
  EXPECT_STREQ(name.value, root.c_str());
  EXPECT_EQ(fb.rootItemForBrowser(), fb._rootNode);
  // NodeAt: none for a negative column, the column's folder for row -1.
  EXPECT_EQ(fb.NodeAt(0, -1), nullptr);
  EXPECT_EQ(fb.NodeAt(-1, 0), fb._rootNode);
  EXPECT_STREQ(fb.NodeAt(0, 0)->path(), (root + "/sub").c_str());
  EXPECT_EQ(fb.NodeAt(5, 0), nullptr);
}

// Load style: a file runs the dialog's step; a folder moves the path control;
// a single click only selects; the last double-clicked path survives reload.
TEST_F(BrowsingTest, LoadStyleDoubleClicks) {
  Make(root, {"sub/", "a.qel", "b.qel", "sub/c.qel"});
  SetFilter({"qel"});
  Open(BROWSE_LOAD);
  ASSERT_EQ(Column(0), (std::vector<std::string>{"a.qel", "b.qel", "sub"}));
  name.SetString("typed");
  ASSERT_TRUE(browser.ClickRow(0, 1));
  EXPECT_TRUE(log.paths.empty());
  EXPECT_TRUE(fb.FileDoubleClicked.empty());
  EXPECT_STREQ(name.value, "typed");
  EXPECT_EQ(fb.SelectedPaths(), (std::vector<std::string>{root + "/b.qel"}));

  ASSERT_TRUE(browser.DoubleClickRow(0, 2));  // the folder
  EXPECT_TRUE(log.paths.empty());
  EXPECT_EQ(std::string(path.url), root + "/sub");
  EXPECT_EQ(std::string(name.value), root + "/sub");
  EXPECT_EQ(Column(1), (std::vector<std::string>{"c.qel"}));

  ASSERT_TRUE(browser.DoubleClickRow(1, 0));
  EXPECT_EQ(log.paths, (std::vector<std::string>{root + "/sub/c.qel"}));
  EXPECT_EQ(fb.FileDoubleClicked, root + "/sub/c.qel");
  EXPECT_EQ(std::string(name.value), root + "/sub/c.qel");
  // Reopened: a new root, the path kept.
  fb.reload();
  EXPECT_EQ(browser.columnCount, 1);
  EXPECT_STREQ(name.value, root.c_str());
  EXPECT_EQ(fb.FileDoubleClicked, root + "/sub/c.qel");
  // A double click outside any entry does nothing.
  browser.clickedColumn = -1;
  fb.BrowserDoubleClick();
  EXPECT_EQ(log.paths.size(), 1u);
}

// Save style: a file of the expected type fills FileName, any file moves
// current_path to its folder; a folder moves both.
TEST_F(BrowsingTest, SaveStyleDoubleClicks) {
  Make(root, {"sub/", "scene.QELVR", "notes.txt", "plain.qel"});
  SetFilter({"qel", "qelvr", "txt"});
  struct Case {
    const char* entry;
    std::string fileName;  // after the double click
    std::string current;
  };
  const Case cases[] = {
      {"scene.QELVR", root + "/scene.QELVR", root},
      {"plain.qel", root + "/plain.qel", root},
      {"notes.txt", "typed", root},
      {"sub", root + "/sub", root + "/sub"},
  };
  for (const Case& c : cases) {
    Open(BROWSE_SAVE);
    fb.expected = {"qel", "QELVR", "bank"};
    name.SetString("typed");
    kit::CopyText(current_path, VELMORA_PATH_SIZE, "/elsewhere");
    const int row = Row(0, c.entry);
    ASSERT_GE(row, 0) << c.entry;
    ASSERT_TRUE(browser.DoubleClickRow(0, row));
    EXPECT_EQ(std::string(name.value), c.fileName) << c.entry;
    EXPECT_EQ(std::string(current_path), c.current) << c.entry;
    EXPECT_EQ(fb.FileDoubleClicked, root + "/" + c.entry);
    EXPECT_TRUE(log.paths.empty());
  }
  EXPECT_EQ(std::string(path.url), root + "/sub");
  // No expected extension: every file fills FileName.
  Open(BROWSE_SAVE);
  fb.expected.clear();
  ASSERT_TRUE(browser.DoubleClickRow(0, Row(0, "notes.txt")));
  EXPECT_EQ(std::string(name.value), root + "/notes.txt");
}

// A double click on a segment of the path control roots the browser there.
TEST_F(BrowsingTest, PathControlDoubleClick) {
  Make(root, {"sub/", "sub/deep/", "top.png"});
  SetFilter({"png"});
  kit::CopyText(urlstart, sizeof urlstart, (root + "/sub").c_str());
  fb.Awake(&log, BROWSE_LOAD, current_path);
  fb.reload();
  EXPECT_EQ(Column(0), (std::vector<std::string>{"deep"}));
  const int reloads = browser.reloads;
  const int last = path.ComponentCount() - 1;
  ASSERT_TRUE(path.DoubleClickComponent(last - 1));
  EXPECT_STREQ(urlstart, root.c_str());
  EXPECT_STREQ(path.url, root.c_str());
  EXPECT_STREQ(name.value, root.c_str());
  EXPECT_EQ(browser.reloads, reloads + 1);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"sub", "top.png"}));
  // No segment there: nothing changes.
  EXPECT_FALSE(path.DoubleClickComponent(last + 5));
  path.clickedPath[0] = 0;
  fb.PathControlDoubleClick();
  EXPECT_STREQ(urlstart, root.c_str());
  EXPECT_EQ(browser.reloads, reloads + 1);
}

// Entries whose full path would pass 1,023 bytes are left out; a chosen path
// must fit command_str.
TEST_F(BrowsingTest, LongPaths) {
  // Nested folders up to a base of exactly 900 bytes.
  std::string base = root;
  while (base.size() < 900) {
    const size_t n = std::min<size_t>(200, 900 - base.size() - 1);
    base += "/" + std::string(n ? n : 1, 'd');
    ASSERT_EQ(mkdir(base.c_str(), 0700), 0) << base.size();
  }
  ASSERT_EQ(base.size(), 900u);
  const size_t room = 1023 - base.size() - 1;  // a name of this length fits
  const std::string fits = std::string(room - 4, 'f') + ".png";
  const std::string over = std::string(room - 3, 'g') + ".png";
  Touch(base + "/" + fits);
  Touch(base + "/" + over);
  SetFilter({"png"});
  FileSystemNode node(base.c_str());
  ASSERT_EQ(Names(node), (std::vector<std::string>{fits}));
  EXPECT_EQ(strlen(node.children()[0]->path()), 1023u);
  // The same with a trailing separator on the folder.
  FileSystemNode slash((base + "/").c_str());
  EXPECT_EQ(Names(slash), (std::vector<std::string>{fits}));

  struct Case {
    size_t length;
    bool fits;
  };
  for (const Case& c : {Case{0, true}, Case{1023, true}, Case{1024, false}, Case{5000, false}}) {
    POK_INFO_Text[0] = 0;
    const std::string p(c.length, 'p');
    EXPECT_EQ(PathFitsCommand(p.c_str()), c.fits) << c.length;
    EXPECT_STREQ(POK_INFO_Text, c.fits ? "" : "Problem accessing file.") << c.length;
  }
  EXPECT_FALSE(PathFitsCommand(nullptr));
}

// Cancel puts the browsed folder back, closes the window and gives the focus
// back; invalidateChildren reads the folders again.
TEST_F(BrowsingTest, CancelAndInvalidate) {
  Make(root, {"sub/", "a.qel"});
  SetFilter({"qel"});
  kit::CopyText(tmp_current_path, sizeof tmp_current_path, "/the/old/folder");
  Open(BROWSE_SAVE);
  ASSERT_TRUE(browser.DoubleClickRow(0, Row(0, "sub")));
  EXPECT_EQ(std::string(current_path), root + "/sub");
  window.visible = true;
  const int focus = ViewFocusCalls;
  fb.Cancel();
  EXPECT_STREQ(current_path, "/the/old/folder");
  EXPECT_TRUE(window.closed);
  EXPECT_FALSE(window.visible);
  EXPECT_EQ(ViewFocusCalls, focus + 1);
  // The image dialogs' folder.
  char textures[VELMORA_PATH_SIZE] = "/textures/now";
  fb.Awake(&log, BROWSE_LOAD, textures);
  fb.Cancel();
  EXPECT_STREQ(textures, "/the/old/folder");

  FileSystemNode node(root.c_str());
  ASSERT_EQ(node.children().size(), 2u);
  FileSystemNode* sub = node.children()[1];
  EXPECT_TRUE(sub->children().empty());
  Touch(root + "/sub/new.qel");
  Touch(root + "/b.qel");
  EXPECT_EQ(node.children().size(), 2u);  // kept until invalidated
  node.invalidateChildren();
  EXPECT_EQ(Names(node), (std::vector<std::string>{"a.qel", "b.qel", "sub"}));
  EXPECT_EQ(Names(*node.children()[2]), (std::vector<std::string>{"new.qel"}));
}

// Several rows of a column are read as paths.
TEST_F(BrowsingTest, SelectedPaths) {
  Make(root, {"a.obj", "b.obj", "c.obj"});
  SetFilter({"obj"});
  browser.multipleSelection = true;
  Open(BROWSE_LOAD);
  EXPECT_TRUE(fb.SelectedPaths().empty());
  ASSERT_TRUE(browser.ClickRow(0, 0));
  ASSERT_TRUE(browser.ClickRow(0, 2, true));
  EXPECT_EQ(fb.SelectedPaths(), (std::vector<std::string>{root + "/a.obj", root + "/c.obj"}));
}

namespace {

// A save-style controller as the dialogs write them: its outlets and actions
// forwarded to the FileBrowsing it holds.
class TestSaveBrowser {
 public:
  FileBrowsing browsing;
  int cancels = 0;
  void doForget() {
    cancels++;
    browsing.Cancel();
  }
};

bool TestOutlet(void* self, const char* outlet, void* object) {
  return static_cast<TestSaveBrowser*>(self)->browsing.Connect(outlet, object);
}

kit::ActionFunction TestAction(const char* name) {
  static const dialogs::NamedAction actions[] = {
      {"_browserDoubleClickS:",
       [](void* self, kit::Control*) { static_cast<TestSaveBrowser*>(self)->browsing.BrowserDoubleClickS(); }},
      {"_pathControlDoubleClickS:",
       [](void* self, kit::Control*) { static_cast<TestSaveBrowser*>(self)->browsing.PathControlDoubleClick(); }},
      {"reload", [](void* self, kit::Control*) { static_cast<TestSaveBrowser*>(self)->browsing.reload(); }},
      {"doForget:", [](void* self, kit::Control*) { static_cast<TestSaveBrowser*>(self)->doForget(); }},
  };
  return dialogs::FindAction(actions, name);
}

void TestAwake(void* self) {
  TestSaveBrowser* c = static_cast<TestSaveBrowser*>(self);
  c->browsing.Awake(c, BROWSE_SAVE, current_path);
  c->browsing.expected = {"qel"};
}

}  // namespace

// Loaded from an interface file: the browser and path control of the window
// reach the controller's FileBrowsing, "reload" by name lists urlstart.
TEST_F(BrowsingTest, ControllerFromInterfaceFile) {
  dialogs::Register<TestSaveBrowser>("TestSaveBrowser", TestOutlet, TestAction, TestAwake);
  kit::ControllerClass host;
  host.name = "BrowsingTestHost";
  host.create = []() -> void* { return new int(0); };
  host.destroy = [](void* p) { delete (int*)p; };
  kit::RegisterControllerClass(host);
  const std::string ui =
      "delegate BrowsingTestHost\n"
      "controller TestSaveBrowser savetest\n"
      "window \"Save\" 0 0 600 400\n"
      "control path FilePath 10 360 580 24 \"\" _pathControlDoubleClickS:\n"
      "control browser _browser 10 80 580 270 \"\" _browserDoubleClickS:\n"
      "control field FileName 10 45 580 24 \"\" -\n"
      "control button doForget 400 10 90 28 \"Cancel\" doForget:\n";
  char error[256] = "";
  kit::InterfaceFile* file = kit::LoadInterfaceText(ui.c_str(), (int)ui.size(), error, sizeof error);
  ASSERT_NE(file, nullptr) << error;
  TestSaveBrowser* c = static_cast<TestSaveBrowser*>(kit::InterfaceController(file, "savetest"));
  ASSERT_NE(c, nullptr);
  kit::Browser* b = static_cast<kit::Browser*>(kit::InterfaceControl(file, "savetest", "_browser"));
  kit::PathControl* p = static_cast<kit::PathControl*>(kit::InterfaceControl(file, "savetest", "FilePath"));
  kit::TextField* f = static_cast<kit::TextField*>(kit::InterfaceControl(file, "savetest", "FileName"));
  ASSERT_TRUE(b && p && f);
  EXPECT_EQ(c->browsing._browser, b);
  EXPECT_EQ(c->browsing.window, kit::InterfaceWindow(file, "savetest"));

  Make(root, {"sub/", "sub/in.qel", "top.qel"});
  SetFilter({"qel"});
  kit::CopyText(urlstart, sizeof urlstart, (root + "/sub").c_str());
  kit::CopyText(tmp_current_path, sizeof tmp_current_path, "/before");
  ASSERT_TRUE(kit::SendControllerMessage(file, "savetest", "reload"));
  EXPECT_EQ(std::string(f->value), root + "/sub");
  ASSERT_EQ(b->RowCount(0), 1);
  ASSERT_TRUE(b->DoubleClickRow(0, 0));
  EXPECT_EQ(std::string(f->value), root + "/sub/in.qel");
  EXPECT_EQ(std::string(current_path), root + "/sub");
  // Up to the parent through the path control, then the Cancel button.
  ASSERT_TRUE(p->DoubleClickComponent(p->ComponentCount() - 2));
  EXPECT_STREQ(urlstart, root.c_str());
  EXPECT_EQ(b->RowCount(0), 2);
  static_cast<kit::Button*>(kit::InterfaceControl(file, "savetest", "doForget"))->PerformClick();
  EXPECT_EQ(c->cancels, 1);
  EXPECT_STREQ(current_path, "/before");
  kit::FreeInterfaceFile(file);
}
