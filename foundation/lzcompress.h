// LZCOMPRESS: the system's own DEFLATE codec (raw RFC 1951 bit streams).
// The decoder is told how many bytes to produce and accepts incomplete codes;
// the encoder writes streams without a final-block bit that only it reads back.
#pragma once

#include <stdint.h>

// Fixed data of the format: base lengths of codes 257..285 (then 259 as the
// upper bound of 285), base distances of codes 0..29 (then 32769), their extra
// bits, and the bit masks used to cut fields.
extern const int LENGTH_LENGTH[30];
extern const int LENGTH_EXTRABITS[29];
extern const int DIST_DIST[31];
extern const int DIST_EXTRABITS[30];
extern const unsigned masks_shift[32];
extern const unsigned masks_pow[32];
// Order in which the code-length code lengths are sent.
extern const int CODELENGTH_ORDER[19];

// One node of a decoding tree.
struct _LZ_Node {
  int value;
  unsigned code;     // bit-reversed, in arrival order
  int codeLength;    // 0 in inner nodes
  _LZ_Node* zeroChild;
  _LZ_Node* oneChild;
};

// One symbol record of the code-length search.
struct repetition {
  unsigned frequency;
  unsigned codeLength;
  unsigned symbol;
  unsigned weight;
};

// One symbol of a code table.
struct LZ_Code {
  int length;         // 0: the symbol has no code
  unsigned code;      // canonical code
  unsigned reversed;  // the code bit-reversed over its length
};

// One entry of a decoding lookup table: what walking the tree gives for a bit
// pattern (bits to consume, kind, value, and where the next entry's index lies;
// the layout is the decoder's, described in lz_decode.cpp).
typedef uint32_t LZ_FastEntry;

// Decoding table of one tree: a root table of rootBits index bits, then sub-tables.
struct LZ_FastTable {
  LZ_FastEntry* entries;
  int rootBits;
  int used;
};

enum {
  LZ_NODE_POOL = 32768,
  LZ_LITERALS = 288,      // room; 286 used
  LZ_DISTANCES = 32,      // room; 30 used
  LZ_CODELENGTHS = 19,
  LZ_TOKENS = 8192,
  LZ_BLOCK_TOKENS = 1024,
  LZ_DEPTHS = 500,
};

class LZCOMPRESS {
 public:
  LZCOMPRESS();
  ~LZCOMPRESS();
  LZCOMPRESS(const LZCOMPRESS&) = delete;
  LZCOMPRESS& operator=(const LZCOMPRESS&) = delete;

  // Decoder. Reads at most inLength bytes of input; returns the output position
  // reached. Stops at outputLimit, after a final block, at the end of the input,
  // at a distance before the start of the output and at block type 3.
  unsigned DEFLATE_block(const unsigned char* in, unsigned inLength, unsigned char* out, unsigned start);
  // Decodes a whole stream of inLength bytes into exactly outputLimit bytes at out.
  // True only when the stream ends there as one of its two writers ends it: zlib's
  // final block followed by the Adler-32 of the bytes and nothing more, or the own
  // coder's end-of-block code without a final block, in the last or next-to-last
  // byte. A longer or shorter stream, damaged data or a wrong checksum give false.
  bool DEFLATE_checked(const unsigned char* in, unsigned inLength, unsigned char* out);
  // The same after a 2-byte zlib header, with the node pool emptied around it.
  unsigned DEFLATE_zlibBlock(const unsigned char* in, unsigned inLength, unsigned char* out, unsigned start);

  // Decoding trees.
  void LZ_Init_tree();
  void LZ_TreeAdd(_LZ_Node** root, int symbol, unsigned reversedCode, int length);
  _LZ_Node* NewNode();
  void LZ_Init(_LZ_Node** root);
  void LZ_Free_tree();
  void LZ_Init_Tab_Nodes();
  void LZ_Free_Tab_Nodes();
  int LZ_GetValue(_LZ_Node* root, unsigned bits);
  int LZ_GetValue_D(_LZ_Node* root, unsigned bits);

  // One symbol at a bit position of an input of inLength bytes (zeros past it).
  int decodeCODELENGTHS(const unsigned char* in, unsigned inLength, unsigned bitPos);
  int decodeLITTERAL_LENGTH(const unsigned char* in, unsigned inLength, unsigned bitPos);
  int decodeDISTANCE(const unsigned char* in, unsigned inLength, unsigned bitPos);

  // Canonical codes of each alphabet from its code lengths (decoder side).
  void ALPHABETCODELENGTHS_();
  void ALPHABETLITTERAL_();
  void ALPHABETDISTANCE_();
  void ALPHABETLITTERAL_fixed();
  void ALPHABETDISTANCE_fixed();

  // Encoder (the greedy matcher of older files; the record packers use LZPack of
  // lzpack.h). Returns a new zeroed buffer of 4 x n + 1024 bytes (release with
  // delete[]) holding the stream and sets packedBytes; null for inputs over 128 MB.
  unsigned char* LZ77_Huffman0(const unsigned char* s, unsigned n, int searchLimit, int window);
  unsigned char* LZ77_Huffman(const unsigned char* s, unsigned n);
  unsigned char* QuickLZ77_Huffman(const unsigned char* s, unsigned n);
  unsigned CodageHuffman(const int* tokens, int first, int count, unsigned char* out, unsigned bitPos, int finalBlock);
  void ALPHABETLITTERAL_encode();
  void ALPHABETDISTANCE_encode();
  void ALPHABETCODELENGTHS_encode();
  void ALPHABETLITTERAL_encode_fixed();
  void ALPHABETDISTANCE_encode_fixed();
  int CodeLength(int length);
  int CodeDistance(int distance);

  // Code-length search over records sorted by descending frequency.
  void recursCodelengths2(int c, int depth, int n, repetition* records);
  void PrepareCodeLengths();
  void RetiensCodeLengths(unsigned cost, int m);
  void StockeCodeLengths(int m);
  unsigned CalculeGAIN(int m, repetition* records);
  int nbrerepetitionsids(repetition* records, int i);
  int n_rdifferentzero(repetition* records, int i);

  unsigned char quick;
  _LZ_Node* nodePool;  // allocated on first use
  int poolUsed;
  _LZ_Node* literalRoot;
  _LZ_Node* distanceRoot;
  unsigned outputLimit;
  unsigned lastCodeBits;
  int matchDistance;
  int matchLength;
  LZ_Code literalCodes[LZ_LITERALS];
  LZ_Code distanceCodes[LZ_DISTANCES];
  LZ_Code codeLengthCodes[LZ_CODELENGTHS];

  int dynamicBlock;
  unsigned packedBytes;

  int depthCounts[LZ_DEPTHS];
  int bestDepthCounts[LZ_DEPTHS];
  unsigned bestCost;
  int maxCodeLength;  // 15, or 7 for the code-length alphabet
  repetition symbolWork[LZ_LITERALS];

 private:
  // Decoder internals.
  unsigned Decode(const unsigned char* in, unsigned inLength, unsigned char* out, unsigned start, bool checked,
                  bool* whole);
  void AllocateDecodeTables();
  void BuildFastTable(_LZ_Node* root, LZ_FastTable* table, int rootBits, bool distances);
  // Lookup tables of the current literal/length and distance codes; assign: give
  // the symbols their canonical codes first (the fixed codes come assigned).
  void BuildDecodeTables(bool assign);
  // Lookup table of the code-length code.
  void BuildCodeLengthTable();
  LZ_FastTable literalFast;   // entries allocated by the first decode
  LZ_FastTable distanceFast;
  // Code-length symbol and bits consumed (repeat bits included) by the next 7
  // bits; a pattern no code matches reads as symbol 18.
  LZ_FastEntry codeLengthFast[128];

  // Encoder internals.
  // Code-length search over the first count records of symbolWork; writes their lengths.
  void SearchLengths(int count, int maxLength);
  // One block of count checked tokens with their frequencies (CodageHuffman's work).
  unsigned WriteBlock(const int* tokens, int count, unsigned* litFreq, const unsigned* distFreq,
                      unsigned char* out, unsigned bitPos, int finalBlock);
  // Size of the output buffer while LZ77_Huffman0 runs; 0 when CodageHuffman is
  // called on its own (the caller's buffer must then hold the block).
  uint64_t encodeCapacity = 0;
  // Memo of the code-length search, allocated on first use.
  struct SearchMemo {
    uint32_t* cells = nullptr;
    uint32_t generation = 0;
    ~SearchMemo();
  };
  SearchMemo searchMemo;
  // The matcher's bitmap of seen three-byte sequences, kept between calls and
  // cleared after each; allocated on first use.
  struct SeenBits {
    unsigned char* bits = nullptr;
    ~SeenBits();
  };
  SeenBits seenBits;
};
