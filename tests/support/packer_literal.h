// The atlas packer as its steps read: a linked list of free rectangles, newest
// first, scanned whole for every piece, and every pair compared for a merge
// after each placement. The reference the library's packer is compared with.
// It refuses what the library refuses (negative sizes and counts, pieces past
// the count) and sums areas in 64 bits.
#pragma once

#include <limits.h>
#include <math.h>
#include <stdint.h>

#include <vector>

namespace literal {

class PackerLiteral {
 public:
  struct Piece {
    int w = 0, h = 0, x = 0, y = 0, longest = 0;
    int64_t area = 0;
    bool flipped = false, placed = false;
  };
  struct Node {
    Node* next;
    int x, y, w, h;
  };

  std::vector<Piece> pieces;
  int index = 0;
  int maxEdge = 0;
  int64_t totalArea = 0;
  Node* freeList = nullptr;

  ~PackerLiteral() { FreeNodes(); }

  void FreeNodes() {
    while (freeList) {
      Node* n = freeList->next;
      delete freeList;
      freeList = n;
    }
  }

  bool setTextureCount(int n) {
    if (n < 0) return false;
    FreeNodes();
    pieces.assign(n, Piece());
    index = maxEdge = 0;
    totalArea = 0;
    return true;
  }

  bool addTexture(int w, int h) {
    if (w < 0 || h < 0 || index >= (int)pieces.size()) return false;
    Piece& p = pieces[index++];
    p = Piece();
    p.w = w, p.h = h, p.longest = w > h ? w : h, p.area = (int64_t)w * h;
    if (w > maxEdge) maxEdge = w;
    if (h > maxEdge) maxEdge = h;
    totalArea = p.area > INT64_MAX - totalArea ? INT64_MAX : totalArea + p.area;
    return true;
  }

  void newFree(int x, int y, int w, int h) { freeList = new Node{freeList, x, y, w, h}; }

  static int Clamp(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v; }
  static int64_t Round128(int64_t v) { return ((v > 0 ? v : 0) + 127) / 128 * 128; }

  bool mergeNodes() {
    for (Node* a = freeList; a; a = a->next)
      for (Node* b = freeList; b; b = b->next) {
        if (a == b) continue;
        const bool sides = a->x == b->x && a->w == b->w, rows = a->y == b->y && a->h == b->h;
        if (sides && (int64_t)a->y == (int64_t)b->y + b->h) {
          a->y = b->y, a->h += b->h;
        } else if (sides && (int64_t)a->y + a->h == b->y) {
          a->h += b->h;
        } else if (rows && (int64_t)a->x == (int64_t)b->x + b->w) {
          a->x = b->x, a->w += b->w;
        } else if (rows && (int64_t)a->x + a->w == b->x) {
          a->w += b->w;
        } else {
          continue;
        }
        Node** link = &freeList;
        while (*link != b) link = &(*link)->next;
        *link = b->next;
        delete b;
        return true;
      }
    return false;
  }

  int packTextures(int& width, int& height, bool round, bool border, int mode) {
    width = height = 0;
    const int n = (int)pieces.size();
    int64_t L = maxEdge;
    if (border) {
      for (Piece& p : pieces) p.w += 2, p.h += 2, p.longest += 2;
      L += 2;
    }
    if (round) L = Round128(L);
    const int64_t a = totalArea;
    if (L > 0) {
      int64_t s = 0;
      if (a > 0) {
        const float af = (float)a;
        const float r = 1.0f / sqrtf(af);
        s = (int64_t)(af * r * (3.0f - af * r * r) / 2.0f);
      }
      int64_t w = s, h = s;
      if (mode == 0) w = (s / L + 1) * L, h = (s / L + 2) * L;
      if (mode == 1) w = (s / L + 2) * L, h = (s / L + 1) * L;
      if (mode == 2 || mode == 3) w = h = (s / L + 1) * L;
      width = Clamp(w);
      newFree(0, 0, width, Clamp(h));
      for (int pass = 0; pass < n; ++pass) {
        Piece* p = nullptr;
        for (Piece& q : pieces) {
          if (q.placed) continue;
          if (!p || q.longest > p->longest || (q.longest == p->longest && q.area > p->area)) p = &q;
        }
        if (!freeList) continue;
        const int W = p->w, H = p->h;
        Node* best = nullptr;
        int kind = 0;  // 2 exact, 1 one side, 0 none
        for (Node* r = freeList; r; r = r->next) {
          if (!((r->w >= W && r->h >= H) || (r->w >= H && r->h >= W))) continue;
          const bool ex = (r->w == W && r->h == H) || (r->w == H && r->h == W);
          if (ex) {
            best = r, kind = 2;
            break;
          }
          if (!best || r->y < best->y || (r->y == best->y && r->x < best->x)) {
            best = r;
            kind = (r->w == W || r->h == H || r->h == W || r->w == H) ? 1 : 0;
          }
        }
        if (!best) continue;
        Node* r = best;
        p->x = r->x, p->y = r->y, p->placed = true;
        if (kind == 2) {
          p->flipped = !(r->w == W && r->h == H);
          Node** link = &freeList;
          while (*link != r) link = &(*link)->next;
          *link = r->next;
          delete r;
        } else if (kind == 1) {
          if (r->w == W) {
            r->y += H, r->h -= H;
          } else if (r->h == H) {
            r->x += W, r->w -= W;
          } else if (r->h == W) {
            p->flipped = true, r->x += H, r->w -= H;
          } else {
            p->flipped = true, r->y += W, r->h -= W;
          }
        } else {
          const int longest = W > H ? W : H;
          p->flipped = longest <= r->w ? H > W : W > H;
          const int S = p->flipped ? H : W, R = p->flipped ? W : H;
          newFree(r->x, r->y + R, r->w, r->h - R);
          r->x += S, r->w -= S, r->h = R;
        }
        while (mergeNodes()) {
        }
      }
    }
    if (border)
      for (Piece& p : pieces) p.w -= 2, p.h -= 2, p.longest -= 2, p.x += 1, p.y += 1;
    int64_t h = 0;
    for (const Piece& p : pieces) {
      const int64_t e = (int64_t)p.y + (p.flipped ? p.w : p.h);
      if (e > h) h = e;
    }
    if (round) h = Round128(h);
    height = Clamp(h);
    return Clamp((int64_t)width * height - a);
  }

  bool getTextureLocation(int i, int& x, int& y, int& w, int& h) const {
    x = y = w = h = 0;
    if (i < 0 || i >= (int)pieces.size()) return false;
    const Piece& p = pieces[i];
    x = p.x, y = p.y, w = p.flipped ? p.h : p.w, h = p.flipped ? p.w : p.h;
    return p.flipped;
  }
};

}  // namespace literal
