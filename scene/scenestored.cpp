// The end of a scene file (edit-log block, stored files, colour trailer) and the
// files stored inside a scene: the list operations, the lookups by base name and
// the script scans that fill the list.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "scene/editorhooks.h"  // Required for: POK_INFO
#include "foundation/datacontainer.h"
#include "foundation/globals.h"      // Required for: MyFILEBuffer (the in-memory scene image), current_path
#include "foundation/inflate.h"      // Required for: DeflateDatasOrPlain
#include "foundation/regularfile.h"  // Required for: OpenRegularFile
#include "foundation/text.h"         // Required for: fexist()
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

// One record of the list: name, size and data from the unpacked container.
bool ReadStoredRecord(QEL* q, SceneReader* in, CDataReader* r, bool keep) {
  const char* bytes = r->getData();
  int size = r->getSize();
  const char* end = bytes ? (const char*)memchr(bytes, 0, (size_t)size) : nullptr;
  if (!end) {
    in->Fail(kStored, "holds a record without a name");
    return false;
  }
  size_t length = (size_t)(end - bytes);
  if (length >= STORED_NAME || !SceneStoredNameValid(bytes)) {
    in->Fail(kStored, "holds a record with a name that cannot be stored");
    return false;
  }
  r->cursor = (unsigned)length + 1;
  int n = r->readInt();
  if (r->overrun || n < 0 || n > size - (int)r->cursor) {
    in->Fail(kStored, "holds a record whose size runs past its data");
    return false;
  }
  if (keep && !Append(&q->InsideFiles, bytes, bytes + r->cursor, n)) {
    in->Fail(kStored, "does not fit in memory");
    return false;
  }
  return true;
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
  unsigned char* data = (unsigned char*)malloc(packed > 0 ? (size_t)packed : 1);
  if (!data) {
    in->Fail(kEditLog, "does not fit in memory");
    return;
  }
  if (!in->Read(data, packed, kEditLog)) {
    free(data);
    return;
  }
  unsigned char* text = nullptr;
  if (unpacked > 0) {
    // The own coder's form, or a plain DEFLATE stream as other writers store it.
    Inflate record{2, (unsigned)packed, (unsigned)unpacked, data};
    text = DeflateDatasOrPlain(&record);
  }
  free(data);
  if (unpacked > 0 && !text) {
    in->Fail(kEditLog, "does not unpack");
    return;
  }
  char* log = (char*)malloc((size_t)unpacked + 1);
  if (log) {
    if (unpacked > 0) memcpy(log, text, (size_t)unpacked);
    log[unpacked] = 0;
  }
  delete[] text;
  if (!log) {
    in->Fail(kEditLog, "does not fit in memory");
    return;
  }
  if (q->ImportFlag) {  // the scene keeps its own log
    free(log);
    return;
  }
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
  CDataReader r;
  if (q->Header.RawContainers) r.setRaw();
  for (;;) {
    int mark = 0;
    if (!in->ReadInt(&mark, kStored) || mark == -1) return;
    if (form == 1) {
      if (!SceneReadChunk(in, &r, kStored)) return;
    } else {
      int length = 0;
      if (!in->ReadInt(&length, kStored)) return;
      if (length < 0 || length > in->Left()) {
        in->Fail(kStored, "holds a record running past the end of the file");
        return;
      }
      if (const unsigned char* at = in->Peek(length)) {
        r.get(at, length);
        in->Skip(length, kStored);
      } else {
        unsigned char* bytes = (unsigned char*)malloc(length > 0 ? (size_t)length : 1);
        if (!bytes) {
          in->Fail(kStored, "does not fit in memory");
          return;
        }
        bool ok = in->Read(bytes, length, kStored);
        if (ok) r.get(bytes, length);
        free(bytes);
        if (!ok) return;
      }
    }
    if (!ReadStoredRecord(q, in, &r, keep)) return;
    r.clean();
  }
}

// Trailer ------------------------------------------------------------------------

void SceneWriteTrailer(QEL* q, SceneOutput* out) {
  out->PutInt(SCENE_TRAILER_MARK);
  out->PutInt(SCENE_SLOTS);
  for (int s = 0; s < SCENE_SLOTS; ++s) out->PutInt((int)q->Textures[s].AverageColour);
}

void SceneReadTrailer(QEL* q, SceneReader* in, int textureOffset) {
  if (in->Left() < 4) return;  // a file may end before its trailer
  int mark = -666;
  in->ReadInt(&mark, "trailer");
  if (mark != SCENE_TRAILER_MARK) return;
  int count = 0;
  unsigned colours[SCENE_SLOTS];
  if (!in->ReadInt(&count, "trailer") || !in->Read(colours, sizeof colours, "trailer")) return;
  for (int i = 0; i + textureOffset < SCENE_SLOTS; ++i) q->Textures[i + textureOffset].AverageColour = colours[i];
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
