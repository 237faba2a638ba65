// The private folder of the pictures an import keeps, and the rule for the
// names a file gives them.
#include "formats/importmedia.h"

#include <dirent.h>    // Required for: opendir(), readdir()
#include <errno.h>     // Required for: errno, ESRCH
#include <fcntl.h>     // Required for: open(), O_EXCL, O_NOFOLLOW
#include <signal.h>    // Required for: kill()
#include <stdio.h>     // Required for: snprintf()
#include <stdlib.h>    // Required for: mkdtemp(), strtol(), atexit(), free()
#include <string.h>    // Required for: strcmp(), strrchr(), strncmp()
#include <strings.h>   // Required for: strcasecmp()
#include <sys/stat.h>  // Required for: stat()
#include <unistd.h>    // Required for: write(), close(), unlink(), rmdir(), getpid()

#include <mutex>
#include <vector>

#include "formats/basic3d.h"
#include "foundation/debuglog.h"  // Required for: Logg()
#include "foundation/globals.h"   // Required for: parentdir

namespace {

const char* const kExtensions[] = {"png", "jpg",  "jpeg", "jpe", "jp2", "j2k", "tga", "bmp", "dds",  "tif",
                                   "tiff", "gif", "pcx",  "lbm", "psd", "hdr", "exr", "avi", "mp4",  "mov",
                                   "mpg", "mpeg", "wmv",  "mkv", "webm", "m4v", "flv", "ogv", "movie"};

const char kPrefix[] = "import-";

std::mutex lock;
std::string folder;  // the private folder, "" before it is made
std::string madeIn;  // the user data folder it was made in
std::vector<std::string> kept;  // files made in it
unsigned counter = 0;

void RemoveFolder(const std::string& path) {
  DIR* d = opendir(path.c_str());
  if (d) {
    std::vector<std::string> names;
    while (struct dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(d);
    // Files and links only: a link goes, never what it names.
    for (const std::string& n : names) {
      const std::string p = path + "/" + n;
      struct stat st;
      if (lstat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) unlink(p.c_str());
    }
  }
  rmdir(path.c_str());
}

void RemoveAtExit() {
  std::lock_guard<std::mutex> hold(lock);
  if (!folder.empty()) RemoveFolder(folder);
  folder.clear();
  kept.clear();
}

// Folders "import-<pid>-XXXXXX" of the data folder whose process ended go.
void RemoveStaleFolders(const std::string& data) {
  DIR* d = opendir(data.c_str());
  if (!d) return;
  std::vector<std::string> stale;
  while (struct dirent* e = readdir(d)) {
    if (strncmp(e->d_name, kPrefix, sizeof kPrefix - 1)) continue;
    const char* p = e->d_name + sizeof kPrefix - 1;
    char* end = nullptr;
    const long pid = strtol(p, &end, 10);
    if (end == p || *end != '-' || pid <= 0 || pid == (long)getpid()) continue;
    if (kill((pid_t)pid, 0) == 0 || errno != ESRCH) continue;
    stale.push_back(data + "/" + e->d_name);
  }
  closedir(d);
  for (const std::string& s : stale) {
    struct stat st;
    if (lstat(s.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) RemoveFolder(s);
  }
}

bool FolderStands(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

// The folder for the current user data folder; made again when that changed or
// the folder went. Called with the lock held.
const std::string& Folder() {
  const std::string data = parentdir[0] == '/' ? std::string(parentdir) : std::string();
  if (!folder.empty() && (data != madeIn || !FolderStands(folder))) {
    RemoveFolder(folder);
    folder.clear();
    kept.clear();
  }
  if (!folder.empty() || data.empty()) return folder;
  static bool registered = false;
  if (!registered) registered = atexit(RemoveAtExit) == 0;
  RemoveStaleFolders(data);
  char name[VELMORA_PARENTDIR_SIZE + 64];
  snprintf(name, sizeof name, "%s/%s%d-XXXXXX", data.c_str(), kPrefix, (int)getpid());
  // mkdtemp makes a new folder, mode 0700, under a name nobody could foresee.
  if (mkdtemp(name)) {
    folder = name;
    madeIn = data;
  }
  return folder;
}

}  // namespace

bool ImportMediaNameAllowed(const char* name) {
  if (!name || !name[0] || !strcmp(name, ".") || !strcmp(name, "..")) return false;
  for (const unsigned char* p = (const unsigned char*)name; *p; ++p)
    if (*p < 32 || *p == 127 || *p == '/' || *p == '\\') return false;
  const char* dot = strrchr(name, '.');
  if (!dot || dot == name) return false;
  for (const char* e : kExtensions)
    if (!strcasecmp(dot + 1, e)) return true;
  return false;
}

std::string KeepImportMedia(const char* name, const void* data, size_t size) {
  if (!ImportMediaNameAllowed(name)) {
    Logg("import", "a picture of the file was not kept: its name is not one of a picture");
    return std::string();
  }
  std::lock_guard<std::mutex> hold(lock);
  const std::string& where = Folder();
  if (where.empty()) {
    Logg("import", "a picture of the file was not kept: no user data folder");
    return std::string();
  }
  std::string path;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    path = where + "/" + std::to_string(++counter) + "-" + name;
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    Logg("import", "a picture of the file was not kept: its file could not be made");
    return std::string();
  }
  const unsigned char* p = (const unsigned char*)data;
  size_t left = data ? size : 0;
  bool ok = true;
  while (ok && left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) p += n, left -= (size_t)n;
  }
  ok = close(fd) == 0 && ok;
  if (!ok) {
    unlink(path.c_str());
    Logg("import", "a picture of the file was not kept: its file could not be written");
    return std::string();
  }
  kept.push_back(path);
  return path;
}

void NameKeptMedia(BASIC3D_TEXTURE* texture, const std::string& path) {
  if (!texture || path.empty()) return;
  char* copy = (char*)malloc(path.size() + 1);
  if (!copy) return;
  memcpy(copy, path.c_str(), path.size() + 1);
  free(texture->fileName);
  texture->fileName = copy;
  texture->pathMarker = 999;  // a full path
  texture->privateCopy = 1;
}

void DropImportMedia(const char* path) {
  if (!path) return;
  std::lock_guard<std::mutex> hold(lock);
  for (size_t i = 0; i < kept.size(); ++i)
    if (kept[i] == path) {
      unlink(path);
      kept.erase(kept.begin() + (long)i);
      return;
    }
}

const std::string& ImportMediaFolder() {
  std::lock_guard<std::mutex> hold(lock);
  return Folder();
}
