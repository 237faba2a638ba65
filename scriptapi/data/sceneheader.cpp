// The start of a scene file read for its comment and thumbnail.
#include "scriptapi/data/sceneheader.h"

#include <stdint.h>  // Required for: int32_t
#include <stdio.h>   // Required for: FILE, fread()
#include <stdlib.h>  // Required for: calloc(), free()
#include <string.h>  // Required for: memcpy(), strnlen()

#include <string>
#include <vector>

#include "foundation/globals.h"      // Required for: parentdir
#include "foundation/scriptfiles.h"  // Required for: the path check
#include "image/png.h"               // Required for: READ_PNG_FROM_MEM()
#include "scene/qel.h"               // Required for: Scene, ActualScene, SceneHeader
#include "scene/savestate.h"         // Required for: str_directory_qel
#include "scene/sceneio.h"           // Required for: SCENE_HEADER_SIZE, SceneReader, SceneHeaderRead()
#include "scriptapi/builtin.h"
#include "scriptapi/script_images.h"  // Required for: images

namespace {

enum { COMMENT_FLAG = 336, THUMBNAIL_FLAG = 339 };
// The thumbnail read at most: a scene's own is a few kilobytes.
constexpr long long kThumbnailMost = 64LL << 20;

// The bytes of a stored file or a stream, read in order.
struct Source {
  const unsigned char* data = nullptr;
  long long size = 0, at = 0;
  FILE* file = nullptr;
  long long Left() const { return size - at; }
  bool Read(void* out, long long n) {
    if (n < 0 || n > Left()) return false;
    if (file) {
      if (n && fread(out, 1, size_t(n), file) != size_t(n)) return false;
    } else if (n) {
      memcpy(out, data + at, size_t(n));
    }
    at += n;
    return true;
  }
};

IMAGE_DATAS Blank() {
  IMAGE_DATAS im = {};
  im.width = im.height = SCENE_BLANK_THUMBNAIL;
  im.data = static_cast<unsigned char*>(calloc(size_t(SCENE_BLANK_THUMBNAIL) * SCENE_BLANK_THUMBNAIL, 4));
  return im;
}

int Header(Variable* args, const char* builtin) {
  Variable* v = ScriptVariableByName(ScriptCallingFunction(), ArgText(args, 2), VAR_STRING);
  if (!v) return 0;
  const int img = ArgInt(args, 1);
  if (img < 0 || img >= SCRIPT_IMAGES) {
    ScriptRefuseOverbounds(builtin, img, SCRIPT_IMAGES);
    return 0;
  }
  const char* name = ArgText(args, 0);
  Source in;
  if (QELFile* q = ActualScene && name[0] ? ActualScene->LoadingInsideFile(name) : nullptr) {
    in.data = q->data;
    in.size = q->data && q->size > 0 ? q->size : 0;
  } else {
    ScriptFilesFollow(str_directory_qel, parentdir);
    in.file = ScriptFilesReadStream(builtin, SCRIPT_FILES_CURRENT, name, &in.size);
    if (!in.file) return 0;
  }
  unsigned char header[SCENE_HEADER_SIZE];
  std::vector<char> text(SCENE_COMMENT_BYTES + 1, 0);
  bool ok = in.Read(header, SCENE_HEADER_SIZE);
  if (ok && header[COMMENT_FLAG]) ok = in.Read(text.data(), SCENE_COMMENT_BYTES);
  IMAGE_DATAS im = {};
  int32_t length = 0;
  if (ok && header[THUMBNAIL_FLAG] && in.Read(&length, 4) && length > 0 && length <= in.Left() &&
      length <= kThumbnailMost) {
    std::vector<char> block(static_cast<size_t>(length));
    if (in.Read(block.data(), length)) READ_PNG_FROM_MEM(block.data(), length, &im, 0);
  }
  if (in.file) fclose(in.file);
  if (!ok) {
    free(im.data);
    return 0;
  }
  if (!im.data) im = Blank();
  SceneReader record;
  record.OpenMemory(header, SCENE_HEADER_SIZE);
  SceneHeaderRead(&Scene.Header, &record);
  if (v->text && v->size > 0 && !v->literal) {
    size_t n = strnlen(text.data(), SCENE_COMMENT_BYTES);
    if (n > size_t(v->size) - 1) n = size_t(v->size) - 1;
    memcpy(v->text, text.data(), n);
    v->text[n] = 0;
  }
  free(images[img].data);
  images[img] = im;
  return 1;
}

}  // namespace

int script_qel_header(Variable* args) { return Header(args, "qelLoadHeader"); }
int script_qel_header_fullpath(Variable* args) { return Header(args, "qelLoadHeaderFullPath"); }
