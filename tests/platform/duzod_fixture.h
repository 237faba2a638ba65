// The editor's Duzod renderer on the recording device with its function family
// installed, a 64 x 48 view, and the shader compiler; each test ends with no
// call that a GPU API would refuse.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/duzod/mtl_family.h"
#include "platform/duzod/renderer.h"
#include "platform/duzodkit/duzod_record.h"
#include "platform/kit/view.h"
#include "render/backend.h"
#include "render/shaderhooks.h"
#include "render/vertexbuffer.h"
#include "shader/vertexprogram.h"

class DuzodBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    ShaderInstallCompiler();
    EffectSharing = 0;
    C3DAPIBASE_ZBUFFER_TEST_STENCIL = 0;
    kit::SetOperatingSystemVersion(kit::SystemVersion{10, 15, true});
    view.boundsWidth = 64;
    view.boundsHeight = 48;
    window.screen = &screen;
    view.window = &window;
    device = duzod::NewRecordingDevice();
    app = new AppDUZODView(&view, device);
    renderer = DuzodCreateRenderer(app);
    DuzodInstallFamily();
    duzod::record::ClearLog();
  }
  void TearDown() override {
    for (CVertexBuffer* vb : buffers) delete vb;  // released by the destructor
    buffers.clear();
    MTLInstall(nullptr);
    DuzodDestroyRenderer();
    delete app;
    ShaderInstall(nullptr);
    EXPECT_EQ(duzod::record::Failures(), expected_failures) << Messages();
  }
  static std::string Messages() {
    std::string s;
    for (const std::string& m : duzod::record::Messages()) s += m + "\n";
    return s;
  }
  // A buffer made through the interface's vertex buffer (positions and the flags given).
  CVertexBuffer* Buffer(int format, int vertices, int indices) {
    CVertexBuffer* vb = new CVertexBuffer;
    vb->format = format;
    vb->Init(vertices, indices);
    for (int i = 0; i < indices; ++i) vb->indices[i] = i % (vertices > 0 ? vertices : 1);
    if (indices > 0) vb->UnlockIndices();
    buffers.push_back(vb);
    return vb;
  }
  // Compiles an effect text on the buffer; the message or "".
  static std::string Attach(CVertexBuffer* vb, const std::string& text) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back(0);
    const char* message = vb->SetVertexProgram(copy.data());
    std::string kept = message ? message : "";
    FreeShaderMessage(message);
    return kept;
  }
  // A one-pass effect with these defines (and an optional pass tail).
  static std::string Effect(const char* defines, const char* passes = "[PASS0]\n[SHADER]\nOut = vec4(0,0,0,1);\n") {
    return std::string("[DEFINES]\n") + defines + "[TECHNIQUE]\n" + passes;
  }
  // Uploaded bytes of a buffer slot as floats.
  std::vector<float> SlotFloats(int slot) {
    const duzod::Buffer& b = renderer->MTL_Buffers[(size_t)slot];
    const float* p = (const float*)b.contents();
    return p ? std::vector<float>(p, p + b.length() / 4) : std::vector<float>();
  }
  int CountCalls(const char* name) { return duzod::record::CountCalls(name); }

  kit::View view;
  kit::Window window;
  kit::Screen screen;
  duzod::Device device;
  AppDUZODView* app = nullptr;
  DUZODRenderer* renderer = nullptr;
  std::vector<CVertexBuffer*> buffers;
  int expected_failures = 0;
};
