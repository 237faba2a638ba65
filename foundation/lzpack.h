// The packers' DEFLATE encoder: raw RFC 1951 streams in the own coder's form (no
// block carries the final-block bit; the packed length counts one byte more than
// the bits fill), with complete Huffman codes, so the own decoder and zlib's raw
// inflater both read them.
#pragma once

enum LZPackSetting {
  // Hash chains over a 32 KB window with lazy matching; each run of tokens is
  // split where its codes change and written stored, with the fixed codes or with
  // dynamic codes, whichever is smallest.
  LZ_PACK_NORMAL = 0,
  // A short greedy search; the same choice of block kinds, so a block that does
  // not shrink is stored.
  LZ_PACK_QUICK = 1,
};

// Encodes the n bytes at s. Returns a new buffer (release with delete[]) holding
// the stream, followed by at least 16 zero bytes, and sets *packedBytes; null,
// with *packedBytes 0, for inputs over 128 MB. The stream is never longer than
// n + n / 1000 + 16 bytes.
unsigned char* LZPack(const unsigned char* s, unsigned n, LZPackSetting setting, unsigned* packedBytes);
