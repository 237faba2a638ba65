// The OpenGL device's command buffers and encoders: a render pass is the draw
// framebuffer with the pass's attachments (Clear load actions are one glClear with
// the scissor off and every write mask on); a draw puts the encoder's state into
// the context through the device's cache; inline bytes feed std140 uniform
// buffers and the default-block uniforms of vertex constants; blits read back
// and make mipmaps; commit flushes, waiting finishes.
#include <math.h>    // Required for: lround
#include <string.h>  // Required for: memcpy

#include <algorithm>

#include "platform/duzodkit/gl_device.h"

namespace duzod {
namespace gl {

namespace {

unsigned long versions = 0;  // inline bytes, numbered as they are set

GLenum Primitive(UInteger type) {
  switch (type) {
    case PrimitiveTypePoint: return GL_POINTS;
    case PrimitiveTypeLine: return GL_LINES;
    case PrimitiveTypeLineStrip: return GL_LINE_STRIP;
    case PrimitiveTypeTriangleStrip: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLES;
  }
}

float Unit(double v) { return v != v ? 0.0f : v < 0 ? 0.0f : v > 1 ? 1.0f : (float)v; }

void SetBytes(GLBinding* b, const void* bytes, UInteger length) {
  const unsigned char* p = (const unsigned char*)bytes;
  b->buffer.reset();
  b->offset = 0;
  b->bytes.assign(p, p + length);
  b->inlineBytes = true;
  b->version = ++versions;
}

// The bytes a binding gives from its offset on (inline or its buffer's).
const unsigned char* BoundBytes(const GLBinding& source, size_t* length) {
  *length = 0;
  if (source.inlineBytes) {
    *length = source.bytes.size();
    return source.bytes.data();
  }
  if (!source.buffer) return nullptr;
  GLBuffer* buffer = static_cast<GLBuffer*>(source.buffer.get());
  *length = buffer->size - source.offset;
  return (const unsigned char*)buffer->contents() + source.offset;
}

}  // namespace

// ---- Render encoder ----

void GLRenderEncoder::setRenderPipelineState(const RenderPipelineState& s) {
  if (!ended && s) pipeline = s;
}
void GLRenderEncoder::setDepthStencilState(const DepthStencilState& s) {
  if (!ended && s) depthStencil = s.get()->descriptor;
}
void GLRenderEncoder::setStencilReferenceValue(unsigned v) {
  if (!ended) stencilReference = v;
}
void GLRenderEncoder::setAlphaTest(bool on, float reference) {
  if (ended) return;
  alphaTest[0] = on ? 1.0f : 0.0f;
  alphaTest[1] = reference;
}
void GLRenderEncoder::setDepthBias(float b, float s, float c) {
  if (ended) return;
  bias[0] = b, bias[1] = s, bias[2] = c;
}
void GLRenderEncoder::setTriangleFillMode(UInteger m) {
  if (!ended) fill = m;
}
void GLRenderEncoder::setFrontFacingWinding(UInteger w) {
  if (!ended) winding = w;
}
void GLRenderEncoder::setCullMode(UInteger m) {
  if (!ended) cull = m;
}
void GLRenderEncoder::setDepthClipMode(UInteger m) {
  if (!ended) clip = m;
}
void GLRenderEncoder::setViewport(Viewport v) {
  if (!ended) viewport = v;
}
void GLRenderEncoder::setScissorRect(ScissorRect r) {
  if (ended) return;
  // Kept inside the pass's attachments, as a GPU API demands.
  const UInteger x = std::min(r.x, targetWidth), y = std::min(r.y, targetHeight);
  scissor = ScissorRect{x, y, std::min(r.width, targetWidth - x), std::min(r.height, targetHeight - y)};
}
void GLRenderEncoder::setVertexBuffer(const Buffer& b, UInteger offset, UInteger index) {
  if (ended || index >= MaxBufferBindings || (b && offset > b.length())) return;
  GLBinding& binding = vertexBuffers[index];
  binding.buffer = b.shared();
  binding.offset = offset;
  binding.bytes.clear();
  binding.inlineBytes = false;
  binding.version = ++versions;
}
void GLRenderEncoder::setVertexBytes(const void* bytes, UInteger length, UInteger index) {
  if (!ended && index < MaxBufferBindings && bytes && length) SetBytes(&vertexBuffers[index], bytes, length);
}
void GLRenderEncoder::setFragmentBytes(const void* bytes, UInteger length, UInteger index) {
  if (!ended && index < MaxBufferBindings && bytes && length) SetBytes(&fragmentBuffers[index], bytes, length);
}
void GLRenderEncoder::setFragmentTexture(const Texture& t, UInteger index) {
  if (!ended && index < MaxTextureBindings) fragmentTextures[index] = t;
}
void GLRenderEncoder::setVertexTexture(const Texture& t, UInteger index) {
  if (!ended && index < MaxTextureBindings) vertexTextures[index] = t;
}
void GLRenderEncoder::setFragmentSamplerState(const SamplerState& s, UInteger index) {
  if (!ended && index < MaxSamplerBindings) samplers[index] = s;
}

bool GLRenderEncoder::Prepare() {
  if (ended || !pipeline || !Live()) return false;
  GLDevice& d = Dev();
  GLState& st = d.state;
  const GLPipeline* p = static_cast<const GLPipeline*>(pipeline.get());
  GLProgram& program = *p->program;
  d.AttachDrawTargets(pass.colour[0].texture, pass.depthAttachment.texture, pass.stencilAttachment.texture);

  // Viewport and scissor as given: attachments keep their rows top first.
  const GLint vp[4] = {(GLint)lround(viewport.originX), (GLint)lround(viewport.originY),
                       (GLint)lround(viewport.width), (GLint)lround(viewport.height)};
  if (memcmp(vp, st.viewport, sizeof vp) != 0) {
    memcpy(st.viewport, vp, sizeof vp);
    glViewport(vp[0], vp[1], vp[2] > 0 ? vp[2] : 0, vp[3] > 0 ? vp[3] : 0);
  }
  if (st.depthRange[0] != viewport.znear || st.depthRange[1] != viewport.zfar) {
    st.depthRange[0] = viewport.znear, st.depthRange[1] = viewport.zfar;
    glDepthRange(viewport.znear, viewport.zfar);
  }
  d.Scissor(true, (GLint)scissor.x, (GLint)scissor.y, (GLint)scissor.width, (GLint)scissor.height);

  // Facing: y is flipped on the way to GL, so a clockwise front face is GL's CCW.
  d.Enable(GL_CULL_FACE, &st.cullFace, cull != CullModeNone);
  const GLenum face = cull == CullModeFront ? GL_FRONT : GL_BACK;
  if (cull != CullModeNone && st.cullMode != face) glCullFace(st.cullMode = face);
  const GLenum front = winding == WindingClockwise ? GL_CCW : GL_CW;
  if (st.frontFace != front) glFrontFace(st.frontFace = front);
  const GLenum mode = fill == TriangleFillModeLines ? GL_LINE : GL_FILL;
  if (st.polygonMode != mode) glPolygonMode(GL_FRONT_AND_BACK, st.polygonMode = mode);
  const bool offset = bias[0] != 0 || bias[1] != 0;
  if (st.polygonOffset != offset) {
    st.polygonOffset = offset;
    if (offset) glEnable(GL_POLYGON_OFFSET_FILL), glEnable(GL_POLYGON_OFFSET_LINE);
    else glDisable(GL_POLYGON_OFFSET_FILL), glDisable(GL_POLYGON_OFFSET_LINE);
  }
  if (offset && (st.offset[0] != bias[1] || st.offset[1] != bias[0])) {
    st.offset[0] = bias[1], st.offset[1] = bias[0];
    glPolygonOffset(bias[1], bias[0]);
  }
  d.Enable(GL_DEPTH_CLAMP, &st.depthClamp, clip == DepthClipModeClamp);

  // Depth and stencil.
  const bool hasDepth = (bool)pass.depthAttachment.texture, hasStencil = (bool)pass.stencilAttachment.texture;
  d.Enable(GL_DEPTH_TEST, &st.depthTest, hasDepth);
  if (hasDepth) {
    const GLenum f = CompareFunction(depthStencil.depthCompareFunction);
    if (st.depthFunc != f) glDepthFunc(st.depthFunc = f);
    d.DepthMask(depthStencil.depthWriteEnabled);
  }
  d.Enable(GL_STENCIL_TEST, &st.stencilTest, hasStencil);
  if (hasStencil) {
    const StencilDescriptor* faces[2] = {&depthStencil.front, &depthStencil.back};
    const GLenum names[2] = {GL_FRONT, GL_BACK};
    for (int k = 0; k < 2; ++k) {
      const StencilDescriptor& s = *faces[k];
      const GLenum f = CompareFunction(s.stencilCompareFunction);
      if (st.stencilFunc[k] != f || st.stencilRef[k] != (GLint)stencilReference || st.stencilRead[k] != s.readMask) {
        st.stencilFunc[k] = f, st.stencilRef[k] = (GLint)stencilReference, st.stencilRead[k] = s.readMask;
        glStencilFuncSeparate(names[k], f, (GLint)stencilReference, s.readMask);
      }
      const GLenum ops[3] = {StencilOperation(s.stencilFailureOperation), StencilOperation(s.depthFailureOperation),
                             StencilOperation(s.depthStencilPassOperation)};
      if (memcmp(ops, st.stencilOps[k], sizeof ops) != 0) {
        memcpy(st.stencilOps[k], ops, sizeof ops);
        glStencilOpSeparate(names[k], ops[0], ops[1], ops[2]);
      }
      if (st.stencilWrite[k] != s.writeMask) {
        st.stencilWrite[k] = s.writeMask;
        glStencilMaskSeparate(names[k], s.writeMask);
      }
    }
  }

  // Blending and the colour mask of the pipeline.
  const RenderPipelineColorAttachmentDescriptor& c = p->descriptor.colour[0];
  d.Enable(GL_BLEND, &st.blend, c.blendingEnabled);
  if (c.blendingEnabled) {
    const GLenum eq[2] = {BlendOperationGL(c.rgbBlendOperation), BlendOperationGL(c.alphaBlendOperation)};
    if (eq[0] != st.blendEquation[0] || eq[1] != st.blendEquation[1]) {
      st.blendEquation[0] = eq[0], st.blendEquation[1] = eq[1];
      glBlendEquationSeparate(eq[0], eq[1]);
    }
    const GLenum fn[4] = {BlendFactorGL(c.sourceRGBBlendFactor), BlendFactorGL(c.destinationRGBBlendFactor),
                          BlendFactorGL(c.sourceAlphaBlendFactor), BlendFactorGL(c.destinationAlphaBlendFactor)};
    if (memcmp(fn, st.blendFunc, sizeof fn) != 0) {
      memcpy(st.blendFunc, fn, sizeof fn);
      glBlendFuncSeparate(fn[0], fn[1], fn[2], fn[3]);
    }
  }
  const UInteger m = c.writeMask_;
  d.ColorMask(m & ColorWriteMaskRed, m & ColorWriteMaskGreen, m & ColorWriteMaskBlue, m & ColorWriteMaskAlpha);

  d.UseProgram(program.name);
  for (const auto& u : program.units) glUniform1i(u.first, u.second);
  program.units.clear();
  if (program.alphaTest >= 0 && memcmp(program.alphaTestSet, alphaTest, sizeof alphaTest) != 0) {
    memcpy(program.alphaTestSet, alphaTest, sizeof alphaTest);
    glUniform2f(program.alphaTest, alphaTest[0], alphaTest[1]);
  }

  // Default-block constants: the members whose bytes differ from what the program
  // holds (bytes past those given read as zeros); all of them after an invalidation.
  for (GLDefaultBlock& b : program.defaults) {
    const GLBinding& source = vertexBuffers[b.index];
    const bool known = b.epoch == d.uniformEpoch;
    if (known && b.version == source.version) continue;
    b.version = source.version;
    b.epoch = d.uniformEpoch;
    size_t length = 0;
    const unsigned char* bytes = BoundBytes(source, &length);
    for (const GLDefaultMember& m : b.members) {
      unsigned char* held = b.held.data() + m.offset;
      const size_t given = m.offset >= length ? 0 : std::min((size_t)m.size, length - m.offset);
      bool same = known && (!given || memcmp(held, bytes + m.offset, given) == 0);
      for (size_t k = given; same && k < m.size; ++k) same = held[k] == 0;
      if (same) continue;
      if (given) memcpy(held, bytes + m.offset, given);
      memset(held + given, 0, m.size - given);
      if (m.matrix) glUniformMatrix4fv(m.location, m.count, GL_FALSE, (const GLfloat*)held);
      else glUniform4fv(m.location, m.count, (const GLfloat*)held);
    }
  }

  // Uniform blocks from the bytes of their buffer index, padded to the block's size
  // with zeros; bytes equal to those the binding point's buffer holds are not sent.
  for (const GLBlock& b : program.blocks) {
    const GLBinding& source = (b.vertex ? vertexBuffers : fragmentBuffers)[b.index];
    if (d.blockVersions[b.binding] == source.version && d.blockSizes[b.binding] >= b.size) continue;
    size_t length = 0;
    const unsigned char* bytes = BoundBytes(source, &length);
    const GLint size = std::max((GLint)length, std::max(b.size, (GLint)16));
    std::vector<unsigned char>& held = d.blockBytes[b.binding];
    const GLuint name = d.blockBuffers[b.binding];
    const bool same = d.blockSizes[b.binding] == size && held.size() == (size_t)size &&
                      (!length || memcmp(held.data(), bytes, length) == 0) &&
                      std::all_of(held.begin() + (ptrdiff_t)length, held.end(), [](unsigned char c) { return c == 0; });
    if (!same) {
      held.assign((size_t)size, 0);
      if (length) memcpy(held.data(), bytes, length);
      d.BindUniformBuffer(name);
      glBufferData(GL_UNIFORM_BUFFER, size, held.data(), GL_STREAM_DRAW);
      glBindBufferBase(GL_UNIFORM_BUFFER, b.binding, name);  // the generic binding too
    }
    d.blockVersions[b.binding] = source.version;
    d.blockSizes[b.binding] = size;
  }

  // Textures, each with sampler 0 (the translated text samples level 0 itself
  // where it reads through sampler 1).
  const GLuint sampler = samplers[0] ? static_cast<GLSampler*>(samplers[0].get())->name : 0;
  for (const auto& t : program.textures) {
    const Texture& texture = (t.first ? vertexTextures : fragmentTextures)[t.second];
    const GLuint unit = TextureUnit(t.first, t.second);
    d.BindTexture(unit, texture ? static_cast<GLTexture*>(texture.get())->Stored() : 0);
    d.BindSampler(unit, sampler);
  }

  // Vertex attributes from the bound buffers.
  bool used[16] = {};
  for (const GLAttribute& a : program.attributes) {
    if (a.location >= 16) continue;
    const UInteger index = a.buffer < MaxBufferBindings ? a.buffer : 0;
    const GLBinding& source = vertexBuffers[index];
    GLuint name = 0;
    size_t base = 0;
    if (source.inlineBytes) {
      // One upload for every attribute of the index; the attributes keep pointing
      // into the buffer object whatever storage it has.
      name = d.inlineArrays[index];
      if (d.inlineVersions[index] != source.version) {
        d.BindArrayBuffer(name);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)source.bytes.size(), source.bytes.data(), GL_STREAM_DRAW);
        d.inlineVersions[index] = source.version;
      }
    } else if (source.buffer) {
      name = static_cast<GLBuffer*>(source.buffer.get())->Name();
      base = source.offset;
    }
    GLState::Attribute& cached = st.attributes[a.location];
    if (!name) continue;  // reads the attribute's constant value
    used[a.location] = true;
    const size_t at = base + a.offset;
    if (cached.enabled && cached.buffer == name && cached.offset == at && cached.stride == (GLsizei)a.stride &&
        cached.components == a.components && cached.type == a.type)
      continue;
    d.BindArrayBuffer(name);
    if (a.type == GL_FLOAT)
      glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, (GLsizei)a.stride, (const void*)at);
    else
      glVertexAttribIPointer(a.location, a.components, a.type, (GLsizei)a.stride, (const void*)at);
    if (!cached.enabled) glEnableVertexAttribArray(a.location);
    cached = GLState::Attribute{true, name, at, (GLsizei)a.stride, a.components, a.type};
  }
  for (GLuint k = 0; k < 16; ++k)
    if (!used[k] && st.attributes[k].enabled) {
      st.attributes[k].enabled = false;
      glDisableVertexAttribArray(k);
    }
  return true;
}

void GLRenderEncoder::drawIndexedPrimitives(UInteger type, UInteger count, UInteger indexType, const Buffer& indices,
                                            UInteger offset) {
  const UInteger size = indexType == IndexTypeUInt32 ? 4 : 2;
  if (!indices || !count || offset % size != 0 || offset > indices.length() ||
      count > (indices.length() - offset) / size)
    return;
  if (!Prepare()) return;
  Dev().BindElementBuffer(static_cast<GLBuffer*>(indices.get())->Name());
  glDrawElements(Primitive(type), (GLsizei)count, size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                 (const void*)offset);
}

void GLRenderEncoder::drawPrimitives(UInteger type, UInteger start, UInteger count) {
  if (!count || !Prepare()) return;
  glDrawArrays(Primitive(type), (GLint)start, (GLsizei)count);
}

void GLRenderEncoder::endEncoding() {
  if (ended) return;
  ended = true;
}

// ---- Blit encoder ----

void GLBlitEncoder::generateMipmapsForTexture(const Texture& t) {
  if (ended || !t || !Live()) return;
  GLTexture* texture = static_cast<GLTexture*>(t.get());
  if (texture->descriptor.mipmapLevelCount < 2 || texture->depthStencil()) return;
  Dev().EditTexture(texture->Stored());
  glGenerateMipmap(GL_TEXTURE_2D);
}

void GLBlitEncoder::copyFromTexture(const Texture& src, UInteger slice, UInteger level, Origin o, Size z,
                                    const Buffer& dst, UInteger offset, UInteger bytesPerRow, UInteger,
                                    UInteger options) {
  if (ended || !src || !dst || slice != 0 || !z.width || !z.height) return;
  GLTexture* t = static_cast<GLTexture*>(src.get());
  const Region r{o, z};
  if (!t->Inside(r, level)) return;
  const UInteger row = z.width * (t->depthStencil() ? 8 : 4);
  GLBuffer* b = static_cast<GLBuffer*>(dst.get());
  if (bytesPerRow < row || offset > b->size || (z.height - 1) * bytesPerRow + row > b->size - offset) return;
  t->Read((unsigned char*)b->contents() + offset, bytesPerRow, r, level, (options & BlitOptionRGBAOrder) != 0);
}

void GLBlitEncoder::endEncoding() { ended = true; }

// ---- Command buffer ----

RenderCommandEncoder GLCommandBuffer::renderCommandEncoderWithDescriptor(const RenderPassDescriptor& pass) {
  const Texture& c = pass.colour[0].texture;
  const Texture& dt = pass.depthAttachment.texture;
  const Texture& st = pass.stencilAttachment.texture;
  if (committed || (!c && !dt && !st) || !Live()) return RenderCommandEncoder();
  GLDevice& d = Dev();
  d.AttachDrawTargets(c, dt, st);
  if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return RenderCommandEncoder();

  // A clear ignores the scissor and the write masks, which glClear obeys.
  GLbitfield clear = 0;
  if (c && pass.colour[0].loadAction == LoadActionClear) {
    const ClearColor& k = pass.colour[0].clearColor;
    glClearColor(Unit(k.red), Unit(k.green), Unit(k.blue), Unit(k.alpha));
    d.ColorMask(true, true, true, true);
    clear |= GL_COLOR_BUFFER_BIT;
  }
  if (dt && pass.depthAttachment.loadAction == LoadActionClear) {
    glClearDepth(pass.depthAttachment.clearDepth);
    d.DepthMask(true);
    clear |= GL_DEPTH_BUFFER_BIT;
  }
  if (st && pass.stencilAttachment.loadAction == LoadActionClear) {
    glClearStencil((GLint)pass.stencilAttachment.clearStencil);
    d.StencilWriteMask(~0u);
    clear |= GL_STENCIL_BUFFER_BIT;
  }
  if (clear) {
    d.Scissor(false, 0, 0, 0, 0);
    glClear(clear);
  }

  auto e = Make<GLRenderEncoder>();
  e->owner = this;
  e->pass = pass;
  const Texture& t = c ? c : dt ? dt : st;
  e->targetWidth = t.width();
  e->targetHeight = t.height();
  e->viewport = Viewport{0, 0, (double)t.width(), (double)t.height(), 0, 1};
  e->scissor = ScissorRect{0, 0, t.width(), t.height()};
  return RenderCommandEncoder(e);
}

BlitCommandEncoder GLCommandBuffer::blitCommandEncoder() {
  if (committed) return BlitCommandEncoder();
  auto e = Make<GLBlitEncoder>();
  e->owner = this;
  return BlitCommandEncoder(e);
}

void GLCommandBuffer::presentDrawable(const Drawable& d) {
  if (!committed && d) presents.push_back(d);
}

void GLCommandBuffer::commit() {
  if (committed) return;
  committed = true;
  glFlush();
  for (const Drawable& d : presents) d.get()->present(0.0);
  presents.clear();
}

void GLCommandBuffer::waitUntilCompleted() {
  if (committed) glFinish();
}

}  // namespace gl
}  // namespace duzod
