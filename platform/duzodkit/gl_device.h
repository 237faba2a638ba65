// The OpenGL device's objects and the GL state it keeps in one place: buffers,
// textures, samplers, programs, render and blit encoders, command buffers and the
// cache of what the context holds, so that redundant GL calls are skipped.
// Only gl_device.cpp, gl_encoder.cpp and gl_layer.cpp include it.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <map>      // Required for: std::map
#include <utility>  // Required for: std::pair

#include "platform/duzodkit/duzod_impl.h"
#include "platform/duzodkit/duzod_to_glsl.h"

namespace duzod {
namespace gl {

using namespace impl;

struct GLDevice;
// The device of the current context (one per process); Live() is false once it is
// gone, and objects that outlive it then do nothing.
GLDevice& Dev();
bool Live();

unsigned long NextSerial();

template <class T, class... A>
std::shared_ptr<T> Make(A&&... a) {
  auto p = std::make_shared<T>(std::forward<A>(a)...);
  p->serial = NextSerial();
  return p;
}

// A buffer object with a CPU copy made when contents() is first asked for; bytes
// written through contents() reach the GPU at the next use.
struct GLBuffer : BufferObject {
  GLuint name = 0;
  size_t size = 0;
  std::vector<unsigned char> copy;  // empty until contents()
  bool gpuStale = false;            // the copy holds bytes the buffer object lacks
  ~GLBuffer() override;
  void* contents() override;
  UInteger length() override { return size; }
  // GL runs each draw as it is encoded, so the buffer object takes the bytes at
  // once: sub-data at the same length, new storage under the same name otherwise.
  bool replaceContents(const void* bytes, UInteger length) override;
  // The buffer object, brought up to date.
  GLuint Name();
};

struct GLTexture : TextureObject {
  GLuint name = 0;
  bool stored = false;  // its levels' storage is made (zeros) at the first use
  // The name, the storage made first when it is not yet.
  GLuint Stored();
  // Stored, the first level made from first (rows bytesPerRow apart) when given.
  GLuint Store(const void* first, UInteger bytesPerRow);
  ~GLTexture() override;
  UInteger LevelWidth(UInteger level) const;
  UInteger LevelHeight(UInteger level) const;
  bool Inside(Region r, UInteger level) const;
  void replaceRegion(Region region, UInteger level, UInteger slice, const void* bytes, UInteger bytesPerRow,
                     UInteger bytesPerImage) override;
  void getBytes(void* bytes, UInteger bytesPerRow, Region region, UInteger level) override;
  // As getBytes; with rgba, colour texels come in RGBA order whatever the format.
  void Read(void* bytes, UInteger bytesPerRow, Region region, UInteger level, bool rgba);
  bool depthStencil() const { return descriptor.pixelFormat == PixelFormatDepth32Float_Stencil8; }
};

struct GLSampler : SamplerObject {
  GLuint name = 0;
  ~GLSampler() override;
};

// What a linked program reads: attributes by vertex buffer, uniform blocks by
// stage and buffer index, texture units by stage and index.
struct GLAttribute {
  GLuint location;
  UInteger buffer;  // vertex buffer index
  UInteger offset, stride;
  GLint components;
  GLenum type;  // GL_FLOAT, GL_INT or GL_UNSIGNED_INT
};
struct GLBlock {
  bool vertex;
  UInteger index;  // Duzod buffer index
  GLuint binding;  // uniform buffer binding point
  GLint size;      // std140 size in bytes
};
// A vertex stage's constants in the default block: each member's uniform and
// where its bytes lie in the buffer index; held is what the program's uniforms
// hold (zeros at link, as GL starts them), so unchanged members are not sent.
struct GLDefaultMember {
  GLint location;
  GLsizei count;  // array elements, 1 for a single one
  bool matrix;
  unsigned offset, size;
};
struct GLDefaultBlock {
  UInteger index;  // Duzod vertex buffer index
  std::vector<GLDefaultMember> members;
  std::vector<unsigned char> held;
  unsigned long version = 0;  // of the bytes last compared
  unsigned long epoch = 0;    // the device's uniform epoch held was true in
};
struct GLProgram {
  GLuint name = 0;
  std::vector<GLAttribute> attributes;
  std::vector<GLBlock> blocks;
  std::vector<GLDefaultBlock> defaults;
  std::vector<std::pair<bool, UInteger>> textures;  // (vertex, index) of each texture it samples
  // Sampler uniforms and their units, set when the program is first used: GL 3.3 sets
  // uniforms only on the current program, and making a program current at creation
  // would only be undone by the first draw.
  std::vector<std::pair<GLint, GLint>> units;
  GLint alphaTest = -1;  // the fragment stage's alpha-test uniform
  float alphaTestSet[2] = {0, 0};  // what it holds
  ~GLProgram();
};
GLuint TextureUnit(bool vertex, UInteger index);
GLuint BlockBinding(bool vertex, UInteger index);

struct GLLibrary : LibraryObject, std::enable_shared_from_this<GLLibrary> {
  GlslLibrary glsl;
  std::map<std::pair<std::string, std::string>, std::shared_ptr<GLProgram>> programs;
  Function newFunctionWithName(const std::string& name) override;
  // The linked program of a vertex and fragment function (cached); null with the
  // GLSL log in why.
  std::shared_ptr<GLProgram> Program(const std::string& vertex, const std::string& fragment, std::string* why);
};

struct GLPipeline : PipelineObject {
  std::shared_ptr<GLProgram> program;
};

struct GLCommandBuffer;

// A buffer binding of a render encoder: a buffer with its offset, or inline bytes.
struct GLBinding {
  std::shared_ptr<BufferObject> buffer;
  UInteger offset = 0;
  std::vector<unsigned char> bytes;
  bool inlineBytes = false;
  unsigned long version = 0;  // raised at each change of inline bytes
};

struct GLRenderEncoder : RenderEncoderObject {
  GLCommandBuffer* owner = nullptr;
  bool ended = false;
  RenderPassDescriptor pass;
  UInteger targetWidth = 0, targetHeight = 0;
  RenderPipelineState pipeline;
  DepthStencilDescriptor depthStencil;  // Always, no writes, stencil off until set
  unsigned stencilReference = 0;
  float bias[3] = {0, 0, 0};
  float alphaTest[2] = {0, 0};  // on (1 or 0), reference
  UInteger fill = TriangleFillModeFill, winding = WindingClockwise, cull = CullModeNone, clip = DepthClipModeClip;
  Viewport viewport;
  ScissorRect scissor;
  GLBinding vertexBuffers[MaxBufferBindings], fragmentBuffers[MaxBufferBindings];
  Texture fragmentTextures[MaxTextureBindings], vertexTextures[MaxTextureBindings];
  SamplerState samplers[MaxSamplerBindings];

  void setRenderPipelineState(const RenderPipelineState& state) override;
  void setDepthStencilState(const DepthStencilState& state) override;
  void setStencilReferenceValue(unsigned value) override;
  void setDepthBias(float bias, float slopeScale, float clamp) override;
  void setAlphaTest(bool on, float reference) override;
  void setTriangleFillMode(UInteger mode) override;
  void setFrontFacingWinding(UInteger winding) override;
  void setCullMode(UInteger mode) override;
  void setDepthClipMode(UInteger mode) override;
  void setViewport(Viewport viewport) override;
  void setScissorRect(ScissorRect rect) override;
  void setVertexBuffer(const Buffer& buffer, UInteger offset, UInteger index) override;
  void setVertexBytes(const void* bytes, UInteger length, UInteger index) override;
  void setFragmentBytes(const void* bytes, UInteger length, UInteger index) override;
  void setFragmentTexture(const Texture& texture, UInteger index) override;
  void setVertexTexture(const Texture& texture, UInteger index) override;
  void setFragmentSamplerState(const SamplerState& sampler, UInteger index) override;
  void drawIndexedPrimitives(UInteger type, UInteger indexCount, UInteger indexType, const Buffer& indexBuffer,
                             UInteger indexBufferOffset) override;
  void drawPrimitives(UInteger type, UInteger vertexStart, UInteger vertexCount) override;
  void endEncoding() override;
  // Puts the encoder's state into the context; false when nothing can be drawn.
  bool Prepare();
};

struct GLBlitEncoder : BlitEncoderObject {
  GLCommandBuffer* owner = nullptr;
  bool ended = false;
  void generateMipmapsForTexture(const Texture& texture) override;
  void copyFromTexture(const Texture& source, UInteger sourceSlice, UInteger sourceLevel, Origin sourceOrigin,
                       Size sourceSize, const Buffer& destination, UInteger destinationOffset,
                       UInteger destinationBytesPerRow, UInteger destinationBytesPerImage, UInteger options) override;
  void endEncoding() override;
};

struct GLCommandBuffer : CommandBufferObject {
  bool committed = false;
  std::vector<Drawable> presents;
  RenderCommandEncoder renderCommandEncoderWithDescriptor(const RenderPassDescriptor& descriptor) override;
  BlitCommandEncoder blitCommandEncoder() override;
  void presentDrawable(const Drawable& drawable) override;
  void commit() override;
  void waitUntilCompleted() override;
};

struct GLDrawable : DrawableObject {
  void present(double minimumSeconds) override;
};

// What the context holds, as last set by the device; valid false: unknown.
struct GLState {
  bool valid = false;
  GLuint drawFramebuffer = 0, program = 0, arrayBuffer = 0;
  GLuint elementBuffer = 0;  // of the device's vertex array
  GLuint uniformBuffer = 0;  // the generic uniform buffer binding
  GLint viewport[4] = {0, 0, 0, 0};
  double depthRange[2] = {0, 1};
  bool scissorTest = false;
  GLint scissor[4] = {0, 0, 0, 0};
  bool cullFace = false;
  GLenum cullMode = GL_BACK, frontFace = GL_CCW, polygonMode = GL_FILL;
  bool polygonOffset = false;
  float offset[2] = {0, 0};
  bool depthClamp = false;
  bool depthTest = false;
  GLenum depthFunc = GL_LESS;
  bool depthMask = true;
  bool stencilTest = false;
  GLenum stencilFunc[2] = {GL_ALWAYS, GL_ALWAYS};
  GLint stencilRef[2] = {0, 0};
  GLuint stencilRead[2] = {~0u, ~0u}, stencilWrite[2] = {~0u, ~0u};
  GLenum stencilOps[2][3] = {{GL_KEEP, GL_KEEP, GL_KEEP}, {GL_KEEP, GL_KEEP, GL_KEEP}};
  bool blend = false;
  GLenum blendEquation[2] = {GL_FUNC_ADD, GL_FUNC_ADD};
  GLenum blendFunc[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
  bool colorMask[4] = {true, true, true, true};
  GLuint activeUnit = 0;
  struct Attribute {
    bool enabled = false;
    GLuint buffer = 0;
    size_t offset = 0;
    GLsizei stride = 0;
    GLint components = 0;
    GLenum type = 0;
  } attributes[16];
  GLuint units[64] = {}, unitSamplers[64] = {};
};

struct GLDevice : DeviceObject {
  GLState state;
  GLuint vertexArray = 0, drawFbo = 0, readFbo = 0;
  GLuint unitCount = 32;  // texture units the cache covers (at most 64)
  // The uniform buffer of each binding point (bound there with each upload): its
  // size and bytes as last uploaded (the same bytes again are not sent), and the
  // version of the inline bytes or buffer binding they came from. Size 0: unknown.
  GLuint blockBuffers[64] = {};
  GLint blockSizes[64] = {};
  std::vector<unsigned char> blockBytes[64];
  unsigned long blockVersions[64] = {};
  // Vertex data given as inline bytes, by buffer index, and the version it holds.
  GLuint inlineArrays[MaxBufferBindings] = {};
  unsigned long inlineVersions[MaxBufferBindings] = {};
  // Names of the textures attached to the draw framebuffer (a texture's destructor
  // clears its name here, so a new texture with the same name is attached again).
  GLuint attachedNames[3] = {0, 0, 0};
  std::vector<unsigned char> zeros;  // for clearing new textures

  ~GLDevice() override;
  std::string name() override;
  CommandQueue newCommandQueue() override;
  Buffer newBufferWithBytes(const void* bytes, UInteger length, UInteger options) override;
  Texture newTextureWithDescriptor(const TextureDescriptor& descriptor) override;
  SamplerState newSamplerStateWithDescriptor(const SamplerDescriptor& descriptor) override;
  DepthStencilState newDepthStencilStateWithDescriptor(const DepthStencilDescriptor& descriptor) override;
  RenderPipelineState newRenderPipelineStateWithDescriptor(const RenderPipelineDescriptor& descriptor,
                                                           Error* error) override;
  Library newLibraryWithSource(const std::string& source, const CompileOptions& options, Error* error) override;
  Drawable newDrawable(LayerObject* layer, const Texture& texture) override;

  // Cached GL setters.
  void BindDrawFramebuffer(GLuint name);
  void UseProgram(GLuint name);
  void BindArrayBuffer(GLuint name);
  void BindElementBuffer(GLuint name);
  void BindUniformBuffer(GLuint name);
  // A texture on a unit for drawing: the active unit changes only when a bind is needed.
  void BindTexture(GLuint unit, GLuint name);
  // A texture on the active unit's 2D target, for calls that act on the bound texture.
  void EditTexture(GLuint name);
  void BindSampler(GLuint unit, GLuint name);
  void Enable(GLenum cap, bool* cached, bool on);
  void ColorMask(bool r, bool g, bool b, bool a);
  void DepthMask(bool on);
  void StencilWriteMask(GLuint mask);
  void Scissor(bool on, GLint x, GLint y, GLint w, GLint h);
  // Attaches textures to the draw framebuffer and binds it.
  void AttachDrawTargets(const Texture& colour, const Texture& depth, const Texture& stencil);
  // Binds the read framebuffer on one level of a texture; false when it cannot be read.
  bool AttachRead(GLTexture* texture, UInteger level);
  // Forgets what the context holds (after others drew with it).
  void Invalidate() {
    state.valid = false;
    ++uniformEpoch;  // default-block uniforms may have been set behind the programs' backs
  }
  unsigned long uniformEpoch = 0;
  // Sets every cached value into the context when it is unknown.
  void Reset();
};

// The Duzod code of each kind as the GL value.
GLenum CompareFunction(UInteger f);
GLenum StencilOperation(UInteger op);
GLenum BlendFactorGL(UInteger f);
GLenum BlendOperationGL(UInteger op);

double MonotonicSeconds();

}  // namespace gl
}  // namespace duzod
