// Textures as OpenGL texture objects, read back with glGetTexImage and
// glGetTexParameter: resampling, channels, mip-map levels, edge modes, rectangle
// updates and the viewer's normal maps.
#include <vector>

#include "opengl_fixture.h"
#include "render/texture.h"

namespace {

class TexturesGLTest : public OpenGLTest {
 protected:
  void SetUp() override {
    OpenGLTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(kWindowWidth, kWindowHeight, 0), 1);
  }
  GLuint Name(int slot) {
    CTextureAPI* t = api->textureContainer->get(slot);
    return t ? (GLuint)t->apiID : 0;
  }
  static std::vector<unsigned char> Level(GLuint name, int level, int w, int h) {
    std::vector<unsigned char> out((size_t)w * h * 4);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
  }
  static GLint Parameter(GLuint name, GLenum what) {
    GLint v = 0;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexParameteriv(GL_TEXTURE_2D, what, &v);
    return v;
  }
};

// Source texel (x, y) holds (x, y, x + y, 200).
std::vector<unsigned char> Pattern(int w, int h) {
  std::vector<unsigned char> p((size_t)w * h * 4);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      unsigned char* t = &p[((size_t)y * w + x) * 4];
      t[0] = (unsigned char)x, t[1] = (unsigned char)y, t[2] = (unsigned char)(x + y), t[3] = 200;
    }
  return p;
}

// Nearest texels in 8-bit fixed point: columns by the step (source width x 256) /
// width, rows by (source height x row) / height.
TEST_F(TexturesGLTest, ResamplingTakesNearestTexels) {
  const struct {
    int srcW, srcH;
    int column, row;       // a texel of the 64 x 64 texture
    int srcColumn, srcRow;  // the source texel it takes
  } rows[] = {
      {128, 128, 0, 0, 0, 0},    {128, 128, 1, 1, 2, 2},   {128, 128, 63, 63, 126, 126},
      {100, 60, 63, 63, 98, 59},  // step 400: (63 x 400) >> 8 = 98; (60 x 63) / 64 = 59
      {100, 60, 5, 10, 7, 9},
      {64, 64, 17, 33, 17, 33},   // same size: copied
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.srcW << "x" << row.srcH << " " << row.column << "," << row.row);
    std::vector<unsigned char> src = Pattern(row.srcW, row.srcH);
    api->CreateTexture(1, 64, 64, reinterpret_cast<char*>(src.data()), row.srcW, row.srcH, 1);
    const std::vector<unsigned char> got = Level(Name(1), 0, 64, 64);
    const unsigned char* t = &got[((size_t)row.row * 64 + row.column) * 4];
    EXPECT_EQ(t[0], row.srcColumn);
    EXPECT_EQ(t[1], row.srcRow);
    EXPECT_EQ(t[3], 200);
  }
}

TEST_F(TexturesGLTest, WithoutAlphaThreeChannelsThatReadAsOpaque) {
  std::vector<unsigned char> src = Pattern(64, 64);
  api->CreateTexture(2, 64, 64, reinterpret_cast<char*>(src.data()), 64, 64, 0);
  const GLuint name = Name(2);
  GLint format = 0;
  glBindTexture(GL_TEXTURE_2D, name);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &format);
  EXPECT_EQ(format, 0);
  const std::vector<unsigned char> got = Level(name, 0, 64, 64);
  EXPECT_EQ(got[(10 * 64 + 20) * 4 + 0], 20);
  EXPECT_EQ(got[(10 * 64 + 20) * 4 + 3], 255);
}

TEST_F(TexturesGLTest, MipLevelsFiltersAndEdges) {
  const struct {
    int w, h, flags;
    GLint maxLevel, minFilter, wrap;
  } rows[] = {
      {256, 64, 16, 6, GL_LINEAR_MIPMAP_LINEAR, GL_REPEAT},
      {512, 512, 16, 9, GL_LINEAR_MIPMAP_LINEAR, GL_REPEAT},
      {2, 2, 16, 1, GL_LINEAR_MIPMAP_LINEAR, GL_REPEAT},
      {1, 1, 16 | 4, 1, GL_LINEAR_MIPMAP_LINEAR, GL_CLAMP},
      {32, 32, 4, 1, GL_LINEAR, GL_CLAMP},
      {32, 32, 0, 1, GL_LINEAR, GL_REPEAT},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.w << "x" << row.h << " flags " << row.flags);
    std::vector<unsigned char> src = Pattern(row.w, row.h);
    api->CreateTexture(3, row.w, row.h, reinterpret_cast<char*>(src.data()), row.w, row.h, row.flags);
    const GLuint name = Name(3);
    ASSERT_NE(name, 0u);
    EXPECT_EQ(Parameter(name, GL_TEXTURE_MAX_LEVEL), row.maxLevel);
    EXPECT_EQ(Parameter(name, GL_TEXTURE_MIN_FILTER), row.minFilter);
    EXPECT_EQ(Parameter(name, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(Parameter(name, GL_TEXTURE_WRAP_S), row.wrap);
    EXPECT_EQ(Parameter(name, GL_TEXTURE_WRAP_T), row.wrap);
  }
}

TEST_F(TexturesGLTest, RectangleUpdateChangesLevelZeroOnly) {
  std::vector<unsigned char> src(16 * 16 * 4, 40);
  api->CreateTexture(4, 16, 16, reinterpret_cast<char*>(src.data()), 16, 16, 16 | 1);
  const GLuint name = Name(4);
  std::vector<unsigned char> rgb(2 * 2 * 3, 250);
  api->ModifyTextureFromMem_RGB(4, 3, 5, 2, 2, reinterpret_cast<char*>(rgb.data()));
  const std::vector<unsigned char> level0 = Level(name, 0, 16, 16);
  const std::vector<unsigned char> level1 = Level(name, 1, 8, 8);
  EXPECT_EQ(level0[(5 * 16 + 3) * 4], 250);
  EXPECT_EQ(level0[(5 * 16 + 5) * 4], 40);
  for (size_t k = 0; k < level1.size(); k += 4) ASSERT_EQ(level1[k], 40) << k;
}

// A light-map page binds on unit 1 for SetLightmap2, which stays active; unit 0
// keeps what it had.
TEST_F(TexturesGLTest, LightmapPageBindsOnItsUnit) {
  api->SetParams(35, 2);
  api->BeginLightmaps();
  const int index = api->CreateNewLightmap();
  ASSERT_GE(index, 0);
  GLuint other = 0;
  glGenTextures(1, &other);
  glActiveTextureARB(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, other);
  api->SetLightmap2(index);
  const GLuint page = (GLuint)api->drawLightmaps[1]->get(api->quadLightmap2)->apiID;
  ASSERT_NE(page, 0u);
  EXPECT_EQ(Get(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE1);
  EXPECT_EQ(Get(GL_TEXTURE_BINDING_2D), (GLint)page);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  glActiveTextureARB(GL_TEXTURE0);
  EXPECT_EQ(Get(GL_TEXTURE_BINDING_2D), (GLint)other);
  glDeleteTextures(1, &other);
  api->ReleaseLightmaps();
}

// A flat height map: every normal is (0, 0, 1), stored as (128, 128, 255).
TEST_F(TexturesGLTest, FlatHeightMapGivesAStraightUpNormal) {
  std::vector<char> heights(8 * 8, 77);
  const int slot = api->AddBumpMap(heights.data(), 8, 8, 1.0f);
  ASSERT_GE(slot, 0);
  const std::vector<unsigned char> got = Level(Name(slot), 0, 8, 8);
  for (size_t k = 0; k < got.size(); k += 4) {
    ASSERT_EQ(got[k], 128) << k;
    ASSERT_EQ(got[k + 1], 128) << k;
    ASSERT_EQ(got[k + 2], 255) << k;
    ASSERT_EQ(got[k + 3], 255) << k;
  }
}

}  // namespace
