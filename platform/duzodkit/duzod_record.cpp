// The recording device: logs every call, keeps the bytes of buffers and textures,
// writes clear values, copies in blits and read-backs, averages mipmaps, records
// draws instead of rasterising them, and counts what a GPU API would refuse.
#include <math.h>    // Required for: lround
#include <string.h>  // Required for: memcpy, memset, strcmp

#include <algorithm>
#include <initializer_list>

#include "platform/duzodkit/duzod_impl.h"
#include "platform/duzodkit/duzod_record.h"

namespace duzod {
namespace record {
namespace {

struct Recorder {
  std::vector<Call> calls;
  std::vector<DrawRecord> draws;
  std::vector<std::string> messages;
  unsigned long serial = 0;
  bool logging = true;
  unsigned long issued = 0;
  // Storage of released buffers, reused by new ones: fresh pages cost more than
  // the copy into them.
  std::vector<std::vector<unsigned char>> spare;
};
// Never destroyed: objects released at exit still log their release.
Recorder& rec = *new Recorder();

}  // namespace

const std::vector<Call>& Calls() { return rec.calls; }
int CountCalls(const char* name) {
  int n = 0;
  for (const Call& c : rec.calls) n += c.name == name;
  return n;
}
int CallIndex(const char* name, int n) {
  for (size_t i = 0; i < rec.calls.size(); ++i)
    if (rec.calls[i].name == name && n-- == 0) return (int)i;
  return -1;
}
const Call* FindCall(const char* name, int n) {
  const int i = CallIndex(name, n);
  return i < 0 ? nullptr : &rec.calls[(size_t)i];
}
const std::vector<DrawRecord>& Draws() { return rec.draws; }
int Failures() { return (int)rec.messages.size(); }
const std::vector<std::string>& Messages() { return rec.messages; }
void SetLogging(bool on) { rec.logging = on; }
bool Logging() { return rec.logging; }
unsigned long DrawsIssued() { return rec.issued; }
void ClearLog() {
  rec.calls.clear();
  rec.draws.clear();
  rec.messages.clear();
}
std::string Describe(const Call& call) {
  std::string s = call.name + "#" + std::to_string(call.object) + "(";
  for (size_t i = 0; i < call.args.size(); ++i) {
    char number[32];
    snprintf(number, sizeof number, "%g", call.args[i]);
    s += (i ? ", " : "") + std::string(number);
  }
  return s + ")";
}

namespace {

using namespace impl;

void Log(const char* name, unsigned long object, std::initializer_list<double> args = {}) {
  if (rec.logging) rec.calls.push_back(Call{name, object, std::vector<double>(args)});
}

void Fail(const std::string& message) { rec.messages.push_back(message); }

unsigned long NextSerial() { return ++rec.serial; }

template <class T, class... A>
std::shared_ptr<T> Make(A&&... a) {
  auto p = std::make_shared<T>(std::forward<A>(a)...);
  p->serial = NextSerial();
  return p;
}

UInteger BytesPerPixel(UInteger format) { return format == PixelFormatDepth32Float_Stencil8 ? 8 : 4; }

// ---- Buffers and textures ----

constexpr size_t kSpareBuffers = 4;
constexpr size_t kSpareMinimum = 64 * 1024;

// Storage for n bytes: the smallest spare that holds them, else new.
std::vector<unsigned char> Storage(size_t n) {
  size_t best = rec.spare.size();
  for (size_t k = 0; k < rec.spare.size(); ++k)
    if (rec.spare[k].capacity() >= n && (best == rec.spare.size() || rec.spare[k].capacity() < rec.spare[best].capacity()))
      best = k;
  if (best == rec.spare.size()) return std::vector<unsigned char>();
  std::vector<unsigned char> v = std::move(rec.spare[best]);
  rec.spare.erase(rec.spare.begin() + (long)best);
  return v;
}

// A buffer's bytes start this far into their block, so that they never lie a
// whole number of pages away from a caller's block of the same size: copies
// between two such blocks run several times slower (4 KiB aliasing).
constexpr size_t kLead = 2048 + 64;

struct RecBuffer : BufferObject {
  std::vector<unsigned char> block;  // kLead bytes, then the contents
  size_t size = 0;
  unsigned char* data() { return block.data() + kLead; }
  ~RecBuffer() override {
    Log("releaseBuffer", serial);
    if (block.capacity() < kSpareMinimum) return;
    rec.spare.push_back(std::move(block));
    if (rec.spare.size() > kSpareBuffers) {  // the smallest goes
      auto smallest = std::min_element(rec.spare.begin(), rec.spare.end(),
                                       [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
                                         return a.capacity() < b.capacity();
                                       });
      rec.spare.erase(smallest);
    }
  }
  void* contents() override {
    Log("contents", serial);
    return data();
  }
  UInteger length() override { return size; }
};

struct RecTexture : TextureObject {
  // The bytes of each level, zeros until first written: made on demand, so that
  // large render targets that are never drawn into cost nothing.
  std::vector<std::vector<unsigned char>> levels;
  ~RecTexture() override { Log("releaseTexture", serial); }
  std::vector<unsigned char>& Level(size_t level) {
    std::vector<unsigned char>& l = levels[level];
    if (l.empty()) l.assign(LevelWidth(level) * LevelHeight(level) * BytesPerPixel(descriptor.pixelFormat), 0);
    return l;
  }

  UInteger LevelWidth(UInteger level) const {
    const UInteger w = descriptor.width >> level;
    return w ? w : 1;
  }
  UInteger LevelHeight(UInteger level) const {
    const UInteger h = descriptor.height >> level;
    return h ? h : 1;
  }
  // Whether the region lies inside the level; counts a failure when it does not.
  bool Inside(const char* call, Region r, UInteger level) {
    if (level >= levels.size() || r.origin.z != 0 || r.size.depth > 1 || r.origin.x > LevelWidth(level) ||
        r.size.width > LevelWidth(level) - r.origin.x || r.origin.y > LevelHeight(level) ||
        r.size.height > LevelHeight(level) - r.origin.y) {
      Fail(std::string(call) + ": region outside texture #" + std::to_string(serial));
      return false;
    }
    return true;
  }
  void replaceRegion(Region r, UInteger level, UInteger slice, const void* bytes, UInteger bytesPerRow,
                     UInteger) override {
    Log("replaceRegion", serial,
        {(double)r.origin.x, (double)r.origin.y, (double)r.size.width, (double)r.size.height, (double)level,
         (double)bytesPerRow});
    if (!Inside("replaceRegion", r, level)) return;
    const UInteger bpp = BytesPerPixel(descriptor.pixelFormat), row = r.size.width * bpp;
    if (slice != 0 || !bytes || bytesPerRow < row) return Fail("replaceRegion: bad source bytes or row length");
    std::vector<unsigned char>& dst = Level(level);
    for (UInteger y = 0; y < r.size.height; ++y)
      memcpy(&dst[((r.origin.y + y) * LevelWidth(level) + r.origin.x) * bpp],
             (const unsigned char*)bytes + y * bytesPerRow, row);
  }
  void getBytes(void* bytes, UInteger bytesPerRow, Region r, UInteger level) override {
    Log("getBytes", serial,
        {(double)r.origin.x, (double)r.origin.y, (double)r.size.width, (double)r.size.height, (double)level,
         (double)bytesPerRow});
    if (!Inside("getBytes", r, level)) return;
    const UInteger bpp = BytesPerPixel(descriptor.pixelFormat), row = r.size.width * bpp;
    if (!bytes || bytesPerRow < row) return Fail("getBytes: bad destination or row length");
    const std::vector<unsigned char>& src = levels[level];
    for (UInteger y = 0; y < r.size.height; ++y) {
      if (src.empty()) {
        memset((unsigned char*)bytes + y * bytesPerRow, 0, row);
        continue;
      }
      memcpy((unsigned char*)bytes + y * bytesPerRow, &src[((r.origin.y + y) * LevelWidth(level) + r.origin.x) * bpp],
             row);
    }
  }
  // Writes n bytes at the offset of every pixel of level 0.
  void Fill(const unsigned char* bytes, UInteger offset, UInteger n) {
    std::vector<unsigned char>& dst = Level(0);
    const UInteger bpp = BytesPerPixel(descriptor.pixelFormat);
    for (size_t k = 0; k + bpp <= dst.size(); k += bpp) memcpy(&dst[k + offset], bytes, n);
  }
  // Level n + 1 from level n: the mean of each 2 x 2 block (edges repeat).
  void Mipmaps() {
    if (BytesPerPixel(descriptor.pixelFormat) != 4) return;
    for (size_t level = 1; level < levels.size(); ++level) {
      const UInteger sw = LevelWidth(level - 1), sh = LevelHeight(level - 1);
      const UInteger w = LevelWidth(level), h = LevelHeight(level);
      const std::vector<unsigned char>& src = Level(level - 1);
      std::vector<unsigned char>& dst = Level(level);
      for (UInteger y = 0; y < h; ++y)
        for (UInteger x = 0; x < w; ++x)
          for (int c = 0; c < 4; ++c) {
            const UInteger x0 = 2 * x < sw ? 2 * x : sw - 1, x1 = 2 * x + 1 < sw ? 2 * x + 1 : sw - 1;
            const UInteger y0 = 2 * y < sh ? 2 * y : sh - 1, y1 = 2 * y + 1 < sh ? 2 * y + 1 : sh - 1;
            const unsigned sum = src[(y0 * sw + x0) * 4 + c] + src[(y0 * sw + x1) * 4 + c] +
                                 src[(y1 * sw + x0) * 4 + c] + src[(y1 * sw + x1) * 4 + c];
            dst[(y * w + x) * 4 + c] = (unsigned char)((sum + 2) / 4);
          }
    }
  }
};

RecTexture* AsTexture(const Texture& t) { return static_cast<RecTexture*>(t.get()); }
RecBuffer* AsBuffer(const Buffer& b) { return static_cast<RecBuffer*>(b.get()); }

unsigned char Unorm(double v) { return (unsigned char)lround((v != v ? 0.0 : v < 0 ? 0.0 : v > 1 ? 1.0 : v) * 255.0); }

// ---- Encoders ----

struct RecCommandBuffer;

struct RecRenderEncoder : RenderEncoderObject {
  RenderPassDescriptor pass;
  RecCommandBuffer* owner = nullptr;
  bool ended = false;
  RenderPipelineState pipeline;
  DepthStencilState depthStencil;
  DrawRecord state;  // the settings the next draw records

  bool Usable(const char* call) {
    if (!ended) return true;
    Fail(std::string(call) + ": encoder #" + std::to_string(serial) + " used after endEncoding");
    return false;
  }
  static bool IndexOk(const char* call, UInteger index, UInteger limit) {
    if (index < limit) return true;
    Fail(std::string(call) + ": binding index " + std::to_string(index) + " out of range");
    return false;
  }
  void setRenderPipelineState(const RenderPipelineState& s) override {
    Log("setRenderPipelineState", serial, {(double)s.serial()});
    if (!Usable("setRenderPipelineState")) return;
    if (!s) return Fail("setRenderPipelineState: null state");
    const RenderPipelineDescriptor& d = s.get()->descriptor;
    const UInteger colour = pass.colour[0].texture ? pass.colour[0].texture.pixelFormat() : 0;
    const UInteger depth = pass.depthAttachment.texture ? pass.depthAttachment.texture.pixelFormat() : 0;
    const UInteger stencil = pass.stencilAttachment.texture ? pass.stencilAttachment.texture.pixelFormat() : 0;
    if (d.colour[0].pixelFormat != colour || d.depthAttachmentPixelFormat != depth ||
        d.stencilAttachmentPixelFormat != stencil)
      Fail("setRenderPipelineState: attachment formats differ from the render pass's");
    pipeline = s;
  }
  void setDepthStencilState(const DepthStencilState& s) override {
    Log("setDepthStencilState", serial, {(double)s.serial()});
    if (Usable("setDepthStencilState")) depthStencil = s;
  }
  void setStencilReferenceValue(unsigned v) override {
    Log("setStencilReferenceValue", serial, {(double)v});
    if (Usable("setStencilReferenceValue")) state.stencilReference = v;
  }
  void setDepthBias(float b, float s, float c) override {
    Log("setDepthBias", serial, {b, s, c});
    if (!Usable("setDepthBias")) return;
    state.bias[0] = b, state.bias[1] = s, state.bias[2] = c;
  }
  void setTriangleFillMode(UInteger m) override {
    Log("setTriangleFillMode", serial, {(double)m});
    if (Usable("setTriangleFillMode")) state.fill = m;
  }
  void setFrontFacingWinding(UInteger w) override {
    Log("setFrontFacingWinding", serial, {(double)w});
    if (Usable("setFrontFacingWinding")) state.winding = w;
  }
  void setCullMode(UInteger m) override {
    Log("setCullMode", serial, {(double)m});
    if (Usable("setCullMode")) state.cull = m;
  }
  void setDepthClipMode(UInteger m) override {
    Log("setDepthClipMode", serial, {(double)m});
    if (Usable("setDepthClipMode")) state.clip = m;
  }
  void setViewport(Viewport v) override {
    Log("setViewport", serial, {v.originX, v.originY, v.width, v.height, v.znear, v.zfar});
    if (Usable("setViewport")) state.viewport = v;
  }
  void setScissorRect(ScissorRect r) override {
    Log("setScissorRect", serial, {(double)r.x, (double)r.y, (double)r.width, (double)r.height});
    if (!Usable("setScissorRect")) return;
    const Texture& t = pass.colour[0].texture ? pass.colour[0].texture : pass.depthAttachment.texture;
    if (t && (r.x > t.width() || r.width > t.width() - r.x || r.y > t.height() || r.height > t.height() - r.y))
      return Fail("setScissorRect: rectangle outside the render pass");
    state.scissor = r;
  }
  void setVertexBuffer(const Buffer& b, UInteger offset, UInteger index) override {
    Log("setVertexBuffer", serial, {(double)b.serial(), (double)offset, (double)index});
    if (!Usable("setVertexBuffer") || !IndexOk("setVertexBuffer", index, MaxBufferBindings)) return;
    if (b && offset > b.length()) return Fail("setVertexBuffer: offset past the buffer");
    state.vertexBuffers[index] = Binding{b.serial(), offset, false, {}};
  }
  void setVertexBytes(const void* bytes, UInteger length, UInteger index) override {
    Log("setVertexBytes", serial, {(double)length, (double)index});
    if (!Usable("setVertexBytes") || !IndexOk("setVertexBytes", index, MaxBufferBindings)) return;
    if (!bytes || !length) return Fail("setVertexBytes: no bytes");
    const unsigned char* p = (const unsigned char*)bytes;
    if (rec.logging) state.vertexBuffers[index] = Binding{0, 0, true, std::vector<unsigned char>(p, p + length)};
  }
  void setFragmentBytes(const void* bytes, UInteger length, UInteger index) override {
    Log("setFragmentBytes", serial, {(double)length, (double)index});
    if (!Usable("setFragmentBytes") || !IndexOk("setFragmentBytes", index, MaxBufferBindings)) return;
    if (!bytes || !length) return Fail("setFragmentBytes: no bytes");
    const unsigned char* p = (const unsigned char*)bytes;
    if (rec.logging) state.fragmentBuffers[index] = Binding{0, 0, true, std::vector<unsigned char>(p, p + length)};
  }
  void setFragmentTexture(const Texture& t, UInteger index) override {
    Log("setFragmentTexture", serial, {(double)t.serial(), (double)index});
    if (Usable("setFragmentTexture") && IndexOk("setFragmentTexture", index, MaxTextureBindings))
      state.fragmentTextures[index] = t.serial();
  }
  void setVertexTexture(const Texture& t, UInteger index) override {
    Log("setVertexTexture", serial, {(double)t.serial(), (double)index});
    if (Usable("setVertexTexture") && IndexOk("setVertexTexture", index, MaxTextureBindings))
      state.vertexTextures[index] = t.serial();
  }
  void setFragmentSamplerState(const SamplerState& s, UInteger index) override {
    Log("setFragmentSamplerState", serial, {(double)s.serial(), (double)index});
    if (Usable("setFragmentSamplerState") && IndexOk("setFragmentSamplerState", index, MaxSamplerBindings))
      state.samplers[index] = s.serial();
  }
  // Whether a GPU API would take the draw; counts a failure when not.
  bool Drawable(const char* call) {
    if (!Usable(call)) return false;
    if (pipeline) return true;
    Fail(std::string(call) + ": draw without a pipeline state");
    return false;
  }
  // Counts the draw and, while logging, keeps its record with the state it runs with.
  void Issue(bool indexed, UInteger type, UInteger count, UInteger start, unsigned long indexBuffer) {
    ++rec.issued;
    if (!rec.logging) return;
    DrawRecord d = state;
    d.encoder = serial;
    d.hasPipeline = true;
    d.pipeline = pipeline.get()->descriptor;
    d.pipelineState = pipeline.serial();
    d.hasDepthStencil = (bool)depthStencil;
    if (depthStencil) d.depthStencil = depthStencil.get()->descriptor;
    d.depthStencilState = depthStencil.serial();
    d.colourTarget = pass.colour[0].texture.serial();
    d.depthTarget = pass.depthAttachment.texture.serial();
    d.indexed = indexed;
    d.primitive = type;
    d.count = count;
    d.start = start;
    d.indexBuffer = indexBuffer;
    rec.draws.push_back(std::move(d));
  }
  void drawIndexedPrimitives(UInteger type, UInteger count, UInteger indexType, const Buffer& indices,
                             UInteger offset) override {
    Log("drawIndexedPrimitives", serial,
        {(double)type, (double)count, (double)indexType, (double)indices.serial(), (double)offset});
    if (!Drawable("drawIndexedPrimitives")) return;
    const UInteger size = indexType == IndexTypeUInt32 ? 4 : 2;
    if (!indices || offset % size != 0 || offset > indices.length() || count > (indices.length() - offset) / size)
      return Fail("drawIndexedPrimitives: index range past the index buffer");
    Issue(true, type, count, offset, indices.serial());
  }
  void drawPrimitives(UInteger type, UInteger start, UInteger count) override {
    Log("drawPrimitives", serial, {(double)type, (double)start, (double)count});
    if (Drawable("drawPrimitives")) Issue(false, type, count, start, 0);
  }
  void endEncoding() override;
};

struct RecBlitEncoder : BlitEncoderObject {
  RecCommandBuffer* owner = nullptr;
  bool ended = false;
  bool Usable(const char* call) {
    if (!ended) return true;
    Fail(std::string(call) + ": blit encoder #" + std::to_string(serial) + " used after endEncoding");
    return false;
  }
  void generateMipmapsForTexture(const Texture& t) override {
    Log("generateMipmapsForTexture", serial, {(double)t.serial()});
    if (!Usable("generateMipmapsForTexture") || !t) return;
    AsTexture(t)->Mipmaps();
  }
  void copyFromTexture(const Texture& src, UInteger slice, UInteger level, Origin o, Size z, const Buffer& dst,
                       UInteger offset, UInteger bytesPerRow, UInteger, UInteger options) override {
    Log("copyFromTexture", serial,
        {(double)src.serial(), (double)level, (double)o.x, (double)o.y, (double)z.width, (double)z.height,
         (double)dst.serial(), (double)offset, (double)bytesPerRow, (double)options});
    if (!Usable("copyFromTexture") || !src || !dst) return;
    RecTexture* t = AsTexture(src);
    const Region r{o, z};
    if (slice != 0 || !t->Inside("copyFromTexture", r, level)) return;
    const UInteger bpp = BytesPerPixel(t->descriptor.pixelFormat), row = z.width * bpp;
    RecBuffer* b = AsBuffer(dst);
    if (z.height == 0 || z.width == 0) return;
    if (bytesPerRow < row || offset > b->size || (z.height - 1) * bytesPerRow + row > b->size - offset)
      return Fail("copyFromTexture: range past the destination buffer");
    t->getBytes(b->data() + offset, bytesPerRow, r, level);
    if ((options & BlitOptionRGBAOrder) && t->descriptor.pixelFormat == PixelFormatBGRA8Unorm)
      for (UInteger y = 0; y < z.height; ++y) {
        unsigned char* p = b->data() + offset + y * bytesPerRow;
        for (UInteger x = 0; x < z.width; ++x) std::swap(p[4 * x], p[4 * x + 2]);
      }
  }
  void endEncoding() override;
};

struct RecCommandBuffer : CommandBufferObject {
  bool committed = false;
  std::shared_ptr<Object> active;  // the encoder not yet ended
  std::vector<Drawable> presents;
  bool Open(const char* call) {
    if (committed) {
      Fail(std::string(call) + ": command buffer #" + std::to_string(serial) + " already committed");
      return false;
    }
    if (active) {
      Fail(std::string(call) + ": another encoder of command buffer #" + std::to_string(serial) + " is not ended");
      return false;
    }
    return true;
  }
  RenderCommandEncoder renderCommandEncoderWithDescriptor(const RenderPassDescriptor& pass) override {
    Log("renderCommandEncoderWithDescriptor", serial,
        {(double)pass.colour[0].texture.serial(), (double)pass.colour[0].loadAction,
         (double)pass.depthAttachment.texture.serial(), (double)pass.depthAttachment.loadAction,
         (double)pass.stencilAttachment.texture.serial(), (double)pass.stencilAttachment.loadAction});
    if (!Open("renderCommandEncoderWithDescriptor")) return RenderCommandEncoder();
    const Texture& c = pass.colour[0].texture;
    const Texture& dt = pass.depthAttachment.texture;
    const Texture& st = pass.stencilAttachment.texture;
    if (!c && !dt && !st) {
      Fail("renderCommandEncoderWithDescriptor: no attachment");
      return RenderCommandEncoder();
    }
    if (c && dt && (c.width() != dt.width() || c.height() != dt.height()))
      Fail("renderCommandEncoderWithDescriptor: attachments of different sizes");
    // Clear load actions write the clear values.
    if (c && pass.colour[0].loadAction == LoadActionClear) {
      const ClearColor& k = pass.colour[0].clearColor;
      unsigned char px[4] = {Unorm(k.red), Unorm(k.green), Unorm(k.blue), Unorm(k.alpha)};
      if (c.pixelFormat() == PixelFormatBGRA8Unorm) std::swap(px[0], px[2]);
      AsTexture(c)->Fill(px, 0, 4);
    }
    if (dt && dt.pixelFormat() == PixelFormatDepth32Float_Stencil8 &&
        pass.depthAttachment.loadAction == LoadActionClear) {
      const float z = (float)pass.depthAttachment.clearDepth;
      AsTexture(dt)->Fill((const unsigned char*)&z, 0, 4);
    }
    if (st && st.pixelFormat() == PixelFormatDepth32Float_Stencil8 &&
        pass.stencilAttachment.loadAction == LoadActionClear) {
      const unsigned char s = (unsigned char)pass.stencilAttachment.clearStencil;
      AsTexture(st)->Fill(&s, 4, 1);
    }
    auto e = Make<RecRenderEncoder>();
    e->pass = pass;
    e->owner = this;
    const Texture& t = c ? c : dt ? dt : st;
    e->state.viewport = Viewport{0, 0, (double)t.width(), (double)t.height(), 0, 1};
    e->state.scissor = ScissorRect{0, 0, t.width(), t.height()};
    active = e;
    return RenderCommandEncoder(e);
  }
  BlitCommandEncoder blitCommandEncoder() override {
    Log("blitCommandEncoder", serial);
    if (!Open("blitCommandEncoder")) return BlitCommandEncoder();
    auto e = Make<RecBlitEncoder>();
    e->owner = this;
    active = e;
    return BlitCommandEncoder(e);
  }
  void presentDrawable(const Drawable& d) override {
    Log("presentDrawable", serial, {(double)d.serial()});
    if (committed) return Fail("presentDrawable: command buffer already committed");
    if (d) presents.push_back(d);
  }
  void commit() override {
    Log("commit", serial);
    if (committed) return Fail("commit: command buffer #" + std::to_string(serial) + " committed twice");
    if (active) Fail("commit: an encoder of command buffer #" + std::to_string(serial) + " is not ended");
    committed = true;
    for (const Drawable& d : presents) d.get()->present(0.0);
    presents.clear();
  }
  void waitUntilCompleted() override {
    Log("waitUntilCompleted", serial);
    if (!committed) Fail("waitUntilCompleted: command buffer #" + std::to_string(serial) + " not committed");
  }
};

void RecRenderEncoder::endEncoding() {
  Log("endEncoding", serial);
  if (!Usable("endEncoding")) return;
  ended = true;
  if (owner && owner->active.get() == this) owner->active.reset();
}

void RecBlitEncoder::endEncoding() {
  Log("endEncoding", serial);
  if (!Usable("endEncoding")) return;
  ended = true;
  if (owner && owner->active.get() == this) owner->active.reset();
}

struct RecCommandQueue : CommandQueueObject {
  CommandBuffer commandBuffer() override {
    auto b = Make<RecCommandBuffer>();
    Log("commandBuffer", serial, {(double)b->serial});
    return CommandBuffer(b);
  }
};

struct RecLibrary : LibraryObject, std::enable_shared_from_this<RecLibrary> {
  LibraryEntries entries;
  ~RecLibrary() override { Log("releaseLibrary", serial); }
  Function newFunctionWithName(const std::string& name) override {
    Log("newFunctionWithName", serial);
    for (int stage = 0; stage < 2; ++stage)
      for (const std::string& n : stage ? entries.fragment : entries.vertex)
        if (n == name) {
          auto f = Make<FunctionObject>();
          f->name = name;
          f->vertex = stage == 0;
          f->library = shared_from_this();
          return Function(f);
        }
    return Function();
  }
};

struct RecDrawable : DrawableObject {
  void present(double seconds) override {
    Log(seconds > 0 ? "presentAfterMinimumDuration" : "present", serial, {seconds});
    if (++presents > 1) Fail("present: drawable #" + std::to_string(serial) + " presented twice");
  }
};

bool FormatKnown(UInteger f) {
  return f == PixelFormatRGBA8Unorm || f == PixelFormatBGRA8Unorm || f == PixelFormatDepth32Float_Stencil8;
}

struct RecDevice : DeviceObject {
  std::string name() override { return "Velmora recording device"; }
  CommandQueue newCommandQueue() override {
    auto q = Make<RecCommandQueue>();
    Log("newCommandQueue", serial, {(double)q->serial});
    return CommandQueue(q);
  }
  Buffer newBufferWithBytes(const void* bytes, UInteger length, UInteger options) override {
    if (length == 0) {
      Log("newBuffer", serial, {0.0, (double)options, 0.0});
      Fail("newBuffer: length 0");
      return Buffer();
    }
    auto b = Make<RecBuffer>();
    b->block = Storage(length + kLead);
    if (b->block.size() < length + kLead) b->block.resize(length + kLead);
    b->size = length;
    if (bytes) memcpy(b->data(), bytes, length);
    else memset(b->data(), 0, length);
    Log(bytes ? "newBufferWithBytes" : "newBufferWithLength", serial,
        {(double)length, (double)options, (double)b->serial});
    return Buffer(b);
  }
  Texture newTextureWithDescriptor(const TextureDescriptor& d) override {
    const bool ok = FormatKnown(d.pixelFormat) && d.width >= 1 && d.height >= 1 && d.width <= 16384 &&
                    d.height <= 16384 && d.sampleCount == 1 && d.mipmapLevelCount >= 1 &&
                    d.textureType == TextureType2D;
    std::shared_ptr<RecTexture> t = ok ? Make<RecTexture>() : nullptr;
    Log("newTextureWithDescriptor", serial,
        {(double)d.pixelFormat, (double)d.width, (double)d.height, (double)d.mipmapLevelCount,
         (double)(t ? t->serial : 0)});
    if (!t) {
      Fail("newTextureWithDescriptor: format, size or sample count not supported");
      return Texture();
    }
    t->descriptor = d;
    UInteger levels = 1, side = d.width > d.height ? d.width : d.height;
    while (side > 1) side >>= 1, ++levels;
    if (t->descriptor.mipmapLevelCount > levels) t->descriptor.mipmapLevelCount = levels;
    t->levels.resize(t->descriptor.mipmapLevelCount);
    return Texture(t);
  }
  SamplerState newSamplerStateWithDescriptor(const SamplerDescriptor& d) override {
    auto s = Make<SamplerObject>();
    s->descriptor = d;
    Log("newSamplerStateWithDescriptor", serial,
        {(double)d.minFilter, (double)d.magFilter, (double)d.mipFilter, (double)d.sAddressMode, (double)s->serial});
    return SamplerState(s);
  }
  DepthStencilState newDepthStencilStateWithDescriptor(const DepthStencilDescriptor& d) override {
    auto s = Make<DepthStencilObject>();
    s->descriptor = d;
    Log("newDepthStencilStateWithDescriptor", serial,
        {(double)d.depthCompareFunction, (double)d.depthWriteEnabled, (double)s->serial});
    return DepthStencilState(s);
  }
  RenderPipelineState newRenderPipelineStateWithDescriptor(const RenderPipelineDescriptor& d, Error* error) override {
    std::string why;
    if (!d.vertexFunction || !d.vertexFunction.get()->vertex) why = "no vertex function";
    else if (!d.fragmentFunction || d.fragmentFunction.get()->vertex) why = "no fragment function";
    else if ((d.colour[0].pixelFormat && !FormatKnown(d.colour[0].pixelFormat)) ||
             (d.depthAttachmentPixelFormat && d.depthAttachmentPixelFormat != PixelFormatDepth32Float_Stencil8) ||
             (d.stencilAttachmentPixelFormat && d.stencilAttachmentPixelFormat != PixelFormatDepth32Float_Stencil8))
      why = "attachment pixel format not supported";
    std::shared_ptr<PipelineObject> p = why.empty() ? Make<PipelineObject>() : nullptr;
    const RenderPipelineColorAttachmentDescriptor& c = d.colour[0];
    Log("newRenderPipelineStateWithDescriptor", serial,
        {(double)c.blendingEnabled, (double)c.sourceRGBBlendFactor, (double)c.destinationRGBBlendFactor,
         (double)c.writeMask_, (double)(p ? p->serial : 0)});
    if (!p) {
      if (error) error->description = why;
      return RenderPipelineState();
    }
    p->descriptor = d;
    return RenderPipelineState(p);
  }
  Library newLibraryWithSource(const std::string& source, const CompileOptions& options, Error* error) override {
    auto l = Make<RecLibrary>();
    Error reason;
    const bool ok = Translator()(source, &l->entries, &reason);
    Log("newLibraryWithSource", serial, {(double)source.size(), (double)options.fastMath, (double)(ok ? l->serial : 0)});
    if (!ok) {
      if (error) *error = reason;
      return Library();
    }
    return Library(l);
  }
  Drawable newDrawable(LayerObject* layer, const Texture& texture) override {
    auto d = Make<RecDrawable>();
    d->layer = layer;
    d->texture = texture;
    Log("nextDrawable", serial, {(double)d->serial, (double)texture.serial()});
    return Drawable(d);
  }
};

}  // namespace

float DepthAt(const Texture& t, UInteger x, UInteger y) {
  RecTexture* r = AsTexture(t);
  if (!r || r->descriptor.pixelFormat != PixelFormatDepth32Float_Stencil8 || x >= t.width() || y >= t.height()) return 0;
  float z;
  memcpy(&z, &r->Level(0)[(y * t.width() + x) * 8], 4);
  return z;
}

unsigned StencilAt(const Texture& t, UInteger x, UInteger y) {
  RecTexture* r = AsTexture(t);
  if (!r || r->descriptor.pixelFormat != PixelFormatDepth32Float_Stencil8 || x >= t.width() || y >= t.height()) return 0;
  return r->Level(0)[(y * t.width() + x) * 8 + 4];
}

}  // namespace record

Device NewRecordingDevice() {
  auto d = record::Make<record::RecDevice>();
  return Device(d);
}

}  // namespace duzod
