#include "publish/android_rename.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

const char* const kApkAppPlaceholder = "QELPlayerBuild";
const char* const kApkOrgPlaceholder = "Company";

std::string ApkSubstitute(const std::string& in, const std::string& app, const std::string& org) {
  const std::string base = kApkAppPlaceholder, base2 = kApkOrgPlaceholder;
  const char first = base[0], first2 = base2[0];
  const char* s = in.data();
  const size_t n = in.size();
  std::string out;
  out.reserve(n);
  // Bytes up to a placeholder's first letter are copied as one run.
  size_t i = 0, run = 0;
  while (i < n) {
    const char c = s[i];
    if (c != first && c != first2) {
      ++i;
      continue;
    }
    const std::string* to = nullptr;
    size_t length = 0;
    if (c == first && in.compare(i, base.size(), base) == 0)
      to = &app, length = base.size();
    else if (c == first2 && in.compare(i, base2.size(), base2) == 0)
      to = &org, length = base2.size();
    if (!to) {
      ++i;
      continue;
    }
    out.append(s + run, i - run);
    out += *to;
    i += length;
    run = i;
  }
  out.append(s + run, n - run);
  return out;
}

bool ReadFileAt(int dirfd, const char* name, std::string* bytes) {
  int fd = openat(dirfd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  bytes->clear();
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    bytes->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

static bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool WriteFileAt(int dirfd, const char* name, const std::string& bytes) {
  static unsigned counter = 0;
  if (!name || !*name || std::strchr(name, '/') || std::strlen(name) > 200) return false;
  std::string temp = std::string(".") + name + ".~part." + std::to_string(getpid()) + "." + std::to_string(counter++);
  int fd = openat(dirfd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes);
  ok = (close(fd) == 0) && ok;
  if (ok) ok = renameat(dirfd, temp.c_str(), dirfd, name) == 0;
  if (!ok) unlinkat(dirfd, temp.c_str(), 0);
  return ok;
}

int OpenFolderAt(int dirfd, const std::string& relative, bool create) {
  int fd = dup(dirfd);
  if (fd < 0) return -1;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    std::string part = relative.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      close(fd);
      return -1;
    }
    int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT && create && mkdirat(fd, part.c_str(), 0700) == 0)
      next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(fd);
    if (next < 0) return -1;
    fd = next;
  }
  return fd;
}

namespace {

struct Walk {
  std::string app, org;
  int failures = 0;

  // One file: contents substituted, renamed when its name holds a placeholder.
  void Convert(int dirfd, const std::string& name) {
    std::string bytes;
    if (!ReadFileAt(dirfd, name.c_str(), &bytes)) {
      failures++;
      return;
    }
    std::string out = ApkSubstitute(bytes, app, org);
    std::string newName = ApkSubstitute(name, app, org);
    if (newName == name) {
      if (out != bytes && !WriteFileAt(dirfd, name.c_str(), out)) failures++;
      return;
    }
    if (!WriteFileAt(dirfd, newName.c_str(), out)) {
      failures++;
      return;
    }
    if (unlinkat(dirfd, name.c_str(), 0) != 0) failures++;
  }

  void Recurs(int dirfd, int depth) {
    std::vector<std::string> files, folders;
    int listfd = dup(dirfd);
    DIR* dir = listfd >= 0 ? fdopendir(listfd) : nullptr;
    if (!dir) {
      if (listfd >= 0) close(listfd);
      failures++;
      return;
    }
    rewinddir(dir);
    while (struct dirent* e = readdir(dir)) {
      if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
      // The entry's own kind (a link is a link); asked of the folder only when
      // the listing does not tell it.
      unsigned char kind = e->d_type;
      if (kind == DT_UNKNOWN) {
        struct stat st;
        if (fstatat(dirfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
          failures++;
          continue;
        }
        kind = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
      }
      if (kind == DT_REG) files.push_back(e->d_name);
      else if (kind == DT_DIR) folders.push_back(e->d_name);
    }
    closedir(dir);
    for (const std::string& f : files) Convert(dirfd, f);
    for (std::string f : folders) {
      if (f == kApkAppPlaceholder) {
        if (renameat(dirfd, f.c_str(), dirfd, app.c_str()) == 0) f = app;
        else failures++;
      }
      if (depth + 1 > kApkRenameMaxDepth) {
        failures++;
        continue;
      }
      int sub = openat(dirfd, f.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) {
        failures++;
        continue;
      }
      Recurs(sub, depth + 1);
      close(sub);
    }
  }
};

}  // namespace

int RenameApkProjectAt(int dirfd, const std::string& app, const std::string& org) {
  Walk walk;
  walk.app = app;
  walk.org = org;
  walk.Recurs(dirfd, 0);
  return walk.failures;
}

int RenameApkProject(const char* folder, const std::string& app, const std::string& org) {
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 1;
  int failures = RenameApkProjectAt(fd, app, org);
  close(fd);
  return failures;
}
