// Frames of the OpenGL device read back, kept as PNG files under the
// artifacts folder, and their pixels compared.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "image/imagedata.h"
#include "image/png.h"
#include "render/api.h"

namespace world_gl {

// The frame's pixels, top row first, kept as <artifacts>/folder/name.png; the frame ends.
inline std::vector<unsigned char> Shot(const char* folder, const char* name) {
  Render.Flush();
  IMAGE_DATAS image = {};
  Render.GetScreenRAW(&image);
  std::vector<unsigned char> p;
  if (image.data) {
    p.assign(image.data, image.data + size_t(image.width) * image.height * 4);
    const std::string dir = std::string(VELMORA_ARTIFACTS) + "/" + folder;
    mkdir(VELMORA_ARTIFACTS, 0755);
    mkdir(dir.c_str(), 0755);
    QUICKSAVE_PNG((dir + "/" + name + ".png").c_str(), &image, 1);
    free(image.data);
  }
  Render.END();
  return p;
}

// The red, green and blue of pixel (x, y) of a frame width pixels wide.
inline std::vector<int> Pixel(const std::vector<unsigned char>& p, int width, int x, int y) {
  const unsigned char* c = &p[4 * (size_t(y) * width + x)];
  return {c[0], c[1], c[2]};
}

inline void Near(const std::vector<int>& got, const std::vector<int>& want, int tolerance, const char* what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tolerance) << what << " channel " << k;
}

}  // namespace world_gl
