// The path check of script files: the held roots, the name rules and the walk
// from a root's descriptor.
#include "foundation/scriptfiles.h"

#include <errno.h>     // Required for: errno, ENOENT, EEXIST
#include <fcntl.h>     // Required for: open(), openat(), fcntl(), O_NOFOLLOW
#include <limits.h>    // Required for: PATH_MAX
#include <stdlib.h>    // Required for: realpath(), malloc(), free()
#include <string.h>    // Required for: strlen(), strncmp()
#include <sys/stat.h>  // Required for: fstat(), fstatat(), mkdirat()
#include <sys/syscall.h>  // Required for: SYS_openat2
#include <unistd.h>    // Required for: close(), read(), ftruncate(), syscall()

#include <atomic>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/debuglog.h"  // Required for: Logg()

#if defined(__linux__) && defined(SYS_openat2)
#include <linux/openat2.h>  // Required for: struct open_how, RESOLVE_BENEATH
#endif

namespace {

// Where a folder lies: outside the user data folder, inside it (no writes),
// or inside its games folder.
enum { ZONE_FREE, ZONE_USER, ZONE_GAMES };

struct Root {
  int fd = -1;
  std::string text;  // absolute, without a final slash ("/" alone for the top)
  int zone = ZONE_FREE;
};

std::mutex roots_lock;
Root roots[SCRIPT_FILES_ROOTS];
struct stat user_stat, games_stat;
int current_base = SCRIPT_FILES_SCENE;  // the root the current folder lies under
std::vector<std::string> current_parts;
bool held = false;
bool followed = false;
std::string followed_scene, followed_user;
thread_local std::string last_reason;

bool Same(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string Join(const std::string& text, const std::string& part) {
  return text == "/" ? "/" + part : text + "/" + part;
}

void Refuse(const char* builtin, const char* why, const char* name) {
  last_reason = why;
  std::string shown;
  const char* s = name ? name : "";
  for (size_t k = 0; s[k] && k < 200; ++k) {
    const unsigned char c = (unsigned char)s[k];
    if (c < 32 || c == 127) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02x", c);
      shown += hex;
    } else {
      shown += char(c);
    }
  }
  std::string line = std::string(builtin ? builtin : "") + ": " + why + ": \"" + shown + "\"";
  Logg("script", line.c_str());
}

int Dup(int fd) { return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0); }

int OpenFolderAt(int dir, const char* part) {
  return openat(dir, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// The games and user folders by device and inode, copied under the lock so
// that a walk after it never reads the roots while they change.
struct Marks {
  bool games = false, user = false;
  struct stat games_stat {}, user_stat {};
};

Marks CurrentMarks() {
  Marks m;
  m.games = roots[SCRIPT_FILES_GAMES].fd >= 0;
  m.user = roots[SCRIPT_FILES_USER].fd >= 0;
  m.games_stat = games_stat;
  m.user_stat = user_stat;
  return m;
}

// The zone of a folder entered from one in zone.
int StepZone(const Marks& m, int zone, int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return zone;
  if (m.games && Same(st, m.games_stat)) return ZONE_GAMES;
  if (m.user && Same(st, m.user_stat)) return ZONE_USER;
  return zone;
}

// The zone of a folder from its ancestors: the first of the games and user
// folders met on the way up.
int ZoneOf(int fd) {
  int dir = Dup(fd);
  for (int depth = 0; dir >= 0 && depth < 4096; ++depth) {
    struct stat st, up_stat;
    if (fstat(dir, &st) != 0) break;
    if (roots[SCRIPT_FILES_GAMES].fd >= 0 && Same(st, games_stat)) {
      close(dir);
      return ZONE_GAMES;
    }
    if (roots[SCRIPT_FILES_USER].fd >= 0 && Same(st, user_stat)) {
      close(dir);
      return ZONE_USER;
    }
    const int up = openat(dir, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(dir);
    dir = up;
    if (up < 0 || fstat(up, &up_stat) != 0 || Same(up_stat, st)) break;
  }
  if (dir >= 0) close(dir);
  return ZONE_FREE;
}

void CloseRoots() {
  for (Root& r : roots) {
    if (r.fd >= 0) close(r.fd);
    r = Root();
  }
  current_base = SCRIPT_FILES_SCENE;
  current_parts.clear();
  held = followed = false;
}

bool OpenAbsolute(Root* r, const char* path) {
  char real[PATH_MAX];
  if (!path || !path[0] || !realpath(path, real)) return false;
  r->fd = open(real, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  r->text = real;
  return r->fd >= 0;
}

bool OpenRoots(const char* sceneFolder, const char* userFolder) {
  CloseRoots();
  // The user data folder and its games folder, when there is one.
  Root& user = roots[SCRIPT_FILES_USER];
  Root& games = roots[SCRIPT_FILES_GAMES];
  if (OpenAbsolute(&user, userFolder) && fstat(user.fd, &user_stat) == 0) {
    user.zone = ZONE_USER;
    if (mkdirat(user.fd, "games", 0700) == 0 || errno == EEXIST) games.fd = OpenFolderAt(user.fd, "games");
    if (games.fd >= 0 && fstat(games.fd, &games_stat) == 0) {
      games.text = Join(user.text, "games");
      games.zone = ZONE_GAMES;
    } else if (games.fd >= 0) {
      close(games.fd);
      games.fd = -1;
    }
  } else if (user.fd >= 0) {
    close(user.fd);
    user = Root();
  }
  Root& scene = roots[SCRIPT_FILES_SCENE];
  if (!sceneFolder || !sceneFolder[0] || !OpenAbsolute(&scene, sceneFolder)) {
    if (scene.fd >= 0) close(scene.fd);
    scene.fd = Dup(games.fd);
    scene.text = games.text;
  }
  if (scene.fd < 0) {
    CloseRoots();
    return false;
  }
  scene.zone = ZoneOf(scene.fd);
  roots[SCRIPT_FILES_CURRENT] = {Dup(scene.fd), scene.text, scene.zone};
  return true;
}

// The root whose text followed by "/" begins s, the longest one; -1 for none.
int AbsoluteRoot(const std::string& s, size_t* skip) {
  int best = -1;
  size_t best_length = 0;
  for (int k = 0; k < SCRIPT_FILES_ROOTS; ++k) {
    const Root& r = roots[k];
    if (r.fd < 0) continue;
    const std::string prefix = r.text == "/" ? "/" : r.text + "/";
    if (s.compare(0, prefix.size(), prefix) == 0 && prefix.size() > best_length) {
      best = k;
      best_length = prefix.size();
    }
  }
  *skip = best_length;
  return best;
}

// The parts of s from its byte from, empty and "." parts skipped.
std::vector<std::string> Parts(const std::string& s, size_t from) {
  std::vector<std::string> parts;
  for (size_t at = from; at <= s.size();) {
    size_t end = s.find('/', at);
    if (end == std::string::npos) end = s.size();
    std::string part = s.substr(at, end - at);
    at = end + 1;
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
  }
  return parts;
}

// A name read as parts under a root, checked before any system call.
struct Named {
  int fd = -1;  // a copy of the root's descriptor
  int zone = ZONE_FREE;
  Marks marks;
  std::vector<std::string> parts;
};

bool Prepare(const char* builtin, int root, const char* name, bool folder, bool write, Named* out) {
  last_reason.clear();
  const char* s0 = name ? name : "";
  if (strlen(s0) > SCRIPT_FILES_NAME_MAX) {
    Refuse(builtin, "name too long", s0);
    return false;
  }
  std::string s(s0);
  for (char& c : s)
    if (c == '\\') c = '/';
  std::lock_guard<std::mutex> guard(roots_lock);
  size_t from = 0;
  if (!s.empty() && s[0] == '/') {
    root = AbsoluteRoot(s, &from);
    if (root < 0) {
      Refuse(builtin, "absolute name outside the script folders", s0);
      return false;
    }
  }
  if (root < 0 || root >= SCRIPT_FILES_ROOTS || roots[root].fd < 0) {
    Refuse(builtin, "no script folder", s0);
    return false;
  }
  for (const std::string& part : Parts(s, from)) {
    const char* why = part == ".." ? "\"..\" part"
                      : part.size() > SCRIPT_FILES_PART_MAX ? "part too long"
                      : write && part[0] == '.' ? "part starting with a dot"
                      : nullptr;
    if (why) {
      Refuse(builtin, why, s0);
      return false;
    }
    out->parts.push_back(part);
  }
  if (!folder && out->parts.empty()) {
    Refuse(builtin, "no file name", s0);
    return false;
  }
  out->fd = Dup(roots[root].fd);
  out->zone = roots[root].zone;
  out->marks = CurrentMarks();
  if (out->fd < 0) {
    Refuse(builtin, "no script folder", s0);
    return false;
  }
  return true;
}

// Walks out->fd through the first count parts; false (the descriptor closed,
// a refusal logged unless a part is missing) when one is not a plain folder.
bool Walk(const char* builtin, const char* name, Named* n, size_t count) {
  for (size_t k = 0; k < count; ++k) {
    const int next = OpenFolderAt(n->fd, n->parts[k].c_str());
    const int error = errno;
    close(n->fd);
    n->fd = next;
    if (next < 0) {
      if (error != ENOENT) Refuse(builtin, "a link or not a folder on the way", name);
      return false;
    }
    n->zone = StepZone(n->marks, n->zone, next);
  }
  return true;
}

// The folder of the first count parts in one call: resolved beneath n->fd,
// through no symbolic link. 1 when opened (n->fd replaced), 0 when refused or
// missing as Walk says, -1 when the kernel has no such call (n->fd kept).
int WalkInOneCall(const char* builtin, const char* name, Named* n, size_t count) {
#if defined(__linux__) && defined(SYS_openat2)
  static std::atomic<bool> missing{false};
  if (missing.load(std::memory_order_relaxed)) return -1;
  std::string path;
  for (size_t k = 0; k < count; ++k) path += (k ? "/" : "") + n->parts[k];
  struct open_how how;
  memset(&how, 0, sizeof how);
  how.flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const int next = int(syscall(SYS_openat2, n->fd, path.c_str(), &how, sizeof how));
  const int error = errno;
  if (next < 0 && (error == ENOSYS || error == E2BIG || error == EPERM)) {
    // No openat2 here (or a filter refusing it): the walk part by part.
    if (error == ENOSYS) missing.store(true, std::memory_order_relaxed);
    return -1;
  }
  close(n->fd);
  n->fd = next;
  if (next >= 0) return 1;
  if (error != ENOENT) Refuse(builtin, "a link or not a folder on the way", name);
  return 0;
#else
  (void)builtin;
  (void)name;
  (void)n;
  (void)count;
  return -1;
#endif
}

// Walk for a read, which needs no zone: one call where the kernel has it.
bool WalkToRead(const char* builtin, const char* name, Named* n, size_t count) {
  if (count == 0) return true;
  const int done = WalkInOneCall(builtin, name, n, count);
  return done < 0 ? Walk(builtin, name, n, count) : done == 1;
}

// A write's name walked to the folder of its last part; *why gets the refusal
// of a folder inside the user data folder (outside its games folder).
bool PrepareWrite(const char* builtin, int root, const char* name, Named* n, const char** why) {
  if (!Prepare(builtin, root, name, false, true, n)) return false;
  if (!Walk(builtin, name, n, n->parts.size() - 1)) {
    if (!last_reason[0]) Refuse(builtin, "folder missing", name);
    return false;
  }
  *why = n->zone == ZONE_USER ? "inside the user data folder" : nullptr;
  return true;
}

bool ClearNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

bool ScriptFilesOpen(const char* sceneFolder, const char* userFolder) {
  std::lock_guard<std::mutex> guard(roots_lock);
  if (!OpenRoots(sceneFolder, userFolder)) return false;
  held = true;
  return true;
}

void ScriptFilesClose() {
  std::lock_guard<std::mutex> guard(roots_lock);
  CloseRoots();
}

void ScriptFilesFollow(const char* sceneFolder, const char* userFolder) {
  std::lock_guard<std::mutex> guard(roots_lock);
  const std::string scene = sceneFolder ? sceneFolder : "", user = userFolder ? userFolder : "";
  if (held || (followed && scene == followed_scene && user == followed_user)) return;
  OpenRoots(scene.c_str(), user.c_str());
  followed = true;
  followed_scene = scene;
  followed_user = user;
}

bool ScriptFilesHeld() {
  std::lock_guard<std::mutex> guard(roots_lock);
  return held;
}

const char* ScriptFilesRootText(int root, char* out, int size) {
  if (size <= 0) return out;
  std::lock_guard<std::mutex> guard(roots_lock);
  const char* text = root >= 0 && root < SCRIPT_FILES_ROOTS && roots[root].fd >= 0 ? roots[root].text.c_str() : "";
  snprintf(out, size_t(size), "%s", text);
  return out;
}

const char* ScriptFilesLastReason() { return last_reason.c_str(); }

int ScriptFilesOpenRead(const char* builtin, int root, const char* name, long long* size) {
  if (size) *size = 0;
  Named n;
  if (!Prepare(builtin, root, name, false, false, &n)) return -1;
  if (!WalkToRead(builtin, name, &n, n.parts.size() - 1)) return -1;
  const char* last = n.parts.back().c_str();
  struct stat st, opened;
  const char* why = nullptr;
  if (fstatat(n.fd, last, &st, AT_SYMLINK_NOFOLLOW) != 0)
    why = errno == ENOENT ? "" : "cannot be examined";
  else if (S_ISLNK(st.st_mode))
    why = "a symbolic link";
  else if (!S_ISREG(st.st_mode))
    why = "not a regular file";
  else if (st.st_size > SCRIPT_FILES_HANDLE_MAX)
    why = "file too large";
  int fd = why ? -1 : openat(n.fd, last, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  close(n.fd);
  if (!why && (fd < 0 || fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || !Same(opened, st) ||
               fcntl(fd, F_SETFL, 0) != 0))  // O_NONBLOCK was its only status flag
    why = "changed while opened";
  if (why) {
    if (fd >= 0) close(fd);
    if (why[0]) Refuse(builtin, why, name);
    return -1;
  }
  if (size) *size = (long long)opened.st_size;
  return fd;
}

FILE* ScriptFilesReadStream(const char* builtin, int root, const char* name, long long* size) {
  const int fd = ScriptFilesOpenRead(builtin, root, name, size);
  FILE* f = fd >= 0 ? fdopen(fd, "rb") : nullptr;
  if (!f && fd >= 0) close(fd);
  if (!f && size) *size = 0;
  return f;
}

unsigned char* ScriptFilesReadWhole(const char* builtin, int root, const char* name, long long most,
                                    long long* size) {
  long long bytes = 0;
  *size = -1;
  const int fd = ScriptFilesOpenRead(builtin, root, name, &bytes);
  if (fd < 0) return nullptr;
  if (most > SCRIPT_FILES_READ_MAX) most = SCRIPT_FILES_READ_MAX;
  unsigned char* data = nullptr;
  if (bytes > most) {
    *size = bytes;
  } else if ((data = static_cast<unsigned char*>(malloc(size_t(bytes) + 1)))) {
    long long got = 0;
    while (got < bytes) {
      const ssize_t r = read(fd, data + got, size_t(bytes - got));
      if (r <= 0) break;
      got += r;
    }
    if (got == bytes) {
      data[bytes] = 0;
      *size = bytes;
    } else {
      free(data);
      data = nullptr;
    }
  }
  close(fd);
  return data;
}

long long ScriptFilesSize(const char* builtin, int root, const char* name) {
  long long size = 0;
  const int fd = ScriptFilesOpenRead(builtin, root, name, &size);
  if (fd < 0) return -1;
  close(fd);
  return size;
}

int ScriptFilesOpenWrite(const char* builtin, int root, const char* name, bool append) {
  Named n;
  const char* why = nullptr;
  if (!PrepareWrite(builtin, root, name, &n, &why)) return -1;
  const char* last = n.parts.back().c_str();
  struct stat st;
  if (!why && fstatat(n.fd, last, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    why = S_ISLNK(st.st_mode)        ? "a symbolic link"
          : !S_ISREG(st.st_mode)     ? "not a regular file"
          : st.st_nlink != 1         ? "a file with another link"
          : (st.st_mode & 0111) != 0 ? "an executable file"
                                     : nullptr;
  } else if (!why && errno != ENOENT) {
    why = "cannot be examined";
  }
  int fd = why ? -1
               : openat(n.fd, last, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0),
                        0600);
  close(n.fd);
  struct stat opened;
  if (!why && (fd < 0 || fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink != 1 ||
               (opened.st_mode & 0111) != 0 || !ClearNonBlocking(fd) || (!append && ftruncate(fd, 0) != 0)))
    why = "changed while opened";
  if (why) {
    if (fd >= 0) close(fd);
    Refuse(builtin, why, name);
    return -1;
  }
  return fd;
}

FILE* ScriptFilesWriteStream(const char* builtin, int root, const char* name, bool append) {
  const int fd = ScriptFilesOpenWrite(builtin, root, name, append);
  FILE* f = fd >= 0 ? fdopen(fd, append ? "ab" : "wb") : nullptr;
  if (!f && fd >= 0) close(fd);
  return f;
}

int ScriptFilesMakeFolder(const char* builtin, int root, const char* name) {
  Named n;
  const char* why = nullptr;
  if (!PrepareWrite(builtin, root, name, &n, &why)) return -1;
  const char* last = n.parts.back().c_str();
  if (!why && mkdirat(n.fd, last, 0700) != 0) {
    struct stat st;
    why = errno == EEXIST && fstatat(n.fd, last, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)
              ? nullptr
              : "folder cannot be made";
  }
  close(n.fd);
  if (why) {
    Refuse(builtin, why, name);
    return -1;
  }
  return 0;
}

int ScriptFilesOpenFolder(const char* builtin, int root, const char* name) {
  Named n;
  if (!Prepare(builtin, root, name, true, false, &n)) return -1;
  if (!WalkToRead(builtin, name, &n, n.parts.size())) return -1;
  // A descriptor of its own: a copy of a held root's would share its reading position.
  const int fd = openat(n.fd, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  close(n.fd);
  return fd;
}

int ScriptFilesChangeFolder(const char* builtin, const char* name) {
  last_reason.clear();
  const char* s0 = name ? name : "";
  if (strlen(s0) > SCRIPT_FILES_NAME_MAX) {
    Refuse(builtin, "name too long", s0);
    return -1;
  }
  std::string s(s0);
  for (char& c : s)
    if (c == '\\') c = '/';
  std::lock_guard<std::mutex> guard(roots_lock);
  int base = current_base;
  std::vector<std::string> parts = current_parts;
  size_t from = 0;
  if (!s.empty() && s[0] == '/') {
    const int root = AbsoluteRoot(s, &from);
    if (root < 0) {
      Refuse(builtin, "absolute name outside the script folders", s0);
      return -1;
    }
    if (root != SCRIPT_FILES_CURRENT) {
      base = root;
      parts.clear();
    }
  }
  if (roots[base].fd < 0 || roots[SCRIPT_FILES_CURRENT].fd < 0) {
    Refuse(builtin, "no script folder", s0);
    return -1;
  }
  for (const std::string& part : Parts(s, from)) {
    if (part == "..") {
      if (parts.empty()) {
        Refuse(builtin, "above the script folder", s0);
        return -1;
      }
      parts.pop_back();
    } else if (part.size() > SCRIPT_FILES_PART_MAX) {
      Refuse(builtin, "part too long", s0);
      return -1;
    } else {
      parts.push_back(part);
    }
  }
  int fd = Dup(roots[base].fd), zone = roots[base].zone;
  std::string text = roots[base].text;
  const Marks marks = CurrentMarks();
  for (const std::string& part : parts) {
    const int next = fd >= 0 ? OpenFolderAt(fd, part.c_str()) : -1;
    if (fd >= 0) close(fd);
    fd = next;
    if (fd < 0) break;
    zone = StepZone(marks, zone, fd);
    text = Join(text, part);
  }
  if (fd < 0) {
    Refuse(builtin, "not a folder", s0);
    return -1;
  }
  close(roots[SCRIPT_FILES_CURRENT].fd);
  roots[SCRIPT_FILES_CURRENT] = {fd, text, zone};
  current_base = base;
  current_parts = parts;
  return 0;
}

void ScriptFilesResetCurrent() {
  std::lock_guard<std::mutex> guard(roots_lock);
  const Root& scene = roots[SCRIPT_FILES_SCENE];
  if (scene.fd < 0) return;
  if (roots[SCRIPT_FILES_CURRENT].fd >= 0) close(roots[SCRIPT_FILES_CURRENT].fd);
  roots[SCRIPT_FILES_CURRENT] = {Dup(scene.fd), scene.text, scene.zone};
  current_base = SCRIPT_FILES_SCENE;
  current_parts.clear();
}
