// The voxel affectation as first written: a recursive group flood and, for
// every group, a rescan of all faces for its members. Kept to check the fast
// form against.
#pragma once

#include <math.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/skinnodes.h"
#include "modelling/bones/voxelaffect.h"

namespace voxel_literal {

struct Run {
  CObject3D* o;
  int nf;
  VoxelGridSize g;
  CVector mn;
  float ext[3];
  ClosieLists lists;
  std::vector<int> grid, cx, cy, cz, cell;
  std::vector<CVector> centre;
  std::vector<float> area;
  std::vector<int> state;  // 0 open, 1 pending, 2 resolved, 3 retry, 4 unresolved, 5 done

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
  void Paint(int f) {
    const CFace& F = o->Faces[f];
    const int value = BoneIndex(o->Vertices[F.v0], 0) + 1;
    if (area[f] <= g.threshold) {
      grid[CellOf(centre[f])] = value;
      return;
    }
    const int k = (int)floorf(area[f] / g.threshold);
    const CVector a = o->Vertices[F.v0].Stok, b = o->Vertices[F.v1].Stok, c = o->Vertices[F.v2].Stok;
    for (int i = 0; i <= k; ++i)
      for (int j = 0; j <= k; ++j)
        grid[CellOf(a + ((b - a) + (c - b) * ((float)j / (float)k)) * ((float)i / (float)k))] = value;
  }
  void Fill(int w, int t) {
    for (int a = lists.First[w]; a < lists.First[w + 1]; ++a) {
      CFace& F = o->Faces[lists.Faces[a]];
      F.tag = t;
      for (int u : {F.v0, F.v1, F.v2})
        for (int b = lists.First[u]; b < lists.First[u + 1]; ++b) o->Faces[lists.Faces[b]].tag = t;
    }
  }
  void Flood(int f, int t) {
    if (o->Faces[f].tag != 0) return;
    o->Faces[f].tag = t;
    const CFace& F = o->Faces[f];
    for (int n : {F.f01, F.f12, F.f20})
      if (n >= 0 && n < nf) Flood(n, t);
    Fill(F.v0, t);
    Fill(F.v1, t);
    Fill(F.v2, t);
  }
  void Bind(int t, int bone) {
    for (int i = 0; i < nf; ++i)
      if (o->Faces[i].tag == t)
        for (int v : {o->Faces[i].v0, o->Faces[i].v1, o->Faces[i].v2}) SetBoneIndex(o->Vertices[v], 0, bone);
  }
  void SetState(int t, int s) {
    for (int i = 0; i < nf; ++i)
      if (o->Faces[i].tag == t) state[i] = s;
  }
  int Own(int t) const {
    for (int i = 0; i < nf; ++i)
      if (o->Faces[i].tag == t && grid[cell[i]]) return grid[cell[i]] - 1;
    return -1;
  }
  int Near(int t) const {
    static const int d[6][3] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < nf; ++i) {
      if (o->Faces[i].tag != t) continue;
      for (const auto& s : d) {
        const int x = cx[i] + s[0], y = cy[i] + s[1], z = cz[i] + s[2];
        if (x < 0 || y < 0 || z < 0 || x >= g.n[0] || y >= g.n[1] || z >= g.n[2]) continue;
        const int v = grid[(x * g.n[1] + y) * g.n[2] + z];
        if (v) return v - 1;
        break;
      }
    }
    return -1;
  }
  int Window(int t) const {
    float best = 1e30f;
    int bone = -1;
    for (int i = 0; i < nf; ++i) {
      if (o->Faces[i].tag != t) continue;
      for (int dx = -4; dx <= 4; ++dx)
        for (int dy = -4; dy <= 4; ++dy)
          for (int dz = -4; dz <= 4; ++dz) {
            const int x = cx[i] + dx, y = cy[i] + dy, z = cz[i] + dz;
            if (x < 0 || y < 0 || z < 0 || x >= g.n[0] || y >= g.n[1] || z >= g.n[2]) continue;
            const int v = grid[(x * g.n[1] + y) * g.n[2] + z];
            const float dist = sqrtf((float)(dx * dx + dy * dy + dz * dz));
            if (v && dist < best) best = dist, bone = v - 1;
          }
    }
    return bone;
  }
};

// Same contract as AffectCloseVoxel, for objects whose corners are valid.
inline void AffectCloseVoxelLiteral(CObject3D* o) {
  Run r;
  r.o = o;
  const int nf = r.nf = o->nFaces;
  r.lists.Build(o);
  r.centre.resize(nf);
  r.area.resize(nf);
  for (int i = 0; i < nf; ++i) {
    const CFace& F = o->Faces[i];
    const CVector a = o->Vertices[F.v0].Stok, b = o->Vertices[F.v1].Stok, c = o->Vertices[F.v2].Stok;
    r.centre[i] = (a + b + c) * (1.0f / 3.0f);
    CVector n;
    n.cross(b - a, c - a);
    r.area[i] = 0.5f * n.Norme();
  }
  r.g = VoxelGridOf(o);
  CVector mx;
  Box(o, r.mn, mx);
  r.ext[0] = mx.x - r.mn.x, r.ext[1] = mx.y - r.mn.y, r.ext[2] = mx.z - r.mn.z;
  r.grid.assign((size_t)r.g.n[0] * r.g.n[1] * r.g.n[2], 0);
  for (int i = 0; i < nf; ++i)
    if (o->Faces[i].tag == 1) r.Paint(i);
  r.cx.resize(nf), r.cy.resize(nf), r.cz.resize(nf), r.cell.resize(nf);
  for (int i = 0; i < nf; ++i) {
    r.cx[i] = r.Coord(r.centre[i].x, r.mn.x, 0);
    r.cy[i] = r.Coord(r.centre[i].y, r.mn.y, 1);
    r.cz[i] = r.Coord(r.centre[i].z, r.mn.z, 2);
    r.cell[i] = (r.cx[i] * r.g.n[1] + r.cy[i]) * r.g.n[2] + r.cz[i];
  }
  r.state.assign(nf, 0);
  for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].tag = 0;
  int t = 2;
  for (int f = 0; f < nf; ++f) {
    if (o->Faces[f].tag != 0) continue;
    r.Flood(f, t);
    const int bone = r.Own(t);
    if (bone >= 0)
      r.Bind(t, bone);
    else
      r.SetState(t, 1);
    ++t;
  }
  for (int i = 0; i < nf; ++i)
    if (r.state[i] == 0 && o->Faces[i].tag >= 2) r.Paint(i);
  int unresolved = 0;
  for (int f = 0; f < nf; ++f) {
    if (r.state[f] != 1) continue;
    const int g = o->Faces[f].tag;
    int bone = r.Own(g);
    if (bone < 0) bone = r.Near(g);
    if (bone >= 0) {
      r.Bind(g, bone);
      r.SetState(g, 2);
    } else {
      r.SetState(g, 4);
      ++unresolved;
    }
  }
  for (int pass = 0; pass < 5 && unresolved > 0; ++pass) {
    for (int i = 0; i < nf; ++i)
      if (r.state[i] == 2 && o->Faces[i].tag >= 2) r.Paint(i);
    unresolved = 0;
    for (int f = 0; f < nf; ++f) {
      if (r.state[f] != 4) continue;
      const int g = o->Faces[f].tag;
      int bone = r.Own(g);
      if (bone < 0) bone = r.Near(g);
      if (bone >= 0) {
        r.Bind(g, bone);
        r.SetState(g, 2);
      } else {
        r.SetState(g, 3);
        ++unresolved;
      }
    }
    for (int i = 0; i < nf; ++i)
      if (r.state[i] == 3) r.state[i] = 4;
  }
  for (int f = 0; f < nf; ++f) {
    if (r.state[f] != 4) continue;
    const int g = o->Faces[f].tag;
    const int bone = r.Window(g);
    r.Bind(g, bone >= 0 ? bone : 0);
    r.SetState(g, 0);
  }
  for (int i = 0; i < nf; ++i) r.state[i] = o->Faces[i].tag == 1 ? 5 : 0;
  for (int f = 0; f < nf; ++f) {
    if (r.state[f] != 0) continue;
    const int g = o->Faces[f].tag;
    std::vector<int> votes(nRNT_Nodes > 0 ? nRNT_Nodes : 0, 0);
    for (int i = 0; i < nf; ++i)
      if (o->Faces[i].tag == g)
        for (int v : {o->Faces[i].v0, o->Faces[i].v1, o->Faces[i].v2}) {
          const int id = BoneIndex(o->Vertices[v], 0);
          if (id < nRNT_Nodes) ++votes[id];
        }
    int best = -1;
    for (int id = 0; id < (int)votes.size(); ++id)
      if (votes[id] && (best < 0 || votes[id] > votes[best])) best = id;
    if (best >= 0) r.Bind(g, best);
    r.SetState(g, 5);
  }
  for (int i = 0; i < nf; ++i) o->Faces[i].tag2 = 0;
}

}  // namespace voxel_literal
