// The path graph: registration, nearest points, the cheapest-path answer by
// hop-bounded relaxation per first link, subdivision and save slots.
#include "scriptapi/data/pathgraph.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "scriptapi/builtin.h"

AstarGraph Astar;
AstarGraph BanksAstar[ASTAR_BANKS];
int resultAstar = -1;

namespace {

const float kFar = 1000000.0f;

float Length(const AstarGraph& g, int link) {
  const CVector& a = g.points[g.links[link][0]];
  const CVector& b = g.points[g.links[link][1]];
  CVector d;
  d.Init(b.x - a.x, b.y - a.y, b.z - a.z);
  return d.Norme();
}

bool Index(int n, int count, const char* name) {
  if (n >= 0 && n < count) return true;
  ScriptRefuseOverbounds(name, n, count);
  return false;
}

int RegisterPoint(float x, float y, float z) {
  if (Astar.npoints >= ASTAR_MAX) {
    ScriptRefuseOverbounds("AstarRegisterPoint", Astar.npoints, ASTAR_MAX);
    return 0;
  }
  Astar.points[Astar.npoints++].Init(x, y, z);
  return 0;
}

// Subdivides the links with n = (L x a) x b truncated; whole when n < 2 or the
// new points and links would pass the tables.
void Subdivide(bool coefficient, int prm) {
  if (Astar.nlinks <= 0) return;
  float c = kFar;
  for (int k = 0; k < Astar.nlinks; ++k) {
    const float l = Length(Astar, k);
    if (l < c) c = l;
  }
  const float inverse = 1.0f / c;
  const float f = 2.0f * inverse;
  AstarGraph out = Astar;
  out.nlinks = 0;
  for (int k = 0; k < Astar.nlinks; ++k) {
    const int a = Astar.links[k][0], b = Astar.links[k][1];
    const float l = Length(Astar, k);
    const float v = coefficient ? (l * float(prm + 2)) * inverse : l * f;
    // Beyond the tables, or not a number: the link stays whole.
    const long long n = v == v && v < 4096.0f ? (long long)v : 0;
    const int remaining = Astar.nlinks - k - 1;  // each later link keeps at least one place
    if (n < 2 || out.npoints + n - 1 > ASTAR_MAX || out.nlinks + n + remaining > ASTAR_MAX) {
      out.links[out.nlinks][0] = a;
      out.links[out.nlinks][1] = b;
      ++out.nlinks;
      continue;
    }
    const CVector& pa = Astar.points[a];
    const CVector& pb = Astar.points[b];
    const float step = 1.0f / float(n);
    const int m = out.npoints;
    for (long long i = 1; i < n; ++i) {
      const float t = float(i) * step;
      out.points[out.npoints++].Init(pa.x + t * (pb.x - pa.x), pa.y + t * (pb.y - pa.y), pa.z + t * (pb.z - pa.z));
    }
    int from = a;
    for (long long i = 0; i < n; ++i) {
      const int to = i + 1 < n ? m + int(i) : b;
      out.links[out.nlinks][0] = from;
      out.links[out.nlinks][1] = to;
      ++out.nlinks;
      from = to;
    }
  }
  Astar = out;
}

float* VectorArg(Variable* args, int i, const char* name) { return ArgVector(args, i, name); }

}  // namespace

void ResetAstar() {
  memset(&Astar, 0, sizeof Astar);
  memset(BanksAstar, 0, sizeof BanksAstar);
  resultAstar = -1;
}

int AstarNearest(const AstarGraph& g, const CVector& p) {
  float best = kFar;
  int found = -1;
  for (int k = 0; k < g.npoints; ++k) {
    CVector d;
    d.Init(g.points[k].x - p.x, g.points[k].y - p.y, g.points[k].z - p.z);
    const float l = d.Norme();
    if (l < best) {
      best = l;
      found = k;
    }
  }
  return found;
}

int AstarNextPoint(const AstarGraph& g, int s, int d) {
  if (s < 0 || d < 0 || s == d) return -1;
  const int points = ASTAR_MAX;
  const float inf = __builtin_inff();
  float best = kFar;
  int next = -1;
  std::vector<float> cost(static_cast<size_t>(points)), layer(static_cast<size_t>(points));
  for (int first = 0; first < g.nlinks; ++first) {
    const int a = g.links[first][0], b = g.links[first][1];
    int e;
    if (b == s)
      e = a;
    else if (a == s)
      e = b;
    else
      continue;
    // The cheapest walk from e to d over the other links, at most 126 more,
    // summed in path order from s; a cheapest walk repeats no link.
    std::fill(cost.begin(), cost.end(), inf);
    cost[size_t(e)] = Length(g, first);
    for (int hop = 0; hop < ASTAR_PATH_LINKS - 1 && e != d; ++hop) {
      layer = cost;
      bool changed = false;
      for (int k = 0; k < g.nlinks; ++k) {
        if (k == first) continue;
        const int u = g.links[k][0], v = g.links[k][1];
        const float l = Length(g, k);
        // A path ends at d: nothing goes on from it.
        if (u != d && cost[size_t(u)] < inf && cost[size_t(u)] + l < layer[size_t(v)]) {
          layer[size_t(v)] = cost[size_t(u)] + l;
          changed = true;
        }
        if (v != d && cost[size_t(v)] < inf && cost[size_t(v)] + l < layer[size_t(u)]) {
          layer[size_t(u)] = cost[size_t(v)] + l;
          changed = true;
        }
      }
      cost.swap(layer);
      if (!changed) break;
    }
    if (cost[size_t(d)] < best) {
      best = cost[size_t(d)];
      next = e;
    }
  }
  return next;
}

long AstarTabBytes() { return long(sizeof Astar + sizeof BanksAstar + sizeof resultAstar); }

void SaveAstarTab(void* block) {
  char* out = static_cast<char*>(block);
  memcpy(out, &Astar, sizeof Astar);
  memcpy(out + sizeof Astar, BanksAstar, sizeof BanksAstar);
  memcpy(out + sizeof Astar + sizeof BanksAstar, &resultAstar, sizeof resultAstar);
}

void LoadAstarTab(const void* block, int flag) {
  if (!flag) {
    ResetAstar();
    return;
  }
  const char* in = static_cast<const char*>(block);
  memcpy(&Astar, in, sizeof Astar);
  memcpy(BanksAstar, in + sizeof Astar, sizeof BanksAstar);
  memcpy(&resultAstar, in + sizeof Astar + sizeof BanksAstar, sizeof resultAstar);
}

int script_Astar_solve(Variable* args) {
  static const char kName[] = "AstarSolve";
  const float* from = VectorArg(args, 0, kName);
  const float* to = from ? VectorArg(args, 1, kName) : nullptr;
  if (!from || !to) return -1;
  CVector p, q;
  p.Init(from[0], from[1], from[2]);
  q.Init(to[0], to[1], to[2]);
  resultAstar = AstarNextPoint(Astar, AstarNearest(Astar, p), AstarNearest(Astar, q));
  return resultAstar;
}

int script_Astar_registerpoint(Variable* args) {
  return RegisterPoint(ArgFloat(args, 0), ArgFloat(args, 1), ArgFloat(args, 2));
}

int script_Astar_registerpoint2(Variable* args) {
  const float* v = VectorArg(args, 0, "AstarRegisterPointV");
  return v ? RegisterPoint(v[0], v[1], v[2]) : 0;
}

int script_Astar_clearpoints(Variable*) {
  Astar.npoints = 0;
  return 0;
}

int script_Astar_registerlink(Variable* args) {
  static const char kName[] = "AstarRegisterLink";
  const int a = ArgInt(args, 0), b = ArgInt(args, 1);
  if (!Index(a, ASTAR_MAX, kName) || !Index(b, ASTAR_MAX, kName)) return 0;
  if (Astar.nlinks >= ASTAR_MAX) {
    ScriptRefuseOverbounds(kName, Astar.nlinks, ASTAR_MAX);
    return 0;
  }
  Astar.links[Astar.nlinks][0] = a;
  Astar.links[Astar.nlinks][1] = b;
  ++Astar.nlinks;
  return 0;
}

int script_Astar_clearlinks(Variable*) {
  Astar.nlinks = 0;
  return 0;
}

int script_Astar_closest(Variable* args) {
  const float* v = VectorArg(args, 0, "AstarClosest");
  if (!v) return -1;
  CVector p;
  p.Init(v[0], v[1], v[2]);
  return AstarNearest(Astar, p);
}

int script_Astar_getlinkA(Variable* args) {
  const int n = ArgInt(args, 0);
  return Index(n, Astar.nlinks, "AstarLinkA") ? Astar.links[n][0] : -1;
}

int script_Astar_getlinkB(Variable* args) {
  const int n = ArgInt(args, 0);
  return Index(n, Astar.nlinks, "AstarLinkB") ? Astar.links[n][1] : -1;
}

int script_Astar_getpoint(Variable* args) {
  static const char kName[] = "AstarGetPoint";
  const int n = ArgInt(args, 0);
  if (!Index(n, Astar.npoints, kName)) return 0;
  if (float* v = VectorArg(args, 1, kName)) {
    v[0] = Astar.points[n].x;
    v[1] = Astar.points[n].y;
    v[2] = Astar.points[n].z;
  }
  return 0;
}

int script_Astar_getnbpoints(Variable*) { return Astar.npoints; }
int script_Astar_getnblinks(Variable*) { return Astar.nlinks; }

int script_Astar_normalize(Variable*) {
  Subdivide(false, 0);
  return 0;
}

int script_Astar_normalizecoef(Variable* args) {
  Subdivide(true, ArgInt(args, 0));
  return 0;
}

int script_Astar_push(Variable* args) {
  const int bank = ArgInt(args, 0);
  if (Index(bank, ASTAR_BANKS, "AstarPushBank")) BanksAstar[bank] = Astar;
  return 0;
}

int script_Astar_pop(Variable* args) {
  const int bank = ArgInt(args, 0);
  if (Index(bank, ASTAR_BANKS, "AstarPopBank")) Astar = BanksAstar[bank];
  return 0;
}
