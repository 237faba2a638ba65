// The objects behind the Duzod handles: one interface per kind, which each device
// (recording, OpenGL) implements. Only the devices and the handle forwarders include it.
#pragma once

#include "platform/duzodkit/duzod.h"

namespace duzod {
namespace impl {

struct Object {
  unsigned long serial = 0;
  virtual ~Object() = default;
};

struct FunctionObject : Object {
  std::string name;
  bool vertex = false;  // else fragment
  std::shared_ptr<LibraryObject> library;
};

struct LibraryObject : Object {
  virtual Function newFunctionWithName(const std::string& name) = 0;
};

struct BufferObject : Object {
  virtual void* contents() = 0;
  virtual UInteger length() = 0;
  // Takes new bytes in place, when the device can (draws already encoded keep
  // what they read); false leaves the buffer as it was.
  virtual bool replaceContents(const void*, UInteger) { return false; }
};

struct TextureObject : Object {
  TextureDescriptor descriptor;
  virtual void replaceRegion(Region region, UInteger level, UInteger slice, const void* bytes, UInteger bytesPerRow,
                             UInteger bytesPerImage) = 0;
  virtual void getBytes(void* bytes, UInteger bytesPerRow, Region region, UInteger level) = 0;
};

struct SamplerObject : Object {
  SamplerDescriptor descriptor;
};
struct DepthStencilObject : Object {
  DepthStencilDescriptor descriptor;
};
struct PipelineObject : Object {
  RenderPipelineDescriptor descriptor;
};

struct RenderEncoderObject : Object {
  virtual void setRenderPipelineState(const RenderPipelineState& state) = 0;
  virtual void setDepthStencilState(const DepthStencilState& state) = 0;
  virtual void setStencilReferenceValue(unsigned value) = 0;
  virtual void setDepthBias(float bias, float slopeScale, float clamp) = 0;
  // Fragments whose colour alpha is under the reference are discarded while on.
  virtual void setAlphaTest(bool, float) {}
  virtual void setTriangleFillMode(UInteger mode) = 0;
  virtual void setFrontFacingWinding(UInteger winding) = 0;
  virtual void setCullMode(UInteger mode) = 0;
  virtual void setDepthClipMode(UInteger mode) = 0;
  virtual void setViewport(Viewport viewport) = 0;
  virtual void setScissorRect(ScissorRect rect) = 0;
  virtual void setVertexBuffer(const Buffer& buffer, UInteger offset, UInteger index) = 0;
  virtual void setVertexBytes(const void* bytes, UInteger length, UInteger index) = 0;
  virtual void setFragmentBytes(const void* bytes, UInteger length, UInteger index) = 0;
  virtual void setFragmentTexture(const Texture& texture, UInteger index) = 0;
  virtual void setVertexTexture(const Texture& texture, UInteger index) = 0;
  virtual void setFragmentSamplerState(const SamplerState& sampler, UInteger index) = 0;
  virtual void drawIndexedPrimitives(UInteger type, UInteger indexCount, UInteger indexType, const Buffer& indexBuffer,
                                     UInteger indexBufferOffset) = 0;
  virtual void drawPrimitives(UInteger type, UInteger vertexStart, UInteger vertexCount) = 0;
  virtual void endEncoding() = 0;
};

struct BlitEncoderObject : Object {
  virtual void generateMipmapsForTexture(const Texture& texture) = 0;
  virtual void copyFromTexture(const Texture& source, UInteger sourceSlice, UInteger sourceLevel, Origin sourceOrigin,
                               Size sourceSize, const Buffer& destination, UInteger destinationOffset,
                               UInteger destinationBytesPerRow, UInteger destinationBytesPerImage,
                               UInteger options) = 0;
  virtual void endEncoding() = 0;
};

struct CommandBufferObject : Object {
  virtual RenderCommandEncoder renderCommandEncoderWithDescriptor(const RenderPassDescriptor& descriptor) = 0;
  virtual BlitCommandEncoder blitCommandEncoder() = 0;
  virtual void presentDrawable(const Drawable& drawable) = 0;
  virtual void commit() = 0;
  virtual void waitUntilCompleted() = 0;
};

struct CommandQueueObject : Object {
  virtual CommandBuffer commandBuffer() = 0;
};

struct DeviceObject : Object {
  virtual std::string name() = 0;
  virtual CommandQueue newCommandQueue() = 0;
  virtual Buffer newBufferWithBytes(const void* bytes, UInteger length, UInteger options) = 0;
  virtual Texture newTextureWithDescriptor(const TextureDescriptor& descriptor) = 0;
  virtual SamplerState newSamplerStateWithDescriptor(const SamplerDescriptor& descriptor) = 0;
  virtual DepthStencilState newDepthStencilStateWithDescriptor(const DepthStencilDescriptor& descriptor) = 0;
  virtual RenderPipelineState newRenderPipelineStateWithDescriptor(const RenderPipelineDescriptor& descriptor,
                                                                   Error* error) = 0;
  virtual Library newLibraryWithSource(const std::string& source, const CompileOptions& options, Error* error) = 0;
  // A new drawable of the layer showing one of its textures.
  virtual Drawable newDrawable(LayerObject* layer, const Texture& texture) = 0;
};

struct DrawableObject : Object {
  Texture texture;
  LayerObject* layer = nullptr;  // the layer outlives what it hands out while in use
  int presents = 0;
  virtual void present(double minimumSeconds) = 0;
};

struct LayerObject : Object {
  Device device;
  UInteger pixelFormat = PixelFormatBGRA8Unorm;
  bool framebufferOnly = true;
  UInteger maximumDrawableCount = 3;
  Size drawableSize;
  Texture textures[3];  // made at the drawable size when first needed
  int next = 0;
  void (*hook)(void*) = nullptr;
  void* hookContext = nullptr;
  // The window a present shows the drawable in (OpenGL device); null swap: none.
  void (*swap)(void*) = nullptr;
  void* swapContext = nullptr;
  UInteger windowWidth = 0, windowHeight = 0;
  unsigned long presents = 0;
  double lastPresent = -1;  // of the last present to the window (monotonic seconds), -1 for none
};

// Library translation in use (never null).
LibraryTranslator Translator();

}  // namespace impl
}  // namespace duzod
