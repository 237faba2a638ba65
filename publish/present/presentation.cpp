// The full-screen picture in 256 x 256 texture portions.
#include "publish/present/presentation.h"

#include <stdlib.h>
#include <string.h>

#include "image/imagedata.h"
#include "render/api.h"
#include "render/imagefiles.h"  // Required for: READ_IMAGESTRICT()
#include "render/texture.h"     // Required for: TEXTURE_SLOTS

int INIT_GP = 0;

namespace {

const int kPortion = 256;

// Portion grid of a screen: columns 0 .. width / 256, rows 0 .. height / 256.
int Columns(int width) { return width / kPortion + 1; }
int Rows(int height) { return height / kPortion + 1; }

}  // namespace

int GESTION_PRESENTATION::PortionSlot(int i, int j) const {
  if (i < 0 || i >= 16 || j < 0) return -1;
  const long long slot = (long long)base + i + 16LL * j;
  return slot >= 0 && slot < TEXTURE_SLOTS ? (int)slot : -1;
}

void GESTION_PRESENTATION::PRESENT_Begin(PRESENT* p, int kind, float value, const char* path, int mode) {
  if (!p) return;
  INIT_GP = 1;
  p->kind = (unsigned char)kind;
  p->value = value;
  p->mode = (unsigned char)mode;
  p->derived = kind == 2 ? 1.9f : 0.0f;
  p->reserved = 0;
  p->uploaded = 0;
  PRESENT_Charger(p, path);
}

void GESTION_PRESENTATION::PRESENT_Charger(PRESENT* p, const char* path) {
  if (!p) return;
  const int w = render && render->width > 0 ? render->width : 0;
  const int h = render && render->height > 0 ? render->height : 0;
  p->width = w, p->height = h;
  p->buffer.assign((size_t)3 * w * h, 0);
  if (p->mode != 0 && p->mode != 2) return;
  IMAGE_DATAS image = {};
  if (!path || !READ_IMAGESTRICT(path, &image, 0) || !image.data || image.width < 1 || image.height < 1) {
    free(image.data);
    return;
  }
  const float step = (float)image.width / (float)w;
  for (int y = 0; y < h; ++y) {
    int row = (int)((long long)y * image.height / h);
    if (row >= image.height) row = image.height - 1;
    const unsigned char* in = image.data + (size_t)row * image.width * 4;
    unsigned char* out = p->buffer.data() + (size_t)y * w * 3;
    float column = 0;
    for (int x = 0; x < w; ++x, column += step) {
      int c = (int)column;
      if (c >= image.width) c = image.width - 1;
      memcpy(out + 3 * x, in + 4 * c, 3);
    }
  }
  free(image.data);
}

void GESTION_PRESENTATION::PRESENT_Portion256x256(int i, int j, const unsigned char* buffer, int width, int height) {
  const int slot = PortionSlot(i, j);
  if (!render || slot < 0) return;
  std::vector<unsigned char> texture((size_t)kPortion * kPortion * 4, 0);
  const int x0 = kPortion * i, y0 = kPortion * j;
  for (int y = 0; y < kPortion && y0 + y < height; ++y)
    for (int x = 0; x < kPortion && x0 + x < width; ++x)
      memcpy(&texture[((size_t)y * kPortion + x) * 4], buffer + ((size_t)(y0 + y) * width + x0 + x) * 3, 3);
  render->SetParams(7, 8);
  render->SetParams(7, 16);
  render->CreateTexture(slot, kPortion, reinterpret_cast<char*>(texture.data()), kPortion, 0);
  render->SetParams(7, 9);
  render->SetParams(7, 15);
}

int GESTION_PRESENTATION::PRESENT_Do(PRESENT* p) {
  if (!p || !render) return 0;
  if (!p->uploaded && !p->buffer.empty()) {
    for (int i = 0; i < Columns(p->width); ++i)
      for (int j = 0; j < Rows(p->height); ++j) PRESENT_Portion256x256(i, j, p->buffer.data(), p->width, p->height);
    p->uploaded = 1;
  }
  if (!p->uploaded) return 0;
  for (int i = 0; i < Columns(p->width); ++i)
    for (int j = 0; j < Rows(p->height); ++j) {
      const int slot = PortionSlot(i, j);
      if (slot < 0) continue;
      render->SetTexture(slot);
      render->Quad((float)(kPortion * i), (float)(kPortion * j), (float)kPortion, (float)kPortion, 0, 0, 1, 1, 1, 1, 1);
      render->Flush();
    }
  return 0;
}

void GESTION_PRESENTATION::PRESENT_End(PRESENT* p) {
  if (!p) return;
  p->uploaded = 0;
  if (render)
    for (int i = 0; i < Columns(p->width); ++i)
      for (int j = 0; j < Rows(p->height); ++j)
        if (PortionSlot(i, j) >= 0) render->FreeTexture(PortionSlot(i, j));
  std::vector<unsigned char>().swap(p->buffer);
}
