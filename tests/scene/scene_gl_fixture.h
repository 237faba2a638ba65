// Scene drawing in pixels on the OpenGL device: a fresh rendering interface and a
// heap scene per test, and the screen read back (and kept as a PNG in
// <artifacts>/scene/).
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../platform/duzod_gl_fixture.h"
#include "../render/interface_fixture.h"  // FreeBuiltins
#include "image/imagedata.h"
#include "image/png.h"
#include "render/api.h"
#include "scene/qel.h"

// The window's RGBA pixels, top row first; empty when nothing could be read.
inline std::vector<unsigned char> ReadScreen(C3DAPI* api, const char* name) {
  IMAGE_DATAS image = {};
  api->GetScreenRAW(&image);
  std::vector<unsigned char> p;
  if (!image.data) return p;
  p.assign(image.data, image.data + (size_t)image.width * image.height * 4);
  mkdir(VELMORA_ARTIFACTS, 0755);
  mkdir(VELMORA_ARTIFACTS "/scene", 0755);
  QUICKSAVE_PNG((std::string(VELMORA_ARTIFACTS "/scene/") + name + ".png").c_str(), &image, 1);
  free(image.data);
  return p;
}

class SceneGL : public DuzodGL {
 protected:
  C3DAPI* api = nullptr;
  C3DAPI* previous = nullptr;
  QEL* q = nullptr;
  void SetUp() override {
    DuzodGL::SetUp();
    previous = TheClass3DAPI;
    TheClass3DAPI = nullptr;
    api = new C3DAPI;
    q = new QEL;
  }
  // Subclasses release what they gave the scene first.
  void TearDown() override {
    if (q) {
      q->Renderer = nullptr;
      delete q;
      q = nullptr;
    }
    if (api->videoReady) api->FreeVideo();
    delete api;
    FreeBuiltins();
    TheClass3DAPI = previous;
    DuzodGL::TearDown();
  }
};
