// The OpenGL device: buffers as buffer objects with a CPU copy for contents(),
// textures (RGBA8 for both colour formats, BGRA moved at the edges; depth 32F with
// stencil 8), sampler objects, libraries translated to GLSL and linked per pair of
// entry functions, pipeline states, and the cache of what the context holds.
#include <stdio.h>   // Required for: snprintf
#include <string.h>  // Required for: memcpy, memset
#include <time.h>    // Required for: clock_gettime

#include <algorithm>

#include "platform/duzodkit/gl_device.h"

namespace duzod {
namespace gl {

namespace {
unsigned long serials = 0;
GLDevice* current = nullptr;
std::weak_ptr<GLDevice> shared;
}  // namespace

unsigned long NextSerial() { return ++serials; }
GLDevice& Dev() { return *current; }
bool Live() { return current != nullptr; }

double MonotonicSeconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

GLuint TextureUnit(bool vertex, UInteger index) { return (GLuint)(vertex ? GlslVertexTextureUnitBase + index : index); }
GLuint BlockBinding(bool vertex, UInteger index) { return (GLuint)(vertex ? index : 16 + index); }

GLenum CompareFunction(UInteger f) {
  static const GLenum table[8] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return f < 8 ? table[f] : GL_ALWAYS;
}
GLenum StencilOperation(UInteger op) {
  static const GLenum table[8] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
  return op < 8 ? table[op] : GL_KEEP;
}
GLenum BlendFactorGL(UInteger f) {
  static const GLenum table[10] = {GL_ZERO,      GL_ONE,       GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                   GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
                                   GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
  return f < 10 ? table[f] : GL_ZERO;
}
GLenum BlendOperationGL(UInteger op) {
  static const GLenum table[5] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
  return op < 5 ? table[op] : GL_FUNC_ADD;
}

// ---- Buffers ----

GLBuffer::~GLBuffer() {
  // GL drops the deleted buffer from the bound vertex array's attributes; so do we.
  if (current) {
    GLState& st = current->state;
    if (st.arrayBuffer == name) st.arrayBuffer = 0;
    if (st.elementBuffer == name) st.elementBuffer = 0;
    for (GLState::Attribute& a : st.attributes)
      if (a.buffer == name) a.buffer = 0;
  }
  if (name) glDeleteBuffers(1, &name);
}

void* GLBuffer::contents() {
  if (copy.size() != size) {
    copy.resize(size);
    if (!gpuStale) {
      glBindBuffer(GL_COPY_READ_BUFFER, name);
      glGetBufferSubData(GL_COPY_READ_BUFFER, 0, (GLsizeiptr)size, copy.data());
    }
  }
  gpuStale = true;  // the caller may write through the pointer
  return copy.data();
}

bool GLBuffer::replaceContents(const void* bytes, UInteger length) {
  if (!name || !Live()) return false;
  glBindBuffer(GL_COPY_WRITE_BUFFER, name);
  if (length == size) {
    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, (GLsizeiptr)length, bytes);
  } else {
    glBufferData(GL_COPY_WRITE_BUFFER, (GLsizeiptr)length, bytes, GL_STATIC_DRAW);
    size = length;
  }
  copy.clear();  // made again from the buffer object when contents() is asked for
  gpuStale = false;
  return true;
}

GLuint GLBuffer::Name() {
  if (gpuStale) {
    glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, (GLsizeiptr)size, copy.data());
    gpuStale = false;
  }
  return name;
}

// ---- Textures ----

namespace {

UInteger BytesPerPixel(UInteger format) { return format == PixelFormatDepth32Float_Stencil8 ? 8 : 4; }

// The client format and type of a pixel format's bytes.
void ClientFormat(UInteger format, GLenum* f, GLenum* t) {
  if (format == PixelFormatDepth32Float_Stencil8) {
    *f = GL_DEPTH_STENCIL;
    *t = GL_FLOAT_32_UNSIGNED_INT_24_8_REV;
  } else {
    *f = format == PixelFormatBGRA8Unorm ? GL_BGRA : GL_RGBA;
    *t = GL_UNSIGNED_BYTE;
  }
}

// Row lengths in pixels for GL's pack and unpack state: rows that are not a whole
// number of pixels go one at a time.
bool WholeRows(UInteger bytesPerRow, UInteger bpp) { return bytesPerRow % bpp == 0; }

}  // namespace

GLTexture::~GLTexture() {
  if (current) {
    for (GLuint& u : current->state.units)
      if (u == name) u = 0;
    for (GLuint& a : current->attachedNames)
      if (a == name) a = 0;
  }
  if (name) glDeleteTextures(1, &name);
}

GLuint GLTexture::Stored() { return Store(nullptr, 0); }

GLuint GLTexture::Store(const void* first, UInteger bytesPerRow) {
  if (stored || !name || !current) return name;
  stored = true;
  GLDevice& d = *current;
  d.EditTexture(name);
  const GLenum internal = depthStencil() ? GL_DEPTH32F_STENCIL8 : GL_RGBA8;
  GLenum format, type;
  ClientFormat(descriptor.pixelFormat, &format, &type);
  // A new texture reads as zeros, but for a first level given whole.
  const UInteger bpp = BytesPerPixel(descriptor.pixelFormat);
  const UInteger from = first ? 1 : 0;
  const size_t bytes = from < descriptor.mipmapLevelCount ? (size_t)LevelWidth(from) * LevelHeight(from) * bpp : 0;
  if (d.zeros.size() < bytes) d.zeros.assign(bytes, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (first) {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, (GLint)(bytesPerRow / bpp));
    glTexImage2D(GL_TEXTURE_2D, 0, (GLint)internal, (GLsizei)LevelWidth(0), (GLsizei)LevelHeight(0), 0, format, type,
                 first);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  for (UInteger level = from; level < descriptor.mipmapLevelCount; ++level)
    glTexImage2D(GL_TEXTURE_2D, (GLint)level, (GLint)internal, (GLsizei)LevelWidth(level),
                 (GLsizei)LevelHeight(level), 0, format, type, d.zeros.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (d.zeros.size() > (size_t)64 << 20) std::vector<unsigned char>().swap(d.zeros);
  return name;
}

UInteger GLTexture::LevelWidth(UInteger level) const {
  const UInteger w = descriptor.width >> level;
  return w ? w : 1;
}
UInteger GLTexture::LevelHeight(UInteger level) const {
  const UInteger h = descriptor.height >> level;
  return h ? h : 1;
}
bool GLTexture::Inside(Region r, UInteger level) const {
  return level < descriptor.mipmapLevelCount && r.origin.z == 0 && r.size.depth <= 1 &&
         r.origin.x <= LevelWidth(level) && r.size.width <= LevelWidth(level) - r.origin.x &&
         r.origin.y <= LevelHeight(level) && r.size.height <= LevelHeight(level) - r.origin.y;
}

void GLTexture::replaceRegion(Region r, UInteger level, UInteger slice, const void* bytes, UInteger bytesPerRow,
                              UInteger) {
  const UInteger bpp = BytesPerPixel(descriptor.pixelFormat);
  if (!Live() || !Inside(r, level) || slice != 0 || !bytes || bytesPerRow < r.size.width * bpp) return;
  if (!r.size.width || !r.size.height) return;
  GLenum format, type;
  ClientFormat(descriptor.pixelFormat, &format, &type);
  // The first upload of a whole first level is the storage itself.
  if (!stored && level == 0 && r.origin.x == 0 && r.origin.y == 0 && r.size.width == LevelWidth(0) &&
      r.size.height == LevelHeight(0) && WholeRows(bytesPerRow, bpp)) {
    Store(bytes, bytesPerRow);
    return;
  }
  GLDevice& d = Dev();
  d.EditTexture(Stored());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (WholeRows(bytesPerRow, bpp)) {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, (GLint)(bytesPerRow / bpp));
    glTexSubImage2D(GL_TEXTURE_2D, (GLint)level, (GLint)r.origin.x, (GLint)r.origin.y, (GLsizei)r.size.width,
                    (GLsizei)r.size.height, format, type, bytes);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  } else {
    for (UInteger y = 0; y < r.size.height; ++y)
      glTexSubImage2D(GL_TEXTURE_2D, (GLint)level, (GLint)r.origin.x, (GLint)(r.origin.y + y), (GLsizei)r.size.width,
                      1, format, type, (const unsigned char*)bytes + y * bytesPerRow);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void GLTexture::getBytes(void* bytes, UInteger bytesPerRow, Region r, UInteger level) {
  Read(bytes, bytesPerRow, r, level, false);
}

void GLTexture::Read(void* bytes, UInteger bytesPerRow, Region r, UInteger level, bool rgba) {
  const UInteger bpp = BytesPerPixel(descriptor.pixelFormat);
  if (!Live() || !Inside(r, level) || !bytes || bytesPerRow < r.size.width * bpp) return;
  if (!r.size.width || !r.size.height) return;
  GLenum format, type;
  ClientFormat(descriptor.pixelFormat, &format, &type);
  // The texels are RGBA8 for both colour formats: read as they are, GL copies
  // rows instead of converting each pixel.
  if (rgba && format == GL_BGRA) format = GL_RGBA;
  if (!Dev().AttachRead(this, level)) return;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (WholeRows(bytesPerRow, bpp)) {
    glPixelStorei(GL_PACK_ROW_LENGTH, (GLint)(bytesPerRow / bpp));
    glReadPixels((GLint)r.origin.x, (GLint)r.origin.y, (GLsizei)r.size.width, (GLsizei)r.size.height, format, type,
                 bytes);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  } else {
    for (UInteger y = 0; y < r.size.height; ++y)
      glReadPixels((GLint)r.origin.x, (GLint)(r.origin.y + y), (GLsizei)r.size.width, 1, format, type,
                   (unsigned char*)bytes + y * bytesPerRow);
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  if (depthStencil())  // only the stencil byte of the second word is defined
    for (UInteger y = 0; y < r.size.height; ++y)
      for (UInteger x = 0; x < r.size.width; ++x) memset((unsigned char*)bytes + y * bytesPerRow + x * 8 + 5, 0, 3);
}

GLSampler::~GLSampler() {
  if (current)
    for (GLuint& u : current->state.unitSamplers)
      if (u == name) u = 0;
  if (name) glDeleteSamplers(1, &name);
}

// ---- Libraries and programs ----

GLProgram::~GLProgram() {
  if (current && current->state.program == name) current->state.program = 0;
  if (name) glDeleteProgram(name);
}

namespace {

std::string ShaderLog(GLuint shader) {
  GLint n = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &n);
  std::string log((size_t)(n > 0 ? n : 0), '\0');
  if (n > 0) glGetShaderInfoLog(shader, n, nullptr, &log[0]);
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

std::string ProgramLog(GLuint program) {
  GLint n = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &n);
  std::string log((size_t)(n > 0 ? n : 0), '\0');
  if (n > 0) glGetProgramInfoLog(program, n, nullptr, &log[0]);
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

// Compiles one stage; 0 with the compile error in why.
GLuint CompileStage(const GlslFunction& f, std::string* why) {
  const GLuint shader = glCreateShader(f.stage == GlslStageVertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
  const char* text = f.text.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  *why = GlslCompileError(f, ShaderLog(shader));
  glDeleteShader(shader);
  return 0;
}

}  // namespace

Function GLLibrary::newFunctionWithName(const std::string& name) {
  const GlslFunction* f = glsl.find(name);
  if (!f) return Function();
  auto function = Make<FunctionObject>();
  function->name = name;
  function->vertex = f->stage == GlslStageVertex;
  function->library = shared_from_this();
  return Function(function);
}

std::shared_ptr<GLProgram> GLLibrary::Program(const std::string& vertex, const std::string& fragment,
                                              std::string* why) {
  auto key = std::make_pair(vertex, fragment);
  auto found = programs.find(key);
  if (found != programs.end()) return found->second;
  const GlslFunction* vs = glsl.find(vertex);
  const GlslFunction* fs = glsl.find(fragment);
  if (!vs || vs->stage != GlslStageVertex || !fs || fs->stage != GlslStageFragment) {
    *why = "no such pair of entry functions: " + vertex + ", " + fragment;
    return nullptr;
  }
  const GLuint v = CompileStage(*vs, why);
  if (!v) return nullptr;
  const GLuint f = CompileStage(*fs, why);
  if (!f) {
    glDeleteShader(v);
    return nullptr;
  }
  auto p = std::make_shared<GLProgram>();
  p->name = glCreateProgram();
  glAttachShader(p->name, v);
  glAttachShader(p->name, f);
  // Attribute and colour output locations are in the text.
  glLinkProgram(p->name);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p->name, GL_LINK_STATUS, &ok);
  if (!ok) {
    *why = vertex + " with " + fragment + " does not link:\n" + ProgramLog(p->name);
    return nullptr;
  }
  for (const GlslAttribute& a : vs->attributes) {
    UInteger stride = 0;
    for (const GlslVertexSource& s : vs->sources)
      if (s.buffer == a.buffer) stride = s.stride;
    p->attributes.push_back(GLAttribute{a.location, a.buffer, a.offset, stride, (GLint)a.components, (GLenum)a.type});
  }
  for (const GlslFunction* stage : {vs, fs}) {
    const bool isVertex = stage == vs;
    for (const GlslUniformBlock& b : stage->blocks) {
      if (b.defaultBlock) {
        if (b.bufferIndex >= 16) continue;
        GLDefaultBlock d;
        d.index = b.bufferIndex;
        d.held.assign(b.size, 0);
        for (const GlslBlockMember& m : b.members) {
          const GLint location = glGetUniformLocation(p->name, m.uniform.c_str());
          if (location < 0) continue;  // not used by the program
          d.members.push_back(GLDefaultMember{location, (GLsizei)(m.count ? m.count : 1), m.matrix, m.offset, m.size});
        }
        if (!d.members.empty()) p->defaults.push_back(std::move(d));
        continue;
      }
      const GLuint index = glGetUniformBlockIndex(p->name, b.name.c_str());
      if (index == GL_INVALID_INDEX || b.bufferIndex >= 16) continue;  // not used by the program
      GLint size = 0;
      glGetActiveUniformBlockiv(p->name, index, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
      const GLuint binding = BlockBinding(isVertex, b.bufferIndex);
      glUniformBlockBinding(p->name, index, binding);
      p->blocks.push_back(GLBlock{isVertex, b.bufferIndex, binding, size});
    }
    for (const GlslTexture& t : stage->textures) {
      const GLint location = glGetUniformLocation(p->name, t.name.c_str());
      if (location < 0 || t.index >= MaxTextureBindings) continue;
      p->units.emplace_back(location, (GLint)TextureUnit(isVertex, t.index));
      p->textures.emplace_back(isVertex, (UInteger)t.index);
    }
  }
  p->alphaTest = glGetUniformLocation(p->name, GlslAlphaTestUniform);
  programs[key] = p;
  return p;
}

// ---- The device ----

GLDevice::~GLDevice() {
  if (current == this) current = nullptr;
  glDeleteBuffers(64, blockBuffers);
  glDeleteBuffers((GLsizei)MaxBufferBindings, inlineArrays);
  glDeleteFramebuffers(1, &drawFbo);
  glDeleteFramebuffers(1, &readFbo);
  glDeleteVertexArrays(1, &vertexArray);
}

std::string GLDevice::name() {
  const GLubyte* renderer = glGetString(GL_RENDERER);
  return std::string("Velmora OpenGL device on ") + (renderer ? (const char*)renderer : "?");
}

namespace {
struct GLCommandQueue : CommandQueueObject {
  CommandBuffer commandBuffer() override { return CommandBuffer(Make<GLCommandBuffer>()); }
};
}  // namespace

CommandQueue GLDevice::newCommandQueue() { return CommandQueue(Make<GLCommandQueue>()); }

Buffer GLDevice::newBufferWithBytes(const void* bytes, UInteger length, UInteger) {
  if (length == 0) return Buffer();
  auto b = Make<GLBuffer>();
  b->size = length;
  glGenBuffers(1, &b->name);
  // Through the array buffer binding: a vertex buffer drawn next is bound already.
  BindArrayBuffer(b->name);
  if (bytes) {
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)length, bytes, GL_STATIC_DRAW);
  } else {  // zeros, kept in the copy until the GPU needs them
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)length, nullptr, GL_STATIC_DRAW);
    b->copy.assign(length, 0);
    b->gpuStale = true;
  }
  return Buffer(b);
}

Texture GLDevice::newTextureWithDescriptor(const TextureDescriptor& d) {
  const bool known = d.pixelFormat == PixelFormatRGBA8Unorm || d.pixelFormat == PixelFormatBGRA8Unorm ||
                     d.pixelFormat == PixelFormatDepth32Float_Stencil8;
  if (!known || d.width < 1 || d.height < 1 || d.width > 16384 || d.height > 16384 || d.sampleCount != 1 ||
      d.mipmapLevelCount < 1 || d.textureType != TextureType2D)
    return Texture();
  auto t = Make<GLTexture>();
  t->descriptor = d;
  UInteger levels = 1, side = d.width > d.height ? d.width : d.height;
  while (side > 1) side >>= 1, ++levels;
  if (t->descriptor.mipmapLevelCount > levels) t->descriptor.mipmapLevelCount = levels;
  glGenTextures(1, &t->name);
  EditTexture(t->name);
  // The levels' storage waits for the texture's first use (Stored): a texture
  // made at start-up and not drawn to or read costs no memory until then.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, (GLint)t->descriptor.mipmapLevelCount - 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return Texture(t);
}

SamplerState GLDevice::newSamplerStateWithDescriptor(const SamplerDescriptor& d) {
  auto s = Make<GLSampler>();
  s->descriptor = d;
  glGenSamplers(1, &s->name);
  auto wrap = [](UInteger m) { return m == SamplerAddressModeRepeat ? GL_REPEAT : GL_CLAMP_TO_EDGE; };
  glSamplerParameteri(s->name, GL_TEXTURE_WRAP_S, wrap(d.sAddressMode));
  glSamplerParameteri(s->name, GL_TEXTURE_WRAP_T, wrap(d.tAddressMode));
  glSamplerParameteri(s->name, GL_TEXTURE_WRAP_R, wrap(d.rAddressMode));
  const bool minLinear = d.minFilter == SamplerMinMagFilterLinear;
  GLenum min = minLinear ? GL_LINEAR : GL_NEAREST;
  if (d.mipFilter == SamplerMipFilterNearest) min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (d.mipFilter == SamplerMipFilterLinear) min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  glSamplerParameteri(s->name, GL_TEXTURE_MIN_FILTER, (GLint)min);
  glSamplerParameteri(s->name, GL_TEXTURE_MAG_FILTER, d.magFilter == SamplerMinMagFilterLinear ? GL_LINEAR : GL_NEAREST);
  return SamplerState(s);
}

DepthStencilState GLDevice::newDepthStencilStateWithDescriptor(const DepthStencilDescriptor& d) {
  auto s = Make<DepthStencilObject>();
  s->descriptor = d;
  return DepthStencilState(s);
}

RenderPipelineState GLDevice::newRenderPipelineStateWithDescriptor(const RenderPipelineDescriptor& d, Error* error) {
  std::string why;
  std::shared_ptr<GLProgram> program;
  const FunctionObject* v = d.vertexFunction.get();
  const FunctionObject* f = d.fragmentFunction.get();
  const auto known = [](UInteger format, bool depth) {
    return format == PixelFormatInvalid ||
           (depth ? format == PixelFormatDepth32Float_Stencil8
                  : format == PixelFormatRGBA8Unorm || format == PixelFormatBGRA8Unorm);
  };
  if (!v || !v->vertex) why = "no vertex function";
  else if (!f || f->vertex) why = "no fragment function";
  else if (v->library != f->library) why = "the vertex and fragment functions come from different libraries";
  else if (!known(d.colour[0].pixelFormat, false) || !known(d.depthAttachmentPixelFormat, true) ||
           !known(d.stencilAttachmentPixelFormat, true))
    why = "attachment pixel format not supported";
  else program = static_cast<GLLibrary*>(v->library.get())->Program(v->name, f->name, &why);
  if (!program) {
    if (error) error->description = why;
    return RenderPipelineState();
  }
  auto p = Make<GLPipeline>();
  p->descriptor = d;
  p->program = program;
  return RenderPipelineState(p);
}

Library GLDevice::newLibraryWithSource(const std::string& source, const CompileOptions&, Error* error) {
  auto l = Make<GLLibrary>();
  Error reason;
  if (!TranslateLibrary(source, &l->glsl, &reason)) {
    if (error) *error = reason;
    return Library();
  }
  // Every pass (RenderPassVSn with RenderPassPSn) links now, so that a text GL
  // refuses fails here, as a compile error.
  for (const GlslFunction& v : l->glsl.functions) {
    if (v.stage != GlslStageVertex || v.name.compare(0, 12, "RenderPassVS") != 0) continue;
    const std::string fragment = "RenderPassPS" + v.name.substr(12);
    if (!l->glsl.find(fragment)) continue;
    std::string why;
    if (!l->Program(v.name, fragment, &why)) {
      if (error) error->description = why;
      return Library();
    }
  }
  return Library(l);
}

Drawable GLDevice::newDrawable(LayerObject* layer, const Texture& texture) {
  auto d = Make<GLDrawable>();
  d->layer = layer;
  d->texture = texture;
  return Drawable(d);
}

// ---- The context's state ----

void GLDevice::Reset() {
  if (state.valid) return;
  GLState fresh;
  fresh.valid = true;
  state = fresh;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glUseProgram(0);
  glBindVertexArray(vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  glViewport(0, 0, 0, 0);
  glDepthRange(0, 1);
  glDisable(GL_SCISSOR_TEST);
  glScissor(0, 0, 0, 0);
  glDisable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_POLYGON_OFFSET_LINE);
  glPolygonOffset(0, 0);
  glDisable(GL_DEPTH_CLAMP);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 0, ~0u);
  glStencilMask(~0u);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glDisable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_ONE, GL_ZERO);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_FRAMEBUFFER_SRGB);
  glActiveTexture(GL_TEXTURE0);
  for (GLuint u = 0; u < unitCount; ++u) {
    glActiveTexture(GL_TEXTURE0 + u);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindSampler(u, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  for (GLuint k = 0; k < 16; ++k) glDisableVertexAttribArray(k);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  for (GLenum e : {GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS, GL_PACK_ROW_LENGTH,
                   GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS})
    glPixelStorei(e, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  for (GLuint b = 0; b < 64; ++b) {  // uniform buffers are filled and bound again at the next upload
    blockVersions[b] = 0;
    blockSizes[b] = 0;
  }
  for (unsigned long& v : inlineVersions) v = 0;
  attachedNames[0] = attachedNames[1] = attachedNames[2] = 0;
}

void GLDevice::BindDrawFramebuffer(GLuint name) {
  Reset();
  if (state.drawFramebuffer == name) return;
  state.drawFramebuffer = name;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, name);
}
void GLDevice::UseProgram(GLuint name) {
  Reset();
  if (state.program == name) return;
  state.program = name;
  glUseProgram(name);
}
void GLDevice::BindArrayBuffer(GLuint name) {
  Reset();
  if (state.arrayBuffer == name) return;
  state.arrayBuffer = name;
  glBindBuffer(GL_ARRAY_BUFFER, name);
}
void GLDevice::BindElementBuffer(GLuint name) {
  Reset();
  if (state.elementBuffer == name) return;
  state.elementBuffer = name;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
}
void GLDevice::BindUniformBuffer(GLuint name) {
  Reset();
  if (state.uniformBuffer == name) return;
  state.uniformBuffer = name;
  glBindBuffer(GL_UNIFORM_BUFFER, name);
}
void GLDevice::BindTexture(GLuint unit, GLuint name) {
  Reset();
  if (unit >= unitCount || state.units[unit] == name) return;
  if (state.activeUnit != unit) {
    state.activeUnit = unit;
    glActiveTexture(GL_TEXTURE0 + unit);
  }
  state.units[unit] = name;
  glBindTexture(GL_TEXTURE_2D, name);
}
void GLDevice::EditTexture(GLuint name) {
  Reset();
  GLuint unit = state.activeUnit;
  if (unit >= unitCount || (state.units[unit] != name && state.units[0] == name)) unit = 0;
  if (state.activeUnit != unit) {
    state.activeUnit = unit;
    glActiveTexture(GL_TEXTURE0 + unit);
  }
  if (state.units[unit] == name) return;
  state.units[unit] = name;
  glBindTexture(GL_TEXTURE_2D, name);
}
void GLDevice::BindSampler(GLuint unit, GLuint name) {
  Reset();
  if (unit >= unitCount || state.unitSamplers[unit] == name) return;
  state.unitSamplers[unit] = name;
  glBindSampler(unit, name);
}
void GLDevice::Enable(GLenum cap, bool* cached, bool on) {
  Reset();
  if (*cached == on) return;
  *cached = on;
  if (on) glEnable(cap);
  else glDisable(cap);
}
void GLDevice::ColorMask(bool r, bool g, bool b, bool a) {
  Reset();
  bool* m = state.colorMask;
  if (m[0] == r && m[1] == g && m[2] == b && m[3] == a) return;
  m[0] = r, m[1] = g, m[2] = b, m[3] = a;
  glColorMask(r, g, b, a);
}
void GLDevice::DepthMask(bool on) {
  Reset();
  if (state.depthMask == on) return;
  state.depthMask = on;
  glDepthMask(on ? GL_TRUE : GL_FALSE);
}
void GLDevice::StencilWriteMask(GLuint mask) {
  Reset();
  if (state.stencilWrite[0] == mask && state.stencilWrite[1] == mask) return;
  state.stencilWrite[0] = state.stencilWrite[1] = mask;
  glStencilMask(mask);
}
void GLDevice::Scissor(bool on, GLint x, GLint y, GLint w, GLint h) {
  Enable(GL_SCISSOR_TEST, &state.scissorTest, on);
  if (!on) return;
  GLint* s = state.scissor;
  if (s[0] == x && s[1] == y && s[2] == w && s[3] == h) return;
  s[0] = x, s[1] = y, s[2] = w, s[3] = h;
  glScissor(x, y, w, h);
}

void GLDevice::AttachDrawTargets(const Texture& colour, const Texture& depth, const Texture& stencil) {
  BindDrawFramebuffer(drawFbo);
  const Texture* wanted[3] = {&colour, &depth, &stencil};
  const GLenum points[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
  for (int k = 0; k < 3; ++k) {
    TextureObject* t = wanted[k]->get();
    const GLuint name = t ? static_cast<GLTexture*>(t)->Stored() : 0;
    if (attachedNames[k] == name) continue;
    attachedNames[k] = name;
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, points[k], GL_TEXTURE_2D, name, 0);
    if (k == 0) glDrawBuffer(name ? GL_COLOR_ATTACHMENT0 : GL_NONE);
  }
}

bool GLDevice::AttachRead(GLTexture* t, UInteger level) {
  Reset();
  t->Stored();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
  if (t->depthStencil()) {
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, t->name, (GLint)level);
    glReadBuffer(GL_NONE);
  } else {
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->name, (GLint)level);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
  }
  return glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace gl

Device NewOpenGLDevice() {
  if (std::shared_ptr<gl::GLDevice> d = gl::shared.lock()) return Device(d);
  const char* version = (const char*)glGetString(GL_VERSION);
  int major = 0, minor = 0;
  if (!version || sscanf(version, "%d.%d", &major, &minor) != 2 || major * 10 + minor < 33) return Device();
  auto d = gl::Make<gl::GLDevice>();
  gl::current = d.get();
  gl::shared = d;
  GLint units = 0;
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
  d->unitCount = (GLuint)std::min(std::max(units, 0), 64);
  glGenVertexArrays(1, &d->vertexArray);
  glGenFramebuffers(1, &d->drawFbo);
  glGenFramebuffers(1, &d->readFbo);
  glGenBuffers(64, d->blockBuffers);
  glGenBuffers((GLsizei)MaxBufferBindings, d->inlineArrays);
  d->Reset();
  return Device(d);
}

}  // namespace duzod
