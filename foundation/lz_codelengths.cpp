// LZCOMPRESS code-length search: how many codes of each length to give to symbol
// records sorted by frequency, most frequent first, so that the coded size is least.
#include "foundation/lzcompress.h"

#include <string.h>  // Required for: memcpy(), memset()

namespace {

const int kExhaustiveDepth = 7;  // depths below this try every split of the free slots
const uint32_t kNoLeaf = 0xFFFFFFFFu;
// Memo of depth d (2..7): one row per placed + n / 2 (the sum stays the same across
// the splits of one state, so they read neighbouring cells) and 2^(d-1) + 1 cells
// per row, one per half slot count n / 2.
const int kMemoRows = LZ_LITERALS + 1 + 64;
const int kMemoOffset[kExhaustiveDepth + 2] = {0, 0, 0, 3, 8, 17, 34, 67, 132};
const int kMemoCells = kMemoRows * kMemoOffset[kExhaustiveDepth + 1];

struct DepthSearch {
  LZCOMPRESS* z;
  unsigned prefix[LZ_LITERALS + 1];  // prefix[i]: weights of records 0..i-1, modulo 2^32
  int end;                           // records in play
  int maxDepth;
  uint32_t* memo;  // pairs (generation, value)
  uint32_t generation;
};

inline unsigned Weights(const DepthSearch& s, int from, int to) { return s.prefix[to] - s.prefix[from]; }

// A leaf: keeps the distribution of depths 0..depth when it is strictly cheaper.
void Keep(DepthSearch& s, unsigned cost, int depth) {
  LZCOMPRESS* z = s.z;
  if (cost >= z->bestCost) return;
  z->bestCost = cost;
  memset(z->bestDepthCounts, 0, sizeof z->bestDepthCounts);
  memcpy(z->bestDepthCounts, z->depthCounts, (size_t)(depth + 1) * sizeof(int));
}

// The deterministic part from depth 7 on: half of the free slots at each depth.
// Returns the depth of the leaf, or -1 when the maximum depth is passed first;
// counts (when given) receives the depth counts and cost the running cost.
int Greedy(const DepthSearch& s, int c, int depth, int n, int placed, unsigned* cost, int* counts) {
  while (n < c) {
    int k = n / 2;
    if (counts) counts[depth] = k;
    *cost += (unsigned)depth * Weights(s, placed, placed + k);
    placed += k;
    c -= k;
    n = 2 * (n - k);
    if (depth >= s.maxDepth) return -1;
    depth++;
  }
  if (counts) counts[depth] = c;
  *cost += (unsigned)depth * Weights(s, placed, placed + c);
  return depth;
}

// Plain search in the visiting order, with running sums and a bound: used when
// costs may wrap or the start is not one the memo covers.
void Walk(DepthSearch& s, int c, int depth, int n, int placed, unsigned cost, bool prune) {
  if (depth > s.maxDepth) return;
  LZCOMPRESS* z = s.z;
  if (depth < kExhaustiveDepth) {
    if (n >= c) {
      z->depthCounts[depth] = c;
      Keep(s, cost + (unsigned)depth * Weights(s, placed, placed + c), depth);
      return;
    }
    if (n < 2) return;
    if (prune) {
      // Every completion puts the records left at this depth or deeper, and at most
      // n - 2 of them at this depth: none is cheaper than this bound.
      unsigned long long bound = (unsigned long long)cost +
                                 (unsigned long long)depth * Weights(s, placed, s.end) +
                                 Weights(s, placed + n - 2, s.end);
      if (bound >= z->bestCost) return;
    }
    for (int i = 0; i <= n - 2; i++) {
      z->depthCounts[depth] = i;
      Walk(s, c - i, depth + 1, 2 * (n - i), placed + i,
           cost + (unsigned)depth * Weights(s, placed, placed + i), prune);
    }
    return;
  }
  int leaf = Greedy(s, c, depth, n, placed, &cost, z->depthCounts);
  if (leaf >= 0) Keep(s, cost, leaf);
}

// Least cost from depth 7 on, where the greedy part takes half of the n (even,
// at most 128) free slots at each depth: h = n / 2 records per depth until the
// rest fits, J full depths. Memoized per (placed, n).
inline uint32_t* MemoCell(DepthSearch& s, int depth, int placed, int n) {
  int h = n / 2, width = kMemoOffset[depth + 1] - kMemoOffset[depth];
  return s.memo + 2 * (kMemoRows * kMemoOffset[depth] + (placed + h) * width + h);
}

inline uint32_t Tail(DepthSearch& s, int placed, int n) {
  int c = s.end - placed;
  if (n >= c) return (unsigned)kExhaustiveDepth * Weights(s, placed, s.end);
  uint32_t* cell = MemoCell(s, kExhaustiveDepth, placed, n);
  if (cell[0] == s.generation) return cell[1];
  // Each full depth pushes every record after it one depth further.
  int h = n / 2;
  uint32_t least = (unsigned)kExhaustiveDepth * Weights(s, placed, s.end);
  for (int j = 1, left = c - n; left > 0; j++, left -= h) {
    if (kExhaustiveDepth + j > s.maxDepth) {
      least = kNoLeaf;
      break;
    }
    least += Weights(s, placed + j * h, s.end);
  }
  cell[0] = s.generation;
  cell[1] = least;
  return least;
}

// Least cost of the records from index placed on, with n free slots at depth
// (below 7), over every completion the search visits; kNoLeaf when it visits none.
uint32_t Least(DepthSearch& s, int depth, int placed, int n) {
  if (depth > s.maxDepth) return kNoLeaf;
  int c = s.end - placed;
  if (n >= c) return (unsigned)depth * Weights(s, placed, s.end);
  if (n < 2) return kNoLeaf;
  uint32_t* cell = nullptr;
  if (depth >= 2 && (n & 1) == 0) {
    cell = MemoCell(s, depth, placed, n);
    if (cell[0] == s.generation) return cell[1];
  }
  uint32_t least = kNoLeaf;
  const unsigned base = s.prefix[placed];
  if (depth + 1 == kExhaustiveDepth && depth + 1 <= s.maxDepth) {
    for (int i = 0; i <= n - 2; i++) {
      uint32_t rest = Tail(s, placed + i, 2 * (n - i));
      if (rest == kNoLeaf) continue;
      uint32_t cost = (unsigned)depth * (s.prefix[placed + i] - base) + rest;
      if (cost < least) least = cost;
    }
  } else {
    for (int i = 0; i <= n - 2; i++) {
      uint32_t rest = Least(s, depth + 1, placed + i, 2 * (n - i));
      if (rest == kNoLeaf) continue;
      uint32_t cost = (unsigned)depth * (s.prefix[placed + i] - base) + rest;
      if (cost < least) least = cost;
    }
  }
  if (cell) {
    cell[0] = s.generation;
    cell[1] = least;
  }
  return least;
}

// Least cost of a state of the memoized search, at any depth up to 7.
uint32_t State(DepthSearch& s, int depth, int placed, int n) {
  if (depth > s.maxDepth) return kNoLeaf;
  if (depth == kExhaustiveDepth && (n & 1) == 0 && n <= 128) return Tail(s, placed, n);
  if (depth >= kExhaustiveDepth) {
    unsigned cost = 0;
    return Greedy(s, s.end - placed, depth, n, placed, &cost, nullptr) >= 0 ? cost : kNoLeaf;
  }
  return Least(s, depth, placed, n);
}

}  // namespace

LZCOMPRESS::SearchMemo::~SearchMemo() { delete[] cells; }

// The search visits depth distributions in a fixed order and keeps the first of
// least cost. The least cost of every state (depth, records placed, free slots) is
// found once through the memo; then one walk down takes, at each depth, the first
// split that still reaches that least cost, which is the leaf the visit keeps.
void LZCOMPRESS::recursCodelengths2(int c, int depth, int n, repetition* records) {
  if (records == nullptr || c < 0 || depth < 0 || depth >= LZ_DEPTHS || n < 0) return;
  // Records before the c left already hold the depths below this one.
  int placed = 0;
  for (int k = 0; k < depth; k++) {
    if (depthCounts[k] < 0) return;
    placed += depthCounts[k];
    if (placed > LZ_LITERALS) return;
  }
  if (c > LZ_LITERALS - placed) return;

  DepthSearch s;
  s.z = this;
  s.end = placed + c;
  s.maxDepth = maxCodeLength < LZ_DEPTHS - 1 ? maxCodeLength : LZ_DEPTHS - 1;
  s.prefix[0] = 0;
  unsigned long long total = 0;
  for (int i = 0; i < s.end; i++) {
    s.prefix[i + 1] = s.prefix[i] + records[i].weight;
    total += records[i].weight;
  }
  unsigned cost = 0;
  int r = 0;
  for (int k = 0; k < depth; k++) {
    cost += (unsigned)k * Weights(s, r, r + depthCounts[k]);
    r += depthCounts[k];
  }
  // Below this no cost wraps around 32 bits, so bounds and the memo are exact.
  bool exact = total * (unsigned long long)(s.maxDepth > 0 ? s.maxDepth : 1) < kNoLeaf;
  bool memoCovers = depth >= 1 && (depth >= kExhaustiveDepth || n <= (1 << depth));
  if (!exact || !memoCovers) {
    Walk(s, c, depth, n, placed, cost, exact);
    return;
  }

  if (searchMemo.cells == nullptr) searchMemo.cells = new uint32_t[2 * kMemoCells]();
  if (++searchMemo.generation == 0) {
    memset(searchMemo.cells, 0, 2 * kMemoCells * sizeof(uint32_t));
    searchMemo.generation = 1;
  }
  s.memo = searchMemo.cells;
  s.generation = searchMemo.generation;

  uint32_t least = State(s, depth, placed, n);
  if (least == kNoLeaf || cost + least >= bestCost) return;
  uint32_t rest = least;
  int leaf;
  for (;;) {
    if (depth >= kExhaustiveDepth) {
      unsigned tail = 0;
      leaf = Greedy(s, c, depth, n, placed, &tail, depthCounts);
      break;
    }
    if (n >= c) {
      depthCounts[depth] = c;
      leaf = depth;
      break;
    }
    int i = 0;
    for (; i <= n - 2; i++) {
      uint32_t next = State(s, depth + 1, placed + i, 2 * (n - i));
      if (next != kNoLeaf && (unsigned)depth * Weights(s, placed, placed + i) + next == rest) break;
    }
    depthCounts[depth] = i;
    rest -= (unsigned)depth * Weights(s, placed, placed + i);
    placed += i;
    c -= i;
    n = 2 * (n - i);
    depth++;
  }
  Keep(s, cost + least, leaf);
}

void LZCOMPRESS::PrepareCodeLengths() {
  memset(depthCounts, 0, sizeof depthCounts);
  memset(bestDepthCounts, 0, sizeof bestDepthCounts);
}

void LZCOMPRESS::RetiensCodeLengths(unsigned cost, int m) {
  if (m < 0) m = 0;
  if (m > LZ_DEPTHS) m = LZ_DEPTHS;
  memset(bestDepthCounts, 0, sizeof bestDepthCounts);
  memcpy(bestDepthCounts, depthCounts, (size_t)m * sizeof(int));
  bestCost = cost;
}

void LZCOMPRESS::StockeCodeLengths(int m) {
  if (m > LZ_DEPTHS) m = LZ_DEPTHS;
  int r = 0;
  for (int k = 0; k < m; k++)
    for (int j = 0; j < bestDepthCounts[k] && r < LZ_LITERALS; j++) symbolWork[r++].codeLength = (unsigned)k;
}

unsigned LZCOMPRESS::CalculeGAIN(int m, repetition* records) {
  if (records == nullptr) return 0;
  if (m > LZ_DEPTHS) m = LZ_DEPTHS;
  unsigned cost = 0;
  int r = 0;
  for (int k = 0; k < m; k++) {
    unsigned sum = 0;
    for (int j = 0; j < depthCounts[k]; j++) sum += records[r++].weight;
    cost += (unsigned)k * sum;
  }
  return cost;
}

int LZCOMPRESS::nbrerepetitionsids(repetition* records, int i) {
  if (records == nullptr || i < 0) return 0;
  int run = 1;
  while (i - run >= 0 && records[i - run].frequency == records[i].frequency) run++;
  return run;
}

int LZCOMPRESS::n_rdifferentzero(repetition* records, int i) {
  if (records == nullptr) return -1;
  while (i >= 0 && records[i].frequency == 0) i--;
  return i < 0 ? -1 : i;
}
