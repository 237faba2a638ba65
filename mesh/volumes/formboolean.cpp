// Union and subtraction of two closed forms through 2D partition trees of
// their segments. Tree building and pushing run on explicit stacks, so that
// deep trees (a convex outline makes a chain) need no deep call stack.
#include "mesh/volumes/formboolean.h"

#include <math.h>    // Required for: fabsf()
#include <stdlib.h>  // Required for: malloc(), realloc(), free()

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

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
  kFormBoolKeptPoints = 1 << 17,  // past it a push's working arrays are not kept for the next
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
  int hull = -1;            // hull of the list's points from some earlier begin on; -1 none, -2 none to be made
  int behindRun = 0;        // levels in a row that sent the whole rest of this list back
};

using FormBoolPoint = std::pair<float, float>;  // compared and turned as doubles (exactly)

// Sorts p as std::stable_sort would, merging its ascending runs (a descending
// run is turned round first): an outline in order is a few such runs.
void FormBoolSortRuns(std::vector<FormBoolPoint>* p, std::vector<FormBoolPoint>* tmp, std::vector<size_t>* runs) {
  const size_t n = p->size();
  FormBoolPoint* v = p->data();
  runs->clear();
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    if (j < n && v[j] < v[j - 1]) {
      while (j < n && v[j] < v[j - 1]) ++j;
      std::reverse(v + i, v + j);  // strictly descending: no equal points change places
    } else {
      while (j < n && !(v[j] < v[j - 1])) ++j;
    }
    runs->push_back(i);
    i = j;
  }
  runs->push_back(n);
  tmp->resize(n);
  while (runs->size() > 2) {
    const FormBoolPoint* from = p->data();
    FormBoolPoint* to = tmp->data();
    size_t kept = 0;
    size_t r = 0;
    for (; r + 2 < runs->size(); r += 2) {
      std::merge(from + (*runs)[r], from + (*runs)[r + 1], from + (*runs)[r + 1], from + (*runs)[r + 2],
                 to + (*runs)[r]);
      (*runs)[kept++] = (*runs)[r];
    }
    if (r + 1 < runs->size()) {  // an odd run left over
      std::copy(from + (*runs)[r], from + (*runs)[r + 1], to + (*runs)[r]);
      (*runs)[kept++] = (*runs)[r];
    }
    (*runs)[kept++] = n;
    runs->resize(kept);
    p->swap(*tmp);
  }
}

// Working arrays of FormBoolHull::Make, kept from one hull to the next.
struct FormBoolHullScratch {
  std::vector<FormBoolPoint> p, tmp, h;
  std::vector<size_t> runs;
};

// Convex hull (anticlockwise, no three points in a line) of points, with the
// vertex found by the last support query: the splitters of a convex outline
// turn steadily, so each query starts next to the answer of the one before.
struct FormBoolHull {
  std::vector<double> x, y;
  double maxX = 0, maxY = 0;  // largest coordinate sizes
  size_t at = 0;

  // False when a point is not finite.
  bool Make(const std::vector<CSegment2D0>& list, size_t begin, FormBoolHullScratch* work) {
    x.clear();
    y.clear();
    maxX = maxY = 0;
    at = 0;
    std::vector<FormBoolPoint>& p = work->p;
    p.clear();
    p.reserve((list.size() - begin) * 2);
    for (size_t i = begin; i < list.size(); ++i) {
      const CSegment2D0& g = list[i];
      if (!isfinite(g.a.x) || !isfinite(g.a.y) || !isfinite(g.b.x) || !isfinite(g.b.y)) return false;
      p.emplace_back(g.a.x, g.a.y);
      const bool chained = i + 1 < list.size() && list[i + 1].a.x == g.b.x && list[i + 1].a.y == g.b.y;
      if (!chained) p.emplace_back(g.b.x, g.b.y);  // else the next segment brings it
    }
    FormBoolSortRuns(&p, &work->tmp, &work->runs);
    p.erase(std::unique(p.begin(), p.end()), p.end());
    std::vector<FormBoolPoint>& h = work->h;
    h.clear();
    size_t k = 0;
    auto turn = [&](size_t i, size_t j, const FormBoolPoint& c) {
      const double ix = h[i].first, iy = h[i].second;
      return ((double)h[j].first - ix) * ((double)c.second - iy) - ((double)h[j].second - iy) * ((double)c.first - ix);
    };
    auto put = [&](const FormBoolPoint& c) {
      if (k == h.size()) h.push_back(c);
      else h[k] = c;
      ++k;
    };
    for (size_t i = 0; i < p.size(); ++i) {
      while (k >= 2 && turn(k - 2, k - 1, p[i]) <= 0) --k;
      put(p[i]);
    }
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
      while (k >= t && turn(k - 2, k - 1, p[i]) <= 0) --k;
      put(p[i]);
    }
    if (k > 1) --k;  // the first point closes the loop
    x.resize(k);
    y.resize(k);
    for (size_t i = 0; i < k; ++i) {
      x[i] = h[i].first;
      y[i] = h[i].second;
      maxX = std::max(maxX, fabs(x[i]));
      maxY = std::max(maxY, fabs(y[i]));
    }
    return k > 0;
  }

  // Largest a x + b y over the hull, by a climb from the last answer (which
  // meets the top of a convex loop), or a walk round it when the climb is long.
  double Support(double a, double b) {
    const size_t n = x.size();
    auto f = [&](size_t i) { return a * x[i] + b * y[i]; };
    double best = f(at);
    for (int steps = 0;; ++steps) {
      if (steps > 64) {
        for (size_t i = 0; i < n; ++i)
          if (f(i) > best) best = f(i), at = i;
        return best;
      }
      const size_t up = at + 1 == n ? 0 : at + 1, down = at == 0 ? n - 1 : at - 1;
      const double fu = f(up), fd = f(down);
      if (fu > best && fu >= fd) {
        at = up;
        best = fu;
      } else if (fd > best) {
        at = down;
        best = fd;
      } else {
        return best;
      }
    }
  }
};

// Rounding of a float a x + b y + d against the real value stays below this.
double FormBoolRounding(double a, double b, double d, double maxX, double maxY) {
  return 8.0 * 5.9604644775390625e-08 * (fabs(a) * maxX + fabs(b) * maxY + fabs(d)) + 1e-30;
}

struct FormBoolApplyWork {
  CBSP2D0Node* node;
  std::vector<CSegment2D0i> list;
  size_t begin;
};

// Emptied vectors kept with their room for the next lists: a few, none very large.
template <class T>
struct FormBoolPool {
  enum : size_t { kKept = 8, kLargest = (size_t)1 << 18 };
  std::vector<std::vector<T>> kept;

  std::vector<T> Take() {
    if (kept.empty()) return {};
    std::vector<T> v = std::move(kept.back());
    kept.pop_back();
    return v;
  }
  void Give(std::vector<T>* v) {
    if (kept.size() >= kKept || v->capacity() > kLargest || v->capacity() == 0) return;
    v->clear();
    kept.push_back(std::move(*v));
  }
};

// The build's working arrays, kept between builds of one thread. Only the
// work in hand has a hull (a split hands on lists without one), so one does.
struct FormBoolBuildScratch {
  FormBoolPool<CSegment2D0> lists;
  std::vector<FormBoolBuildWork> stack;
  FormBoolHull hull;
  FormBoolHullScratch hullWork;
};

thread_local FormBoolBuildScratch formBoolBuild;

CBSP2D0Node* FormBoolBuildTree(CBSP2D0* tree, std::vector<CSegment2D0> list, float sign) {
  auto FormBoolLeaf = [tree](unsigned char kind) { return tree->NewNode(CBSP2D0Node{kind, 0, 0, 0, nullptr, nullptr}); };
  FormBoolBuildScratch& work = formBoolBuild;
  if (list.empty()) {
    work.lists.Give(&list);
    return nullptr;
  }
  const float s = SMALLF3;
  CBSP2D0Node* top = nullptr;
  std::vector<FormBoolBuildWork>& stack = work.stack;
  stack.clear();
  stack.push_back(FormBoolBuildWork{std::move(list), 0, &top, 0});

  while (!stack.empty()) {
    FormBoolBuildWork w = std::move(stack.back());
    stack.pop_back();
    // A level that sends the whole rest back goes on with the same work here.
    for (;;) {
      if (w.list.size() <= w.begin) {
        *w.slot = FormBoolLeaf(w.emptyKind);
        work.lists.Give(&w.list);
        break;
      }
      const CVector2 a0 = w.list[w.begin].a, b0 = w.list[w.begin].b;
      CVector2 n{{(b0.y - a0.y) * sign}, {(a0.x - b0.x) * sign}};
      n.Normalise();
      CBSP2D0Node* node = tree->NewNode(CBSP2D0Node{BSP2D_SPLIT, n.x, n.y, -(n.x * a0.x + n.y * a0.y), nullptr, nullptr});
      *w.slot = node;
      if (w.list.size() - w.begin == 1) {
        node->front = FormBoolLeaf(BSP2D_FRONT);
        node->back = FormBoolLeaf(BSP2D_BACK);
        work.lists.Give(&w.list);
        break;
      }
      // Along a convex run every later segment lies behind the splitter: the
      // hull of the list's points shows it without a walk over the list.
      if (w.hull == -1 && w.behindRun >= 1 && w.list.size() - w.begin >= 64) {
        w.hull = work.hull.Make(w.list, w.begin + 1, &work.hullWork) ? 0 : -2;
      }
      bool allBack = false;
      if (w.hull >= 0) {
        FormBoolHull& h = work.hull;
        const double reach = h.Support(node->a, node->b) + node->d;
        allBack = reach + FormBoolRounding(node->a, node->b, node->d, h.maxX, h.maxY) <= s;
      }
      if (!allBack) {
        allBack = true;
        for (size_t i = w.begin + 1; i < w.list.size(); ++i) {
          const CSegment2D0& g = w.list[i];
          const float da = node->a * g.a.x + node->b * g.a.y + node->d;
          const float db = node->a * g.b.x + node->b * g.b.y + node->d;
          allBack &= !(da > s) & !(db > s);
        }
      }
      if (allBack) {
        node->front = FormBoolLeaf(BSP2D_FRONT);
        w.begin += 1;
        w.slot = &node->back;
        w.emptyKind = BSP2D_BACK;
        w.behindRun += 1;
        continue;
      }
      // The back pieces are written over the list itself (never ahead of the
      // reading place: each segment gives at most one back piece).
      std::vector<CSegment2D0> fl = work.lists.Take();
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
      break;
    }
  }
  return top;
}

}  // namespace

CBSP2D0Node* CBSP2D0::BuildNode(CList<CSegment2D0>* list, float sign) {
  if (!list || list->Count() == 0) return nullptr;
  std::vector<CSegment2D0> segs = formBoolBuild.lists.Take();
  for (CElement<CSegment2D0>* e = list->First; e; e = e->next) segs.push_back(e->data);
  return FormBoolBuildTree(this, std::move(segs), sign);
}

void CBSP2D0::Build(CForm* f, float sign) {
  FreeNode(root);
  root = nullptr;
  const int n = FormBoolUsed(f);
  std::vector<CSegment2D0> segs = formBoolBuild.lists.Take();
  segs.resize((size_t)n);
  for (int i = 0; i < n; ++i)
    segs[(size_t)i] = CSegment2D0{f->points[i] + f->translation, f->points[(i + 1) % n] + f->translation};
  root = FormBoolBuildTree(this, std::move(segs), sign);
}

namespace {

using FormBoolSegs = std::vector<CSegment2D0i>;

// A run of splitting nodes whose front child is a front leaf, each the back
// child of the one before (the tree of a convex stretch of outline). A
// segment walks down it until one of its ends is in front of a line; the
// index finds that line without trying every line on the way.
struct FormBoolChainRun {
  enum { kBlock = 32, kRows = 16 };
  std::vector<float> a, b, d;
  CBSP2D0Node* exit = nullptr;  // back child of the last node
  // Per row line of a grid over the points, and per node of a binary tree
  // over blocks of lines: the x range behind every line of the node's blocks
  // by more than their rounding. A point inside the trapezoid of its row
  // between two row lines is behind them all (the region is convex).
  bool indexed = false;
  double y0 = 0, h = 1, xlo = 0, xhi = 0;
  int nb = 0, size = 1;
  // The x range of a row line, an empty one as +inf, -inf: a trapezoid with
  // an empty side then compares with a not-a-number and holds no point.
  struct Span {
    double lo, hi;
  };
  std::vector<Span> spans;
  // A query point's row and place in it.
  struct At {
    bool in;  // inside the grid's rows
    int r;
    double f, x;
  };

  int Count() const { return (int)a.size(); }

  void Index(const CVector2* pts, int32_t n) {
    double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
    for (int32_t i = 0; i < n; ++i) {
      if (!isfinite(pts[i].x) || !isfinite(pts[i].y)) continue;
      xmin = std::min<double>(xmin, pts[i].x);
      xmax = std::max<double>(xmax, pts[i].x);
      ymin = std::min<double>(ymin, pts[i].y);
      ymax = std::max<double>(ymax, pts[i].y);
    }
    if (!(xmin <= xmax) || !(ymin <= ymax)) return;
    const double pad = 1e-3 * fmax(xmax - xmin, ymax - ymin) + 1e-6;
    xlo = xmin - pad;
    xhi = xmax + pad;
    y0 = ymin - pad;
    h = (ymax - ymin + 2 * pad) / kRows;
    const double X = fmax(fabs(xlo), fabs(xhi)), Y = fmax(fabs(y0), fabs(y0 + kRows * h));
    const int L = Count();
    nb = (L + kBlock - 1) / kBlock;
    size = 1;
    while (size < nb) size *= 2;
    spans.assign((size_t)2 * size * (kRows + 1), Span{xlo, xhi});
    for (int k = 0; k < nb; ++k) {
      Span* row = &spans[(size_t)(size + k) * (kRows + 1)];
      for (int j = k * kBlock; j < L && j < (k + 1) * kBlock; ++j) {
        const double aj = a[j], bj = b[j], dj = d[j];
        if (!isfinite(aj) || !isfinite(bj) || !isfinite(dj)) {
          for (int r = 0; r <= kRows; ++r) row[r] = Span{INFINITY, -INFINITY};
          break;
        }
        const double m = FormBoolRounding(aj, bj, dj, X, Y);
        const double inv = aj != 0 ? 1.0 / aj : 0;
        for (int r = 0; r <= kRows; ++r) {
          const double c = -m - dj - bj * (y0 + r * h), x = c * inv;
          if (aj > 0) row[r].hi = x < row[r].hi ? x : row[r].hi;
          else if (aj < 0) row[r].lo = x > row[r].lo ? x : row[r].lo;
          else if (c < 0) row[r] = Span{INFINITY, -INFINITY};
        }
      }
    }
    for (int t = size - 1; t >= 1; --t)
      for (int r = 0; r <= kRows; ++r) {
        const size_t i = (size_t)t * (kRows + 1) + r, f = (size_t)2 * t * (kRows + 1) + r, g = f + kRows + 1;
        spans[i].lo = spans[f].lo > spans[g].lo ? spans[f].lo : spans[g].lo;
        spans[i].hi = spans[f].hi < spans[g].hi ? spans[f].hi : spans[g].hi;
      }
    for (Span& sp : spans)
      if (!(sp.lo <= sp.hi)) sp = Span{INFINITY, -INFINITY};
    indexed = true;
  }

  At Place(const CVector2& p) const {
    const double fy = (p.y - y0) / h;
    if (!(fy >= 0 && fy < kRows)) return At{false, 0, 0, 0};
    const int r = (int)fy;
    return At{true, r, fy - r, p.x};
  }

  bool Contains(int t, const At& q) const {
    if (!q.in) return false;
    const Span* s = &spans[(size_t)t * (kRows + 1) + q.r];
    return q.x >= s[0].lo + q.f * (s[1].lo - s[0].lo) && q.x <= s[0].hi + q.f * (s[1].hi - s[0].hi);
  }

  // First line in [from, to) with p in front, as the push tests it; Count() when none.
  int Scan(const CVector2& p, int from, int to) const {
    for (int j = from; j < to; ++j) {
      const float dp = a[j] * p.x + b[j] * p.y + d[j];
      if (dp > 0) return j;
    }
    return Count();
  }

  int Search(int t, int l, int u, int k, const CVector2& p, const At& q) const {
    if (u <= k || l >= nb) return Count();
    if (l >= k && Contains(t, q)) return Count();
    if (u - l == 1) return Scan(p, l * kBlock, std::min(Count(), (l + 1) * kBlock));
    const int mid = (l + u) / 2;
    const int r = Search(2 * t, l, mid, k, p, q);
    return r < Count() ? r : Search(2 * t + 1, mid, u, k, p, q);
  }

  // First line from `from` on with p in front; Count() when none.
  int FirstFront(const CVector2& p, int from) const {
    const int L = Count();
    if (from >= L) return L;
    if (!indexed || !isfinite(p.x) || !isfinite(p.y)) return Scan(p, from, L);
    const At q = Place(p);
    int k = from / kBlock;
    if (from % kBlock) {
      if (!Contains(size + k, q)) {
        const int r = Scan(p, from, std::min(L, (k + 1) * kBlock));
        if (r < L) return r;
      }
      ++k;
    }
    return Search(1, 0, size, k, p, q);
  }
};

bool FormBoolChainNode(const CBSP2D0Node* nd) {
  return nd->kind == BSP2D_SPLIT && nd->front && nd->front->kind == BSP2D_FRONT && nd->back;
}

// The push's working arrays, kept between pushes of one thread.
struct FormBoolApplyScratch {
  FormBoolPool<CSegment2D0i> lists;
  std::vector<FormBoolApplyWork> stack;
  std::vector<FormBoolChainRun> runs;  // the first nRuns in use
  size_t nRuns = 0;
  std::unordered_map<const CBSP2D0Node*, int> heads;
  std::vector<CBSP2D0Node*> walk;
  FormBoolSegs seg;
  std::vector<int32_t> ffa, ffb, memo, head, tail, next, here;
};

thread_local FormBoolApplyScratch formBoolApply;

// Finds the runs of at least kMin nodes below node.
void FormBoolFindRuns(CBSP2D0Node* node, FormBoolApplyScratch* work) {
  enum { kMin = 64 };
  std::vector<CBSP2D0Node*>& stack = work->walk;
  stack.clear();
  work->nRuns = 0;
  work->heads.clear();
  if (node) stack.push_back(node);
  while (!stack.empty()) {
    CBSP2D0Node* nd = stack.back();
    stack.pop_back();
    if (nd->kind != BSP2D_SPLIT) continue;
    if (!FormBoolChainNode(nd)) {
      if (nd->back) stack.push_back(nd->back);
      if (nd->front) stack.push_back(nd->front);
      continue;
    }
    if (work->nRuns == work->runs.size()) work->runs.emplace_back();
    FormBoolChainRun& run = work->runs[work->nRuns];
    run.a.clear();
    run.b.clear();
    run.d.clear();
    run.indexed = false;
    CBSP2D0Node* y = nd;
    for (; y && FormBoolChainNode(y); y = y->back) {
      run.a.push_back(y->a);
      run.b.push_back(y->b);
      run.d.push_back(y->d);
    }
    run.exit = y;
    if (y) stack.push_back(y);
    if (run.Count() >= kMin) work->heads[nd] = (int)work->nRuns++;
  }
}

// The push of list[begin, end) down a run, as the node by node walk makes it:
// the same pieces, new points and output order. What reaches the run's exit
// is left in *rest in list order. False when the points cannot grow.
bool FormBoolRunPush(CBSP2D0* bsp, const FormBoolChainRun& run, const FormBoolSegs& list, size_t begin,
                     FormBoolSegs* outside, FormBoolSegs* rest, FormBoolApplyScratch* work) {
  const int L = run.Count();
  const int S = (int)(list.size() - begin);
  FormBoolSegs& seg = work->seg;
  seg.assign(list.begin() + (std::ptrdiff_t)begin, list.end());
  std::vector<int32_t>& ffa = work->ffa;
  std::vector<int32_t>& ffb = work->ffb;
  std::vector<int32_t>& memo = work->memo;
  ffa.resize((size_t)S);
  ffb.resize((size_t)S);
  memo.assign((size_t)bsp->nPoints, -1);
  auto first = [&](int32_t idx) {
    int32_t& m = memo[(size_t)idx];
    if (m < 0) m = run.FirstFront(bsp->points[idx], 0);
    return m;
  };
  // Per node, the slots whose walk stops there (linked, sorted when taken).
  std::vector<int32_t>& head = work->head;
  std::vector<int32_t>& tail = work->tail;
  std::vector<int32_t>& next = work->next;
  head.assign((size_t)L + 1, -1);
  tail.assign((size_t)L + 1, -1);
  next.assign((size_t)S, -1);
  auto file = [&](int32_t s, int e) {
    next[(size_t)s] = -1;
    if (head[(size_t)e] < 0) head[(size_t)e] = s;
    else next[(size_t)tail[(size_t)e]] = s;
    tail[(size_t)e] = s;
  };
  for (int32_t s = 0; s < S; ++s) {
    ffa[(size_t)s] = first(seg[(size_t)s].a);
    ffb[(size_t)s] = first(seg[(size_t)s].b);
    file(s, std::min(ffa[(size_t)s], ffb[(size_t)s]));
  }
  std::vector<int32_t>& here = work->here;
  auto take = [&](int e) {
    here.clear();
    for (int32_t s = head[(size_t)e]; s >= 0; s = next[(size_t)s]) here.push_back(s);
    head[(size_t)e] = tail[(size_t)e] = -1;
    if (!std::is_sorted(here.begin(), here.end())) std::sort(here.begin(), here.end());
  };
  for (int i = 0; i < L; ++i) {
    if (head[(size_t)i] < 0) continue;
    take(i);
    const float na = run.a[(size_t)i], nb = run.b[(size_t)i], nd = run.d[(size_t)i];
    for (int32_t s : here) {
      const CSegment2D0i g = seg[(size_t)s];
      const CVector2 A = bsp->points[g.a], B = bsp->points[g.b];
      const float da = na * A.x + nb * A.y + nd;
      const float db = na * B.x + nb * B.y + nd;
      const int k = (da > 0) + (db > 0);
      if (k == 2) {
        outside->push_back(g);
        continue;
      }
      if (k == 0) {  // not reached: the walk stops where an end is in front
        file(s, std::min(run.FirstFront(A, i + 1), run.FirstFront(B, i + 1)));
        continue;
      }
      int32_t cap = bsp->nPointsMax;
      if (bsp->nPoints >= bsp->nPointsMax && !FormBoolReserve(&bsp->points, &cap, (int64_t)bsp->nPoints + 1))
        return false;
      bsp->nPointsMax = cap;
      const float t = da / (da - db);
      const int32_t m = bsp->nPoints++;
      const CVector2 P = A + (B - A) * t;
      bsp->points[m] = P;
      int32_t& fa = ffa[(size_t)s];
      int32_t& fb = ffb[(size_t)s];
      if (da >= 0) {
        outside->push_back(CSegment2D0i{g.a, m, 0});
        seg[(size_t)s] = CSegment2D0i{m, g.b, 0};
        fa = run.FirstFront(P, i + 1);
        if (fb <= i) fb = run.FirstFront(B, i + 1);
      } else {
        outside->push_back(CSegment2D0i{m, g.b, 0});
        seg[(size_t)s] = CSegment2D0i{g.a, m, 0};
        if (fa <= i) fa = run.FirstFront(A, i + 1);
        fb = run.FirstFront(P, i + 1);
      }
      file(s, std::min(fa, fb));
    }
  }
  take(L);
  rest->clear();
  for (int32_t s : here) rest->push_back(seg[(size_t)s]);
  return true;
}

}  // namespace

static int FormBoolApplyCore(CBSP2D0* bsp, CBSP2D0Node* node, FormBoolSegs list, FormBoolSegs* outside,
                      FormBoolSegs* inside) {
  if (!node || list.empty()) return 1;
  if (!bsp->points) return 0;
  for (const CSegment2D0i& g : list)
    if (g.a < 0 || g.a >= bsp->nPoints || g.b < 0 || g.b >= bsp->nPoints) return 0;
  FormBoolApplyScratch& work = formBoolApply;
  FormBoolFindRuns(node, &work);
  for (size_t r = 0; r < work.nRuns; ++r) work.runs[r].Index(bsp->points, bsp->nPoints);
  const std::unordered_map<const CBSP2D0Node*, int>& heads = work.heads;
  std::vector<FormBoolApplyWork>& stack = work.stack;
  stack.clear();
  stack.push_back(FormBoolApplyWork{node, std::move(list), 0});

  while (!stack.empty()) {
    FormBoolApplyWork w = std::move(stack.back());
    stack.pop_back();
    CBSP2D0Node* nd = w.node;
    if (nd->kind == BSP2D_BACK) {
      inside->insert(inside->end(), w.list.begin() + (std::ptrdiff_t)w.begin, w.list.end());
      work.lists.Give(&w.list);
      continue;
    }
    if (nd->kind == BSP2D_FRONT) {
      outside->insert(outside->end(), w.list.begin() + (std::ptrdiff_t)w.begin, w.list.end());
      work.lists.Give(&w.list);
      continue;
    }
    if (!heads.empty()) {
      auto it = heads.find(nd);
      if (it != heads.end()) {
        const FormBoolChainRun& run = work.runs[(size_t)it->second];
        FormBoolSegs rest = work.lists.Take();
        if (!FormBoolRunPush(bsp, run, w.list, w.begin, outside, &rest, &work)) return 0;
        work.lists.Give(&w.list);
        if (!rest.empty() && run.exit) stack.push_back(FormBoolApplyWork{run.exit, std::move(rest), 0});
        else work.lists.Give(&rest);
        continue;
      }
    }
    CVector2* points = bsp->points;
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
    FormBoolSegs fl = work.lists.Take();
    size_t nb = w.begin;
    for (size_t i = w.begin; i < w.list.size(); ++i) {
      const CSegment2D0i g = w.list[i];
      const CVector2 A = bsp->points[g.a], B = bsp->points[g.b];
      const float da = nd->a * A.x + nd->b * A.y + nd->d;
      const float db = nd->a * B.x + nd->b * B.y + nd->d;
      const int k = (da > 0) + (db > 0);
      if (k == 0) {
        w.list[nb++] = g;
      } else if (k == 2) {
        fl.push_back(g);
      } else {
        int32_t cap = bsp->nPointsMax;
        if (bsp->nPoints >= bsp->nPointsMax && !FormBoolReserve(&bsp->points, &cap, (int64_t)bsp->nPoints + 1))
          return 0;
        bsp->nPointsMax = cap;
        const float t = da / (da - db);
        const int32_t m = bsp->nPoints++;
        bsp->points[m] = A + (B - A) * t;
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
    FormBoolSegs& bl = w.list;
    // The front subtree is walked before the back one.
    if (bl.size() > w.begin && nd->back) stack.push_back(FormBoolApplyWork{nd->back, std::move(bl), w.begin});
    else work.lists.Give(&bl);
    if (!fl.empty() && nd->front) stack.push_back(FormBoolApplyWork{nd->front, std::move(fl), 0});
    else work.lists.Give(&fl);
  }
  return 1;
}

int CBSP2D0::Apply(CBSP2D0Node* node, CList<CSegment2D0i>* list) {
  if (!node || !list || list->Count() == 0) return 1;
  FormBoolSegs in, out, ins;
  for (CElement<CSegment2D0i>* e = list->First; e; e = e->next) in.push_back(e->data);
  const int ok = FormBoolApplyCore(this, node, std::move(in), &out, &ins);
  for (const CSegment2D0i& g : out) outside.Add(g);
  for (const CSegment2D0i& g : ins) inside.Add(g);
  return ok;
}

CBSP2D0Node* CBSP2D0::NewNode(const CBSP2D0Node& n) {
  if (nodeBlocks.empty() || nodeBlockUsed == nodeBlockSizes[nodeBlock]) {
    if (!nodeBlocks.empty() && nodeBlock + 1 < nodeBlocks.size()) {
      ++nodeBlock;  // a block kept by Clear
    } else {
      const size_t size = nodeBlocks.empty() ? 256 : std::min<size_t>(nodeBlockSizes.back() * 2, 8192);
      nodeBlocks.emplace_back(new CBSP2D0Node[size]);
      nodeBlockSizes.push_back(size);
      nodeBlock = nodeBlocks.size() - 1;
    }
    nodeBlockUsed = 0;
  }
  CBSP2D0Node* p = &nodeBlocks[nodeBlock][nodeBlockUsed++];
  *p = n;
  return p;
}

void CBSP2D0::FreeNode(CBSP2D0Node* node) {
  if (node && node == root) {
    nodeBlocks.clear();
    nodeBlockSizes.clear();
    nodeBlock = nodeBlockUsed = 0;
  }
}

void CBSP2D0::Free() {
  nodeBlocks.clear();
  nodeBlockSizes.clear();
  nodeBlock = nodeBlockUsed = 0;
  root = nullptr;
  outside.Free();
  inside.Free();
}

void CBSP2D0::Clear() {
  nodeBlock = nodeBlockUsed = 0;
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

// Writes the pieces into list (ends swapped when reversed), over its nodes
// where it has them: the same list a Free and one Add a piece would make.
void FormBoolFill(CList<CSegment2D0i>* list, const FormBoolSegs& pieces, bool reversed) {
  CElement<CSegment2D0i>* e = list->First;
  size_t i = 0;
  for (; i < pieces.size() && e; ++i, e = e->next)
    e->data = reversed ? CSegment2D0i{pieces[i].b, pieces[i].a, 0} : CSegment2D0i{pieces[i].a, pieces[i].b, 0};
  for (; i < pieces.size(); ++i)
    list->Add(reversed ? CSegment2D0i{pieces[i].b, pieces[i].a, 0} : CSegment2D0i{pieces[i].a, pieces[i].b, 0});
  while (list->Count() > (int)pieces.size()) list->DelEl(list->Last);
  list->Current = nullptr;
  list->CachedIndex = -1;
  list->CachedElement = nullptr;
}

// The tree of the boolean's two pushes, kept with its node blocks and its
// point array between calls of one thread.
struct FormBoolTree {
  CBSP2D0 bsp;
  int32_t cap = 0;  // of bsp.points
  FormBoolSegs outside, inside;
  ~FormBoolTree() { free(bsp.points); }
};

thread_local FormBoolTree formBoolTree;

// Pushes src's closed chain (moved by its translation) through the tree of
// against; keeps the outside pieces, or the inside ones reversed, in out
// (after what it holds, or instead of it when replace) and the points with
// their splits in *dst. False when the points cannot grow.
bool FormBoolOneOnOther(CForm* against, CForm* src, bool keepInside, bool replace, CList<CSegment2D0i>* out,
                        CVector2** dst, int32_t* dstCap, int32_t* dstCount) {
  const int n = FormBoolUsed(src);
  FormBoolTree& tree = formBoolTree;
  CBSP2D0& bsp = tree.bsp;
  if (!FormBoolReserve(&bsp.points, &tree.cap, n > kFormBoolStartPoints ? n : kFormBoolStartPoints)) {
    if (replace) out->Free();
    return false;
  }
  bsp.nPointsMax = tree.cap;
  for (int i = 0; i < n; ++i) bsp.points[i] = src->points[i] + src->translation;
  bsp.nPoints = n;
  lseg.Free();
  FormBoolSegs chain = formBoolApply.lists.Take();
  chain.resize((size_t)n);
  for (int i = 0; i < n; ++i) chain[(size_t)i] = CSegment2D0i{i, (i + 1) % n, 0};
  tree.outside.clear();
  tree.inside.clear();
  bsp.Build(against, 1.0f);
  const bool ok = FormBoolApplyCore(&bsp, bsp.root, std::move(chain), &tree.outside, &tree.inside) != 0;
  tree.cap = bsp.nPointsMax;  // the splits may have grown the array
  if (ok) {
    const FormBoolSegs& kept = keepInside ? tree.inside : tree.outside;
    if (replace) {
      FormBoolFill(out, kept, keepInside);
    } else {
      for (const CSegment2D0i& g : kept) out->Add(keepInside ? CSegment2D0i{g.b, g.a, 0} : CSegment2D0i{g.a, g.b, 0});
    }
    // The points change places with *dst, whose array the next push fills.
    std::swap(*dst, bsp.points);
    std::swap(*dstCap, tree.cap);
    *dstCount = bsp.nPoints;
  } else {
    out->Free();
    *dstCount = 0;
  }
  lseg.Free();
  bsp.Clear();
  bsp.nPoints = 0;
  bsp.nPointsMax = tree.cap;
  return ok;
}

// Per-start-index queues over the kept pieces: the first unused one in list order.
struct FormBoolChain {
  std::vector<int32_t> head;   // per start index, the next place in order
  std::vector<int32_t> begin;  // per start index, its range in order
  std::vector<int32_t> order;  // segment places grouped by start index, list order kept
  std::vector<int32_t> fill;
  std::vector<CSegment2D0i>* segs = nullptr;

  void Init(std::vector<CSegment2D0i>* list, int32_t nIndices) {
    segs = list;
    begin.assign((size_t)nIndices + 1, 0);
    for (const CSegment2D0i& g : *list) begin[(size_t)g.a + 1] += 1;
    for (int32_t i = 0; i < nIndices; ++i) begin[(size_t)i + 1] += begin[i];
    head.assign(begin.begin(), begin.end() - 1);
    order.assign(list->size(), 0);
    fill.assign(head.begin(), head.end());
    for (size_t k = 0; k < list->size(); ++k) order[(size_t)fill[(size_t)(*list)[k].a]++] = (int32_t)k;
    // Segments already used are skipped at once.
    for (int32_t i = 0; i < nIndices; ++i) Skip(i);
  }
  void Skip(int32_t i) {
    while (head[i] < begin[(size_t)i + 1] && (*segs)[(size_t)order[(size_t)head[i]]].used) ++head[i];
  }
  int Next(int32_t index) {
    if (index < 0 || index >= (int32_t)head.size()) return -1;
    Skip(index);
    if (head[index] >= begin[(size_t)index + 1]) return -1;
    CSegment2D0i& g = (*segs)[(size_t)order[(size_t)head[index]++]];
    g.used = 1;
    return g.b;
  }
};

// Finds the last point of an array closer than a tolerance to a query, as a
// walk down the whole array would, through a grid over the points' box with
// about two cells a point (each cell's points listed together, so queries
// along an outline read neighbouring memory).
struct FormBoolMergeGrid {
  std::vector<int32_t> start, pointsOf;  // per cell its range in pointsOf
  std::vector<int32_t> at, fill;
  double x0 = 0, y0 = 0, cell = 1;
  int64_t nx = 0, ny = 0;

  void Init(const CVector2* pts, int32_t n, float tol) {
    start.clear();
    if (!(tol > 0) || n <= 0) return;  // nothing is ever close
    double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
    for (int32_t k = 0; k < n; ++k) {
      if (!isfinite(pts[k].x) || !isfinite(pts[k].y)) continue;
      xmin = std::min<double>(xmin, pts[k].x);
      xmax = std::max<double>(xmax, pts[k].x);
      ymin = std::min<double>(ymin, pts[k].y);
      ymax = std::max<double>(ymax, pts[k].y);
    }
    if (!(xmin <= xmax)) return;
    const double w = xmax - xmin, h = ymax - ymin;
    cell = fmax(fmax(sqrt(w * h / (2.0 * n)), fmax(w, h) / 4096.0), 4.0 * (double)tol);
    if (!isfinite(cell)) return;
    x0 = xmin;
    y0 = ymin;
    nx = (int64_t)(w / cell) + 1;
    ny = (int64_t)(h / cell) + 1;
    start.assign((size_t)(nx * ny + 1), 0);
    at.assign((size_t)n, -1);
    for (int32_t k = 0; k < n; ++k) {
      if (!isfinite(pts[k].x) || !isfinite(pts[k].y)) continue;
      at[(size_t)k] = (int32_t)Cell(pts[k].x, pts[k].y);
      ++start[(size_t)at[(size_t)k] + 1];
    }
    for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    pointsOf.assign((size_t)start.back(), 0);
    fill.assign(start.begin(), start.end() - 1);
    for (int32_t k = 0; k < n; ++k)
      if (at[(size_t)k] >= 0) pointsOf[(size_t)fill[(size_t)at[(size_t)k]]++] = k;
  }
  int64_t Clamp(double v, int64_t n) const {
    if (!(v > 0)) return 0;
    return v >= (double)(n - 1) ? n - 1 : (int64_t)v;
  }
  int64_t Cell(double x, double y) const { return Clamp((y - y0) / cell, ny) * nx + Clamp((x - x0) / cell, nx); }

  int32_t LastClose(const CVector2* pts, const CVector2& q, float tol) const {
    if (start.empty() || !isfinite(q.x) || !isfinite(q.y)) return -1;
    // Cells are at least four tolerances wide: a close point is in the cells
    // of the query's box widened by twice the tolerance (room for rounding).
    const double r = 2.0 * (double)tol;
    const int64_t cx0 = Clamp((q.x - r - x0) / cell, nx), cx1 = Clamp((q.x + r - x0) / cell, nx);
    const int64_t cy0 = Clamp((q.y - r - y0) / cell, ny), cy1 = Clamp((q.y + r - y0) / cell, ny);
    int32_t best = -1;
    for (int64_t cy = cy0; cy <= cy1; ++cy)
      for (int64_t cx = cx0; cx <= cx1; ++cx) {
        const size_t c = (size_t)(cy * nx + cx);
        for (int32_t i = start[c]; i < start[c + 1]; ++i) {
          const int32_t k = pointsOf[(size_t)i];
          if (k > best && (pts[k] - q).Norme() < tol) best = k;
        }
      }
    return best;
  }
};

}  // namespace

namespace {

// Hands the working arrays back after a push that made very many points, so
// that a thread keeps only what usual forms need.
void FormBoolTrim(int32_t madePoints) {
  if (madePoints <= kFormBoolKeptPoints && formBoolTree.cap <= kFormBoolKeptPoints) return;
  formBoolBuild = FormBoolBuildScratch();
  formBoolApply = FormBoolApplyScratch();
  formBoolTree.bsp.Free();
  free(formBoolTree.bsp.points);
  formBoolTree.bsp.points = nullptr;
  formBoolTree.bsp.nPointsMax = formBoolTree.cap = 0;
  formBoolTree.outside = FormBoolSegs();
  formBoolTree.inside = FormBoolSegs();
}

}  // namespace

void Boolean1on2(CForm* a, CForm* b) {
  FormBoolAllocGlobals();
  FormBoolOneOnOther(a, b, BOOLEAN_ADD == 0, false, &seg_in2, &points2, &formBoolCap2, &npoints2);
  FormBoolTrim(npoints2);
}

void Boolean2on1(CForm* a, CForm* b) {
  FormBoolAllocGlobals();
  FormBoolOneOnOther(b, a, false, false, &seg_in1, &points1, &formBoolCap1, &npoints1);
  FormBoolTrim(npoints1);
}

namespace {

// The merge and the chain borrow the arrays of the pushes, which are done
// by then: one set of pages serves both (a first call touches fewer).
struct FormBoolJoin {
  std::vector<int32_t> map;
  std::vector<CSegment2D0i> kept;  // the pieces of both, as the chain reads them
  FormBoolMergeGrid grid;
  FormBoolChain chain;

  void SwapGrid(FormBoolApplyScratch* a) {
    std::swap(grid.start, a->ffa);
    std::swap(grid.pointsOf, a->ffb);
    std::swap(grid.at, a->memo);
    std::swap(grid.fill, a->head);
  }
  void SwapChain(FormBoolApplyScratch* a) {
    std::swap(chain.head, a->ffa);
    std::swap(chain.begin, a->ffb);
    std::swap(chain.order, a->memo);
    std::swap(chain.fill, a->head);
  }
  void SwapRest(FormBoolApplyScratch* a, FormBoolTree* t) {
    std::swap(map, a->tail);
    std::swap(kept, t->outside);
  }
};

thread_local FormBoolJoin formBoolJoin;

}  // namespace

void Boolean(CForm* a, CForm* b) {
  FormBoolAllocGlobals();
  lseg.Free();
  npoints = npoints1 = npoints2 = 0;
  // The two pushes write the lists over their old nodes (as if freed first).
  FormBoolOneOnOther(a, b, BOOLEAN_ADD == 0, true, &seg_in2, &points2, &formBoolCap2, &npoints2);
  FormBoolOneOnOther(b, a, false, true, &seg_in1, &points1, &formBoolCap1, &npoints1);

  // Merge points2 into points1: the last close point of points1, else a new one.
  const float small = SMALLF;
  FormBoolJoin& join = formBoolJoin;
  join.SwapRest(&formBoolApply, &formBoolTree);
  join.SwapGrid(&formBoolApply);
  std::vector<int32_t>& map = join.map;
  std::vector<CSegment2D0i>& kept = join.kept;
  map.resize((size_t)npoints2);
  kept.clear();
  bool ok = FormBoolReserve(&points, &formBoolCap, (int64_t)npoints1 + npoints2);
  if (ok) {
    for (int32_t i = 0; i < npoints1; ++i) points[i] = points1[i];
    npoints = npoints1;
    FormBoolMergeGrid& grid = join.grid;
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
    kept.reserve((size_t)(seg_in1.Count() + seg_in2.Count()));
    for (CElement<CSegment2D0i>* e = seg_in1.First; e; e = e->next) kept.push_back(e->data);
    for (CElement<CSegment2D0i>* e = seg_in2.First; e; e = e->next) kept.push_back(e->data);
  }
  join.SwapGrid(&formBoolApply);

  int c = 0;
  if (ok && !kept.empty()) {
    join.SwapChain(&formBoolApply);
    FormBoolChain& chain = join.chain;
    chain.Init(&kept, npoints);
    const int32_t s = kept.front().a;
    Result.points[c++] = points[s];
    int32_t next = chain.Next(s);
    while (next != -1 && next != s && c < FORM_MAX_POINTS) {
      Result.points[c++] = points[next];
      next = chain.Next(next);
    }
    join.SwapChain(&formBoolApply);
  }
  join.SwapRest(&formBoolApply, &formBoolTree);
  if (npoints > kFormBoolKeptPoints) join = FormBoolJoin();
  FormBoolTrim(std::max(npoints1, npoints2));
  Result.count = c;
  Result.optimize();
  Result.translation = CVector2{{0}, {0}};
  for (int i = 0; i < Result.count; ++i) Result.lengths[i] = 1.0f;
  lseg.Free();
}
