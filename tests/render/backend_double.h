// Test double of the back end for the render tests: counts the calls the vertex
// buffer makes, hands out slots, and can refuse effects; plus the common fixture.
#pragma once

#include <gtest/gtest.h>

#include "render/backend.h"
#include "render/api.h"  // LOGING
#include "render/shaderhooks.h"
#include "render/vertexbuffer.h"
#include "shader/vertexprogram.h"

struct BackendCalls {
  int create = 0;
  int update_vertices = 0;
  int update_stream = 0;
  int last_stream = -1;
  int update_indices = 0;
  int free_buffer = 0;
  int set_program = 0;
  int free_program = 0;
  int next_slot = 0;
  bool refuse_effects = false;
};
extern BackendCalls Calls;

// Installs the double with fresh counts; Remove goes back to the do-nothing family.
void InstallBackendDouble();
void RemoveBackendDouble();

// Back end double and shader compiler installed, sharing and logging off; every
// buffer a test makes must be released by its end (the registry is checked).
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallBackendDouble();
    ShaderInstallCompiler();
    EffectSharing = 0;
    LOGING = 0;
  }
  void TearDown() override {
    EXPECT_EQ(AllocatedShaders.Count(), 0) << "a test left registry entries";
    EXPECT_EQ(VertexBufferContainer.Count(), 0) << "a test left buffers on the live list";
    EffectSharing = 0;
    LOGING = 0;
    ShaderInstall(nullptr);
    RemoveBackendDouble();
  }
};
