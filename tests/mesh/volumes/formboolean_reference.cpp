// The form booleans as first written (see formboolean_reference.h).
#include "formboolean_reference.h"

#include <math.h>    // Required for: fabsf()
#include <stdlib.h>  // Required for: malloc(), realloc(), free()

#include <unordered_map>
#include <utility>
#include <vector>

namespace formbool_ref {

CVector2* points = nullptr;
CVector2* points1 = nullptr;
CVector2* points2 = nullptr;
int32_t npoints = 0, npoints1 = 0, npoints2 = 0;
CList<CSegment2D0i> lseg, seg_in1, seg_in2;
int32_t BOOLEAN_ADD = 1;

namespace {

enum : int32_t {
  kFormBoolStartPoints = 10000,
  kFormBoolMaxPoints = 1 << 24,  // 128 MiB of points: past it a boolean gives nothing
};

int32_t formBoolCap = 0, formBoolCap1 = 0, formBoolCap2 = 0;

// Makes room for need points in a malloc'd array; false when need passes the limit.
bool FormBoolReserve(CVector2** arr, int32_t* cap, int64_t need) {
  if (need <= *cap && *arr) return true;
  if (need > kFormBoolMaxPoints) return false;
  int64_t c = *cap > 0 ? *cap : kFormBoolStartPoints;
  while (c < need) c *= 2;
  if (c > kFormBoolMaxPoints) c = kFormBoolMaxPoints;
  CVector2* p = (CVector2*)realloc(*arr, (size_t)c * sizeof(CVector2));
  if (!p) return false;
  *arr = p;
  *cap = (int32_t)c;
  return true;
}

int FormBoolUsed(const CForm* f) {
  if (!f || f->count <= 0) return 0;
  return f->count > FORM_MAX_POINTS ? FORM_MAX_POINTS : f->count;
}

CBSP2D0Node* FormBoolLeaf(unsigned char kind) { return new CBSP2D0Node{kind, 0, 0, 0, nullptr, nullptr}; }

void FormBoolAllocGlobals() {
  FormBoolReserve(&points, &formBoolCap, kFormBoolStartPoints);
  FormBoolReserve(&points1, &formBoolCap1, kFormBoolStartPoints);
  FormBoolReserve(&points2, &formBoolCap2, kFormBoolStartPoints);
}

// A list is the vector's entries from begin on: a level that sends every
// segment the same way passes the vector on without copying it.
struct FormBoolBuildWork {
  std::vector<CSegment2D0> list;
  size_t begin;
  CBSP2D0Node** slot;
  unsigned char emptyKind;  // the leaf an empty list makes
};

struct FormBoolApplyWork {
  CBSP2D0Node* node;
  std::vector<CSegment2D0i> list;
  size_t begin;
};

}  // namespace

CBSP2D0Node* CBSP2D0::BuildNode(CList<CSegment2D0>* list, float sign) {
  if (!list || list->Count() == 0) return nullptr;
  const float s = SMALLF3;
  CBSP2D0Node* top = nullptr;
  std::vector<FormBoolBuildWork> stack;
  stack.push_back(FormBoolBuildWork{{}, 0, &top, 0});
  for (CElement<CSegment2D0>* e = list->First; e; e = e->next) stack.back().list.push_back(e->data);

  while (!stack.empty()) {
    FormBoolBuildWork w = std::move(stack.back());
    stack.pop_back();
    if (w.list.size() <= w.begin) {
      *w.slot = FormBoolLeaf(w.emptyKind);
      continue;
    }
    const CVector2 a0 = w.list[w.begin].a, b0 = w.list[w.begin].b;
    CVector2 n{{(b0.y - a0.y) * sign}, {(a0.x - b0.x) * sign}};
    n.Normalise();
    CBSP2D0Node* node = new CBSP2D0Node{BSP2D_SPLIT, n.x, n.y, -(n.x * a0.x + n.y * a0.y), nullptr, nullptr};
    *w.slot = node;
    if (w.list.size() - w.begin == 1) {
      node->front = FormBoolLeaf(BSP2D_FRONT);
      node->back = FormBoolLeaf(BSP2D_BACK);
      continue;
    }
    bool allBack = true;
    for (size_t i = w.begin + 1; i < w.list.size(); ++i) {
      const CSegment2D0& g = w.list[i];
      const float da = node->a * g.a.x + node->b * g.a.y + node->d;
      const float db = node->a * g.b.x + node->b * g.b.y + node->d;
      allBack &= !(da > s) & !(db > s);
    }
    if (allBack) {
      node->front = FormBoolLeaf(BSP2D_FRONT);
      stack.push_back(FormBoolBuildWork{std::move(w.list), w.begin + 1, &node->back, BSP2D_BACK});
      continue;
    }
    // The back pieces are written over the list itself (never ahead of the
    // reading place: each segment gives at most one back piece).
    std::vector<CSegment2D0> fl;
    size_t nb = w.begin;
    for (size_t i = w.begin + 1; i < w.list.size(); ++i) {
      const CSegment2D0 g = w.list[i];
      const CVector2 a = g.a, b = g.b;
      const float da = node->a * a.x + node->b * a.y + node->d;
      const float db = node->a * b.x + node->b * b.y + node->d;
      int k = (da > s) + (db > s);
      if (k == 0) {
        w.list[nb++] = g;
        continue;
      }
      if (da < s && fabsf(da) < s) k += 1;
      bool whole;
      if (db >= s) whole = k >= 2;
      else whole = fabsf(db) < s || k >= 2;  // db below s, or not a number
      if (whole) {
        fl.push_back(g);
        continue;
      }
      const float t = da / (da - db);
      const CVector2 P = a + (b - a) * t;
      if (da >= s) {
        fl.push_back(CSegment2D0{a, P});
        w.list[nb++] = CSegment2D0{P, b};
      } else {
        w.list[nb++] = CSegment2D0{a, P};
        fl.push_back(CSegment2D0{P, b});
      }
    }
    w.list.resize(nb);
    stack.push_back(FormBoolBuildWork{std::move(w.list), w.begin, &node->back, BSP2D_BACK});
    stack.push_back(FormBoolBuildWork{std::move(fl), 0, &node->front, BSP2D_FRONT});
  }
  return top;
}

void CBSP2D0::Build(CForm* f, float sign) {
  FreeNode(root);
  root = nullptr;
  const int n = FormBoolUsed(f);
  CList<CSegment2D0> segs;
  for (int i = 0; i < n; ++i)
    segs.Add(CSegment2D0{f->points[i] + f->translation, f->points[(i + 1) % n] + f->translation});
  root = BuildNode(&segs, sign);
  segs.Free();
}

int CBSP2D0::Apply(CBSP2D0Node* node, CList<CSegment2D0i>* list) {
  if (!node || !list || list->Count() == 0) return 1;
  if (!points) return 0;
  for (CElement<CSegment2D0i>* e = list->First; e; e = e->next)
    if (e->data.a < 0 || e->data.a >= nPoints || e->data.b < 0 || e->data.b >= nPoints) return 0;
  std::vector<FormBoolApplyWork> stack;
  stack.push_back(FormBoolApplyWork{node, {}, 0});
  for (CElement<CSegment2D0i>* e = list->First; e; e = e->next) stack.back().list.push_back(e->data);

  while (!stack.empty()) {
    FormBoolApplyWork w = std::move(stack.back());
    stack.pop_back();
    CBSP2D0Node* nd = w.node;
    if (nd->kind == BSP2D_BACK) {
      for (size_t i = w.begin; i < w.list.size(); ++i) inside.Add(w.list[i]);
      continue;
    }
    if (nd->kind == BSP2D_FRONT) {
      for (size_t i = w.begin; i < w.list.size(); ++i) outside.Add(w.list[i]);
      continue;
    }
    int allSide = 3;  // bit 0: every segment behind, bit 1: every one in front
    for (size_t i = w.begin; i < w.list.size(); ++i) {
      const CVector2 A = points[w.list[i].a], B = points[w.list[i].b];
      const float da = nd->a * A.x + nd->b * A.y + nd->d;
      const float db = nd->a * B.x + nd->b * B.y + nd->d;
      const int k = (da > 0) + (db > 0);
      allSide &= (k == 0) | (k == 2) << 1;
    }
    if (allSide) {
      CBSP2D0Node* child = allSide & 1 ? nd->back : nd->front;
      if (child) stack.push_back(FormBoolApplyWork{child, std::move(w.list), w.begin});
      continue;
    }
    // Back pieces overwrite the list, as in BuildNode.
    std::vector<CSegment2D0i> fl;
    size_t nb = w.begin;
    for (size_t i = w.begin; i < w.list.size(); ++i) {
      const CSegment2D0i g = w.list[i];
      const CVector2 A = points[g.a], B = points[g.b];
      const float da = nd->a * A.x + nd->b * A.y + nd->d;
      const float db = nd->a * B.x + nd->b * B.y + nd->d;
      const int k = (da > 0) + (db > 0);
      if (k == 0) {
        w.list[nb++] = g;
      } else if (k == 2) {
        fl.push_back(g);
      } else {
        int32_t cap = nPointsMax;
        if (nPoints >= nPointsMax && !FormBoolReserve(&points, &cap, (int64_t)nPoints + 1)) return 0;
        nPointsMax = cap;
        const float t = da / (da - db);
        const int32_t m = nPoints++;
        points[m] = A + (B - A) * t;
        if (da >= 0) {
          fl.push_back(CSegment2D0i{g.a, m, 0});
          w.list[nb++] = CSegment2D0i{m, g.b, 0};
        } else {
          w.list[nb++] = CSegment2D0i{g.a, m, 0};
          fl.push_back(CSegment2D0i{m, g.b, 0});
        }
      }
    }
    w.list.resize(nb);
    std::vector<CSegment2D0i>& bl = w.list;
    // The front subtree is walked before the back one.
    if (bl.size() > w.begin && nd->back) stack.push_back(FormBoolApplyWork{nd->back, std::move(bl), w.begin});
    if (!fl.empty() && nd->front) stack.push_back(FormBoolApplyWork{nd->front, std::move(fl), 0});
  }
  return 1;
}

void CBSP2D0::FreeNode(CBSP2D0Node* node) {
  std::vector<CBSP2D0Node*> stack;
  if (node) stack.push_back(node);
  while (!stack.empty()) {
    CBSP2D0Node* nd = stack.back();
    stack.pop_back();
    if (nd->kind == BSP2D_SPLIT) {
      if (nd->back) stack.push_back(nd->back);
      if (nd->front) stack.push_back(nd->front);
    }
    delete nd;
  }
}

void CBSP2D0::Free() {
  FreeNode(root);
  root = nullptr;
  outside.Free();
  inside.Free();
}

int GetNext(int index, CList<CSegment2D0i>* list) {
  if (!list) return -1;
  for (CElement<CSegment2D0i>* e = list->First; e; e = e->next)
    if (e->data.a == index && !e->data.used) {
      e->data.used = 1;
      return e->data.b;
    }
  return -1;
}

namespace {

// Pushes src's closed chain (moved by its translation) through the tree of
// against; keeps the outside pieces, or the inside ones reversed, in out and
// the points with their splits in *dst. False when the points cannot grow.
bool FormBoolOneOnOther(CForm* against, CForm* src, bool keepInside, CList<CSegment2D0i>* out, CVector2** dst,
                        int32_t* dstCap, int32_t* dstCount) {
  const int n = FormBoolUsed(src);
  CBSP2D0 bsp;
  int32_t cap = 0;
  if (!FormBoolReserve(&bsp.points, &cap, n > kFormBoolStartPoints ? n : kFormBoolStartPoints)) return false;
  bsp.nPointsMax = cap;
  for (int i = 0; i < n; ++i) bsp.points[i] = src->points[i] + src->translation;
  bsp.nPoints = n;
  lseg.Free();
  for (int i = 0; i < n; ++i) lseg.Add(CSegment2D0i{i, (i + 1) % n, 0});
  bsp.Build(against, 1.0f);
  bool ok = bsp.Apply(bsp.root, &lseg) != 0;
  if (ok) {
    if (!keepInside) {
      for (CElement<CSegment2D0i>* e = bsp.outside.First; e; e = e->next)
        out->Add(CSegment2D0i{e->data.a, e->data.b, 0});
    } else {
      for (CElement<CSegment2D0i>* e = bsp.inside.First; e; e = e->next)
        out->Add(CSegment2D0i{e->data.b, e->data.a, 0});
    }
    ok = FormBoolReserve(dst, dstCap, bsp.nPoints);
    if (ok) {
      for (int32_t i = 0; i < bsp.nPoints; ++i) (*dst)[i] = bsp.points[i];
      *dstCount = bsp.nPoints;
    }
  }
  if (!ok) {
    out->Free();
    *dstCount = 0;
  }
  lseg.Free();
  bsp.Free();
  free(bsp.points);
  bsp.points = nullptr;
  return ok;
}

// Per-start-index queues over lseg: the first unused segment in list order.
struct FormBoolChain {
  std::vector<int32_t> head;   // per start index, the next place in order
  std::vector<int32_t> begin;  // per start index, its range in order
  std::vector<int32_t> order;  // segment places grouped by start index, list order kept
  std::vector<int32_t> ends;
  std::vector<CElement<CSegment2D0i>*> elems;

  void Init(CList<CSegment2D0i>* list, int32_t nIndices) {
    begin.assign((size_t)nIndices + 1, 0);
    for (CElement<CSegment2D0i>* e = list->First; e; e = e->next) {
      elems.push_back(e);
      begin[(size_t)e->data.a + 1] += 1;
    }
    for (int32_t i = 0; i < nIndices; ++i) begin[(size_t)i + 1] += begin[i];
    head.assign(begin.begin(), begin.end() - 1);
    order.assign(elems.size(), 0);
    std::vector<int32_t> fill(head);
    for (size_t k = 0; k < elems.size(); ++k) order[(size_t)fill[(size_t)elems[k]->data.a]++] = (int32_t)k;
    // Segments already used are skipped at once.
    for (int32_t i = 0; i < nIndices; ++i) Skip(i);
  }
  void Skip(int32_t i) {
    while (head[i] < begin[(size_t)i + 1] && elems[(size_t)order[(size_t)head[i]]]->data.used) ++head[i];
  }
  int Next(int32_t index) {
    if (index < 0 || index >= (int32_t)head.size()) return -1;
    Skip(index);
    if (head[index] >= begin[(size_t)index + 1]) return -1;
    CElement<CSegment2D0i>* e = elems[(size_t)order[(size_t)head[index]++]];
    e->data.used = 1;
    return e->data.b;
  }
};

// Finds the last point of an array closer than a tolerance to a query, as a
// walk down the whole array would, through cells twice the tolerance wide.
struct FormBoolMergeGrid {
  struct Cell {
    int64_t x, y;
    bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
  };
  struct CellHash {
    size_t operator()(const Cell& c) const {
      return (size_t)((uint64_t)c.x * 0x9E3779B97F4A7C15ull ^ ((uint64_t)c.y + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full);
    }
  };
  std::unordered_map<Cell, std::vector<int32_t>, CellHash> cells;
  double size = 0;

  static int64_t Coord(double v) {
    const double lim = 4.0e18;
    if (!(v > -lim)) return INT64_MIN / 2;
    if (!(v < lim)) return INT64_MAX / 2;
    return (int64_t)floor(v);
  }
  Cell Of(const CVector2& p) const { return Cell{Coord(p.x / size), Coord(p.y / size)}; }

  void Init(const CVector2* pts, int32_t n, float tol) {
    if (!(tol > 0)) return;  // nothing is ever close
    size = 2.0 * (double)tol;
    for (int32_t k = 0; k < n; ++k)
      if (isfinite(pts[k].x) && isfinite(pts[k].y)) cells[Of(pts[k])].push_back(k);
  }
  int32_t LastClose(const CVector2* pts, const CVector2& q, float tol) const {
    if (cells.empty() || !isfinite(q.x) || !isfinite(q.y)) return -1;
    const Cell c = Of(q);
    int32_t best = -1;
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy) {
        auto it = cells.find(Cell{c.x + dx, c.y + dy});
        if (it == cells.end()) continue;
        for (auto k = it->second.rbegin(); k != it->second.rend() && *k > best; ++k)
          if ((pts[*k] - q).Norme() < tol) {
            best = *k;
            break;
          }
      }
    return best;
  }
};

}  // namespace

void Boolean1on2(CForm* a, CForm* b) {
  FormBoolAllocGlobals();
  FormBoolOneOnOther(a, b, BOOLEAN_ADD == 0, &seg_in2, &points2, &formBoolCap2, &npoints2);
}

void Boolean2on1(CForm* a, CForm* b) {
  FormBoolAllocGlobals();
  FormBoolOneOnOther(b, a, false, &seg_in1, &points1, &formBoolCap1, &npoints1);
}

void Boolean(CForm* a, CForm* b) {
  FormBoolAllocGlobals();
  seg_in1.Free();
  seg_in2.Free();
  lseg.Free();
  npoints = npoints1 = npoints2 = 0;
  formbool_ref::Boolean1on2(a, b);
  formbool_ref::Boolean2on1(a, b);

  // Merge points2 into points1: the last close point of points1, else a new one.
  const float small = SMALLF;
  std::vector<int32_t> map((size_t)npoints2);
  bool ok = FormBoolReserve(&points, &formBoolCap, (int64_t)npoints1 + npoints2);
  if (ok) {
    for (int32_t i = 0; i < npoints1; ++i) points[i] = points1[i];
    npoints = npoints1;
    FormBoolMergeGrid grid;
    grid.Init(points1, npoints1, small);
    for (int32_t j = 0; j < npoints2; ++j) {
      int32_t found = grid.LastClose(points1, points2[j], small);
      if (found < 0) {
        found = npoints++;
        points[found] = points2[j];
      }
      map[(size_t)j] = found;
    }
    for (CElement<CSegment2D0i>* e = seg_in2.First; e; e = e->next) {
      e->data.a = map[(size_t)e->data.a];
      e->data.b = map[(size_t)e->data.b];
    }
    for (CElement<CSegment2D0i>* e = seg_in1.First; e; e = e->next) lseg.Add(e->data);
    for (CElement<CSegment2D0i>* e = seg_in2.First; e; e = e->next) lseg.Add(e->data);
  }

  int c = 0;
  if (ok && lseg.First) {
    FormBoolChain chain;
    chain.Init(&lseg, npoints);
    const int32_t s = lseg.First->data.a;
    Result.points[c++] = points[s];
    int32_t next = chain.Next(s);
    while (next != -1 && next != s && c < FORM_MAX_POINTS) {
      Result.points[c++] = points[next];
      next = chain.Next(next);
    }
  }
  Result.count = c;
  Optimize(&Result);
  Result.translation = CVector2{{0}, {0}};
  for (int i = 0; i < Result.count; ++i) Result.lengths[i] = 1.0f;
  lseg.Free();
}

void Optimize(CForm* f) {
  CVector2* points = f->points;
  int n = f->count <= 0 ? 0 : f->count > FORM_MAX_POINTS ? FORM_MAX_POINTS : f->count;
  if (n < 2) return;
  const float s = SMALLF3;
  int i = 0;
  while (i < n && n >= 2) {
    const CVector2 prev = points[(i + n - 1) % n], cur = points[i], next = points[(i + 1) % n];
    CVector2 d1 = cur - prev, d2 = next - cur;
    bool remove = d2.Norme() < s;
    if (!remove) {
      d1.Normalise();
      d2.Normalise();
      remove = f_abs(d1.x * d2.x + d1.y * d2.y) > 1.0f - s;
    }
    if (remove) {
      for (int k = i; k + 1 < n; ++k) points[k] = points[k + 1];
      --n;
    } else {
      ++i;
    }
  }
  f->count = n;
}

}  // namespace formbool_ref
