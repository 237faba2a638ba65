// The Duzod handles: each call forwards to its object when there is one; the
// process's default device; the library translator (the GLSL translator unless a
// test puts another in its place).
#include <stdlib.h>  // Required for: getenv
#include <string.h>  // Required for: strcmp

#include "platform/duzodkit/duzod_impl.h"
#include "platform/duzodkit/duzod_to_glsl.h"

namespace duzod {

template <class T>
unsigned long Handle<T>::serial() const {
  return object_ ? object_->serial : 0;
}
template class Handle<impl::DeviceObject>;
template class Handle<impl::CommandQueueObject>;
template class Handle<impl::CommandBufferObject>;
template class Handle<impl::RenderEncoderObject>;
template class Handle<impl::BlitEncoderObject>;
template class Handle<impl::BufferObject>;
template class Handle<impl::TextureObject>;
template class Handle<impl::SamplerObject>;
template class Handle<impl::DepthStencilObject>;
template class Handle<impl::PipelineObject>;
template class Handle<impl::LibraryObject>;
template class Handle<impl::FunctionObject>;
template class Handle<impl::LayerObject>;
template class Handle<impl::DrawableObject>;

bool StencilDescriptor::operator==(const StencilDescriptor& o) const {
  return stencilCompareFunction == o.stencilCompareFunction && stencilFailureOperation == o.stencilFailureOperation &&
         depthFailureOperation == o.depthFailureOperation && depthStencilPassOperation == o.depthStencilPassOperation &&
         readMask == o.readMask && writeMask == o.writeMask;
}

TextureDescriptor TextureDescriptor::texture2DDescriptorWithPixelFormat(UInteger format, UInteger width,
                                                                        UInteger height, bool mipmapped) {
  TextureDescriptor d;
  d.pixelFormat = format;
  d.width = width;
  d.height = height;
  if (mipmapped) {
    UInteger side = width > height ? width : height, levels = 1;
    while (side > 1) side >>= 1, ++levels;
    d.mipmapLevelCount = levels;
  }
  return d;
}

std::string Function::name() const { return object_ ? object_->name : std::string(); }

void* Buffer::contents() const { return object_ ? object_->contents() : nullptr; }
UInteger Buffer::length() const { return object_ ? object_->length() : 0; }
bool Buffer::replaceContents(const void* bytes, UInteger length) const {
  return object_ && bytes && length && object_->replaceContents(bytes, length);
}

void Texture::replaceRegion(Region region, UInteger level, UInteger slice, const void* bytes, UInteger bytesPerRow,
                            UInteger bytesPerImage) const {
  if (object_) object_->replaceRegion(region, level, slice, bytes, bytesPerRow, bytesPerImage);
}
void Texture::replaceRegion(Region region, UInteger level, const void* bytes, UInteger bytesPerRow) const {
  if (object_) object_->replaceRegion(region, level, 0, bytes, bytesPerRow, 0);
}
void Texture::getBytes(void* bytes, UInteger bytesPerRow, Region region, UInteger level) const {
  if (object_) object_->getBytes(bytes, bytesPerRow, region, level);
}
UInteger Texture::width() const { return object_ ? object_->descriptor.width : 0; }
UInteger Texture::height() const { return object_ ? object_->descriptor.height : 0; }
UInteger Texture::pixelFormat() const { return object_ ? object_->descriptor.pixelFormat : 0; }
UInteger Texture::textureType() const { return object_ ? object_->descriptor.textureType : 0; }
UInteger Texture::mipmapLevelCount() const { return object_ ? object_->descriptor.mipmapLevelCount : 0; }

Function Library::newFunctionWithName(const std::string& name) const {
  return object_ ? object_->newFunctionWithName(name) : Function();
}

#define FORWARD(Class, call, params, args) \
  void Class::call params const {          \
    if (object_) object_->call args;       \
  }
FORWARD(RenderCommandEncoder, setRenderPipelineState, (const RenderPipelineState& s), (s))
FORWARD(RenderCommandEncoder, setDepthStencilState, (const DepthStencilState& s), (s))
FORWARD(RenderCommandEncoder, setStencilReferenceValue, (unsigned v), (v))
FORWARD(RenderCommandEncoder, setDepthBias, (float b, float s, float c), (b, s, c))
FORWARD(RenderCommandEncoder, setAlphaTest, (bool on, float r), (on, r))
FORWARD(RenderCommandEncoder, setTriangleFillMode, (UInteger m), (m))
FORWARD(RenderCommandEncoder, setFrontFacingWinding, (UInteger w), (w))
FORWARD(RenderCommandEncoder, setCullMode, (UInteger m), (m))
FORWARD(RenderCommandEncoder, setDepthClipMode, (UInteger m), (m))
FORWARD(RenderCommandEncoder, setViewport, (Viewport v), (v))
FORWARD(RenderCommandEncoder, setScissorRect, (ScissorRect r), (r))
FORWARD(RenderCommandEncoder, setVertexBuffer, (const Buffer& b, UInteger o, UInteger i), (b, o, i))
FORWARD(RenderCommandEncoder, setVertexBytes, (const void* p, UInteger n, UInteger i), (p, n, i))
FORWARD(RenderCommandEncoder, setFragmentBytes, (const void* p, UInteger n, UInteger i), (p, n, i))
FORWARD(RenderCommandEncoder, setFragmentTexture, (const Texture& t, UInteger i), (t, i))
FORWARD(RenderCommandEncoder, setVertexTexture, (const Texture& t, UInteger i), (t, i))
FORWARD(RenderCommandEncoder, setFragmentSamplerState, (const SamplerState& s, UInteger i), (s, i))
FORWARD(RenderCommandEncoder, drawIndexedPrimitives,
        (UInteger t, UInteger n, UInteger it, const Buffer& b, UInteger o), (t, n, it, b, o))
FORWARD(RenderCommandEncoder, drawPrimitives, (UInteger t, UInteger s, UInteger n), (t, s, n))
FORWARD(RenderCommandEncoder, endEncoding, (), ())
FORWARD(BlitCommandEncoder, generateMipmapsForTexture, (const Texture& t), (t))
FORWARD(BlitCommandEncoder, copyFromTexture,
        (const Texture& s, UInteger sl, UInteger lv, Origin o, Size z, const Buffer& d, UInteger off, UInteger bpr,
         UInteger bpi),
        (s, sl, lv, o, z, d, off, bpr, bpi, BlitOptionNone))
FORWARD(BlitCommandEncoder, copyFromTexture,
        (const Texture& s, UInteger sl, UInteger lv, Origin o, Size z, const Buffer& d, UInteger off, UInteger bpr,
         UInteger bpi, UInteger options),
        (s, sl, lv, o, z, d, off, bpr, bpi, options))
FORWARD(BlitCommandEncoder, endEncoding, (), ())
FORWARD(CommandBuffer, presentDrawable, (const Drawable& d), (d))
FORWARD(CommandBuffer, commit, (), ())
FORWARD(CommandBuffer, waitUntilCompleted, (), ())
#undef FORWARD

RenderCommandEncoder CommandBuffer::renderCommandEncoderWithDescriptor(const RenderPassDescriptor* d) const {
  return object_ && d ? object_->renderCommandEncoderWithDescriptor(*d) : RenderCommandEncoder();
}
BlitCommandEncoder CommandBuffer::blitCommandEncoder() const {
  return object_ ? object_->blitCommandEncoder() : BlitCommandEncoder();
}
CommandBuffer CommandQueue::commandBuffer() const { return object_ ? object_->commandBuffer() : CommandBuffer(); }

std::string Device::name() const { return object_ ? object_->name() : std::string(); }
CommandQueue Device::newCommandQueue() const { return object_ ? object_->newCommandQueue() : CommandQueue(); }
Buffer Device::newBufferWithBytes(const void* bytes, UInteger length, UInteger options) const {
  return object_ ? object_->newBufferWithBytes(bytes, length, options) : Buffer();
}
Buffer Device::newBufferWithLength(UInteger length, UInteger options) const {
  return object_ ? object_->newBufferWithBytes(nullptr, length, options) : Buffer();
}
Texture Device::newTextureWithDescriptor(const TextureDescriptor& d) const {
  return object_ ? object_->newTextureWithDescriptor(d) : Texture();
}
SamplerState Device::newSamplerStateWithDescriptor(const SamplerDescriptor& d) const {
  return object_ ? object_->newSamplerStateWithDescriptor(d) : SamplerState();
}
DepthStencilState Device::newDepthStencilStateWithDescriptor(const DepthStencilDescriptor& d) const {
  return object_ ? object_->newDepthStencilStateWithDescriptor(d) : DepthStencilState();
}
RenderPipelineState Device::newRenderPipelineStateWithDescriptor(const RenderPipelineDescriptor& d,
                                                                 Error* error) const {
  return object_ ? object_->newRenderPipelineStateWithDescriptor(d, error) : RenderPipelineState();
}
Library Device::newLibraryWithSource(const std::string& source, const CompileOptions& options, Error* error) const {
  return object_ ? object_->newLibraryWithSource(source, options, error) : Library();
}

Texture Drawable::texture() const { return object_ ? object_->texture : Texture(); }
void Drawable::present() const {
  if (object_) object_->present(0.0);
}
void Drawable::presentAfterMinimumDuration(double seconds) const {
  if (object_) object_->present(seconds);
}

Layer Layer::layer() { return Layer(std::make_shared<impl::LayerObject>()); }
Device Layer::device() const { return object_ ? object_->device : Device(); }
void Layer::setDevice(const Device& device) const {
  if (!object_) return;
  object_->device = device;
  for (Texture& t : object_->textures) t = Texture();
}
void Layer::setPixelFormat(UInteger format) const {
  if (object_) object_->pixelFormat = format;
}
void Layer::setFramebufferOnly(bool on) const {
  if (object_) object_->framebufferOnly = on;
}
void Layer::setMaximumDrawableCount(UInteger count) const {
  if (object_) object_->maximumDrawableCount = count < 2 ? 2 : count > 3 ? 3 : count;
}
void Layer::setDrawableSize(double width, double height) const {
  if (!object_) return;
  const UInteger w = width >= 1 ? (UInteger)width : 0, h = height >= 1 ? (UInteger)height : 0;
  if (w == object_->drawableSize.width && h == object_->drawableSize.height) return;
  object_->drawableSize = Size{w, h, 1};
  for (Texture& t : object_->textures) t = Texture();  // remade at the new size
}
Size Layer::drawableSize() const { return object_ ? object_->drawableSize : Size(); }
Drawable Layer::nextDrawable() const {
  if (!object_ || !object_->device || !object_->drawableSize.width || !object_->drawableSize.height) return Drawable();
  impl::LayerObject& l = *object_;
  const int k = l.next;
  l.next = (l.next + 1) % (int)l.maximumDrawableCount;
  if (!l.textures[k]) {
    TextureDescriptor d = TextureDescriptor::texture2DDescriptorWithPixelFormat(
        PixelFormatBGRA8Unorm, l.drawableSize.width, l.drawableSize.height, false);
    d.setUsage(TextureUsageRenderTarget | TextureUsageShaderRead);
    d.setStorageMode(StorageModePrivate);
    l.textures[k] = l.device.newTextureWithDescriptor(d);
    if (!l.textures[k]) return Drawable();
  }
  return l.device.get()->newDrawable(object_.get(), l.textures[k]);
}
void Layer::setPresentHook(void (*hook)(void*), void* context) const {
  if (!object_) return;
  object_->hook = hook;
  object_->hookContext = context;
}

namespace {
Device (*gl_factory)() = nullptr;
// A constant initialiser: in place before any static constructor runs.
LibraryTranslator translator = TranslateLibraryEntries;
}  // namespace

void SetLibraryTranslator(LibraryTranslator t) { translator = t ? t : TranslateLibraryEntries; }
LibraryTranslator impl::Translator() { return translator; }

void RegisterOpenGLDevice(Device (*factory)()) { gl_factory = factory; }

Device CreateSystemDefaultDevice() {
  static Device device;
  static bool chosen = false;
  if (!chosen) {
    chosen = true;
    const char* gpu = getenv("VELMORA_GPU");
    const bool record = gpu && strcmp(gpu, "record") == 0;
    device = !record && gl_factory ? gl_factory() : Device();
    if (!device) device = NewRecordingDevice();
  }
  return device;
}

}  // namespace duzod
