// A file or folder of the file browsers: its children are the folder's entries
// that the filter (ExtBrowser, nExtBrowser) accepts, read once and sorted in
// natural order; its name and icon for the browser's rows.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

#include "platform/kit/controls.h"

// The file browser's filter: extensions without the dot, in any letter case;
// entries past nExtBrowser are ignored. With nExtBrowser 0 only folders show;
// an empty entry accepts the files without extension.
enum { EXT_BROWSER_ENTRIES = 64, EXT_BROWSER_SIZE = 32 };
extern char ExtBrowser[EXT_BROWSER_ENTRIES][EXT_BROWSER_SIZE];
extern int nExtBrowser;

// Longest path the browsers handle, in bytes; longer entries are left out.
enum { FILE_NODE_PATH_MAX = 1023 };

// The browser's pictures by file kind, in the order of the resources' icons.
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
  // The name a browser row shows: displayName, without a "dataanim"
  // extension (any letter case).
  const char* cellName() const;
  // stat's answer (a link to a folder is a folder), kept once asked.
  bool isDirectory() const;
  FileIcon icon() const;
  // The accepted entries, listed on first use (a folder that cannot be read
  // has none).
  const std::vector<FileSystemNode*>& children();
  // This node and every child already listed read their folders again.
  void invalidateChildren();
  bool operator==(const FileSystemNode& other) const { return path_ == other.path_; }
  size_t hash() const;

 private:
  FileSystemNode(std::string path, const char* name, size_t nameLength, bool directory);
  void SetName();
  void SetShown();
  void FreeChildren();

  std::string path_;
  std::string name_;
  std::string shown_;  // cellName when it differs from name_
  std::vector<FileSystemNode*> children_;
  bool listed_ = false;
  bool dirty_ = false;
  mutable signed char directory_ = -1;  // -1 not asked yet
};

// ASCII letters upper-cased, every other byte kept.
std::string NSS_UPCASE(const char* text);
// Natural order of names: case-insensitive, digit runs by value, ties by bytes.
// A total order: 0 only for equal texts.
int NaturalCompare(const char* a, const char* b);
// The icon of a file by its extension (folders: FILE_ICON_DIR).
FileIcon FileIconOf(const char* name, bool directory);

// The 16 x 16 RGBA picture of an icon (null: none), installed by the program.
extern const unsigned char* (*FileIconPicture)(FileIcon icon);

// A column browser's delegate over FileSystemNode items: rootItem gives the
// root of the browser's context; the rest asks the nodes (names by cellName,
// pictures through FileIconPicture).
kit::BrowserDelegate FileNodeDelegate(void* (*rootItem)(void* context));
