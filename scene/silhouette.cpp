// Silhouette cards (flat banded outlines of an object seen through a matrix,
// one or three of them) and the polar-mapping meshes with their effect.
#include <math.h>
#include <string.h>

#include "foundation/debuglog.h"   // Required for: Log
#include "mesh/builder/builder.h"  // Required for: CGenerator
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene/silhouette.h"

namespace {

const float kTwoPi = 6.2831853f;
const float kPi = 3.1415927f;
const int kRows = 8;

// Truncation towards zero that stays defined for any float.
int Trunc(float f) {
  if (!(f == f)) return 0;
  if (f >= 1e9f) return 1000000000;
  if (f <= -1e9f) return -1000000000;
  return static_cast<int>(f);
}

// The polar-mapping effect: positions are polar coordinates scaled and moved
// into the target, the picture is sampled at the tetrahedron coordinates.
const char kPolarEffect[] =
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
    "Model3\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "tPos = (iPos * SCALE) + DECAL;\n"
    "tPos.w = 1.0;\n"
    "oPos = tPos *4 PROJ;\n"
    "[MAPPING0]\n"
    "oTexture0.xy = MAPBASE.xy + iTexture0.xy * MAP.xy;\n"
    "[SHADER]\n"
    "map=coord(Tex0);\n"
    "map.xy=frac(map.xy);\n"
    "Out = sample(0,map.xy);\n"
    "[RENDER_STATE]\n"
    "Blend False\n"
    "Texture[0] Tex\n"
    "TextureCoordinate[0] TexCoo0\n"
    "[END]\n";

// The tetrahedron's faces: corner positions and texture coordinates.
struct TetraFace {
  float p[3][3];
  float uv[3][2];
};
const float kS = 0.8660254f;
const TetraFace kTetra[4] = {
    {{{0, -1, 0}, {-1, 0.5f, 0}, {0.5f, 0.5f, kS}}, {{0.5f, 1}, {1, 0}, {0, 0}}},
    {{{0, -1, 0}, {0.5f, 0.5f, kS}, {0.5f, 0.5f, -kS}}, {{0.5f, 1}, {1, 0}, {0, 0}}},
    {{{0, -1, 0}, {0.5f, 0.5f, -kS}, {-1, 0.5f, 0}}, {{0.5f, 1}, {1, 0}, {0, 0}}},
    {{{-1, 0.5f, 0}, {0.5f, 0.5f, -kS}, {0.5f, 0.5f, kS}}, {{0, 0.5f}, {1, 1}, {1, 0}}},
};

void ReleaseBuffer(CVertexBuffer*& vb) {
  if (!vb) return;
  vb->Release();
  delete vb;
  vb = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Polar coordinates.

CVector2 ConvertCoo(CVector d, float offset) {
  CVector n = d;
  n.Normalise();
  float lat;
  if (n.y >= -0.999999f && n.y <= 0.999999f)
    lat = asinf(n.y);
  else
    lat = n.y > 0 ? kPi / 2 : -kPi / 2;
  float lon;
  if (fabsf(n.z) < 0.000001f) {
    lon = n.x > 0 ? 0.0f : kPi;
  } else if (fabsf(n.x) < 0.000001f) {
    lon = n.z > 0 ? kPi / 2 : 3 * kPi / 2;
  } else {
    float c = n.x / cosf(lat);
    c = c > 1 ? 1 : (c < -1 ? -1 : c);
    lon = acosf(c);
    if (n.z < 0) lon = kTwoPi - lon;
  }
  lon += offset;
  if (lon > kTwoPi) lon -= kTwoPi;
  if (lon < 0) lon += kTwoPi;
  CVector2 r;
  r.Init(lon / kTwoPi, lat / kPi + 0.5f);
  return r;
}

CVector2 rotate(CVector2 p, float a) {
  const float c = cosf(a), s = sinf(a);
  CVector2 r;
  r.Init(p.x * c + p.y * s, p.y * c - p.x * s);
  return r;
}

int PolarSplit(const float u[3], PolarFace out[2]) {
  bool close = true;
  for (int i = 0; i < 3; ++i)
    if (fabsf(u[i] - u[(i + 1) % 3]) > 0.49f) close = false;
  int above = 0, below = 0, lone = -1;
  if (!close) {
    for (int i = 0; i < 3; ++i) {
      if (u[i] > 0.5f) ++above;
      if (u[i] < 0.5f) ++below;
    }
    if (above == 1 && below == 2)
      for (int i = 0; i < 3; ++i)
        if (u[i] > 0.5f) lone = i;
    if (above == 2 && below == 1)
      for (int i = 0; i < 3; ++i)
        if (u[i] < 0.5f) lone = i;
  }
  if (lone < 0) {
    for (int i = 0; i < 3; ++i) out[0].u[i] = u[i], out[0].corner[i] = i;
    return 1;
  }
  // Cyclic order from the lone corner; the lone one moves to the others' side
  // in one face, the two others to its side in the other.
  const float shift = above == 1 ? 1.0f : -1.0f;
  for (int i = 0; i < 3; ++i) {
    const int c = (lone + i) % 3;
    out[0].corner[i] = out[1].corner[i] = c;
    const bool isLone = i == 0;
    if (above == 1) {
      out[0].u[i] = isLone ? u[c] : u[c] + shift;
      out[1].u[i] = isLone ? u[c] - shift : u[c];
    } else {
      out[0].u[i] = isLone ? u[c] - shift : u[c];
      out[1].u[i] = isLone ? u[c] : u[c] + shift;
    }
  }
  return 2;
}

CObject3D* Tess(CObject3D* obj) {
  if (!obj) return nullptr;
  CObject3D* r = obj->Tesselate2();
  // Face 4i to 4i + 3 come from face i: they keep its tag.
  if (r && r->nFaces == 4 * obj->nFaces)
    for (int i = 0; i < r->nFaces; ++i) r->Faces[i].tag = obj->Faces[i / 4].tag;
  DeleteObject(obj);
  return r;
}

// ---------------------------------------------------------------------------
// Silhouette cards.

void QEL::SilhouetteLine(CObject3D* obj, int a, int b, int* mins, int* maxs) {
  if (!obj || !obj->Vertices || !mins || !maxs) return;
  if (a < 0 || b < 0 || a >= obj->nVertices || b >= obj->nVertices) return;
  const int ra = Trunc(obj->Vertices[a].Stok0.y), rb = Trunc(obj->Vertices[b].Stok0.y);
  const int xa = Trunc(obj->Vertices[a].Stok0.x), xb = Trunc(obj->Vertices[b].Stok0.x);
  const int n = rb > ra ? rb - ra : ra - rb;
  if (n == 0) return;
  for (int i = 0; i <= n; ++i) {
    const double f = static_cast<double>(i) / n;
    const int r = static_cast<int>(ra + (rb - ra) * f);
    const double xf = xa + static_cast<double>(xb - xa) * f;
    const int x = static_cast<int>(xf);
    if (r < 0 || r >= kRows) continue;
    if (x < mins[r]) mins[r] = x;
    if (x > maxs[r]) maxs[r] = x;
  }
}

CObject3D* QEL::Create3DSilhouettePartial(CObject3D* obj, CMatrix matrix) {
  if (!obj) return nullptr;
  const int nv = obj->Vertices ? obj->nVertices : 0;
  float minX = 10000, maxX = -10000, minY = 10000, maxY = -10000;
  for (int i = 0; i < nv; ++i) {
    CVertex& v = obj->Vertices[i];
    v.Stok0 = v.Stok * matrix;
    if (v.Stok0.x < minX) minX = v.Stok0.x;
    if (v.Stok0.x > maxX) maxX = v.Stok0.x;
    if (v.Stok0.y < minY) minY = v.Stok0.y;
    if (v.Stok0.y > maxY) maxY = v.Stok0.y;
  }
  // Equal heights give no rows to divide into: every vertex is in row 0.
  const float height = maxY - minY;
  for (int i = 0; i < nv; ++i) {
    CVertex& v = obj->Vertices[i];
    int row = height > 0 ? Trunc((v.Stok0.y - minY) * kRows / height) : 0;
    row = row < 0 ? 0 : (row > kRows ? kRows : row);
    v.Stok0.x = static_cast<float>(Trunc(v.Stok0.x));
    v.Stok0.y = static_cast<float>(row);
  }
  int mins[kRows], maxs[kRows];
  for (int r = 0; r < kRows; ++r) mins[r] = 10000, maxs[r] = -10000;
  for (int f = 0; f < obj->nFaces && obj->Faces; ++f) {
    const CFace& face = obj->Faces[f];
    SilhouetteLine(obj, face.v0, face.v1, mins, maxs);
    SilhouetteLine(obj, face.v1, face.v2, mins, maxs);
    SilhouetteLine(obj, face.v2, face.v0, mins, maxs);
  }
  int filled[kRows], k = 0;
  for (int r = 0; r < kRows; ++r)
    if (mins[r] < maxs[r]) filled[k++] = r;

  CObject3D* card = new CObject3D;
  if (k < 2) {
    card->Init(4, 2);
    card->Vertices[0].Stok.Init(minX, minY, 0);
    card->Vertices[1].Stok.Init(maxX, minY, 0);
    card->Vertices[2].Stok.Init(minX, maxY, 0);
    card->Vertices[3].Stok.Init(maxX, maxY, 0);
    card->Faces[0].Init(0, 1, 2);
    card->Faces[1].Init(2, 1, 3);
  } else {
    card->Init(2 * k, 2 * k - 2);
    for (int j = 0; j < k; ++j) {
      const float y = minY + static_cast<float>(j) * height / kRows;
      card->Vertices[2 * j].Stok.Init(static_cast<float>(mins[filled[j]]), y, 0);
      card->Vertices[2 * j + 1].Stok.Init(static_cast<float>(maxs[filled[j]]), y, 0);
    }
    for (int j = 0; j + 1 < k; ++j) {
      card->Faces[2 * j].Init(2 * j, 2 * j + 1, 2 * j + 2);
      card->Faces[2 * j + 1].Init(2 * j + 2, 2 * j + 1, 2 * j + 3);
    }
  }
  const CMatrix back = matrix.Inverse4x4();
  for (int i = 0; i < card->nVertices; ++i) {
    CVertex& v = card->Vertices[i];
    v.Stok = v.Stok * back;
    v.Map.Init(0, 0);
  }
  card->SetFaces();
  card->SetRefTexture();
  card->CalculateNormals(-1);
  card->Status = 2;
  card->Coo = obj->Coo;
  card->Rot = obj->Rot;
  return card;
}

CObject3D* QEL::Create3DSilhouette(CObject3D* obj) {
  if (!obj) return nullptr;
  CObject3D* cards[3];
  int nv = 0, nf = 0;
  for (int c = 0; c < 3; ++c) {
    CMatrix m;
    m.Id();
    m.RotationDegre(0, 120.0f * static_cast<float>(c), 0);
    cards[c] = Create3DSilhouettePartial(obj, m);
    nv += cards[c]->nVertices;
    nf += cards[c]->nFaces;
  }
  // A builder sized to the three cards.
  CGenerator* g = NewGenerator(nv, nf);
  CObject3D* merged = nullptr;
  if (g) {
    for (CObject3D* card : cards) g->Add(card);
    merged = g->pResObjet();
    DeleteGenerator(g);
  } else {
    Log("Create3DSilhouette: no memory for the cards");
  }
  for (CObject3D* card : cards) DeleteObject(card);
  if (!merged) return nullptr;
  merged->Coo = obj->Coo;
  merged->Rot = obj->Rot;
  merged->Status = obj->Status;
  return merged;
}

// ---------------------------------------------------------------------------
// Polar-mapping meshes.

void QEL::CreatePolarMappingTetra() {
  if (PolarTetraEffect || !Renderer) return;
  CObject3D* T = new CObject3D;
  T->Init(12, 4);
  for (int f = 0; f < 4; ++f) {
    for (int c = 0; c < 3; ++c) {
      CVertex& v = T->Vertices[3 * f + c];
      v.Stok.Init(kTetra[f].p[c][0], kTetra[f].p[c][1], kTetra[f].p[c][2]);
      v.Map.Init(kTetra[f].uv[c][0], kTetra[f].uv[c][1]);
    }
    CFace& face = T->Faces[f];
    face.Init(3 * f, 3 * f + 1, 3 * f + 2);
    face.mp0 = T->Vertices[3 * f].Map;
    face.mp1 = T->Vertices[3 * f + 1].Map;
    face.mp2 = T->Vertices[3 * f + 2].Map;
    face.tag = f;
  }
  T->SetFaces();
  T->CalculateNormals(-1);
  T->Centered();
  for (int k = 0; k < 4 && T; ++k) T = Tess(T);
  if (!T) {
    Log("CreatePolarMappingTetra: the tetrahedron could not be tessellated");
    return;
  }
  for (int i = 0; i < T->nVertices; ++i) T->Vertices[i].Stok.Normalise();

  CObject3D* P = new CObject3D;
  P->Init(6 * T->nFaces, 2 * T->nFaces);
  int nv = 0, nf = 0;
  for (int f = 0; f < T->nFaces; ++f) {
    const CFace& face = T->Faces[f];
    const int t = face.tag;
    const float offset = t == 3 ? -kTwoPi / 3 : 0.0f;
    const int src[3] = {face.v0, face.v1, face.v2};
    CVector2 uv[3];
    float u[3];
    for (int c = 0; c < 3; ++c) {
      uv[c] = ConvertCoo(T->Vertices[src[c]].Stok, offset);
      u[c] = uv[c].x;
    }
    PolarFace out[2];
    const int count = PolarSplit(u, out);
    for (int e = 0; e < count; ++e) {
      for (int c = 0; c < 3; ++c) {
        CVertex& v = P->Vertices[nv + c];
        const int from = out[e].corner[c];
        v.Stok.Init(out[e].u[c], uv[from].y, 0.5f);
        v.Map = T->Vertices[src[from]].Map;
      }
      P->Faces[nf].Init(nv, nv + 1, nv + 2);
      P->Faces[nf].tag = t;
      nv += 3;
      ++nf;
    }
  }
  P->nVertices = nv;
  P->nFaces = nf;
  P->SetFaces();
  P->CalculateNormals(-1);

  for (int t = 0; t < 4; ++t) {
    CObject3D* O = P->DuplicateSelected2(t);
    if (!O) continue;
    for (int i = 0; i < O->nVertices; ++i) {
      O->Vertices[i].Diffuse.Init(1, 1, 1, 1);
      O->Vertices[i].Map.v = 1.0f - O->Vertices[i].Map.v;
    }
    O->InverseOrientation();
    CVertexBuffer* vb = new CVertexBuffer;
    vb->SetAPI(Renderer);
    vb->CreateFrom2(O, 135);
    PolarTetraBuffers[t] = vb;
    PolarTetraObjects[t] = O;
  }

  CVertexBuffer* fx = new CVertexBuffer;
  fx->SetAPI(Renderer);
  fx->BasicEffect();
  const char* message = fx->SetVertexProgram(const_cast<char*>(kPolarEffect));
  if (message) Log("CreatePolarMappingTetra: the polar-mapping effect did not compile");
  FreeShaderMessage(message);
  PolarTetraEffect = fx;
  PolarTetraShared = 0;
  DeleteObject(T);
  DeleteObject(P);
}

void QEL::DuplicatePolarMappingTetra(QEL* other) {
  if (!other || other == this) return;
  FreeTetra();
  for (int t = 0; t < 4; ++t) {
    PolarTetraBuffers[t] = other->PolarTetraBuffers[t];
    PolarTetraObjects[t] = other->PolarTetraObjects[t];
  }
  PolarTetraEffect = other->PolarTetraEffect;
  PolarTetraShared = 1;
}

void QEL::FreeTetra() {
  const bool own = PolarTetraShared == 0;
  for (int t = 0; t < 4; ++t) {
    if (own) {
      ReleaseBuffer(PolarTetraBuffers[t]);
      if (PolarTetraObjects[t]) DeleteObject(PolarTetraObjects[t]);
    }
    PolarTetraBuffers[t] = nullptr;
    PolarTetraObjects[t] = nullptr;
  }
  if (own) ReleaseBuffer(PolarTetraEffect);
  PolarTetraEffect = nullptr;
  PolarTetraShared = 0;
}
