// The object block (tag 1001) that writes a mesh object into a block container
// and reads it back, and the sleep, pack and awake swapping that moves an
// object's geometry out to a heap block or a temporary file and back.
#include "mesh/object/objectblock.h"

#include <errno.h>     // Required for: errno, EEXIST
#include <fcntl.h>     // Required for: open(), O_EXCL, O_NOFOLLOW
#include <limits.h>    // Required for: INT_MAX
#include <stdio.h>     // Required for: fdopen(), setvbuf(), fwrite(), fclose(), snprintf()
#include <stdlib.h>    // Required for: malloc(), calloc(), free()
#include <string.h>    // Required for: memcpy(), memchr(), strnlen()
#include <unistd.h>    // Required for: close(), unlink()

#include <initializer_list>  // Required for: the loop over a face's three corners

#include "foundation/datacontainer.h"
#include "foundation/globals.h"
#include "foundation/regularfile.h"  // Required for: OpenRegularFile()
#include "mesh/object/object3d.h"

std::atomic<int> ID_TEMPORARY_FILES{-1};

void InitTemporaryFilesProtocol() { ID_TEMPORARY_FILES = 0; }

void FreeTemporaryFilesProtocol() { ID_TEMPORARY_FILES = -1; }

bool TemporaryFilesProtocol() {
  return TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK[0] != 0 && ID_TEMPORARY_FILES >= 0;
}

namespace {

const int kObjectTag = 1001;
// Largest vertex or face count a block may carry: far beyond any real object,
// small enough that no array size computed from it overflows.
const int kMaxElements = 1 << 24;
const int kMaxPlanes = 6;

// Bytes after the tag up to the text: counts, cloth flags, Coo, Rot, Env, Name,
// nPlanes, Params, Properties, Radius, the five statuses and the text length.
const unsigned kHeaderBytes = 3 * 4 + 2 * 4 + 12 + 12 + 4 + OBJECT_NAME_SIZE + 4 + 24 * 4 + 32 * 4 + 4 + 5 * 4 + 4;
// Bytes of one vertex, face and key-frame entry: [0] lean, [1] full.
const unsigned kVertexBytes[2] = {20, 64};
const unsigned kFaceBytes[2] = {12, 84};
const unsigned kKeyBytes[2] = {12, 24};

// Room for the folder (at most VELMORA_PATH_SIZE - 1 characters), "file_", the number and ".temp".
const size_t kFileNameSize = VELMORA_PATH_SIZE + 32;

// Largest sleep record: the most a chunk may unpack to when the object wakes.
const unsigned long long kMaxRecordBytes = 1ull << 30;

// File numbers a sleep skips, at most, because their files already exist (left
// by objects that still sleep from an earlier play, or planted).
const int kMaxNumbersSkipped = 1 << 16;

unsigned long long BytesLeft(const CDataReader* in) {
  if (!in->bytes || in->byteCount <= 0 || in->cursor >= (unsigned)in->byteCount) return 0;
  return (unsigned)in->byteCount - in->cursor;
}

// The fields of the block that are not arrays, held until the whole block has proved sound.
struct BlockHeader {
  int nVertices, nFaces, nKeys;
  int cloth1, cloth2;
  CVector Coo, Rot;
  int Env;
  char Name[OBJECT_NAME_SIZE];
  int nPlanes;
  float Params[24];
  int Properties[32];
  float Radius;
  int Status[5];
  int textLength;
};

void ReadHeader(CDataReader* in, BlockHeader& h) {
  h.nVertices = in->readInt();
  h.nFaces = in->readInt();
  h.nKeys = in->readInt();
  h.cloth1 = in->readInt();
  h.cloth2 = in->readInt();
  h.Coo = in->readVector();
  h.Rot = in->readVector();
  h.Env = in->readInt();
  in->readData(h.Name, OBJECT_NAME_SIZE);
  h.nPlanes = in->readInt();
  for (float& p : h.Params) p = in->readFloat();
  for (int& p : h.Properties) p = in->readInt();
  h.Radius = in->readFloat();
  for (int& s : h.Status) s = in->readInt();
  h.textLength = in->readInt();
}

// True when the counts fit the capacities and the bytes left hold everything they announce.
bool HeaderFits(const BlockHeader& h, bool full, unsigned long long left) {
  if (h.nVertices < 0 || h.nVertices > kMaxElements) return false;
  if (h.nFaces < 0 || h.nFaces > kMaxElements) return false;
  if (h.nKeys < 0 || h.nKeys > MAX_KEYS) return false;
  if (h.nPlanes < 0 || h.nPlanes > kMaxPlanes) return false;
  if (!memchr(h.Name, 0, OBJECT_NAME_SIZE)) return false;
  if (h.textLength < -1) return false;
  unsigned long long need = h.textLength > 0 ? (unsigned long long)h.textLength : 0;
  need += (unsigned long long)h.nVertices * kVertexBytes[full];
  need += (unsigned long long)h.nFaces * kFaceBytes[full];
  if (h.nKeys > 0) need += (unsigned long long)h.nKeys * h.nVertices * kKeyBytes[full];
  return need <= left;
}

// True when the text of length bytes (a terminator follows them) holds nKeys
// zero-ended names, so that anim_stringlen stays inside it.
bool HoldsKeyNames(const char* text, int length, int nKeys) {
  int at = 0;
  for (int k = 0; k < nKeys; ++k) {
    if (at > length) return false;
    const char* end = static_cast<const char*>(memchr(text + at, 0, (size_t)(length + 1 - at)));
    at = (int)(end - text) + 1;
  }
  return true;
}

// Bytes of the object's block in full form, or 0 when read would refuse the
// block that store writes (the name needs no check: store terminates it).
unsigned long long FullBlockBytes(const CObject3D* o) {
  if (o->nVertices < 0 || o->nVertices > kMaxElements) return 0;
  if (o->nFaces < 0 || o->nFaces > kMaxElements) return 0;
  if (o->nKeys < 0 || o->nKeys > MAX_KEYS) return 0;
  if (o->nPlanes < 0 || o->nPlanes > kMaxPlanes) return 0;
  if (!AllFaceCornersValid(*o)) return 0;
  const int textLength = o->AnimString ? anim_stringlen(o) : -1;
  if (textLength < -1) return 0;
  unsigned long long bytes = 4 + kHeaderBytes + (textLength > 0 ? (unsigned long long)textLength : 0);
  bytes += (unsigned long long)o->nVertices * kVertexBytes[1];
  bytes += (unsigned long long)o->nFaces * kFaceBytes[1];
  if (o->nKeys > 0) bytes += (unsigned long long)o->nKeys * o->nVertices * kKeyBytes[1];
  return bytes;
}

// Length of the sleep record of o, or 0 when waking could not take it back
// whole: a block that read refuses (the object's or a kept child's), or a
// record larger than a wake unpacks.
unsigned long long WakeableRecordBytes(const CObject3D* o) {
  unsigned long long bytes = 12;
  const CObject3D* const blocks[4] = {o, o->child1, o->child2, o->child};
  for (const CObject3D* block : blocks) {
    if (!block) continue;
    const unsigned long long n = FullBlockBytes(block);
    if (n == 0) return 0;
    bytes += n;
  }
  return bytes <= kMaxRecordBytes ? bytes : 0;
}

void ReadVertex(CDataReader* in, CVertex& v, bool full) {
  v.Stok = in->readVector();
  v.Map = in->readMap();
  if (!full) return;
  v.Norm = in->readVector();
  v.coef = in->readFloat();
  unsigned short words[4];
  for (unsigned short& w : words) w = (unsigned short)in->readWord();
  memcpy(&v.Map2, words, sizeof words);
  v.Diffuse.r = in->readFloat();
  v.Diffuse.g = in->readFloat();
  v.Diffuse.b = in->readFloat();
  v.Diffuse.a = in->readFloat();
  v.tag = in->readWord();
  v.tag2 = in->readWord();
}

// False when a corner index lies outside the vertex array.
bool ReadFace(CDataReader* in, CFace& f, bool full, int nVertices) {
  f.v0 = in->readInt();
  f.v1 = in->readInt();
  f.v2 = in->readInt();
  for (int index : {f.v0, f.v1, f.v2}) {
    if (index < 0 || index >= nVertices) return false;
  }
  if (!full) return true;
  f.Norm = in->readVector();
  f.Center = in->readVector();
  f.coef = in->readFloat();
  f.mp0 = in->readMap();
  f.mp1 = in->readMap();
  f.mp2 = in->readMap();
  f.tag = in->readWord();
  f.tag2 = (short)in->readWord();
  f.nT = (short)in->readWord();
  f.nT2 = (short)in->readWord();
  f.nL = in->readInt();
  f.nLV = in->readInt();
  f.ref = (unsigned char)in->readWord();
  f.shadow = (unsigned char)in->readWord();
  return true;
}

// Reads the block after its tag into an object that owns nothing; on false the
// arrays made so far are the object's, for Free to release.
bool ReadBody(CObject3D& o, CDataReader* in) {
  const bool full = o.Full == 1;
  if (BytesLeft(in) < kHeaderBytes) return false;
  BlockHeader h;
  ReadHeader(in, h);
  if (!HeaderFits(h, full, BytesLeft(in))) return false;

  if (h.textLength > 0) {
    o.AnimString = static_cast<char*>(calloc((size_t)h.textLength + 1, 1));
    in->readData(o.AnimString, h.textLength);
    if (h.nKeys >= 1 && !HoldsKeyNames(o.AnimString, h.textLength, h.nKeys)) return false;
  }

  o.Init(h.nVertices, h.nFaces);
  for (int i = 0; i < h.nVertices; ++i) ReadVertex(in, o.Vertices[i], full);
  for (int i = 0; i < h.nFaces; ++i) {
    if (!ReadFace(in, o.Faces[i], full, h.nVertices)) return false;
  }
  for (int k = 0; k < h.nKeys; ++k) o.Keys[k] = new CShortVertex[h.nVertices]();
  o.nKeys = h.nKeys;
  if (h.nVertices > 0) {
    for (int k = 0; k < h.nKeys; ++k) {
      for (int i = 0; i < h.nVertices; ++i) {
        o.Keys[k][i].Stok = in->readVector();
        if (full) o.Keys[k][i].Norm = in->readVector();
      }
    }
  }
  if (in->overrun) return false;

  if (h.cloth1) o.Cloth1 = new CVector[h.nVertices]();
  if (h.cloth2) o.Cloth2 = new CVector[h.nVertices]();
  o.Coo = h.Coo;
  o.Rot = h.Rot;
  o.Env = h.Env != 0;
  memcpy(o.Name, h.Name, OBJECT_NAME_SIZE);
  o.nPlanes = h.nPlanes;
  memcpy(o.Params, h.Params, sizeof h.Params);
  memcpy(o.Properties, h.Properties, sizeof h.Properties);
  o.Radius = h.Radius;
  o.Status = h.Status[0];
  o.Status2 = h.Status[1];
  o.Status3 = h.Status[2];
  o.Status4 = h.Status[3];
  o.Status5 = h.Status[4];
  o.SetFaces();
  // The stored normals give way to the plain normal pass, key frames included.
  o.CalculateNormals(-1);
  return true;
}

void WriteLE32(unsigned char* p, unsigned v) {
  for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

unsigned ReadLE32(const unsigned char* p) {
  return (unsigned)p[0] | ((unsigned)p[1] << 8) | ((unsigned)p[2] << 16) | ((unsigned)p[3] << 24);
}

// The blocks of a sleep record are always written and read in full form, so
// that waking does not depend on what Full holds then, and children (which
// come back as new objects, Full 1) read back in the form they were written.
void StoreFull(CObject3D* o, CDataContainer* out) {
  const unsigned char full = o->Full;
  o->Full = 1;
  o->store(out);
  o->Full = full;
}

int ReadFull(CObject3D* o, CDataReader* in) {
  const unsigned char full = o->Full;
  o->Full = 1;
  const int ok = o->read(in);
  o->Full = full;
  return ok;
}

// The sleep record: the child flags, the object block, the kept children's blocks.
void BuildSleepRecord(CObject3D* o, CDataContainer* out) {
  CObject3D* const kept[3] = {o->child1, o->child2, o->child};
  for (CObject3D* c : kept) out->storeInt(c ? 1 : 0);
  StoreFull(o, out);
  for (CObject3D* c : kept) {
    if (c) StoreFull(c, out);
  }
}

// Reads a sleep record into an object emptied by sleeping; a damaged record
// leaves it empty, a damaged child is dropped with those after it.
void ReadSleepRecord(CObject3D* o, CDataReader* in) {
  int flags[3];
  for (int& f : flags) f = in->readInt();
  if (in->overrun || !ReadFull(o, in)) return;
  CObject3D** const slots[3] = {&o->child1, &o->child2, &o->child};
  for (int i = 0; i < 3; ++i) {
    if (!flags[i]) continue;
    CObject3D* c = new CObject3D;
    if (!ReadFull(c, in)) {
      DeleteObject(c);
      return;
    }
    DeleteObject(*slots[i]);
    *slots[i] = c;
  }
}

int SleepToMemory(CObject3D* o, bool compressed) {
  CDataContainer record;
  BuildSleepRecord(o, &record);
  const unsigned length = record.getLength();
  unsigned n = length;
  const char* data;
  if (compressed) {
    record.compressFast();
    n = record.getLZLength();
    data = record.getLZData();
    if (!data) return -1;
  } else {
    data = record.getData();
  }
  if (length > (unsigned)INT_MAX - 8 || n > (unsigned)INT_MAX - 8) return -1;
  unsigned char* block = static_cast<unsigned char*>(malloc(8 + (size_t)n));
  if (!block) return -1;
  WriteLE32(block, compressed ? n : 0xFFFFFFFFu);
  WriteLE32(block + 4, length);
  memcpy(block + 8, data, n);
  o->Free();
  o->Packed = block;
  return (int)(8 + n);
}

void AwakeFromMemory(CObject3D* o) {
  unsigned char* block = static_cast<unsigned char*>(o->Packed);
  o->Packed = nullptr;
  const unsigned n = ReadLE32(block), length = ReadLE32(block + 4);
  CDataReader in;
  if (n == 0xFFFFFFFFu) {
    in.get(block + 8, (int)length);
  } else {
    in.getLZ(block, (int)(8 + n));
  }
  free(block);
  ReadSleepRecord(o, &in);
}

// "<folder>file_<number>.temp"; false when it does not fit the buffer.
bool TempFileName(int number, char* name, size_t size) {
  const char* folder = TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK;
  const int folderLength = (int)strnlen(folder, VELMORA_PATH_SIZE);
  const int n = snprintf(name, size, "%.*sfile_%d.temp", folderLength, folder, number);
  return n > 0 && (size_t)n < size;
}

// Takes the next file number; -1 when the protocol is off or the numbers ran out.
int TakeFileNumber() {
  int n = ID_TEMPORARY_FILES.load();
  do {
    if (n < 0 || n == INT_MAX) return -1;
  } while (!ID_TEMPORARY_FILES.compare_exchange_weak(n, n + 1));
  return n;
}

// A failed sleep hands its number back when no other sleep has taken one since.
// Should the number be taken again while its file exists, exclusive creation skips it.
void GiveBackFileNumber(int n) {
  int next = n + 1;
  ID_TEMPORARY_FILES.compare_exchange_strong(next, n);
}

// A new swap file of the user's own, created exclusively and never through a
// link; sets number and name. Null when none could be created.
FILE* CreateSwapFile(int& number, char* name, size_t size) {
  for (int tries = 0; tries < kMaxNumbersSkipped; ++tries) {
    number = TakeFileNumber();
    if (number < 0) return nullptr;
    if (!TempFileName(number, name, size)) {
      GiveBackFileNumber(number);
      return nullptr;
    }
    const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      GiveBackFileNumber(number);
      return nullptr;
    }
    FILE* f = fdopen(fd, "wb");
    if (!f) {
      close(fd);
      unlink(name);
      GiveBackFileNumber(number);
      return nullptr;
    }
    // The record goes out in one write: no stream buffer needed.
    setvbuf(f, nullptr, _IONBF, 0);
    return f;
  }
  return nullptr;
}

// The geometry is released only once the whole record is written and the file
// closed; on any failure the object stays awake and the partial file goes.
int SleepToFile(CObject3D* o) {
  CDataContainer record;
  BuildSleepRecord(o, &record);
  const unsigned length = record.getLength();
  if (length > (unsigned)INT_MAX) return -1;
  const char* data = record.getData();
  int number;
  char name[kFileNameSize];
  FILE* f = CreateSwapFile(number, name, sizeof name);
  if (!f) return -1;
  const bool written = fwrite(data, 1, length, f) == length;
  const bool closed = fclose(f) == 0;
  if (!written || !closed) {
    unlink(name);
    GiveBackFileNumber(number);
    return -1;
  }
  o->TempFile = number;
  o->Free();
  return (int)length;
}

void AwakeFromFile(CObject3D* o) {
  char name[kFileNameSize];
  const bool named = TempFileName(o->TempFile, name, sizeof name);
  o->TempFile = -1;
  if (!named) return;
  // Only the plain file the sleep created: a link put in its place is not
  // followed, and a pipe does not hold the open.
  long long size = 0;
  FILE* f = OpenRegularFile(name, &size, true);
  if (!f) return;
  setvbuf(f, nullptr, _IONBF, 0);
  CDataReader in;
  if (size <= INT_MAX) in.get(f, (int)size);
  fclose(f);
  unlink(name);
  ReadSleepRecord(o, &in);
}

int GoToSleep(CObject3D* o, int form) {
  o->Asleep = 1;
  const int result = o->SetForm(form);
  // A sleep that failed leaves the object awake, and says so.
  if (!o->Packed && o->TempFile < 0) o->Asleep = 0;
  return result;
}

}  // namespace

void CObject3D::store(CDataContainer* out) {
  if (!out) return;
  const bool full = Full == 1;
  out->storeInt(kObjectTag);
  out->storeInt(nVertices);
  out->storeInt(nFaces);
  out->storeInt(nKeys);
  out->storeInt(Cloth1 ? 1 : 0);
  out->storeInt(Cloth2 ? 1 : 0);
  out->storeVector(Coo);
  out->storeVector(Rot);
  out->storeInt(Env);
  // The whole field; a name that fills all of it gives up its last byte to a
  // terminator, without which the block would not read back.
  char name[OBJECT_NAME_SIZE];
  memcpy(name, Name, OBJECT_NAME_SIZE);
  if (!memchr(name, 0, OBJECT_NAME_SIZE)) name[OBJECT_NAME_SIZE - 1] = 0;
  out->storeData(name, OBJECT_NAME_SIZE);
  out->storeInt(nPlanes);
  for (float p : Params) out->storeFloat(p);
  for (int p : Properties) out->storeInt(p);
  out->storeFloat(Radius);
  out->storeInt(Status);
  out->storeInt(Status2);
  out->storeInt(Status3);
  out->storeInt(Status4);
  out->storeInt(Status5);
  const int textLength = AnimString ? anim_stringlen(this) : -1;
  out->storeInt(textLength);
  if (textLength > 0) out->storeData(AnimString, textLength);

  for (int i = 0; i < nVertices; ++i) {
    const CVertex& v = Vertices[i];
    out->storeVector(v.Stok);
    out->storeMap(v.Map);
    if (!full) continue;
    out->storeVector(v.Norm);
    out->storeFloat(v.coef);
    unsigned short words[4];
    memcpy(words, &v.Map2, sizeof words);
    for (unsigned short w : words) out->storeWord(w);
    out->storeRGBA(v.Diffuse.r, v.Diffuse.g, v.Diffuse.b, v.Diffuse.a);
    out->storeWord(v.tag);
    out->storeWord(v.tag2);
  }
  for (int i = 0; i < nFaces; ++i) {
    const CFace& f = Faces[i];
    out->storeInt(f.v0);
    out->storeInt(f.v1);
    out->storeInt(f.v2);
    if (!full) continue;
    out->storeVector(f.Norm);
    out->storeVector(f.Center);
    out->storeFloat(f.coef);
    out->storeMap(f.mp0);
    out->storeMap(f.mp1);
    out->storeMap(f.mp2);
    out->storeWord(f.tag);
    out->storeWord(f.tag2);
    out->storeWord(f.nT);
    out->storeWord(f.nT2);
    out->storeInt(f.nL);
    out->storeInt(f.nLV);
    out->storeWord((int)f.ref);
    out->storeWord((int)f.shadow);
  }
  if (nKeys >= 1 && nVertices >= 1) {
    const CShortVertex zero = {};
    for (int k = 0; k < nKeys && k < MAX_KEYS; ++k) {
      for (int i = 0; i < nVertices; ++i) {
        const CShortVertex& s = Keys[k] ? Keys[k][i] : zero;
        out->storeVector(s.Stok);
        if (full) out->storeVector(s.Norm);
      }
    }
  }
}

int CObject3D::read(CDataReader* in) {
  if (!in || in->readInt() != kObjectTag) return 0;
  // What the object still holds is replaced; its neighbour fields are gone with it.
  Free();
  F012 = 0;
  // The bytes-left checks keep every read in bounds; the overrun flag is the
  // last guard, looked at for this block alone.
  const unsigned char overrunBefore = in->overrun;
  in->overrun = 0;
  const bool ok = ReadBody(*this, in);
  in->overrun |= overrunBefore;
  if (!ok) {
    Free();
    return 0;
  }
  return 1;
}

int CObject3D::SetForm(int form) {
  if (form == 1 || form == 2) {
    // Already asleep, in memory or in a file.
    if (Packed || TempFile >= 0) return -1;
    // What could not wake whole stays awake.
    if (WakeableRecordBytes(this) == 0) return -1;
    if (TemporaryFilesProtocol()) return SleepToFile(this);
    return SleepToMemory(this, form == 1);
  }
  // Awake from wherever the object sleeps, whatever the protocol's state now.
  if (TempFile >= 0) {
    AwakeFromFile(this);
  } else if (Packed) {
    AwakeFromMemory(this);
  } else {
    return -1;
  }
  F012 = 0;
  return -1;
}

int CObject3D::sleep() { return GoToSleep(this, 1); }

int CObject3D::pack() { return GoToSleep(this, 2); }

int CObject3D::awake() {
  if (Asleep != 1) return -1;
  Asleep = 0;
  return SetForm(0);
}
