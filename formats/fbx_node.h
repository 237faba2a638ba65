// Binary FBX node records: the reader's record header FBXnode, and the writer's
// node tree fbxnode with its property appenders and its length, write and free
// passes. Numbers are little-endian; the writer uses the 32-bit record width.
#pragma once

#include <stdint.h>  // Required for: int64_t
#include <stdio.h>   // Required for: FILE

#include <vector>

#include "foundation/datacontainer.h"

// The record header being read.
struct FBXnode {
  unsigned EndOffset;
  unsigned NumProperties;
  unsigned PropertyListLen;
  unsigned char NameLen;
  char Name[256];
  // Where the property list starts and ends in the image.
  size_t PropertyStart;
  size_t PropertyEnd;
};

class FBXBinary;

// One decoded property record. Scalars in i ('Y', 'C', 'I', 'L') or d ('F',
// 'D'); 'S' and 'R' payloads and array data (raw or packed) in bytes/length,
// pointing into the image.
struct FBXProperty {
  char code;
  long long i;
  double d;
  const unsigned char* bytes;
  unsigned length;
  unsigned arrayLength, encoding, compressedLength;
};

// Bounded reads at the document's Pos, never past end nor the image: false, and
// nothing read, when the bytes are not there.
size_t fbxLimit(const FBXBinary& doc, size_t end);
bool fbxRead(FBXBinary& doc, void* out, size_t n, size_t end);
bool fbxReadU32(FBXBinary& doc, unsigned* v, size_t end);
// The property at Pos, Pos moved past it. An unknown code or a record that
// does not fit before end ends the list: false, Pos at end.
bool fbxNextProperty(FBXBinary& doc, size_t end, FBXProperty* p);
// An array property's elements in a new[] buffer (count set), inflated when
// packed; null and count 0 when the data is short, too large or damaged. A
// packed array larger than *budget (when given) is refused with a log line;
// the bytes it unpacks to are taken from the budget.
unsigned char* fbxArrayData(const FBXProperty& p, int elementSize, int* count, size_t* budget = nullptr);
// A text property up to its first zero byte, cut to size - 1 bytes.
void fbxTextOf(const FBXProperty& p, char* out, size_t size);

// "Kaydara FBX Binary  ", 0x00, 0x1A 0x00: the first 23 bytes of a file.
extern const unsigned char FBX_MAGIC[23];
extern int FBX_VERSION;
extern const unsigned char GENERIC_FOOTID[16];
extern const unsigned char FOOT_MAGIC[16];
extern long long fbx_last_id;

struct fbxnode {
  int EndOffset;
  int NumProperties;
  int PropertyListLen;
  unsigned char NameLen;
  char Name[256];
  std::vector<fbxnode*> Children;  // owned, output order
  int NumChildren;
  fbxnode* Next;  // owned: the next node of the same level
  CDataContainer Data;
  CDataContainer Data2;

  fbxnode();
  explicit fbxnode(const char* name);
  fbxnode(const fbxnode&) = delete;
  fbxnode& operator=(const fbxnode&) = delete;

  // Appends child and returns it.
  fbxnode* AddChild(fbxnode* child);
};

// Property records appended to a buffer: 'S' (0xFF bytes written as 0x00),
// 'I', 'L', 'D', 'C', 'R' and the plain arrays 'd', 'f', 'i', 'l'.
void fbxStoreString(CDataContainer* d, const char* text);
void fbxStoreInt(CDataContainer* d, int v);
void fbxStoreLong(CDataContainer* d, long long v);
void fbxStoreDouble(CDataContainer* d, double v);
void fbxStoreBool(CDataContainer* d, bool v);
void fbxStoreRaw(CDataContainer* d, const void* bytes, int n);
void fbxStoreArrayD(CDataContainer* d, const double* v, int n);
void fbxStoreArrayF(CDataContainer* d, const float* v, int n);
void fbxStoreArrayI(CDataContainer* d, const int* v, int n);
void fbxStoreArrayL(CDataContainer* d, const long long* v, int n);

// Property appenders: each but addstring and addmap2F adds "P" children.
void addstring(fbxnode* node, const char* text);
fbxnode* addcolor(fbxnode* node, const char* name, double r, double g, double b);
fbxnode* addcolorA(fbxnode* node, const char* name, double r, double g, double b);
fbxnode* addcolorA(fbxnode* node, const char* name, double r, double g, double b, double f);
fbxnode* addcolorAA(fbxnode* node, const char* colourName, const char* factorName, double r, double g, double b,
                    double f);
fbxnode* addcolorA2(fbxnode* node, const char* name, double r, double g, double b, double f);
fbxnode* addvectorA(fbxnode* node, const char* name, double x, double y, double z);
fbxnode* addvectorAV(fbxnode* node, const char* name, double x, double y, double z);
fbxnode* addstring5(fbxnode* node, const char* a, const char* b, const char* c, const char* d, const char* e);
fbxnode* addstring4(fbxnode* node, const char* a, const char* b, const char* c, const char* d);
fbxnode* addstring4I(fbxnode* node, const char* a, const char* b, const char* c, const char* d, int v);
fbxnode* addstring4L(fbxnode* node, const char* a, const char* b, const char* c, const char* d, long long v);
fbxnode* addstring4F(fbxnode* node, const char* a, const char* b, const char* c, const char* d, double v);
fbxnode* addstring4XYZ(fbxnode* node, const char* a, const char* b, const char* c, const char* d, double x, double y,
                       double z);
void addmap2F(fbxnode* node, float u, float v);

// The next writer id: ids handed out in one run strictly increase. The step
// comes from a cursor of its own over FILE_RAND.
long long fbxid();

// Sets EndOffset on the node, its subtree and its Next chain, the first node
// starting at start; returns the length of the first node alone.
int recursFBXlen(int depth, fbxnode* node, int start);
// Writes the node, its subtree and its Next chain; false when a write failed.
bool recursFBXwrite(int depth, FILE* file, fbxnode* node);
// Releases the node, its subtree and its Next chain.
void recursFBXfree(fbxnode* node);
// The header (23 bytes and the version) and the footer after the last
// top-level node (null record, footer id, padding, version, closing bytes);
// position is the file offset where the footer starts.
bool fbxWriteHeader(FILE* file);
bool fbxWriteFooter(FILE* file, long position);
