// Container chunks of scene files: a block container written as packed length,
// unpacked length and packed bytes, and read back through the bounded reader.
#include <stdlib.h>
#include <string.h>

#include "foundation/datacontainer.h"
#include "scene/sceneio.h"

void SceneWriteChunk(SceneOutput* out, CDataContainer* c, int options) {
  if (options & 0x4)
    c->compress();
  else
    c->compressFast();
  unsigned packed = c->getLZLength();
  unsigned length = c->getLength();
  const char* data = c->getLZData();
  if (packed == 0xFFFFFFFFu || (packed > 0 && !data)) {
    out->failed = 1;  // the packer ran out of memory
  } else {
    out->PutInt((int)packed);
    out->PutInt((int)length);
    out->Put(data, packed);
  }
  c->clean();
}

bool SceneReadChunk(SceneReader* in, CDataReader* r, const char* what) {
  r->clean();
  unsigned char head[8];
  if (!in->Read(head, 8, what)) return false;
  unsigned packed = (unsigned)head[0] | (unsigned)head[1] << 8 | (unsigned)head[2] << 16 | (unsigned)head[3] << 24;
  if ((long long)packed > in->Left()) {
    in->Fail(what, "holds a chunk running past the end of the file");
    return false;
  }
  long long total = 8 + (long long)packed;
  if (total > 0x7FFFFFFF) {
    in->Fail(what, "holds a chunk too large to read");
    return false;
  }
  int used = -1;
  if (const unsigned char* at = in->Peek(packed)) {
    // A memory image holds the chunk whole right here (its 8 length bytes just read).
    used = r->getLZ(at - 8, (int)total);
    if (used >= 0) in->Skip(packed, what);
  } else {
    unsigned char* whole = (unsigned char*)malloc((size_t)total);
    if (!whole) {
      in->Fail(what, "holds a chunk that does not fit in memory");
      return false;
    }
    memcpy(whole, head, 8);
    if (!in->Read(whole + 8, packed, what)) {
      free(whole);
      return false;
    }
    used = r->getLZ(whole, (int)total);
    free(whole);
  }
  if (used < 0 || in->Failed()) {
    r->clean();
    in->Fail(what, "holds a damaged chunk");
    return false;
  }
  return true;
}
