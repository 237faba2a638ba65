// The Duzod stand-in on its recording device: null handles, kept bytes, clears,
// blits, mipmaps, libraries, the layer, draw records and validation counts.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/duzodkit/duzod.h"
#include "platform/duzodkit/duzod_record.h"

using namespace duzod;

namespace {

// A least library of pass n as the shader compiler writes them: one vertex entry and,
// unless left out, one fragment entry.
std::string LeastLibrary(int n, bool fragment = true) {
  const std::string k = std::to_string(n);
  std::string s = "#include <duzod_stdlib>\nusing namespace metal;\n"
                  "typedef struct\n{\n  float4 p0 [[position]];\n} VS_OUTPUT" + k + ";\n"
                  "typedef struct\n{\n  packed_float3 v0;\n} VS_INPUT;\n"
                  "vertex VS_OUTPUT" + k + " RenderPassVS" + k +
                  "(const device VS_INPUT *vertex_array[[buffer(0)]],\n"
                  "                              unsigned int vid[[ vertex_id ]])\n"
                  "{\n  VS_OUTPUT" + k + " o;\n  o.p0 = float4(float3(vertex_array[vid].v0), 1.0);\n  return o;\n}\n";
  if (fragment)
    s += "fragment float4 RenderPassPS" + k + "(VS_OUTPUT" + k +
         " pixel[[stage_in]])\n{\n  return float4(1.0, 1.0, 1.0, 1.0);\n}\n";
  return s;
}

class DuzodKit : public ::testing::Test {
 public:
  void SetUp() override { record::ClearLog(); }
  void TearDown() override {
    // Every trace ends without a refused call unless the test expected one.
    EXPECT_EQ(record::Failures(), expected_failures) << Messages();
  }
  static std::string Messages() {
    std::string s;
    for (const std::string& m : record::Messages()) s += m + "\n";
    return s;
  }
  Texture MakeTexture(UInteger format, UInteger w, UInteger h, bool mip = false, UInteger usage = TextureUsageShaderRead) {
    TextureDescriptor d = TextureDescriptor::texture2DDescriptorWithPixelFormat(format, w, h, mip);
    d.setUsage(usage);
    return device.newTextureWithDescriptor(d);
  }
  // A pass on a colour texture of the format and a depth-stencil texture.
  RenderPassDescriptor Pass(UInteger format, UInteger w, UInteger h) {
    RenderPassDescriptor p;
    p.colorAttachments(0).setTexture(MakeTexture(format, w, h, false, TextureUsageRenderTarget));
    p.colorAttachments(0).setLoadAction(LoadActionLoad);
    p.colorAttachments(0).setStoreAction(StoreActionStore);
    Texture depth = MakeTexture(PixelFormatDepth32Float_Stencil8, w, h, false, TextureUsageRenderTarget);
    p.depthAttachment.setTexture(depth);
    p.stencilAttachment.setTexture(depth);
    return p;
  }
  RenderPipelineState Pipeline(UInteger colour, UInteger depth) {
    Error error;
    Library lib = device.newLibraryWithSource(LeastLibrary(0), CompileOptions(), &error);
    RenderPipelineDescriptor d;
    d.colorAttachments(0).setPixelFormat(colour);
    d.setDepthAttachmentPixelFormat(depth);
    d.setStencilAttachmentPixelFormat(depth);
    d.setVertexFunction(lib.newFunctionWithName("RenderPassVS0"));
    d.setFragmentFunction(lib.newFunctionWithName("RenderPassPS0"));
    return device.newRenderPipelineStateWithDescriptor(d, &error);
  }
  Device device = NewRecordingDevice();
  int expected_failures = 0;
};

TEST_F(DuzodKit, CallsOnNullHandlesDoNothing) {
  Device none;
  EXPECT_FALSE(none.newCommandQueue());
  EXPECT_FALSE(none.newBufferWithBytes("abcd", 4, 16));
  EXPECT_FALSE(none.newLibraryWithSource("", CompileOptions(), nullptr));
  EXPECT_FALSE(CommandQueue().commandBuffer());
  RenderPassDescriptor pass = Pass(PixelFormatBGRA8Unorm, 4, 4);
  EXPECT_FALSE(CommandBuffer().renderCommandEncoderWithDescriptor(&pass));
  CommandBuffer cb = device.newCommandQueue().commandBuffer();
  EXPECT_FALSE(cb.renderCommandEncoderWithDescriptor(nullptr));  // no descriptor, no encoder
  RenderCommandEncoder encoder;
  encoder.setCullMode(CullModeBack);
  encoder.drawPrimitives(PrimitiveTypeTriangle, 0, 3);
  encoder.endEncoding();
  EXPECT_EQ(Buffer().contents(), nullptr);
  EXPECT_EQ(Texture().width(), 0u);
  EXPECT_FALSE(Library().newFunctionWithName("RenderPassVS0"));
  EXPECT_FALSE(Drawable().texture());
  Drawable().presentAfterMinimumDuration(0.016666668);
  EXPECT_EQ(record::Draws().size(), 0u);
}

TEST_F(DuzodKit, BuffersKeepTheirBytes) {
  const unsigned char bytes[6] = {1, 2, 3, 4, 5, 6};
  Buffer b = device.newBufferWithBytes(bytes, 6, ResourceStorageModeManaged);
  ASSERT_TRUE(b);
  EXPECT_EQ(b.length(), 6u);
  EXPECT_EQ(memcmp(b.contents(), bytes, 6), 0);
  Buffer zeros = device.newBufferWithLength(5, ResourceStorageModeShared);
  EXPECT_EQ(((unsigned char*)zeros.contents())[4], 0);
  // Releasing the last handle releases the buffer, which the log shows.
  const unsigned long serial = b.serial();
  b = Buffer();
  const record::Call* release = record::FindCall("releaseBuffer");
  ASSERT_NE(release, nullptr);
  EXPECT_EQ(release->object, serial);
}

TEST_F(DuzodKit, TextureRegionsAndRefusals) {
  Texture t = MakeTexture(PixelFormatRGBA8Unorm, 4, 3);
  ASSERT_TRUE(t);
  unsigned char pixels[4 * 3 * 4];
  for (int i = 0; i < 48; ++i) pixels[i] = (unsigned char)i;
  t.replaceRegion(RegionMake2D(0, 0, 4, 3), 0, 0, pixels, 16, 48);
  unsigned char two[2 * 2 * 4] = {};
  t.replaceRegion(RegionMake2D(1, 1, 2, 2), 0, 0, std::vector<unsigned char>(16, 200).data(), 8, 16);
  t.getBytes(two, 8, RegionMake2D(0, 1, 2, 2), 0);
  const unsigned char expected[16] = {16, 17, 18, 19, 200, 200, 200, 200, 32, 33, 34, 35, 200, 200, 200, 200};
  EXPECT_EQ(memcmp(two, expected, 16), 0);
  // Regions outside the texture are refused and change nothing.
  unsigned char sentinel[64];
  memset(sentinel, 7, sizeof sentinel);
  t.replaceRegion(RegionMake2D(3, 0, 2, 1), 0, 0, sentinel, 8, 8);
  t.getBytes(sentinel, 16, RegionMake2D(0, 2, 4, 2), 0);
  EXPECT_EQ(sentinel[0], 7);
  // Sizes 0 and above 16,384, and unknown formats, make no texture.
  EXPECT_FALSE(MakeTexture(PixelFormatRGBA8Unorm, 0, 4));
  EXPECT_FALSE(MakeTexture(PixelFormatRGBA8Unorm, 16385, 1));
  EXPECT_FALSE(MakeTexture(12, 4, 4));
  expected_failures = 5;
}

TEST_F(DuzodKit, MipmapsAverageTwoByTwoBlocks) {
  Texture t = MakeTexture(PixelFormatRGBA8Unorm, 4, 2, true);
  ASSERT_EQ(t.mipmapLevelCount(), 3u);
  // Red channel: 0 10 20 30 / 1 11 21 31; the other channels fixed.
  unsigned char pixels[4 * 2 * 4];
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      unsigned char* p = pixels + (y * 4 + x) * 4;
      p[0] = (unsigned char)(10 * x + y), p[1] = 255, p[2] = 0, p[3] = (unsigned char)(x == 0 ? 1 : 2);
    }
  t.replaceRegion(RegionMake2D(0, 0, 4, 2), 0, pixels, 16);
  CommandBuffer cb = device.newCommandQueue().commandBuffer();
  BlitCommandEncoder blit = cb.blitCommandEncoder();
  blit.generateMipmapsForTexture(t);
  blit.endEncoding();
  cb.commit();
  cb.waitUntilCompleted();
  unsigned char level1[2 * 4], level2[4];
  t.getBytes(level1, 8, RegionMake2D(0, 0, 2, 1), 1);
  t.getBytes(level2, 4, RegionMake2D(0, 0, 1, 1), 2);
  // (0 + 10 + 1 + 11) / 4 = 5.5 -> 6; (20 + 30 + 21 + 31) / 4 = 25.5 -> 26; alpha (1+2+1+2)/4 = 1.5 -> 2.
  const unsigned char want1[8] = {6, 255, 0, 2, 26, 255, 0, 2};
  EXPECT_EQ(memcmp(level1, want1, 8), 0);
  // Level 2 of a 2 x 1 level: its two pixels repeated at the edge.
  EXPECT_EQ(level2[0], 16);
}

TEST_F(DuzodKit, ClearLoadActionsWriteTheClearValues) {
  RenderPassDescriptor pass = Pass(PixelFormatBGRA8Unorm, 3, 2);
  pass.colorAttachments(0).setLoadAction(LoadActionClear);
  pass.colorAttachments(0).setClearColor(ClearColorMake(43 / 255.0, 102 / 255.0, 1.0, 0.0));
  pass.depthAttachment.setLoadAction(LoadActionClear);
  pass.depthAttachment.setClearDepth(1.0);
  pass.stencilAttachment.setLoadAction(LoadActionClear);
  pass.stencilAttachment.setClearStencil(3);
  CommandBuffer cb = device.newCommandQueue().commandBuffer();
  cb.renderCommandEncoderWithDescriptor(&pass).endEncoding();
  unsigned char px[4];
  pass.colorAttachments(0).texture.getBytes(px, 4, RegionMake2D(2, 1, 1, 1), 0);
  const unsigned char bgra[4] = {255, 102, 43, 0};
  EXPECT_EQ(memcmp(px, bgra, 4), 0);
  EXPECT_EQ(record::DepthAt(pass.depthAttachment.texture, 2, 1), 1.0f);
  EXPECT_EQ(record::StencilAt(pass.depthAttachment.texture, 2, 1), 3u);
  // A depth-only clear keeps the colour and the stencil.
  pass.colorAttachments(0).setLoadAction(LoadActionLoad);
  pass.colorAttachments(0).setClearColor(ClearColorMake(0, 0, 0, 1));
  pass.stencilAttachment.setLoadAction(LoadActionLoad);
  pass.depthAttachment.setClearDepth(0.25);
  cb.renderCommandEncoderWithDescriptor(&pass).endEncoding();
  pass.colorAttachments(0).texture.getBytes(px, 4, RegionMake2D(0, 0, 1, 1), 0);
  EXPECT_EQ(memcmp(px, bgra, 4), 0);
  EXPECT_EQ(record::DepthAt(pass.depthAttachment.texture, 0, 0), 0.25f);
  EXPECT_EQ(record::StencilAt(pass.depthAttachment.texture, 0, 0), 3u);
  cb.commit();
  // RGBA textures take the clear colour in RGBA order.
  RenderPassDescriptor rgba = Pass(PixelFormatRGBA8Unorm, 1, 1);
  rgba.colorAttachments(0).setLoadAction(LoadActionClear);
  rgba.colorAttachments(0).setClearColor(ClearColorMake(1, 0, 0, 1));
  CommandBuffer cb2 = device.newCommandQueue().commandBuffer();
  cb2.renderCommandEncoderWithDescriptor(&rgba).endEncoding();
  cb2.commit();
  rgba.colorAttachments(0).texture.getBytes(px, 4, RegionMake2D(0, 0, 1, 1), 0);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[2], 0);
}

TEST_F(DuzodKit, BlitCopiesTextureBytesIntoABuffer) {
  Texture t = MakeTexture(PixelFormatBGRA8Unorm, 2, 2);
  const unsigned char pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  t.replaceRegion(RegionMake2D(0, 0, 2, 2), 0, pixels, 8);
  Buffer b = device.newBufferWithLength(16, ResourceStorageModeShared);
  CommandBuffer cb = device.newCommandQueue().commandBuffer();
  BlitCommandEncoder blit = cb.blitCommandEncoder();
  blit.copyFromTexture(t, 0, 0, Origin{0, 0, 0}, Size{2, 2, 1}, b, 0, 8, 16);
  // A destination too small for the region is refused.
  Buffer small = device.newBufferWithLength(8, ResourceStorageModeShared);
  blit.copyFromTexture(t, 0, 0, Origin{0, 0, 0}, Size{2, 2, 1}, small, 0, 8, 16);
  blit.endEncoding();
  cb.commit();
  cb.waitUntilCompleted();
  EXPECT_EQ(memcmp(b.contents(), pixels, 16), 0);
  expected_failures = 1;
}

// With the RGBA-order option a format-80 texture's pixels come with their first and
// third bytes exchanged (without it, as kept); format-70 and depth-stencil bytes as
// they are. The two rows
// of a texture holding the bytes 1, 2, 3... land after an offset of 4 in rows padded
// by 5 bytes; the padding keeps what it held.
TEST_F(DuzodKit, BlitInRGBAOrder) {
  using Bytes = std::vector<unsigned char>;
  struct Row {
    UInteger format, width, bpp, options;
    Bytes top, bottom;
  };
  const Row rows[] = {
      {PixelFormatBGRA8Unorm, 3, 4, BlitOptionRGBAOrder, {3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12},
       {15, 14, 13, 16, 19, 18, 17, 20, 23, 22, 21, 24}},
      {PixelFormatBGRA8Unorm, 3, 4, BlitOptionNone, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
      {PixelFormatRGBA8Unorm, 3, 4, BlitOptionRGBAOrder, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
      {PixelFormatDepth32Float_Stencil8, 1, 8, BlitOptionRGBAOrder, {1, 2, 3, 4, 5, 6, 7, 8},
       {9, 10, 11, 12, 13, 14, 15, 16}},
  };
  const Bytes pad(5, 0xee);
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.format) + " options " + std::to_string(r.options));
    const UInteger row = r.width * r.bpp, stride = row + pad.size();
    Bytes texels(2 * row);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = (unsigned char)(i + 1);
    Texture t = MakeTexture(r.format, r.width, 2);
    t.replaceRegion(RegionMake2D(0, 0, r.width, 2), 0, texels.data(), row);
    Buffer b = device.newBufferWithLength(4 + 2 * stride, ResourceStorageModeShared);
    memset(b.contents(), 0xee, b.length());
    CommandBuffer cb = device.newCommandQueue().commandBuffer();
    BlitCommandEncoder blit = cb.blitCommandEncoder();
    blit.copyFromTexture(t, 0, 0, Origin{0, 0, 0}, Size{r.width, 2, 1}, b, 4, stride, 2 * stride, r.options);
    blit.endEncoding();
    cb.commit();
    cb.waitUntilCompleted();
    Bytes want(4, 0xee);
    for (const Bytes* part : {&r.top, &pad, &r.bottom, &pad}) want.insert(want.end(), part->begin(), part->end());
    const unsigned char* got = (const unsigned char*)b.contents();
    EXPECT_EQ(Bytes(got, got + b.length()), want);
    // The options are logged after the other arguments.
    const record::Call* copy = record::FindCall("copyFromTexture", record::CountCalls("copyFromTexture") - 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->args.back(), (double)r.options);
  }
}

TEST_F(DuzodKit, LibrariesFindTheirEntryFunctions) {
  Error error;
  Library lib = device.newLibraryWithSource(LeastLibrary(1), CompileOptions(), &error);
  ASSERT_TRUE(lib) << error.localizedDescription();
  EXPECT_EQ(lib.newFunctionWithName("RenderPassVS1").name(), "RenderPassVS1");
  EXPECT_TRUE(lib.newFunctionWithName("RenderPassPS1"));
  EXPECT_FALSE(lib.newFunctionWithName("RenderPassVS0"));
  // Functions keep their library alive (objects of earlier cases may be
  // released meanwhile: only this library's release counts).
  const unsigned long serial = (unsigned long)record::FindCall("newLibraryWithSource")->args.back();
  const auto released = [serial] {
    int n = 0;
    for (const record::Call& c : record::Calls()) n += c.name == "releaseLibrary" && c.object == serial;
    return n;
  };
  Function f = lib.newFunctionWithName("RenderPassVS1");
  lib = Library();
  EXPECT_EQ(released(), 0);
  f = Function();
  EXPECT_EQ(released(), 1);
  // An unbalanced text is a compile error naming its line.
  Library bad = device.newLibraryWithSource("struct A {\n float4 x;\n}}\n", CompileOptions(), &error);
  EXPECT_FALSE(bad);
  EXPECT_NE(error.localizedDescription().find("line 3"), std::string::npos) << error.localizedDescription();
  // A pipeline without a fragment function is not made.
  RenderPipelineDescriptor d;
  d.setVertexFunction(Library(device.newLibraryWithSource(LeastLibrary(0, false), CompileOptions(), &error))
                          .newFunctionWithName("RenderPassVS0"));
  EXPECT_TRUE(d.vertexFunction);
  EXPECT_FALSE(device.newRenderPipelineStateWithDescriptor(d, &error));
  EXPECT_EQ(error.localizedDescription(), "no fragment function");
}

TEST_F(DuzodKit, LayerHandsOutItsDrawables) {
  Layer layer = Layer::layer();
  layer.setDevice(device);
  EXPECT_FALSE(layer.nextDrawable());  // size 0
  layer.setDrawableSize(8, 6);
  Drawable d[4];
  for (Drawable& x : d) x = layer.nextDrawable();
  ASSERT_TRUE(d[0]);
  EXPECT_EQ(d[0].texture().width(), 8u);
  EXPECT_EQ(d[0].texture().pixelFormat(), (UInteger)PixelFormatBGRA8Unorm);
  EXPECT_NE(d[0].texture(), d[1].texture());
  EXPECT_NE(d[1].texture(), d[2].texture());
  EXPECT_EQ(d[3].texture(), d[0].texture());  // three drawables in turn
  EXPECT_NE(d[3], d[0]);
  layer.setDrawableSize(4, 4);
  EXPECT_EQ(layer.nextDrawable().texture().width(), 4u);
  d[0].presentAfterMinimumDuration(0.016666668);
  const record::Call* present = record::FindCall("presentAfterMinimumDuration");
  ASSERT_NE(present, nullptr);
  EXPECT_FLOAT_EQ((float)present->args[0], 0.016666668f);
}

TEST_F(DuzodKit, DrawsRecordTheirState) {
  RenderPassDescriptor pass = Pass(PixelFormatBGRA8Unorm, 16, 8);
  RenderPipelineState pipeline = Pipeline(PixelFormatBGRA8Unorm, PixelFormatDepth32Float_Stencil8);
  ASSERT_TRUE(pipeline);
  DepthStencilDescriptor dsd;
  dsd.setDepthCompareFunction(CompareFunctionLess);
  dsd.frontFaceStencil().setDepthStencilPassOperation(StencilOperationReplace);
  DepthStencilState ds = device.newDepthStencilStateWithDescriptor(dsd);
  const unsigned indices[6] = {0, 1, 2, 2, 1, 3};
  Buffer ib = device.newBufferWithBytes(indices, sizeof indices, ResourceStorageModeManaged);
  Buffer vb = device.newBufferWithLength(128, ResourceStorageModeManaged);
  Texture tex = MakeTexture(PixelFormatRGBA8Unorm, 2, 2);
  CommandBuffer cb = device.newCommandQueue().commandBuffer();
  RenderCommandEncoder e = cb.renderCommandEncoderWithDescriptor(&pass);
  e.setRenderPipelineState(pipeline);
  e.setDepthStencilState(ds);
  e.setStencilReferenceValue(1);
  e.setCullMode(CullModeBack);
  e.setDepthBias(-1.4f, -1.4f, 0);
  e.setScissorRect(ScissorRect{0, 0, 10, 8});
  e.setVertexBuffer(vb, 0, 0);
  const float block[4] = {1, 2, 3, 4};
  e.setVertexBytes(block, sizeof block, 1);
  e.setFragmentTexture(tex, 15);
  e.drawIndexedPrimitives(PrimitiveTypeTriangle, 3, IndexTypeUInt32, ib, 12);
  e.endEncoding();
  cb.commit();
  ASSERT_EQ(record::Draws().size(), 1u);
  const record::DrawRecord& d = record::Draws()[0];
  EXPECT_EQ(d.count, 3u);
  EXPECT_EQ(d.start, 12u);
  EXPECT_EQ(d.depthStencil.depthCompareFunction, (UInteger)CompareFunctionLess);
  EXPECT_EQ(d.depthStencil.front.depthStencilPassOperation, (UInteger)StencilOperationReplace);
  EXPECT_EQ(d.stencilReference, 1u);
  EXPECT_EQ(d.cull, (UInteger)CullModeBack);
  EXPECT_FLOAT_EQ(d.bias[1], -1.4f);
  EXPECT_EQ(d.scissor.width, 10u);
  EXPECT_EQ(d.viewport.width, 16.0);  // the pass's size until set
  EXPECT_EQ(d.vertexBuffers[0].buffer, vb.serial());
  ASSERT_TRUE(d.vertexBuffers[1].inlineBytes);
  EXPECT_EQ(memcmp(d.vertexBuffers[1].bytes.data(), block, 16), 0);
  EXPECT_EQ(d.fragmentTextures[15], tex.serial());
  EXPECT_EQ(d.colourTarget, pass.colorAttachments(0).texture.serial());
}

// Each row: what a GPU API refuses, counted once with a message naming it.
TEST_F(DuzodKit, ValidationCountsWhatAGpuRefuses) {
  struct Row {
    const char* what;
    std::function<void(DuzodKit&)> run;
  };
  const unsigned indices[3] = {0, 1, 2};
  const Row rows[] = {
      {"used after endEncoding",
       [](DuzodKit& k) {
         RenderPassDescriptor p = k.Pass(PixelFormatBGRA8Unorm, 4, 4);
         CommandBuffer cb = k.device.newCommandQueue().commandBuffer();
         RenderCommandEncoder e = cb.renderCommandEncoderWithDescriptor(&p);
         e.endEncoding();
         e.setCullMode(CullModeBack);
         cb.commit();
       }},
      {"draw without a pipeline state",
       [](DuzodKit& k) {
         RenderPassDescriptor p = k.Pass(PixelFormatBGRA8Unorm, 4, 4);
         CommandBuffer cb = k.device.newCommandQueue().commandBuffer();
         RenderCommandEncoder e = cb.renderCommandEncoderWithDescriptor(&p);
         e.drawPrimitives(PrimitiveTypeLine, 0, 2);
         e.endEncoding();
         cb.commit();
       }},
      {"past the index buffer",
       [&indices](DuzodKit& k) {
         RenderPassDescriptor p = k.Pass(PixelFormatBGRA8Unorm, 4, 4);
         Buffer ib = k.device.newBufferWithBytes(indices, sizeof indices, ResourceStorageModeManaged);
         CommandBuffer cb = k.device.newCommandQueue().commandBuffer();
         RenderCommandEncoder e = cb.renderCommandEncoderWithDescriptor(&p);
         e.setRenderPipelineState(k.Pipeline(PixelFormatBGRA8Unorm, PixelFormatDepth32Float_Stencil8));
         e.drawIndexedPrimitives(PrimitiveTypeTriangle, 3, IndexTypeUInt32, ib, 4);
         e.endEncoding();
         cb.commit();
       }},
      {"binding index 16 out of range",
       [](DuzodKit& k) {
         RenderPassDescriptor p = k.Pass(PixelFormatBGRA8Unorm, 4, 4);
         CommandBuffer cb = k.device.newCommandQueue().commandBuffer();
         RenderCommandEncoder e = cb.renderCommandEncoderWithDescriptor(&p);
         e.setFragmentTexture(p.colorAttachments(0).texture, 16);
         e.endEncoding();
         cb.commit();
       }},
      {"attachment formats differ",
       [](DuzodKit& k) {
         RenderPassDescriptor p = k.Pass(PixelFormatBGRA8Unorm, 4, 4);
         CommandBuffer cb = k.device.newCommandQueue().commandBuffer();
         RenderCommandEncoder e = cb.renderCommandEncoderWithDescriptor(&p);
         e.setRenderPipelineState(k.Pipeline(PixelFormatRGBA8Unorm, PixelFormatDepth32Float_Stencil8));
         e.endEncoding();
         cb.commit();
       }},
      {"committed twice",
       [](DuzodKit& k) {
         CommandBuffer cb = k.device.newCommandQueue().commandBuffer();
         cb.commit();
         cb.commit();
       }},
      {"presented twice",
       [](DuzodKit& k) {
         Layer layer = Layer::layer();
         layer.setDevice(k.device);
         layer.setDrawableSize(2, 2);
         Drawable d = layer.nextDrawable();
         CommandBuffer cb = k.device.newCommandQueue().commandBuffer();
         cb.presentDrawable(d);
         cb.commit();
         d.present();
       }},
      {"is not ended",
       [](DuzodKit& k) {
         CommandBuffer cb = k.device.newCommandQueue().commandBuffer();
         cb.blitCommandEncoder();
         cb.blitCommandEncoder();
         cb.commit();
       }},
  };
  for (const Row& row : rows) {
    record::ClearLog();
    row.run(*this);
    ASSERT_GE(record::Failures(), 1) << row.what;
    EXPECT_NE(record::Messages()[0].find(row.what), std::string::npos) << row.what << ": " << record::Messages()[0];
  }
  record::ClearLog();
}

}  // namespace

namespace {

Device registered;
Device Factory() { return registered; }

// The default device is chosen once per process, so each case runs in a child.
TEST(DuzodDefaultDevice, ChosenOnceByVelmoraGpu) {
  struct Row {
    const char* gpu;  // null: unset
    bool factory;
    bool expect_registered;
  };
  const Row rows[] = {{nullptr, true, true}, {"gl", true, true}, {"record", true, false}, {nullptr, false, false}};
  for (const Row& r : rows) {
    EXPECT_EXIT(
        {
          if (r.gpu) setenv("VELMORA_GPU", r.gpu, 1);
          else unsetenv("VELMORA_GPU");
          registered = NewRecordingDevice();
          RegisterOpenGLDevice(r.factory ? Factory : nullptr);
          const Device first = CreateSystemDefaultDevice();
          setenv("VELMORA_GPU", r.gpu && !strcmp(r.gpu, "record") ? "gl" : "record", 1);
          const bool same = CreateSystemDefaultDevice() == first;  // not chosen again
          exit(first && same && (first == registered) == r.expect_registered ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << (r.gpu ? r.gpu : "(unset)");
  }
}

}  // namespace
