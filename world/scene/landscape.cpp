// The landscape generator: erosion by the two brushes, the quadtree passes, the
// stitched fans of the cells, the mesh and the colour map.
#include "world/scene/landscape.h"

#include <stdio.h>   // Required for: puts()
#include <stdlib.h>  // Required for: rand(), malloc(), calloc(), free()
#include <string.h>  // Required for: memcpy()

#include "image/png.h"  // Required for: READ_PNG_FROM_MEM()
#include "mesh/object/object3d.h"

int (*LandscapeRandom)() = rand;

namespace {

int Draw() { return LandscapeRandom ? LandscapeRandom() : rand(); }

int Abs(int v) { return v < 0 ? -v : v; }

// A brush pixel, grey or the first channel of a four-byte picture.
int BrushByte(const IMAGE_DATAS* b, int i, int j) {
  const int bytes = b->grayscale ? 1 : 4;
  return b->data[(j * b->width + i) * bytes];
}

bool Decode(const unsigned char* png, int size, IMAGE_DATAS* out) {
  *out = IMAGE_DATAS{};
  READ_PNG_FROM_MEM(reinterpret_cast<const char*>(png), size, out, 0);
  return out->data && out->width > 0 && out->height > 0;
}

}  // namespace

void landscape_generator::Stamp(unsigned char* heights, int x, int y, const IMAGE_DATAS* brush, int mul, int div) {
  const int bw = brush->width, bh = brush->height;
  for (int j = 0; j < bh; ++j)
    for (int i = 0; i < bw; ++i) {
      const int px = x - bw / 2 + i, py = y - bh / 2 + j;
      if (px < 0 || py < 0 || px >= W() || py >= H()) continue;
      unsigned char* p = heights + 4 * (py * W() + px);
      int v = p[0] - BrushByte(brush, i, j) * mul / div;
      if (v < 0) v = 0;
      p[0] = p[1] = p[2] = (unsigned char)v;
    }
}

void landscape_generator::do_rain(unsigned char* heights, int x, int y, int strength, const IMAGE_DATAS* brush) {
  if (heights && brush && brush->data) Stamp(heights, x, y, brush, strength, 200);
}

void landscape_generator::paste(int x0, int y0, int x1, int y1) {
  const int r1 = Draw(), r2 = Draw(), r3 = Draw();
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      unsigned char* p = image.data + 4 * (y * W() + x);
      p[0] = (unsigned char)(r1 % 160 + 95);
      p[1] = (unsigned char)(r2 % 160 + 95);
      p[2] = (unsigned char)(r3 % 160 + 95);
    }
}

float landscape_generator::evalue(int x0, int y0, int x1, int y1) {
  const int w = x1 - x0, h = y1 - y0;
  int lo = 1000, hi = -1000;
  auto at = [this](int x, int y) { return (int)image.data[4 * (y * W() + x)]; };
  if (w > 0 && h > 0) {
    const int A = at(x0, y0), B = at(x1 - 1, y0), C = at(x0, y1 - 1), D = at(x1 - 1, y1 - 1);
    for (int t = 0; t < h; ++t) {
      const int left = A + t * (C - A) / h, right = B + t * (D - B) / h;
      for (int s = 0; s < w; ++s) {
        const int d = at(x0 + s, y0 + t) - (left + s * (right - left) / w);
        if (d < lo) lo = d;
        if (d > hi) hi = d;
      }
    }
  }
  if ((w > h ? w : h) < 4 || hi - lo < threshold) return 0.0f;
  return 666.0f;
}

void landscape_generator::recurstree(int x0, int y0, int x1, int y1) {
  while (evalue(x0, y0, x1, y1) >= 1.0f) {
    const int xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
    recurstree(x0, y0, xm, ym);
    recurstree(x0, ym, xm, y1);
    recurstree(xm, y0, x1, ym);
    x0 = xm, y0 = ym;
  }
  paste(x0, y0, x1, y1);
  ++leafcount;
}

void landscape_generator::Leaf(int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) cellmap[(size_t)y * W() + x] = cellcount;
  cells.push_back(LandscapeCell{x0, y0, x1, y1, x1 - x0, y1 - y0, 0});
  ++cellcount;
}

void landscape_generator::recursquadies(int x0, int y0, int x1, int y1) {
  while (evalue(x0, y0, x1, y1) >= 1.0f) {
    const int xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
    recursquadies(x0, y0, xm, ym);
    recursquadies(x0, ym, xm, y1);
    recursquadies(xm, y0, x1, ym);
    x0 = xm, y0 = ym;
  }
  Leaf(x0, y0, x1, y1);
}

int landscape_generator::Vertex(int x, int z) {
  int& index = vertexgrid[(size_t)z * (W() + 1) + x];
  if (index < 0) {
    index = vertexcount++;
    vertices.push_back(CVector{(float)x, 0, (float)z});
  }
  return index;
}

void landscape_generator::createvertexindices() {
  vertexgrid.assign((size_t)(W() + 1) * (H() + 1), -1);
  for (int c = 0; c < cellcount; ++c) {
    const LandscapeCell& k = cells[c];
    Vertex(k.x0, k.y0);
    Vertex(k.x1, k.y1);
    Vertex(k.x0, k.y1);
    Vertex(k.x1, k.y0);
    Vertex((k.x0 + k.x1) / 2, (k.y0 + k.y1) / 2);
  }
}

// The face M, K, L wound so that the turn from K to L about M is clockwise in
// grid (x, z).
void landscape_generator::Triangle(int m, int k, int l, const int* M, const int* K, const int* L) {
  if (m < 0 || k < 0 || l < 0) {
    puts(m < 0 ? "error i0" : k < 0 ? "error i1" : "error i2");
    return;
  }
  const int cross = (L[0] - M[0]) * (L[1] - K[1]) - (L[1] - M[1]) * (L[0] - K[0]);
  faces.push_back(m);
  faces.push_back(cross < 0 ? k : l);
  faces.push_back(cross < 0 ? l : k);
  ++facecount;
}

void landscape_generator::linkwithadjacents(int x, int y, int pass) {
  const int ci = cellmap[(size_t)y * W() + x];
  if (ci < 0) return;
  LandscapeCell& c = cells[ci];
  if (c.width != pass || c.visited) return;
  c.visited = 1;
  const int M[2] = {(c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2};
  const int m = vertexgrid[(size_t)M[1] * (W() + 1) + M[0]];
  auto index = [this](const int* p) { return vertexgrid[(size_t)p[1] * (W() + 1) + p[0]]; };
  struct Side {
    int sx, sz;  // start point
    int alongX;  // 1: the walk goes along +x, else along +z
    int px, pz;  // first probe pixel
  };
  const Side sides[4] = {
      {c.x1, c.y0, 0, c.x1, c.y0},
      {c.x0, c.y0, 0, c.x0 - 1, c.y0},
      {c.x0, c.y0, 1, c.x0, c.y0 - 1},
      {c.x0, c.y1, 1, c.x0, c.y1},
  };
  for (const Side& s : sides) {
    int K[2] = {s.sx, s.sz};
    if (s.px < 0 || s.pz < 0 || s.px >= W() || s.pz >= H()) {
      int L[2] = {K[0] + (s.alongX ? c.width : 0), K[1] + (s.alongX ? 0 : c.height)};
      Triangle(m, index(K), index(L), M, K, L);
      continue;
    }
    int probe[2] = {s.px, s.pz};
    const int end = s.alongX ? c.x1 : c.y1;
    while ((s.alongX ? probe[0] : probe[1]) < end) {
      if (probe[0] < 0 || probe[1] < 0 || probe[0] >= W() || probe[1] >= H()) break;
      const int ni = cellmap[(size_t)probe[1] * W() + probe[0]];
      if (ni < 0) break;
      const LandscapeCell& n = cells[ni];
      const int own = s.alongX ? c.width : c.height, theirs = s.alongX ? n.width : n.height;
      int step = n.width > c.width ? own : theirs;
      // A neighbour reaching past the side's end (maps not a power of two
      // wide) stops the walk there.
      const int left = end - (s.alongX ? K[0] : K[1]);
      if (step > left) step = left;
      if (theirs <= 0 || step <= 0) break;
      int L[2] = {K[0] + (s.alongX ? step : 0), K[1] + (s.alongX ? 0 : step)};
      Triangle(m, index(K), index(L), M, K, L);
      probe[s.alongX ? 0 : 1] += theirs;
      K[0] = L[0], K[1] = L[1];
    }
  }
}

unsigned char* doublecheese(const unsigned char* src, int w, int h) {
  const size_t bytes = ImageBytes(2LL * w, 2LL * h, 4);
  if (!src || bytes == 0) return nullptr;
  unsigned char* out = (unsigned char*)calloc(bytes, 1);
  if (!out) return nullptr;
  const int W2 = 2 * w;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int P = src[4 * (y * w + x)];
      const int right = x + 1 < w ? src[4 * (y * w + x + 1)] : P;
      const int below = y + 1 < h ? src[4 * ((y + 1) * w + x)] : P;
      const int diag = x + 1 < w && y + 1 < h ? src[4 * ((y + 1) * w + x + 1)] : P;
      unsigned char* q = out + 4 * ((size_t)(2 * y) * W2 + 2 * x);
      q[0] = (unsigned char)P;
      q[4] = (unsigned char)((P + right) >> 1);
      q[4 * W2] = (unsigned char)((P + below) >> 1);
      q[4 * W2 + 4] = (unsigned char)((P + diag) >> 1);
    }
  return out;
}

bool landscape_generator::genmap(const unsigned char* heights) {
  const int w4 = 4 * W(), h4 = 4 * H();
  unsigned char* d1 = doublecheese(heights, W(), H());
  unsigned char* d2 = doublecheese(d1, 2 * W(), 2 * H());
  free(d1);
  unsigned char* pixels = doublecheese(d2, w4, h4);
  if (!d2 || !pixels) {
    free(d2);
    free(pixels);
    return false;
  }
  colourmap = image;
  colourmap.width = 8 * W();
  colourmap.height = 8 * H();
  colourmap.alpha = 0;
  colourmap.data = pixels;
  const int w8 = 8 * W(), h8 = 8 * H();
  auto at = [d2, w4](int x, int y) { return (int)d2[4 * ((size_t)y * w4 + x)]; };
  for (int x = 0; x < w8; ++x)
    for (int y = 0; y < h8; ++y) {
      const int P = at(x / 2, y / 2);
      const int nb[4] = {x >= 2 ? at(x / 2 - 1, y / 2) : P, x / 2 < w4 - 1 ? at(x / 2 + 1, y / 2) : P,
                         y >= 2 ? at(x / 2, y / 2 - 1) : P, y / 2 < h4 - 1 ? at(x / 2, y / 2 + 1) : P};
      int lo = nb[0], hi = nb[0];
      for (int k = 1; k < 4; ++k) {
        if (nb[k] < lo) lo = nb[k];
        if (nb[k] > hi) hi = nb[k];
      }
      int r, g, b;
      if (P == lo && P <= 59 && Abs(P - hi) >= 3) {
        r = g = b = Draw() % 50 + 130;
      } else if (P == lo && P <= 59) {
        Draw();
        const int r1 = Draw(), r2 = Draw();
        if (r2 % 100 > 60) {
          const int k = r1 % 8;
          r = 50 + 10 * k / 8, g = 35 + 5 * k, b = 15 + 15 * k / 8;
        } else {
          r = 50, g = 35, b = 15;
        }
      } else if (Abs(P - lo) > 2 || Abs(P - hi) > 2) {
        r = g = b = Draw() % 50 + 100;
      } else {
        const int I = P + Draw() % 50;
        const int k = Draw() % 32;
        if (I > 225) {
          r = g = b = 255;
        } else if (I > 165) {
          r = g = b = 100;
        } else if (I >= 146) {
          r = 60 + 40 * k / 32, g = 75 + 25 * k / 32, b = 30 + 70 * k / 32;
        } else if (I >= 56) {
          r = 60 + k, g = 75 + k, b = 30 + k;
        } else if (I >= 51) {
          if (Draw() % 100 > 70)
            r = 60, g = 75, b = 30;
          else
            r = 50, g = 35, b = 15;
        } else {
          r = 50, g = 35, b = 15;
        }
      }
      unsigned char* q = pixels + 4 * ((size_t)y * w8 + x);
      q[0] = (unsigned char)r, q[1] = (unsigned char)g, q[2] = (unsigned char)b, q[3] = 255;
    }
  free(d2);
  return true;
}

CObject3D* landscape_generator::generate(int texlow, int texmid, int texhigh, int withcolourmap) {
  const size_t bytes = ImageBytes(W(), H(), 4);
  if (!image.data || bytes == 0) return nullptr;
  // Grid indices and the cell map are int; the colour map is 64 times the map.
  if ((long long)(W() + 1) * (H() + 1) > (1LL << 28)) return nullptr;
  if (withcolourmap && ImageBytes(8LL * W(), 8LL * H(), 4) == 0) return nullptr;
  if (!Decode(DATA_ERODE1_PNG, SIZE_ERODE1_PNG, &brush1) || !Decode(DATA_ERODE2_PNG, SIZE_ERODE2_PNG, &brush2)) {
    ImageFree(&brush1);
    ImageFree(&brush2);
    return nullptr;
  }
  unsigned char* eroded = (unsigned char*)malloc(bytes);
  if (!eroded) {
    ImageFree(&brush1);
    ImageFree(&brush2);
    return nullptr;
  }
  memcpy(eroded, image.data, bytes);
  threshold = 10;

  for (int k = 0; k < 150; ++k) {
    const int x = (int)((unsigned)Draw() % (unsigned)W());
    const int y = (int)((unsigned)Draw() % (unsigned)H());
    if (eroded[4 * ((size_t)y * W() + x)] > 99)
      Stamp(eroded, x, y, &brush1, 19, 200);
    else
      Stamp(eroded, x, y, &brush2, 1, 40);
  }
  memcpy(image.data, eroded, bytes);
  bool ok = !withcolourmap || genmap(eroded);

  CObject3D* o = nullptr;
  if (ok) {
    cellmap.assign((size_t)W() * H(), -1);
    vertices.clear();
    faces.clear();
    cells.clear();
    leafcount = 0;
    recurstree(0, 0, W(), H());
    vertexcount = facecount = 0;
    cells.reserve(leafcount);
    cellcount = 0;
    recursquadies(0, 0, W(), H());
    createvertexindices();
    int widest = 0;
    for (const LandscapeCell& c : cells) widest = c.width > widest ? c.width : widest;
    for (int pass = 1; pass <= widest; ++pass)
      for (int x = 0; x < W(); ++x)
        for (int y = 0; y < H(); ++y) linkwithadjacents(x, y, pass);

    o = new CObject3D;
    o->Init(vertexcount, facecount);
    for (int i = 0; i < vertexcount; ++i) {
      const int gx = (int)vertices[i].x, gz = (int)vertices[i].z;
      const int sx = gx < W() - 1 ? gx : W() - 1, sz = gz < H() - 1 ? gz : H() - 1;
      const int h = eroded[4 * ((size_t)sz * W() + sx)];
      CVertex& v = o->Vertices[i];
      v.Stok.Init((float)(gx - W() / 2) * 0.5f, (float)h * -0.25f, (float)(gz - H() / 2) * 0.5f);
      if (withcolourmap)
        v.Map.Init((float)gx / (float)W(), (float)gz / (float)H());
      else
        v.Map.Init(12.0f * (float)gx / (float)W(), 12.0f * (float)gz / (float)H());
      v.coef = (float)h;
      v.tag = v.tag2 = 0;
    }
    for (int j = 0; j < facecount; ++j) {
      CFace& f = o->Faces[j];
      const int* corner = &faces[3 * (size_t)j];
      f.Init(corner[0], corner[1], corner[2]);
      const float a = o->Vertices[corner[0]].coef, b = o->Vertices[corner[1]].coef, c = o->Vertices[corner[2]].coef;
      const int m = (int)(a > b ? (a > c ? a : c) : (b > c ? b : c));
      f.nT = (short)(m < 30 ? texlow : m < 80 ? texmid : texhigh);
      f.tag = 0;
      f.nL = 0;
      f.tag2 = 0;
    }
    o->SetFaces();
    o->CalculateNormals(-1);
    o->Status = 2;
  } else {
    ImageFree(&colourmap);
  }
  ImageFree(&brush1);
  ImageFree(&brush2);
  free(eroded);
  vertexgrid.clear();
  vertices.clear();
  faces.clear();
  cells.clear();
  cellmap.clear();
  return o;
}
