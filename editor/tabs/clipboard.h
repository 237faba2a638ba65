// The object clipboard: world or added objects of the edited scene, with their
// textures, bump maps and bone trees, as one line of hexadecimal text on the
// system clipboard, and the paste of such a text back into the scene.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CDataContainer;
class CDataReader;
class CObject3D;

extern const char signCP[];     // "VELMORACOPY", the text's marker
extern const char COPYPASTE[];  // "0123456789ABCDEF", the digits of the text
extern CVector POZWORLD;        // offset of the objects of the current paste

// Where a paste puts its objects: the editor installs the generator's creation
// point; until then LOCAL_CREATE_OBJECT.
typedef CVector (*PasteCreationPointFunction)();
extern PasteCreationPointFunction PasteCreationPointHook;

// A packed block: zlib stream of unpackedLength bytes (new[], owned).
struct ZLIBBlock {
  int type;  // left for the caller
  int packedLength;
  int unpackedLength;
  unsigned char* data;

  ZLIBBlock() : type(0), packedLength(0), unpackedLength(0), data(nullptr) {}
  ~ZLIBBlock() { delete[] data; }
  ZLIBBlock(const ZLIBBlock&) = delete;
  ZLIBBlock& operator=(const ZLIBBlock&) = delete;
};

// The selection of the edited scene (the current object, or every selected one
// in multiple-selection mode) to the clipboard.
void Copy();
// One object, world (added 0) or added (added 1), by its index; nothing for a
// bad index or an empty slot, and the clipboard keeps its text when one of the
// object's textures is missing.
void CopySelected(int added, int index);
// The clipboard's text pasted, then the first pasted object made current when
// there is none.
void Paste();
// Pastes a copy text. Anything that is not a whole copy (no marker, a character
// outside the digits, a record that ends early or does not unpack, objects past
// a table's 8192 entries or textures past slot 447) changes nothing but the
// creation offset.
void PasteAction(const char* text);
// The placement of one ready object at the end of the world or added table.
void PasteWO(CObject3D* obj, bool multi);
void PasteADD(CObject3D* obj, bool multi);

// Appends the object's record; textureNumbers holds the 448 local numbers.
void PutObject(CObject3D* obj, CDataContainer* out, int* textureNumbers, int withSkin);
// Reads one object record into a new object, its texture numbers moved to
// textureBase. 1 when read whole; 0 (obj left empty) when the record ends early,
// its counts are out of range or a face names a vertex it has not.
int SetObject(CObject3D* obj, CDataReader* in, int textureBase);

// Value of a digit: c - 48 for "0" to "9", else c - 55.
int getCOPYPASTE(char c);
// The container's bytes packed by zlib's compress; null when packing fails.
ZLIBBlock* compressZLIB(CDataContainer* data);
// A chunk (int32 packed length, int32 unpacked length, packed bytes; size bytes
// in all) unpacked into the reader. 1 when it unpacked to exactly its length;
// 0 with an empty reader otherwise.
int uncompressZLIB(CDataReader* in, const char* chunk, int size);
