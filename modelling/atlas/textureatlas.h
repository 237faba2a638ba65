// The texture atlas packer: rectangles given only by their sizes are placed,
// largest first, into free rectangles of one atlas (nearest the top, then the
// left), each perhaps turned on its side. Callers copy the pixels and rewrite
// the mapping themselves. Calling order: createTexturePacker, setTextureCount
// n, addTexture n times, one packTextures, getTextureLocation per piece,
// releaseTexturePacker.
#pragma once

#include <stdint.h>

// Largest piece count and piece side the packer takes.
enum { PACKER_MAX_PIECES = 1 << 24, PACKER_MAX_SIDE = 1 << 30 };

struct PackerTexture {
  int mWidth = 0, mHeight = 0;  // 2 more each way while packing with a border
  int mX = 0, mY = 0;           // top-left corner once placed
  int mLongestEdge = 0;         // as added
  int64_t mArea = 0;            // as added
  unsigned mFlipped : 1;        // placed turned: its width runs down the atlas
  unsigned mPlaced : 1;
  PackerTexture() : mFlipped(0), mPlaced(0) {}
};

class TexturePacker {
 public:
  // Discards every piece and free rectangle and announces n pieces. False,
  // with nothing changed, for n < 0, n above PACKER_MAX_PIECES or when n
  // records cannot be allocated.
  virtual bool setTextureCount(int n) = 0;
  // Piece number mTextureIndex. False, with nothing changed, for a side below
  // 0 or above PACKER_MAX_SIDE or once the announced count has been added.
  virtual bool addTexture(int width, int height) = 0;
  // Packs every announced piece; width and height receive the atlas size. The
  // result is the area left empty, saturated to the int range. round128 rounds
  // the longest edge and the height up to multiples of 128; border keeps a one
  // pixel margin round every piece; mode 0 starts taller than wide, 1 wider,
  // 2 and 3 square. A piece that fits nowhere stays at (0, 0), upright, with
  // every piece after it. All longest edges 0 gives a 0 x 0 atlas.
  virtual int packTextures(int& width, int& height, bool round128, bool border, int mode) = 0;
  // Whether piece index was placed turned; x, y its corner and w, h the size it
  // takes in the atlas. An index outside the pieces gives false and zeros.
  virtual bool getTextureLocation(int index, int& x, int& y, int& w, int& h) = 0;
  // Adds a free rectangle ahead of all others. False for a negative size or
  // one reaching past the int range.
  virtual bool newFree(int x, int y, int width, int height) = 0;
};

TexturePacker* createTexturePacker();
// Null does nothing.
void releaseTexturePacker(TexturePacker* packer);

// Merge order over the free rectangles is list order (newest first): the first
// rectangle A that can merge with any other, then the first such B. Indexes
// over the rectangles' sizes and edges find them without scanning the list.
class MyTexturePacker final : public TexturePacker {
 public:
  int mTextureIndex = 0;
  int mTextureCount = 0;
  PackerTexture* mTextures = nullptr;
  int mMaxEdge = 0;
  int64_t mTotalArea = 0;  // saturated

  MyTexturePacker() = default;
  MyTexturePacker(const MyTexturePacker&) = delete;
  MyTexturePacker& operator=(const MyTexturePacker&) = delete;
  ~MyTexturePacker();

  bool setTextureCount(int n) override;
  bool addTexture(int width, int height) override;
  int packTextures(int& width, int& height, bool round128, bool border, int mode) override;
  bool getTextureLocation(int index, int& x, int& y, int& w, int& h) override;
  bool newFree(int x, int y, int width, int height) override;
  // Merges one pair of free rectangles; false when none merges.
  bool mergeNodes();
  // Number of free rectangles left.
  int FreeCount() const;

  struct Impl;

 private:
  Impl* mImpl = nullptr;
  bool mPacked = false;
  void FreeAll();
};
