// Buffer objects of vertex buffers read back with glGetBufferSubData: the block
// layout of each vertex format, morph streams, indices, when uploads happen,
// which buffers get no buffer objects, and what Purge and Release leave.
#include <vector>

#include "opengl_fixture.h"
#include "platform/opengl/glinternal.h"
#include "render/vertexbuffer.h"

namespace {

using BuffersGLTest = OpenGLTest;

std::vector<float> ArrayFloats(const CVertexBuffer& vb, long long offset, int count) {
  unsigned array = 0;
  std::vector<float> out(count, -9.0f);
  if (!GLBufferObjects(&vb, &array, nullptr)) return out;
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, array);
  glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, offset, count * 4, out.data());
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  return out;
}

GLint ArraySize(const CVertexBuffer& vb) {
  unsigned array = 0;
  GLint size = -1;
  if (!GLBufferObjects(&vb, &array, nullptr)) return size;
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, array);
  glGetBufferParameterivARB(GL_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &size);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  return size;
}

constexpr int kBase = VB_POSITIONS | VB_BUFFER_OBJECTS;

// Each format's block sizes add up to its row; one distinct array is found at
// the offset the layout gives it.
TEST_F(BuffersGLTest, EachFormatHasItsBlocksAtTheirOffsets) {
  const int n = 5;
  enum Array { COLOURS, NORMALS, TEX0, TEX1, TEX2, TEX3, SKIN };
  const struct {
    int format;
    int bytesPerVertex;
    Array probe;
    int offsetPerVertex;
  } rows[] = {
      {kBase | VB_TEX0, 20, TEX0, 12},
      {kBase | VB_COLOURS, 28, COLOURS, 12},
      {kBase | VB_COLOURS | VB_TEX0, 36, TEX0, 28},
      {kBase | VB_COLOURS | VB_TEX0 | VB_TEX1, 44, TEX1, 36},
      {kBase | VB_NORMALS | VB_TEX0, 32, TEX0, 24},
      {kBase | VB_COLOURS | VB_TEX0 | VB_TEX1 | VB_TEX2, 52, TEX2, 44},
      {kBase | VB_COLOURS | VB_NORMALS | VB_TEX0 | VB_TEX1 | VB_TEX2 | VB_TEX3, 72, TEX3, 64},
      {kBase | VB_NORMALS | VB_TEX0 | VB_SKINNING, 48, NORMALS, 28},
      {kBase | VB_NORMALS | VB_TEX0 | VB_SKINNING, 48, SKIN, 12},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.format);
    CVertexBuffer vb;
    vb.format = row.format;
    vb.Init(n, 3);
    ASSERT_EQ(ArraySize(vb), row.bytesPerVertex * n);
    float* arrays[] = {vb.colours, vb.normals, vb.texcoords0, vb.texcoords1, vb.texcoords2, vb.texcoords3, vb.skin};
    const int floats[] = {4, 3, 2, 2, 2, 2, 4};
    float* a = arrays[row.probe];
    ASSERT_NE(a, nullptr);
    const int count = floats[row.probe] * n;
    for (int k = 0; k < count; k++) a[k] = 0.5f + k;
    vb.UnlockVertices();
    const std::vector<float> got = ArrayFloats(vb, (long long)row.offsetPerVertex * n, count);
    for (int k = 0; k < count; k++) EXPECT_EQ(got[k], 0.5f + k) << k;
    EXPECT_EQ(Get(GL_ARRAY_BUFFER_BINDING_ARB), 0);
    vb.Release();
  }
}

// Three morph streams: 32n for the base blocks and 24n a stream; stream 2's
// normals at 92n, sent by its own unlock.
TEST_F(BuffersGLTest, MorphStreamsFollowTheBaseBlocks) {
  const int n = 4;
  for (int skinned : {0, (int)VB_SKINNING}) {  // morphing wins over skinning
    SCOPED_TRACE(skinned);
    CVertexBuffer vb;
    vb.format = kBase | VB_NORMALS | VB_TEX0 | VB_MORPH | skinned;
    vb.Init(n, 6, 3);
    EXPECT_EQ(ArraySize(vb), 104 * n);
    for (int k = 0; k < 3 * n; k++) vb.stream_normals[2][k] = 7.0f + k;
    vb.LockStream(2);
    vb.UnlockStream();
    EXPECT_EQ(vb.locked_stream, -1);
    const std::vector<float> got = ArrayFloats(vb, 92LL * n, 3 * n);
    for (int k = 0; k < 3 * n; k++) EXPECT_EQ(got[k], 7.0f + k);
    vb.Release();
  }
}

TEST_F(BuffersGLTest, UploadsHappenAtUnlockAndInitSendsOnlyColoursOrSkin) {
  const int n = 3;
  CVertexBuffer plain;
  plain.format = kBase | VB_TEX0;
  plain.Init(n, 3);
  plain.SetVertex(1, 4, 5, 6);
  EXPECT_NE(ArrayFloats(plain, 12, 3), (std::vector<float>{4, 5, 6}));
  plain.UnlockVertices();
  EXPECT_EQ(ArrayFloats(plain, 12, 3), (std::vector<float>{4, 5, 6}));
  plain.SetIndices(0, 2, 1, 0);
  plain.UnlockIndices();
  unsigned element = 0;
  ASSERT_TRUE(GLBufferObjects(&plain, nullptr, &element));
  int indices[3] = {};
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, element);
  glGetBufferSubDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0, sizeof indices, indices);
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  EXPECT_EQ(indices[0], 2);
  EXPECT_EQ(indices[1], 1);
  EXPECT_EQ(indices[2], 0);

  // Colours start white and are sent by Init itself.
  CVertexBuffer coloured;
  coloured.format = kBase | VB_COLOURS;
  coloured.Init(n, 3);
  EXPECT_EQ(ArrayFloats(coloured, 12 * n, 4 * n), std::vector<float>(4 * n, 1.0f));

  // Purge frees the arrays of a buffer in buffer objects; it still holds its blocks.
  plain.Purge();
  EXPECT_EQ(plain.positions, nullptr);
  EXPECT_EQ(ArrayFloats(plain, 12, 3), (std::vector<float>{4, 5, 6}));
  unsigned array = 0;
  ASSERT_TRUE(GLBufferObjects(&plain, &array, &element));
  plain.Release();
  EXPECT_FALSE(glIsBufferARB(array));
  EXPECT_FALSE(glIsBufferARB(element));
  EXPECT_FALSE(GLBufferObjects(&plain, nullptr, nullptr));
  coloured.Release();
}

TEST_F(BuffersGLTest, BuffersWithoutTheFlagKeepTheirArrays) {
  const int formats[] = {
      VB_POSITIONS | VB_TEX0,                                         // no flag
      kBase | VB_ALL_ATTRIBUTES,                                      // all attributes
      kBase | VB_COLOURS | VB_TEX0 | VB_MORPH,                        // morphing outside format 5
  };
  for (int format : formats) {
    SCOPED_TRACE(format);
    CVertexBuffer vb;
    vb.format = format;
    vb.Init(4, 6, 2);
    EXPECT_FALSE(GLBufferObjects(&vb, nullptr, nullptr));
    vb.Purge();  // what is drawn stays
    EXPECT_NE(vb.positions, nullptr);
    vb.Release();
  }
}

// Purge frees only what the draw no longer reads: an array stays unless its block
// is in the buffer objects (a buffer with no row keeps them all); a morphing
// buffer's base positions and normals are drawn from memory and stay too.
TEST_F(BuffersGLTest, PurgeKeepsTheArraysThatAreDrawnFromMemory) {
  const int formats[] = {
      kBase,                                                  // format 0: no row
      kBase | VB_COLOURS | VB_SKINNING,                       // skinned outside format 5: no row
      kBase | VB_COLOURS | VB_TEX0 | VB_SKINNING,             // the same with coordinates
      kBase | VB_NORMALS | VB_TEX0 | VB_COLOURS,              // colours outside row 5
      kBase | VB_NORMALS | VB_TEX0 | VB_TEX1,                 // a second set outside row 5
      kBase | VB_COLOURS | VB_TEX0 | VB_TEX2 | VB_NORMALS,    // normals outside row 7
      kBase | VB_NORMALS | VB_TEX0 | VB_MORPH,                // morphing: only the coordinates
      kBase | VB_COLOURS | VB_TEX0,                           // row 3 holds everything
      kBase | VB_NORMALS | VB_TEX0 | VB_SKINNING,             // the skinned row
      kBase | VB_COLOURS | VB_NORMALS | VB_TEX0 | VB_TEX1 | VB_TEX2 | VB_TEX3,
  };
  for (int format : formats) {
    SCOPED_TRACE(format);
    CVertexBuffer vb;
    vb.format = format;
    vb.Init(4, 6, 2);
    auto found = gl_backend::S().buffers.find(&vb);
    ASSERT_NE(found, gl_backend::S().buffers.end());
    const gl_backend::Buffers b = found->second;
    const bool morph = (format & VB_MORPH) != 0;
    const struct {
      const char* name;
      bool had;
      long long block;
      bool fromMemory;  // drawn from memory whatever the row holds
    } arrays[] = {
        {"positions", vb.positions != nullptr, b.positions, morph},
        {"normals", vb.normals != nullptr, b.normals, morph},
        {"colours", vb.colours != nullptr, b.colours, false},
        {"skin", vb.skin != nullptr, b.bonePack, false},
        {"tex0", vb.texcoords0 != nullptr, b.tex[0], false},
        {"tex1", vb.texcoords1 != nullptr, b.tex[1], false},
        {"tex2", vb.texcoords2 != nullptr, b.tex[2], false},
        {"tex3", vb.texcoords3 != nullptr, b.tex[3], false},
    };
    vb.Purge();
    const bool after[] = {vb.positions != nullptr,  vb.normals != nullptr,    vb.colours != nullptr,
                          vb.skin != nullptr,       vb.texcoords0 != nullptr, vb.texcoords1 != nullptr,
                          vb.texcoords2 != nullptr, vb.texcoords3 != nullptr};
    for (int k = 0; k < 8; ++k) {
      if (!arrays[k].had) continue;
      const bool kept = arrays[k].block < 0 || b.row == 0 || arrays[k].fromMemory;
      EXPECT_EQ(after[k], kept) << arrays[k].name;
    }
    // The indices are drawn from the element buffer only with a row.
    EXPECT_EQ(vb.indices != nullptr, b.row == 0);
    vb.Release();
  }
}

}  // namespace
