// Text and file controls: accepted characters, line ends, caret keys, limits,
// shortened names, and the file control on a folder made by the test (patterns,
// "..", double clicks, a listing shorter than one column).
#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "toolkit_fixture.h"

using namespace toolkit_test;

TEST(TextControlKeys, AcceptedCharacters) {
  int text = 0, path = 0;
  for (int c = 0; c < 256; ++c) {
    text += iskeyallowed(c);
    path += isfilekeyallowed(c);
    EXPECT_EQ(KeyAllowed(c), iskeyallowed(c));
  }
  EXPECT_EQ(text, 92);
  EXPECT_EQ(path, 73);
  const struct {
    int c;
    bool text, path;
  } cases[] = {{'@', false, false}, {':', true, false}, {'\\', true, true}, {'_', true, true}, {'$', true, false},
               {'~', false, false}, {'`', false, false}, {'a', true, true}, {' ', true, true},   {'\t', false, false},
               {'{', true, false},  {'?', true, true}};
  for (const auto& k : cases) {
    EXPECT_EQ(iskeyallowed(k.c), k.text) << (char)k.c;
    EXPECT_EQ(isfilekeyallowed(k.c), k.path) << (char)k.c;
  }
}

namespace {

class TextControlTest : public ToolkitTest {
 protected:
  // Applies one key (or typed character) to a focused control.
  void Key(bwTextCtrl* t, int key, int typed = 0) {
    if (typed) {
      KeyDown = 1;
      LastKeyDown = typed;
    } else {
      TabKeys[key] = 1;
    }
    GI.EditCursor(10, 10, t, 1, 1, true);
    EXPECT_EQ(KeyDown, 0);
  }
};

}  // namespace

TEST_F(TextControlTest, LineEndsAndCaretKeys) {
  bwTextCtrl crlf(nullptr, 1, "a\r\nb\r\n", {0, 0}, {200, 100}, 0);
  EXPECT_STREQ(crlf.buffer, "a\nb\n");
  EXPECT_EQ(crlf.cursor, 4);
  EXPECT_EQ(crlf.kind, DLG_TEXT);
  EXPECT_EQ(crlf.multi_line, 1);

  const struct {
    const char* text;
    int multi, cursor, key, typed;
    const char* want;
    int want_cursor;
  } cases[] = {
      {"abc", 0, 0, 127, 0, "abc", 0},           // Backspace at the start
      {"abc", 0, 3, 296, 0, "abc", 3},           // Delete at the end
      {"abc", 0, 1, 296, 0, "ac", 1},
      {"abc", 0, 2, 127, 0, "ac", 1},
      {"abc", 0, 1, 0, '@', "abc", 1},           // refused character
      {"abc", 0, 1, 0, 'x', "axbc", 2},
      {"abc", 0, 1, 13, 0, "abc", 1},            // Return in one line
      {"ab\ncd", 1, 1, 13, 0, "a\nb\ncd", 2},
      {"abcd\nef", 1, 2, 256, 0, "abcd\nef", 0},  // Up on the first line
      {"abcd\nef", 1, 3, 257, 0, "abcd\nef", 7},  // Down: column kept within the line
      {"ab\ncdef", 1, 6, 257, 0, "ab\ncdef", 7},  // Down on the last line
      {"ab\ncdef", 1, 7, 256, 0, "ab\ncdef", 2},
      {"ab\ncdef", 1, 5, 297, 0, "ab\ncdef", 3},  // Home, End of the line
      {"ab\ncdef", 1, 4, 299, 0, "ab\ncdef", 7},
      {"ab\ncdef", 0, 4, 297, 0, "ab\ncdef", 0},
      {"ab", 0, 0, 258, 0, "ab", 0},
      {"ab", 0, 2, 259, 0, "ab", 2},
      {"ab", 0, 2, 256, 0, "ab", 2},  // Up in one line: taken, nothing moves
  };
  for (const auto& c : cases) {
    bwTextCtrl t(nullptr, 1, c.text, {0, 0}, {200, 100});
    t.multi_line = c.multi;
    t.cursor = c.cursor;
    Key(&t, c.key, c.typed);
    EXPECT_STREQ(t.buffer, c.want) << c.text << " key " << c.key << " typed " << c.typed;
    EXPECT_EQ(t.cursor, c.want_cursor) << c.text << " key " << c.key << " typed " << c.typed;
    if (c.key) {
      EXPECT_EQ(TabKeys[c.key], 0);
    }
  }
}

TEST_F(TextControlTest, LimitsOfTextAndLines) {
  std::string full(TEXTCTRL_MAX_TEXT + 100, 'a');
  bwTextCtrl t(nullptr, 1, full.c_str(), {0, 0}, {200, 100}, 0);
  EXPECT_EQ(strlen(t.buffer), (size_t)TEXTCTRL_MAX_TEXT);
  Key(&t, 0, 'b');
  EXPECT_EQ(strlen(t.buffer), (size_t)TEXTCTRL_MAX_TEXT);
  EXPECT_EQ(t.buffer[TEXTCTRL_MAX_TEXT - 1], 'a');
  std::string lines;
  for (int i = 0; i < 600; ++i) lines += "x\n";
  t.SetText(lines.c_str());
  EXPECT_EQ(std::count(t.buffer, t.buffer + strlen(t.buffer), '\n'), TEXTCTRL_MAX_LINES - 1);
  Key(&t, 13);
  EXPECT_EQ(std::count(t.buffer, t.buffer + strlen(t.buffer), '\n'), TEXTCTRL_MAX_LINES - 1);
  // The scroll bar of a long text takes a press and stays in range.
  Press(10 + 200 - 10, 10 + 50);
  GI.EditCursor(10, 10, &t, 1, 1, true);
  EXPECT_GT(t.first_line, 0);
  EXPECT_LE(t.first_line, TEXTCTRL_MAX_LINES);
  EXPECT_EQ(Bouton[0], 0);
}

TEST_F(TextControlTest, PressPlacesTheCaret) {
  bwTextCtrl t(nullptr, 1, "ab cd", {0, 0}, {200, 40});
  t.cursor = 0;
  // 'a' is 10 pixels wide: the second character starts at 10 + 11.
  Press(10 + 11 + 6, 15);
  GI.EditCursor(10, 10, &t, 1, 1, true);
  EXPECT_EQ(t.cursor, 1);
  Press(150, 15);  // right of the last character
  GI.EditCursor(10, 10, &t, 1, 1, true);
  EXPECT_EQ(t.cursor, 5);
}

TEST_F(TextControlTest, ShortenedNames) {
  const char* name = "abcdefghijklmnop";
  EXPECT_EQ(GI.getStringCompletion(name, 1, 10000), name);
  const float dots = GI.main_font.LenString("...");
  const std::string got = GI.getStringCompletion(name, 1, 60);
  ASSERT_EQ(got.substr(0, 3), "...");
  const std::string tail = got.substr(3);
  EXPECT_EQ(tail, std::string(name).substr(strlen(name) - tail.size()));
  EXPECT_LE(GI.main_font.LenString(got.c_str()), 60);
  const std::string longer = "..." + std::string(name).substr(strlen(name) - tail.size() - 1);
  EXPECT_GT(GI.main_font.LenString(longer.c_str()), 60);
  // Not even the ellipsis fits: nothing is shown.
  EXPECT_STREQ(GI.getStringCompletion(name, 1, (int)dots - 1), "");
}

namespace {

// A folder: two subfolders and files of several cases and extensions.
struct Folder {
  std::string path;
  Folder() {
    char tmpl[] = "/tmp/toolkit_filesXXXXXX";
    path = mkdtemp(tmpl);
    mkdir((path + "/sub1").c_str(), 0700);
    mkdir((path + "/sub2.png").c_str(), 0700);  // a folder is never a file
    for (const char* f : {"A.PNG", "b.png", "c.jpg", "d.txt", "e", "a_very_long_file_name_that_needs_cutting.png"})
      fclose(fopen((path + "/" + f).c_str(), "w"));
  }
  ~Folder() {
    std::string rm = "rm -rf " + path;
    EXPECT_EQ(system(rm.c_str()), 0);
  }
};

std::vector<std::string> Names(char* const* list, int n) {
  std::vector<std::string> out(list, list + n);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST_F(TextControlTest, FileControlListsByPatterns) {
  Folder folder;
  bwFileCtrl fc;
  EXPECT_EQ(fc.SetWildcard("Pictures|*.png;*.JPG;*.toolongx"), -1);
  EXPECT_STREQ(fc.text, "Pictures");
  EXPECT_EQ(fc.wildcard_count, 2);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  fc.SetDirectory(folder.path.c_str());
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(cwd, after);  // listed by path
  ASSERT_GE(fc.folder_count, 1);
  EXPECT_STREQ(fc.folders[0], "..");
  EXPECT_EQ(Names(fc.folders, fc.folder_count), (std::vector<std::string>{"..", "sub1", "sub2.png"}));
  EXPECT_EQ(Names(fc.files, fc.file_count),
            (std::vector<std::string>{"A.PNG", "a_very_long_file_name_that_needs_cutting.png", "b.png", "c.jpg"}));
  EXPECT_STREQ(fc.typed_path, folder.path.c_str());
  EXPECT_EQ(fc.cursor, (int)folder.path.size());
  // A folder that cannot be opened lists nothing, not even "..".
  fc.SetDirectory((folder.path + "/missing").c_str());
  EXPECT_EQ(fc.folder_count + fc.file_count, 0);
  // Patterns: no bar, too many.
  EXPECT_EQ(fc.SetWildcard("just a label"), 0);
  EXPECT_EQ(fc.wildcard_count, 0);
  std::string many = "x|";
  for (int i = 0; i < 70; ++i) many += "*.e" + std::to_string(i) + ";";
  EXPECT_EQ(fc.SetWildcard(many.c_str()), -1);
  EXPECT_EQ(fc.wildcard_count, FILECTRL_MAX_PATTERNS);

  // A full list takes no more names.
  fc.SetWildcard("Pictures|*.png");
  strcpy(fc.directory, folder.path.c_str());
  fc.FreeLists();
  for (int i = 0; i < FILECTRL_MAX_ENTRIES - 1; ++i) fc.files[fc.file_count++] = strdup("x");
  EXPECT_EQ(fc.Directory_Search("*.png"), -1);  // three match, one fits
  EXPECT_EQ(fc.file_count, FILECTRL_MAX_ENTRIES);
  fc.FreeLists();

  const struct {
    const char* dir;
    const char* parent;
  } parents[] = {{"/a", ""}, {"/a/b", "/a"}, {"c:\\x\\y", "c:\\x"}, {"rel", ""}, {"", ""}};
  char out[64];
  for (const auto& p : parents) {
    FileParentPath(p.dir, out, sizeof out);
    EXPECT_STREQ(out, p.parent) << p.dir;
  }
}

TEST_F(TextControlTest, FileControlDoubleClicksChoose) {
  Folder folder;
  bwDialog* d = new bwDialog("Files", 100, 100, 400, 300);
  windowing_dialogs[0] = d;
  bwFileCtrl* fc = (bwFileCtrl*)DialogElement(d, DialogAddFileCtrl(d, 91, 0, 10, 10, 380, 250));
  fc->SetWildcard("Pictures|*.png");
  fc->SetDirectory(folder.path.c_str());
  // Rows of 16 pixels, columns of 380 / 2 - 24 = 166.
  const int R = 16, C = 166, RC = (int)((250 - 24 - 2.6667f * R) / R);
  auto at = [&](const char* name, int* x, int* y) {
    int n = -1;
    for (int i = 0; i < fc->folder_count; ++i)
      if (strcmp(fc->folders[i], name) == 0) n = i;
    for (int i = 0; i < fc->file_count; ++i)
      if (strcmp(fc->files[i], name) == 0) n = fc->folder_count + i;
    ASSERT_GE(n, 0) << name;
    *x = 100 + 10 + 1 + (n / RC) * C + R + 20;
    *y = 116 + 10 + (n % RC) * R + R / 2;
  };
  int x, y;
  at("b.png", &x, &y);
  GI.double_click_count = 0;
  Press(x, y);
  GI.SetActive();
  EXPECT_EQ(GI.DrawDialog(d), -1);  // one click chooses nothing
  Release();
  GI.DrawDialog(d);
  Press(x, y);
  EXPECT_EQ(GI.DrawDialog(d), 91);
  EXPECT_EQ(GI.chosen_id, 222);
  EXPECT_EQ(std::string(fc->chosen_path), folder.path + "/b.png");
  EXPECT_STREQ(fc->typed_path, fc->chosen_path);
  // A long name is shown as "..." and its tail.
  bool dots = false;
  for (const EditQuad& q : seen) dots |= q.y == (float)(116 + 10 + (fc->folder_count + 2) * R);
  EXPECT_TRUE(dots);
  // Double click on a folder enters it.
  Release();
  for (int i = 0; i < 3; ++i) GI.DrawDialog(d);
  GI.double_click_count = 0;
  at("sub1", &x, &y);
  Press(x, y);
  GI.DrawDialog(d);
  Release();
  GI.DrawDialog(d);
  Press(x, y);
  EXPECT_EQ(GI.DrawDialog(d), 91);
  EXPECT_EQ(GI.chosen_id, 111);
  EXPECT_EQ(std::string(fc->directory), folder.path + "/sub1");
  EXPECT_EQ(fc->folder_count, 1);  // ".." only
  // A listing shorter than one column: no thumb, the track press divides by nothing.
  Release();
  Press(100 + 10 + 100, 116 + 10 + (int)(250 - 24 - 2.6667f * R) + 16);
  GI.DrawDialog(d);
  EXPECT_EQ(fc->first_column, 0);
  EXPECT_EQ(Bouton[0], 0);
}

TEST_F(TextControlTest, PathLineReturn) {
  Folder folder;
  bwFileCtrl fc;
  fc.size = {300, 200};
  fc.SetDirectory("/nowhere");
  strcpy(fc.typed_path, (folder.path + "/sub1").c_str());
  fc.cursor = (int)strlen(fc.typed_path);
  KeyDown = 1, LastKeyDown = ':';
  GI.FileCursor(10, 10, &fc, 1, 1);
  EXPECT_EQ(std::string(fc.typed_path), folder.path + "/sub1");  // refused character
  TabKeys[13] = 1;
  EXPECT_EQ(GI.FileCursor(10, 10, &fc, 1, 1).first, 2);
  EXPECT_EQ(std::string(fc.directory), folder.path + "/sub1");
  strcpy(fc.typed_path, (folder.path + "/c.jpg").c_str());
  TabKeys[13] = 1;
  EXPECT_EQ(GI.FileCursor(10, 10, &fc, 1, 1).first, 1);
  EXPECT_EQ(std::string(fc.directory), folder.path);
  strcpy(fc.typed_path, "/no/such/thing");
  TabKeys[13] = 1;
  EXPECT_EQ(GI.FileCursor(10, 10, &fc, 1, 1).first, 0);
}
