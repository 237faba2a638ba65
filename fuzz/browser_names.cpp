// Fuzzes the file browser's listing with arbitrary names: the input makes a
// filter and files and folders (names of 1 to 255 bytes, no "/" nor NUL) in a
// fresh temporary folder, lists them through FileSystemNode and browses the
// columns through a column browser with FileBrowsing's delegate. Every listed
// name must be an entry of its folder that the filter accepts, every accepted
// entry must be listed, the order must be total, and the shown names and icons
// must follow from the names.
#include <fcntl.h>     // Required for: open()
#include <stdint.h>
#include <stdio.h>     // Required for: snprintf()
#include <stdlib.h>    // Required for: mkdtemp(), getenv()
#include <string.h>    // Required for: strlen(), strcmp(), memcpy()
#include <sys/stat.h>  // Required for: mkdir()
#include <unistd.h>    // Required for: close()

#include <map>
#include <set>
#include <string>
#include <vector>

#include "editor/dialogs/browsing.h"
#include "editor/toolkit/filesystemnode.h"
#include "foundation/hostwindows.h"  // Required for: urlstart
#include "scratch_folder.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? (unsigned char)(c - 32) : c; }

std::string UpperOf(const std::string& s) {
  std::string u = s;
  for (char& c : u) c = (char)Upper((unsigned char)c);
  return u;
}

std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

struct Entry {
  bool folder;
  std::set<std::string> inside;  // a folder's files and folders
};

// What a folder should list for the filter.
std::vector<std::string> Accepted(const std::map<std::string, Entry>& entries, const std::vector<std::string>& filter) {
  std::vector<std::string> out;
  for (const auto& e : entries) {
    if (e.first[0] == '.') continue;
    bool ok = e.second.folder;
    for (const std::string& f : filter) ok = ok || UpperOf(ExtensionOf(e.first)) == UpperOf(f);
    if (ok) out.push_back(e.first);
  }
  return out;
}

void CheckNames(FileSystemNode* node, const std::map<std::string, Entry>& entries,
                const std::vector<std::string>& filter, const std::string& folder) {
  const std::vector<FileSystemNode*>& children = node->children();
  std::set<std::string> listed;
  for (FileSystemNode* c : children) {
    const std::string name = c->displayName();
    auto at = entries.find(name);
    Check(at != entries.end());  // an entry of the folder
    Check(name[0] != '.');
    Check(listed.insert(name).second);  // once
    Check(c->isDirectory() == at->second.folder);
    Check(c->path() == folder + "/" + name);
    Check((c->icon() == FILE_ICON_DIR) == at->second.folder);
    Check(c->icon() >= 0 && c->icon() < FILE_ICON_COUNT);
    // The shown name: the name, or the name without a "dataanim" extension.
    const std::string shown = c->cellName();
    if (shown != name) {
      Check(name.size() == shown.size() + 9 && name.compare(0, shown.size(), shown) == 0);
      Check(UpperOf(name.substr(shown.size())) == ".DATAANIM");
    } else {
      Check(UpperOf(ExtensionOf(name)) != "DATAANIM" || name.size() <= 9);
    }
  }
  const std::vector<std::string> want = Accepted(entries, filter);
  Check(listed.size() == want.size());
  for (const std::string& w : want) Check(listed.count(w) == 1);
  // Sorted, and the order is total on the listed names.
  for (size_t i = 1; i < children.size(); i++)
    Check(NaturalCompare(children[i - 1]->displayName(), children[i]->displayName()) < 0);
  const size_t n = children.size() < 24 ? children.size() : 24;
  for (size_t i = 0; i < n; i++)
    for (size_t j = 0; j < n; j++) {
      const char* a = children[i]->displayName();
      const char* b = children[j]->displayName();
      const int ab = NaturalCompare(a, b);
      Check(ab == -NaturalCompare(b, a));
      Check((ab == 0) == (i == j));
      for (size_t k = 0; k < n; k++)
        if (ab < 0 && NaturalCompare(b, children[k]->displayName()) < 0)
          Check(NaturalCompare(a, children[k]->displayName()) < 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t at = 0;
  auto next = [&]() -> int { return at < size ? data[at++] : -1; };

  // The filter: up to 4 entries of up to 31 bytes.
  std::vector<std::string> filter;
  const int head = next();
  const int count = head < 0 ? 0 : head % 5;
  for (int i = 0; i < count; i++) {
    const int len = next();
    std::string ext;
    for (int k = 0; len > 0 && k < len % 32; k++) {
      const int c = next();
      if (c <= 0) break;
      ext += (char)c;
    }
    filter.push_back(ext);
  }
  nExtBrowser = (int)filter.size();
  for (size_t i = 0; i < filter.size(); i++) kit::CopyText(ExtBrowser[i], EXT_BROWSER_SIZE, filter[i].c_str());

  const char* tmp = getenv("TMPDIR");
  std::string base = std::string(tmp && tmp[0] && strlen(tmp) < 200 ? tmp : "/tmp") + "/browser_namesXXXXXX";
  std::vector<char> tmpl(base.begin(), base.end());
  tmpl.push_back(0);
  if (!mkdtemp(tmpl.data())) return 0;
  const std::string root = tmpl.data();

  // Entries: a flag byte (1 folder, 2 inside the last folder), a length and
  // the name's bytes, "/" and NUL turned into other bytes.
  std::map<std::string, Entry> top;
  std::string lastFolder;
  for (int made = 0; made < 48 && at < size; made++) {
    const int flags = next();
    const int len = next();
    if (flags < 0 || len < 0) break;
    std::string name;
    for (int k = 0; k < len % 255 + 1 && at < size; k++) {
      char c = (char)next();
      if (c == '/' || c == 0) c = (char)(0x80 | made);
      name += c;
    }
    if (name.empty() || name == "." || name == "..") continue;
    const bool folder = flags & 1;
    const bool inside = (flags & 2) && !lastFolder.empty();
    const std::string dir = inside ? root + "/" + lastFolder : root;
    const std::string full = dir + "/" + name;
    if (folder) {
      if (mkdir(full.c_str(), 0700) != 0) continue;
    } else {
      const int fd = open(full.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
      if (fd < 0) continue;
      close(fd);
    }
    if (inside) {
      top[lastFolder].inside.insert(std::string(folder ? "d" : "f") + name);
    } else {
      top[name] = Entry{folder, {}};
      if (folder) lastFolder = name;
    }
  }

  FileSystemNode node(root.c_str());
  CheckNames(&node, top, filter, root);
  for (FileSystemNode* c : node.children()) {
    if (!c->isDirectory()) continue;
    std::map<std::string, Entry> inner;
    for (const std::string& s : top[c->displayName()].inside) inner[s.substr(1)] = Entry{s[0] == 'd', {}};
    CheckNames(c, inner, filter, root + "/" + c->displayName());
  }

  // The same columns through a browser with the shared delegate.
  kit::Browser browser;
  kit::PathControl path;
  kit::TextField field;
  FileBrowsing fb;
  fb.Connect("_browser", &browser);
  fb.Connect("FilePath", &path);
  fb.Connect("FileName", &field);
  fb.Awake(nullptr, (data && size && (data[0] & 0x80)) ? BROWSE_SAVE : BROWSE_LOAD, nullptr);
  if (root.size() < sizeof urlstart) {
    kit::CopyText(urlstart, sizeof urlstart, root.c_str());
    fb.reload();
    const int rows = browser.RowCount(0);
    Check(rows == (int)node.children().size());
    for (int r = 0; r < rows; r++) {
      void* item = browser.ItemAt(0, r);
      Check(item != nullptr);
      Check(!strcmp(browser.delegate.name(browser.context, item), node.children()[(size_t)r]->cellName()));
      Check(!strcmp(browser.delegate.path(browser.context, item), node.children()[(size_t)r]->path()));
      Check(browser.ClickRow(0, r));
      Check(fb.SelectedPaths().size() == 1);
      const bool folder = !browser.delegate.isLeaf(browser.context, item);
      Check(browser.columnCount == (folder ? 2 : 1));
      if (folder)
        for (int k = 0; k < browser.RowCount(1); k++) Check(browser.ItemAt(1, k) != nullptr);
    }
    Check(!browser.ClickRow(0, rows));
    if (rows > 0) {
      Check(browser.DoubleClickRow(0, rows - 1));
      Check(fb.FileDoubleClicked == node.children()[(size_t)rows - 1]->path());
    }
  }
  scratch::RemoveTree(root);
  return 0;
}
