// The polar warp mesh of the real-time probes, its per-face buffers and the
// six- and four-face probes drawn into a polar environment map.
#include <math.h>    // Required for: atan2, sqrt
#include <stdlib.h>  // Required for: malloc, free

#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/probes.h"
#include "scene/qel.h"

const int nv_warp_polaris = 14628, nf_warp_polaris = 4876;

CVertexBuffer* vb_rt_probe[6] = {};
CVertexBuffer* vb_shader_rt_probe = nullptr;
CVertexBuffer* vb_shader_rt_probe4 = nullptr;

const char shader_hll_quadic_probe[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE TEX0\n"
    "[DEFINES]\n"
    "TEXTURE Tex;\n"
    "MATRIX PROJ;\n"
    "VECTOR SCALE;\n"
    "VECTOR MAP;\n"
    "VECTOR MAPBASE;\n"
    "VECTOR DECAL;\n"
    "[TECHNIQUE]\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "tPos = (iPos * SCALE) + DECAL;\n"
    "tPos.w = 1.0;\n"
    "oPos = tPos *4 PROJ;\n"
    "[MAPPING0]\n"
    "oTexture0.xy = MAPBASE.xy + iTexture0.xy * MAP.xy;\n"
    "[SHADER]\n"
    "c = sample(0, Tex0);\n"
    "c.w = 1.0;\n"
    "Out = c;\n"
    "[RENDER_STATE]\n"
    "Texture[0] Tex\n"
    "TextureCoordinate[0] TexCoo0\n"
    "[END]\n";

const ProbeRealtimeFace ProbeRealtimeFaces[6] = {
    {{0, 0, -1}, 0, 0}, {{1, 0, 0}, 0, 0}, {{0, 0, 1}, 0, 0},
    {{-1, 0, 0}, 0, 0}, {{0, 1, 0}, 1, 1}, {{0, -1, 0}, 0, 0},
};

// (-1/6, -0.125, +-0.28867513), (1/3, -0.125, 0), (0, 0.375, 0), each normalised where used.
const CVector ProbeTetraDirections[4] = {
    {-1.0f / 6, -0.125f, 0.28867513f},
    {-1.0f / 6, -0.125f, -0.28867513f},
    {1.0f / 3, -0.125f, 0},
    {0, 0.375f, 0},
};

namespace {

// ---------------------------------------------------------------------------
// The warp mesh.
//
// A map point (x, y) stands for the direction (sin L cos B, sin B, -cos L cos B),
// L = (x - 0.5) 2 pi, B = (y - 0.5) pi. Each cube face is a 20 x 20 grid in its
// render's (u, v), every grid corner carried to the map. Longitude 180 degrees
// (+Z) is the map's left/right edge: it crosses face 2 along u = 0.5 and the pole
// faces from the pole to their +Z edge, also along u = 0.5.

constexpr int kCells = 20;
constexpr int kSeamLine = kCells / 2;  // u = 0.5
constexpr double kPi = 3.14159265358979323846;

// The faces in the order the table holds them: the poles first.
const int kFaceOrder[6] = {4, 5, 0, 1, 2, 3};

// The direction at (u, v) of a face, scaled so that its dot with the face's own
// direction is 1 (the inverse of the face's (u, v) formulas).
void FaceDirection(int face, double u, double v, double d[3]) {
  const double a = 2 * u - 1, b = 2 * v - 1;
  switch (face) {
    case 0: d[0] = -a, d[1] = b, d[2] = -1; break;  // -Z
    case 1: d[0] = 1, d[1] = b, d[2] = -a; break;   // +X
    case 2: d[0] = a, d[1] = b, d[2] = 1; break;    // +Z
    case 3: d[0] = -1, d[1] = b, d[2] = a; break;   // -X
    case 4: d[0] = -a, d[1] = 1, d[2] = b; break;   // +Y
    default: d[0] = a, d[1] = -1, d[2] = b; break;  // -Y
  }
}

struct Corner {
  float x, y, u, v;
  bool pole;  // the centre of a pole face: the whole top or bottom row of the map
  bool edge;  // on longitude 180 degrees, away from the pole
};

Corner GridCorner(int face, int i, int j) {
  Corner c;
  c.u = (float)i / kCells;
  c.v = (float)j / kCells;
  const bool poleFace = face == 4 || face == 5;
  c.pole = poleFace && i == kSeamLine && j == kSeamLine;
  c.edge = (face == 2 && i == kSeamLine) || (poleFace && i == kSeamLine && j > kSeamLine);
  double d[3];
  FaceDirection(face, (double)i / kCells, (double)j / kCells, d);
  const double L = atan2(d[0], -d[2]);
  const double B = atan2(d[1], sqrt(d[0] * d[0] + d[2] * d[2]));
  c.x = (float)(L / (2 * kPi) + 0.5);
  c.y = (float)(B / kPi + 0.5);
  // Edge corners are placed by their triangle; as computed they sit at x = 1.
  if (c.edge) c.x = 1;
  if (c.pole) c.x = 0.5f;
  return c;
}

struct WarpTable {
  float vertices[4 * nv_warp_polaris];
  int faces[4 * nf_warp_polaris];
  int nv = 0, nf = 0;

  void Put(const Corner* c[3], int face, float shift) {
    if (nf >= nf_warp_polaris) return;
    for (int k = 0; k < 3; ++k) {
      float* v = vertices + 4 * (nv + k);
      v[0] = c[k]->x + shift, v[1] = c[k]->y, v[2] = c[k]->u, v[3] = c[k]->v;
    }
    int* f = faces + 4 * nf;
    f[0] = nv, f[1] = nv + 1, f[2] = nv + 2, f[3] = face;
    nv += 3;
    ++nf;
  }

  // One triangle of a grid; a, b, c run counter-clockwise on the map.
  void Triangle(int face, Corner a, Corner b, Corner c) {
    Corner* t[3] = {&a, &b, &c};
    const Corner* out[3] = {&a, &b, &c};  // the same corners, as Put takes them
    bool pole = false, edge = false;
    float others = 0;
    int count = 0;
    for (Corner* k : t) {
      pole |= k->pole;
      edge |= k->edge;
      if (!k->edge && !k->pole) others += k->x, ++count;
    }
    // A triangle at the pole spans half the map in x: it lies on neither side,
    // keeps its edge corner at x = 1 and is stored once.
    if (!edge || pole || count == 0) return Put(out, face, 0);
    if (others / count < 0.5f) {
      for (Corner* k : t)
        if (k->edge) k->x = 0;
      return Put(out, face, 0);
    }
    Put(out, face, 0);
    Put(out, face, -1);
  }

  WarpTable() {
    for (int face : kFaceOrder) {
      // The map turns a face's (u, v) over, so corners clockwise in (u, v) are
      // counter-clockwise on the map.
      const bool mainDiagonal = face == 0 || face == 3 || face == 5;
      for (int j = 0; j < kCells; ++j) {
        for (int i = kCells - 1; i >= 0; --i) {
          const Corner c00 = GridCorner(face, i, j), c10 = GridCorner(face, i + 1, j);
          const Corner c01 = GridCorner(face, i, j + 1), c11 = GridCorner(face, i + 1, j + 1);
          if (mainDiagonal) {
            Triangle(face, c00, c11, c10);
            Triangle(face, c00, c01, c11);
          } else {
            Triangle(face, c10, c00, c01);
            Triangle(face, c10, c01, c11);
          }
        }
      }
    }
  }
};

const WarpTable& Warp() {
  static const WarpTable* table = new WarpTable;  // kept for the program's life
  return *table;
}

// ---------------------------------------------------------------------------
// Drawing.

C3DAPIBASE* ProbeApi() { return ActualScene ? ActualScene->Renderer : nullptr; }

// An off-screen surface code (50038..50061) of a surface that has a size.
bool UsableSurface(C3DAPIBASE* api, int code) {
  if (code < RENDER_TARGET_SURFACE || code >= RENDER_TARGET_SURFACE + RENDER_SURFACES) return false;
  const int k = code - RENDER_TARGET_SURFACE;
  return api->secondaryWidth[k] > 0 && api->secondaryHeight[k] > 0;
}

CVertexBuffer* WarpEffect(C3DAPIBASE* api) {
  CVertexBuffer* fx = new CVertexBuffer;
  fx->SetAPI(api);
  fx->BasicEffect();
  FreeShaderMessage(fx->SetVertexProgram(const_cast<char*>(shader_hll_quadic_probe)));
  return fx;
}

// The warp effect's parameters for a w x h target, the texture the caller selected.
void WarpParameters(C3DAPIBASE* api, CVertexBuffer* fx, int w, int h, int mirrorX, int mirrorY) {
  fx->setTexture("Tex", api->textures[0]);
  fx->setVector("SCALE", CVector{(float)w, (float)h, 1});
  fx->setVector("DECAL", CVector{-api->screen.m[12], -api->screen.m[13], 0});
  fx->setVector("MAP", CVector{mirrorX ? -1.0f : 1.0f, mirrorY ? -1.0f : 1.0f, 0});
  fx->setVector("MAPBASE", CVector{mirrorX ? 1.0f : 0.0f, mirrorY ? 1.0f : 0.0f, 0});
  fx->setMatrix("PROJ", api->proj2D);
}

void DrawWith(C3DAPIBASE* api, CVertexBuffer* mesh) {
  api->SetVertexBuffer(mesh);
  api->DrawVertexBuffer();
}

// The views of one probe: each rendered into surf and warped into surfto.
// The six-face probe sees 90 degrees vertically (focal h / 2), the four-face one 120.
template <typename WarpFace>
void Probe(int surfto, int surf, const CVector& pos, void* function, int faces, const CVector* directions,
           bool wide, WarpFace warp) {
  C3DAPIBASE* api = ProbeApi();
  if (!api || !UsableSurface(api, surfto) || !UsableSurface(api, surf)) return;
  const int n = surf - RENDER_TARGET_SURFACE, to = surfto - RENDER_TARGET_SURFACE;
  const int w = api->secondaryWidth[n], h = api->secondaryHeight[n];
  const ProbeSavedView saved = ProbeSaveView();
  api->SetParams(9, surfto);
  api->SetParams(8, 37);
  api->SetParams(1, 1);
  api->SetParams(6, 0);
  api->ClearVideoAndZBuffer();
  for (int i = 0; i < faces; ++i) {
    CVector dir = directions[i];
    dir.Normalise();
    const float focal = wide ? (float)h * 0.28867513f : (float)(h / 2);
    ProbeRenderView(surf, w, h, focal, pos, dir, function);
    api->SetParams(9, surfto);
    api->SetParams(8, 37);
    const int w2 = api->secondaryWidth[to], h2 = api->secondaryHeight[to];
    api->SetTexture(50037 - surf);
    warp(i, w2, h2);
  }
  ProbeRestoreView(saved);
}

}  // namespace

const float* WarpPolarisVertices() { return Warp().vertices; }
const int* WarpPolarisFaces() { return Warp().faces; }

CVertexBuffer* ProbeFace(int face) {
  if (face < 0 || face > 5) return nullptr;
  const WarpTable& t = Warp();
  // Table vertex -> buffer vertex, in first-use order.
  int* number = static_cast<int*>(malloc(sizeof(int) * nv_warp_polaris));
  if (!number) return nullptr;
  for (int i = 0; i < nv_warp_polaris; ++i) number[i] = -1;
  int vertices = 0, triangles = 0;
  for (int f = 0; f < t.nf; ++f) {
    const int* tri = t.faces + 4 * f;
    if (tri[3] != face) continue;
    ++triangles;
    for (int k = 0; k < 3; ++k)
      if (number[tri[k]] < 0) number[tri[k]] = vertices++;
  }
  CVertexBuffer* vb = new CVertexBuffer;
  vb->SetAPI(ProbeApi());
  vb->format = VB_BUFFER_OBJECTS | VB_MAPPING | VB_TEX0 | VB_COLOURS | VB_POSITIONS;
  vb->Init(vertices, 3 * triangles);
  vb->LockVertices();
  for (int i = 0; i < nv_warp_polaris; ++i) {
    if (number[i] < 0) continue;
    const float* v = t.vertices + 4 * i;
    vb->SetVertex(number[i], v[0], v[1], 0.9f);
    vb->SetTexCoo(number[i], v[2], v[3]);
    vb->SetColor(number[i], 1, 1, 1, 1);
  }
  vb->UnlockVertices();
  vb->LockIndices();
  int n = 0;
  for (int f = 0; f < t.nf; ++f) {
    const int* tri = t.faces + 4 * f;
    if (tri[3] == face) vb->SetIndices(n++, number[tri[0]], number[tri[1]], number[tri[2]]);
  }
  vb->UnlockIndices();
  free(number);
  return vb;
}

void InitRealtimeProbe() {
  if (vb_shader_rt_probe) return;
  C3DAPIBASE* api = ProbeApi();
  if (!api) return;
  for (int f = 0; f < 6; ++f) vb_rt_probe[f] = ProbeFace(f);
  vb_shader_rt_probe = WarpEffect(api);
}

void DrawRealtimeProbeFace(int face, int w, int h, int mirrorX, int mirrorY) {
  InitRealtimeProbe();
  C3DAPIBASE* api = ProbeApi();
  if (!api || face < 0 || face > 5 || !vb_shader_rt_probe || !vb_rt_probe[face]) return;
  CVertexBuffer* fx = vb_shader_rt_probe;
  WarpParameters(api, fx, w, h, mirrorX, mirrorY);
  api->SetEffect(fx);
  api->SetParams(1, 0);
  api->SetParams(6, 0);
  api->SetParams(4, 0);
  api->SetParams(4, 5);
  DrawWith(api, vb_rt_probe[face]);
  api->SetParams(1, 1);
  api->SetEffect(nullptr);
}

void DrawRealtimeProbeFace4(int face, int w, int h, int mirrorX, int mirrorY) {
  C3DAPIBASE* api = ProbeApi();
  if (!api || face < 0 || face > 3) return;
  QEL* q = ActualScene;
  if (!q->PolarTetraEffect) q->CreatePolarMappingTetra();
  if (!vb_shader_rt_probe4) vb_shader_rt_probe4 = WarpEffect(api);
  CVertexBuffer* mesh = q->PolarTetraBuffers[face];
  if (!mesh) return;
  CVertexBuffer* fx = vb_shader_rt_probe4;
  WarpParameters(api, fx, w, h, mirrorX, mirrorY);
  api->SetEffect(fx);
  api->SetParams(1, 0);
  api->SetParams(6, 0);
  api->SetParams(4, 0);
  DrawWith(api, mesh);
  api->SetParams(1, 1);
  api->SetParams(4, 1);
  api->SetParams(4, 5);
  api->SetEffect(nullptr);
}

int DrawSecondaryProbe(int surfto, int surf, const CVector& pos, void* function) {
  CVector directions[6];
  for (int i = 0; i < 6; ++i) directions[i] = ProbeRealtimeFaces[i].direction;
  Probe(surfto, surf, pos, function, 6, directions, false, [](int i, int w2, int h2) {
    DrawRealtimeProbeFace(i, w2, h2, ProbeRealtimeFaces[i].mirrorX, ProbeRealtimeFaces[i].mirrorY);
  });
  return 0;
}

int DrawSecondaryProbe4(int surfto, int surf, const CVector& pos, void* function) {
  Probe(surfto, surf, pos, function, 4, ProbeTetraDirections, true,
        [](int i, int w2, int h2) { DrawRealtimeProbeFace4(i, w2, h2, 0, 0); });
  return 0;
}
