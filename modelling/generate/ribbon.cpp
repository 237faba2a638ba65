// Ribbons from face strips: the walk across shared edges, the smoothing of the
// walked line, the ribbon rebuilt from it and the line as path points.
#include "modelling/generate/ribbon.h"

#include <stdlib.h>  // Required for: rand()

#include "foundation/vector.h"  // Required for: SMALLF, SMALLF2, CVector::Base
#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"

namespace {

bool Neighbour(const CObject3D* o, int n) { return n >= 0 && n < o->nFaces; }

void ClearFaceTags(CObject3D* o) {
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 0;
}

RibbonRecord EdgeRecord(const CVertex& a, const CVertex& b) {
  RibbonRecord r;
  r.Pos = (a.Stok + b.Stok) * 0.5f;
  r.Norm = a.Norm + b.Norm;
  r.Norm.Normalise();
  return r;
}

// c between p and q, unless c's normal turns away from theirs.
void SmoothRecord(RibbonRecord& c, const RibbonRecord& p, const RibbonRecord& q) {
  const CVector ns = p.Norm + q.Norm;
  if (c.Norm.dot(ns) <= 0.0f) return;
  c.Pos = c.Pos * 0.7f + (p.Pos + q.Pos) * 0.15f;
  c.Norm = c.Norm * 0.7f + ns * 0.15f;
  c.Norm.Normalise();
}

// The faces with exactly two open edges are the ends of a strip.
int LastEndFace(const CObject3D* o) {
  int end = -1;
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    const int open = !Neighbour(o, f.f01) + !Neighbour(o, f.f12) + !Neighbour(o, f.f20);
    if (open == 2) end = i;
  }
  return end;
}

// Neighbours, a record array of two records a face and the walk from a random
// face; false (nothing changed) for a source the ribbons refuse.
bool WalkFromRandomFace(CObject3D* source, RibbonLine* line, int* start) {
  if (!source || source->nFaces <= 0 || !source->Faces || source->nVertices <= 0 || !source->Vertices) return false;
  if (!AllFaceCornersValid(*source)) return false;
  const int nf = source->nFaces;
  // The neighbour search skips faces that its weld drops: they stay open. It
  // numbers the faces in nL, which holds the source's light-map indices.
  std::vector<int> lightmaps((size_t)nf);
  for (int i = 0; i < nf; ++i) {
    CFace& f = source->Faces[i];
    f.f01 = f.f12 = f.f20 = -1;
    lightmaps[i] = f.nL;
  }
  source->SetF012Near();
  for (int i = 0; i < nf; ++i) source->Faces[i].nL = lightmaps[i];
  line->Records.assign((size_t)nf * 2, RibbonRecord{});
  line->nribbon = 0;
  line->ribbonclosed = 1;
  ClearFaceTags(source);
  *start = rand() % nf;
  ParseRecObj(line, source, *start, *start);
  return true;
}

// The walk from a random face; an open strip is walked again from its last end
// face, so that the line covers the whole strip whichever face the walk began on.
bool WalkWholeStrip(CObject3D* source, RibbonLine* line) {
  int start = 0;
  if (!WalkFromRandomFace(source, line, &start)) return false;
  if (!line->ribbonclosed) {
    int end = LastEndFace(source);
    if (end < 0) end = start;
    line->nribbon = 0;
    line->ribbonclosed = 1;
    ClearFaceTags(source);
    ParseRecObj(line, source, end, end);
  }
  return true;
}

void SmoothFourTimes(RibbonLine* line) {
  for (int i = 0; i < 4; ++i) {
    SmoothRibbon(line, 0);
    SmoothRibbon(line, 1);
  }
}

}  // namespace

void ParseRecObj(RibbonLine* line, CObject3D* object, int start, int previous) {
  if (!line || !object || !object->Faces || !Neighbour(object, start)) return;
  if (object->Faces[start].tag != 0) return;
  const int room = (int)line->Records.size() - 1;  // one slot kept for the closing copy
  int current = start;
  for (;;) {
    CFace& f = object->Faces[current];
    f.tag = 1;
    if (!FaceCornersValid(*object, f)) return;
    const int across[3] = {f.f01, f.f12, f.f20};
    int next = -1, edge = 0;
    for (int e = 0; e < 3 && next < 0; ++e)
      if (Neighbour(object, across[e]) && across[e] != current && object->Faces[across[e]].tag == 0)
        next = across[e], edge = e;
    if (next < 0) {
      bool open = true;
      for (int e = 0; e < 3; ++e)
        if (Neighbour(object, across[e]) && across[e] != current && across[e] != previous) open = false;
      if (open) line->ribbonclosed = 0;
      return;
    }
    if (line->nribbon < 0 || line->nribbon >= room) return;
    const int corner[3] = {f.v0, f.v1, f.v2};
    line->Records[line->nribbon++] =
        EdgeRecord(object->Vertices[corner[edge]], object->Vertices[corner[(edge + 1) % 3]]);
    previous = current;
    current = next;
  }
}

void SmoothRibbon(RibbonLine* line, int mode) {
  if (!line) return;
  const int r = line->nribbon;
  if (r < 2 || (int)line->Records.size() <= r) return;
  std::vector<RibbonRecord>& R = line->Records;
  if (mode == 0) {
    for (int i = 0; i < r / 2; ++i) SmoothRecord(R[2 * i + 1], R[2 * i], R[2 * i + 2]);
  } else if (mode == 1) {
    for (int k = 1; 2 * k + 1 <= r; ++k) SmoothRecord(R[2 * k], R[2 * k - 1], R[2 * k + 1]);
  }
}

CObject3D* MakeRibbon(CObject3D* source, float factor) {
  RibbonLine line;
  if (!WalkWholeStrip(source, &line)) return nullptr;
  line.Records[line.nribbon] = line.Records[0];
  ClearFaceTags(source);

  double edges = 0.0;
  for (int i = 0; i < source->nFaces; ++i) {
    const CFace& f = source->Faces[i];
    const CVector a = source->Vertices[f.v0].Stok, b = source->Vertices[f.v1].Stok, c = source->Vertices[f.v2].Stok;
    edges += (double)(b - a).Norme() + (double)(c - b).Norme() + (double)(a - c).Norme();
  }
  const float e = (float)(edges / (3.0 * source->nFaces));
  SmoothFourTimes(&line);

  const int N = line.nribbon / 2;
  const bool closed = line.ribbonclosed == 1;
  const int nf = closed ? 2 * N : 2 * N - 2;
  if (N <= 0 || nf <= 0) return nullptr;
  const float half = e * factor;
  CObject3D* ribbon = new CObject3D;
  ribbon->Init(2 * N, nf);
  for (int k = 0; k < N; ++k) {
    const RibbonRecord& r = line.Records[2 * k];
    CVector across;
    across.Base(r.Norm, 0);
    const float v = (float)k / (float)N;
    CVertex& left = ribbon->Vertices[2 * k];
    CVertex& right = ribbon->Vertices[2 * k + 1];
    left.Stok = r.Pos + across * half;
    right.Stok = r.Pos - across * half;
    left.Map.x = 0.0f, left.Map.y = v;
    right.Map.x = 1.0f, right.Map.y = v;
  }
  for (int t = 0; t < N - 1; ++t) {
    ribbon->Faces[2 * t].Init(2 * t, 2 * t + 1, 2 * t + 3);
    ribbon->Faces[2 * t + 1].Init(2 * t, 2 * t + 3, 2 * t + 2);
  }
  if (closed) {
    ribbon->Faces[2 * N - 2].Init(2 * N - 2, 2 * N - 1, 1);
    ribbon->Faces[2 * N - 1].Init(2 * N - 2, 1, 0);
  }
  ribbon->SetFaces();
  ribbon->CalculateNormals(-1);
  ribbon->Coo = source->Coo;
  ribbon->Rot = source->Rot;
  CObject3D* welded = ConvertLinear(ribbon, SMALLF, SMALLF2, 1);
  DeleteObject(ribbon);
  return welded;
}

CVector* MakeRibbonShape(CObject3D* source, int* count) {
  if (count) *count = 0;
  RibbonLine line;
  if (!count || !WalkWholeStrip(source, &line)) return nullptr;
  const bool closed = line.ribbonclosed == 1;
  if (line.nribbon > 0) line.Records[line.nribbon] = line.Records[closed ? 0 : line.nribbon - 1];
  ClearFaceTags(source);
  SmoothFourTimes(&line);
  const int N = line.nribbon / 2;
  const int n = closed ? N + 1 : N;
  if (n <= 0) return nullptr;
  CVector* points = new CVector[N + 1];
  for (int k = 0; k < N; ++k) points[k] = line.Records[2 * k].Pos;
  if (closed) points[N] = line.Records[0].Pos;
  *count = n;
  return points;
}
