// Voxel affectation of the vertices left without a bone: a grid painted with
// the bones of the bound faces, groups of unbound faces flooded with a margin
// of two vertex rings, and one bone per group from its cells, the cells around
// them, a 9 x 9 x 9 window, and finally a vote inside the group.
#include "modelling/bones/voxelaffect.h"

#include <math.h>  // Required for: floorf(), sqrtf()

#include <algorithm>  // Required for: std::sort(), std::unique()
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/skinnodes.h"  // Required for: nRNT_Nodes
#include "modelling/hooks.h"            // Required for: ModellingProgressSet()

float start_percent = 0;
float length_percent = 0;
ClosieLists closiecorres;

void ClosieLists::Build(const CObject3D* obj) {
  const int nv = obj && obj->nVertices > 0 ? obj->nVertices : 0;
  const int nf = obj && obj->nFaces > 0 ? obj->nFaces : 0;
  First.assign(nv + 1, 0);
  Faces.clear();
  if (!obj || !AllFaceCornersValid(*obj)) return;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = obj->Faces[i];
    ++First[f.v0 + 1], ++First[f.v1 + 1], ++First[f.v2 + 1];
  }
  for (int v = 0; v < nv; ++v) First[v + 1] += First[v];
  Faces.resize(First[nv]);
  std::vector<int> next(First.begin(), First.end() - 1);
  for (int i = 0; i < nf; ++i) {
    const CFace& f = obj->Faces[i];
    Faces[next[f.v0]++] = i;
    Faces[next[f.v1]++] = i;
    Faces[next[f.v2]++] = i;
  }
}

void ClosieLists::Release() {
  std::vector<int>().swap(First);
  std::vector<int>().swap(Faces);
}

VoxelGridSize VoxelGridOf(CObject3D* obj) {
  VoxelGridSize g{{1, 1, 1}, 0, 0};
  if (!obj || !obj->Vertices || obj->nVertices <= 0) return g;
  CVector mn, mx;
  Box(obj, mn, mx);
  float e[3] = {mx.x - mn.x, mx.y - mn.y, mx.z - mn.z};
  bool pos[3];
  for (int k = 0; k < 3; ++k) pos[k] = e[k] > 0;
  auto count = [](float ext, float base) {
    const float c = floorf(32.0f * ext / base);
    return c >= 1 ? (c < 1e9f ? (int)c : 1000000000) : 1;
  };
  if (pos[0] && pos[1] && pos[2]) {
    const float ex = e[0], ey = e[1], ez = e[2];
    if (ey < ex && ey < ez) {
      g.base = ey;
      g.n[0] = count(ex, ey), g.n[1] = 32, g.n[2] = count(ez, ey);
    } else if (ex < ey && ex < ez) {
      g.base = ex;
      g.n[0] = 32, g.n[1] = count(ey, ex), g.n[2] = count(ez, ex);
    } else if (ez < ex && ez < ey) {
      g.base = ez;
      g.n[0] = count(ex, ez), g.n[1] = count(ey, ez), g.n[2] = 32;
    } else {
      g.base = ey;
      g.n[0] = g.n[1] = g.n[2] = 32;
    }
  } else {
    // An axis without extent has one cell; the others are sized from the
    // smallest extent among them.
    int smallest = -1;
    bool tie = false;
    for (int k = 0; k < 3; ++k) {
      if (!pos[k]) continue;
      if (smallest < 0 || e[k] < e[smallest]) {
        smallest = k;
        tie = false;
      } else if (e[k] == e[smallest]) {
        tie = true;
      }
    }
    if (smallest >= 0) {
      g.base = e[smallest];
      for (int k = 0; k < 3; ++k)
        if (pos[k]) g.n[k] = tie || k == smallest ? 32 : count(e[k], g.base);
    }
  }
  g.threshold = (g.base / 96.0f) * (g.base / 96.0f);
  return g;
}

namespace {

enum VoxelFaceState : unsigned char {
  VOXEL_OPEN,
  VOXEL_PENDING,
  VOXEL_RESOLVED,
  VOXEL_RETRY,
  VOXEL_UNRESOLVED,
  VOXEL_DONE
};

// FillIt with the faces whose tag it sets appended to touched (when given).
void VoxelFillIt(CObject3D* o, const ClosieLists& l, int w, int tag, std::vector<int>* touched) {
  for (int a = l.First[w]; a < l.First[w + 1]; ++a) {
    const int f = l.Faces[a];
    CFace& F = o->Faces[f];
    if (F.tag != tag) {
      F.tag = tag;
      if (touched) touched->push_back(f);
    }
    const int corners[3] = {F.v0, F.v1, F.v2};
    for (int u : corners)
      for (int b = l.First[u]; b < l.First[u + 1]; ++b) {
        CFace& G = o->Faces[l.Faces[b]];
        if (G.tag == tag) continue;
        G.tag = tag;
        if (touched) touched->push_back(l.Faces[b]);
      }
  }
}

// The group flood in the order of a depth-first recursion: a face's
// neighbours are entered one after the other, each after the whole flood of
// the one before (its vertex rings included), and the face's own rings come
// after all of them.
void VoxelFlood(CObject3D* o, const ClosieLists& l, int face, int tag, std::vector<int>* touched) {
  if (o->Faces[face].tag != 0) return;
  struct Frame {
    int face, next;
  };
  std::vector<Frame> stack;
  o->Faces[face].tag = tag;
  if (touched) touched->push_back(face);
  stack.push_back({face, 0});
  while (!stack.empty()) {
    Frame& top = stack.back();
    const CFace& F = o->Faces[top.face];
    if (top.next < 3) {
      const int n = top.next == 0 ? F.f01 : top.next == 1 ? F.f12 : F.f20;
      ++top.next;
      if (n < 0 || n >= o->nFaces || o->Faces[n].tag != 0) continue;
      o->Faces[n].tag = tag;
      if (touched) touched->push_back(n);
      stack.push_back({n, 0});
      continue;
    }
    const int corners[3] = {F.v0, F.v1, F.v2};
    stack.pop_back();
    for (int v : corners) VoxelFillIt(o, l, v, tag, touched);
  }
}

bool VoxelListsFit(const CObject3D* o, const ClosieLists& l) {
  return o && o->Faces && o->nVertices >= 0 && (int)l.First.size() == o->nVertices + 1 &&
         (int)l.Faces.size() == l.First.back();
}

struct VoxelRun {
  CObject3D* o;
  int nf;
  VoxelGridSize g;
  CVector mn;
  float ext[3];
  std::vector<int> grid;
  std::vector<CVector> centre;
  std::vector<float> area;
  std::vector<int> cx, cy, cz, cell;
  std::vector<unsigned char> state;
  int lastProgress = -1;

  int Coord(float p, float lo, int k) const {
    if (!(ext[k] > 0)) return 0;
    const float c = (p - lo) * (float)(g.n[k] - 1) / ext[k];
    if (!(c >= 0)) return 0;
    if (c >= (float)(g.n[k] - 1)) return g.n[k] - 1;
    return (int)c;
  }
  int CellOf(const CVector& p) const {
    return (Coord(p.x, mn.x, 0) * g.n[1] + Coord(p.y, mn.y, 1)) * g.n[2] + Coord(p.z, mn.z, 2);
  }
  struct PaintBlock {
    int i0, i1, j0, j1;
    int c00, c10, c01, c11;  // cells at (i0, j0), (i1, j0), (i0, j1), (i1, j1)
  };
  std::vector<PaintBlock> blocks;  // the painting's work list, kept between faces
  // Whether the distinct cells of four corners are every cell of the box of
  // their coordinates.
  bool CornersFillTheirBox(int c00, int c10, int c01, int c11) const {
    const int c[4] = {c00, c10, c01, c11};
    int lo[3] = {g.n[0], g.n[1], g.n[2]}, hi[3] = {-1, -1, -1}, distinct = 0;
    for (int m = 0; m < 4; ++m) {
      const int v[3] = {c[m] / (g.n[1] * g.n[2]), c[m] / g.n[2] % g.n[1], c[m] % g.n[2]};
      for (int d = 0; d < 3; ++d) lo[d] = v[d] < lo[d] ? v[d] : lo[d], hi[d] = v[d] > hi[d] ? v[d] : hi[d];
      bool seen = false;
      for (int e = 0; e < m; ++e) seen = seen || c[e] == c[m];
      distinct += !seen;
    }
    return (hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1) == distinct;
  }
  void Paint(int f) {
    const CFace& F = o->Faces[f];
    const int value = BoneIndex(o->Vertices[F.v0], 0) + 1;
    if (!(area[f] > g.threshold)) {
      grid[CellOf(centre[f])] = value;
      return;
    }
    const CVector a = o->Vertices[F.v0].Stok, b = o->Vertices[F.v1].Stok, c = o->Vertices[F.v2].Stok;
    const float kf = floorf(area[f] / g.threshold);
    const int k = kf < 1e6f ? (int)kf : 1000000;
    // Small faces: every sample.
    if (k <= 64) {
      for (int i = 0; i <= k; ++i) {
        const float si = (float)i / (float)k;
        for (int j = 0; j <= k; ++j) grid[CellOf(a + ((b - a) + (c - b) * ((float)j / (float)k)) * si)] = value;
      }
      return;
    }
    const CVector ab = b - a, bc = c - b;
    if (!a.finite() || !ab.finite() || !bc.finite() || !(ab + bc).finite() ||
        !(a + ab).finite() || !(a + (ab + bc)).finite() || !(kf < 1e6f)) {
      grid[CellOf(centre[f])] = value;
      return;
    }
    auto at = [&](int i, int j) {
      return CellOf(a + ((b - a) + (c - b) * ((float)j / (float)k)) * ((float)i / (float)k));
    };
    // Every cell coordinate of the samples is monotonic along j (i fixed) and
    // along i (j fixed), so over a block of samples each coordinate keeps
    // within the range its four corners give. When the corners' cells fill that
    // range's whole box, they are exactly the block's cells; blocks are split
    // only where that fails (near the corners of cells).
    std::vector<PaintBlock>& todo = blocks;
    todo.clear();
    todo.push_back({0, k, 0, k, at(0, 0), at(k, 0), at(0, k), at(k, k)});
    while (!todo.empty()) {
      const PaintBlock q = todo.back();
      todo.pop_back();
      if (q.c10 == q.c00 && q.c01 == q.c00 && q.c11 == q.c00) {
        grid[q.c00] = value;
        continue;
      }
      if ((q.i1 - q.i0 <= 1 && q.j1 - q.j0 <= 1) || CornersFillTheirBox(q.c00, q.c10, q.c01, q.c11)) {
        grid[q.c00] = grid[q.c10] = grid[q.c01] = grid[q.c11] = value;
        continue;
      }
      if (q.i1 - q.i0 >= q.j1 - q.j0) {
        const int m = q.i0 + (q.i1 - q.i0) / 2;
        const int a0 = at(m, q.j0), a1 = at(m, q.j1);
        const int b0 = m + 1 == q.i1 ? q.c10 : at(m + 1, q.j0), b1 = m + 1 == q.i1 ? q.c11 : at(m + 1, q.j1);
        todo.push_back({m + 1, q.i1, q.j0, q.j1, b0, q.c10, b1, q.c11});
        todo.push_back({q.i0, m, q.j0, q.j1, q.c00, a0, q.c01, a1});
      } else {
        const int m = q.j0 + (q.j1 - q.j0) / 2;
        const int a0 = at(q.i0, m), a1 = at(q.i1, m);
        const int b0 = m + 1 == q.j1 ? q.c01 : at(q.i0, m + 1), b1 = m + 1 == q.j1 ? q.c11 : at(q.i1, m + 1);
        todo.push_back({q.i0, q.i1, m + 1, q.j1, b0, b1, q.c01, q.c11});
        todo.push_back({q.i0, q.i1, q.j0, m, q.c00, q.c10, a0, a1});
      }
    }
  }
  void Progress(float v) {
    const int step = (int)floorf(v * 25.0f);
    if (step == lastProgress) return;
    lastProgress = step;
    ModellingProgressSet((float)step * 0.04f);
  }
  void Bind(const std::vector<int>& faces, int bone) {
    for (int f : faces) {
      const CFace& F = o->Faces[f];
      SetBoneIndex(o->Vertices[F.v0], 0, (unsigned short)bone);
      SetBoneIndex(o->Vertices[F.v1], 0, (unsigned short)bone);
      SetBoneIndex(o->Vertices[F.v2], 0, (unsigned short)bone);
    }
  }
  // The first face of the group whose own cell is painted: its bone, or -1.
  int OwnCells(const std::vector<int>& faces) const {
    for (int f : faces)
      if (grid[cell[f]]) return grid[cell[f]] - 1;
    return -1;
  }
  // Per face, the first of its six neighbour cells inside the grid; the first
  // of those that is painted.
  int NeighbourCells(const std::vector<int>& faces) const {
    static const int d[6][3] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f : faces)
      for (const auto& s : d) {
        const int x = cx[f] + s[0], y = cy[f] + s[1], z = cz[f] + s[2];
        if (x < 0 || y < 0 || z < 0 || x >= g.n[0] || y >= g.n[1] || z >= g.n[2]) continue;
        const int v = grid[(x * g.n[1] + y) * g.n[2] + z];
        if (v) return v - 1;
        break;
      }
    return -1;
  }
  int Window(const std::vector<int>& faces) const {
    float best = 1e30f;
    int bone = -1;
    for (int f : faces)
      for (int dx = -4; dx <= 4; ++dx)
        for (int dy = -4; dy <= 4; ++dy)
          for (int dz = -4; dz <= 4; ++dz) {
            const int x = cx[f] + dx, y = cy[f] + dy, z = cz[f] + dz;
            if (x < 0 || y < 0 || z < 0 || x >= g.n[0] || y >= g.n[1] || z >= g.n[2]) continue;
            const int v = grid[(x * g.n[1] + y) * g.n[2] + z];
            const float dist = sqrtf((float)(dx * dx + dy * dy + dz * dz));
            if (v && dist < best) best = dist, bone = v - 1;
          }
    return bone;
  }
};

}  // namespace

void FillIt(CObject3D* obj, int vertex, int tag) {
  if (!VoxelListsFit(obj, closiecorres) || vertex < 0 || vertex >= obj->nVertices) return;
  VoxelFillIt(obj, closiecorres, vertex, tag, nullptr);
}

void TagClosieToClosie(CObject3D* obj, int face, int tag) {
  if (!VoxelListsFit(obj, closiecorres) || face < 0 || face >= obj->nFaces || tag == 0) return;
  if (!AllFaceCornersValid(*obj)) return;
  VoxelFlood(obj, closiecorres, face, tag, nullptr);
}

namespace {

// Steps shared by the run and VoxelBoundGrid: face centres, areas and cells,
// the grid painted with the bound faces.
void VoxelPrepare(CObject3D* obj, VoxelRun& r) {
  r.o = obj;
  const int nf = r.nf = obj->nFaces;
  r.centre.resize(nf);
  r.area.resize(nf);
  for (int i = 0; i < nf; ++i) {
    const CFace& F = obj->Faces[i];
    const CVector a = obj->Vertices[F.v0].Stok, b = obj->Vertices[F.v1].Stok, c = obj->Vertices[F.v2].Stok;
    r.centre[i] = (a + b + c) * (1.0f / 3.0f);
    CVector n;
    n.cross(b - a, c - a);
    r.area[i] = 0.5f * n.Norme();
  }
  r.g = VoxelGridOf(obj);
  CVector mx;
  Box(obj, r.mn, mx);
  r.ext[0] = mx.x - r.mn.x, r.ext[1] = mx.y - r.mn.y, r.ext[2] = mx.z - r.mn.z;
  r.grid.assign((size_t)r.g.n[0] * r.g.n[1] * r.g.n[2], 0);
  for (int i = 0; i < nf; ++i)
    if (obj->Faces[i].tag == 1) r.Paint(i);
  r.cx.resize(nf), r.cy.resize(nf), r.cz.resize(nf), r.cell.resize(nf);
  for (int i = 0; i < nf; ++i) {
    r.cx[i] = r.Coord(r.centre[i].x, r.mn.x, 0);
    r.cy[i] = r.Coord(r.centre[i].y, r.mn.y, 1);
    r.cz[i] = r.Coord(r.centre[i].z, r.mn.z, 2);
    r.cell[i] = (r.cx[i] * r.g.n[1] + r.cy[i]) * r.g.n[2] + r.cz[i];
  }
}

// Objects far thinner on one axis than on the others would need grids of
// gigabytes; they are left alone.
enum { VOXEL_MAX_CELLS = 1 << 27 };

bool VoxelObjectFits(CObject3D* obj) {
  if (!obj || !obj->Vertices || !obj->Faces || obj->nFaces <= 0 || !AllFaceCornersValid(*obj)) return false;
  const VoxelGridSize g = VoxelGridOf(obj);
  return (double)g.n[0] * g.n[1] * g.n[2] <= VOXEL_MAX_CELLS;
}

}  // namespace

std::vector<int> VoxelBoundGrid(CObject3D* obj) {
  if (!VoxelObjectFits(obj)) return {};
  VoxelRun r;
  VoxelPrepare(obj, r);
  return r.grid;
}

void AffectCloseVoxel(CObject3D* obj) {
  if (!VoxelObjectFits(obj)) return;
  VoxelRun r;
  closiecorres.Build(obj);
  VoxelPrepare(obj, r);
  const int nf = r.nf;
  r.Progress(start_percent);

  r.state.assign(nf, VOXEL_OPEN);
  for (int v = 0; v < obj->nVertices; ++v) obj->Vertices[v].tag = 0;

  // Groups, each resolved from its own cells where it can be.
  int nextTag = 2;
  std::vector<int> faces;
  for (int f = 0; f < nf; ++f) {
    if (obj->Faces[f].tag != 0) continue;
    const int g = nextTag++;
    faces.clear();
    VoxelFlood(obj, closiecorres, f, g, &faces);
    std::sort(faces.begin(), faces.end());
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    r.Progress((float)f * length_percent / (float)nf + start_percent);
    const int bone = r.OwnCells(faces);
    if (bone >= 0)
      r.Bind(faces, bone);
    else
      for (int i : faces) r.state[i] = VOXEL_PENDING;
  }
  closiecorres.Release();

  // The faces of each group as the floods left them, in index order.
  const int nGroups = nextTag;
  std::vector<int> first(nGroups + 1, 0), members(nf);
  for (int i = 0; i < nf; ++i) {
    const int t = obj->Faces[i].tag;
    if (t >= 2 && t < nGroups) ++first[t + 1];
  }
  for (int t = 0; t < nGroups; ++t) first[t + 1] += first[t];
  {
    std::vector<int> next(first.begin(), first.end() - 1);
    for (int i = 0; i < nf; ++i) {
      const int t = obj->Faces[i].tag;
      if (t >= 2 && t < nGroups) members[next[t]++] = i;
    }
  }
  auto group = [&](int t) -> const std::vector<int>& {
    if (t < 2 || t >= nGroups) {
      faces.clear();
      return faces;
    }
    faces.assign(members.begin() + first[t], members.begin() + first[t + 1]);
    return faces;
  };
  auto setState = [&](const std::vector<int>& fs, unsigned char s) {
    for (int i : fs) r.state[i] = s;
  };

  for (int i = 0; i < nf; ++i)
    if (r.state[i] == VOXEL_OPEN && obj->Faces[i].tag >= 2) r.Paint(i);

  // A group's bone from its own cells, else their neighbours; false (and the
  // group in failState) when neither is painted.
  auto resolveByCells = [&](const std::vector<int>& fs, int failState) {
    int bone = r.OwnCells(fs);
    if (bone < 0) bone = r.NeighbourCells(fs);
    if (bone < 0) {
      setState(fs, failState);
      return false;
    }
    r.Bind(fs, bone);
    setState(fs, VOXEL_RESOLVED);
    return true;
  };
  int unresolved = 0;
  for (int f = 0; f < nf; ++f) {
    if (r.state[f] != VOXEL_PENDING) continue;
    const std::vector<int>& fs = group(obj->Faces[f].tag);
    r.Progress((float)f * 0.5f * length_percent / (float)nf + start_percent + length_percent);
    if (!resolveByCells(fs, VOXEL_UNRESOLVED)) ++unresolved;
  }
  for (int pass = 0; pass < 5 && unresolved > 0; ++pass) {
    for (int i = 0; i < nf; ++i)
      if (r.state[i] == VOXEL_RESOLVED && obj->Faces[i].tag >= 2) r.Paint(i);
    unresolved = 0;
    for (int f = 0; f < nf; ++f) {
      if (r.state[f] != VOXEL_UNRESOLVED) continue;
      const std::vector<int>& fs = group(obj->Faces[f].tag);
      if (!resolveByCells(fs, VOXEL_RETRY)) ++unresolved;
    }
    for (int i = 0; i < nf; ++i)
      if (r.state[i] == VOXEL_RETRY) r.state[i] = VOXEL_UNRESOLVED;
  }

  ModellingProgressSet(1.0f);
  for (int f = 0; f < nf; ++f) {
    if (r.state[f] != VOXEL_UNRESOLVED) continue;
    const std::vector<int>& fs = group(obj->Faces[f].tag);
    const int bone = r.Window(fs);
    r.Bind(fs, bone >= 0 ? bone : 0);  // nothing painted within reach: the root
    setState(fs, VOXEL_OPEN);
  }

  // The vote: the most frequent bone of each group's corners (the lowest on a tie).
  for (int i = 0; i < nf; ++i) r.state[i] = obj->Faces[i].tag == 1 ? VOXEL_DONE : VOXEL_OPEN;
  const int bins = nRNT_Nodes < 0 ? 0 : nRNT_Nodes > 65536 ? 65536 : nRNT_Nodes;
  std::vector<int> votes(bins, 0), seen;
  for (int f = 0; f < nf; ++f) {
    if (r.state[f] != VOXEL_OPEN) continue;
    const int t = obj->Faces[f].tag;
    group(t);
    if (faces.empty()) faces.assign(1, f);  // a tag no flood gave: the face alone
    seen.clear();
    for (int i : faces) {
      const CFace& F = obj->Faces[i];
      for (int v : {F.v0, F.v1, F.v2}) {
        const int id = BoneIndex(obj->Vertices[v], 0);
        if (id >= bins) continue;
        if (votes[id]++ == 0) seen.push_back(id);
      }
    }
    int best = -1;
    for (int id : seen)
      if (best < 0 || votes[id] > votes[best] || (votes[id] == votes[best] && id < best)) best = id;
    for (int id : seen) votes[id] = 0;
    if (best >= 0) r.Bind(faces, best);
    setState(faces, VOXEL_DONE);
  }
  for (int i = 0; i < nf; ++i) obj->Faces[i].tag2 = 0;
}
