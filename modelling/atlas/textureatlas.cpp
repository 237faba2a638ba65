// The texture atlas packer. Free rectangles live in a node pool numbered in
// creation order; since a new rectangle always goes ahead of the others, list
// order is the reverse of that number. A treap ordered by (top, left, list
// order) finds the first rectangle a piece fits in, hash chains over sizes and
// edges find exact fits and merge partners, and only rectangles changed since
// the last merge pass (the pending set) are searched for partners.
#include "modelling/atlas/textureatlas.h"

#include <limits.h>
#include <math.h>  // Required for: sqrtf

#include <algorithm>
#include <new>
#include <vector>

namespace textureatlas_impl {

struct FreeRect {
  int x, y, w, h;
  bool alive;
};

// The five keyed chains: size, then the four edges as (span start, span
// length, edge position).
enum { kBySize, kByTop, kByBottom, kByLeft, kByRight, kIndexCount };

struct Key3 {
  int64_t a, b, c;
  bool operator==(const Key3& o) const { return a == o.a && b == o.b && c == o.c; }
};

inline Key3 KeyOf(const FreeRect& r, int index) {
  switch (index) {
    case kBySize:
      return {r.w, r.h, 0};
    case kByTop:
      return {r.x, r.w, r.y};
    case kByBottom:
      return {r.x, r.w, (int64_t)r.y + r.h};
    case kByLeft:
      return {r.y, r.h, r.x};
    default:
      return {r.y, r.h, (int64_t)r.x + r.w};
  }
}

inline uint64_t HashKey(const Key3& k, int index) {
  uint64_t h = (uint64_t)k.a * 0x9E3779B97F4A7C15ull;
  h ^= (uint64_t)k.b + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
  h ^= (uint64_t)k.c * 0xC2B2AE3D27D4EB4Full + (uint64_t)index;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

}  // namespace textureatlas_impl

using namespace textureatlas_impl;

struct MyTexturePacker::Impl {
  std::vector<FreeRect> rects;
  int alive = 0;
  // Hash chains, one set per index; a node is in one chain of each index
  // while alive.
  std::vector<int> head[kIndexCount];
  std::vector<int> next[kIndexCount], prev[kIndexCount];
  uint64_t mask = 0;
  // Treap over the live rectangles.
  std::vector<int> lc, rc, aggMin, aggMax;
  std::vector<uint32_t> pri;
  int root = -1;
  uint32_t seed = 0x2545F491u;
  // Rectangles that may have a merge partner.
  std::vector<int> pending;
  std::vector<char> isPending;

  void Clear() {
    rects.clear();
    alive = 0;
    for (int i = 0; i < kIndexCount; ++i) head[i].clear(), next[i].clear(), prev[i].clear();
    mask = 0;
    lc.clear(), rc.clear(), aggMin.clear(), aggMax.clear(), pri.clear();
    root = -1;
    pending.clear(), isPending.clear();
  }

  bool Reserve(size_t n) {
    try {
      rects.reserve(n);
      for (int i = 0; i < kIndexCount; ++i) next[i].reserve(n), prev[i].reserve(n);
      lc.reserve(n), rc.reserve(n), aggMin.reserve(n), aggMax.reserve(n), pri.reserve(n);
      isPending.reserve(n);
      size_t buckets = 16;
      while (buckets < 2 * n) buckets *= 2;
      if (buckets - 1 > mask) Rehash(buckets);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  void Rehash(size_t buckets) {
    mask = buckets - 1;
    for (int i = 0; i < kIndexCount; ++i) head[i].assign(buckets, -1);
    for (int n = 0; n < (int)rects.size(); ++n)
      if (rects[n].alive)
        for (int i = 0; i < kIndexCount; ++i) ChainInsert(n, i);
  }

  void ChainInsert(int n, int i) {
    const size_t b = HashKey(KeyOf(rects[n], i), i) & mask;
    prev[i][n] = -1;
    next[i][n] = head[i][b];
    if (head[i][b] >= 0) prev[i][head[i][b]] = n;
    head[i][b] = n;
  }

  void ChainErase(int n, int i) {
    if (prev[i][n] >= 0) {
      next[i][prev[i][n]] = next[i][n];
    } else {
      const size_t b = HashKey(KeyOf(rects[n], i), i) & mask;
      head[i][b] = next[i][n];
    }
    if (next[i][n] >= 0) prev[i][next[i][n]] = prev[i][n];
  }

  // Treap order: top, then left, then list order (newer first).
  bool Before(int a, int b) const {
    const FreeRect &p = rects[a], &q = rects[b];
    if (p.y != q.y) return p.y < q.y;
    if (p.x != q.x) return p.x < q.x;
    return a > b;
  }

  void Pull(int t) {
    const FreeRect& r = rects[t];
    int mn = std::min(r.w, r.h), mx = std::max(r.w, r.h);
    if (lc[t] >= 0) mn = std::max(mn, aggMin[lc[t]]), mx = std::max(mx, aggMax[lc[t]]);
    if (rc[t] >= 0) mn = std::max(mn, aggMin[rc[t]]), mx = std::max(mx, aggMax[rc[t]]);
    aggMin[t] = mn, aggMax[t] = mx;
  }

  int TreapInsert(int t, int n) {
    if (t < 0) return n;
    if (pri[n] > pri[t]) {
      Split(t, n, lc[n], rc[n]);
      Pull(n);
      return n;
    }
    if (Before(n, t))
      lc[t] = TreapInsert(lc[t], n);
    else
      rc[t] = TreapInsert(rc[t], n);
    Pull(t);
    return t;
  }

  // l takes the nodes before n, r the others.
  void Split(int t, int n, int& l, int& r) {
    if (t < 0) {
      l = r = -1;
      return;
    }
    if (Before(t, n)) {
      Split(rc[t], n, rc[t], r);
      l = t;
    } else {
      Split(lc[t], n, l, lc[t]);
      r = t;
    }
    Pull(t);
  }

  int Join(int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    if (pri[a] > pri[b]) {
      rc[a] = Join(rc[a], b);
      Pull(a);
      return a;
    }
    lc[b] = Join(a, lc[b]);
    Pull(b);
    return b;
  }

  int TreapErase(int t, int n) {
    if (t == n) return Join(lc[t], rc[t]);
    if (Before(n, t))
      lc[t] = TreapErase(lc[t], n);
    else
      rc[t] = TreapErase(rc[t], n);
    Pull(t);
    return t;
  }

  // The first rectangle in treap order whose shorter side is at least lo and
  // longer side at least hi, or -1.
  int FirstFit(int t, int lo, int hi) const {
    if (t < 0 || aggMin[t] < lo || aggMax[t] < hi) return -1;
    const int l = FirstFit(lc[t], lo, hi);
    if (l >= 0) return l;
    const FreeRect& r = rects[t];
    if (std::min(r.w, r.h) >= lo && std::max(r.w, r.h) >= hi) return t;
    return FirstFit(rc[t], lo, hi);
  }

  void Attach(int n) {
    for (int i = 0; i < kIndexCount; ++i) ChainInsert(n, i);
    lc[n] = rc[n] = -1;
    Pull(n);
    root = TreapInsert(root, n);
  }

  void Detach(int n) {
    for (int i = 0; i < kIndexCount; ++i) ChainErase(n, i);
    root = TreapErase(root, n);
  }

  void MarkPending(int n) {
    if (!isPending[n]) isPending[n] = 1, pending.push_back(n);
  }

  int Add(int x, int y, int w, int h) {
    const int n = (int)rects.size();
    if ((size_t)n + 1 > (mask + 1) / 2 && !Reserve(2 * (size_t)n + 2)) return -1;
    try {
      rects.push_back({x, y, w, h, true});
      for (int i = 0; i < kIndexCount; ++i) next[i].push_back(-1), prev[i].push_back(-1);
      lc.push_back(-1), rc.push_back(-1), aggMin.push_back(0), aggMax.push_back(0);
      seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
      pri.push_back(seed);
      isPending.push_back(0);
    } catch (const std::bad_alloc&) {
      rects.resize(n);
      return -1;
    }
    ++alive;
    Attach(n);
    MarkPending(n);
    return n;
  }

  void Remove(int n) {
    Detach(n);
    rects[n].alive = false;
    --alive;
  }

  // Newest rectangle with this size, or -1.
  int SizeMatch(int w, int h) const {
    const Key3 k{w, h, 0};
    int best = -1;
    for (int n = head[kBySize][HashKey(k, kBySize) & mask]; n >= 0; n = next[kBySize][n])
      if (n > best && KeyOf(rects[n], kBySize) == k) best = n;
    return best;
  }

  int NewestIn(int index, const Key3& k, int self, int best) const {
    for (int n = head[index][HashKey(k, index) & mask]; n >= 0; n = next[index][n])
      if (n != self && n > best && KeyOf(rects[n], index) == k) best = n;
    return best;
  }

  // The newest rectangle that a merges with, or -1.
  int NewestPartner(int a) const {
    const FreeRect& r = rects[a];
    int best = -1;
    best = NewestIn(kByBottom, {r.x, r.w, r.y}, a, best);               // directly above
    best = NewestIn(kByTop, {r.x, r.w, (int64_t)r.y + r.h}, a, best);   // directly below
    best = NewestIn(kByRight, {r.y, r.h, r.x}, a, best);                // directly left
    best = NewestIn(kByLeft, {r.y, r.h, (int64_t)r.x + r.w}, a, best);  // directly right
    return best;
  }

  // Merges b into a by the first rule that holds.
  void Merge(int a, int b) {
    FreeRect p = rects[a];
    const FreeRect& q = rects[b];
    const bool sameSides = p.x == q.x && p.w == q.w;
    const bool sameRows = p.y == q.y && p.h == q.h;
    if (sameSides && (int64_t)p.y == (int64_t)q.y + q.h) {
      p.y = q.y, p.h += q.h;
    } else if (sameSides && (int64_t)p.y + p.h == q.y) {
      p.h += q.h;
    } else if (sameRows && (int64_t)p.x == (int64_t)q.x + q.w) {
      p.x = q.x, p.w += q.w;
    } else {
      p.w += q.w;
    }
    Remove(b);
    Detach(a);
    rects[a] = p;
    Attach(a);
    MarkPending(a);
  }

  // One merge in list order; false when no pair merges.
  bool MergeOne() {
    int first = -1;
    size_t keep = 0;
    for (size_t i = 0; i < pending.size(); ++i) {
      const int d = pending[i];
      const int p = rects[d].alive ? NewestPartner(d) : -1;
      if (p < 0) {
        isPending[d] = 0;
        continue;
      }
      pending[keep++] = d;
      first = std::max(first, std::max(d, p));
    }
    pending.resize(keep);
    if (first < 0) return false;
    Merge(first, NewestPartner(first));
    return true;
  }

  void Reshape(int n, int x, int y, int w, int h) {
    Detach(n);
    rects[n] = {x, y, w, h, true};
    Attach(n);
    MarkPending(n);
  }
};

namespace textureatlas_impl {

int SaturateInt(int64_t v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return (int)v;
}

int64_t RoundUp128(int64_t v) { return (std::max<int64_t>(v, 0) + 127) / 128 * 128; }

// Order in which pieces are taken: longest edge, then area, then index.
struct PieceOrder {
  const PackerTexture* t;
  bool operator()(int a, int b) const {
    if (t[a].mLongestEdge != t[b].mLongestEdge) return t[a].mLongestEdge > t[b].mLongestEdge;
    if (t[a].mArea != t[b].mArea) return t[a].mArea > t[b].mArea;
    return a < b;
  }
};

}  // namespace textureatlas_impl

MyTexturePacker::~MyTexturePacker() { FreeAll(); }

void MyTexturePacker::FreeAll() {
  delete[] mTextures;
  mTextures = nullptr;
  delete mImpl;
  mImpl = nullptr;
}

int MyTexturePacker::FreeCount() const { return mImpl ? mImpl->alive : 0; }

bool MyTexturePacker::setTextureCount(int n) {
  if (n < 0 || n > PACKER_MAX_PIECES) return false;
  PackerTexture* t = new (std::nothrow) PackerTexture[n > 0 ? n : 1];
  if (!t) return false;
  FreeAll();
  mTextures = t;
  mTextureCount = n;
  mTextureIndex = 0;
  mMaxEdge = 0;
  mTotalArea = 0;
  mPacked = false;
  return true;
}

bool MyTexturePacker::addTexture(int width, int height) {
  if (width < 0 || height < 0 || width > PACKER_MAX_SIDE || height > PACKER_MAX_SIDE ||
      mTextureIndex >= mTextureCount || !mTextures)
    return false;
  PackerTexture& t = mTextures[mTextureIndex++];
  t = PackerTexture();
  t.mWidth = width, t.mHeight = height;
  t.mLongestEdge = std::max(width, height);
  t.mArea = (int64_t)width * height;
  mMaxEdge = std::max(mMaxEdge, t.mLongestEdge);
  mTotalArea = t.mArea > INT64_MAX - mTotalArea ? INT64_MAX : mTotalArea + t.mArea;
  return true;
}

bool MyTexturePacker::newFree(int x, int y, int width, int height) {
  if (width < 0 || height < 0 || (int64_t)x + width > INT_MAX || (int64_t)y + height > INT_MAX) return false;
  if (!mImpl) mImpl = new (std::nothrow) Impl;
  if (!mImpl) return false;
  return mImpl->Add(x, y, width, height) >= 0;
}

bool MyTexturePacker::mergeNodes() {
  if (!mImpl) return false;
  Impl& m = *mImpl;
  // Any pair at all: every live rectangle is a candidate.
  for (int n = 0; n < (int)m.rects.size(); ++n)
    if (m.rects[n].alive) m.MarkPending(n);
  return m.MergeOne();
}

int MyTexturePacker::packTextures(int& width, int& height, bool round128, bool border, int mode) {
  width = height = 0;
  if (!mTextures) return 0;
  if (mPacked) {
    // Packed again: from the start, the same answer.
    for (int i = 0; i < mTextureCount; ++i)
      mTextures[i].mX = mTextures[i].mY = 0, mTextures[i].mFlipped = 0, mTextures[i].mPlaced = 0;
    if (mImpl) mImpl->Clear();
  }
  mPacked = true;
  if (!mImpl) mImpl = new (std::nothrow) Impl;
  if (!mImpl) return 0;
  Impl& m = *mImpl;
  const int n = mTextureCount;
  const int grow = border ? 2 : 0;
  int64_t L = (int64_t)mMaxEdge + grow;
  if (round128) L = RoundUp128(L);
  const int64_t a = mTotalArea;
  const int64_t area0 = a;
  int startW = 0, startH = 0;
  if (L > 0) {
    int64_t s = 0;
    if (a > 0) {
      const float af = (float)a;
      const float r = 1.0f / sqrtf(af);
      s = (int64_t)(af * r * (3.0f - af * r * r) / 2.0f);
    }
    int64_t w, h;
    switch (mode) {
      case 0:
        w = (s / L + 1) * L, h = (s / L + 2) * L;
        break;
      case 1:
        w = (s / L + 2) * L, h = (s / L + 1) * L;
        break;
      case 2:
      case 3:
        w = h = (s / L + 1) * L;
        break;
      default:
        w = h = s;
    }
    startW = SaturateInt(w), startH = SaturateInt(h);
  }
  width = startW;
  std::vector<int> order;
  try {
    order.resize(n);
  } catch (const std::bad_alloc&) {
    return SaturateInt(-area0);
  }
  if (L > 0) {
    for (int i = 0; i < n; ++i) mTextures[i].mWidth += grow, mTextures[i].mHeight += grow;
    for (int i = 0; i < n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), PieceOrder{mTextures});
    m.Reserve((size_t)n + 2 + m.rects.size());
    newFree(0, 0, startW, startH);
    for (int k = 0; k < n; ++k) {
      PackerTexture& t = mTextures[order[k]];
      if (m.alive == 0) break;
      const int W = t.mWidth, H = t.mHeight;
      int c = std::max(m.SizeMatch(W, H), m.SizeMatch(H, W));
      const bool exact = c >= 0;
      if (!exact) c = m.FirstFit(m.root, std::min(W, H), std::max(W, H));
      // The first piece that fits nowhere is taken again by every later pass.
      if (c < 0) break;
      const FreeRect r = m.rects[c];
      t.mX = r.x, t.mY = r.y, t.mPlaced = 1;
      if (exact) {
        t.mFlipped = !(r.w == W && r.h == H);
        m.Remove(c);
      } else if (r.w == W) {
        m.Reshape(c, r.x, r.y + H, r.w, r.h - H);
      } else if (r.h == H) {
        m.Reshape(c, r.x + W, r.y, r.w - W, r.h);
      } else if (r.h == W) {
        t.mFlipped = 1;
        m.Reshape(c, r.x + H, r.y, r.w - H, r.h);
      } else if (r.w == H) {
        t.mFlipped = 1;
        m.Reshape(c, r.x, r.y + W, r.w, r.h - W);
      } else {
        const int longest = std::max(W, H);
        t.mFlipped = longest <= r.w ? H > W : W > H;
        const int S = t.mFlipped ? H : W, R = t.mFlipped ? W : H;
        newFree(r.x, r.y + R, r.w, r.h - R);
        m.Reshape(c, r.x + S, r.y, r.w - S, R);
      }
      while (m.MergeOne()) {
      }
    }
    for (int i = 0; i < n; ++i) {
      PackerTexture& t = mTextures[i];
      t.mWidth -= grow, t.mHeight -= grow;
      if (border) t.mX += 1, t.mY += 1;
    }
  }
  int64_t h = 0;
  for (int i = 0; i < n; ++i) {
    const PackerTexture& t = mTextures[i];
    h = std::max(h, (int64_t)t.mY + (t.mFlipped ? t.mWidth : t.mHeight));
  }
  if (round128) h = RoundUp128(h);
  height = SaturateInt(h);
  return SaturateInt((int64_t)width * height - area0);
}

bool MyTexturePacker::getTextureLocation(int index, int& x, int& y, int& w, int& h) {
  x = y = w = h = 0;
  if (index < 0 || index >= mTextureCount || !mTextures) return false;
  const PackerTexture& t = mTextures[index];
  x = t.mX, y = t.mY;
  w = t.mFlipped ? t.mHeight : t.mWidth;
  h = t.mFlipped ? t.mWidth : t.mHeight;
  return t.mFlipped;
}

TexturePacker* createTexturePacker() { return new (std::nothrow) MyTexturePacker; }

void releaseTexturePacker(TexturePacker* packer) { delete static_cast<MyTexturePacker*>(packer); }
