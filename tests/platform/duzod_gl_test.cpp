// Pixels of the editor's Duzod renderer on the OpenGL device: clears and read-backs, byte
// order and orientation, mipmaps, blending, a scaled vertex colour, scissor, stencil,
// depth and z-bias, fill and cull modes, presenting to a window, GLSL compile failures,
// and constants, textures and vertex bytes changed between draws.
#include <EGL/egl.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "duzod_gl_fixture.h"
#include "platform/duzodkit/gl_device.h"

using namespace duzod;

namespace {

TEST_F(DuzodGL, ThreeArgumentClearReadsBackExactly) {
  ASSERT_EQ(MTLBegin(), 1);
  MTLClearVideoAndZbuffer(43 / 255.0f, 102 / 255.0f, 102 / 255.0f);
  const std::vector<unsigned char> p = Screen();
  EXPECT_EQ(MTL_primary_x, kGLWidth);
  EXPECT_EQ(MTL_primary_y, kGLHeight);
  ASSERT_EQ(p.size(), (size_t)kGLWidth * kGLHeight * 4);
  int wrong = 0;
  for (size_t i = 0; i < p.size(); i += 4) wrong += p[i] != 43 || p[i + 1] != 102 || p[i + 2] != 102 || p[i + 3] != 0;
  EXPECT_EQ(wrong, 0);
  MTLEnd();
  MTLFlipDoubleBuffer();
  EXPECT_EQ(app->_duzodLayer.presentCount(), 1u);  // without a window a present is only counted
}

// Bytes given to a texture come back as given, at every level and region; a
// format-80 texture keeps BGRA bytes.
TEST_F(DuzodGL, TextureBytesRoundTrip) {
  struct Row {
    UInteger format;
    UInteger width, height;
    Region region;
    UInteger bytesPerRow;
  };
  const Row rows[] = {
      {PixelFormatRGBA8Unorm, 5, 3, RegionMake2D(0, 0, 5, 3), 20},
      {PixelFormatBGRA8Unorm, 7, 4, RegionMake2D(2, 1, 3, 2), 12},
      {PixelFormatRGBA8Unorm, 6, 6, RegionMake2D(1, 2, 4, 3), 19},  // rows not a whole number of pixels
      {PixelFormatDepth32Float_Stencil8, 4, 4, RegionMake2D(1, 1, 2, 3), 16},
  };
  for (const Row& r : rows) {
    Texture t = device.newTextureWithDescriptor(
        TextureDescriptor::texture2DDescriptorWithPixelFormat(r.format, r.width, r.height, false));
    ASSERT_TRUE(t);
    const UInteger bpp = r.format == PixelFormatDepth32Float_Stencil8 ? 8 : 4;
    // A new texture reads as zeros.
    std::vector<unsigned char> all(r.width * r.height * bpp, 0xee);
    t.getBytes(all.data(), r.width * bpp, RegionMake2D(0, 0, r.width, r.height), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), 0), (long)all.size()) << r.format;
    // Colour: any bytes. Depth-stencil: a float depth in 0..1, a stencil byte and three zeros.
    std::vector<unsigned char> in(r.bytesPerRow * r.region.size.height, 0);
    for (UInteger y = 0; y < r.region.size.height; ++y)
      for (UInteger x = 0; x < r.region.size.width; ++x) {
        unsigned char* px = &in[y * r.bytesPerRow + x * bpp];
        if (bpp == 4) {
          for (int c = 0; c < 4; ++c) px[c] = (unsigned char)(y * 37 + x * 11 + c * 5 + 5);
        } else {
          const float z = 0.125f * (float)(x + 1) + 0.0625f * (float)y;
          memcpy(px, &z, 4);
          px[4] = (unsigned char)(x * 16 + y);
        }
      }
    t.replaceRegion(r.region, 0, in.data(), r.bytesPerRow);
    std::vector<unsigned char> out(in.size(), 0xee);
    t.getBytes(out.data(), r.bytesPerRow, r.region, 0);
    for (UInteger y = 0; y < r.region.size.height; ++y)
      EXPECT_EQ(0, memcmp(&in[y * r.bytesPerRow], &out[y * r.bytesPerRow], r.region.size.width * bpp))
          << "format " << r.format << " row " << y;
  }
}

// A region outside the texture or short rows change and read nothing.
TEST_F(DuzodGL, RegionsOutsideTheTextureAreRefused) {
  Texture t = device.newTextureWithDescriptor(
      TextureDescriptor::texture2DDescriptorWithPixelFormat(PixelFormatRGBA8Unorm, 4, 4, false));
  unsigned char bytes[4 * 4 * 4];
  memset(bytes, 9, sizeof bytes);
  t.replaceRegion(RegionMake2D(2, 2, 3, 1), 0, bytes, 12);  // past the right edge
  t.replaceRegion(RegionMake2D(0, 0, 2, 2), 1, bytes, 8);   // no level 1
  t.replaceRegion(RegionMake2D(0, 0, 2, 2), 0, bytes, 4);   // rows too short
  unsigned char out[sizeof bytes];
  t.getBytes(out, 16, RegionMake2D(0, 0, 4, 4), 0);
  EXPECT_EQ(std::count(out, out + sizeof out, 0), (long)sizeof out);
  memset(out, 7, sizeof out);
  t.getBytes(out, 16, RegionMake2D(0, 3, 4, 2), 0);  // past the bottom
  EXPECT_EQ(std::count(out, out + sizeof out, 7), (long)sizeof out);
  EXPECT_FALSE(device.newTextureWithDescriptor(
      TextureDescriptor::texture2DDescriptorWithPixelFormat(PixelFormatRGBA8Unorm, 16385, 4, false)));
  EXPECT_FALSE(device.newTextureWithDescriptor(TextureDescriptor::texture2DDescriptorWithPixelFormat(55, 4, 4, false)));
}

// A buffer's contents are its bytes (zeros when made by length); bytes written through
// contents reach the buffer object; a blit copies a texture region into it at an offset.
TEST_F(DuzodGL, BufferContents) {
  const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  duzod::Buffer b = device.newBufferWithBytes(bytes, sizeof bytes, ResourceStorageModeManaged);
  ASSERT_TRUE(b);
  EXPECT_EQ(memcmp(b.contents(), bytes, sizeof bytes), 0);
  ((unsigned char*)b.contents())[0] = 9;
  unsigned char back[8] = {};
  glBindBuffer(GL_COPY_READ_BUFFER, static_cast<gl::GLBuffer*>(b.get())->Name());
  glGetBufferSubData(GL_COPY_READ_BUFFER, 0, sizeof back, back);
  EXPECT_EQ(back[0], 9);
  EXPECT_EQ(back[7], 8);
  EXPECT_FALSE(device.newBufferWithLength(0, 0));
  duzod::Buffer zeros = device.newBufferWithLength(16 + 2 * 12, ResourceStorageModeShared);
  ASSERT_TRUE(zeros);
  EXPECT_EQ(std::count((unsigned char*)zeros.contents(), (unsigned char*)zeros.contents() + zeros.length(), 0),
            (long)zeros.length());
  Texture t = device.newTextureWithDescriptor(
      TextureDescriptor::texture2DDescriptorWithPixelFormat(PixelFormatRGBA8Unorm, 4, 4, false));
  std::vector<unsigned char> px(4 * 4 * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = (unsigned char)i;
  t.replaceRegion(RegionMake2D(0, 0, 4, 4), 0, px.data(), 16);
  CommandBuffer c = device.newCommandQueue().commandBuffer();
  BlitCommandEncoder blit = c.blitCommandEncoder();
  blit.copyFromTexture(t, 0, 0, Origin{1, 2, 0}, Size{2, 2, 1}, zeros, 16, 12, 24);
  blit.copyFromTexture(t, 0, 0, Origin{3, 3, 0}, Size{2, 2, 1}, zeros, 0, 8, 16);  // outside: nothing
  blit.endEncoding();
  c.commit();
  c.waitUntilCompleted();
  const unsigned char* z = (const unsigned char*)zeros.contents();
  EXPECT_EQ(std::count(z, z + 16, 0), 16);
  EXPECT_EQ(memcmp(z + 16, &px[(2 * 4 + 1) * 4], 8), 0);
  EXPECT_EQ(memcmp(z + 28, &px[(3 * 4 + 1) * 4], 8), 0);
}

// A blit with the RGBA-order option gives a format-80 texture's pixels in RGBA order,
// without it in BGRA order as given; format 70 as given. Three-pixel rows go into
// rows of 16 bytes (GL's row length) and of 14 (one row at a time) after an offset;
// the padding keeps what it held.
TEST_F(DuzodGL, BlitInRGBAOrder) {
  using Bytes = std::vector<unsigned char>;
  struct Row {
    UInteger format, options, stride;
    Bytes top, bottom;
  };
  const Bytes asGiven[2] = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}};
  const Bytes swapped[2] = {{3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12}, {15, 14, 13, 16, 19, 18, 17, 20, 23, 22, 21, 24}};
  const Row rows[] = {
      {PixelFormatBGRA8Unorm, BlitOptionRGBAOrder, 16, swapped[0], swapped[1]},
      {PixelFormatBGRA8Unorm, BlitOptionRGBAOrder, 14, swapped[0], swapped[1]},
      {PixelFormatBGRA8Unorm, BlitOptionNone, 14, asGiven[0], asGiven[1]},
      {PixelFormatRGBA8Unorm, BlitOptionRGBAOrder, 16, asGiven[0], asGiven[1]},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.format) + " options " + std::to_string(r.options) + " stride " +
                 std::to_string(r.stride));
    Texture t = device.newTextureWithDescriptor(
        TextureDescriptor::texture2DDescriptorWithPixelFormat(r.format, 3, 2, false));
    Bytes texels(asGiven[0]);
    texels.insert(texels.end(), asGiven[1].begin(), asGiven[1].end());
    t.replaceRegion(RegionMake2D(0, 0, 3, 2), 0, texels.data(), 12);
    duzod::Buffer b = device.newBufferWithLength(4 + 2 * r.stride, ResourceStorageModeShared);
    memset(b.contents(), 0xee, b.length());
    CommandBuffer c = device.newCommandQueue().commandBuffer();
    BlitCommandEncoder blit = c.blitCommandEncoder();
    blit.copyFromTexture(t, 0, 0, Origin{0, 0, 0}, Size{3, 2, 1}, b, 4, r.stride, 2 * r.stride, r.options);
    blit.endEncoding();
    c.commit();
    c.waitUntilCompleted();
    const Bytes pad(r.stride - 12, 0xee);
    Bytes want(4, 0xee);
    for (const Bytes* part : {&r.top, &pad, &r.bottom, &pad}) want.insert(want.end(), part->begin(), part->end());
    const unsigned char* got = (const unsigned char*)b.contents();
    EXPECT_EQ(Bytes(got, got + b.length()), want);
  }
}

// A texture kept past its device (the editor closing in another order) does nothing.
TEST_F(DuzodGL, ObjectsOutlivingTheDeviceDoNothing) {
  Texture t = device.newTextureWithDescriptor(
      TextureDescriptor::texture2DDescriptorWithPixelFormat(PixelFormatRGBA8Unorm, 2, 2, false));
  CommandQueue queue = device.newCommandQueue();
  MTLInstall(nullptr);
  DuzodDestroyRenderer();
  delete app;
  app = nullptr;
  renderer = nullptr;
  device = Device();
  unsigned char px[16];
  memset(px, 7, sizeof px);
  t.replaceRegion(RegionMake2D(0, 0, 2, 2), 0, px, 8);
  t.getBytes(px, 8, RegionMake2D(0, 0, 2, 2), 0);
  EXPECT_EQ(std::count(px, px + 16, 7), 16);
  RenderPassDescriptor pass;
  pass.colorAttachments(0).setTexture(t);
  EXPECT_FALSE(queue.commandBuffer().renderCommandEncoderWithDescriptor(&pass));
}

// Level 1 of a mipmapped texture is the mean of each 2 x 2 block of level 0.
TEST_F(DuzodGL, MipmapLevelOneIsTheMeanOfTwoByTwoBlocks) {
  const int w = 8, h = 4;
  std::vector<unsigned char> rgba(w * h * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = (unsigned char)((i * 97 + 13) % 251);
  const int id = MTLAddTextureMipMap(rgba.data(), w, h, 4);
  ASSERT_GE(id, 0);
  const Texture& t = renderer->textures[(size_t)id]->texture();
  ASSERT_EQ(t.mipmapLevelCount(), 4u);
  std::vector<unsigned char> level1((w / 2) * (h / 2) * 4);
  t.getBytes(level1.data(), (w / 2) * 4, RegionMake2D(0, 0, w / 2, h / 2), 1);
  int worst = 0;
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x)
      for (int c = 0; c < 4; ++c) {
        auto at = [&](int xx, int yy) { return (double)rgba[((size_t)yy * w + xx) * 4 + c]; };
        const double mean = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) / 4;
        worst = std::max(worst, (int)std::ceil(std::fabs(level1[((size_t)y * (w / 2) + x) * 4 + c] - mean)));
      }
  EXPECT_LE(worst, 1);
}

// What each clear writes and keeps, on a surface: the colour, then depth 0.25 with
// stencil 7 put in through the device.
TEST_F(DuzodGL, ClearsKeepWhatTheyShould) {
  MTLSetupRenderToTexture(3, 16, 8);
  ASSERT_EQ(MTLBegin(), 1);
  MTLSetRenderTarget(50038 + 3);
  MTLClearVideoAndZbuffer(1.0f, 0.0f, 0.0f, 1.0f);
  const Texture depth = renderer->_depthSecondary[3];
  auto fill_depth = [&]() {
    std::vector<unsigned char> px(16 * 8 * 8, 0);
    const float z = 0.25f;
    for (size_t i = 0; i < px.size(); i += 8) {
      memcpy(&px[i], &z, 4);
      px[i + 4] = 7;
    }
    depth.replaceRegion(RegionMake2D(0, 0, 16, 8), 0, px.data(), 16 * 8);
  };
  fill_depth();
  struct Row {
    void (*clear)();
    int r, g, b;  // colour after
    float z;
    int s;
  };
  MTLClear_Color_R = 0, MTLClear_Color_G = 1, MTLClear_Color_B = 0, MTLClear_Color_A = 1;
  const Row rows[] = {
      {MTLClearZBuffer, 255, 0, 0, 1.0f, 7},
      {MTLClearStencil, 255, 0, 0, 0.25f, 0},
  };
  for (const Row& r : rows) {
    fill_depth();
    r.clear();
    const std::vector<unsigned char> c = Surface(3);
    ASSERT_EQ(c.size(), 16u * 8 * 4);
    EXPECT_EQ(PixelAt(c, 16, 5, 5), (std::vector<int>{r.r, r.g, r.b, 255}));
    EXPECT_FLOAT_EQ(DepthAt(depth, 3, 2), r.z);
    EXPECT_EQ(StencilAt(depth, 3, 2), r.s);
  }
  MTLEnd();
  MTLFlipDoubleBuffer();
}

}  // namespace

namespace {

// ---- Draws ----

// Positions through PROJ (the identity here), and the vertex colour or texture 0.
const char* kColour =
    "[VERTEXFORMAT]\nXYZ DIFFUSE TEX0\n[DEFINES]\nMATRIX PROJ;\n[TECHNIQUE]\nMODEL2X\n[PASS0]\n[POSITION]\n"
    "oPos = iPos *4 PROJ;\n[DIFFUSE]\noDiffuse = iDiffuse;\n[SHADER]\nOut = Diffuse;\n[RENDER_STATE]\n[END]\n";
const char* kTextured =
    "[VERTEXFORMAT]\nXYZ DIFFUSE TEX0\n[DEFINES]\nTEXTURE Tex;\nMATRIX PROJ;\n[TECHNIQUE]\nMODEL2X\n[PASS0]\n"
    "[POSITION]\noPos = iPos *4 PROJ;\n[DIFFUSE]\noDiffuse = iDiffuse;\n[MAPPING0]\noTexture0.xy = iTexture0.xy;\n"
    "[SHADER]\nc = sample(0, Tex0);\nOut = c;\n[RENDER_STATE]\nTexture[0] Tex\n[END]\n";

struct V {
  float x, y, z, u, v;
};

class DuzodGLDraws : public DuzodGL {
 protected:
  // A mesh of triangles (x, y in clip space, y up) with one colour, through an effect.
  CVertexBuffer* Mesh(const char* effect, const std::vector<V>& v, const std::vector<int>& idx,
                      std::vector<float> rgba = {1, 1, 1, 1}) {
    CVertexBuffer* vb = Buffer(VB_POSITIONS | VB_COLOURS | VB_TEX0, (int)v.size(), (int)idx.size());
    EXPECT_EQ(Attach(vb, effect), "");
    for (size_t i = 0; i < v.size(); ++i) {
      vb->positions[i * 3] = v[i].x, vb->positions[i * 3 + 1] = v[i].y, vb->positions[i * 3 + 2] = v[i].z;
      for (int c = 0; c < 4; ++c) vb->colours[i * 4 + c] = rgba[(size_t)c];
      vb->texcoords0[i * 2] = v[i].u, vb->texcoords0[i * 2 + 1] = v[i].v;
    }
    for (size_t i = 0; i < idx.size(); ++i) vb->indices[i] = idx[i];
    vb->UnlockVertices();
    vb->UnlockIndices();
    CMatrix id;
    id.Id();
    vb->setMatrix("PROJ", id);
    return vb;
  }
  // A rectangle from (x0, y0) to (x1, y1) in clip space at depth z; texture v = 0 at its top.
  CVertexBuffer* Rect(const char* effect, float x0, float y0, float x1, float y1, float z,
                      std::vector<float> rgba = {1, 1, 1, 1}) {
    return Mesh(effect, {{x0, y1, z, 0, 0}, {x1, y1, z, 1, 0}, {x1, y0, z, 1, 1}, {x0, y0, z, 0, 1}},
                {0, 1, 2, 0, 2, 3}, rgba);
  }
  // A full-view quad whose effect multiplies stage 0's texture (ids[0]) by stage 1's (ids[1]).
  CVertexBuffer* TwoStageQuad(const int ids[2]) {
    const char* twoStages =
        "[VERTEXFORMAT]\nXYZ DIFFUSE TEX0\n[DEFINES]\nTEXTURE Tex;\nTEXTURE Tex2;\nMATRIX PROJ;\n[TECHNIQUE]\n"
        "MODEL2X\n[PASS0]\n[POSITION]\noPos = iPos *4 PROJ;\n[DIFFUSE]\noDiffuse = iDiffuse;\n[MAPPING0]\n"
        "oTexture0.xy = iTexture0.xy;\n[SHADER]\na = sample(0, Tex0);\nb = sample(1, Tex0);\nOut = a * b;\n"
        "[RENDER_STATE]\nTexture[0] Tex\nTexture[1] Tex2\n[END]\n";
    CVertexBuffer* quad = Rect(twoStages, -1, -1, 1, 1, 0.5f);
    quad->setTexture("Tex", -1);
    quad->setTexture("Tex2", -1);
    for (CElement<Env>* n = quad->effect->parameters.First; n; n = n->next) {
      if (strcmp(n->data.name, "Tex") == 0) n->data.texture = ids[0];
      if (strcmp(n->data.name, "Tex2") == 0) n->data.texture = ids[1];
    }
    quad->parameters_changed = 1;
    return quad;
  }
  static void SetTextureId(CVertexBuffer* vb, int id) {
    vb->setTexture("Tex", -1);
    for (CElement<Env>* n = vb->effect->parameters.First; n; n = n->next)
      if (strcmp(n->data.name, "Tex") == 0) n->data.texture = id;
    vb->parameters_changed = 1;
  }
  // A frame on the window cleared to blue, depth 1 and stencil 0, depth test off.
  void Frame() {
    ASSERT_EQ(MTLBegin(), 1);
    MTLClearVideoAndZbuffer(0, 0, 1, 1);
    MTLSetZBufferStencil(1, 0);
  }
  void EndFrame() {
    MTLEnd();
    MTLFlipDoubleBuffer();
  }
  // Pixels whose red, green and blue are `colour`'s.
  static int CountWhere(const std::vector<unsigned char>& p, std::vector<int> colour) {
    int n = 0;
    for (size_t i = 0; i + 3 < p.size(); i += 4)
      n += p[i] == colour[0] && p[i + 1] == colour[1] && p[i + 2] == colour[2];
    return n;
  }
};

const std::vector<int> kBlue = {0, 0, 255, 255}, kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255};

// Bytes given to MTLAddTexture and drawn 1:1 on a surface (at texel centres) come
// back equal, top row first; a red top row drawn over the window is the window's row 0;
// a surface red in its top half is red where sampled near v = 0.
TEST_F(DuzodGLDraws, ByteOrderAndOrientation) {
  const int w = 8, h = 8;
  std::vector<unsigned char> rgba(w * h * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = (unsigned char)((i * 53 + 7) % 256);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  const int id = MTLAddTexture(rgba.data(), w, h);
  MTLSetupRenderToTexture(1, w, h);
  CVertexBuffer* quad = Rect(kTextured, -1, -1, 1, 1, 0.5f);
  SetTextureId(quad, id);
  Frame();
  MTLSetRenderTarget(50039);
  MTLDrawPrimitives(quad, quad);
  EXPECT_EQ(Surface(1), rgba);

  // The window: a 64 x 48 texture with a red top row over blue.
  std::vector<unsigned char> top(kGLWidth * kGLHeight * 4);
  for (size_t i = 0; i < top.size(); i += 4) {
    const bool red = i < (size_t)kGLWidth * 4;
    top[i] = red ? 255 : 0, top[i + 1] = 0, top[i + 2] = red ? 0 : 255, top[i + 3] = 255;
  }
  SetTextureId(quad, MTLAddTexture(top.data(), kGLWidth, kGLHeight));
  MTLSetRenderTarget(0);
  MTLDrawPrimitives(quad, quad);
  std::vector<unsigned char> screen = Screen();
  EXPECT_EQ(PixelAt(screen, kGLWidth, 7, 0), kRed);
  EXPECT_EQ(PixelAt(screen, kGLWidth, 7, 1), kBlue);
  EXPECT_EQ(PixelAt(screen, kGLWidth, 7, kGLHeight - 1), kBlue);

  // A surface drawn red in its top half, then sampled at v = 0.25 and 0.75.
  MTLSetRenderTarget(50039);
  MTLClearVideoAndZbuffer(0, 0, 1, 1);
  MTLSetZBufferStencil(1, 0);
  CVertexBuffer* upper = Rect(kColour, -1, 0, 1, 1, 0.5f, {1, 0, 0, 1});
  MTLDrawPrimitives(upper, upper);
  CVertexBuffer* probe = Mesh(kTextured,
                              {{-1, 1, 0.5f, 0.5f, 0.25f}, {1, 1, 0.5f, 0.5f, 0.25f}, {1, 0, 0.5f, 0.5f, 0.25f},
                               {-1, 0, 0.5f, 0.5f, 0.75f}, {1, 0, 0.5f, 0.5f, 0.75f}, {1, -1, 0.5f, 0.5f, 0.75f}},
                              {0, 1, 2, 3, 4, 5});
  SetTextureId(probe, -2);  // surface 1
  MTLSetRenderTarget(0);
  MTLDrawPrimitives(probe, probe);
  screen = Screen();
  EXPECT_EQ(PixelAt(screen, kGLWidth, 60, 2), kRed);
  EXPECT_EQ(PixelAt(screen, kGLWidth, 60, kGLHeight - 2), kBlue);
  EndFrame();
}

// Blend key 323 (SRCALPHA, INVSRCALPHA): (255, 0, 0, 128) over opaque blue gives
// src x a + dst x (1 - a) in RGB and max(src, dst) in alpha.
TEST_F(DuzodGLDraws, BlendSourceAlphaOverBlue) {
  CVertexBuffer* quad = Rect(kColour, -1, -1, 1, 1, 0.5f, {1, 0, 0, 128 / 255.0f});
  Frame();
  MTLSetAlphaBlending(true, 3, 4);
  MTLDrawPrimitives(quad, quad);
  const std::vector<int> p = PixelAt(Screen(), kGLWidth, 20, 20);
  const double a = 128 / 255.0;
  EXPECT_NEAR(p[0], 255 * a, 1);
  EXPECT_NEAR(p[1], 0, 1);
  EXPECT_NEAR(p[2], 255 * (1 - a), 1);
  EXPECT_EQ(p[3], 255);
  EndFrame();
}

// The interface's alpha test applies to a script effect: with the test on, texels whose
// alpha is under the reference are discarded (the blue background shows), the others
// drawn; with it off the whole quad shows. The texture's three bands (alpha 0, 100 and
// 255) are drawn 1:1 on the window.
TEST_F(DuzodGLDraws, AlphaTestDiscardsTexelsUnderTheReference) {
  const std::vector<int> kYellow = {255, 255, 0, 255};
  std::vector<unsigned char> rgba(kGLWidth * kGLHeight * 4);
  for (int y = 0; y < kGLHeight; ++y)
    for (int x = 0; x < kGLWidth; ++x) {
      unsigned char* t = &rgba[((size_t)y * kGLWidth + x) * 4];
      const int band = x < 20 ? 0 : x < 40 ? 1 : 2;
      const unsigned char colour[3][4] = {{255, 0, 0, 0}, {255, 255, 0, 100}, {0, 255, 0, 255}};
      memcpy(t, colour[band], 4);
    }
  CVertexBuffer* quad = Rect(kTextured, -1, -1, 1, 1, 0.5f);
  SetTextureId(quad, MTLAddTexture(rgba.data(), kGLWidth, kGLHeight));
  struct Case {
    int on;
    float reference;
    std::vector<int> bands[3];
  };
  const Case cases[] = {
      {0, 0.0f, {kRed, kYellow, kGreen}},
      {1, 64 / 255.0f, {kBlue, kYellow, kGreen}},
      {1, 200 / 255.0f, {kBlue, kBlue, kGreen}},
      {0, 0.0f, {kRed, kYellow, kGreen}},  // off again after a test
  };
  for (const Case& c : cases) {
    Frame();
    MTLSetAlphaTest(c.on, c.reference);
    MTLDrawPrimitives(quad, quad);
    const std::vector<unsigned char> screen = Screen();
    for (int b = 0; b < 3; ++b) {
      std::vector<int> p = PixelAt(screen, kGLWidth, 10 + 20 * b, 20);
      p[3] = 255;  // the alpha written is the texel's
      EXPECT_EQ(p, c.bands[b]) << "test " << c.on << ", reference " << c.reference << ", band " << b;
    }
    EndFrame();
  }
  MTLSetAlphaTest(0, 0.0f);
}

// The vertex colour times one component of a local goes into a temporary: the library
// is taken and the colour comes out halved.
TEST_F(DuzodGLDraws, VertexColourTimesAComponentIsDrawn) {
  const char* halved =
      "[VERTEXFORMAT]\nXYZ DIFFUSE TEX0\n[DEFINES]\nMATRIX PROJ;\n[TECHNIQUE]\nMODEL2X\n[PASS0]\n[POSITION]\n"
      "oPos = iPos *4 PROJ;\n[DIFFUSE]\noDiffuse = iDiffuse;\n[SHADER]\nf.x = 0.5;\nx = Diffuse * f.x;\n"
      "Out = x;\n[RENDER_STATE]\n[END]\n";
  CVertexBuffer* quad = Rect(halved, -1, -1, 1, 1, 0.5f, {1, 0.5f, 0, 1});
  Frame();
  MTLDrawPrimitives(quad, quad);
  const std::vector<int> p = PixelAt(Screen(), kGLWidth, 20, 20);
  EXPECT_NEAR(p[0], 128, 1);
  EXPECT_NEAR(p[1], 64, 1);
  EXPECT_EQ(p[2], 0);
  EndFrame();
}

// Two stages read their own units: yellow on stage 0 times cyan on stage 1 is green,
// where a stage reading the other's texture would give yellow or cyan.
TEST_F(DuzodGLDraws, EachTextureStageReadsItsOwnTexture) {
  unsigned char yellow[2 * 2 * 4], cyan[2 * 2 * 4];
  for (int i = 0; i < 16; ++i) yellow[i] = i % 4 == 2 ? 0 : 255, cyan[i] = i % 4 == 0 ? 0 : 255;
  const int ids[2] = {MTLAddTexture(yellow, 2, 2), MTLAddTexture(cyan, 2, 2)};
  CVertexBuffer* quad = TwoStageQuad(ids);
  Frame();
  MTLDrawPrimitives(quad, quad);
  EXPECT_EQ(PixelAt(Screen(), kGLWidth, 20, 20), kGreen);
  EndFrame();
}

// The scissor (0, 0, 10, 10) keeps drawing to the top-left 10 x 10 pixels; a clear
// under it, with colour writes off, still clears the whole target.
TEST_F(DuzodGLDraws, ScissorAndClearsUnderIt) {
  CVertexBuffer* quad = Rect(kColour, -1, -1, 1, 1, 0.5f, {1, 0, 0, 1});
  Frame();
  MTLSetScissor(0, 0, 10, 10);
  MTLDrawPrimitives(quad, quad);
  std::vector<unsigned char> p = Screen();
  EXPECT_EQ(CountWhere(p, kRed), 100);
  EXPECT_EQ(PixelAt(p, kGLWidth, 9, 9), kRed);
  EXPECT_EQ(PixelAt(p, kGLWidth, 10, 9), kBlue);
  EXPECT_EQ(PixelAt(p, kGLWidth, 9, 10), kBlue);
  MTLColorMask(false, false, false, false);
  MTLDrawPrimitives(quad, quad);
  MTLClearVideoAndZbuffer(0, 1, 0, 1);
  p = Screen();
  EXPECT_EQ(CountWhere(p, kGreen), kGLWidth * kGLHeight);
  EndFrame();
}

// INCREMENT drawn twice leaves 2; after SET_ONE marks the left half, an EQUAL_ONE
// quad draws only there, also when a clear of the depth came between.
TEST_F(DuzodGLDraws, StencilModes) {
  CVertexBuffer* quad = Rect(kColour, -1, -1, 1, 1, 0.5f, {1, 0, 0, 1});
  CVertexBuffer* left = Rect(kColour, -1, -1, 0, 1, 0.5f, {0, 1, 0, 1});
  Frame();
  MTLSetZBufferStencil(12, 22);
  MTLDrawPrimitives(left, left);
  MTLDrawPrimitives(left, left);
  EXPECT_EQ(StencilAt(app->_depthTex, 5, 5), 2);
  EXPECT_EQ(StencilAt(app->_depthTex, 50, 5), 0);
  EndFrame();
  for (bool clearDepth : {false, true}) {
    Frame();
    MTLSetZBufferStencil(12, 24);
    MTLDrawPrimitives(left, left);
    MTLSetZBufferStencil(12, 26);
    if (clearDepth) MTLClearZBuffer();
    MTLDrawPrimitives(quad, quad);
    const std::vector<unsigned char> p = Screen();
    EXPECT_EQ(PixelAt(p, kGLWidth, 5, 5), kRed) << clearDepth;
    EXPECT_EQ(PixelAt(p, kGLWidth, 50, 5), kBlue) << clearDepth;
    EndFrame();
  }
}

// Depth Less: z = 0.9 passes over a cleared depth, z = 1.1 is clipped. On a sloped
// plane a coplanar quad drawn second passes with z-bias level 7, not with level 0.
TEST_F(DuzodGLDraws, DepthAndZBias) {
  struct Row {
    float z;
    std::vector<int> colour;
  };
  for (const Row& r : {Row{0.9f, kRed}, Row{1.1f, kBlue}}) {
    CVertexBuffer* quad = Rect(kColour, -1, -1, 1, 1, r.z, {1, 0, 0, 1});
    Frame();
    MTLSetZBufferStencil(1, 1);
    MTLSetZBufferStencil(1, 256);
    MTLDrawPrimitives(quad, quad);
    EXPECT_EQ(PixelAt(Screen(), kGLWidth, 30, 30), r.colour) << r.z;
    EndFrame();
  }
  // Depth 0.2 on the left to 0.8 on the right; the second plane coplanar or 0.002
  // behind, which only the slope term (0.6 / 64 per pixel x 1.4) overcomes.
  const std::vector<V> slope = {{-1, 1, 0.2f, 0, 0}, {1, 1, 0.8f, 0, 0}, {1, -1, 0.8f, 0, 0}, {-1, -1, 0.2f, 0, 0}};
  CVertexBuffer* under = Mesh(kColour, slope, {0, 1, 2, 0, 2, 3}, {0, 1, 0, 1});
  struct Bias {
    float behind;
    int level;
    std::vector<int> colour;
  };
  for (const Bias& b : {Bias{0, 7, kRed}, Bias{0, 0, kGreen}, Bias{0.002f, 7, kRed}}) {
    std::vector<V> second = slope;
    for (V& v : second) v.z += b.behind;
    CVertexBuffer* over = Mesh(kColour, second, {0, 1, 2, 0, 2, 3}, {1, 0, 0, 1});
    Frame();
    MTLSetZBufferStencil(1, 1);
    MTLSetZBufferStencil(1, 256);
    MTLDrawPrimitives(under, under);
    MTLZBias(b.level);
    MTLDrawPrimitives(over, over);
    MTLZBias(0);
    EXPECT_EQ(CountWhere(Screen(), b.colour), kGLWidth * kGLHeight) << b.level << " " << b.behind;
    EndFrame();
  }
}

// Fill mode 333 colours a triangle's edges only.
TEST_F(DuzodGLDraws, FillModeLines) {
  CVertexBuffer* tri = Mesh(kColour, {{-0.8f, 0.8f, 0.5f, 0, 0}, {0.8f, 0.8f, 0.5f, 0, 0}, {0, -0.8f, 0.5f, 0, 0}},
                            {0, 1, 2}, {1, 0, 0, 1});
  Frame();
  MTLFillMode(333);
  MTLDrawPrimitives(tri, tri);
  MTLFillMode(334);
  const std::vector<unsigned char> p = Screen();
  EXPECT_EQ(PixelAt(p, kGLWidth, 32, 20), kBlue);  // inside
  const int edges = CountWhere(p, kRed);
  EXPECT_GT(edges, 60);
  EXPECT_LT(edges, 400);
  EndFrame();
}

// A triangle clockwise on screen is drawn with cull code 1 (MTLSetCull 4) and
// culled with code 2 (MTLSetCull 5).
TEST_F(DuzodGLDraws, CullCodes) {
  // Top left, top right, bottom: clockwise with y down.
  CVertexBuffer* tri = Mesh(kColour, {{-0.8f, 0.8f, 0.5f, 0, 0}, {0.8f, 0.8f, 0.5f, 0, 0}, {0, -0.8f, 0.5f, 0, 0}},
                            {0, 1, 2}, {1, 0, 0, 1});
  struct Row {
    int mode;
    std::vector<int> colour;
  };
  for (const Row& r : {Row{4, kRed}, Row{5, kBlue}, Row{0, kRed}}) {
    Frame();
    MTLSetCull(r.mode);
    MTLDrawPrimitives(tri, tri);
    EXPECT_EQ(PixelAt(Screen(), kGLWidth, 32, 20), r.colour) << r.mode;
    EndFrame();
  }
}

}  // namespace

namespace {

// The layer shown in a window (here a pbuffer surface of the core context): a present
// copies the drawable with its top row at the window's top, calls the hook, then swaps.
struct WindowLog {
  std::vector<std::string> calls;
  std::vector<int> top, bottom;  // window pixels at the swap
};

void Hook(void* context) { static_cast<WindowLog*>(context)->calls.push_back("hook"); }
void Swap(void* context) {
  WindowLog* log = static_cast<WindowLog*>(context);
  log->calls.push_back("swap");
  unsigned char px[4];
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadPixels(5, kGLHeight - 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);  // GL's rows count from the bottom
  log->top.assign(px, px + 4);
  glReadPixels(5, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  log->bottom.assign(px, px + 4);
}

TEST_F(DuzodGLDraws, PresentShowsTheDrawableInTheWindow) {
  EGLDisplay display = eglGetCurrentDisplay();
  EGLContext context = eglGetCurrentContext();
  EGLint id = 0, count = 0;
  eglQueryContext(display, context, EGL_CONFIG_ID, &id);
  const EGLint wanted[] = {EGL_CONFIG_ID, id, EGL_NONE};
  EGLConfig config = nullptr;
  ASSERT_TRUE(eglChooseConfig(display, wanted, &config, 1, &count) && count == 1);
  const EGLint size[] = {EGL_WIDTH, kGLWidth, EGL_HEIGHT, kGLHeight, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(display, config, size);
  ASSERT_NE(surface, EGL_NO_SURFACE);
  ASSERT_TRUE(eglMakeCurrent(display, surface, surface, context));

  WindowLog log;
  app->_duzodLayer.setPresentHook(Hook, &log);
  app->_duzodLayer.attachWindow(Swap, &log, kGLWidth, kGLHeight);
  CVertexBuffer* upper = Rect(kColour, -1, 0, 1, 1, 0.5f, {1, 0, 0, 1});
  Frame();
  MTLDrawPrimitives(upper, upper);
  EndFrame();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"hook", "swap"}));
  EXPECT_EQ(log.top, kRed);
  EXPECT_EQ(log.bottom, kBlue);
  // Detached: presents are only counted.
  app->_duzodLayer.attachWindow(nullptr, nullptr, 0, 0);
  Frame();
  EndFrame();
  EXPECT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(app->_duzodLayer.presentCount(), 2u);

  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
  eglDestroySurface(display, surface);
}

}  // namespace
namespace {

// A library GL refuses is a compile error carrying GLSL's log and the library line;
// the same text compiles once the fault is gone, and its pass links into a pipeline.
TEST_F(DuzodGLDraws, AGlslCompileFailureIsACompileError) {
  CVertexBuffer* quad = Rect(kColour, -1, -1, 1, 1, 0.5f);
  char* text = quad->effect->get_string_vsh(0);
  const std::string good = text;
  free(text);
  const size_t at = good.find("o.Out = pixel.v0;");
  ASSERT_NE(at, std::string::npos);
  std::string bad = good;
  bad.replace(at, 17, "o.Out = pixel.v0 * undefined_fn(1.0);");
  const int line = (int)std::count(good.begin(), good.begin() + (long)at, '\n') + 1;
  Error error;
  EXPECT_FALSE(device.newLibraryWithSource(bad, CompileOptions(), &error));
  EXPECT_EQ(error.description.compare(0, 5 + std::to_string(line).size(), "line " + std::to_string(line)), 0)
      << error.description;
  EXPECT_NE(error.description.find("undefined_fn"), std::string::npos) << error.description;

  Library library = device.newLibraryWithSource(good, CompileOptions(), &error);
  ASSERT_TRUE(library);
  RenderPipelineDescriptor d;
  d.setVertexFunction(library.newFunctionWithName("RenderPassVS0"));
  d.setFragmentFunction(library.newFunctionWithName("RenderPassPS0"));
  d.colorAttachments(0).setPixelFormat(PixelFormatBGRA8Unorm);
  EXPECT_TRUE(device.newRenderPipelineStateWithDescriptor(d, &error));
  EXPECT_FALSE(library.newFunctionWithName("RenderPassVS1"));
  d.setFragmentFunction(Function());  // no fragment function: no state, the reason given
  EXPECT_FALSE(device.newRenderPipelineStateWithDescriptor(d, &error));
  EXPECT_EQ(error.description, "no fragment function");
}

}  // namespace
namespace {

// ---- What the device skips between draws ----

const std::vector<int> kYellow = {255, 255, 0, 255}, kCyan = {0, 255, 255, 255};

// A fragment constant reaches every draw: two quads with the same tint (the second's
// constant bytes equal those the device already sent), a new tint on one, and both
// again after another user of the context bound its own uniform buffers.
TEST_F(DuzodGLDraws, FragmentConstantsReachEveryDraw) {
  const char* tinted =
      "[VERTEXFORMAT]\nXYZ DIFFUSE TEX0\n[DEFINES]\nMATRIX PROJ;\nPSVECTOR Tint;\n[TECHNIQUE]\nMODEL2X\n[PASS0]\n"
      "[POSITION]\noPos = iPos *4 PROJ;\n[DIFFUSE]\noDiffuse = iDiffuse;\n[SHADER]\nOut = Diffuse * Tint;\n"
      "[RENDER_STATE]\n[END]\n";
  CVertexBuffer* left = Rect(tinted, -1, -1, 0, 1, 0.5f);
  CVertexBuffer* right = Rect(tinted, 0, -1, 1, 1, 0.5f);
  left->setVector4("Tint", CVector4{1, 1, 0, 1});
  right->setVector4("Tint", CVector4{1, 1, 0, 1});
  Frame();
  MTLDrawPrimitives(left, left);
  MTLDrawPrimitives(right, right);
  std::vector<unsigned char> p = Screen();
  EXPECT_EQ(PixelAt(p, kGLWidth, 10, 20), kYellow);
  EXPECT_EQ(PixelAt(p, kGLWidth, 50, 20), kYellow);
  right->setVector4("Tint", CVector4{0, 1, 1, 1});
  MTLDrawPrimitives(right, right);
  p = Screen();
  EXPECT_EQ(PixelAt(p, kGLWidth, 10, 20), kYellow);
  EXPECT_EQ(PixelAt(p, kGLWidth, 50, 20), kCyan);

  // Zeros at every binding point, then the device told: its own bytes go back.
  GLuint other = 0;
  glGenBuffers(1, &other);
  glBindBuffer(GL_UNIFORM_BUFFER, other);
  const std::vector<unsigned char> zeros(1024, 0);
  glBufferData(GL_UNIFORM_BUFFER, (GLsizeiptr)zeros.size(), zeros.data(), GL_STATIC_DRAW);
  for (GLuint b = 0; b < 32; ++b) glBindBufferBase(GL_UNIFORM_BUFFER, b, other);
  gl::Dev().Invalidate();
  MTLClearVideoAndZbuffer(0, 0, 1, 1);
  MTLDrawPrimitives(right, right);
  MTLDrawPrimitives(left, left);
  p = Screen();
  EXPECT_EQ(PixelAt(p, kGLWidth, 10, 20), kYellow);
  EXPECT_EQ(PixelAt(p, kGLWidth, 50, 20), kCyan);
  EndFrame();
  glDeleteBuffers(1, &other);
}

// Vertex constants are the program's own uniforms: one quad's program drawn with
// its shift changed and changed back lands where each shift puts it, and values
// set behind the device's back are sent again once the device is told.
TEST_F(DuzodGLDraws, VertexConstantsReachEveryDrawOfTheirProgram) {
  const char* shifted =
      "[VERTEXFORMAT]\nXYZ DIFFUSE TEX0\n[DEFINES]\nMATRIX PROJ;\nVECTOR Shift;\n[TECHNIQUE]\nMODEL2X\n[PASS0]\n"
      "[POSITION]\np = iPos *4 PROJ;\noPos = p + Shift;\n[DIFFUSE]\noDiffuse = iDiffuse;\n[SHADER]\nOut = Diffuse;\n"
      "[RENDER_STATE]\n[END]\n";
  CVertexBuffer* quad = Rect(shifted, -1, -1, 0, 1, 0.5f, {1, 0, 0, 1});
  Frame();
  const struct {
    float shift;
    std::vector<int> left, right;
  } kDraws[] = {{0, kRed, kBlue}, {1, kBlue, kRed}, {0, kRed, kBlue}, {1, kBlue, kRed}};
  for (const auto& d : kDraws) {
    MTLClearVideoAndZbuffer(0, 0, 1, 1);
    quad->setVector4("Shift", CVector4{d.shift, 0, 0, 0});
    MTLDrawPrimitives(quad, quad);
    const std::vector<unsigned char> p = Screen();
    EXPECT_EQ(PixelAt(p, kGLWidth, 10, 20), d.left) << d.shift;
    EXPECT_EQ(PixelAt(p, kGLWidth, 50, 20), d.right) << d.shift;
  }
  // The program's shift moved off the view by hand, then the device told.
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  GLint uniforms = 0, shift = -1;
  glGetProgramiv((GLuint)program, GL_ACTIVE_UNIFORMS, &uniforms);
  for (GLint i = 0; i < uniforms; ++i) {
    char name[128] = "";
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform((GLuint)program, (GLuint)i, sizeof name, nullptr, &size, &type, name);
    const std::string n = name;
    if (n.size() > 6 && n.compare(n.size() - 6, 6, ".Shift") == 0) shift = glGetUniformLocation((GLuint)program, name);
  }
  ASSERT_GE(shift, 0) << "the shift is a uniform of the default block";
  glUseProgram((GLuint)program);
  glUniform4f(shift, 5, 0, 0, 0);
  gl::Dev().Invalidate();
  MTLClearVideoAndZbuffer(0, 0, 1, 1);
  MTLDrawPrimitives(quad, quad);
  const std::vector<unsigned char> p = Screen();
  EXPECT_EQ(PixelAt(p, kGLWidth, 10, 20), kBlue);
  EXPECT_EQ(PixelAt(p, kGLWidth, 50, 20), kRed);
  EndFrame();
}

// Textures made and changed between draws, while the last draw left another unit
// active: each stage still reads its own texture, and the change is drawn.
TEST_F(DuzodGLDraws, TextureChangesBetweenDrawsKeepEachStagesTexture) {
  unsigned char yellow[2 * 2 * 4], cyan[2 * 2 * 4], white[2 * 2 * 4], magenta[2 * 2 * 4];
  for (int i = 0; i < 16; ++i) {
    yellow[i] = i % 4 == 2 ? 0 : 255, cyan[i] = i % 4 == 0 ? 0 : 255;
    white[i] = 255, magenta[i] = i % 4 == 1 ? 0 : 255;
  }
  const int ids[2] = {MTLAddTexture(yellow, 2, 2), MTLAddTexture(cyan, 2, 2)};
  CVertexBuffer* quad = TwoStageQuad(ids);
  Frame();
  MTLDrawPrimitives(quad, quad);
  const int spare = MTLAddTexture(magenta, 2, 2);  // made with unit 1 active
  ASSERT_GE(spare, 0);
  quad->parameters_changed = 1;
  MTLDrawPrimitives(quad, quad);
  EXPECT_EQ(PixelAt(Screen(), kGLWidth, 20, 20), kGreen);
  MTLUpdateTexture(ids[0], 0, 0, 2, 2, (char*)white);  // stage 0 becomes white
  quad->parameters_changed = 1;
  MTLDrawPrimitives(quad, quad);
  EXPECT_EQ(PixelAt(Screen(), kGLWidth, 20, 20), kCyan);
  EndFrame();
}

// Vertex data given as bytes feeds all three attributes of a draw; the next bytes
// replace them for the next draw while the attributes keep their places.
TEST_F(DuzodGLDraws, VertexBytesFeedEachDraw) {
  CVertexBuffer* quad = Rect(kColour, -1, -1, 1, 1, 0.5f, {0, 0, 1, 1});
  Frame();
  MTLDrawPrimitives(quad, quad);  // the pipeline, constants and index buffer of the effect
  // Position, colour and mapping in the effect's interleaved layout (36 bytes a vertex).
  auto half = [](float x0, float x1, const std::vector<float>& rgba) {
    std::vector<float> v;
    const float corners[4][2] = {{x0, 1}, {x1, 1}, {x1, -1}, {x0, -1}};
    for (const auto& c : corners) v.insert(v.end(), {c[0], c[1], 0.5f, rgba[0], rgba[1], rgba[2], rgba[3], 0, 0});
    return v;
  };
  const std::vector<float> red = half(-1, 0, {1, 0, 0, 1}), green = half(0, 1, {0, 1, 0, 1});
  const duzod::Buffer& indices = renderer->MTL_Buffers[(size_t)quad->index_slot];
  renderer->renderEncoder.setVertexBytes(red.data(), red.size() * sizeof(float), 0);
  renderer->renderEncoder.drawIndexedPrimitives(PrimitiveTypeTriangle, 6, IndexTypeUInt32, indices, 0);
  renderer->renderEncoder.setVertexBytes(green.data(), green.size() * sizeof(float), 0);
  renderer->renderEncoder.drawIndexedPrimitives(PrimitiveTypeTriangle, 6, IndexTypeUInt32, indices, 0);
  const std::vector<unsigned char> p = Screen();
  EXPECT_EQ(PixelAt(p, kGLWidth, 10, 20), kRed);
  EXPECT_EQ(PixelAt(p, kGLWidth, 50, 20), kGreen);
  EndFrame();
}

// Vertices uploaded again between two draws rewrite the slot's buffer in place
// (GL has run the first draw, which keeps what it read); an upload of another
// length gives the buffer that length and those bytes.
TEST_F(DuzodGLDraws, VertexUploadsRewriteTheSlotsBufferAndKeepEarlierDraws) {
  CVertexBuffer* quad = Rect(kColour, -1, -1, 0, 1, 0.5f, {1, 0, 0, 1});
  Frame();
  MTLDrawPrimitives(quad, quad);
  const void* first = renderer->MTL_Buffers[(size_t)quad->vertex_slot].get();
  const UInteger length = renderer->MTL_Buffers[(size_t)quad->vertex_slot].length();
  for (int i = 0; i < 4; ++i) {
    quad->positions[i * 3] += 1;
    quad->colours[i * 4] = 0, quad->colours[i * 4 + 1] = 1;
  }
  quad->UnlockVertices();
  EXPECT_EQ((const void*)renderer->MTL_Buffers[(size_t)quad->vertex_slot].get(), first);
  quad->parameters_changed = 1;
  MTLDrawPrimitives(quad, quad);
  const std::vector<unsigned char> p = Screen();
  EXPECT_EQ(PixelAt(p, kGLWidth, 10, 20), kRed);
  EXPECT_EQ(PixelAt(p, kGLWidth, 50, 20), kGreen);
  EndFrame();
  quad->vertex_count = 3;
  quad->UnlockVertices();
  const duzod::Buffer& b = renderer->MTL_Buffers[(size_t)quad->vertex_slot];
  EXPECT_EQ((const void*)b.get(), first);
  ASSERT_EQ(b.length(), length / 4 * 3);
  EXPECT_EQ(memcmp(b.contents(), quad->staging, b.length()), 0);
}

}  // namespace
