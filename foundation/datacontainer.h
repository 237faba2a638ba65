// Block containers: CDataContainer appends typed little-endian values to a chain
// of 4096-byte blocks and packs them into a chunk {packed length, unpacked
// length, payload}; CDataReader reads such a chunk (or plain bytes) back.
#pragma once

#include <stdio.h>  // Required for: FILE

#include "foundation/list.h"
#include "foundation/quaternion.h"
#include "foundation/vector.h"

struct Inflate;

enum { CBLOC_SIZE = 4096 };

// One storage block; the container releases its bytes with clean().
struct CBloc {
  unsigned char* bytes;
  unsigned used;

  void store(const void* source, unsigned n);
  unsigned fit(unsigned n) const;
  unsigned getLength() const { return used; }
  unsigned char* getData() { return bytes; }
  void clean();
};

class CDataContainer {
 public:
  CList<CBloc> blocks;
  Inflate* packed;
  char* flatCopy;
  unsigned char staging[4];
  unsigned char packing;  // 1: chunks packed with zlib, 0: raw

  CDataContainer();
  ~CDataContainer();
  CDataContainer(const CDataContainer&) = delete;
  CDataContainer& operator=(const CDataContainer&) = delete;

  void clean();
  void setRaw() { packing = 0; }
  void setNormal() { packing = 1; }
  unsigned getLength() const;
  // All blocks joined; valid until the next join, clean() or destruction.
  char* getData();
  void compress();
  void compressFast();
  // Packed length (all bits set when nothing was packed), or the length in raw mode.
  unsigned getLZLength();
  char* getLZData();
  unsigned char* bloc2(const void* p);
  unsigned char* bloc3(const void* p);
  unsigned char* bloc4(const void* p);

  void storeChar(char v);
  void storeWord(short v);
  void storeWord(int v);
  void storeWord(unsigned int v);
  void storeWord(unsigned short v);
  void storeInt24(int v);
  void storeUInt24(unsigned int v);
  void storeInt(int v);
  void storeUInt(unsigned int v);
  void store(int v);
  void store(short v);  // widened to 4 bytes
  void storeLong(unsigned long long v);
  void storeFloat(float v);
  void store(float v);
  void storeDouble(double v);
  void storeVector(float x, float y, float z);
  void storeVector(const CVector& v);
  void store(float x, float y, float z);
  void store(const CVector& v);
  void storeMap(float u, float v);
  void storeMap(const CVector2& v);
  void store(float u, float v);
  void store(const CVector2& v);
  void storeRGB(float r, float g, float b);
  void storeRGBA(float r, float g, float b, float a);
  void store(float a, float b, float c, float d);
  void storeString(const char* s);  // with its terminator
  void store(const char* s);
  void store(const void* p, int n);
  void storeData(const char* p, int n);

 private:
  void Append(const void* p, unsigned n);
  void Pack(bool quick);
};

class CDataReader {
 public:
  char* bytes;
  unsigned cursor;
  int byteCount;
  unsigned char packing;  // 1: chunks packed with zlib, 0: raw
  // Set by a read past the end of the bytes (which then reads zeros); cleared
  // only by clean() and the next fill.
  unsigned char overrun;

  CDataReader();
  ~CDataReader();
  CDataReader(const CDataReader&) = delete;
  CDataReader& operator=(const CDataReader&) = delete;

  void setRaw() { packing = 0; }
  void setNormal() { packing = 1; }
  int getSize() const { return byteCount; }
  char* getData() { return bytes; }
  void clean();
  bool eod() const { return (int)cursor >= byteCount; }

  // Fill with n bytes from memory or a file; 0 when they are not all there.
  int get(const void* p, int n);
  int get(FILE* f, int n);
  // One chunk from a file, or from the in-memory scene image while it is set;
  // 1, or 0 with an empty reader when the chunk is damaged.
  int getLZ(FILE* f);
  // One chunk from size bytes of memory; the bytes the chunk occupies (8 +
  // packed length), or -1 with an empty reader when it is damaged.
  int getLZ(const void* p, int size);

  int readChar();
  int readWord();
  int readInt();
  unsigned readUInt();
  int readInt24();
  unsigned readUInt24();
  float readFloat();
  double readDouble();
  unsigned long long readLong();
  unsigned long long readLongInt();
  // A new buffer (delete[]) of n bytes; null past the end.
  char* readData(int n);
  void readData(void* destination, int n);
  CVector readVector();
  CQuaternion readQuaternion();
  CVector2 readMap();
  CVector4 readRGB();
  CVector4 readRGBA();
  // New copies (delete[]) of a zero-ended string and of a line.
  char* readString();
  char* readString10();

 private:
  const unsigned char* Take(unsigned n);
  char* ReadUntil(unsigned char end);
};
