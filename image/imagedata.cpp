// The picture record's conversions and sampling, and the shared file helpers.
#include "image/imagedata.h"

#include <atomic>    // Required for: the temporary-name counter
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>      // Required for: the names along a chain of links
#include <vector>
#include <dirent.h>    // Required for: opendir, readdir
#include <fcntl.h>     // Required for: open with O_EXCL
#include <signal.h>    // Required for: kill
#include <sys/stat.h>  // Required for: lstat, fstat, fchmod
#include <unistd.h>    // Required for: getpid, close, unlink, readlink, fchown

#include "foundation/regularfile.h"  // Required for: OpenRegularFile()

namespace {

// What marks a temporary file of CFileReplace after its target's name.
const char kPartMark[] = ".~part.";

}  // namespace

void CNV_SQUARED(IMAGE_DATAS* image, int larger) {
  if (image->width == image->height) return;
  unsigned w = (unsigned)image->width, h = (unsigned)image->height;
  unsigned n = larger ? (w > h ? w : h) : (w < h ? w : h);
  size_t bytes = ImageBytes(n, n, 4);
  if (bytes == 0 || image->data == nullptr) return;
  unsigned char* out = (unsigned char*)malloc(bytes);
  if (out == nullptr) return;
  const unsigned char* in = image->data;
  for (unsigned j = 0; j < n; j++) {
    unsigned sy = (unsigned)((unsigned long long)h * j / n);
    for (unsigned i = 0; i < n; i++) {
      unsigned sx = (unsigned)((unsigned long long)w * i / n);
      memcpy(out + ((size_t)j * n + i) * 4, in + ((size_t)sy * w + sx) * 4, 4);
    }
  }
  free(image->data);
  image->data = out;
  image->width = image->height = (int)n;
}

void CNV_COMPONENT(IMAGE_DATAS* image, int component) {
  if (component < 0 || component > 4 || image->data == nullptr) return;
  size_t bytes = ImageBytes(image->width, image->height, 1);
  if (bytes == 0) return;
  unsigned char* out = (unsigned char*)malloc(bytes);
  if (out == nullptr) return;
  const unsigned char* in = image->data;
  for (size_t i = 0; i < bytes; i++) {
    const unsigned char* p = in + i * 4;
    out[i] = component == 4 ? (unsigned char)((30 * p[0] + 59 * p[1] + 11 * p[2]) / 100) : p[component];
  }
  free(image->data);
  image->data = out;
  image->alpha = 0;
  image->grayscale = 1;
}

void BILINEAR(IMAGE_DATAS* image, int x, int y, int& r, int& g, int& b, int& a) {
  const int w = image->width;
  const unsigned char* p00 = image->data + ((size_t)x + (size_t)y * w) * 4;
  const bool right = x < w - 1, down = y < image->height - 1;
  const unsigned char* p10 = right ? p00 + 4 : p00;
  const unsigned char* p01 = down ? p00 + (size_t)w * 4 : p00;
  const unsigned char* p11 = right && down ? p01 + 4 : (down ? p01 : p10);
  r = (p00[0] + p10[0] + p01[0] + p11[0]) >> 2;
  g = (p00[1] + p10[1] + p01[1] + p11[1]) >> 2;
  b = (p00[2] + p10[2] + p01[2] + p11[2]) >> 2;
  a = (p00[3] + p10[3] + p01[3] + p11[3]) >> 2;
}

size_t ImageBytes(long long width, long long height, int bytesPerPixel) {
  if (width < 1 || height < 1 || bytesPerPixel < 1) return 0;
  if (width > IMAGE_MAX_BYTES || height > IMAGE_MAX_BYTES) return 0;
  long long bytes = width * height;
  if (bytes > IMAGE_MAX_BYTES / bytesPerPixel) return 0;
  return (size_t)(bytes * bytesPerPixel);
}

bool ImageAllocate(IMAGE_DATAS* image, long long width, long long height, int bytesPerPixel) {
  size_t bytes = ImageBytes(width, height, bytesPerPixel);
  if (bytes == 0) return false;
  unsigned char* data = (unsigned char*)calloc(bytes, 1);
  if (data == nullptr) return false;
  image->data = data;
  image->width = (int)width;
  image->height = (int)height;
  return true;
}

void ImageFree(IMAGE_DATAS* image) {
  free(image->data);
  image->data = nullptr;
  image->width = image->height = 0;
  image->alpha = image->grayscale = 0;
}

unsigned char* ReadWholeFile(const char* name, size_t* size, size_t maxBytes) {
  if (name == nullptr || name[0] == '\0' || size == nullptr) return nullptr;
  long long length = 0;
  FILE* f = OpenRegularFile(name, &length);
  if (f == nullptr) return nullptr;
  unsigned char* data = nullptr;
  if ((unsigned long long)length <= maxBytes) {
    data = (unsigned char*)malloc(length > 0 ? (size_t)length : 1);
    if (data != nullptr && fread(data, 1, (size_t)length, f) != (size_t)length) {
      free(data);
      data = nullptr;
    }
  }
  fclose(f);
  if (data != nullptr) *size = (size_t)length;
  return data;
}

namespace {

// The name a chain of symbolic links from name ends at (name itself when it is
// no link, the last link's text when that names nothing yet), in a new malloc
// string; null for a loop, a chain of more than 40 links or an unreadable one.
char* FinalName(const char* name) {
  std::string path = name;
  for (int links = 0;; links++) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    if (links == 40) return nullptr;
    std::vector<char> text((size_t)(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlink(path.c_str(), text.data(), text.size());
    if (n <= 0 || (size_t)n >= text.size()) return nullptr;  // gone, or grown since lstat
    const std::string to(text.data(), (size_t)n);
    const size_t slash = path.rfind('/');
    path = to[0] == '/' || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
  }
  return strdup(path.c_str());
}

// Gives the file open at fd the permission bits and, where the process may set
// them, the owner and group of the regular file at target. A missing target
// leaves the file as it is. The set-id and sticky bits come over only with the
// owner and group.
void TakeModeAndOwner(int fd, const char* target) {
  struct stat old, own;
  if (stat(target, &old) != 0 || !S_ISREG(old.st_mode) || fstat(fd, &own) != 0) return;
  if (own.st_uid != old.st_uid || own.st_gid != old.st_gid) {
    int refused = fchown(fd, old.st_uid, old.st_gid);
    if (refused) refused = fchown(fd, (uid_t)-1, old.st_gid);  // the group alone: one the process is in
    if (fstat(fd, &own) != 0) return;
  }
  const bool sameOwner = own.st_uid == old.st_uid && own.st_gid == old.st_gid;
  fchmod(fd, old.st_mode & (sameOwner ? 07777 : 0777));
}

}  // namespace

CFileReplace::CFileReplace() : file(nullptr), target(nullptr), temp(nullptr), prepared(false) {}

CFileReplace::~CFileReplace() { Abort(); }

bool CFileReplace::Begin(const char* name, bool openFile) {
  static std::atomic<unsigned> counter{0};
  Abort();
  if (name == nullptr || name[0] == '\0') return false;
  target = FinalName(name);
  if (target == nullptr) return false;
  size_t length = strlen(target);
  temp = (char*)malloc(length + 48);
  if (temp == nullptr) {
    Abort();
    return false;
  }
  // Over an existing file nobody else may read the new bytes before they take
  // its permissions.
  struct stat st;
  const mode_t mode = stat(target, &st) == 0 && S_ISREG(st.st_mode) ? 0600 : 0666;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; attempt++) {
    snprintf(temp, length + 48, "%s%s%d.%u", target, kPartMark, (int)getpid(), counter.fetch_add(1));
    fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    free(temp);
    temp = nullptr;
    Abort();
    return false;
  }
  if (!openFile) {
    close(fd);
    return true;
  }
  file = fdopen(fd, "wb");
  if (file == nullptr) {
    close(fd);
    Abort();
    return false;
  }
  return true;
}

bool CFileReplace::Commit() { return Prepare() && Publish(); }

bool CFileReplace::Prepare() {
  if (temp == nullptr) return false;
  if (prepared) return true;
  bool ok = true;
  if (file != nullptr) {
    ok = fflush(file) == 0 && !ferror(file);
    if (ok) TakeModeAndOwner(fileno(file), target);
    ok = ok && fsync(fileno(file)) == 0;
    ok = fclose(file) == 0 && ok;
    file = nullptr;
  } else {
    // A library wrote the file through its name.
    const int fd = open(temp, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    ok = fd >= 0;
    if (ok) {
      TakeModeAndOwner(fd, target);
      ok = fsync(fd) == 0;
      ok = close(fd) == 0 && ok;
    }
  }
  if (!ok) {
    Abort();
    return false;
  }
  prepared = true;
  return true;
}

bool CFileReplace::Publish() {
  if (temp == nullptr || !prepared) {
    Abort();
    return false;
  }
  const bool ok = rename(temp, target) == 0;
  if (ok) {
    free(temp);
    temp = nullptr;
  }
  Abort();
  return ok;
}

void CFileReplace::Abort() {
  if (file != nullptr) fclose(file);
  file = nullptr;
  if (temp != nullptr) unlink(temp);
  free(temp);
  free(target);
  temp = target = nullptr;
  prepared = false;
}

void RemoveStaleTemporaries(const char* name) {
  char* target = name && name[0] ? FinalName(name) : nullptr;
  if (target == nullptr) return;
  const std::string path = target;
  free(target);
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + kPartMark;
  DIR* d = opendir(folder.c_str());
  if (d == nullptr) return;
  const pid_t self = getpid();
  std::vector<std::string> stale;
  while (struct dirent* e = readdir(d)) {
    const char* n = e->d_name;
    if (strncmp(n, prefix.c_str(), prefix.size()) != 0) continue;
    // "<pid>.<n>" (digits, a dot, digits), or "<pid>.kept" for a file kept aside.
    const char* p = n + prefix.size();
    char* end = nullptr;
    const long pid = strtol(p, &end, 10);
    if (end == p || *end != '.' || pid <= 0 || pid == self) continue;
    const char* q = end + 1;
    if (strcmp(q, "kept") != 0 && (!*q || strspn(q, "0123456789") != strlen(q))) continue;
    if (kill((pid_t)pid, 0) == 0 || errno != ESRCH) continue;  // its writer may still run
    stale.push_back(n);
  }
  closedir(d);
  const int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  for (const std::string& n : stale) {
    struct stat st;
    // Files and links only; a link goes, never what it names.
    if (fstatat(dfd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode)) unlinkat(dfd, n.c_str(), 0);
  }
  close(dfd);
}

bool ReDimWH(IMAGE_DATAS* image, int w, int h) {
  if (!image || !image->data || image->width < 1 || image->height < 1) return false;
  const int bpp = image->grayscale ? 1 : 4;
  const size_t bytes = ImageBytes(w, h, bpp);
  if (!bytes) return false;
  unsigned char* out = static_cast<unsigned char*>(malloc(bytes));
  if (!out) return false;
  const long long W = image->width, H = image->height;
  const unsigned char* in = image->data;
  for (long long i = 0; i < h; ++i) {
    const long long sy = h > 1 ? (H - 1) * i / (h - 1) : 0;
    const long long below = sy + 1 < H ? sy + 1 : sy;
    for (long long j = 0; j < w; ++j) {
      const long long sx = w > 1 ? (W - 1) * j / (w - 1) : 0;
      const long long right = sx + 1 < W ? sx + 1 : sx;
      const unsigned char* p[4] = {in + (sy * W + sx) * bpp, in + (sy * W + right) * bpp,
                                   in + (below * W + sx) * bpp, in + (below * W + right) * bpp};
      unsigned char* o = out + (i * w + j) * bpp;
      for (int c = 0; c < bpp; ++c) o[c] = static_cast<unsigned char>((p[0][c] + p[1][c] + p[2][c] + p[3][c]) >> 2);
    }
  }
  free(image->data);
  image->data = out;
  image->width = w;
  image->height = h;
  return true;
}
