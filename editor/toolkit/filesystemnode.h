// A file or folder of the file browsers: its children are the folder's entries
// that the filter (ExtBrowser, nExtBrowser) accepts, read once and sorted in
// natural order; its name and icon for the browser's rows.
#pragma once

#include <string>
#include <vector>

// The file browser's filter: extensions without the dot, in any letter case;
// entries past nExtBrowser are ignored. With nExtBrowser 0 only folders show.
enum { EXT_BROWSER_ENTRIES = 64, EXT_BROWSER_SIZE = 32 };
extern char ExtBrowser[EXT_BROWSER_ENTRIES][EXT_BROWSER_SIZE];
extern int nExtBrowser;

// The browser's pictures by file kind, in the order of the bundle's icons.
enum FileIcon {
  FILE_ICON_DIR,
  FILE_ICON_TEXT,
  FILE_ICON_3D,
  FILE_ICON_BANK,
  FILE_ICON_QEL,
  FILE_ICON_QELVR,
  FILE_ICON_OTHER,
  FILE_ICON_PIC,
  FILE_ICON_SHD,
  FILE_ICON_SOUND,
  FILE_ICON_VIDEO,
  FILE_ICON_FICHIERS,
  FILE_ICON_COUNT
};

class FileSystemNode {
 public:
  // A path, or a file URL ("file://" and a path).
  explicit FileSystemNode(const char* url);
  ~FileSystemNode();
  FileSystemNode(const FileSystemNode&) = delete;
  FileSystemNode& operator=(const FileSystemNode&) = delete;

  const char* path() const { return path_.c_str(); }
  // The entry's name (the last component of the path).
  const char* displayName() const;
  bool isDirectory() const;
  FileIcon icon() const;
  // The accepted entries, listed on first use (a folder that cannot be read
  // has none).
  const std::vector<FileSystemNode*>& children();
  // This node and every child already listed read their folders again.
  void invalidateChildren();
  bool operator==(const FileSystemNode& other) const { return path_ == other.path_; }

 private:
  std::string path_;
  std::string name_;
  std::vector<FileSystemNode*> children_;
  bool listed_ = false;
  bool dirty_ = false;
};

// ASCII letters upper-cased, every other byte kept.
std::string NSS_UPCASE(const char* text);
// Natural order of names: case-insensitive, digit runs by value, ties by bytes.
int NaturalCompare(const char* a, const char* b);
// The icon of a file by its extension (folders: FILE_ICON_DIR).
FileIcon FileIconOf(const char* name, bool directory);
