// The DEFLATE encoders' shared pieces: the symbols of match lengths and
// distances, canonical and fixed codes, and the LSB-first bit writer.
#pragma once

#include <assert.h>  // Required for: assert()
#include <stddef.h>  // Required for: size_t
#include <stdint.h>  // Required for: uint8_t, uint16_t, uint32_t, uint64_t
#include <string.h>  // Required for: memcpy()

// Length symbol offsets w (symbol 257 + w) of the match lengths 0..258 (3..258 used).
struct LzLengthSymbols {
  uint8_t w[259];
  constexpr LzLengthSymbols() : w() {
    for (int length = 3; length < 258; length++) {
      const int x = length - 3;
      int b = 0;
      while ((x >> (b + 1)) != 0) b++;
      w[length] = (uint8_t)(x < 8 ? x : 4 * b - 4 + ((x >> (b - 2)) & 3));
    }
    w[258] = 28;
  }
};
inline constexpr LzLengthSymbols kLzLengthSymbols{};

// Distance symbol 0..29 of a distance 1..32768.
inline int LzDistanceSymbol(unsigned distance) {
  const unsigned x = distance - 1;
  if (x < 4) return (int)x;
  const int b = 31 - __builtin_clz(x);
  return 2 * b + (int)((x >> (b - 1)) & 1);
}

// The low length bits of code in reverse order.
inline unsigned LzReverse(unsigned code, int length) {
  unsigned r = code & 0xFFFFu;
  r = ((r & 0x5555u) << 1) | ((r >> 1) & 0x5555u);
  r = ((r & 0x3333u) << 2) | ((r >> 2) & 0x3333u);
  r = ((r & 0x0F0Fu) << 4) | ((r >> 4) & 0x0F0Fu);
  r = ((r & 0x00FFu) << 8) | ((r >> 8) & 0x00FFu);
  return r >> (16 - length);
}

// Canonical codes of count symbols from their lengths, bit-reversed for the
// LSB-first stream; a length outside 1..15 gives no code (0).
void LzCanonicalCodes(const uint8_t* lengths, int count, uint16_t* reversed);

// The fixed codes, bit-reversed: literal/length symbols 0..287, distance symbols 0..31.
struct LzFixedCodes {
  uint8_t literalLengths[288];
  uint16_t literalCodes[288];
  uint8_t distanceLengths[32];
  uint16_t distanceCodes[32];
};
const LzFixedCodes& LzFixed();

// LSB-first bit writer of fields of up to 32 bits into out. Whole words and
// bytes are written from a 64-bit accumulator; nothing is written past capacity
// (overflow is set instead).
struct LzBitWriter {
  unsigned char* out;
  size_t capacity;
  size_t pos;     // byte that receives the accumulator's low bits
  uint64_t acc;
  unsigned bits;  // bits held in acc, < 32 between calls
  bool overflow;

  inline void Put(uint32_t value, unsigned width) {
    assert(width <= 32 && (uint64_t)value < (1ull << width));
    acc |= (uint64_t)value << bits;
    bits += width;
    if (bits >= 32) {
      if (pos + 4 <= capacity) {
        const uint32_t word = (uint32_t)acc;
        memcpy(out + pos, &word, 4);  // little-endian targets only
      } else {
        overflow = true;
      }
      pos += 4;
      acc >>= 32;
      bits -= 32;
    }
  }
  uint64_t BitPosition() const { return (uint64_t)pos * 8 + bits; }
  // Writes the held bits, padded with zeros to the next byte.
  void Align() {
    for (; bits > 0; bits = bits > 8 ? bits - 8 : 0) {
      if (pos < capacity)
        out[pos] = (unsigned char)acc;
      else
        overflow = true;
      pos++;
      acc >>= 8;
    }
    acc = 0;
  }
  // Bytes after Align.
  void PutBytes(const unsigned char* from, size_t count) {
    if (count > capacity || pos > capacity - count) {
      overflow = true;
    } else if (count != 0) {
      memcpy(out + pos, from, count);
    }
    pos += count;
  }
};
