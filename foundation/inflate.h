// Compressed-block records: one block of bytes packed by zlib (type 0) or by the
// own DEFLATE coder after a byte-delta filter (types 1 to 4). The Inflate*
// functions pack; DeflateDatas and DeflateDatasZLIB unpack.
#pragma once

class LZCOMPRESS;

struct Inflate {
  unsigned blockType;     // 0 zlib, 1 wave delta, 2 byte delta, 3 delta four back, 4 delta three back
  unsigned packedLength;  // payload bytes
  unsigned unpackedSize;  // bytes after unpacking
  unsigned char* payload;
};

// The shared coder of the reader of packed script texts (one thread at a time).
// The packers and unpackers below never use it: each call or thread has its own
// coder, so they run on several threads at once.
extern LZCOMPRESS TheClassForCompatibility;

// Packers: a new record (release with FreeInflate), null when packing fails.
Inflate* InflateNormal(const void* bytes, unsigned n);
Inflate* InflateQuick(const void* bytes, unsigned n);
Inflate* InflateWav(const void* bytes, unsigned n);
Inflate* InflateSub(const void* bytes, unsigned n);
Inflate* InflateSub4(const void* bytes, unsigned n);
Inflate* InflateSub3(const void* bytes, unsigned n);
Inflate* InflateDatas(const void* bytes, unsigned n, unsigned char kind);
void FreeInflate(Inflate* record);

// Unpackers: a new buffer of unpackedSize bytes (release with delete[]), or null
// for an unknown type, a size the payload cannot expand to, damaged data, a
// stream that does not unpack to exactly unpackedSize bytes or does not end with
// its packedLength bytes, and a wrong Adler-32 where the stream carries one (the
// zlib streams of type 0; the own coder's streams carry none).
unsigned char* DeflateDatas(const Inflate* record);
// The payload starts with two zlib header bytes, then packedLength bytes; zlib
// unpacks it, and the own decoder when zlib refuses it.
unsigned char* DeflateDatasZLIB(const Inflate* record);
// DeflateDatasZLIB into out, which holds unpackedSize bytes: true when the
// record unpacks whole (out then holds its bytes; otherwise they are undefined).
bool DeflateDatasZLIBInto(const Inflate* record, unsigned char* out);
// The own decoder alone on a zlib stream's bytes after its two header bytes:
// true when they unpack to exactly size bytes at out and end as the stream must
// (its final block and Adler-32, or the own coder's end), else false with out
// undefined.
bool InflateZlibBodyInto(const unsigned char* body, unsigned length, unsigned char* out, unsigned size);
// DeflateDatas, and when the own decoder refuses the payload, the same record
// read as a plain DEFLATE stream (final block, no checksum) that other writers
// store: zlib's raw inflate of exactly packedLength bytes giving exactly
// unpackedSize bytes, then the type's filter taken off.
unsigned char* DeflateDatasOrPlain(const Inflate* record);
// DeflateDatasOrPlain into out, which holds unpackedSize bytes: true when the
// record unpacks whole (out then holds its bytes; otherwise they are undefined).
bool DeflateDatasOrPlainInto(const Inflate* record, unsigned char* out);

// Whole zlib streams at level 1 (header and Adler-32 included).
int CompressData(const void* bytes, unsigned n, unsigned char** out);
// A new buffer of unpackedSize bytes (delete[]), or null when the size is beyond
// what length bytes can unpack to, or the stream is damaged, ends before its
// length or unpacks to another size.
unsigned char* DecompressData(const void* stream, unsigned length, unsigned unpackedSize);

// The largest size a payload of packedLength bytes can legitimately unpack to.
unsigned long long MaxUnpackedSize(unsigned packedLength);
