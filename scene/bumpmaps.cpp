// Bump maps and what the scene derives from them on the renderer: normal maps
// (s + 448), displacement (s + 2496) and horizon maps (s + 1120), and the lit
// vegetation textures (s + 2944); height fields made from a texture's colours.
#include <limits.h>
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

// Horizon map of height field D into M's four channels over `steps` texels,
// wrapping at the borders or clamped into the field.
static void HorizonMap(const unsigned char* D, int w, int hh, unsigned char* M, int steps = 7, bool wrap = true) {
  static const int dir[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  static const float mult[4] = {1.0f, 1.0f, 1.0f, -1.0f};
  for (int k = 0; k < 4; ++k)
    for (int y = 0; y < hh; ++y)
      for (int x = 0; x < w; ++x) {
        int h0 = D[static_cast<size_t>(y) * w + x];
        float v = 1.0f;
        for (int i = 1; i <= steps; ++i) {
          int px = x + i * dir[k][0], py = y + i * dir[k][1];
          if (wrap) {
            px = ((px % w) + w) % w;
            py = ((py % hh) + hh) % hh;
          } else {
            px = px < 0 ? 0 : (px >= w ? w - 1 : px);
            py = py < 0 ? 0 : (py >= hh ? hh - 1 : py);
          }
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

char* QEL::CalculateBumpMap(int s) {
  if (s < 0 || s >= SCENE_SLOTS) return nullptr;
  const TextureSlot& t = Textures[s];
  if (!t.Pixels || t.Width < 1 || t.Height < 1) return nullptr;
  const size_t n = static_cast<size_t>(t.Width) * static_cast<size_t>(t.Height);
  char* heights = static_cast<char*>(malloc(n));
  if (!heights) return nullptr;
  // 0.3 R + 0.6 G + 0.1 B in tenths, so that the integer part is exact: white
  // gives 255, the most there is.
  for (size_t i = 0; i < n; ++i) {
    const unsigned char* p = t.Pixels + i * 4;
    heights[i] = static_cast<char>((3 * p[0] + 6 * p[1] + p[2]) / 10);
  }
  return heights;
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

void QEL::CreateBumpMapMinima(int s, char* heights, int w, int hh) {
  if (s < 0 || s >= SCENE_SLOTS || !BumpMapsOn) return;
  unsigned char* M = BumpMaps[s].NormalMap;
  BumpMaps[s].NormalMap = nullptr;
  if (!M) M = reinterpret_cast<unsigned char*>(CreateRawNormalMap(heights, w, hh));
  FreeIfActive(this, s + RENDER_NORMAL_OFFSET);
  if (M && Renderer) Renderer->CreateTexture(s + RENDER_NORMAL_OFFSET, w, hh, reinterpret_cast<char*>(M), w, hh, 1);
  free(M);
}

char* QEL::CreateRawNormalMap(char* heights, int w, int hh) {
  if (!heights || w < 1 || hh < 1) return nullptr;
  return getnormalmapfromheightfield(heights, w, hh);
}

void QEL::FastBumpMap(int s, char* heights, int x0, int y0, int w, int hh) {
  if (s < 0 || s >= SCENE_SLOTS || !heights || w < 1 || hh < 1) return;
  const int W0 = BumpMaps[s].Width, H0 = BumpMaps[s].Height;
  if (W0 < 1 || H0 < 1) return;
  const size_t n = static_cast<size_t>(w) * hh;
  if (n > (size_t(1) << 26)) return;
  const unsigned char* h = reinterpret_cast<const unsigned char*>(heights);
  unsigned char* M = static_cast<unsigned char*>(malloc(n * 4));
  if (!M) return;
  float T[256];
  HeightTable(T);
  // Rectangle positions taken modulo the field first, so that no sum overflows.
  const int bx = ((x0 % W0) + W0) % W0, by = ((y0 % H0) + H0) % H0;
  for (int j = 0; j < hh; ++j)
    for (int i = 0; i < w; ++i)
      FourTriangleNormal(h, W0, H0, (bx + i % W0) % W0, (by + j % H0) % H0, T, M + (static_cast<size_t>(j) * w + i) * 4);
  if (Renderer) Renderer->ModifyTextureFromMem4_RGB(s + RENDER_NORMAL_OFFSET, x0, y0, w, hh, reinterpret_cast<char*>(M));
  if (Displacement) {
    unsigned char* D = static_cast<unsigned char*>(malloc(n));
    if (D) {
      for (int j = 0; j < hh; ++j)
        for (int i = 0; i < w; ++i)
          D[static_cast<size_t>(j) * w + i] =
              h[static_cast<size_t>((by + j % H0) % H0) * W0 + (bx + i % W0) % W0];
      for (int k = 0; k < 8; ++k) Smooth(D, w, hh);
      for (size_t i = 0; i < n; ++i) {
        M[4 * i] = 128;
        M[4 * i + 1] = 128;
        M[4 * i + 2] = 255;
        M[4 * i + 3] = D[i];
      }
      if (Renderer) Renderer->ModifyTextureFromMem4_RGB(s + RENDER_DISPLACE_OFFSET, x0, y0, w, hh, reinterpret_cast<char*>(M));
      HorizonMap(D, w, hh, M, 15, false);
      if (Renderer) Renderer->ModifyTextureFromMem4_RGB(s + RENDER_HORIZON_OFFSET, x0, y0, w, hh, reinterpret_cast<char*>(M));
      free(D);
    }
  }
  free(M);
}

unsigned char* QEL::FakeTexture(int s, char* heights, int w, int hh) {
  if (s < 0 || s >= SCENE_SLOTS || !heights || w < 1 || hh < 1) return nullptr;
  const TextureSlot& t = Textures[s];
  if (!t.Present || !t.Pixels || t.Width < 1 || t.Height < 1) return nullptr;
  const unsigned char* h = reinterpret_cast<const unsigned char*>(heights);
  unsigned char* M = static_cast<unsigned char*>(malloc(static_cast<size_t>(w) * hh * 4));
  const int W = t.Width, H = t.Height;
  unsigned char* img = static_cast<unsigned char*>(malloc(static_cast<size_t>(W) * H * 4));
  if (!M || !img) {
    free(M), free(img);
    return nullptr;
  }
  float T[256];
  HeightTable(T);
  for (int y = 0; y < hh; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* o = M + (static_cast<size_t>(y) * w + x) * 4;
      FourTriangleNormal(h, w, hh, x, y, T, o);
      o[3] = 0;
    }
  float lx = -DayLightVector.x, ly = -DayLightVector.z, lz = 1.0f + DayLightVector.y;
  Normalise3(lx, ly, lz);
  for (int y = 0; y < H; ++y) {
    int row = static_cast<int>((static_cast<long long>(hh - 1) * y) / H);
    for (int x = 0; x < W; ++x) {
      int col = static_cast<int>((static_cast<long long>(w - 1) * x) / W);
      const unsigned char* n = M + (static_cast<size_t>(row) * w + col) * 4;
      float nx = (n[0] - 128.0f) / 127.0f, ny = (n[1] - 128.0f) / 127.0f, nz = (n[2] - 128.0f) / 127.0f;
      Normalise3(nx, ny, nz);
      float dot = lx * nx + ly * ny + lz * nz;
      float d = 2.0f * (dot < 0.0f ? 0.0f : (dot > 1.0f ? 1.0f : dot));
      const unsigned char* c = t.Pixels + (static_cast<size_t>(y) * W + x) * 4;
      unsigned char* o = img + (static_cast<size_t>(y) * W + x) * 4;
      for (int k = 0; k < 3; ++k) {
        float v = (c[k] / 255.0f) * d;
        o[k] = static_cast<unsigned char>(static_cast<int>((v > 1.0f ? 1.0f : v) * 255.0f));
      }
      o[3] = c[3];
    }
  }
  free(M);
  return img;
}

void QEL::Conv(int* image, int width, int height) {
  if (!image || width < 1 || height < 1) return;
  const size_t n = static_cast<size_t>(width) * height;
  int* out = static_cast<int*>(malloc(n * sizeof(int)));
  if (!out) return;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int* p = image + static_cast<size_t>(y) * width + x;
      long long c = *p;
      long long up = y > 0 ? p[-width] : c, down = y + 1 < height ? p[width] : c;
      long long left = x > 0 ? p[-1] : c, right = x + 1 < width ? p[1] : c;
      out[static_cast<size_t>(y) * width + x] = static_cast<int>((up + left + 3 * c + down + right) / 7);
    }
  memcpy(image, out, n * sizeof(int));
  free(out);
}

float* blury(const unsigned char* image, int width, int height, const float* T) {
  if (!image || !T || width < 1 || height < 1) return nullptr;
  const size_t n = static_cast<size_t>(width) * height;
  float* out = static_cast<float*>(malloc(n * sizeof(float)));
  if (!out) return nullptr;
  auto at = [&](int x, int y) {
    x = ((x % width) + width) % width;
    y = ((y % height) + height) % height;
    return image[static_cast<size_t>(y) * width + x];
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int c = at(x, y);
      const int R = at(x + 1, y), L = at(x - 1, y), D = at(x, y + 1), U = at(x, y - 1);
      const float e = T[c];
      float v = e;
      if ((c == R && c == L) || (c == D && c == U)) {
        const int R2 = at(x + 2, y), L2 = at(x - 2, y), D2 = at(x, y + 2), U2 = at(x, y - 2);
        float t[4] = {T[D2], T[R2], T[L2], T[U2]};
        float u = 4.0f;
        if ((c == R2 && c == L2) || (c == D2 && c == U2)) {
          const int third[4] = {at(x, y + 3), at(x + 3, y), at(x - 3, y), at(x, y - 3)};
          for (int k = 0; k < 4; ++k) t[k] = (t[k] + T[third[k]]) * 0.5f;
          u = 3.0f;
        }
        v = (t[0] + t[1] + t[2] + t[3] + u * e) / (u + 4.0f);
      } else if (c == R || c == L || c == D || c == U) {
        v = (2.0f * e + T[R] + T[D] + T[L] + T[U]) * 0.16666667f;
      }
      out[static_cast<size_t>(y) * width + x] = v;
    }
  return out;
}

float normalinvsqrtf(float x) { return FastInvSqrt(x, 2); }

int absl(int v) { return v >= 0 ? v : (v == INT_MIN ? INT_MAX : -v); }
