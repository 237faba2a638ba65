#include "scriptapi/media/pictures.h"

#include <stdio.h>   // Required for: snprintf(), fclose()
#include <stdlib.h>  // Required for: free(), malloc()
#include <string.h>  // Required for: memcmp(), strrchr()
#include <strings.h>  // Required for: strcasecmp()
#include <sys/stat.h>

#include "foundation/debuglog.h"
#include "image/imagedata.h"
#include "image/png.h"
#include "render/imagefiles.h"  // Required for: READ_IMAGESTRICT_MEM()
#include "scene/qel.h"          // Required for: ActualScene, QELFile
#include "scriptapi/scriptfiles.h"

namespace {

const long long kMostPictureBytes = 64LL << 20;

void Refused(const char* builtin, const char* why, const char* name) {
  char line[1400];
  snprintf(line, sizeof line, "%s: %s \"%s\"", builtin ? builtin : "", why, name ? name : "");
  Logg("script", line);
}

unsigned BigEndian(const unsigned char* p) {
  return (unsigned)p[0] << 24 | (unsigned)p[1] << 16 | (unsigned)p[2] << 8 | p[3];
}

// One grey byte a pixel becomes four.
bool Expand(IMAGE_DATAS* img) {
  if (!img->grayscale) return true;
  const size_t n = (size_t)img->width * (size_t)img->height;
  unsigned char* rgba = (unsigned char*)malloc(n * 4);
  if (!rgba) return false;
  for (size_t i = 0; i < n; ++i) rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = img->data[i], rgba[4 * i + 3] = 255;
  free(img->data);
  img->data = rgba;
  img->grayscale = 0;
  return true;
}

// A PNG file image: false for bytes that are no PNG picture.
bool DecodePng(const unsigned char* bytes, long long size, IMAGE_DATAS* out) {
  static const unsigned char kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
  if (!bytes || size < 33 || size > kMostPictureBytes || memcmp(bytes, kSignature, 8) != 0 ||
      memcmp(bytes + 12, "IHDR", 4) != 0)
    return false;
  const unsigned w = BigEndian(bytes + 16), h = BigEndian(bytes + 20);
  IMAGE_DATAS img = {};
  _READ_PNG_FROM_MEM((const char*)bytes, (int)size, &img, 0, 255);
  // The reader's placeholder is not the picture the header announces.
  if (!img.data || img.width <= 0 || img.height <= 0 || (unsigned)img.width != w || (unsigned)img.height != h ||
      !Expand(&img)) {
    free(img.data);
    return false;
  }
  *out = img;
  return true;
}

bool IsPng(const char* name) {
  const char* dot = strrchr(name, '.');
  return dot && strcasecmp(dot, ".png") == 0;
}

}  // namespace

bool MediaReadPicture(const char* builtin, const char* name, IMAGE_DATAS* out) {
  if (!name) return false;
  if (QELFile* stored = ActualScene ? ActualScene->LoadingInsideFile(name) : nullptr) {
    if (DecodePng(stored->data, stored->size, out)) return true;
    Refused(builtin, "picture that does not decode", name);
    return false;
  }
  const int root = ScriptFileRootHolding(builtin, name);
  if (root < 0) {
    Refused(builtin, "refused file name", name);
    return false;
  }
  bool ok = false;
  if (IsPng(name)) {
    long long size = 0;
    unsigned char* bytes = ScriptReadFile(builtin, root, name, kMostPictureBytes, &size);
    ok = DecodePng(bytes, size, out);
    free(bytes);
  } else {
    long long size = 0;
    unsigned char* bytes = ScriptReadFile(builtin, root, name, kMostPictureBytes, &size);
    IMAGE_DATAS img = {};
    ok = READ_IMAGESTRICT_MEM(bytes, size, name, &img, 0) == 1 && img.data && img.width > 0 && img.height > 0 &&
         Expand(&img);
    free(bytes);
    if (ok)
      *out = img;
    else
      free(img.data);
  }
  if (!ok) Refused(builtin, "picture that does not decode", name);
  return ok;
}

bool MediaFolderPath(const char* builtin, const char* name, char* out, size_t size) {
  bool clean = name && name[0] && name[0] != '/';
  for (const char* p = name; clean && *p;) {
    const char* end = strchr(p, '/');
    const size_t n = end ? (size_t)(end - p) : strlen(p);
    if (n == 2 && p[0] == '.' && p[1] == '.') clean = false;
    p += n;
    if (*p == '/') ++p;
  }
  for (int root = SCRIPT_ROOT_SCENE; clean && root <= SCRIPT_ROOT_USER; ++root) {
    const char* folder = ScriptFileRoot(root);
    if (!folder[0]) continue;
    char path[4200];
    snprintf(path, sizeof path, "%s%s", folder, folder[strlen(folder) - 1] == '/' ? "" : "/");
    bool ok = true;
    // Each part in turn: a folder, not a link.
    for (const char* p = name; ok && *p;) {
      const char* end = strchr(p, '/');
      const size_t n = end ? (size_t)(end - p) : strlen(p);
      const size_t at = strlen(path);
      if (at + n + 2 >= sizeof path) {
        ok = false;
        break;
      }
      memcpy(path + at, p, n);
      path[at + n] = 0;
      struct stat st;
      if (n && (lstat(path, &st) != 0 || !S_ISDIR(st.st_mode))) ok = false;
      if (n) strcat(path, "/");
      p += n;
      if (*p == '/') ++p;
    }
    if (ok && strlen(path) < size) {
      snprintf(out, size, "%s", path);
      return true;
    }
  }
  Refused(builtin, "refused folder name", name);
  return false;
}
