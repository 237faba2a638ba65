// A fresh interface over the recording back end and the shader compiler for each
// test, and the recorded calls as one line of text.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/builtin_effects.h"
#include "render/shaderhooks.h"
#include "shader/vertexprogram.h"

// Drops the compiled built-in effects, which outlive every interface, and the cube
// video set-up gives each of them: those on the live list are released whole.
inline void FreeBuiltins() {
  for (const BuiltinEffect* b = BUILTIN; b->effect; ++b) {
    bool live = false;
    for (CElement<VBElement>* e = VertexBufferContainer.First; e && !live; e = e->next) live = e->data.vb == b->effect;
    if (live)
      b->effect->Release();
    else
      b->effect->FreeVertexProgram();
  }
}

// The log as text: each call's name without "MTL", then its ints and floats.
inline std::string Calls() {
  std::string out;
  for (int i = 0; i < DuzodLogCount(); ++i) {
    const DuzodCall* c = DuzodLogAt(i);
    if (!out.empty()) out += "; ";
    out += strncmp(c->name, "MTL", 3) == 0 ? c->name + 3 : c->name;
    char number[32];
    for (int k = 0; k < c->int_count; ++k) {
      snprintf(number, sizeof number, " %d", c->ints[k]);
      out += number;
    }
    for (int k = 0; k < c->float_count; ++k) {
      snprintf(number, sizeof number, " %g", c->floats[k]);
      out += number;
    }
  }
  return out;
}

// One vertex of a buffer's streams; colour and mapping read 0 where the buffer has none.
struct Vertex {
  float x, y, z;
  float r, g, b, a;
  float u, v;
};

inline Vertex At(const CVertexBuffer& vb, int n) {
  Vertex out = {};
  out.x = vb.positions[3 * n];
  out.y = vb.positions[3 * n + 1];
  out.z = vb.positions[3 * n + 2];
  if (vb.colours) {
    out.r = vb.colours[4 * n];
    out.g = vb.colours[4 * n + 1];
    out.b = vb.colours[4 * n + 2];
    out.a = vb.colours[4 * n + 3];
  }
  if (vb.texcoords0) {
    out.u = vb.texcoords0[2 * n];
    out.v = vb.texcoords0[2 * n + 1];
  }
  return out;
}

// The global interface pointer is saved and given back; every buffer the test
// made through the interface must be off the live list at the end.
class InterfaceTest : public ::testing::Test {
 protected:
  C3DAPI* api = nullptr;
  C3DAPI* previous = nullptr;

  void SetUp() override { Make(); }
  void TearDown() override { Drop(); }

  void Make() {
    DuzodInstallRecording();
    ShaderInstallCompiler();
    FreeBuiltins();
    previous = TheClass3DAPI;
    TheClass3DAPI = nullptr;
    LOGING = 0;
    G_VertexProgram_ShadowVolume = 0;
    api = new C3DAPI;
  }
  // Video set up on an 800 x 600 window whose viewport covers it, log emptied.
  void MakeWithVideo() {
    Make();
    ASSERT_EQ(api->InitVideoWindowed(800, 600, 0), 1);
    api->SetViewport(0, 0, 800, 600);
    DuzodClearLog();
  }
  void Drop() {
    if (api) {
      if (api->videoReady) api->FreeVideo();
      delete api;
      api = nullptr;
    }
    FreeBuiltins();
    EXPECT_EQ(VertexBufferContainer.Count(), 0) << "buffers left on the live list";
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    TheClass3DAPI = previous;
    LOGING = 0;
    ShaderInstall(nullptr);
    DuzodUninstallRecording();
  }
};
