// Scene files for the dialog tests: a scene whose stored thumbnail is one
// colour, or one without a thumbnail.
#pragma once

#include <string>
#include <vector>

#include "image/imagedata.h"
#include "image/png.h"
#include "scene/qel.h"

// A scene file with a thumbnail of w x h pixels of rgb, or none when rgb is null.
inline bool WriteThumbnailScene(const std::string& path, int w, int h, const unsigned char* rgb) {
  std::vector<unsigned char> block;
  if (rgb) {
    std::vector<unsigned char> pixels((size_t)w * (size_t)h * 4, 255);
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = rgb[0], pixels[i + 1] = rgb[1], pixels[i + 2] = rgb[2];
    IMAGE_DATAS im = {};
    im.data = pixels.data();
    im.width = w;
    im.height = h;
    block.resize((size_t)PngBlockCapacity(w, h, 3));
    int length = 0;
    COMPRESS_PNG(&im, 0, (char*)block.data(), (int)block.size(), &length);
    if (length <= 0) return false;
    block.resize((size_t)length);
  }
  QEL* writer = new QEL;
  writer->Renderer = nullptr;
  writer->Thumbnail.Data = block.empty() ? nullptr : block.data();
  writer->Thumbnail.Size = (int)block.size();
  const bool ok = writer->Save(path.c_str(), false, 0, false, 0);
  writer->Thumbnail.Data = nullptr;
  writer->Thumbnail.Size = 0;
  delete writer;
  return ok;
}
