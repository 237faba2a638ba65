// Our Duzod stand-in: the GPU objects the editor's back end draws through, named
// after their calls. A handle may be null; every call on a null handle does
// nothing and gives a null handle or 0. Main thread only.
#pragma once

#include <memory>  // Required for: std::shared_ptr
#include <string>  // Required for: std::string
#include <vector>  // Required for: std::vector

namespace duzod {

using UInteger = unsigned long;

// Pixel formats.
enum PixelFormat : UInteger {
  PixelFormatInvalid = 0,
  PixelFormatRGBA8Unorm = 70,
  PixelFormatBGRA8Unorm = 80,
  PixelFormatDepth32Float_Stencil8 = 260,
};
// Resource options: storage in bits 4 and 5.
enum : UInteger { ResourceStorageModeShared = 0, ResourceStorageModeManaged = 16, ResourceStorageModePrivate = 32 };
enum StorageMode : UInteger { StorageModeShared = 0, StorageModeManaged = 1, StorageModePrivate = 2 };
enum TextureUsage : UInteger { TextureUsageShaderRead = 1, TextureUsageShaderWrite = 2, TextureUsageRenderTarget = 4 };
enum TextureType : UInteger { TextureType2D = 2 };
enum LoadAction : UInteger { LoadActionDontCare = 0, LoadActionLoad = 1, LoadActionClear = 2 };
enum StoreAction : UInteger { StoreActionDontCare = 0, StoreActionStore = 1 };
enum CompareFunction : UInteger {
  CompareFunctionNever = 0, CompareFunctionLess = 1, CompareFunctionEqual = 2, CompareFunctionLessEqual = 3,
  CompareFunctionGreater = 4, CompareFunctionNotEqual = 5, CompareFunctionGreaterEqual = 6,
  CompareFunctionAlways = 7,
};
enum StencilOperation : UInteger {
  StencilOperationKeep = 0, StencilOperationZero = 1, StencilOperationReplace = 2,
  StencilOperationIncrementClamp = 3, StencilOperationDecrementClamp = 4, StencilOperationInvert = 5,
  StencilOperationIncrementWrap = 6, StencilOperationDecrementWrap = 7,
};
enum BlendFactor : UInteger {
  BlendFactorZero = 0, BlendFactorOne = 1, BlendFactorSourceColor = 2, BlendFactorOneMinusSourceColor = 3,
  BlendFactorSourceAlpha = 4, BlendFactorOneMinusSourceAlpha = 5, BlendFactorDestinationColor = 6,
  BlendFactorOneMinusDestinationColor = 7, BlendFactorDestinationAlpha = 8,
  BlendFactorOneMinusDestinationAlpha = 9,
};
enum BlendOperation : UInteger {
  BlendOperationAdd = 0, BlendOperationSubtract = 1, BlendOperationReverseSubtract = 2, BlendOperationMin = 3,
  BlendOperationMax = 4,
};
enum ColorWriteMask : UInteger {
  ColorWriteMaskNone = 0, ColorWriteMaskAlpha = 1, ColorWriteMaskBlue = 2, ColorWriteMaskGreen = 4,
  ColorWriteMaskRed = 8, ColorWriteMaskAll = 15,
};
enum CullMode : UInteger { CullModeNone = 0, CullModeFront = 1, CullModeBack = 2 };
enum Winding : UInteger { WindingClockwise = 0, WindingCounterClockwise = 1 };
enum TriangleFillMode : UInteger { TriangleFillModeFill = 0, TriangleFillModeLines = 1 };
enum DepthClipMode : UInteger { DepthClipModeClip = 0, DepthClipModeClamp = 1 };
enum PrimitiveType : UInteger {
  PrimitiveTypePoint = 0, PrimitiveTypeLine = 1, PrimitiveTypeLineStrip = 2, PrimitiveTypeTriangle = 3,
  PrimitiveTypeTriangleStrip = 4,
};
enum IndexType : UInteger { IndexTypeUInt16 = 0, IndexTypeUInt32 = 1 };
enum SamplerMinMagFilter : UInteger { SamplerMinMagFilterNearest = 0, SamplerMinMagFilterLinear = 1 };
enum SamplerMipFilter : UInteger { SamplerMipFilterNotMipmapped = 0, SamplerMipFilterNearest = 1, SamplerMipFilterLinear = 2 };
enum SamplerAddressMode : UInteger { SamplerAddressModeClampToEdge = 0, SamplerAddressModeRepeat = 2 };
// Blit options. RGBA order is ours (above the system's bits): colour texels are
// copied with their bytes in RGBA order whatever the texture's colour format.
enum BlitOption : UInteger { BlitOptionNone = 0, BlitOptionRGBAOrder = 256 };

// Binding ranges the devices accept.
enum : UInteger { MaxBufferBindings = 31, MaxTextureBindings = 16, MaxSamplerBindings = 16 };

struct Origin { UInteger x = 0, y = 0, z = 0; };
struct Size { UInteger width = 0, height = 0, depth = 0; };
struct Region {
  Origin origin;
  Size size;
};
inline Region RegionMake2D(UInteger x, UInteger y, UInteger width, UInteger height) {
  return Region{{x, y, 0}, {width, height, 1}};
}
struct Viewport { double originX = 0, originY = 0, width = 0, height = 0, znear = 0, zfar = 1; };
struct ScissorRect { UInteger x = 0, y = 0, width = 0, height = 0; };
struct ClearColor { double red = 0, green = 0, blue = 0, alpha = 1; };
inline ClearColor ClearColorMake(double r, double g, double b, double a) { return ClearColor{r, g, b, a}; }

// A failed call's reason.
struct Error {
  std::string description;
  const std::string& localizedDescription() const { return description; }
};

namespace impl {
struct DeviceObject;
struct CommandQueueObject;
struct CommandBufferObject;
struct RenderEncoderObject;
struct BlitEncoderObject;
struct BufferObject;
struct TextureObject;
struct SamplerObject;
struct DepthStencilObject;
struct PipelineObject;
struct LibraryObject;
struct FunctionObject;
struct LayerObject;
struct DrawableObject;
}  // namespace impl

// Shared ownership, as the system's reference counting: a handle keeps its object
// alive; assigning a null handle releases it.
template <class T>
class Handle {
 public:
  Handle() = default;
  explicit Handle(std::shared_ptr<T> object) : object_(std::move(object)) {}
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const Handle& other) const { return object_ == other.object_; }
  bool operator!=(const Handle& other) const { return object_ != other.object_; }
  T* get() const { return object_.get(); }
  const std::shared_ptr<T>& shared() const { return object_; }
  // The object's number in its device's log, 0 for a null handle.
  unsigned long serial() const;

 protected:
  std::shared_ptr<T> object_;
};

class Function : public Handle<impl::FunctionObject> {
 public:
  using Handle::Handle;
  std::string name() const;
};

class Buffer : public Handle<impl::BufferObject> {
 public:
  using Handle::Handle;
  void* contents() const;
  UInteger length() const;
  // The buffer's bytes and length replaced in place, where the device allows it
  // (the OpenGL device: draws encoded before keep what they read); false otherwise,
  // the buffer unchanged.
  bool replaceContents(const void* bytes, UInteger length) const;
};

class Texture : public Handle<impl::TextureObject> {
 public:
  using Handle::Handle;
  void replaceRegion(Region region, UInteger level, UInteger slice, const void* bytes, UInteger bytesPerRow,
                     UInteger bytesPerImage) const;
  void replaceRegion(Region region, UInteger level, const void* bytes, UInteger bytesPerRow) const;
  void getBytes(void* bytes, UInteger bytesPerRow, Region region, UInteger level) const;
  UInteger width() const;
  UInteger height() const;
  UInteger pixelFormat() const;
  UInteger textureType() const;
  UInteger mipmapLevelCount() const;
};

class SamplerState : public Handle<impl::SamplerObject> {
 public:
  using Handle::Handle;
};

class DepthStencilState : public Handle<impl::DepthStencilObject> {
 public:
  using Handle::Handle;
};

class RenderPipelineState : public Handle<impl::PipelineObject> {
 public:
  using Handle::Handle;
};

struct CompileOptions {
  bool fastMath = true;
  void setFastMathEnabled(bool on) { fastMath = on; }
};

class Library : public Handle<impl::LibraryObject> {
 public:
  using Handle::Handle;
  Function newFunctionWithName(const std::string& name) const;
};

struct TextureDescriptor {
  UInteger textureType = TextureType2D;
  UInteger pixelFormat = PixelFormatRGBA8Unorm;
  UInteger width = 1, height = 1, depth = 1;
  UInteger mipmapLevelCount = 1;
  UInteger sampleCount = 1;
  UInteger usage = TextureUsageShaderRead;
  UInteger storageMode = StorageModeManaged;
  static TextureDescriptor texture2DDescriptorWithPixelFormat(UInteger format, UInteger width, UInteger height,
                                                              bool mipmapped);
  void setTextureType(UInteger t) { textureType = t; }
  void setPixelFormat(UInteger f) { pixelFormat = f; }
  void setWidth(UInteger w) { width = w; }
  void setHeight(UInteger h) { height = h; }
  void setSampleCount(UInteger n) { sampleCount = n; }
  void setUsage(UInteger u) { usage = u; }
  void setStorageMode(UInteger m) { storageMode = m; }
  void setMipmapLevelCount(UInteger n) { mipmapLevelCount = n; }
};

struct SamplerDescriptor {
  UInteger sAddressMode = SamplerAddressModeClampToEdge, tAddressMode = SamplerAddressModeClampToEdge,
           rAddressMode = SamplerAddressModeClampToEdge;
  UInteger minFilter = SamplerMinMagFilterNearest, magFilter = SamplerMinMagFilterNearest;
  UInteger mipFilter = SamplerMipFilterNotMipmapped;
  void setSAddressMode(UInteger m) { sAddressMode = m; }
  void setTAddressMode(UInteger m) { tAddressMode = m; }
  void setRAddressMode(UInteger m) { rAddressMode = m; }
  void setMinFilter(UInteger f) { minFilter = f; }
  void setMagFilter(UInteger f) { magFilter = f; }
  void setMipFilter(UInteger f) { mipFilter = f; }
};

struct StencilDescriptor {
  UInteger stencilCompareFunction = CompareFunctionAlways;
  UInteger stencilFailureOperation = StencilOperationKeep;
  UInteger depthFailureOperation = StencilOperationKeep;
  UInteger depthStencilPassOperation = StencilOperationKeep;
  unsigned readMask = 0xffffffffu, writeMask = 0xffffffffu;
  void setStencilCompareFunction(UInteger f) { stencilCompareFunction = f; }
  void setStencilFailureOperation(UInteger op) { stencilFailureOperation = op; }
  void setDepthFailureOperation(UInteger op) { depthFailureOperation = op; }
  void setDepthStencilPassOperation(UInteger op) { depthStencilPassOperation = op; }
  void setReadMask(unsigned m) { readMask = m; }
  void setWriteMask(unsigned m) { writeMask = m; }
  bool operator==(const StencilDescriptor& o) const;
};

struct DepthStencilDescriptor {
  UInteger depthCompareFunction = CompareFunctionAlways;
  bool depthWriteEnabled = false;
  StencilDescriptor front, back;
  void setDepthCompareFunction(UInteger f) { depthCompareFunction = f; }
  void setDepthWriteEnabled(bool on) { depthWriteEnabled = on; }
  StencilDescriptor& frontFaceStencil() { return front; }
  StencilDescriptor& backFaceStencil() { return back; }
};

struct RenderPipelineColorAttachmentDescriptor {
  UInteger pixelFormat = PixelFormatInvalid;
  bool blendingEnabled = false;
  UInteger rgbBlendOperation = BlendOperationAdd, alphaBlendOperation = BlendOperationAdd;
  UInteger sourceRGBBlendFactor = BlendFactorOne, sourceAlphaBlendFactor = BlendFactorOne;
  UInteger destinationRGBBlendFactor = BlendFactorZero, destinationAlphaBlendFactor = BlendFactorZero;
  UInteger writeMask_ = ColorWriteMaskAll;
  void setPixelFormat(UInteger f) { pixelFormat = f; }
  bool isBlendingEnabled() const { return blendingEnabled; }
  void setBlendingEnabled(bool on) { blendingEnabled = on; }
  void setRgbBlendOperation(UInteger op) { rgbBlendOperation = op; }
  void setAlphaBlendOperation(UInteger op) { alphaBlendOperation = op; }
  void setSourceRGBBlendFactor(UInteger f) { sourceRGBBlendFactor = f; }
  void setSourceAlphaBlendFactor(UInteger f) { sourceAlphaBlendFactor = f; }
  void setDestinationRGBBlendFactor(UInteger f) { destinationRGBBlendFactor = f; }
  void setDestinationAlphaBlendFactor(UInteger f) { destinationAlphaBlendFactor = f; }
  UInteger writeMask() const { return writeMask_; }
  void setWriteMask(UInteger m) { writeMask_ = m; }
};

struct RenderPipelineDescriptor {
  std::string label;
  UInteger sampleCount = 1;
  RenderPipelineColorAttachmentDescriptor colour[8];
  UInteger depthAttachmentPixelFormat = PixelFormatInvalid, stencilAttachmentPixelFormat = PixelFormatInvalid;
  Function vertexFunction, fragmentFunction;
  void setLabel(const std::string& l) { label = l; }
  void setSampleCount(UInteger n) { sampleCount = n; }
  RenderPipelineColorAttachmentDescriptor& colorAttachments(UInteger i) { return colour[i & 7]; }
  void setDepthAttachmentPixelFormat(UInteger f) { depthAttachmentPixelFormat = f; }
  void setStencilAttachmentPixelFormat(UInteger f) { stencilAttachmentPixelFormat = f; }
  void setVertexFunction(const Function& f) { vertexFunction = f; }
  void setFragmentFunction(const Function& f) { fragmentFunction = f; }
};

struct RenderPassAttachmentDescriptor {
  Texture texture;
  UInteger loadAction = LoadActionDontCare, storeAction = StoreActionDontCare;
  void setTexture(const Texture& t) { texture = t; }
  void setLoadAction(UInteger a) { loadAction = a; }
  void setStoreAction(UInteger a) { storeAction = a; }
};
struct RenderPassColorAttachmentDescriptor : RenderPassAttachmentDescriptor {
  ClearColor clearColor = {0, 0, 0, 1};
  void setClearColor(ClearColor c) { clearColor = c; }
};
struct RenderPassDepthAttachmentDescriptor : RenderPassAttachmentDescriptor {
  double clearDepth = 1.0;
  void setClearDepth(double d) { clearDepth = d; }
};
struct RenderPassStencilAttachmentDescriptor : RenderPassAttachmentDescriptor {
  unsigned clearStencil = 0;
  void setClearStencil(unsigned s) { clearStencil = s; }
};

struct RenderPassDescriptor {
  RenderPassColorAttachmentDescriptor colour[8];
  RenderPassDepthAttachmentDescriptor depthAttachment;
  RenderPassStencilAttachmentDescriptor stencilAttachment;
  RenderPassColorAttachmentDescriptor& colorAttachments(UInteger i) { return colour[i & 7]; }
};

class Drawable;

class RenderCommandEncoder : public Handle<impl::RenderEncoderObject> {
 public:
  using Handle::Handle;
  void setRenderPipelineState(const RenderPipelineState& state) const;
  void setDepthStencilState(const DepthStencilState& state) const;
  void setStencilReferenceValue(unsigned value) const;
  void setDepthBias(float bias, float slopeScale, float clamp) const;
  // While on, fragments whose colour alpha is under the reference (0 to 1) are discarded.
  void setAlphaTest(bool on, float reference) const;
  void setTriangleFillMode(UInteger mode) const;
  void setFrontFacingWinding(UInteger winding) const;
  void setCullMode(UInteger mode) const;
  void setDepthClipMode(UInteger mode) const;
  void setViewport(Viewport viewport) const;
  void setScissorRect(ScissorRect rect) const;
  void setVertexBuffer(const Buffer& buffer, UInteger offset, UInteger index) const;
  void setVertexBytes(const void* bytes, UInteger length, UInteger index) const;
  void setFragmentBytes(const void* bytes, UInteger length, UInteger index) const;
  void setFragmentTexture(const Texture& texture, UInteger index) const;
  void setVertexTexture(const Texture& texture, UInteger index) const;
  void setFragmentSamplerState(const SamplerState& sampler, UInteger index) const;
  void drawIndexedPrimitives(UInteger type, UInteger indexCount, UInteger indexType, const Buffer& indexBuffer,
                             UInteger indexBufferOffset) const;
  void drawPrimitives(UInteger type, UInteger vertexStart, UInteger vertexCount) const;
  void endEncoding() const;
};

class BlitCommandEncoder : public Handle<impl::BlitEncoderObject> {
 public:
  using Handle::Handle;
  void generateMipmapsForTexture(const Texture& texture) const;
  void copyFromTexture(const Texture& source, UInteger sourceSlice, UInteger sourceLevel, Origin sourceOrigin,
                       Size sourceSize, const Buffer& destination, UInteger destinationOffset,
                       UInteger destinationBytesPerRow, UInteger destinationBytesPerImage) const;
  void copyFromTexture(const Texture& source, UInteger sourceSlice, UInteger sourceLevel, Origin sourceOrigin,
                       Size sourceSize, const Buffer& destination, UInteger destinationOffset,
                       UInteger destinationBytesPerRow, UInteger destinationBytesPerImage, UInteger options) const;
  void endEncoding() const;
};

class CommandBuffer : public Handle<impl::CommandBufferObject> {
 public:
  using Handle::Handle;
  // A null descriptor gives a null encoder.
  RenderCommandEncoder renderCommandEncoderWithDescriptor(const RenderPassDescriptor* descriptor) const;
  BlitCommandEncoder blitCommandEncoder() const;
  void presentDrawable(const Drawable& drawable) const;
  void commit() const;
  void waitUntilCompleted() const;
};

class CommandQueue : public Handle<impl::CommandQueueObject> {
 public:
  using Handle::Handle;
  CommandBuffer commandBuffer() const;
};

class Device : public Handle<impl::DeviceObject> {
 public:
  using Handle::Handle;
  std::string name() const;
  CommandQueue newCommandQueue() const;
  Buffer newBufferWithBytes(const void* bytes, UInteger length, UInteger options) const;
  Buffer newBufferWithLength(UInteger length, UInteger options) const;
  // A new texture reads as zeros until written.
  Texture newTextureWithDescriptor(const TextureDescriptor& descriptor) const;
  SamplerState newSamplerStateWithDescriptor(const SamplerDescriptor& descriptor) const;
  DepthStencilState newDepthStencilStateWithDescriptor(const DepthStencilDescriptor& descriptor) const;
  // Null with the reason in error (when given) when a function is missing or the
  // attachment formats cannot be used.
  RenderPipelineState newRenderPipelineStateWithDescriptor(const RenderPipelineDescriptor& descriptor,
                                                           Error* error) const;
  // Null with the reason in error when the source does not compile.
  Library newLibraryWithSource(const std::string& source, const CompileOptions& options, Error* error) const;
};

class Drawable : public Handle<impl::DrawableObject> {
 public:
  using Handle::Handle;
  Texture texture() const;
  void present() const;
  void presentAfterMinimumDuration(double seconds) const;
};

// The view's layer: three drawables in format 80 at the drawable size.
class Layer : public Handle<impl::LayerObject> {
 public:
  using Handle::Handle;
  static Layer layer();
  Device device() const;
  void setDevice(const Device& device) const;
  void setPixelFormat(UInteger format) const;
  void setFramebufferOnly(bool on) const;
  void setMaximumDrawableCount(UInteger count) const;
  void setDrawableSize(double width, double height) const;
  Size drawableSize() const;
  // Null when the layer has no device or a drawable size of 0.
  Drawable nextDrawable() const;
  // Called just before a present swaps a window's buffers.
  void setPresentHook(void (*hook)(void* context), void* context) const;
  // Shows the layer in a window whose OpenGL context is current on this thread
  // (OpenGL device only): each present copies the drawable into the window's
  // framebuffer of pixelWidth x pixelHeight (flipped in y, scaled), calls the
  // present hook, then swap(context). Call again when the window's pixel size
  // changes; a null swap detaches the window, and presents are only counted.
  void attachWindow(void (*swap)(void* context), void* context, UInteger pixelWidth, UInteger pixelHeight) const;
  // Presents the OpenGL device made through the layer's drawables, with or
  // without a window.
  unsigned long presentCount() const;
};

// The process's device, chosen once by VELMORA_GPU: "record" the recording device,
// "gl" (the default) the OpenGL device when one is registered, else recording.
Device CreateSystemDefaultDevice();
Device NewRecordingDevice();
// The OpenGL device on the calling thread's current context (OpenGL 3.3 core or
// later); null when no such context is current. Pass it to RegisterOpenGLDevice.
Device NewOpenGLDevice();
// Where the OpenGL device plugs in; null goes back to recording only.
void RegisterOpenGLDevice(Device (*factory)());

// Turns a library's text into its entry functions. The recording device uses it
// without compiling for a GPU; the default is the GLSL translator (it refuses what
// the OpenGL device would refuse to translate), and null puts it back.
struct LibraryEntries {
  std::vector<std::string> vertex, fragment;  // entry function names
};
using LibraryTranslator = bool (*)(const std::string& source, LibraryEntries* entries, Error* error);
void SetLibraryTranslator(LibraryTranslator translator);

}  // namespace duzod
