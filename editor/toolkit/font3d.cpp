// Extruded 3D text: glyph outlines flattened, grouped into outlines and holes,
// capped by triangulation, extruded into slabs with an optional rim, cached per
// character, and combined into one centred mesh per string.
#include "editor/toolkit/font3d.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <math.h>    // Required for: floorf()
#include <string.h>  // Required for: memset(), strlen()

#include <vector>  // Required for: std::vector

#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "mesh/polygons/figure.h"
#include "mesh/polygons/triangulation.h"
#include "render/api.h"
#include "render/vertexbuffer.h"

CFont3DManager gen3d;

namespace {

enum { KEPT_POINTS = 4096 };  // working points kept between glyphs

const char* const kEnvEffect =
    "[VERTEXFORMAT]\n\tXYZ NORMAL TEX0\n[DEFINES]\n\tMATRIX WORLD;\n\tMATRIX VIEWPROJ;\n\tCONST zero;\n\tCONST "
    "one=1.0,1.0,1.0,1.0;\n\tCONST med=0.5;\n\tVECTOR alpha;\n\tVECTOR color;\n\tTEXTURE tex;\n\t\n[TECHNIQUE]\tAll "
    "cards\n[PASS0]\n\t[POSITION]\n\t\ttPos=iPos*4WORLD;\n\t\ttNorm.xyz=iNorm.xyz;\n\t\ttNorm.w=zero.x;\n\t\ttNorm="
    "tNorm*3WORLD;\n\t\toPos=tPos*4VIEWPROJ;\n\t[DIFFUSE]\n\t\tc=color;\n\t\toDiffuse=alpha*c;\n\t\toDiffuse.w=one.x;"
    "\n\t[MAPPING0]\n\t\toTexture0.x=med.x+med.x*tNorm.x;\n\t\toTexture0.y=med.x+med.x*tNorm.y;\n\t[RENDER_STATE]\n\t\t"
    "ShadeMode\t\t\t\tSmooth\n\t\tTexture[0]\t\t\t\ttex\n\t\tColorOp[0]\t\t\t\tModulate\n\t\tColorArg1[0]\t\t\tTexture "
    "\n\t\tColorArg2[0]\t\t\tDiffuse\n\t\tAlphaOp[0]\t\t\t\tSelectArg2\n\t\tAlphaArg2[0]\t\t\tDiffuse\n\t\tColorOp[1]"
    "\t\t\t\tDisable\n\t\tAlphaOp[1]\t\t\t\tDisable\n\t\tCull\t\t\t\t\tCcw\n\t\tZBuffer\t\t\t\t\tTrue\n\t\tZBufferWrite"
    "\t\t\tTrue\n\t\tTextureCoordinate[0]\tTexCoo0\n[END]\n\n";

const char* const kEdgeEffect =
    "[VERTEXFORMAT]\n\tXYZ NORMAL TEX0\n[DEFINES]\n\tMATRIX WORLD;\n\tMATRIX VIEWPROJ;\n\tVECTOR longueur;\n\tVECTOR "
    "light;\n\tVECTOR decal;\n\tCONST zero=;\n\tCONST one=1.0,1.0,1.0,1.0;\n\tCONST med=0.5,0.5,0.5,0.5;\n\tTEXTURE "
    "tex;\n\t\n[TECHNIQUE]\tAll cards\n[PASS0]\n\t[POSITION]\n\t\ttPos=iPos*4WORLD;\n\t\ttNorm=iNorm*3WORLD;\n\t\tu="
    "tPos-light;\n\t\ts=sge((u|tNorm),zero);\n\t\tu1=tPos+longueur*s*u*rsq(u|u);\n\t\toPos=u1*4VIEWPROJ;\n\t[DIFFUSE]"
    "\n\t\toDiffuse=med-s;\n\t[MAPPING0]\n\t\toTexture0.x=iTexture0.x+decal.x;\n\t\toTexture0.y=iTexture0.y;\n\t["
    "RENDER_STATE]\n\t\tShadeMode\t\t\t\tSmooth\n\t\tBlend\t\t\t\t\tTrue\n\t\tSrcBlend\t\t\t\tSrcAlpha\n\t\tDstBlend\t\t"
    "\t\tOne\n\t\tTexture[0]\t\t\t\ttex\n\t\tColorOp[0]\t\t\t\tModulate\n\t\tColorArg1[0]\t\t\tTexture \n\t\tColorArg2["
    "0]\t\t\tDiffuse\n\t\tAlphaOp[0]\t\t\t\tSelectArg2\n\t\tAlphaArg2[0]\t\t\tDiffuse\n\t\tColorOp[1]\t\t\t\tDisable\n"
    "\t\tAlphaOp[1]\t\t\t\tDisable\n\t\tCull\t\t\t\t\tNone\n\t\tZBuffer\t\t\t\t\tTrue\n\t\tZBufferWrite\t\t\tFalse\n\t"
    "\tTextureCoordinate[0]\tTexCoo0\n[END]\n\n";

// The mesh and physics data of a character or string mesh.
void DeleteMesh(CObject3D* o) {
  if (!o) return;
  o->Free();
  delete o;
}

void DeleteBuffer(CVertexBuffer* vb) {
  if (!vb) return;
  vb->Release();
  delete vb;
}

bool AnyTagged(const CObject3D* o) {
  for (int i = 0; i < o->nFaces; ++i)
    if (o->Faces[i].tag == 1) return true;
  return false;
}

// Points of a contour in the X-Z plane.
struct Contour {
  std::vector<int> points;
  int figure;  // its list among the glyph's figures
  FONT3D_BOX box;
  float area2;  // twice the signed area in X-Z (the winding)
};

// Even-odd inside test of (x, z) against a contour.
bool InsideContour(const Contour& c, const CVertex* V, float x, float z) {
  bool in = false;
  const int n = (int)c.points.size();
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const CVector& a = V[c.points[i]].Stok;
    const CVector& b = V[c.points[j]].Stok;
    if ((a.z > z) != (b.z > z) && x < (b.x - a.x) * (z - a.z) / (b.z - a.z) + a.x) in = !in;
  }
  return in;
}

}  // namespace

bool FONT3D_BOX_Inclusion(const FONT3D_BOX a, const FONT3D_BOX b) {
  const float g = 1.1f;
  return b[0] > a[0] - g && b[0] < a[2] + g && b[2] > a[0] - g && b[2] < a[2] + g && b[1] > a[1] - g &&
         b[1] < a[3] + g && b[3] > a[1] - g && b[3] < a[3] + g;
}

bool FONT3D_BOX_Inclusion_basic(const FONT3D_BOX a, const FONT3D_BOX b) { return FONT3D_BOX_Inclusion(b, a); }

bool Bezier3(CVector2 p0, CVector2 p1, CVector2 p2, float steps, CFigure* figure, CVertex* V, int* count,
             int capacity) {
  auto put = [&](float x, float z) {
    if (*count >= capacity) return false;
    CVertex& v = V[*count];
    memset((void*)&v, 0, sizeof v);
    v.Stok.Init(x, 0, z);
    figure->Add(*count);
    ++*count;
    return true;
  };
  if (!put(p0.x, p0.y)) return false;
  for (int k = 1; k < steps; ++k) {
    const float t = k / steps, u = 1 - t;
    const CVector2 p = p0 * (u * u) + p1 * (2 * t * u) + p2 * (t * t);
    if (!put(p.x, p.y)) return false;
  }
  return true;
}

CFont3DManager::CFont3DManager() {
  memset(charMeshes, 0, sizeof charMeshes);
  memset(charBuffers, 0, sizeof charBuffers);
  memset(advance, 0, sizeof advance);
  memset(topOffset, 0, sizeof topOffset);
  ResetParts();
}

CFont3DManager::~CFont3DManager() {
  clean();
  DeleteBuffer(stringEnvEffect);
  DeleteBuffer(edgeEffect);
  DeleteBuffer(charEnvEffect);
  if (face) FT_Done_Face((FT_Face)face);
  if (library) FT_Done_FreeType((FT_Library)library);
}

void CFont3DManager::ResetParts() {
  for (int k = 0; k < 5; ++k) {
    partColour[k].Init(1, 1, 1, 1);
    partTexture[k] = 0;
    partTagTexture[k] = -1;
  }
}

void CFont3DManager::init(int) {
  if (!library) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
      libraryFailed = 1;
      lib = nullptr;
    }
    library = lib;
  }
  memset(charMeshes, 0, sizeof charMeshes);
  memset(charBuffers, 0, sizeof charBuffers);
  ResetParts();
}

bool CFont3DManager::load(const char* path) {
  if (face) FT_Done_Face((FT_Face)face);
  face = nullptr;
  if (!library || libraryFailed || !path) return false;
  FT_Face f = nullptr;
  if (FT_New_Face((FT_Library)library, path, 0, &f) != 0) return false;
  if (FT_Set_Char_Size(f, 8192, 0, 0, 0) != 0) {
    FT_Done_Face(f);
    return false;
  }
  face = f;
  auto ceil64 = [](long v) { return (int)(v >= 0 ? (v + 63) / 64 : -((-v) / 64)); };
  yScale = (int)f->size->metrics.y_scale;
  ascent = ceil64(FT_MulFix(f->bbox.yMax, yScale));
  descent = ceil64(FT_MulFix(f->bbox.yMin, yScale));
  return true;
}

void CFont3DManager::setParams(int type, int kind, unsigned int value) {
  switch (type) {
    case 5: litBuffers = kind == 1; break;
    case 6: bonderlen = kind * 0.001f; break;
    case 7: frontlen = kind * 0.001f; break;
    case 8: uSpan = kind * 0.001f; break;
    case 9: border = kind == 1; break;
    case 10: strength = kind * 0.001f; break;
    case 11: details = (float)kind; break;
    default:
      if (type < 0 || type > 4) break;
      if (kind == 0)
        partTexture[type] = (int)value;
      else if (kind == 1)
        partColour[type].Init((value & 255) / 255.0f, ((value >> 8) & 255) / 255.0f, ((value >> 16) & 255) / 255.0f, 1);
      else if (kind == 2)
        partTagTexture[type] = (int)value;
      break;
  }
}

bool CFont3DManager::genChar(int code, float steps, int mode) {
  code &= 255;
  if (!face) return false;
  FT_Face f = (FT_Face)face;
  DeleteMesh(charMeshes[code]);
  charMeshes[code] = nullptr;
  if (FT_Load_Glyph(f, FT_Get_Char_Index(f, (FT_ULong)code), FT_LOAD_NO_BITMAP) != 0) return false;
  const FT_GlyphSlot g = f->glyph;
  advance[code] = g->metrics.horiAdvance / 8192.0f;
  topOffset[code] = floorf(g->metrics.horiBearingY / 64.0f);
  // Spaces and glyphs that are no outline only advance.
  if (code == 32 || g->format != FT_GLYPH_FORMAT_OUTLINE) return true;
  const FT_Outline& o = g->outline;
  if (o.n_contours <= 0 || o.n_points <= 0) return true;

  float minX = 100000, maxY = -100000;
  for (int i = 0; i < o.n_points; ++i) {
    if (o.points[i].x < minX) minX = (float)o.points[i].x;
    if (o.points[i].y > maxY) maxY = (float)o.points[i].y;
  }
  const float top = topOffset[code];
  auto at = [&](int i) {
    return CVector2{{(o.points[i].x - minX) / 8192.0f}, {((maxY - o.points[i].y) / 64.0f - top) / 128.0f}};
  };
  auto on = [&](int i) { return (o.tags[i] & 1) != 0; };
  auto mid = [](CVector2 a, CVector2 b) { return (a + b) * 0.5f; };

  // Room for every point the flattening can make, within the glyph capacity.
  const double bound = (double)o.n_points * (ceil(steps > 1 ? steps : 1) + 1) + o.n_contours;
  const int room = bound < FONT3D_MAX_POINTS ? (int)bound : FONT3D_MAX_POINTS;
  // Every point is written whole as it is appended, so a working array kept
  // from earlier glyphs serves (one of a large glyph is given back).
  thread_local std::vector<CVertex> kept;
  std::vector<CVertex> large;
  std::vector<CVertex>& work = room <= KEPT_POINTS ? kept : large;
  if (work.size() < (size_t)room) work.resize((size_t)room);
  CVertex* V = work.data();
  int count = 0;
  std::vector<CFigure> figures((size_t)o.n_contours);
  bool full = false;
  int start = 0;
  for (int c = 0; c < o.n_contours && !full; ++c) {
    const int end = o.contours[c];
    const int n = end - start + 1;
    if (n <= 0 || end >= o.n_points) break;
    CFigure& fig = figures[(size_t)c];
    auto put = [&](CVector2 p) {
      if (count >= room) return false;
      memset((void*)&V[count], 0, sizeof(CVertex));
      V[count].Stok.Init(p.x, 0, p.y);
      fig.Add(count++);
      return true;
    };
    for (int j = 0; j < n && !full; ++j) {
      const int cur = start + j, prev = start + (j + n - 1) % n, next = start + (j + 1) % n;
      const bool last = j == n - 1;
      const CVector2 arcEnd = on(next) ? at(next) : mid(at(cur), at(next));
      if (on(prev) && on(cur)) {
        full = !put(at(prev)) || (last && !put(at(cur)));
      } else if (on(prev) && !on(cur)) {
        full = !Bezier3(at(prev), at(cur), arcEnd, steps, &fig, V, &count, room) ||
               (last && on(next) && !put(arcEnd));
      } else if (!on(prev) && !on(cur)) {
        full = !Bezier3(mid(at(prev), at(cur)), at(cur), arcEnd, steps, &fig, V, &count, room) ||
               (last && on(next) && !put(arcEnd));
      }
    }
    start = end + 1;
  }
  // An outline past the working capacity makes no mesh.
  if (full) return true;

  // Simplification, boxes and windings; contours of fewer than 3 points are dropped.
  std::vector<Contour> contours;
  contours.reserve(figures.size());
  for (CFigure& fig : figures) {
    fig.OptimizeFrom(V);
    if (fig.Count() < 3) continue;
    Contour c;
    c.figure = (int)(&fig - figures.data());
    c.points.reserve((size_t)fig.Count());
    for (int* k = fig.GetFirst(); k; k = fig.GetNext()) c.points.push_back(*k);
    c.box[0] = c.box[1] = 1000000;
    c.box[2] = c.box[3] = -1000000;
    c.area2 = 0;
    const int n = (int)c.points.size();
    for (int i = 0; i < n; ++i) {
      const CVector& p = V[c.points[i]].Stok;
      const CVector& q = V[c.points[(i + 1) % n]].Stok;
      if (p.x < c.box[0]) c.box[0] = p.x;
      if (p.z < c.box[1]) c.box[1] = p.z;
      if (p.x > c.box[2]) c.box[2] = p.x;
      if (p.z > c.box[3]) c.box[3] = p.z;
      c.area2 += p.x * q.z - q.x * p.z;
    }
    contours.push_back(std::move(c));
  }
  if (contours.empty()) return true;

  // Groups: each outer contour with the holes right inside it, whatever their
  // order in the glyph (some fonts list a letter's hole before its outline).
  // A contour inside an odd number of others is a hole of the smallest of them.
  const int nc = (int)contours.size();
  auto contains = [&](int a, int b) {
    const Contour& ca = contours[(size_t)a];
    const Contour& cb = contours[(size_t)b];
    if (!FONT3D_BOX_Inclusion(ca.box, cb.box)) return false;
    for (int k : cb.points)
      if (InsideContour(ca, V, V[k].Stok.x, V[k].Stok.z)) return true;
    return false;
  };
  std::vector<int> depth((size_t)nc, 0), parent((size_t)nc, -1);
  for (int c = 0; c < nc; ++c)
    for (int a = 0; a < nc; ++a) {
      if (a == c || fabsf(contours[(size_t)a].area2) <= fabsf(contours[(size_t)c].area2) || !contains(a, c)) continue;
      ++depth[(size_t)c];
      if (parent[(size_t)c] < 0 || fabsf(contours[(size_t)a].area2) < fabsf(contours[(size_t)parent[(size_t)c]].area2))
        parent[(size_t)c] = a;
    }
  std::vector<int> group((size_t)nc, 0);
  int groups = 0;
  for (int c = 0; c < nc; ++c)
    if (depth[(size_t)c] % 2 == 0) group[(size_t)c] = ++groups;
  for (int c = 0; c < nc; ++c)
    if (depth[(size_t)c] % 2 == 1) group[(size_t)c] = group[(size_t)parent[(size_t)c]];

  // Caps, with the tolerances of this call only.
  CTriangulationContext ctx = TriangulationContext();
  ctx.tol = ctx.near2 = ctx.tiny3 = ctx.eps;
  CTriangulationOutput out;
  const CVector up{0, 1, 0};
  for (int gi = 1; gi <= groups; ++gi) {
    CList<CFigure> list;
    for (int c = 0; c < nc; ++c) {
      if (group[(size_t)c] != gi) continue;
      // The contour's own list goes to the triangulation, which empties it.
      CFigure* fig = list.InsertLast();
      *fig = std::move(figures[(size_t)contours[(size_t)c].figure]);
      fig->Current = fig->CachedElement = nullptr;
      fig->CachedIndex = -1;
    }
    Triangularisation(V, &list, up, &out, 0, 0, 0, 0, &ctx);
    for (CFigure* fig = list.GetFirst(); fig; fig = list.GetNext()) fig->Free();
  }
  if (out.Failed) {
    out.Free();
    return true;
  }

  const int T = out.nVertices, F = out.nFaces;
  int P = 0, E = 0;
  for (const Contour& c : contours) {
    P += (int)c.points.size() + 1;
    E += (int)c.points.size();
  }
  const bool rim = (mode & 2) != 0;
  const int rings = rim ? 4 : 2;
  const int bands = rim ? 3 : 1;
  // Every vertex and face record is written whole below (zero but for the
  // fields set), so the arrays start unfilled.
  CObject3D* mesh = new CObject3D;
  mesh->nVertices = 2 * T + rings * P;
  mesh->nFaces = 2 * F + 2 * bands * E;
  mesh->Vertices = mesh->nVertices > 0 ? new CVertex[(size_t)mesh->nVertices] : nullptr;
  mesh->Faces = mesh->nFaces > 0 ? new CFace[(size_t)mesh->nFaces] : nullptr;
  const float d = bonderlen;

  float cx0 = 1e30f, cx1 = -1e30f, cz0 = 1e30f, cz1 = -1e30f;
  for (int i = 0; i < T; ++i) {
    const CVector& p = out.Vertices[i].Stok;
    if (p.x < cx0) cx0 = p.x;
    if (p.x > cx1) cx1 = p.x;
    if (p.z < cz0) cz0 = p.z;
    if (p.z > cz1) cz1 = p.z;
  }
  const float sx = cx1 > cx0 ? cx1 - cx0 : 1, sz = cz1 > cz0 ? cz1 - cz0 : 1;
  auto vertex = [&](int i, float x, float y, float z, float u, float v, int part) {
    CVertex& w = mesh->Vertices[i];
    memset((void*)&w, 0, sizeof w);
    w.Stok.Init(x, y, z);
    w.Map.Init(u, v);
    w.Diffuse = partColour[part];
  };
  for (int i = 0; i < T; ++i) {
    const CVector& p = out.Vertices[i].Stok;
    const float u = (p.x - cx0) / sx, v = (p.z - cz0) / sz;
    vertex(i, p.x, d, p.z, u, v, 0);
    vertex(T + i, p.x, -d, p.z, u, v, 1);
  }
  // Rings: every contour's points and a repeat of its first.
  auto ring = [&](int base, float y, float v, int part, bool moved) {
    int at = base;
    for (const Contour& c : contours) {
      const int n = (int)c.points.size();
      for (int i = 0; i <= n; ++i) {
        const CVector& p = V[c.points[(size_t)(i % n)]].Stok;
        float x = p.x, z = p.z;
        if (moved) {
          const CVector& pp = V[c.points[(size_t)((i % n + n - 1) % n)]].Stok;
          const CVector& pn = V[c.points[(size_t)((i % n + 1) % n)]].Stok;
          CVector e1{p.x - pp.x, 0, p.z - pp.z}, e2{pn.x - p.x, 0, pn.z - p.z};
          e1.Normalise();
          e2.Normalise();
          const float mx = e1.x + e2.x, mz = e1.z + e2.z;
          x += frontlen * 0.25f * mz;
          z += -frontlen * 0.25f * mx;
        }
        vertex(at++, x, y, z, (float)i * uSpan / n, v, part);
      }
    }
  };
  ring(2 * T, -d, 0, 2, false);
  if (rim) {
    ring(2 * T + P, strength * d, 1, 3, true);
    ring(2 * T + 2 * P, (2 - strength) * d, 1, 3, true);
    ring(2 * T + 3 * P, d, 0, 4, false);
  } else {
    ring(2 * T + P, d, 1, 4, false);
  }

  int fi = 0;
  auto faceOf = [&](int a, int b, int c, int part) {
    CFace& fc = mesh->Faces[fi++];
    memset((void*)&fc, 0, sizeof fc);
    fc.Init(a, b, c);
    if (partTagTexture[part] >= 0) {
      fc.nT = (short)partTagTexture[part];
      fc.tag = 1;
    } else {
      fc.nT = (short)partTexture[part];
      fc.tag = 0;
    }
  };
  for (int i = 0; i < F; ++i) faceOf(out.Faces[i].n0, out.Faces[i].n1, out.Faces[i].n2, 0);
  for (int i = 0; i < F; ++i) faceOf(T + out.Faces[i].n0, T + out.Faces[i].n2, T + out.Faces[i].n1, 1);
  auto band = [&](int R, int part) {
    int offset = 0;
    for (const Contour& c : contours) {
      const int n = (int)c.points.size();
      for (int i = 0; i < n; ++i) {
        const int v = R + offset + i;
        faceOf(v, v + 1, v + P + 1, part);
        faceOf(v, v + P + 1, v + P, part);
      }
      offset += n + 1;
    }
  };
  band(2 * T, 3);
  if (rim) {
    band(2 * T + P, 4);
    band(2 * T + 2 * P, 4);
  }
  out.Free();

  mesh->SetFaces();
  mesh->CalculateNormals2(-1);
  float lowest = 10000;
  for (int i = 0; i < mesh->nVertices; ++i)
    if (mesh->Vertices[i].Stok.x < lowest) lowest = mesh->Vertices[i].Stok.x;
  for (int i = 0; i < mesh->nVertices; ++i) mesh->Vertices[i].Stok.x -= lowest;
  for (int i = 0; i < mesh->nFaces; ++i) mesh->Faces[i].ref = 0;
  advance[code] = mesh->Bounding(0) + frontlen * 0.25f;
  charMeshes[code] = mesh;
  return true;
}

CObject3D* CFont3DManager::getChar(int code) {
  code &= 255;
  if (code == 32) return nullptr;
  if (!charMeshes[code]) genChar(code, details, Mode());
  return charMeshes[code];
}

CVertexBuffer* CFont3DManager::MakeEffect(const char* text) {
  CVertexBuffer* vb = new CVertexBuffer;
  vb->SetAPI(renderer);
  vb->BasicEffect();
  if (const char* message = vb->SetVertexProgram((char*)text)) FreeShaderMessage(message);
  return vb;
}

void CFont3DManager::genVBChar(int code) {
  code &= 255;
  if (!renderer) return;
  if (!charEnvEffect) charEnvEffect = MakeEffect(kEnvEffect);
  if (charBuffers[code][0]) return;
  CObject3D* mesh = getChar(code);
  if (!mesh || mesh->nFaces == 0) return;
  const unsigned plain = litBuffers ? 141 : 135;
  if (AnyTagged(mesh)) {
    CObject3D* untagged = mesh->DuplicateSelected2(0);
    CObject3D* tagged = mesh->DuplicateSelected2(1);
    if (untagged) charBuffers[code][0] = renderer->CreateMultiGroupFrom(untagged, plain);
    if (tagged) {
      charBuffers[code][1] = renderer->CreateMultiGroupFrom(tagged, 141);
      if (charBuffers[code][1]) charBuffers[code][1]->CloneVertexProgram(charEnvEffect);
    }
    DeleteMesh(untagged);
    DeleteMesh(tagged);
  } else {
    charBuffers[code][0] = renderer->CreateMultiGroupFrom(mesh, plain);
  }
}

float CFont3DManager::getHorizontalAdvanceChar(int code) { return advance[code & 255]; }

float CFont3DManager::getVerticalOffsetChar(int code) { return ascent / 128.0f - topOffset[code & 255]; }

static void PrepareTagged(CVertexBuffer* vb) {
  vb->setFloat("alpha", 1);
  vb->setFloat("color", 1);
  vb->resetAssignation();
  vb->setTextureAssociation("tex", 1);
  vb->setMatrixWorld("WORLD");
  vb->setMatrixViewProj("VIEWPROJ");
}

void CFont3DManager::DrawCharBuffers(int code) {
  code &= 255;
  if (code == 32) {
    if (advance[32] == 0) genChar(32, details, Mode());
    return;
  }
  genVBChar(code);
  if (!renderer || !charBuffers[code][0]) return;
  renderer->SetVertexBuffer(charBuffers[code][0]);
  renderer->DrawVertexBuffer();
  if (CVertexBuffer* tagged = charBuffers[code][1]) {
    PrepareTagged(tagged);
    renderer->SetVertexBuffer(tagged);
    renderer->DrawVertexBuffer();
  }
}

void CFont3DManager::drawChar(int code, const CMatrix& m) {
  if (renderer) renderer->LoadWorldMatrix(m);
  DrawCharBuffers(code);
}

void CFont3DManager::drawString(const char* text, const CMatrix& m) {
  if (!text) return;
  float pen = 0;
  for (const char* p = text; *p; ++p) {
    const int code = (unsigned char)*p;
    CMatrix t;
    t.Id();
    t.Translation(pen, 0, 0);
    if (renderer) renderer->LoadWorldMatrix(t * m);
    DrawCharBuffers(code);
    pen += advance[code];
  }
}

void CFont3DManager::drawString_c(const char* text, const CMatrix& m) {
  if (!text) return;
  float W = 0;
  for (const char* p = text; *p; ++p) {
    const int code = (unsigned char)*p;
    if (code == 32 ? advance[32] == 0 : !charMeshes[code]) genChar(code, details, Mode());
    W += advance[code];
  }
  float pen = 0;
  for (const char* p = text; *p; ++p) {
    const int code = (unsigned char)*p;
    CMatrix t;
    t.Id();
    t.Translation(pen - W / 2, 0, 0);
    if (renderer) renderer->LoadWorldMatrix(t * m);
    DrawCharBuffers(code);
    pen += advance[code];
  }
}

void CFont3DManager::ReleaseString() {
  DeleteMesh(stringMesh);
  DeleteBuffer(stringBuffer);
  DeleteBuffer(stringTaggedBuffer);
  DeleteBuffer(stringEdges);
  stringMesh = nullptr;
  stringBuffer = stringTaggedBuffer = stringEdges = nullptr;
}

bool CFont3DManager::genString(const char* text) {
  ReleaseString();
  if (!text) return false;
  float W = 0;
  long nv = 0, nf = 0;
  for (const char* p = text; *p; ++p) {
    const int code = (unsigned char)*p;
    if (code == 32) {
      if (advance[32] == 0) genChar(32, details, Mode());
    } else if (!charMeshes[code]) {
      genChar(code, details, Mode());
    }
    W += advance[code];
    if (code != 32 && charMeshes[code]) {
      nv += charMeshes[code]->nVertices;
      nf += charMeshes[code]->nFaces;
    }
  }
  if (nv > FONT3D_MAX_STRING_VERTICES || nf > FONT3D_MAX_STRING_FACES) return false;
  // The letters placed along the pen, each moved by (pen - W / 2) along X:
  // what the mesh builder gives for a translation, built in place. Every record
  // is copied whole from a letter, so the arrays start unfilled.
  stringMesh = new CObject3D;
  CVertex* const SV = nv > 0 ? new CVertex[(size_t)nv] : nullptr;
  CFace* const SF = nf > 0 ? new CFace[(size_t)nf] : nullptr;
  stringMesh->Vertices = SV;
  stringMesh->Faces = SF;
  stringMesh->nVertices = (int)nv;
  stringMesh->nFaces = (int)nf;
  int v0 = 0, f0 = 0;
  float pen = 0;
  for (const char* p = text; *p; ++p) {
    const int code = (unsigned char)*p;
    const CObject3D* mesh = code == 32 ? nullptr : charMeshes[code];
    if (mesh) {
      const float dx = pen - W / 2;
      // Each record is copied and moved in one pass.
      for (int i = 0; i < mesh->nVertices; ++i) {
        CVertex v;
        memcpy((void*)&v, &mesh->Vertices[i], sizeof v);
        v.Stok.x += dx;
        v.Calc = v.Stok;
        v.NormCalc = v.Norm;
        memcpy((void*)&SV[v0 + i], &v, sizeof v);
      }
      for (int i = 0; i < mesh->nFaces; ++i) {
        CFace f;
        memcpy((void*)&f, &mesh->Faces[i], sizeof f);
        f.v0 += v0;
        f.v1 += v0;
        f.v2 += v0;
        f.v[0] = SV + f.v0;
        f.v[1] = SV + f.v1;
        f.v[2] = SV + f.v2;
        f.NormCalc = f.Norm;
        memcpy((void*)&SF[f0 + i], &f, sizeof f);
      }
      v0 += mesh->nVertices;
      f0 += mesh->nFaces;
    }
    pen += advance[code];
  }
  stringMesh->BoundingCentered();
  if (!renderer) return true;
  if (!stringEnvEffect) stringEnvEffect = MakeEffect(kEnvEffect);
  if (!edgeEffect) edgeEffect = MakeEffect(kEdgeEffect);
  const unsigned plain = litBuffers ? 141 : 135;
  if (stringMesh->nFaces == 0) return true;
  if (AnyTagged(stringMesh)) {
    CObject3D* untagged = stringMesh->DuplicateSelected2(0);
    CObject3D* tagged = stringMesh->DuplicateSelected2(1);
    if (untagged) stringBuffer = renderer->CreateMultiGroupFrom(untagged, plain);
    if (tagged) {
      stringTaggedBuffer = renderer->CreateMultiGroupFrom(tagged, 141);
      if (stringTaggedBuffer) stringTaggedBuffer->CloneVertexProgram(stringEnvEffect);
    }
    DeleteMesh(untagged);
    DeleteMesh(tagged);
  } else {
    stringBuffer = renderer->CreateMultiGroupFrom(stringMesh, plain);
  }
  stringEdges = new CVertexBuffer;
  stringEdges->SetAPI(renderer);
  stringEdges->CreateDegeneratedEdgesDynamic(stringMesh);
  stringEdges->CloneVertexProgram(edgeEffect);
  return true;
}

void CFont3DManager::drawPrecalc() {
  if (!renderer) return;
  if (stringBuffer) {
    renderer->SetVertexBuffer(stringBuffer);
    renderer->DrawVertexBuffer();
  }
  if (stringTaggedBuffer) {
    PrepareTagged(stringTaggedBuffer);
    renderer->SetVertexBuffer(stringTaggedBuffer);
    renderer->DrawVertexBuffer();
  }
}

CVertexBuffer* CFont3DManager::getEdgesPrecalc() {
  if (!stringEdges) return nullptr;
  stringEdges->setMatrixWorld("WORLD");
  stringEdges->setMatrixViewProj("VIEWPROJ");
  stringEdges->setFloat("decal", 0);
  return stringEdges;
}

void CFont3DManager::clean() {
  for (int c = 0; c < 256; ++c) {
    DeleteMesh(charMeshes[c]);
    charMeshes[c] = nullptr;
    DeleteBuffer(charBuffers[c][0]);
    DeleteBuffer(charBuffers[c][1]);
    charBuffers[c][0] = charBuffers[c][1] = nullptr;
    advance[c] = 0;
  }
  ReleaseString();
  ResetParts();
}
