// The file browsers' nodes: listing, filter, natural order and icons.
#include "editor/toolkit/filesystemnode.h"

#include <dirent.h>    // Required for: opendir(), readdir(), closedir()
#include <string.h>    // Required for: strlen(), strncmp(), memchr(), memcmp()
#include <sys/stat.h>  // Required for: stat()

#include <algorithm>
#include <functional>  // Required for: std::hash
#include <utility>     // Required for: std::move

char ExtBrowser[EXT_BROWSER_ENTRIES][EXT_BROWSER_SIZE];
int nExtBrowser = 0;

const unsigned char* (*FileIconPicture)(FileIcon icon) = nullptr;

namespace {

inline unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? (unsigned char)(c - 32) : c; }
inline unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? (unsigned char)(c + 32) : c; }
inline bool Digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The text after the last dot of a name of n bytes (empty without a dot).
const char* Extension(const char* name, size_t n, size_t* length) {
  for (size_t i = n; i > 0; i--)
    if (name[i - 1] == '.') {
      *length = n - i;
      return name + i;
    }
  *length = 0;
  return name + n;
}

bool SameUpper(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (Upper((unsigned char)a[i]) != Upper((unsigned char)b[i])) return false;
  return true;
}

bool IsDirectoryPath(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string NSS_UPCASE(const char* text) {
  std::string s = text ? text : "";
  for (char& c : s) c = (char)Upper((unsigned char)c);
  return s;
}

int NaturalCompare(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  const unsigned char* p = (const unsigned char*)a;
  const unsigned char* q = (const unsigned char*)b;
  while (*p && *q) {
    if (Digit(*p) && Digit(*q)) {
      // Digit runs by value: leading zeros aside, the longer run is larger.
      while (*p == '0') p++;
      while (*q == '0') q++;
      const unsigned char* pe = p;
      const unsigned char* qe = q;
      while (Digit(*pe)) pe++;
      while (Digit(*qe)) qe++;
      const size_t lp = (size_t)(pe - p), lq = (size_t)(qe - q);
      if (lp != lq) return lp < lq ? -1 : 1;
      const int c = memcmp(p, q, lp);
      if (c) return c < 0 ? -1 : 1;
      p = pe;
      q = qe;
      continue;
    }
    // A digit run against another byte orders as its first digit does.
    const unsigned char x = Lower(*p), y = Lower(*q);
    if (x != y) return x < y ? -1 : 1;
    p++;
    q++;
  }
  if (*p || *q) return *p ? 1 : -1;
  const int c = strcmp(a, b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

FileIcon FileIconOf(const char* name, bool directory) {
  if (directory) return FILE_ICON_DIR;
  if (!name) return FILE_ICON_FICHIERS;
  size_t n = 0;
  const char* ext = Extension(name, strlen(name), &n);
  if (n == 0 || n > 8) return FILE_ICON_FICHIERS;
  char up[9];
  for (size_t i = 0; i < n; i++) up[i] = (char)Upper((unsigned char)ext[i]);
  up[n] = 0;
  struct Row {
    const char* ext;
    FileIcon icon;
  };
  static const Row rows[] = {
      {"QEL", FILE_ICON_QEL},        {"QELVR", FILE_ICON_QELVR},     {"BANK", FILE_ICON_BANK},
      {"3D", FILE_ICON_OTHER},       {"ERL", FILE_ICON_OTHER},       {"MD2", FILE_ICON_3D},
      {"MD3", FILE_ICON_3D},         {"3DS", FILE_ICON_3D},          {"MESH", FILE_ICON_3D},
      {"SKELETON", FILE_ICON_3D},    {"FBX", FILE_ICON_3D},          {"OBJ", FILE_ICON_3D},
      {"PCB", FILE_ICON_3D},         {"TXT", FILE_ICON_TEXT},        {"XML", FILE_ICON_TEXT},
      {"X", FILE_ICON_TEXT},         {"SHD", FILE_ICON_SHD},         {"OGG", FILE_ICON_SOUND},
      {"WAV", FILE_ICON_SOUND},      {"XM", FILE_ICON_SOUND},        {"MOD", FILE_ICON_SOUND},
      {"ZIK", FILE_ICON_SOUND},      {"VIDEO", FILE_ICON_VIDEO},     {"MOVIE", FILE_ICON_VIDEO},
      {"DATAANIM", FILE_ICON_VIDEO}, {"PNG", FILE_ICON_PIC},         {"LBM", FILE_ICON_PIC},
      {"PCX", FILE_ICON_PIC},        {"DDS", FILE_ICON_PIC},         {"JPG", FILE_ICON_PIC},
      {"JP2", FILE_ICON_PIC},        {"J2K", FILE_ICON_PIC},         {"TIF", FILE_ICON_PIC},
      {"TIFF", FILE_ICON_PIC},       {"TGA", FILE_ICON_PIC},         {"BMP", FILE_ICON_PIC},
  };
  for (const Row& r : rows)
    if (!strcmp(r.ext, up)) return r.icon;
  return FILE_ICON_FICHIERS;
}

// ---------------------------------------------------------------------------
// Nodes

FileSystemNode::FileSystemNode(const char* url) {
  if (!url) url = "";
  if (!strncmp(url, "file://", 7)) url += 7;
  path_ = url;
  SetName();
}

FileSystemNode::FileSystemNode(std::string path, const char* name, size_t nameLength, bool directory)
    : path_(std::move(path)), name_(name, nameLength), directory_(directory ? 1 : 0) {
  SetShown();
}

FileSystemNode::~FileSystemNode() { FreeChildren(); }

void FileSystemNode::FreeChildren() {
  for (FileSystemNode* c : children_) delete c;
  children_.clear();
}

void FileSystemNode::SetName() {
  // The last component; trailing slashes aside ("/" names itself).
  size_t end = path_.size();
  while (end > 1 && path_[end - 1] == '/') end--;
  size_t start = end;
  while (start > 0 && path_[start - 1] != '/') start--;
  if (start == end) start = end > 0 ? end - 1 : 0;
  name_.assign(path_, start, end - start);
  SetShown();
}

void FileSystemNode::SetShown() {
  shown_.clear();
  size_t n = 0;
  Extension(name_.c_str(), name_.size(), &n);
  if (n == 8 && name_.size() > 9 && SameUpper(name_.c_str() + name_.size() - 8, "DATAANIM", 8))
    shown_.assign(name_, 0, name_.size() - 9);
}

const char* FileSystemNode::displayName() const { return name_.c_str(); }

const char* FileSystemNode::cellName() const { return shown_.empty() ? name_.c_str() : shown_.c_str(); }

bool FileSystemNode::isDirectory() const {
  if (directory_ < 0) directory_ = !path_.empty() && IsDirectoryPath(path_.c_str()) ? 1 : 0;
  return directory_ == 1;
}

FileIcon FileSystemNode::icon() const { return FileIconOf(name_.c_str(), isDirectory()); }

size_t FileSystemNode::hash() const { return std::hash<std::string>()(path_); }

void FileSystemNode::invalidateChildren() {
  dirty_ = true;
  for (FileSystemNode* c : children_) c->invalidateChildren();
}

const std::vector<FileSystemNode*>& FileSystemNode::children() {
  if (listed_ && !dirty_) return children_;
  FreeChildren();
  listed_ = true;
  dirty_ = false;
  if (path_.empty() || path_.size() > FILE_NODE_PATH_MAX || !isDirectory()) return children_;

  // The filter's entries, each up to its terminator or its end.
  struct Ext {
    const char* text;
    size_t length;
  };
  Ext filter[EXT_BROWSER_ENTRIES];
  int nfilter = nExtBrowser < EXT_BROWSER_ENTRIES ? nExtBrowser : EXT_BROWSER_ENTRIES;
  if (nfilter < 0) nfilter = 0;
  for (int i = 0; i < nfilter; i++) {
    const void* end = memchr(ExtBrowser[i], 0, EXT_BROWSER_SIZE);
    filter[i] = {ExtBrowser[i], end ? (size_t)((const char*)end - ExtBrowser[i]) : (size_t)EXT_BROWSER_SIZE};
  }

  DIR* dir = opendir(path_.c_str());
  if (!dir) return children_;
  // The folder's path with one separator after it.
  std::string base = path_;
  if (base.back() != '/') base += '/';
  char full[FILE_NODE_PATH_MAX + 1];
  memcpy(full, base.data(), base.size());
  while (struct dirent* e = readdir(dir)) {
    const char* name = e->d_name;
    if (name[0] == '.') continue;  // invisible, "." and ".."
    const size_t n = strlen(name);
    if (base.size() + n > FILE_NODE_PATH_MAX) continue;
    memcpy(full + base.size(), name, n + 1);
    bool folder;
#ifdef _DIRENT_HAVE_D_TYPE
    if (e->d_type == DT_DIR) {
      folder = true;
    } else if (e->d_type == DT_REG) {
      folder = false;
    } else
#endif
    {
      struct stat st;
      if (stat(full, &st) != 0) continue;  // unreadable (a dangling link)
      folder = S_ISDIR(st.st_mode);
    }
    bool accepted = folder;
    if (!accepted && nfilter > 0) {
      size_t elen = 0;
      const char* ext = Extension(name, n, &elen);
      for (int i = 0; i < nfilter && !accepted; i++)
        accepted = filter[i].length == elen && SameUpper(ext, filter[i].text, elen);
    }
    if (!accepted) continue;
    children_.push_back(new FileSystemNode(std::string(full, base.size() + n), name, n, folder));
  }
  closedir(dir);
  std::sort(children_.begin(), children_.end(), [](const FileSystemNode* a, const FileSystemNode* b) {
    return NaturalCompare(a->name_.c_str(), b->name_.c_str()) < 0;
  });
  return children_;
}

// ---------------------------------------------------------------------------
// The browser's delegate

namespace {

int ChildCount(void*, void* item) { return item ? (int)static_cast<FileSystemNode*>(item)->children().size() : 0; }

void* Child(void*, void* item, int index) {
  if (!item || index < 0) return nullptr;
  const std::vector<FileSystemNode*>& c = static_cast<FileSystemNode*>(item)->children();
  return (size_t)index < c.size() ? c[(size_t)index] : nullptr;
}

bool IsLeaf(void*, void* item) { return !item || !static_cast<FileSystemNode*>(item)->isDirectory(); }

const char* Name(void*, void* item) { return item ? static_cast<FileSystemNode*>(item)->cellName() : ""; }

const char* Path(void*, void* item) { return item ? static_cast<FileSystemNode*>(item)->path() : ""; }

const unsigned char* Icon(void*, void* item) {
  if (!item || !FileIconPicture) return nullptr;
  return FileIconPicture(static_cast<FileSystemNode*>(item)->icon());
}

}  // namespace

kit::BrowserDelegate FileNodeDelegate(void* (*rootItem)(void* context)) {
  kit::BrowserDelegate d;
  d.rootItem = rootItem;
  d.childCount = ChildCount;
  d.child = Child;
  d.isLeaf = IsLeaf;
  d.name = Name;
  d.path = Path;
  d.icon = Icon;
  return d;
}
