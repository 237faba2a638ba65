// The end of a scene file (edit-log block, stored files, colour trailer) and the
// files stored inside a scene: the list operations, the lookups by base name and
// the script scans that fill the list.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/datacontainer.h"
#include "foundation/globals.h"      // Required for: MyFILEBuffer (the in-memory scene image), current_path
#include "foundation/inflate.h"      // Required for: DeflateDatasOrPlain
#include "foundation/regularfile.h"  // Required for: OpenRegularFile
#include "foundation/text.h"         // Required for: fexist()
#include "scene/editorhooks.h"       // Required for: POK_INFO
#include "scene/sceneio.h"

char directory_getall[1024];

namespace {

const char* const kEditLog = "edit-log block";
const char* const kStored = "stored-file list";

enum { STORED_NAME = 1024 };

// The part of name after its last '/' or '\\' (the first character never counts).
const char* BaseName(const char* name) {
  const char* base = name;
  for (const char* p = name + (name[0] ? 1 : 0); *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

bool SameBase(const QELFile& f, const char* name) { return strcmp(BaseName(f.name), name) == 0; }

// Appends a record named `name` holding a copy of n bytes (n 0: none).
QELFile* Append(CList<QELFile>* list, const char* name, const void* bytes, int n) {
  unsigned char* copy = (unsigned char*)malloc(n > 0 ? (size_t)n : 1);
  if (!copy) return nullptr;
  if (n > 0) memcpy(copy, bytes, (size_t)n);
  QELFile* f = list->InsertLast();
  snprintf(f->name, sizeof f->name, "%s", name);
  f->data = copy;
  f->size = n;
  return f;
}

// The record under the list's cursor goes; the cursor moves to the next one.
void DeleteCurrent(CList<QELFile>* list) {
  if (QELFile* f = list->GetCurrent()) {
    f->name[0] = 0;
    free(f->data);
    f->data = nullptr;
  }
  list->DeleteAndGetNext();
}

// Whole file into a new malloc buffer; null when it cannot be read.
unsigned char* ReadWholeFile(const char* path, int* size) {
  long long length = 0;
  FILE* f = OpenRegularFile(path, &length);
  if (!f) return nullptr;
  unsigned char* data = nullptr;
  if (length < 0x7FFFFFFF) {
    data = (unsigned char*)malloc(length > 0 ? (size_t)length : 1);
    if (data && fread(data, 1, (size_t)length, f) != (size_t)length) {
      free(data);
      data = nullptr;
    }
  }
  fclose(f);
  if (data) *size = (int)length;
  return data;
}

// A quoted name a script scan may take: a stored name of its own.
bool ScanName(const char* name, size_t length) {
  if (length == 0 || length >= STORED_NAME) return false;
  char text[STORED_NAME];
  memcpy(text, name, length);
  text[length] = 0;
  return SceneStoredNameValid(text);
}

// Calls take(name) for every closed pair of double quotes in text.
template <class Take>
void EachQuoted(const char* text, Take take) {
  if (!text) return;
  const char* open = nullptr;
  for (const char* p = text; *p; ++p) {
    if (*p != '"') continue;
    if (!open) {
      open = p + 1;
      continue;
    }
    take(open, (size_t)(p - open));
    open = nullptr;
  }
}

// A record of the list takes the data buffer (malloc) as it is.
bool AppendOwned(CList<QELFile>* list, const char* name, unsigned char* data, int n) {
  QELFile* f = list->InsertLast();
  snprintf(f->name, sizeof f->name, "%s", name);
  f->data = data;
  f->size = n;
  return true;
}

// The name of a record from its first bytes (a zero-ended text of fewer than
// 1024 bytes, a name the format accepts) into name; its length, or -1 with the
// reader failed.
long long RecordName(SceneReader* in, const unsigned char* bytes, long long size, char* name) {
  const long long most = size < (long long)STORED_NAME ? size : (long long)STORED_NAME;
  const unsigned char* end = bytes ? (const unsigned char*)memchr(bytes, 0, (size_t)most) : nullptr;
  if (!end) {
    in->Fail(kStored, size > (long long)STORED_NAME ? "holds a record with a name that cannot be stored"
                                         : "holds a record without a name");
    return -1;
  }
  const long long length = end - bytes;
  memcpy(name, bytes, (size_t)length + 1);
  if (!SceneStoredNameValid(name)) {
    in->Fail(kStored, "holds a record with a name that cannot be stored");
    return -1;
  }
  return length;
}

// The data size after the name; -1 with the reader failed when it runs past
// the `left` bytes the record has after it.
int RecordSize(SceneReader* in, const unsigned char* p, long long left) {
  const int n = left >= 4 ? (int)((unsigned)p[0] | (unsigned)p[1] << 8 | (unsigned)p[2] << 16 | (unsigned)p[3] << 24) : -1;
  if (n < 0 || n > left - 4) {
    in->Fail(kStored, "holds a record whose size runs past its data");
    return -1;
  }
  return n;
}

// A record of the plain layout: `length` bytes at the reader, taken from where
// they lie in a memory image, else read into one buffer that keeps the data.
bool ReadPlainRecord(QEL* q, SceneReader* in, long long length, bool keep) {
  char name[STORED_NAME];
  if (const unsigned char* p = in->Peek(length)) {
    const long long n = RecordName(in, p, length, name);
    const int size = n < 0 ? -1 : RecordSize(in, p + n + 1, length - n - 1);
    if (size < 0) return false;
    if (keep && (!in->Reserve(size, kStored) || !Append(&q->InsideFiles, name, p + n + 5, size))) {
      in->Fail(kStored, "does not fit in memory");
      return false;
    }
    return in->Skip(length, kStored);
  }
  if (!keep) {  // read past, the name and size checked
    unsigned char head[STORED_NAME + 4];
    const long long first = length < (long long)sizeof head ? length : (long long)sizeof head;
    if (!in->Read(head, first, kStored)) return false;
    const long long n = RecordName(in, head, length, name);
    if (n < 0 || RecordSize(in, head + n + 1, length - n - 1) < 0) return false;
    return in->Skip(length - first, kStored);
  }
  if (!in->Reserve(length, kStored)) return false;
  unsigned char* bytes = (unsigned char*)malloc(length > 0 ? (size_t)length : 1);
  if (!bytes) {
    in->Fail(kStored, "does not fit in memory");
    return false;
  }
  const long long n = in->Read(bytes, length, kStored) ? RecordName(in, bytes, length, name) : -1;
  const int size = n < 0 ? -1 : RecordSize(in, bytes + n + 1, length - n - 1);
  if (size < 0) {
    free(bytes);
    return false;
  }
  memmove(bytes, bytes + n + 5, (size_t)size);  // the buffer keeps its length: no second one
  return AppendOwned(&q->InsideFiles, name, bytes, size);
}

// A record of the chunked layout: the chunk unpacked straight into the buffer
// that keeps the data, the name and size in front of it then moved out. An
// import checks the chunk as it unpacks and drops it.
bool ReadChunkRecord(QEL* q, SceneReader* in, bool keep) {
  const bool raw = q->Header.RawContainers != 0;
  if (!keep) {
    SceneChunkStream c(in, kStored, raw);
    return c.Open() && c.Close();
  }
  long long length = 0;
  unsigned char* bytes = SceneReadChunkWhole(in, kStored, raw, &length);
  if (!bytes) return false;
  char name[STORED_NAME];
  const long long n = RecordName(in, bytes, length, name);
  const int size = n < 0 ? -1 : RecordSize(in, bytes + n + 1, length - n - 1);
  if (size < 0) {
    free(bytes);
    return false;
  }
  memmove(bytes, bytes + n + 5, (size_t)size);  // the buffer keeps its length: no second one
  return AppendOwned(&q->InsideFiles, name, bytes, size);
}

}  // namespace

bool SceneStoredNameValid(const char* name) {
  if (!name || !name[0] || strlen(name) >= STORED_NAME) return false;
  if (!strcmp(name, ".") || !strcmp(name, "..")) return false;
  return !strchr(name, '/') && !strchr(name, '\\');
}

// Edit log -----------------------------------------------------------------------

void SceneReadEditLog(QEL* q, SceneReader* in) {
  if (q->Header.EditLogFlag == 0) return;
  int unpacked = 0, packed = 0;
  if (!in->ReadInt(&unpacked, kEditLog) || !in->ReadInt(&packed, kEditLog)) return;
  if (unpacked < 0 || packed < 0 || packed > in->Left() || (unsigned long long)unpacked > MaxUnpackedSize((unsigned)packed)) {
    in->Fail(kEditLog, "has a length out of range");
    return;
  }
  if (q->ImportFlag) {  // the scene keeps its own log: this one is passed over
    in->Skip(packed, kEditLog);
    return;
  }
  // The text is unpacked into its own buffer, the packed bytes read from where
  // they lie in a memory image.
  if (!in->Reserve((long long)unpacked + 1, kEditLog)) return;
  const unsigned char* data = in->Peek(packed);
  unsigned char* copy = nullptr;
  if (!data) {
    if (!in->Fits(packed, kEditLog)) return;
    copy = (unsigned char*)malloc(packed > 0 ? (size_t)packed : 1);
    if (!copy) {
      in->Fail(kEditLog, "does not fit in memory");
      return;
    }
    if (!in->Read(copy, packed, kEditLog)) {
      free(copy);
      return;
    }
    data = copy;
  } else {
    in->Skip(packed, kEditLog);
  }
  char* log = (char*)malloc((size_t)unpacked + 1);
  // The own coder's form, or a plain DEFLATE stream as other writers store it.
  Inflate record{2, (unsigned)packed, (unsigned)unpacked, const_cast<unsigned char*>(data)};
  const bool whole = log && (unpacked == 0 || DeflateDatasOrPlainInto(&record, reinterpret_cast<unsigned char*>(log)));
  free(copy);
  if (!log) {
    in->Fail(kEditLog, "does not fit in memory");
    return;
  }
  if (!whole) {
    free(log);
    in->Fail(kEditLog, "does not unpack");
    return;
  }
  log[unpacked] = 0;
  free(q->EditLogText);
  q->EditLogText = log;
}

// Stored files -------------------------------------------------------------------

bool SceneWriteStoredFiles(QEL* q, SceneOutput* out) {
  if (q->Header.InsideFilesLayout != 2) return true;
  CDataContainer c;
  for (CElement<QELFile>* e = q->InsideFiles.First; e; e = e->next) {
    const QELFile& f = e->data;
    const char* name = BaseName(f.name);
    if (!SceneStoredNameValid(name) || f.size < 0 || (f.size > 0 && !f.data)) return false;
    c.clean();
    c.storeString(name);
    c.storeInt(f.size);
    if (f.size > 0) c.store(f.data, f.size);
    out->PutInt(666);
    out->PutInt((int)c.getLength());
    out->Put(c.getData(), c.getLength());
  }
  out->PutInt(-1);
  return true;
}

void SceneReadStoredFiles(QEL* q, SceneReader* in) {
  int form = q->Header.InsideFilesLayout;
  if (form == 0) return;
  if (form != 1 && form != 2) {
    in->Fail(kStored, "has an unknown layout");
    return;
  }
  bool keep = !q->ImportFlag;  // an import reads the records past
  for (;;) {
    int mark = 0;
    if (!in->ReadInt(&mark, kStored) || mark == -1) return;
    if (form == 1) {
      if (!ReadChunkRecord(q, in, keep)) return;
      continue;
    }
    int length = 0;
    if (!in->ReadInt(&length, kStored)) return;
    if (length < 0 || length > in->Left()) {
      in->Fail(kStored, "holds a record running past the end of the file");
      return;
    }
    if (!ReadPlainRecord(q, in, length, keep)) return;
  }
}

// Trailer ------------------------------------------------------------------------

void SceneWriteTrailer(QEL* q, SceneOutput* out) {
  out->PutInt(SCENE_TRAILER_MARK);
  out->PutInt(SCENE_SLOTS);
  for (int s = 0; s < SCENE_SLOTS; ++s) out->PutInt((int)q->Textures[s].AverageColour);
}

bool SceneReadTrailerColours(SceneReader* in, unsigned* colours) {
  if (in->Left() < 4) return false;  // a file may end before its trailer
  int mark = -666;
  in->ReadInt(&mark, "trailer");
  if (mark != SCENE_TRAILER_MARK) return false;
  int count = 0;
  return in->ReadInt(&count, "trailer") && in->Read(colours, SCENE_SLOTS * 4, "trailer");
}

void SceneSetTrailerColours(QEL* q, const unsigned* colours, int textureOffset) {
  for (int i = 0; i + textureOffset < SCENE_SLOTS; ++i) q->Textures[i + textureOffset].AverageColour = colours[i];
}

void SceneReadTrailer(QEL* q, SceneReader* in, int textureOffset) {
  unsigned colours[SCENE_SLOTS];
  if (SceneReadTrailerColours(in, colours)) SceneSetTrailerColours(q, colours, textureOffset);
}

// A zero-ended string from the scene file or its in-memory image ----------------

char* fgetstrz(FILE* f) {
  char* s = (char*)malloc(4096);
  if (!s) return nullptr;
  int n = 0;
  if (MyFILEBuffer) {
    const char* end = MyFILEBufferStart + (MyFILEBufferSize > 0 ? MyFILEBufferSize : 0);
    while (n < 4095 && MyFILEBuffer < end) {
      char c = *MyFILEBuffer++;
      if (c == 0) break;
      s[n++] = c;
    }
  } else if (f) {
    int c;
    while (n < 4095 && (c = fgetc(f)) != EOF && c != 0) s[n++] = (char)c;
  }
  s[n] = 0;
  return s;
}

// Files stored inside the scene --------------------------------------------------

int QELFile::loadfromdisk(const char* path) {
  int n = 0;
  unsigned char* bytes = path ? ReadWholeFile(path, &n) : nullptr;
  if (!bytes) return 0;
  free(data);
  data = bytes;
  size = n;
  return 1;
}

QELFile* QEL::LoadingInsideFile(const char* name) {
  if (!name) return nullptr;
  for (CElement<QELFile>* e = InsideFiles.First; e; e = e->next)
    if (SameBase(e->data, name)) return &e->data;
  return nullptr;
}

int QEL::DeleteInsideFile(const char* name) {
  if (!name) return 0;
  for (QELFile* f = InsideFiles.GetFirst(); f; f = InsideFiles.GetNext())
    if (SameBase(*f, name)) {
      DeleteCurrent(&InsideFiles);
      return 1;
    }
  return 0;
}

int QEL::SavingInsideFile(const char* name, const void* bytes, int size) {
  if (!name || strlen(name) >= STORED_NAME || size < 0 || (size > 0 && !bytes)) return 0;
  DeleteInsideFile(name);
  return Append(&InsideFiles, name, bytes, size) ? 1 : 0;
}

int QEL::IsInsideFile(const char* name) { return LoadingInsideFile(name) ? 1 : 0; }

void QEL::DeleteAllInsideFiles() { FreeInsideFiles(&InsideFiles); }

void QEL::GetAllScriptInsideFiles(const char* text) {
  EachQuoted(text, [this](const char* name, size_t length) {
    if (!ScanName(name, length)) return;
    char quoted[STORED_NAME];
    memcpy(quoted, name, length);
    quoted[length] = 0;
    char path[2 * STORED_NAME + 8];
    snprintf(path, sizeof path, "%s%s", directory_getall, quoted);
    if (LoadingInsideFile(quoted)) return;
    int n = 0;
    unsigned char* bytes = ReadWholeFile(path, &n);
    if (!bytes) return;
    QELFile* f = InsideFiles.InsertLast();
    snprintf(f->name, sizeof f->name, "%s", quoted);
    f->data = bytes;
    f->size = n;
  });
}

bool CurrentFolderFile(const char* name, char* out, size_t size) {
  if (!name || !out || size == 0) return false;
  bool folder = name[0] == '/';
  for (const char* c = name + (name[0] ? 1 : 0); *c && !folder; ++c) folder = *c == '/' || *c == '\\';
  const int n = folder || !current_path[0] ? snprintf(out, size, "%s", name)
                                           : snprintf(out, size, "%s/%s", current_path, name);
  return n >= 0 && (size_t)n < size;
}

int QELfexist(const char* path) { return fexist(path); }

void ClearInsideFiles() { FreeInsideFiles(&Scene.InsideFiles); }

void LoadInsideFilesAllFromScript(const char* text) {
  ClearInsideFiles();
  int count = 0;
  EachQuoted(text, [&count](const char* name, size_t length) {
    if (length < 2 || !ScanName(name, length)) return;
    char quoted[STORED_NAME];
    memcpy(quoted, name, length);
    quoted[length] = 0;
    char path[VELMORA_PATH_SIZE + STORED_NAME + 8];
    if (!CurrentFolderFile(quoted, path, sizeof path)) return;
    int n = 0;
    unsigned char* bytes = ReadWholeFile(path, &n);
    if (!bytes) return;
    QELFile* f = Scene.InsideFiles.InsertLast();
    snprintf(f->name, sizeof f->name, "%s", quoted);
    f->data = bytes;
    f->size = n;
    ++count;
  });
  char message[64];
  snprintf(message, sizeof message, "%d Files Included in QEL File.", count);
  POK_INFO(message);
}

int AddFILE(const char* path) {
  if (!path || strlen(path) >= STORED_NAME) return 0;
  const char* base = BaseName(path);
  if (!SceneStoredNameValid(base)) return 0;
  for (CElement<QELFile>* e = Scene.InsideFiles.First; e; e = e->next)
    if (SameBase(e->data, base)) return 0;
  int n = 0;
  unsigned char* bytes = ReadWholeFile(path, &n);
  if (!bytes) return 0;  // the file went away since it was listed
  QELFile* f = Scene.InsideFiles.InsertLast();
  snprintf(f->name, sizeof f->name, "%s", path);
  f->data = bytes;
  f->size = n;
  return 1;
}
