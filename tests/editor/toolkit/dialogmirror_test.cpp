// The native mirror of a dialog: window placement, control frames in
// bottom-left coordinates, bezel styles, pushes of changed items, actions written
// back and delivered through the dialog's event records, the file browser and
// the lists.
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "editor/toolkit/dialogmirror.h"
#include "foundation/hostwindows.h"
#include "platform/kit/view.h"
#include "toolkit_fixture.h"

using namespace toolkit_test;

namespace {

// Event records whose function is null still set EVENT_ID: the delivery is
// seen through it and through the count of calls made.
class MirrorTest : public ToolkitTest {
 protected:
  bwDialog* d = nullptr;
  std::unique_ptr<AppDialogs> app{new AppDialogs};
  kit::Screen saved;
  void SetUp() override {
    ToolkitTest::SetUp();
    saved = *kit::MainScreen();
    kit::MainScreen()->width = 1440;
    kit::MainScreen()->height = 900;
    d = new bwDialog("Mirror", 10, 10, 400, 300);
    windowing_dialogs[3] = d;
    d->native_slot = 3;
  }
  void TearDown() override {
    *kit::MainScreen() = saved;
    ToolkitTest::TearDown();
  }
};

}  // namespace

TEST_F(MirrorTest, WindowAndControlFrames) {
  DialogAddStaticText(d, "Static", 5, 6, 100, 20);
  DialogAddEdit(d, 11, "one line", 0, 10, 50, 200, 60);
  DialogAddEdit(d, 12, "two\nlines", 1, 10, 120, 200, 60);
  DialogAddButton(d, 13, "Tall", 250, 10, 40, 80);
  DialogAddButton(d, 14, "Wide", 250, 100, 80, 40);
  DialogAddCheck(d, 15, "Check", 250, 150, 80, 20);
  DialogAddSlider(d, 16, 3, 1, 9, 250, 180, 100, 20);
  DialogAddStaticBox(d, "Box", 0, 0, 400, 300);
  DialogAddGauge(d, 17, 10, 0, 280, 100, 10);  // no native control
  app->set(2);
  app->run(d);
  EXPECT_TRUE(app->loaded);
  EXPECT_EQ(app->offsetid, 2);
  EXPECT_EQ(app->window.content.x, 520);
  EXPECT_EQ(app->window.content.y, 300);
  EXPECT_EQ(app->window.content.w, 400);
  EXPECT_EQ(app->window.styleMask, 0x101u);
  EXPECT_EQ(app->window.level, 24);
  EXPECT_TRUE(app->window.visible);
  EXPECT_STREQ(app->window.title, "Mirror");
  EXPECT_EQ(app->ntexts, 3);
  EXPECT_EQ(app->nbutns, 3);
  EXPECT_EQ(app->nsliders, 1);
  EXPECT_EQ(app->nboxes, 1);
  EXPECT_EQ(app->num[8], -1);
  const kit::TextField& stat = app->texts[0];
  EXPECT_EQ(stat.frame.y, 300 - 6 - 20);
  EXPECT_FALSE(stat.editable || stat.bezeled || stat.selectable || stat.drawsBackground);
  const kit::TextField& single = app->texts[1];
  EXPECT_EQ(single.frame.y, 226);
  EXPECT_EQ(single.frame.h, 24);
  EXPECT_EQ(app->texts[2].frame.y, 300 - 120 - 60);
  EXPECT_STREQ(app->texts[2].value, "two\nlines");
  EXPECT_EQ(app->butns[0].bezelStyle, 2);
  EXPECT_EQ(app->butns[1].bezelStyle, 1);
  EXPECT_EQ(app->butns[2].buttonType, kit::BUTTON_TYPE_SWITCH);
  EXPECT_EQ(app->sliders[0].minValue, 1);
  EXPECT_EQ(app->sliders[0].value, 3);
  for (int i = 0; i < d->item_list->child_count; ++i) EXPECT_FALSE(d->item_list->children[i]->changed) << i;
}

TEST_F(MirrorTest, ActionsWriteBackAndScriptChangesArePushed) {
  const int c1 = DialogAddCheck(d, 21, "First", 0, 0, 80, 20);
  const int c2 = DialogAddCheck(d, 22, "Second", 0, 30, 80, 20);
  const int s = DialogAddSlider(d, 23, 0, 0, 100, 0, 60, 100, 20);
  const int t = DialogAddEdit(d, 24, "", 0, 0, 90, 100, 20);
  EventAppend(events, &nevents, 3, 23, nullptr);
  EventAppend(events, &nevents, 4, 24, nullptr);  // another dialog's
  EventAppend(events, &nevents, 3, 24, nullptr);
  // Before run: actions are ignored.
  app->messaging(s);
  EXPECT_EQ(EVENT_ID, 0);
  app->run(d);
  app->sliders[app->num[s]].value = 42.7;
  app->messaging(s);
  EXPECT_EQ(DialogElement(d, s)->value, 42);
  EXPECT_EQ(EVENT_ID, 23);
  app->textDidEndEditing(t, "typed");
  EXPECT_STREQ(((bwTextCtrl*)DialogElement(d, t))->buffer, "typed");
  EXPECT_EQ(EVENT_ID, 24);
  app->messaging(c1);
  EXPECT_EQ(DialogElement(d, c1)->value, 1);
  // The script checks the second box: only its control changes.
  app->butns[app->num[c1]].state = 0;
  DialogElement(d, c2)->value = 1;
  DialogElement(d, c2)->changed = true;
  app->update();
  EXPECT_EQ(app->butns[app->num[c1]].state, 0);
  EXPECT_EQ(app->butns[app->num[c2]].state, 1);
  app->stop();
  EXPECT_TRUE(app->window.closed);
}

TEST_F(MirrorTest, PicturesListsAndMoreThanAWindowTakes) {
  const int b = DialogAddBitmap(d, 0, 0, 2, 1, -1);
  bwBitmapButton* bb = (bwBitmapButton*)DialogElement(d, b);
  const unsigned char px[8] = {1, 2, 3, 0, 4, 5, 6, 9};
  memcpy(bb->image->pixels, px, 8);
  const int single = DialogAddListBox(d, 31, 0, 0, 0, 100, 100);
  const int multi = DialogAddListBox(d, 32, 1, 0, 0, 100, 100);
  for (int i = 0; i < 5; ++i) {
    ListBoxAppend((bwListBox*)DialogElement(d, single), "row");
    ListBoxAppend((bwListBox*)DialogElement(d, multi), std::to_string(i).c_str());
  }
  for (int i = 0; i < 70; ++i) DialogAddStaticText(d, "t", 0, 0, 10, 10);
  EventAppend(events, &nevents, 3, 31, nullptr);
  EventAppend(events, &nevents, 3, 32, nullptr);
  app->run(d);
  EXPECT_EQ(app->ntexts, MIRROR_CONTROLS);  // the rest are left out
  ASSERT_EQ(app->image.width, 2);
  const unsigned char want[8] = {1, 2, 3, 255, 4, 5, 6, 255};
  EXPECT_EQ(memcmp(app->image.pixels, want, 8), 0);
  EXPECT_EQ(app->numberOfRowsInTableView(multi), 5);
  EXPECT_STREQ(app->rowText(multi, 3), "3");
  EXPECT_STREQ(app->rowText(multi, 9), "");
  const int rows[3] = {0, 2, 4};
  app->tableViewSelectionDidChange(multi, rows, 3);
  EXPECT_EQ(EVENT_ID, 0);
  const bwListBox* ml = (const bwListBox*)DialogElement(d, multi);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ml->entry_selected[i], i % 2 == 0) << i;
  EXPECT_TRUE(app->scrolls[app->num[multi]].table.multipleSelection);
  EXPECT_FALSE(app->scrolls[app->num[multi]].table.headerView);
  const int one = 3;
  app->tableViewSelectionDidChange(single, &one, 1);
  EXPECT_EQ(((const bwListBox*)DialogElement(d, single))->selection, 3);
  EXPECT_EQ(EVENT_ID, 31);
}

TEST_F(MirrorTest, FileBrowserEntersFoldersAndChoosesFiles) {
  char tmpl[] = "/tmp/toolkit_mirrorXXXXXX";
  const std::string root = mkdtemp(tmpl);
  mkdir((root + "/inner").c_str(), 0700);
  fclose(fopen((root + "/pic.png").c_str(), "w"));
  const int f = DialogAddFileCtrl(d, 41, 0, 0, 0, 300, 200);
  bwFileCtrl* fc = (bwFileCtrl*)DialogElement(d, f);
  fc->SetWildcard("Pictures|*.png;*.jpeg");
  fc->SetDirectory(root.c_str());
  EventAppend(events, &nevents, 3, 41, nullptr);
  app->run(d);
  EXPECT_EQ(nExtBrowser, 2);
  EXPECT_STREQ(ExtBrowser[1], "JPEG");
  EXPECT_STREQ(urlstart, root.c_str());
  EXPECT_EQ(std::string(app->FilePath.url), "file://" + root);
  EXPECT_EQ(app->browser.frame.y, 300 - (200 + 0) + 32);
  EXPECT_EQ(app->browser.frame.h, 200 - 64);
  EXPECT_EQ(app->browser.minColumnWidth, 100);
  EXPECT_STREQ(app->browser.cellClass, "FileSystemBrowserCell");
  EXPECT_STREQ(app->infos.value, "Pictures");
  // A folder is entered and sends nothing.
  EVENT_ID = 0;
  app->browserDoubleClick((root + "/inner").c_str(), nullptr, 0);
  EXPECT_EQ(EVENT_ID, 0);
  EXPECT_EQ(std::string(fc->directory), root + "/inner");
  // A file is chosen once.
  app->browserDoubleClick((root + "/pic.png").c_str(), nullptr, 0);
  EXPECT_EQ(EVENT_ID, 41);
  EXPECT_EQ(std::string(fc->chosen_path), root + "/pic.png");
  EXPECT_STREQ(app->FileName.value, fc->chosen_path);
  app->pathControlDoubleClick(("file://" + root).c_str());
  ASSERT_NE(app->rootNode, nullptr);
  EXPECT_STREQ(app->rootNode->path(), root.c_str());
  // The browser's nodes: folders and the files of the patterns, in natural order.
  fclose(fopen((root + "/b.JPEG").c_str(), "w"));
  fclose(fopen((root + "/a.txt").c_str(), "w"));
  FileSystemNode* node = app->rootItemForBrowser();
  ASSERT_EQ(node->children().size(), 3u);
  EXPECT_STREQ(node->children()[0]->displayName(), "b.JPEG");
  EXPECT_STREQ(node->children()[1]->displayName(), "inner");
  EXPECT_STREQ(node->children()[2]->displayName(), "pic.png");
  FileSystemNode* inner = node->children()[1];
  EXPECT_STREQ(inner->path(), (root + "/inner").c_str());
  EXPECT_TRUE(inner->isDirectory());
  EXPECT_TRUE(inner->children().empty());
  EXPECT_EQ(app->browser.reloads, 1);
  EXPECT_EQ(system(("rm -rf " + root).c_str()), 0);
}

// The browser's columns come from the same nodes, and its clicks reach the
// dialog: a double click on a file chooses it.
TEST_F(MirrorTest, FileBrowserColumnsSendTheClickedEntry) {
  char tmpl[] = "/tmp/toolkit_mirrorXXXXXX";
  const std::string root = mkdtemp(tmpl);
  mkdir((root + "/sub").c_str(), 0700);
  for (const char* name : {"img10.png", "img9.png", "notes.txt", ".hidden.png"})
    fclose(fopen((root + "/" + name).c_str(), "w"));
  const int f = DialogAddFileCtrl(d, 51, 0, 0, 0, 300, 200);
  bwFileCtrl* fc = (bwFileCtrl*)DialogElement(d, f);
  fc->SetWildcard("Pictures|*.png");
  fc->SetDirectory(root.c_str());
  EventAppend(events, &nevents, 3, 51, nullptr);
  app->run(d);
  kit::Browser& b = app->browser;
  ASSERT_EQ(b.RowCount(0), 3);
  const char* want[] = {"img9.png", "img10.png", "sub"};
  for (int row = 0; row < 3; ++row) EXPECT_STREQ(b.delegate.name(b.context, b.ItemAt(0, row)), want[row]) << row;
  EXPECT_FALSE(b.delegate.isLeaf(b.context, b.ItemAt(0, 2)));
  ASSERT_TRUE(b.DoubleClickRow(0, 1));
  EXPECT_EQ(EVENT_ID, 51);
  EXPECT_EQ(std::string(fc->chosen_path), root + "/img10.png");
  // The path bar: the URL's scheme is no folder; a segment re-roots the browser.
  ASSERT_EQ(app->FilePath.ComponentCount(), 3);
  ASSERT_TRUE(app->FilePath.DoubleClickComponent(0));
  EXPECT_STREQ(urlstart, root.c_str());
  ASSERT_TRUE(app->FilePath.DoubleClickComponent(1));
  EXPECT_STREQ(urlstart, "/tmp");
  EXPECT_STREQ(app->rootNode->path(), "/tmp");
  EXPECT_STREQ(app->FileName.value, "/tmp");
  EXPECT_EQ(system(("rm -rf " + root).c_str()), 0);
}

// Without patterns only folders are listed (no longer every file).
TEST_F(MirrorTest, FileBrowserWithoutPatternsListsFoldersOnly) {
  char tmpl[] = "/tmp/toolkit_mirrorXXXXXX";
  const std::string root = mkdtemp(tmpl);
  mkdir((root + "/sub").c_str(), 0700);
  fclose(fopen((root + "/pic.png").c_str(), "w"));
  const int f = DialogAddFileCtrl(d, 61, 0, 0, 0, 300, 200);
  ((bwFileCtrl*)DialogElement(d, f))->SetDirectory(root.c_str());
  app->run(d);
  EXPECT_EQ(nExtBrowser, 0);
  FileSystemNode* node = app->rootItemForBrowser();
  ASSERT_EQ(node->children().size(), 1u);
  EXPECT_STREQ(node->children()[0]->displayName(), "sub");
  EXPECT_EQ(system(("rm -rf " + root).c_str()), 0);
}
