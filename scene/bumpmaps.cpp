// Bump maps and what the scene derives from them on the renderer: normal maps
// (s + 448), displacement (s + 2496) and horizon maps (s + 1120), and the lit
// vegetation textures (s + 2944).
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "render/api.h"
#include "scene/bumpmap.h"
#include "scene/qel.h"

// 1/sqrt(x) from the bit pattern, refined by `steps` Newton steps.
static float FastInvSqrt(float x, int steps) {
  int i;
  memcpy(&i, &x, 4);
  i = 0x5f3759df - (i >> 1);
  float y;
  memcpy(&y, &i, 4);
  for (int k = 0; k < steps; ++k) y = y * (1.5f - 0.5f * x * y * y);
  return y;
}

int linesmooth(LineControlPoint* points, const unsigned char* line, int n, float* out) {
  if (n < 1) return 0;
  int count = 0;
  points[count++] = {0, line[0]};
  int c = line[0];
  int p = 0;
  for (int x = 1; x < n; ++x) {
    if (line[x] == c) continue;
    if (p + 1 < x && abs(line[x] - c) > 1) points[count++] = {static_cast<short>(x - 1), static_cast<unsigned char>(c)};
    points[count++] = {static_cast<short>(x), line[x]};
    c = line[x];
    p = x;
  }
  int e = n < 2 ? 1 : n;
  if (p + 1 < e && abs(line[0] - c) > 1) points[count++] = {static_cast<short>(e - 1), static_cast<unsigned char>(c)};
  points[count++] = {static_cast<short>(e), line[0]};

  int written = 0;
  for (int k = 0; k + 1 < count && written < n; ++k) {
    int a = points[k].position, b = points[k + 1].position;
    int L = b - a;
    float value = 0.0f;
    if (!(k == 0 && L > 1))
      value = static_cast<float>(points[k + 1].value - points[k].value) * (25.0f / 255.0f) / static_cast<float>(L);
    for (int i = 0; i < L && written < n; ++i) out[written++] = value;
  }
  return written;
}

char* getnormalmapfromheightfield(char* heights, int width, int height) {
  if (!heights || width < 1 || height < 1) return nullptr;
  const size_t texels = static_cast<size_t>(width) * height;
  if (texels > (size_t(1) << 28)) return nullptr;
  const unsigned char* h = reinterpret_cast<const unsigned char*>(heights);
  int longest = width > height ? width : height;
  float* gx = static_cast<float*>(malloc(texels * sizeof(float)));
  float* gy = static_cast<float*>(malloc(texels * sizeof(float)));
  float* s = static_cast<float*>(malloc(longest * sizeof(float)));
  unsigned char* column = static_cast<unsigned char*>(malloc(longest));
  LineControlPoint* points = static_cast<LineControlPoint*>(malloc((2 * longest + 4) * sizeof(LineControlPoint)));
  unsigned char* out = static_cast<unsigned char*>(malloc(texels * 4));
  if (!gx || !gy || !s || !column || !points || !out) {
    free(gx), free(gy), free(s), free(column), free(points), free(out);
    return nullptr;
  }
  for (int y = 0; y < height; ++y) {
    linesmooth(points, h + static_cast<size_t>(y) * width, width, s);
    float* g = gx + static_cast<size_t>(y) * width;
    for (int x = 0; x + 1 < width; ++x) g[x] = s[x] + s[x + 1];
    g[width - 1] = s[0] + s[width - 1];
  }
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) column[y] = h[static_cast<size_t>(y) * width + x];
    linesmooth(points, column, height, s);
    for (int y = 0; y + 1 < height; ++y) gy[static_cast<size_t>(y) * width + x] = s[y] + s[y + 1];
    gy[static_cast<size_t>(height - 1) * width + x] = s[0] + s[height - 1];
  }
  for (size_t i = 0; i < texels; ++i) {
    float a = gx[i], b = gy[i];
    float g = a * a + 0.64f + b * b;
    float n = FastInvSqrt(g, 2);
    out[4 * i] = static_cast<unsigned char>(static_cast<int>(a * n * 127.0f + 128.0f));
    out[4 * i + 1] = static_cast<unsigned char>(static_cast<int>(128.0f - b * n * 127.0f));
    out[4 * i + 2] = static_cast<unsigned char>(static_cast<int>(n * 101.6f + 128.0f));
    out[4 * i + 3] = h[i] >= 32 ? static_cast<unsigned char>(h[i] - 32) : 0;
  }
  free(gx), free(gy), free(s), free(column), free(points);
  return reinterpret_cast<char*>(out);
}

// The height table T[v] = 50 sqrt(v / 255) of the four-triangle normals.
static void HeightTable(float* T) {
  T[0] = 0.0f;
  for (int v = 1; v < 256; ++v) {
    float f = v / 255.0f;
    T[v] = 50.0f * f * FastInvSqrt(f, 1);
  }
}

// Four-triangle normal of texel (x, y), neighbours wrapping; alpha from the height.
static void FourTriangleNormal(const unsigned char* h, int w, int hh, int x, int y, const float* T,
                               unsigned char* out) {
  auto at = [&](int px, int py) {
    px = ((px % w) + w) % w;
    py = ((py % hh) + hh) % hh;
    return h[static_cast<size_t>(py) * w + px];
  };
  float c = T[at(x, y)];
  float sR = T[at(x + 1, y)] - c;
  float sU = c - T[at(x, y - 1)];
  float sL = c - T[at(x - 1, y)];
  float sD = T[at(x, y + 1)] - c;
  float nA = FastInvSqrt(sU * sU + sL * sL + 0.64f, 1);
  float nB = FastInvSqrt(sU * sU + sR * sR + 0.64f, 1);
  float nC = FastInvSqrt(sR * sR + sD * sD + 0.64f, 1);
  float nD = FastInvSqrt(sD * sD + sL * sL + 0.64f, 1);
  float X = (nB + nC) * sR + (nA + nD) * sL;
  float Y = (nC + nD) * sD + (nA + nB) * sU;
  float Z = 0.8f * (nA + nB + nC + nD);
  float k = 127.0f / sqrtf(X * X + Y * Y + Z * Z);
  out[0] = static_cast<unsigned char>(static_cast<int>(X * k + 128.0f));
  out[1] = static_cast<unsigned char>(static_cast<int>(Y * k + 128.0f));
  out[2] = static_cast<unsigned char>(static_cast<int>(Z * k + 128.0f));
  int height = at(x, y);
  out[3] = height >= 32 ? static_cast<unsigned char>(height - 32) : 0;
}

static void Normalise3(float& x, float& y, float& z) {
  float l = sqrtf(x * x + y * y + z * z);
  if (l > 0.0f) x /= l, y /= l, z /= l;
}

// The lit value of colour texel `c` (RGBA bytes) under normal-map texel `n`;
// values in 0..1 (times the ambient colour when ambient is given).
static void LitTexel(const QEL* q, const unsigned char* c, const unsigned char* n, bool ambient, float* rgb) {
  float nx = (128.0f - n[0]) / 127.0f, ny = (128.0f - n[1]) / 127.0f, nz = (n[2] - 128.0f) / 127.0f;
  Normalise3(nx, ny, nz);
  const CVector& dl = q->DayLightVector;
  float lx = -dl.x, ly = -dl.z, lz = 1.0f + dl.y;
  Normalise3(lx, ly, lz);
  float dot = 1.1f * (lx * nx + ly * ny + lz * nz);
  if (dot < 0.0f) dot = 0.0f;
  if (dot > 1.0f) dot = 1.0f;
  float d = 2.0f * dot;
  const float amb[3] = {q->Ambient.r, q->Ambient.g, q->Ambient.b};
  for (int k = 0; k < 3; ++k) {
    float v = (c[k] / 255.0f) * d;
    if (v > 1.0f) v = 1.0f;
    rgb[k] = ambient ? v * amb[k] : v;
  }
}

static void Replace(QEL* q, int number, int w, int h, unsigned char* pixels) {
  if (!q->Renderer) return;
  if (q->Renderer->IsActiveTexture(number)) q->Renderer->FreeTexture(number);
  q->Renderer->CreateTexture(number, w, h, reinterpret_cast<char*>(pixels), w, h, 1);
}

static void FreeIfActive(QEL* q, int number) {
  if (q->Renderer && q->Renderer->IsActiveTexture(number)) q->Renderer->FreeTexture(number);
}

// The colour texture of slot s lit through normal map M (w x hh), or null.
static unsigned char* LitImage(QEL* q, int s, const unsigned char* M, int w, int hh, bool fake) {
  const TextureSlot& t = q->Textures[s];
  if (!t.Present || !t.Pixels || t.Width < 1 || t.Height < 1) return nullptr;
  const int W = t.Width, H = t.Height;
  unsigned char* img = static_cast<unsigned char*>(malloc(static_cast<size_t>(W) * H * 4));
  if (!img) return nullptr;
  for (int y = 0; y < H; ++y) {
    int row = static_cast<int>((static_cast<long long>(hh - 1) * y) / H);
    if (row > hh - 1) row = hh - 1;
    for (int x = 0; x < W; ++x) {
      int col = static_cast<int>((static_cast<long long>(w - 1) * x) / W);
      if (col > w - 1) col = w - 1;
      const unsigned char* c = t.Pixels + (static_cast<size_t>(y) * W + x) * 4;
      const unsigned char* n = M + (static_cast<size_t>(row) * w + col) * 4;
      float rgb[3];
      LitTexel(q, c, n, true, rgb);
      unsigned char* o = img + (static_cast<size_t>(y) * W + x) * 4;
      for (int k = 0; k < 3; ++k) {
        if (fake) {
          float v = rgb[k] > 1.0f ? 1.0f : rgb[k];
          int b = static_cast<int>(v * 256.0f);
          o[k] = static_cast<unsigned char>(b > 255 ? 255 : b);
        } else {
          o[k] = static_cast<unsigned char>(static_cast<int>(rgb[k] * 255.0f));
        }
      }
      o[3] = fake ? 255 : c[3];
    }
  }
  return img;
}

void QEL::Smooth(unsigned char* image, int width, int height) {
  if (!image || width < 1 || height < 1) return;
  const size_t n = static_cast<size_t>(width) * height;
  unsigned char* out = static_cast<unsigned char*>(malloc(n));
  if (!out) return;
  static const int weight[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int sum = 0;
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
          int px = x + i, py = y + j;
          if (px < 0 || py < 0 || px >= width || py >= height) continue;
          sum += weight[j + 1][i + 1] * image[static_cast<size_t>(py) * width + px];
        }
      out[static_cast<size_t>(y) * width + x] = static_cast<unsigned char>(sum >> 4);
    }
  memcpy(image, out, n);
  free(out);
}

// Horizon map of height field D into M's four channels, 7 steps, wrapping.
static void HorizonMap(const unsigned char* D, int w, int hh, unsigned char* M) {
  static const int dir[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  static const float mult[4] = {1.0f, 1.0f, 1.0f, -1.0f};
  for (int k = 0; k < 4; ++k)
    for (int y = 0; y < hh; ++y)
      for (int x = 0; x < w; ++x) {
        int h0 = D[static_cast<size_t>(y) * w + x];
        float v = 1.0f;
        for (int i = 1; i <= 7; ++i) {
          int px = (((x + i * dir[k][0]) % w) + w) % w;
          int py = (((y + i * dir[k][1]) % hh) + hh) % hh;
          float q = (D[static_cast<size_t>(py) * w + px] - h0) / 255.0f * mult[k];
          if (q > 0.0f) {
            float step = i / 255.0f;
            float g = step * FastInvSqrt(q * q + step * step, 1);
            if (g < v) v = g;
          }
        }
        M[(static_cast<size_t>(y) * w + x) * 4 + k] = static_cast<unsigned char>(static_cast<int>(v * 255.0f));
      }
}

void QEL::CreateBumpMap(int s, char* heights, int w, int hh) {
  if (s < 0 || s >= SCENE_SLOTS || !BumpMapsOn) return;
  unsigned char* M = BumpMaps[s].NormalMap;
  BumpMaps[s].NormalMap = nullptr;
  if (!M && w > 0 && hh > 0 && heights)
    M = reinterpret_cast<unsigned char*>(getnormalmapfromheightfield(heights, w, hh));
  FreeIfActive(this, s + RENDER_NORMAL_OFFSET);
  if (M && Renderer) Renderer->CreateTexture(s + RENDER_NORMAL_OFFSET, w, hh, reinterpret_cast<char*>(M), w, hh, 1);
  if (LitTextures && nbVegetals > 0 && M) {
    unsigned char* lit = LitImage(this, s, M, w, hh, false);
    if (lit) {
      Replace(this, s + RENDER_LIT_OFFSET, Textures[s].Width, Textures[s].Height, lit);
      free(lit);
    }
  }
  if (Displacement == 0) {
    FreeIfActive(this, s + RENDER_DISPLACE_OFFSET);
    FreeIfActive(this, s + RENDER_HORIZON_OFFSET);
  } else if (M) {
    const size_t n = static_cast<size_t>(w) * hh;
    unsigned char* D = static_cast<unsigned char*>(malloc(n));
    if (D) {
      memcpy(D, heights, n);
      for (int k = 0; k < 4; ++k) Smooth(D, w, hh);
      for (size_t i = 0; i < n; ++i) {
        M[4 * i] = 128;
        M[4 * i + 1] = 128;
        M[4 * i + 2] = 255;
        M[4 * i + 3] = D[i];
      }
      Replace(this, s + RENDER_DISPLACE_OFFSET, w, hh, M);
      HorizonMap(D, w, hh, M);
      Replace(this, s + RENDER_HORIZON_OFFSET, w, hh, M);
      free(D);
    }
  }
  free(M);
}

void QEL::BumpMapVoid(int s) {
  if (s < 0 || s >= SCENE_SLOTS || BumpMaps[s].Present) return;
  unsigned char* pixels = static_cast<unsigned char*>(calloc(256, 1));
  if (!pixels) return;
  TextureSlot& b = BumpMaps[s];
  b.Pixels = pixels;
  b.Present = 1;
  b.Width = b.Height = 16;
  free(b.Packed);
  b.Packed = nullptr;
  b.PackedSize = 0;
  CreateBumpMap(s, reinterpret_cast<char*>(pixels), 16, 16);
}

void QEL::GenerateFakeBumpTexture(int s, char* heights, int w, int hh) {
  if (s < 0 || s >= SCENE_SLOTS || nbVegetals == 0) return;
  if (!heights || w < 1 || hh < 1) return;
  const unsigned char* h = reinterpret_cast<const unsigned char*>(heights);
  unsigned char* M = static_cast<unsigned char*>(malloc(static_cast<size_t>(w) * hh * 4));
  if (!M) return;
  float T[256];
  HeightTable(T);
  for (int y = 0; y < hh; ++y)
    for (int x = 0; x < w; ++x) FourTriangleNormal(h, w, hh, x, y, T, M + (static_cast<size_t>(y) * w + x) * 4);
  unsigned char* lit = LitImage(this, s, M, w, hh, true);
  if (lit) {
    Replace(this, s + RENDER_LIT_OFFSET, Textures[s].Width, Textures[s].Height, lit);
    free(lit);
  }
  free(M);
}

void QEL::FreeBumpMap(int s) {
  if (s < 0 || s >= SCENE_SLOTS) return;
  FreeIfActive(this, s + RENDER_NORMAL_OFFSET);
  if (LitTextures) FreeIfActive(this, s + RENDER_LIT_OFFSET);
  FreeIfActive(this, s + RENDER_DISPLACE_OFFSET);
  FreeIfActive(this, s + RENDER_HORIZON_OFFSET);
}
