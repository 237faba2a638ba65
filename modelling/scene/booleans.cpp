// The two-object booleans of a scene: each half on a worker of its own, the
// clean-up of its result, and the results put in the operands' slots.
#include "modelling/scene/booleans.h"

#include <math.h>     // Required for: fabs(), fabsf(), floor(), sqrt()
#include <pthread.h>  // Required for: pthread_create(), pthread_join(), pthread_exit()
#include <stdint.h>
#include <string.h>  // Required for: memcpy()

#include <algorithm>  // Required for: std::sort, std::min, std::max, std::min_element
#include <memory>  // Required for: std::unique_ptr
#include <unordered_map>
#include <utility>  // Required for: std::pair
#include <vector>

#include "mesh/booleans/boolean.h"
#include "mesh/booleans/boxtree.h"
#include "mesh/booleans/workers.h"  // Required for: CWorkerScope, RunTasks(), BooleanWorkers()
#include "mesh/object/object3d.h"
#include "mesh/weld/weld_search.h"  // Required for: weld_search::CellHash
#include "modelling/groups/grouptags.h"  // Required for: tagNL()
#include "modelling/weld/postbool.h"     // Required for: ConvertLinearTag()
#include "modelling/weld/weld.h"         // Required for: ConvertLinear(), OptimizeKeepingRim(), Degen()
#include "scene/ghosts.h"                // Required for: GHOST_MANIA
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

CObject3D* thread_obj1 = nullptr;
CObject3D* thread_obj2 = nullptr;
unsigned char boolean_full = 0;
CBSPVolumic BSP;
bool (*BooleanWorkerStartHook)(int worker) = nullptr;

namespace {

// The global tree's settings, made before anything can use it.
const struct GlobalTree {
  GlobalTree() {
    BSP.SplitBias = 1.0f;
    BSP.FullCut = 0;
  }
} globalTree;

// Deletes the object it holds at the end of a scope.
struct Held {
  CObject3D* o = nullptr;
  explicit Held(CObject3D* p = nullptr) : o(p) {}
  ~Held() { DeleteObject(o); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  CObject3D* Take() {
    CObject3D* p = o;
    o = nullptr;
    return p;
  }
  void Reset(CObject3D* p) {
    DeleteObject(o);
    o = p;
  }
};

int WorldCount(const QEL* s) { return s->nbWorld < 0 ? 0 : s->nbWorld > SCENE_OBJECTS ? int(SCENE_OBJECTS) : s->nbWorld; }

// A filled world slot whose faces' corners all lie in its vertex array.
bool UsableSlot(const QEL* s, int i) {
  return i >= 0 && i < WorldCount(s) && s->World[i] && AllFaceCornersValid(*s->World[i]);
}

bool ValidPair(const QEL* s) {
  return s && s->Focus != s->FocusOld && UsableSlot(s, s->Focus) && UsableSlot(s, s->FocusOld);
}

// The orientation whose volume tree holds the outside of o's solid, where
// mode 1 keeps the pieces cut by it.
float Outside(const CObject3D* o) { return -SolidOrientation(o); }

// The halves of the worker table, in the order of the entry points. Add keeps
// each operand's part outside the other (the union); sub keeps A's part
// outside B and B's part inside A turned over (A less B); the cut, A's parts
// inside and outside B.
enum { ADD1, ADD2, SUB1, SUB2, CUT1, CUT2 };
const struct Half {
  bool bFirst;  // B is the first operand (cut by A)
  int mode;     // by the tree of the cutter's outside: 1 outside it, 2 inside
  float bias;
  bool post;
  bool turned;  // the result's faces turned over
} kHalves[6] = {
    {false, 1, -1.0f, true, false}, {true, 1, 1.0f, true, false},  {false, 1, -1.0f, true, false},
    {true, 2, 1.0f, true, true},    {false, 2, 1.0f, false, false}, {false, 1, 1.0f, false, false},
};

// Every face of o turned over, with its corners' mapping and its normals.
void TurnOver(CObject3D* o) {
  for (int i = 0; i < o->nFaces; ++i) {
    ReverseCorners(o->Faces[i]);
    o->Faces[i].Norm.neg();
  }
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Norm.neg();
  o->SetFaces();
}

// How far a seam point may move in the clean-up of a part, in welds.
constexpr float kRimReach = 4.0f;

// The operands of the running pair, set before its workers start.
CObject3D* pairA = nullptr;
CObject3D* pairB = nullptr;
bool failed[2] = {false, false};

// One half: the copies, the cut, the clean-up; its result into its global.
// The object cut is cut with each face's index in nL, beside the numbering of
// its face groups on a copy; each result face then takes the number of the
// face it was cut from. Large operands get one pool for the half: the cut and
// the clean-up share it, and the add's ghost is merged on it beside the
// clean-up. The operands themselves are only read: both halves copy them.
void Work(int k) {
  const Half& h = kHalves[k];
  CObject3D*& out = k % 2 == 0 ? thread_obj1 : thread_obj2;
  out = nullptr;
  failed[k % 2] = false;
  try {
    CObject3D* source = h.bFirst ? pairB : pairA;
    CObject3D* cutter = h.bFirst ? pairA : pairB;
    // The add keeps the shape its operand (the object cut) had before its
    // first add: the operand's ghost, or the operand with its group numbers.
    const bool ghost = (k == ADD1 || k == ADD2) && GHOST_MANIA;
    const bool large = long(pairA->nFaces) + long(pairB->nFaces) >= 8192 && BooleanWorkers() > 1;
    CWorkerScope pool(large ? BooleanWorkers() + 1 : 1);
    Held x, y, numbered, r, g;
    RunTasks(2, large ? 2 : 1, [&](int task) {
      if (task == 1) {
        y.Reset(cutter->Duplicate2());
        y.o->ReorderY();
        return;
      }
      x.Reset(source->Duplicate2());
      for (int i = 0; i < x.o->nFaces; ++i) x.o->Faces[i].nL = i;
      x.o->ReorderY();
    });
    RunTasks(2, large ? 2 : 1, [&](int task) {
      if (task == 1) {
        numbered.Reset(source->Duplicate2());
        tagNL(numbered.o);
        return;
      }
      CBSPVolumic own;
      own.SplitBias = 1.0f;
      own.FullCut = boolean_full;
      own.GroupCoplanar = 0;
      CBSPVolumic* tree = k == CUT1 ? &BSP : &own;
      r.Reset(BooleanOfCopies(tree, x.Take(), y.Take(), h.mode, Outside(cutter), h.bias));
      own.Free();
    });
    if (r.o) {
      const CObject3D* n = numbered.o;
      for (int i = 0; i < r.o->nFaces; ++i) {
        const int from = r.o->Faces[i].nL;
        r.o->Faces[i].nL = from >= 0 && from < n->nFaces ? n->Faces[from].nL : 0;
      }
    }
    RunTasks(ghost ? 2 : 1, large ? 2 : 1, [&](int task) {
      if (task == 1) {
        g.Reset((source->child1 ? source->child1 : numbered.o)->OptimizeMeshBoolean());
        return;
      }
      if (r.o && h.post) r.Reset(PostBool(r.o));
    });
    if (r.o && h.turned) TurnOver(r.o);
    if (r.o && ghost) r.o->child1 = g.Take();
    out = r.Take();
  } catch (...) {
    failed[k % 2] = true;
  }
}

bool Start(pthread_t* thread, void* (*proc)(void*), int worker) {
  if (BooleanWorkerStartHook && !BooleanWorkerStartHook(worker)) return false;
  return pthread_create(thread, nullptr, proc, nullptr) == 0;
}

// Edge a-b of the old surface, with inner the new points lying on it (position
// along the edge, point): the edge is taken out of the count and the pieces
// between its ordered points go in.
template <class Count>
void CountThroughInner(std::vector<std::pair<float, int>>& inner, int a, int b, Count& count) {
  std::sort(inner.begin(), inner.end());
  count(a, b, -1);
  int from = a;
  for (const auto& m : inner) {
    if (m.second == from) continue;
    count(from, m.second, 1);
    from = m.second;
  }
  if (from != b) count(from, b, 1);
}

// The surface test below over every point and face: for parts with a
// position that is not a finite number.
bool KeepsSurfaceAll(const CObject3D* before, const CObject3D* after) {
  const CObject3D* both[2] = {before, after};
  std::vector<CVector> p;  // the vertices of both
  for (const CObject3D* o : both)
    for (int i = 0; i < o->nVertices; ++i) p.push_back(o->Vertices[i].Stok);
  const float weld = SMALLF;
  auto box = [weld](const CVector& a, const CVector& b) {
    return CBox{{std::min(a.x, b.x) - weld, std::min(a.y, b.y) - weld, std::min(a.z, b.z) - weld},
                {std::max(a.x, b.x) + weld, std::max(a.y, b.y) + weld, std::max(a.z, b.z) + weld}};
  };
  const int n = int(p.size());
  std::vector<CBox> boxes(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) boxes[size_t(i)] = CBox{{p[i].x, p[i].y, p[i].z}, {p[i].x, p[i].y, p[i].z}};
  CBoxTree points;
  points.Build(boxes);
  std::vector<int> id(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) id[size_t(i)] = i;
  auto root = [&id](int i) {
    while (id[size_t(i)] != i) i = id[size_t(i)] = id[size_t(id[size_t(i)])];
    return i;
  };
  for (int i = 0; i < n; ++i) {
    const CBox q = box(p[i], p[i]);
    points.Query(q.lo, q.hi, [&](int j) {
      if ((p[j] - p[i]).Norme() > weld) return;
      const int a = root(i), b = root(j);
      if (a != b) id[size_t(std::max(a, b))] = std::min(a, b);
    });
  }
  for (int i = 0; i < n; ++i) id[size_t(i)] = root(i);
  // Net count of each edge between welded corners: + one way, - the other;
  // the part's faces as they are, the result's turned over.
  std::unordered_map<uint64_t, int> net;
  auto key = [](int a, int b) { return (uint64_t(uint32_t(std::min(a, b))) << 32) | uint32_t(std::max(a, b)); };
  auto count = [&](int a, int b, int k) { net[key(a, b)] += a < b ? k : -k; };
  int offset = 0;
  for (const CObject3D* o : both) {
    for (int i = 0; i < o->nFaces; ++i) {
      const CFace& f = o->Faces[i];
      const int c[3] = {id[size_t(offset + f.v0)], id[size_t(offset + (o == before ? f.v1 : f.v2))],
                        id[size_t(offset + (o == before ? f.v2 : f.v1))]};
      if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) continue;
      for (int k = 0; k < 3; ++k) count(c[k], c[(k + 1) % 3], 1);
    }
    offset += o->nVertices;
  }
  // The edges left unmatched, split at the corners lying on them.
  std::vector<std::pair<int, int>> open;  // from, to, as often as unmatched
  for (const auto& e : net)
    for (int k = 0; k < (e.second < 0 ? -e.second : e.second); ++k) {
      const int a = int(e.first >> 32), b = int(e.first & 0xffffffffu);
      open.push_back(e.second > 0 ? std::make_pair(a, b) : std::make_pair(b, a));
    }
  std::vector<std::pair<float, int>> inner;
  for (const auto& e : open) {
    const int a = e.first, b = e.second;
    const CVector pa = p[size_t(a)], ab = p[size_t(b)] - pa;
    const float l2 = ab.Norme2();
    inner.clear();
    const CBox q = box(pa, p[size_t(b)]);
    points.Query(q.lo, q.hi, [&](int j) {
      if (id[size_t(j)] != j || j == a || j == b) return;
      const float t = l2 > 0 ? (p[size_t(j)] - pa).dot(ab) / l2 : 0;
      if (t > 0 && t < 1 && (p[size_t(j)] - (pa + ab * t)).Norme() <= weld) inner.push_back({t, j});
    });
    if (inner.empty()) continue;
    CountThroughInner(inner, a, b, count);
  }
  for (const auto& e : net)
    if (e.second != 0) return false;
  return true;
}

// Points filed by cell of a uniform grid, each cell's points in ascending
// order.
class PointCells {
 public:
  PointCells(const std::vector<CVector>& p, double size) {
    double far = 0;
    for (const CVector& c : p)
      far = std::max(far, std::max(fabs(double(c.x)), std::max(fabs(double(c.y)), fabs(double(c.z)))));
    inv_ = size > 0 && size < 1e300 ? 1.0 / size : 1.0;
    if (far * inv_ > kLimit) inv_ = kLimit / far;
    const size_t n = p.size();
    count_ = n;
    hash_.Reset(n / 2 + 1);
    next_.assign(n, -1);
    for (size_t i = 0; i < n; ++i) {
      weld_search::Cell* c = hash_.Make(Cell(p[i].x), Cell(p[i].y), Cell(p[i].z));
      if (c->tail < 0)
        c->head = int(i);
      else
        next_[size_t(c->tail)] = int(i);
      c->tail = int(i);
    }
  }

  // Calls visit(j) for every point j in a cell that meets [lo, hi], or for
  // every point when that box covers more cells than there are points.
  template <class Visit>
  void Near(const double lo[3], const double hi[3], Visit visit) const {
    int a[3], b[3];
    double cells = 1;
    for (int k = 0; k < 3; ++k) {
      a[k] = Cell(lo[k]);
      b[k] = Cell(hi[k]);
      cells *= double(b[k]) - a[k] + 1;
    }
    if (cells > double(count_)) {
      for (size_t j = 0; j < count_; ++j) visit(int(j));
      return;
    }
    int c[3];
    for (c[2] = a[2]; c[2] <= b[2]; ++c[2])
      for (c[1] = a[1]; c[1] <= b[1]; ++c[1])
        for (c[0] = a[0]; c[0] <= b[0]; ++c[0])
          if (const weld_search::Cell* cell = hash_.Find(c[0], c[1], c[2]))
            for (int j = cell->head; j >= 0; j = next_[size_t(j)]) visit(j);
  }

 private:
  static constexpr double kLimit = 1 << 30;
  // Monotonic in v: a point at or above lo lies in a cell at or above lo's.
  int Cell(double v) const {
    const double c = floor(v * inv_);
    return int(c < -kLimit - 2 ? -kLimit - 2 : c > kLimit + 2 ? kLimit + 2 : c);
  }
  double inv_ = 1;
  size_t count_ = 0;
  mutable weld_search::CellHash hash_;
  std::vector<int> next_;
};

// The faces of both that no face alike of the other side cancels (side,
// face), as often as they are left over, in *left.
void Match(const CObject3D* const both[2], int nbf, int total, int parts, std::vector<std::pair<int, int>>* left) {
  // The faces with three distinct corners, each turned to start at its lowest
  // corner; a face of the part and one of the result alike cancel, and faces
  // alike are interchangeable. The faces are keyed on the workers, filed by
  // the top bits of their hash and matched bucket by bucket.
  struct Turned {
    uint64_t hash;
    uint32_t c[9];  // the corners from the lowest on
    int face;       // -1: two corners in one place weld into one, the face counts for nothing
    int side;
  };
  std::vector<Turned> turned(static_cast<size_t>(total));
  RunRanges(total, parts, 1024, [&](int, int from, int to) {
    for (int g = from; g < to; ++g) {
      const int side = g < nbf ? 0 : 1, i = side == 0 ? g : g - nbf;
      const CObject3D* o = both[side];
      const CFace& f = o->Faces[i];
      Turned& t = turned[size_t(g)];
      uint32_t c[3][3];
      const int v[3] = {f.v0, f.v1, f.v2};
      for (int k = 0; k < 3; ++k) memcpy(c[k], &o->Vertices[v[k]].Stok, sizeof c[k]);
      t.side = side;
      t.face = -1;
      t.hash = 0;
      if (!memcmp(c[0], c[1], sizeof c[0]) || !memcmp(c[1], c[2], sizeof c[0]) || !memcmp(c[2], c[0], sizeof c[0]))
        continue;
      int first = 0;
      for (int k = 1; k < 3; ++k)
        if (memcmp(c[k], c[first], sizeof c[k]) < 0) first = k;
      uint64_t h = 1469598103934665603ull;
      for (int k = 0; k < 3; ++k)
        for (int m = 0; m < 3; ++m) {
          t.c[3 * k + m] = c[(first + k) % 3][m];
          h = (h ^ t.c[3 * k + m]) * 1099511628211ull;
        }
      t.hash = h ^ (h >> 31);
      t.face = i;
    }
  });
  enum { kBucketBits = 8, kBuckets = 1 << kBucketBits };
  auto bucketOf = [](const Turned& t) { return int(t.hash >> (64 - kBucketBits)); };
  // Per range and bucket its count, then its first place: each bucket holds
  // its faces in face order, the records themselves, read in turn.
  std::vector<int> at(size_t(parts) * kBuckets, 0);
  RunRanges(total, parts, 1024, [&](int r, int from, int to) {
    int* counts = &at[size_t(r) * kBuckets];
    for (int g = from; g < to; ++g)
      if (turned[size_t(g)].face >= 0) ++counts[bucketOf(turned[size_t(g)])];
  });
  std::vector<int> bucketStart(kBuckets + 1, 0);
  for (int b = 0, sum = 0; b < kBuckets; ++b) {
    bucketStart[size_t(b)] = sum;
    for (int r = 0; r < parts; ++r) {
      int& place = at[size_t(r) * kBuckets + size_t(b)];
      const int c = place;
      place = sum;
      sum += c;
    }
    bucketStart[size_t(b) + 1] = sum;
  }
  std::vector<Turned> filed(static_cast<size_t>(bucketStart[kBuckets]));
  RunRanges(total, parts, 1024, [&](int r, int from, int to) {
    int* place = &at[size_t(r) * kBuckets];
    for (int g = from; g < to; ++g)
      if (turned[size_t(g)].face >= 0) filed[size_t(place[bucketOf(turned[size_t(g)])]++)] = turned[size_t(g)];
  });
  std::vector<Turned>().swap(turned);
  // Each bucket's faces that no face alike of the other side cancels (side,
  // face), as often as they are left over.
  std::vector<std::vector<std::pair<int, int>>> leftOf(kBuckets);
  RunTasks(kBuckets, parts, [&](int b) {
    const int lo = bucketStart[size_t(b)], hi = bucketStart[size_t(b) + 1];
    struct Entry {
      int k;        // the first record filed with these corners
      int face[2];  // the last face of each side with them
      int count;    // the part's faces less the result's
    };
    std::vector<Entry> entries;
    size_t slots = 16;
    while (slots < 2 * size_t(hi - lo)) slots <<= 1;
    std::vector<int> slot(slots, -1);
    for (int k = lo; k < hi; ++k) {
      const Turned& t = filed[size_t(k)];
      size_t s = size_t(t.hash) & (slots - 1);
      while (slot[s] >= 0) {
        const Turned& u = filed[size_t(entries[size_t(slot[s])].k)];
        if (u.hash == t.hash && !memcmp(u.c, t.c, sizeof t.c)) break;
        s = (s + 1) & (slots - 1);
      }
      if (slot[s] < 0) {
        slot[s] = int(entries.size());
        entries.push_back(Entry{k, {-1, -1}, 0});
      }
      Entry& e = entries[size_t(slot[s])];
      e.face[t.side] = t.face;
      e.count += t.side == 0 ? 1 : -1;
    }
    std::vector<std::pair<int, int>>& out = leftOf[size_t(b)];
    for (const Entry& e : entries) {
      const int side = e.count > 0 ? 0 : 1;
      for (int k = 0; k < (e.count < 0 ? -e.count : e.count); ++k) out.push_back({side, e.face[side]});
    }
  });
  std::vector<Turned>().swap(filed);
  for (const auto& l : leftOf) left->insert(left->end(), l.begin(), l.end());
}

// Whether a clean-up step kept the surface of a part: the part and the
// step's result turned over close each other (corners within SMALLF of one
// another taken as one, edges split at the corners lying within SMALLF of
// them, every edge then met as often each way) and enclose no more than
// SMALLF times their area. The merges and the removal of degenerate faces move
// points of a finely curved part, its seam with the other part among them, by
// up to SMALLF2 (or drop faces that are not flat); such a step is not taken.
//
// Faces the step left as they were (the same corners in the same turn) meet
// their turned copy edge for edge and are passed over; the corners are welded
// only as far as the other faces and the edges left open ask, each to the
// lowest point of its chain of points within SMALLF.
bool KeepsSurface(const CObject3D* before, const CObject3D* after) {
  if (!AllFaceCornersValid(*before) || !AllFaceCornersValid(*after)) return false;
  const CObject3D* both[2] = {before, after};
  const int nbf = std::max(before->nFaces, 0);
  const int total = nbf + std::max(after->nFaces, 0);
  const int workers = SharedWorkers();
  const int parts = total < 4096 ? 1 : workers;
  // The volume first: it refuses most steps that move the surface at once.
  // Each face's share is found on the workers, the sums are taken in order.
  double volume = 0, area = 0;
  {
    std::vector<double> share(2 * static_cast<size_t>(total));
    RunRanges(total, parts, 1024, [&](int, int from, int to) {
      for (int g = from; g < to; ++g) {
        const CObject3D* o = both[g < nbf ? 0 : 1];
        const CFace& f = o->Faces[g < nbf ? g : g - nbf];
        const CVector &A = o->Vertices[f.v0].Stok, &B = o->Vertices[f.v1].Stok, &C = o->Vertices[f.v2].Stok;
        CVector w;
        w.cross(C - A, B - A);
        const double v = (double(A.x) * (double(C.y) * B.z - double(C.z) * B.y) +
                          double(A.y) * (double(C.z) * B.x - double(C.x) * B.z) +
                          double(A.z) * (double(C.x) * B.y - double(C.y) * B.x)) / 6.0;
        share[2 * size_t(g)] = o == before ? v : -v;
        share[2 * size_t(g) + 1] = 0.5 * w.Norme();
      }
    });
    for (size_t k = 0; k < share.size(); k += 2) {
      volume += share[k];
      area += share[k + 1];
    }
  }
  if (fabs(volume) > SMALLF * area) return false;
  const float weld = SMALLF;
  std::vector<CVector> p;  // the vertices of both
  p.reserve(size_t(before->nVertices) + size_t(after->nVertices));
  for (const CObject3D* o : both)
    for (int i = 0; i < o->nVertices; ++i) p.push_back(o->Vertices[i].Stok);
  bool finite = weld >= 0 && weld < 1e30f;
  for (const CVector& c : p) finite = finite && fabsf(c.x) < 1e30f && fabsf(c.y) < 1e30f && fabsf(c.z) < 1e30f;
  if (!finite) return KeepsSurfaceAll(before, after);
  const int n = int(p.size());
  const int nb = before->nVertices;
  // The points filed by cell for the welds asked for below, beside the
  // matching of the faces.
  double spacing = n > 0 ? sqrt(area / double(n)) : 1.0;
  if (!(spacing > 4.0 * weld)) spacing = 4.0 * weld;
  if (!(spacing > 0)) spacing = 1.0;
  std::unique_ptr<PointCells> filedPoints;
  std::vector<std::pair<int, int>> left;  // side, face
  RunTasks(2, parts > 1 ? 2 : 1, [&](int task) {
    if (task == 1) {
      filedPoints.reset(new PointCells(p, spacing));
      return;
    }
    Match(both, nbf, total, parts, &left);
  });
  const PointCells& cells = *filedPoints;
  auto in = [weld](const CVector& c, const CVector& q) {  // q in c's weld box
    const float lo[3] = {c.x - weld, c.y - weld, c.z - weld}, hi[3] = {c.x + weld, c.y + weld, c.z + weld};
    const CBox b{{q.x, q.y, q.z}, {q.x, q.y, q.z}};
    return CBoxTree::Meets(b, lo, hi);
  };
  // Points u and j are one when within weld of each other and each in the
  // other's weld box (either way round): the relation the chains follow.
  auto near = [&](int u, auto visit) {
    const CVector pu = p[size_t(u)];
    const double c[3] = {pu.x, pu.y, pu.z};
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
      const double margin = 2.0 * weld + 1e-6 * (fabs(c[k]) + weld);
      lo[k] = c[k] - margin;
      hi[k] = c[k] + margin;
    }
    cells.Near(lo, hi, [&](int j) {
      if (j == u || (p[size_t(j)] - pu).Norme() > weld) return;
      if (!in(pu, p[size_t(j)]) && !in(p[size_t(j)], pu)) return;
      visit(j);
    });
  };
  std::vector<int> id(static_cast<size_t>(n), -1);
  std::vector<int> chain, todo;
  auto root = [&](int i) {
    if (id[size_t(i)] >= 0) return id[size_t(i)];
    chain.assign(1, i);
    todo.assign(1, i);
    id[size_t(i)] = n;  // met
    while (!todo.empty()) {
      const int u = todo.back();
      todo.pop_back();
      near(u, [&](int j) {
        if (id[size_t(j)] >= 0) return;
        id[size_t(j)] = n;
        chain.push_back(j);
        todo.push_back(j);
      });
    }
    const int low = *std::min_element(chain.begin(), chain.end());
    for (int j : chain) id[size_t(j)] = low;
    return low;
  };
  // The corners of the faces left over and their whole chains at once: the
  // neighbours of the points met, found on the workers a round at a time,
  // joined under the lowest point of each chain (what root gives).
  {
    std::vector<int> round;
    std::vector<unsigned char> met(static_cast<size_t>(n), 0);
    auto meet = [&](int v) {
      if (met[size_t(v)]) return;
      met[size_t(v)] = 1;
      id[size_t(v)] = v;
      round.push_back(v);
    };
    for (const auto& s : left) {
      const CFace& f = both[s.first]->Faces[s.second];
      const int offset = s.first == 0 ? 0 : nb;
      for (int v : {f.v0, f.v1, f.v2}) meet(offset + v);
    }
    auto find = [&id](int i) {
      while (id[size_t(i)] != i) i = id[size_t(i)] = id[size_t(id[size_t(i)])];
      return i;
    };
    std::vector<std::vector<std::pair<int, int>>> links(static_cast<size_t>(std::max(parts, 1)));
    while (!round.empty()) {
      RunRanges(int(round.size()), parts, 1024, [&](int r, int from, int to) {
        std::vector<std::pair<int, int>>& out = links[size_t(r)];
        out.clear();
        for (int k = from; k < to; ++k) {
          const int u = round[size_t(k)];
          near(u, [&](int j) { out.push_back({u, j}); });
        }
      });
      round.clear();
      for (std::vector<std::pair<int, int>>& out : links) {
        for (const auto& l : out) {
          meet(l.second);
          const int a = find(l.first), b = find(l.second);
          if (a != b) id[size_t(std::max(a, b))] = std::min(a, b);
        }
        out.clear();
      }
    }
    for (int v = 0; v < n; ++v)
      if (met[size_t(v)]) id[size_t(v)] = find(v);
  }

  // Net count of each edge between welded corners: + one way, - the other;
  // the part's faces as they are, the result's turned over. The counts of the
  // faces left over are summed in key order, only edges left open kept.
  std::unordered_map<uint64_t, int> net;
  auto key = [](int a, int b) { return (uint64_t(uint32_t(std::min(a, b))) << 32) | uint32_t(std::max(a, b)); };
  auto count = [&](int a, int b, int k) { net[key(a, b)] += a < b ? k : -k; };
  {
    std::vector<std::pair<uint64_t, int>> edges;
    edges.reserve(3 * left.size());
    for (const auto& s : left) {
      const CObject3D* o = both[s.first];
      const int offset = s.first == 0 ? 0 : nb;
      const CFace& f = o->Faces[s.second];
      const int c[3] = {id[size_t(offset + f.v0)], id[size_t(offset + (s.first == 0 ? f.v1 : f.v2))],
                        id[size_t(offset + (s.first == 0 ? f.v2 : f.v1))]};
      if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) continue;
      for (int k = 0; k < 3; ++k) {
        const int a = c[k], b = c[(k + 1) % 3];
        edges.push_back({key(a, b), a < b ? 1 : -1});
      }
    }
    std::sort(edges.begin(), edges.end());
    for (size_t i = 0; i < edges.size();) {
      int sum = 0;
      size_t j = i;
      for (; j < edges.size() && edges[j].first == edges[i].first; ++j) sum += edges[j].second;
      if (sum != 0) net[edges[i].first] = sum;
      i = j;
    }
  }
  // The edges left unmatched, split at the corners lying on them.
  std::vector<std::pair<int, int>> open;  // from, to, as often as unmatched
  for (const auto& e : net)
    for (int k = 0; k < (e.second < 0 ? -e.second : e.second); ++k) {
      const int a = int(e.first >> 32), b = int(e.first & 0xffffffffu);
      open.push_back(e.second > 0 ? std::make_pair(a, b) : std::make_pair(b, a));
    }
  std::vector<std::pair<float, int>> inner;
  for (const auto& e : open) {
    const int a = e.first, b = e.second;
    const CVector pa = p[size_t(a)], ab = p[size_t(b)] - pa;
    const float l2 = ab.Norme2();
    inner.clear();
    const CVector& pb = p[size_t(b)];
    const float qlo[3] = {std::min(pa.x, pb.x) - weld, std::min(pa.y, pb.y) - weld, std::min(pa.z, pb.z) - weld};
    const float qhi[3] = {std::max(pa.x, pb.x) + weld, std::max(pa.y, pb.y) + weld, std::max(pa.z, pb.z) + weld};
    const double dlo[3] = {qlo[0], qlo[1], qlo[2]}, dhi[3] = {qhi[0], qhi[1], qhi[2]};
    cells.Near(dlo, dhi, [&](int j) {
      const CVector& q = p[size_t(j)];
      if (!CBoxTree::Meets(CBox{{q.x, q.y, q.z}, {q.x, q.y, q.z}}, qlo, qhi)) return;
      if (j == a || j == b) return;
      const float t = l2 > 0 ? (q - pa).dot(ab) / l2 : 0;
      if (!(t > 0 && t < 1 && (q - (pa + ab * t)).Norme() <= weld)) return;
      if (root(j) != j) return;
      inner.push_back({t, j});
    });
    if (inner.empty()) continue;
    CountThroughInner(inner, a, b, count);
  }
  for (const auto& e : net)
    if (e.second != 0) return false;
  return true;
}

// A key of a surface that does not depend on the order of its vertices and
// faces: the sum of one hash a face over its corners' positions, taken from
// the lowest corner on.
uint64_t SurfaceKey(const CObject3D* o) {
  // A sum: ranges of faces on the workers give the same key.
  const int nf = o->nFaces;
  const int parts = nf < 16384 ? 1 : SharedWorkers();
  std::vector<uint64_t> sums(size_t(parts), 0);
  RunRanges(nf, parts, 4096, [&](int r, int from, int to) {
    uint64_t sum = 0;
    for (int i = from; i < to; ++i) {
      const CFace& f = o->Faces[i];
      uint32_t c[3][3];
      const int v[3] = {f.v0, f.v1, f.v2};
      for (int k = 0; k < 3; ++k) memcpy(c[k], &o->Vertices[v[k]].Stok, sizeof c[k]);
      int first = 0;
      for (int k = 1; k < 3; ++k)
        if (memcmp(c[k], c[first], sizeof c[k]) < 0) first = k;
      uint64_t h = 1469598103934665603ull;
      for (int k = 0; k < 3; ++k)
        for (uint32_t word : c[(first + k) % 3]) h = (h ^ word) * 1099511628211ull;
      sum += h ^ (h >> 29);
    }
    sums[size_t(r)] = sum;
  });
  uint64_t sum = uint64_t(nf);
  for (uint64_t s : sums) sum += s;
  return sum;
}

// Clears the vertex and face marks of world object n, if there is one.
void CleanTags(QEL* s, int n) {
  if (n < 0 || n >= WorldCount(s) || !s->World[n]) return;
  CObject3D* o = s->World[n];
  for (int i = 0; i < o->nVertices && o->Vertices; ++i) o->Vertices[i].tag = o->Vertices[i].tag2 = 0;
  for (int i = 0; i < o->nFaces && o->Faces; ++i) o->Faces[i].tag = o->Faces[i].tag2 = 0;
}

// World object n is released; the table's last object takes its slot.
void RemoveWorld(QEL* s, int n) {
  const int last = WorldCount(s) - 1;
  DeleteObject(s->World[n]);
  s->World[n] = nullptr;
  if (n != last) {
    s->World[n] = s->World[last];
    WorldObjectSelected[n] = WorldObjectSelected[last];
    s->WorldAttribute[n] = s->WorldAttribute[last];
    s->World[last] = nullptr;
    if (s->World[n]) s->World[n]->Modified = 1;
  }
  WorldObjectSelected[last] = 0;
  s->nbWorld = last;
}

// The object released, the result in its slot under its name and Layer.
void Replace(QEL* s, int n, CObject3D* result, const char* name, int layer) {
  DeleteObject(s->World[n]);
  s->World[n] = result;
  result->Layer = layer;
  memcpy(result->Name, name, OBJECT_NAME_SIZE);
  result->Modified = 1;
}

// The results of A (first) and B (second) into their slots, null ones
// removing their operand. Every result is placed before any removal, and the
// higher slot goes first: a removal moves only the table's last object, which
// then is never the other operand still to be removed.
void PlaceResults(QEL* s, CObject3D* first, CObject3D* second, BooleanMarks* marks) {
  const int slots[2] = {s->Focus, s->FocusOld};
  CObject3D* results[2] = {first, second};
  char names[2][OBJECT_NAME_SIZE];
  int layers[2];
  for (int k = 0; k < 2; ++k) {
    memcpy(names[k], s->World[slots[k]]->Name, OBJECT_NAME_SIZE);
    layers[k] = s->World[slots[k]]->Layer;
  }
  int kept[2];
  for (int k = 0; k < 2; ++k) {
    kept[k] = results[k] ? 1 : 0;
    if (results[k]) Replace(s, slots[k], results[k], names[k], layers[k]);
  }
  const int order[2] = {slots[0] > slots[1] ? 0 : 1, slots[0] > slots[1] ? 1 : 0};
  for (int k : order)
    if (!results[k]) RemoveWorld(s, slots[k]);
  CleanTags(s, s->Focus);
  CleanTags(s, s->FocusOld);
  const int n = WorldCount(s);
  const int top = n > 0 ? n - 1 : 0;
  if (s->Focus >= n) s->Focus = top;
  if (s->FocusOld >= n) s->FocusOld = top;
  boolean_full = 0;
  if (marks) marks->first = kept[0], marks->second = kept[1];
}

// Takes the workers' results (the globals are cleared, the caller owns them).
void TakeResults(CObject3D** first, CObject3D** second) {
  *first = thread_obj1;
  *second = thread_obj2;
  thread_obj1 = thread_obj2 = nullptr;
}

}  // namespace

void* ThreadBooleanAdd1Proc(void*) {
  Work(ADD1);
  pthread_exit(nullptr);
}
void* ThreadBooleanAdd2Proc(void*) {
  Work(ADD2);
  pthread_exit(nullptr);
}
void* ThreadBooleanSub1Proc(void*) {
  Work(SUB1);
  pthread_exit(nullptr);
}
void* ThreadBooleanSub2Proc(void*) {
  Work(SUB2);
  pthread_exit(nullptr);
}
void* ThreadBooleanCut1Proc(void*) {
  Work(CUT1);
  pthread_exit(nullptr);
}
void* ThreadBooleanCut2Proc(void*) {
  Work(CUT2);
  pthread_exit(nullptr);
}

namespace {

// BooleanWorkerPair on operands already checked (ValidPair).
bool RunPair(QEL* scene, int pair) {
  thread_obj1 = thread_obj2 = nullptr;
  static void* (*const procs[3][2])(void*) = {{ThreadBooleanAdd1Proc, ThreadBooleanAdd2Proc},
                                              {ThreadBooleanSub1Proc, ThreadBooleanSub2Proc},
                                              {ThreadBooleanCut1Proc, ThreadBooleanCut2Proc}};
  pairA = scene->World[scene->Focus];
  pairB = scene->World[scene->FocusOld];
  failed[0] = failed[1] = false;
  pthread_t threads[2];
  bool started[2];
  for (int w = 0; w < 2; ++w) started[w] = Start(&threads[w], procs[pair][w], w + 1);
  for (int w = 0; w < 2; ++w)
    if (!started[w]) Work(2 * pair + w);
  for (int w = 0; w < 2; ++w)
    if (started[w]) pthread_join(threads[w], nullptr);
  pairA = pairB = nullptr;
  if (failed[0] || failed[1]) {
    DeleteObject(thread_obj1);
    DeleteObject(thread_obj2);
    thread_obj1 = thread_obj2 = nullptr;
    return false;
  }
  // The raw parts meet edge for edge; each clean-up's welds (a few, each
  // moving a corner by SMALLF at most) and merges may move a point of the
  // seam, or leave it out, on one side only: the seams meet again point for
  // point.
  if (pair != BOOLEAN_PAIR_CUT && thread_obj1 && thread_obj2) MeetRims(thread_obj1, thread_obj2, kRimReach * SMALLF);
  return true;
}

}  // namespace

bool BooleanWorkerPair(QEL* scene, int pair) {
  thread_obj1 = thread_obj2 = nullptr;
  if (pair < BOOLEAN_PAIR_ADD || pair > BOOLEAN_PAIR_CUT || !ValidPair(scene)) return false;
  return RunPair(scene, pair);
}

namespace {

// Faces from which the clean-up's first merge has company on a pool.
constexpr int kBesideFaces = 2048;

// The weld that keeps face groups apart, each face's group its nL: the
// surface is replaced when the weld gives an object.
bool GroupWeld(Held& surface) {
  CObject3D* o = surface.o;
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = o->Faces[i].nL;
  CObject3D* next = ConvertLinearTag(o, SMALLF, SMALLF2);
  if (next) surface.Reset(next);
  return next != nullptr;
}

}  // namespace

CObject3D* PostBool(CObject3D* r) {
  if (!r) return nullptr;
  for (int i = 0; i < r->nVertices && r->Vertices; ++i) r->Vertices[i].tag = r->Vertices[i].tag2 = 0;
  for (int i = 0; i < r->nFaces && r->Faces; ++i) r->Faces[i].tag = r->Faces[i].tag2 = 0;
  // The welds move corners by SMALLF at most; the merges and the removal of
  // degenerate faces are taken only where they keep the surface. A surface
  // whose merge was refused is not offered to the next merges: they would move
  // it alike.
  Held step(ConvertLinear(r, SMALLF, SMALLF2));
  if (!step.o) return nullptr;
  bool refused = false;
  uint64_t refusedKey = 0;
  const CObject3D* keyed = nullptr;  // the surface whose key is stepKey
  uint64_t stepKey = 0;
  auto key = [&] {
    if (keyed != step.o) stepKey = SurfaceKey(step.o), keyed = step.o;
    return stepKey;
  };
  auto guarded = [&](CObject3D* (*clean)(CObject3D*)) {
    if (refused && key() == refusedKey) return;
    keyed = nullptr;  // the step may reorder its argument
    CObject3D* next = clean(step.o);
    if (next && KeepsSurface(step.o, next)) {
      step.Reset(next);
      return;
    }
    DeleteObject(next);
    refused = true;
    refusedKey = key();
  };
  auto groupWeld = [&step, &keyed] {
    keyed = nullptr;
    GroupWeld(step);
  };
  if (SharedWorkers() > 1 && step.o->nFaces >= kBesideFaces) {
    // The first merge on the pool beside the steps that follow its refusal,
    // the usual outcome on a finely curved part. They run on a copy ordered as
    // the merge's weld orders the surface: the group weld and, while the
    // surface is the one refused, the second group weld. A merge taken drops
    // them.
    Held copy(step.o->Duplicate2()), next, welded;
    uint64_t copyKey = 0, weldedKey = 0;
    bool kept = false;
    bool last = false;  // welded is the clean-up's result if the merge is refused
    RunTasks(2, 2, [&](int task) {
      if (task == 0) {
        next.Reset(OptimizeKeepingRim(step.o));
        kept = next.o && KeepsSurface(step.o, next.o);
        return;
      }
      if (!AllFaceCornersValid(*copy.o)) return;
      CleanNaN(copy.o);
      copy.o->ReorderY();
      copyKey = SurfaceKey(copy.o);
      if (!GroupWeld(copy)) return;
      welded.Reset(copy.Take());
      weldedKey = SurfaceKey(welded.o);
      if (weldedKey != copyKey) return;
      // Neither Degen nor the second merge would be offered this surface.
      GroupWeld(welded);
      last = true;
    });
    keyed = nullptr;
    if (kept) {
      step.Reset(next.Take());
      groupWeld();
    } else {
      refused = true;
      refusedKey = welded.o ? copyKey : key();
      if (!welded.o) {
        groupWeld();
      } else {
        if (last) return welded.Take();
        step.Reset(welded.Take());
        keyed = step.o;
        stepKey = weldedKey;
      }
    }
  } else {
    guarded(OptimizeKeepingRim);
    groupWeld();
  }
  guarded(Degen);
  guarded(OptimizeKeepingRim);
  groupWeld();
  return step.Take();
}

CObject3D* BoolSelected(QEL* scene, int object, int cutter) {
  if (!scene || !UsableSlot(scene, object) || !UsableSlot(scene, cutter)) return nullptr;
  CObject3D* o = scene->World[object];
  CObject3D* c = scene->World[cutter];
  long sum = 0;
  for (int i = 0; i < c->nFaces; ++i) sum += c->Faces[i].tag = c->Faces[i].tag2;
  if (sum <= 0) return nullptr;
  Held selected(c->DuplicateSelected2(1));
  if (!selected.o) return o->Duplicate2();
  selected.o->ReorderY();
  Held copy(o->Duplicate2());
  copy.o->ReorderY();
  CBSPVolumic tree;
  tree.SplitBias = 1.0f;
  tree.FullCut = boolean_full;
  tree.GroupCoplanar = 0;
  Held r(Boolean(&tree, copy.o, selected.o, 2, o->Status != 0 ? -1.0f : 1.0f, 1.0f));
  tree.Free();
  return r.o ? PostBool(r.o) : nullptr;
}

bool BooleanOperands(const QEL* scene) { return !TOGGLE_SELECTION && ValidPair(scene); }

bool BooleanSelectedFaces(const QEL* scene) {
  if (!ValidPair(scene)) return false;
  for (int n : {scene->Focus, scene->FocusOld}) {
    const CObject3D* o = scene->World[n];
    bool any = false;
    for (int i = 0; i < o->nFaces && !any; ++i) any = o->Faces[i].tag2 != 0;
    if (!any) return false;
  }
  return true;
}

bool BooleanSplitFits(const QEL* scene) { return scene && scene->nbWorld >= 0 && scene->nbWorld < SCENE_OBJECTS; }

bool BooleanAddSub(QEL* scene, bool sub, BooleanMarks* marks) {
  if (!BooleanOperands(scene)) return false;
  if (!RunPair(scene, sub ? BOOLEAN_PAIR_SUB : BOOLEAN_PAIR_ADD)) return false;
  CObject3D *first, *second;
  TakeResults(&first, &second);
  PlaceResults(scene, first, second, marks);
  return true;
}

bool BooleanCutSelected(QEL* scene, BooleanMarks* marks) {
  if (!BooleanOperands(scene) || !BooleanSelectedFaces(scene)) return false;
  Held r1, r2;
  try {
    r1.Reset(BoolSelected(scene, scene->Focus, scene->FocusOld));
    r2.Reset(BoolSelected(scene, scene->FocusOld, scene->Focus));
  } catch (...) {
    return false;
  }
  PlaceResults(scene, r1.Take(), r2.Take(), marks);
  return true;
}

bool BooleanSplit(QEL* scene) {
  if (!BooleanOperands(scene) || !BooleanSplitFits(scene)) return false;
  const int a = scene->Focus;
  CObject3D* A = scene->World[a];
  char name[OBJECT_NAME_SIZE];
  memcpy(name, A->Name, OBJECT_NAME_SIZE);
  if (!RunPair(scene, BOOLEAN_PAIR_CUT)) return false;
  CObject3D *first, *second;
  TakeResults(&first, &second);
  const int layer = A->Layer;
  if (first) {
    Replace(scene, a, first, name, layer);
    CleanTags(scene, a);
  } else {
    RemoveWorld(scene, a);
  }
  if (second) {
    const int n = WorldCount(scene);
    scene->World[n] = second;
    WorldObjectSelected[n] = 0;
    second->Layer = layer;
    memcpy(second->Name, name, OBJECT_NAME_SIZE);
    second->Modified = 1;
    scene->nbWorld = n + 1;
    CleanTags(scene, n);
  }
  boolean_full = 0;
  return true;
}

void BooleanAdd(QEL* scene) {
  if (!scene || TOGGLE_ADDED) return;
  boolean_full = 0;
  BooleanAddSub(scene, false, nullptr);
}

void BooleanSub(QEL* scene) {
  if (!scene || TOGGLE_ADDED) return;
  boolean_full = 0;
  BooleanAddSub(scene, true, nullptr);
}

void WazaBool(QEL* scene) {
  if (!scene) return;
  boolean_full = 0;
  BooleanSplit(scene);
}
