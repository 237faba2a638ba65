// Frames and render passes of the Duzod renderer: begin, target switches between
// the window and the off-screen surfaces, clears, viewport and scissor, read-back
// and presentation; and the drawing side of the 3D view.
#include <math.h>    // Required for: floor
#include <stdlib.h>  // Required for: malloc
#include <string.h>  // Required for: memcpy, memset

#include <algorithm>

#include "platform/duzod/renderer.h"
#include "platform/kit/view.h"
#include "render/backend.h"  // Required for: MTLClear_Color_*, MTL_primary_*

using namespace duzod;

namespace {

bool SurfaceIndex(int k) { return k >= 0 && k < DUZOD_SURFACES; }

ClearColor CurrentClearColour() {
  return ClearColorMake(MTLClear_Color_R, MTLClear_Color_G, MTLClear_Color_B, MTLClear_Color_A);
}

void Attach(RenderPassDescriptor* d, const Texture& colour, const Texture& depth, UInteger c, UInteger z, UInteger s) {
  d->colorAttachments(0).setTexture(colour);
  d->colorAttachments(0).setLoadAction(c);
  d->colorAttachments(0).setStoreAction(StoreActionStore);
  d->colorAttachments(0).setClearColor(CurrentClearColour());
  d->depthAttachment.setTexture(depth);
  d->depthAttachment.setLoadAction(z);
  d->depthAttachment.setStoreAction(StoreActionStore);
  d->depthAttachment.setClearDepth(1.0);
  d->stencilAttachment.setTexture(depth);
  d->stencilAttachment.setLoadAction(s);
  d->stencilAttachment.setStoreAction(StoreActionStore);
  d->stencilAttachment.setClearStencil(0);
}

// Pixels BGRA to RGBA.
void SwapRedBlue(unsigned char* p, size_t pixels) {
  for (size_t k = 0; k < pixels; ++k) std::swap(p[4 * k], p[4 * k + 2]);
}

// The read-back staging is kept for the next read up to this size; a larger one
// is released after its read.
constexpr UInteger kKeptReadBackBytes = (UInteger)64 << 20;

}  // namespace

// ---- The view ----

AppDUZODView::AppDUZODView(kit::View* view, const Device& device) : record(view) {
  _duzodLayer = Layer::layer();
  _duzodLayer.setDevice(device);
  _duzodLayer.setPixelFormat(PixelFormatBGRA8Unorm);
  _duzodLayer.setMaximumDrawableCount(3);
}

void AppDUZODView::setupRenderPassDescriptorForTexture(const Texture& texture) {
  if (!_renderPassDescriptor) _renderPassDescriptor.reset(new RenderPassDescriptor());
  if (!_depthTex) {
    TextureDescriptor d = TextureDescriptor::texture2DDescriptorWithPixelFormat(_depthPixelFormat, texture.width(),
                                                                                texture.height(), false);
    d.setSampleCount(1);
    d.setUsage(TextureUsageRenderTarget);
    d.setStorageMode(StorageModePrivate);
    _depthTex = _duzodLayer.device().newTextureWithDescriptor(d);
  }
  Attach(_renderPassDescriptor.get(), texture, _depthTex, LoadActionLoad, LoadActionLoad, LoadActionLoad);
}

void AppDUZODView::setupRenderPassDescriptorForTextureClear(const Texture& texture) {
  setupRenderPassDescriptorForTexture(texture);
  Attach(_renderPassDescriptor.get(), texture, _depthTex, LoadActionClear, LoadActionClear, LoadActionClear);
}

void AppDUZODView::setupRenderPassDescriptorForTextureClearZBuffer(const Texture& texture) {
  setupRenderPassDescriptorForTexture(texture);
  Attach(_renderPassDescriptor.get(), texture, _depthTex, LoadActionLoad, LoadActionClear, LoadActionLoad);
}

void AppDUZODView::setupRenderPassDescriptorForTextureClearStencil(const Texture& texture) {
  setupRenderPassDescriptorForTexture(texture);
  Attach(_renderPassDescriptor.get(), texture, _depthTex, LoadActionLoad, LoadActionLoad, LoadActionClear);
}

RenderPassDescriptor* AppDUZODView::renderPassDescriptor() {
  fit();
  if (!_currentDrawable) _currentDrawable = _duzodLayer.nextDrawable();
  if (!_currentDrawable) {
    DuzodLogLine(">> ERROR: Failed to get a drawable!");
    _renderPassDescriptor.reset();
    return nullptr;
  }
  if (_renderer) _renderer->_primary = _currentDrawable.texture();
  setupRenderPassDescriptorForTexture(_currentDrawable.texture());
  return _renderPassDescriptor.get();
}

RenderPassDescriptor* AppDUZODView::clearing(UInteger colour, UInteger depth, UInteger stencil, const char* message) {
  if (!_currentDrawable) {
    DuzodLogLine(message);
    _renderPassDescriptor.reset();
    return nullptr;
  }
  setupRenderPassDescriptorForTexture(_currentDrawable.texture());
  Attach(_renderPassDescriptor.get(), _currentDrawable.texture(), _depthTex, colour, depth, stencil);
  return _renderPassDescriptor.get();
}

RenderPassDescriptor* AppDUZODView::renderPassDescriptorClear() {
  return clearing(LoadActionClear, LoadActionClear, LoadActionClear, ">> ERROR: Failed to get a drawable (clear)!");
}
RenderPassDescriptor* AppDUZODView::renderPassDescriptorClearZBuffer() {
  return clearing(LoadActionLoad, LoadActionClear, LoadActionLoad, ">> ERROR: Failed to get a drawable!");
}
RenderPassDescriptor* AppDUZODView::renderPassDescriptorClearStencil() {
  return clearing(LoadActionLoad, LoadActionLoad, LoadActionClear, ">> ERROR: Failed to get a drawable!");
}

void AppDUZODView::retinaStuff() {
  double w = record ? record->boundsWidth : 0, h = record ? record->boundsHeight : 0;
  if (_renderer && _renderer->retina > 1.5f && record) {
    const double scale = kit::ScreenOf(*record)->backingScaleFactor;
    w *= scale;
    h *= scale;
  }
  _duzodLayer.setDrawableSize(w, h);
  if (_renderer) _renderer->reshape(this);
  _depthTex = Texture();  // made again at the new size
  _layerSizeDidUpdate = false;
}

void AppDUZODView::fit() {
  if (_layerSizeDidUpdate) retinaStuff();
}

void AppDUZODView::setFrameSize(double width, double height) {
  if (record) record->boundsWidth = width, record->boundsHeight = height;
  _layerSizeDidUpdate = true;
}

void AppDUZODView::setBoundsSize(double width, double height) { setFrameSize(width, height); }

void AppDUZODView::viewDidChangeBackingProperties() { _layerSizeDidUpdate = true; }

DUZODRenderer* DuzodCreateRenderer(AppDUZODView* view) {
  DUZODRenderer* r = new DUZODRenderer();
  r->configure(view);
  r->reshape(view);
  if (view) view->_renderer = r;
  return r;
}

void DuzodDestroyRenderer() {
  DUZODRenderer* r = kernelDUZODRender;
  if (r && r->_view) r->_view->_renderer = nullptr;
  delete r;
  kernelDUZODRender = nullptr;
}

// ---- Render passes ----

void DUZODRenderer::resetTextureCaches() {
  for (int i = 0; i < DUZOD_STAGES; ++i) textures_id[i] = textures_id_vs[i] = DUZOD_NO_TEXTURE;
}

void DUZODRenderer::openedPass(bool depthUnknown) {
  ++passesOpened;
  resetTextureCaches();
  renderEncoder.setFragmentSamplerState(samplerlinear, 0);
  renderEncoder.setFragmentSamplerState(samplerpoint, 1);
  // The current stencil mode's reference holds in every pass of the frame.
  if (stencilref) renderEncoder.setStencilReferenceValue(stencilref);
  if (alphatest) renderEncoder.setAlphaTest(true, alpharef);
  vbeffprev = nullptr;
  vbprev = nullptr;
  encodercull = -1;
  blocksof = nullptr;
  changedepth = true;
  if (depthUnknown) zbufferstate = -1;
}

bool DUZODRenderer::begin() {
  if (STARTED) return true;
  resetTextureCaches();
  statelinetri = 0;
  // A frame ended without a present leaves its command buffer uncommitted: it
  // goes now, and with it whatever it kept alive.
  MTL_BuffersforRelease.clear();
  commandBuffer = _commandQueue.commandBuffer();
  // Without a drawable there is no descriptor and so no encoder: the window's
  // draws do nothing until the next frame; surfaces still work.
  renderEncoder = commandBuffer.renderCommandEncoderWithDescriptor(_view ? _view->renderPassDescriptor() : nullptr);
  openedPass(true);
  _rendertarget = -1;
  BlendChange = true;
  STARTED = true;
  return true;
}

void DUZODRenderer::end() {
  if (STARTED) {
    renderEncoder.endEncoding();
    renderEncoder = RenderCommandEncoder();
  }
  STARTED = false;
}

void DUZODRenderer::flipdoublebuffer() {
  if (STARTED) {
    renderEncoder.endEncoding();
    renderEncoder = RenderCommandEncoder();
  }
  resetTextureCaches();
  STARTED = false;
  const kit::SystemVersion v = kit::OperatingSystemVersion();
  const Drawable drawable = _view ? _view->currentDrawable() : Drawable();
  if (v.known && v.minor >= 14) drawable.presentAfterMinimumDuration((double)0.016666668f);
  else commandBuffer.presentDrawable(drawable);
  commandBuffer.commit();
  MTL_BuffersforRelease.clear();
  commandBuffer = CommandBuffer();
  if (_view) _view->next();
}

void DUZODRenderer::finish() {
  if (STARTED) {
    renderEncoder.endEncoding();
    renderEncoder = RenderCommandEncoder();
  }
  resetTextureCaches();
  STARTED = false;
  commandBuffer.commit();
  commandBuffer = CommandBuffer();
}

void DUZODRenderer::setSecondary(int k) {
  if (!STARTED || !SurfaceIndex(k)) return;
  vbeffprev = nullptr;
  resetTextureCaches();
  if (_rendertarget != k) {
    renderEncoder.endEncoding();
    renderEncoder = commandBuffer.renderCommandEncoderWithDescriptor(
        _renderSecondary[k] ? _renderPassDescriptorSecondary[k].get() : nullptr);
    openedPass(true);
  }
  renderEncoder.setFragmentSamplerState(samplerlinear, 0);
  renderEncoder.setFragmentSamplerState(samplerpoint, 1);
  _rendertarget = k;
}

void DUZODRenderer::setPrimary() {
  if (!STARTED) return;
  vbeffprev = nullptr;
  resetTextureCaches();
  if (_rendertarget != -1) {
    renderEncoder.endEncoding();
    renderEncoder = commandBuffer.renderCommandEncoderWithDescriptor(_view ? _view->renderPassDescriptor() : nullptr);
    openedPass(true);
  }
  _rendertarget = -1;
}

void DUZODRenderer::setupRenderPassDescriptorForSecondary(int k, int w, int h) {
  if (!SurfaceIndex(k) || w < 1 || h < 1 || w > DUZOD_MAX_SIDE || h > DUZOD_MAX_SIDE) return;
  if (!_renderPassDescriptorSecondary[k]) _renderPassDescriptorSecondary[k].reset(new RenderPassDescriptor());
  secondaryW[k] = w;
  secondaryH[k] = h;
  if (!_renderSecondary[k]) {
    TextureDescriptor d = TextureDescriptor::texture2DDescriptorWithPixelFormat(PixelFormatBGRA8Unorm, (UInteger)w,
                                                                                (UInteger)h, false);
    d.setUsage(TextureUsageShaderRead | TextureUsageRenderTarget);
    d.setStorageMode(StorageModePrivate);
    d.setSampleCount(1);
    _renderSecondary[k] = _device.newTextureWithDescriptor(d);
  }
  if (!_depthSecondary[k]) {
    TextureDescriptor d = TextureDescriptor::texture2DDescriptorWithPixelFormat(depthPixelFormat, (UInteger)w,
                                                                                (UInteger)h, false);
    d.setUsage(TextureUsageRenderTarget);
    d.setStorageMode(StorageModePrivate);
    d.setSampleCount(1);
    _depthSecondary[k] = _device.newTextureWithDescriptor(d);
  }
  Attach(_renderPassDescriptorSecondary[k].get(), _renderSecondary[k], _depthSecondary[k], LoadActionLoad,
         LoadActionLoad, LoadActionLoad);
}

namespace {
void SecondaryClear(DUZODRenderer* r, int k, UInteger c, UInteger z, UInteger s) {
  if (!SurfaceIndex(k)) return;
  std::unique_ptr<RenderPassDescriptor>& d = r->_renderPassDescriptorSecondaryClear[k];
  if (!d) d.reset(new RenderPassDescriptor());
  Attach(d.get(), r->_renderSecondary[k], r->_depthSecondary[k], c, z, s);
}
}  // namespace

void DUZODRenderer::setupRenderPassDescriptorForSecondaryClear(int k) {
  SecondaryClear(this, k, LoadActionClear, LoadActionClear, LoadActionClear);
}
void DUZODRenderer::setupRenderPassDescriptorForSecondaryClearZBuffer(int k) {
  SecondaryClear(this, k, LoadActionLoad, LoadActionClear, LoadActionLoad);
}
void DUZODRenderer::setupRenderPassDescriptorForSecondaryClearStencil(int k) {
  SecondaryClear(this, k, LoadActionLoad, LoadActionLoad, LoadActionClear);
}

void DUZODRenderer::cleanRenderPassDescriptorForSecondary(int k) {
  if (!SurfaceIndex(k)) return;
  secondaryW[k] = secondaryH[k] = -1;
  _renderSecondary[k] = Texture();
  _depthSecondary[k] = Texture();
  // The descriptors stay and take the new textures at the next set-up.
  for (auto* d : {_renderPassDescriptorSecondary[k].get(), _renderPassDescriptorSecondaryClear[k].get()})
    if (d) Attach(d, Texture(), Texture(), LoadActionLoad, LoadActionLoad, LoadActionLoad);
}

namespace {
enum ClearKind { CLEAR_ALL, CLEAR_DEPTH, CLEAR_STENCIL };

void Clear(DUZODRenderer* r, ClearKind kind) {
  if (!r->STARTED) return;
  r->renderEncoder.endEncoding();
  RenderPassDescriptor* d = nullptr;
  const int k = r->_rendertarget;
  if (k < 0) {
    AppDUZODView* v = r->_view;
    d = !v ? nullptr
           : kind == CLEAR_ALL   ? v->renderPassDescriptorClear()
           : kind == CLEAR_DEPTH ? v->renderPassDescriptorClearZBuffer()
                                 : v->renderPassDescriptorClearStencil();
  } else if (SurfaceIndex(k) && r->_renderSecondary[k]) {
    if (kind == CLEAR_ALL) r->setupRenderPassDescriptorForSecondaryClear(k);
    else if (kind == CLEAR_DEPTH) r->setupRenderPassDescriptorForSecondaryClearZBuffer(k);
    else r->setupRenderPassDescriptorForSecondaryClearStencil(k);
    d = r->_renderPassDescriptorSecondaryClear[k].get();
  }
  r->renderEncoder = r->commandBuffer.renderCommandEncoderWithDescriptor(d);
  r->openedPass(false);
}
}  // namespace

void DUZODRenderer::clearVideoAndZbuffer() { Clear(this, CLEAR_ALL); }
void DUZODRenderer::clearZBuffer() { Clear(this, CLEAR_DEPTH); }
void DUZODRenderer::clearStencil() { Clear(this, CLEAR_STENCIL); }

void DUZODRenderer::setViewport(float x1, float y1, float x2, float y2) {
  if (!STARTED) return;
  renderEncoder.setViewport(Viewport{x1, y1, (double)x2 - x1, (double)y2 - y1, 0.0, 1.0});
}

void DUZODRenderer::setScissor(float x1, float y1, float x2, float y2) {
  if (!STARTED) return;
  // Clipped to the current target: a negative or inverted rectangle becomes
  // smaller or empty, never huge.
  const Texture& t = _rendertarget >= 0 && SurfaceIndex(_rendertarget) ? _renderSecondary[_rendertarget] : _primary;
  const double w = (double)t.width(), h = (double)t.height();
  auto clip = [](double v, double hi) { return v != v ? 0.0 : std::min(std::max(floor(v), 0.0), hi); };
  const double a = clip(x1, w), b = clip(y1, h), c = clip(x2, w), d = clip(y2, h);
  ScissorRect r;
  if (c > a && d > b) r = ScissorRect{(UInteger)a, (UInteger)b, (UInteger)(c - a), (UInteger)(d - b)};
  renderEncoder.setScissorRect(r);
}

unsigned char* DUZODRenderer::getRAWScreen() {
  const UInteger w = _primary.width(), h = _primary.height();
  MTL_primary_x = (int)w;
  MTL_primary_y = (int)h;
  if (!_primary || !w || !h) return nullptr;
  unsigned char* out = (unsigned char*)malloc(w * h * 4);
  if (!out) return nullptr;
  _primary.getBytes(out, w * 4, RegionMake2D(0, 0, w, h), 0);
  SwapRedBlue(out, w * h);
  return out;
}

unsigned char* DUZODRenderer::getRAWSecondary(int k) {
  if (!SurfaceIndex(k) || !_renderSecondary[k]) return nullptr;
  const UInteger w = _renderSecondary[k].width(), h = _renderSecondary[k].height();
  const UInteger bytes = w * h * 4;
  unsigned char* out = (unsigned char*)malloc(bytes);
  if (!out) return nullptr;
  const bool frame = (bool)commandBuffer;
  if (frame) {
    if (STARTED) renderEncoder.endEncoding();
    renderEncoder = RenderCommandEncoder();
    commandBuffer.commit();
    commandBuffer.waitUntilCompleted();
  }
  // Outside a frame the read-back has its own command buffer and opens no pass.
  CommandBuffer copy = _commandQueue.commandBuffer();
  // One staging for every read: each copy into it is waited for before it is read.
  if (!_readBack || _readBack.length() < bytes) {
    _readBack = Buffer();
    _readBack = _device.newBufferWithLength(bytes, ResourceStorageModeShared);
  }
  // The copy gives RGBA bytes: the OpenGL device reads the texels as stored,
  // with no conversion to BGRA and back.
  BlitCommandEncoder blit = copy.blitCommandEncoder();
  blit.copyFromTexture(_renderSecondary[k], 0, 0, Origin{0, 0, 0}, Size{w, h, 1}, _readBack, 0, w * 4, bytes,
                       BlitOptionRGBAOrder);
  blit.endEncoding();
  copy.commit();
  copy.waitUntilCompleted();
  if (const void* p = _readBack ? _readBack.contents() : nullptr) memcpy(out, p, bytes);
  else memset(out, 255, bytes);  // no staging to copy into: white
  if (_readBack.length() > kKeptReadBackBytes) _readBack = Buffer();
  if (frame) {
    commandBuffer = _commandQueue.commandBuffer();
    if (STARTED) {
      // Drawing goes on where it was.
      const int t = _rendertarget;
      RenderPassDescriptor* d = t >= 0 ? (SurfaceIndex(t) && _renderSecondary[t] ? _renderPassDescriptorSecondary[t].get()
                                                                               : nullptr)
                                       : (_view ? _view->renderPassDescriptor() : nullptr);
      renderEncoder = commandBuffer.renderCommandEncoderWithDescriptor(d);
      openedPass(true);
    }
  }
  return out;
}
