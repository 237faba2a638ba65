// Frames and render passes of the Duzod renderer: drawables, presentation,
// targets, clears, viewport and scissor, read-back and the view's drawable size.
#include <stdlib.h>

#include "duzod_fixture.h"

using namespace duzod;

namespace {

// Pixel (x, y) of an RGBA array of the given width.
std::vector<int> Pixel(const unsigned char* p, int width, int x, int y) {
  const unsigned char* q = p + ((size_t)y * width + x) * 4;
  return {q[0], q[1], q[2], q[3]};
}

TEST_F(DuzodBackend, WithoutADrawableTheWindowDrawsNothingButSurfacesWork) {
  view.boundsWidth = 0;  // a layer of size 0 hands out no drawable
  app->setFrameSize(0, 0);
  MTLSetupRenderToTexture(2, 8, 8);
  CVertexBuffer* vb = Buffer(VB_POSITIONS, 3, 3);
  ASSERT_EQ(Attach(vb, Effect("MATRIX M;\n")), "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(MTLBegin(), 1);
  MTLDrawPrimitives(vb, vb);
  MTLClearVideoAndZbuffer(1, 0, 0);
  MTLClearZBuffer();
  const std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_EQ(logged,
            ">> ERROR: Failed to get a drawable!\n>> ERROR: Failed to get a drawable (clear)!\n"
            ">> ERROR: Failed to get a drawable!\n");
  EXPECT_EQ(record::Draws().size(), 0u);
  MTLSetRenderTarget(50038 + 2);
  MTLDrawPrimitives(vb, vb);
  ASSERT_EQ(record::Draws().size(), 1u);
  EXPECT_EQ(record::Draws()[0].colourTarget, renderer->_renderSecondary[2].serial());
  MTLEnd();
  MTLFlipDoubleBuffer();
}

TEST_F(DuzodBackend, PresentationFollowsTheMinorVersion) {
  struct Row {
    kit::SystemVersion version;
    bool afterMinimum;
  };
  const Row rows[] = {{{10, 15, true}, true}, {{10, 14, true}, true}, {{11, 2, true}, false},
                      {{10, 13, true}, false}, {{0, 0, false}, false}};
  for (const Row& r : rows) {
    kit::SetOperatingSystemVersion(r.version);
    record::ClearLog();
    MTLBegin();
    MTLEnd();
    MTLFlipDoubleBuffer();
    const record::Call* after = record::FindCall("presentAfterMinimumDuration");
    EXPECT_EQ(after != nullptr, r.afterMinimum) << r.version.major << "." << r.version.minor;
    if (after) {
      EXPECT_FLOAT_EQ((float)after->args[0], 0.016666668f);
    }
    EXPECT_EQ(CountCalls("presentDrawable"), r.afterMinimum ? 0 : 1);
    EXPECT_EQ(CountCalls("commit"), 1);
    EXPECT_FALSE(app->currentDrawable());  // the next frame takes a new one
  }
}

TEST_F(DuzodBackend, TargetsSwitchBetweenWindowAndSurfaces) {
  MTLSetupRenderToTexture(23, 4, 4);
  MTLBegin();
  EXPECT_EQ(MTLBegin(), 1);  // a second begin changes nothing
  EXPECT_EQ(CountCalls("commandBuffer"), 1);
  EXPECT_EQ(CountCalls("renderCommandEncoderWithDescriptor"), 1);
  MTLSetRenderTarget(50061);
  EXPECT_EQ(renderer->_rendertarget, 23);
  EXPECT_EQ(CountCalls("renderCommandEncoderWithDescriptor"), 2);
  // The same surface keeps its encoder, yet binds the samplers again.
  const int samplers = CountCalls("setFragmentSamplerState");
  renderer->textures_id[3] = 9;
  MTLSetRenderTarget(50061);
  EXPECT_EQ(CountCalls("renderCommandEncoderWithDescriptor"), 2);
  EXPECT_EQ(CountCalls("setFragmentSamplerState"), samplers + 2);
  EXPECT_EQ(renderer->textures_id[3], DUZOD_NO_TEXTURE);
  for (int code : {50062, 13}) {
    MTLSetRenderTarget(code);
    EXPECT_EQ(renderer->_rendertarget, -1) << code;
  }
  EXPECT_EQ(CountCalls("renderCommandEncoderWithDescriptor"), 3);  // the window while current: none
  MTLEnd();
  MTLFlipDoubleBuffer();
}

TEST_F(DuzodBackend, ClearsAndReadBack) {
  EXPECT_EQ(MTLGetRawScreen(), nullptr);  // no frame yet
  EXPECT_EQ(MTL_primary_x, 0);
  MTLSetupRenderToTexture(2, 4, 4);
  MTLSetupRenderToTexture(3, 4, 4);
  EXPECT_EQ(MTLGetRawSecondary(5), nullptr);  // no textures
  MTLBegin();
  MTLClearVideoAndZbuffer(43 / 255.0f, 102 / 255.0f, 102 / 255.0f);
  MTLSetRenderTarget(50038 + 3);
  MTLClearVideoAndZbuffer(1, 0, 0, 1);
  MTLClearZBuffer();  // keeps the colour
  MTLSetRenderTarget(50038 + 2);
  MTLClearVideoAndZbuffer(0, 0, 1, 1);
  MTLClearStencil();
  unsigned char* three = MTLGetRawSecondary(3);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(Pixel(three, 4, 3, 3), (std::vector<int>{255, 0, 0, 255}));
  free(three);
  // Drawing goes on where it was: surface 2.
  EXPECT_EQ(renderer->_rendertarget, 2);
  const record::Call* reopened = record::FindCall("renderCommandEncoderWithDescriptor", CountCalls("renderCommandEncoderWithDescriptor") - 1);
  EXPECT_GT(record::CallIndex("renderCommandEncoderWithDescriptor", CountCalls("renderCommandEncoderWithDescriptor") - 1),
            record::CallIndex("copyFromTexture"));
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->args[0], (double)renderer->_renderSecondary[2].serial());
  MTLSetRenderTarget(0);
  unsigned char* screen = MTLGetRawScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(MTL_primary_x, 64);
  EXPECT_EQ(MTL_primary_y, 48);
  EXPECT_EQ(Pixel(screen, 64, 63, 47), (std::vector<int>{43, 102, 102, 0}));
  free(screen);
  MTLEnd();
  MTLFlipDoubleBuffer();
  // Outside a frame a read-back opens no render pass.
  record::ClearLog();
  unsigned char* two = MTLGetRawSecondary(2);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(Pixel(two, 4, 0, 0), (std::vector<int>{0, 0, 255, 255}));
  free(two);
  EXPECT_EQ(CountCalls("renderCommandEncoderWithDescriptor"), 0);
  EXPECT_EQ(CountCalls("commit"), 1);
}

TEST_F(DuzodBackend, ANewPassKeepsTheStencilModesReference) {
  MTLBegin();
  MTLSetZBufferStencil(12, 24);  // SET_ONE
  for (int step = 0; step < 3; ++step) {
    record::ClearLog();
    if (step == 0) MTLClearZBuffer();
    if (step == 1) MTLClearStencil();
    if (step == 2) free(MTLGetRawSecondary(0));  // no surface: nothing
    if (step == 2) break;
    const record::Call* ref = record::FindCall("setStencilReferenceValue");
    ASSERT_NE(ref, nullptr) << step;
    EXPECT_EQ(ref->args[0], 1.0);
  }
  MTLSetZBufferStencil(12, 265);
  record::ClearLog();
  MTLClearZBuffer();
  EXPECT_EQ(CountCalls("setStencilReferenceValue"), 0);  // DISABLE: the default 0
  MTLEnd();
  MTLFlipDoubleBuffer();
}

TEST_F(DuzodBackend, ScissorIsClippedToTheTarget) {
  struct Row {
    float x1, y1, x2, y2;
    double want[4];
  };
  const Row rows[] = {
      {0, 0, 10, 10, {0, 0, 10, 10}},
      {-5, -5, 10, 10, {0, 0, 10, 10}},
      {50, 40, 100, 100, {50, 40, 14, 8}},
      {20, 20, 10, 10, {0, 0, 0, 0}},  // inverted: empty
      {-20, 0, -10, 10, {0, 0, 0, 0}},
  };
  MTLBegin();
  for (const Row& r : rows) {
    record::ClearLog();
    MTLSetScissor(r.x1, r.y1, r.x2, r.y2);
    const record::Call* c = record::FindCall("setScissorRect");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->args, std::vector<double>(r.want, r.want + 4)) << r.x1 << " " << r.y1 << " " << r.x2 << " " << r.y2;
  }
  record::ClearLog();
  MTLSetViewport(2, 3, 12, 23);
  const record::Call* v = record::FindCall("setViewport");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->args, (std::vector<double>{2, 3, 10, 20, 0, 1}));
  EXPECT_EQ(record::FindCall("setScissorRect")->args, (std::vector<double>{2, 3, 10, 20}));
  MTLEnd();
  MTLFlipDoubleBuffer();
  record::ClearLog();
  MTLSetViewport(0, 0, 1, 1);  // outside a frame: nothing
  EXPECT_EQ(record::Calls().size(), 0u);
}

TEST_F(DuzodBackend, DrawableSizeFollowsRetinaAndResizes) {
  screen.backingScaleFactor = 2.0;
  app->setFrameSize(800, 600);
  MTLActiveRetina(2.0f);
  EXPECT_EQ(app->_duzodLayer.drawableSize().width, 1600u);
  EXPECT_EQ(app->_duzodLayer.drawableSize().height, 1200u);
  MTLActiveRetina(1.0f);
  EXPECT_EQ(app->_duzodLayer.drawableSize().width, 800u);
  // The window's screen, else the main screen.
  view.window = nullptr;
  kit::MainScreen()->backingScaleFactor = 3.0;
  MTLActiveRetina(2.0f);
  EXPECT_EQ(app->_duzodLayer.drawableSize().width, 2400u);
  kit::MainScreen()->backingScaleFactor = 1.0;
  MTLActiveRetina(1.0f);
  // A resize sets the flag; the next drawing descriptor makes a new depth texture.
  MTLBegin();
  MTLEnd();
  MTLFlipDoubleBuffer();
  const unsigned long depth = app->_depthTex.serial();
  app->setFrameSize(100, 50);
  EXPECT_TRUE(app->_layerSizeDidUpdate);
  MTLBegin();
  EXPECT_EQ(MTLGetScreenX(), 100);
  EXPECT_EQ(MTLGetScreenY(), 50);
  EXPECT_NE(app->_depthTex.serial(), depth);
  EXPECT_EQ(app->_depthTex.width(), 100u);
  MTLEnd();
  MTLFlipDoubleBuffer();
}

}  // namespace
