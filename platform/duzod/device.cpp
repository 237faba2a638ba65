// The Duzod renderer's device, its GPU-buffer table with the interleaved vertex
// layouts, and its texture table.
#include <limits.h>  // Required for: INT_MAX
#include <stdio.h>   // Required for: fputs, stderr
#include <stdlib.h>  // Required for: calloc, free
#include <string.h>  // Required for: memcpy

#include <algorithm>

#include "foundation/debuglog.h"  // Required for: Logg
#include "platform/duzod/renderer.h"
#include "render/vertexbuffer.h"

using namespace duzod;

DUZODRenderer* kernelDUZODRender = nullptr;

void DuzodLogLine(const char* text) {
  fputs(text, stderr);
  fputc('\n', stderr);
  Logg("duzod", text);
}

namespace {

// Interleaved strides in bytes by layout code; 8 has a stride but no packing.
constexpr int kStrides[11] = {36, 20, 28, 36, 44, 32, 44, 52, 56, 72, 60};

int Fold(int layout) { return layout >= 32 ? layout - 32 : layout; }
bool Skinned(const CVertexBuffer* vb) { return (vb->format & VB_SKINNING) != 0; }
// Stride of the buffer's layout, 0 for a code without one.
int Stride(const CVertexBuffer* vb) {
  const int f = Fold(vb->vertex_layout);
  return f >= 0 && f <= 10 ? kStrides[f] + (Skinned(vb) ? 16 : 0) : 0;
}

// One field of a vertex: its array (null: the default) and width in floats.
struct Field {
  const float* array;
  int width;
  float fallback;  // colours default to white, the rest to zero
};

const float kWhite[4] = {1, 1, 1, 1};
const float kZeros[4] = {0, 0, 0, 0};

// Copies field k of vertex i (widths fixed at compile time, so each copy is a few moves).
template <int W, int... Rest>
inline void CopyVertex(float* out, const float* const* in, const size_t* step, size_t i) {
  memcpy(out, in[0] + i * step[0], sizeof(float) * W);
  if constexpr (sizeof...(Rest) > 0) CopyVertex<Rest...>(out + W, in + 1, step + 1, i);
}

// Writes n vertices of the fields (widths W...) one after the other; a missing
// array repeats its default.
template <int... W>
void Pack(float* out, const Field* fields, int n) {
  constexpr int count = (int)sizeof...(W);
  constexpr int stride = (W + ...);
  const float* in[count];
  size_t step[count];
  for (int f = 0; f < count; ++f) {
    in[f] = fields[f].array ? fields[f].array : fields[f].fallback != 0 ? kWhite : kZeros;
    step[f] = fields[f].array ? (size_t)fields[f].width : 0;
  }
  bool dense = true;
  for (int f = 0; f < count; ++f) dense = dense && fields[f].array;
  if (dense) {  // every array present: the steps are the widths, known here
    constexpr size_t widths[count] = {(size_t)W...};
    for (int i = 0; i < n; ++i, out += stride) CopyVertex<W...>(out, in, widths, (size_t)i);
    return;
  }
  for (int i = 0; i < n; ++i, out += stride) CopyVertex<W...>(out, in, step, (size_t)i);
}

// Packs n vertices in the buffer's layout (format 8 and skinned layouts other than
// 5 are not packed); false when the layout has no packing.
bool PackLayout(const CVertexBuffer* vb, float* out, int n) {
  const Field P{vb->positions, 3, 0}, N{vb->normals, 3, 0}, C{vb->colours, 4, 1};
  const Field T0{vb->texcoords0, 2, 0}, T1{vb->texcoords1, 2, 0}, T2{vb->texcoords2, 2, 0}, T3{vb->texcoords3, 2, 0};
  const int f = Fold(vb->vertex_layout);
  if (Skinned(vb)) {
    if (f != 5) return false;
    const Field s[] = {P, Field{vb->skin, 4, 0}, N, T0};
    Pack<3, 4, 3, 2>(out, s, n);
    return true;
  }
  switch (f) {
    case 0:
    case 3: {
      const Field s[] = {P, C, T0};
      Pack<3, 4, 2>(out, s, n);
      return true;
    }
    case 1: {
      const Field s[] = {P, T0};
      Pack<3, 2>(out, s, n);
      return true;
    }
    case 2: {
      const Field s[] = {P, C};
      Pack<3, 4>(out, s, n);
      return true;
    }
    case 4:
    case 6: {
      const Field s[] = {P, C, T0, T1};
      Pack<3, 4, 2, 2>(out, s, n);
      return true;
    }
    case 5: {
      const Field s[] = {P, N, T0};
      Pack<3, 3, 2>(out, s, n);
      return true;
    }
    case 7: {
      const Field s[] = {P, C, T0, T1, T2};
      Pack<3, 4, 2, 2, 2>(out, s, n);
      return true;
    }
    case 9: {  // the vertex header's order: normal before colour
      const Field s[] = {P, N, C, T0, T1, T2, T3};
      Pack<3, 3, 4, 2, 2, 2, 2>(out, s, n);
      return true;
    }
    case 10: {
      const Field s[] = {P, C, T0, T1, T2, T3};
      Pack<3, 4, 2, 2, 2, 2>(out, s, n);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

DUZODRenderer::DUZODRenderer() {
  kernelDUZODRender = this;
  textures.assign(DUZOD_TEXTURE_SLOTS, nullptr);
  MTL_Buffers.resize(DUZOD_BUFFER_SLOTS);
  MTL_tabBuffers.assign(DUZOD_BUFFER_SLOTS, 0);
  nMTL_tabBuffers = 0;
  zbufferstate = -1;
  depthStateDesc = DepthStencilDescriptor();
  tmpcomparefn = CompareFunctionLess;
  BlendEnable = false;
  SrcBlend = 2;
  DstBlend = 1;
  stencilshd = 0;
  for (int k = 0; k < DUZOD_SURFACES; ++k) secondaryW[k] = secondaryH[k] = -1;
  resetTextureCaches();
  setZBufferStencil(1, 1);
  setZBufferStencil(12, 265);
  retina = 1.0f;
}

DUZODRenderer::~DUZODRenderer() {
  for (int k = 0; k < DUZOD_EFFECT_SLOTS; ++k) releaseEffect(k);
  for (DUZODTexture*& t : textures) {
    delete t;
    t = nullptr;
  }
  if (kernelDUZODRender == this) kernelDUZODRender = nullptr;
}

void DUZODRenderer::configure(AppDUZODView* view) {
  STARTED = false;
  BlendChange = false;
  MTL_BuffersforRelease.clear();
  _device = view ? view->_duzodLayer.device() : Device();
  _view = view;
  vbeffprev = nullptr;
  writeColor = true;
  changedepth = true;
  changerender = true;
  oldSrcBlend = oldDstBlend = -1;
  _rendertarget = -1;
  if (view) {
    view->setDepthPixelFormat(PixelFormatDepth32Float_Stencil8);
    view->setStencilPixelFormat(PixelFormatInvalid);
  }
  depthPixelFormat = PixelFormatDepth32Float_Stencil8;
  stencilPixelFormat = PixelFormatInvalid;
  _commandQueue = _device.newCommandQueue();
  pipelineStateDescriptor = RenderPipelineDescriptor();
  pipelineStateDescriptor.setLabel("MyPipeline");
  pipelineStateDescriptor.setSampleCount(1);
  pipelineStateDescriptor.colorAttachments(0).setPixelFormat(PixelFormatBGRA8Unorm);
  pipelineStateDescriptor.setDepthAttachmentPixelFormat(depthPixelFormat);
  pipelineStateDescriptor.setStencilAttachmentPixelFormat(depthPixelFormat);  // one texture for both
  if (!samplerlinear) {
    SamplerDescriptor d;
    d.setSAddressMode(SamplerAddressModeRepeat);
    d.setTAddressMode(SamplerAddressModeRepeat);
    d.setRAddressMode(SamplerAddressModeRepeat);
    d.setMinFilter(SamplerMinMagFilterLinear);
    d.setMagFilter(SamplerMinMagFilterLinear);
    d.setMipFilter(SamplerMipFilterLinear);
    samplerlinear = _device.newSamplerStateWithDescriptor(d);
  }
  if (!samplerpoint) {
    SamplerDescriptor d;
    d.setSAddressMode(SamplerAddressModeRepeat);
    d.setTAddressMode(SamplerAddressModeRepeat);
    d.setRAddressMode(SamplerAddressModeRepeat);
    d.setMinFilter(SamplerMinMagFilterLinear);
    d.setMagFilter(SamplerMinMagFilterLinear);
    d.setMipFilter(SamplerMipFilterNotMipmapped);
    samplerpoint = _device.newSamplerStateWithDescriptor(d);
  }
}

void DUZODRenderer::reshape(AppDUZODView* view) {
  if (!view) return;
  _device = view->_duzodLayer.device();
  _view = view;
}

// ---- GPU-buffer slots ----

int DUZODRenderer::takeSlot() {
  for (int s = std::max(nMTL_tabBuffers, 0); s < DUZOD_BUFFER_SLOTS; ++s) {
    if (!MTL_tabBuffers[s]) {
      MTL_tabBuffers[s] = 1;
      nMTL_tabBuffers = s + 1;
      return s;
    }
  }
  return -1;  // the table is full
}

void DUZODRenderer::freeSlot(int slot) {
  if (slot < 0 || slot >= DUZOD_BUFFER_SLOTS || !MTL_tabBuffers[slot]) return;
  MTL_Buffers[slot] = Buffer();
  MTL_tabBuffers[slot] = 0;
  if (slot < nMTL_tabBuffers) nMTL_tabBuffers = slot;
}

void DUZODRenderer::bufferInit(CVertexBuffer* vb) {
  if (!vb) return;
  free(vb->staging);  // a second Init without a release between
  vb->staging = nullptr;
  vb->staging_size = 0;
  vb->vertex_slot = takeSlot();
  const int stride = Stride(vb);
  if (stride > 0 && vb->vertex_capacity > 0) {
    vb->staging = calloc((size_t)vb->vertex_capacity, (size_t)stride);  // zeroed: unpacked layouts upload zeros
    if (vb->staging) vb->staging_size = (int)std::min<long long>((long long)stride * vb->vertex_capacity, INT_MAX);
  }
  vb->index_slot = takeSlot();
  if (Fold(vb->vertex_layout) == 5)
    for (int k = 0; k < std::min(vb->stream_count, 1024); ++k) vb->stream_slots[k] = takeSlot();
}

void DUZODRenderer::bufferCreate(const void* bytes, UInteger length, int slot) {
  if (slot < 0 || slot >= DUZOD_BUFFER_SLOTS || !MTL_tabBuffers[slot] || !bytes || !length) return;
  // A device that runs draws as they are encoded rewrites the slot's buffer.
  if (MTL_Buffers[slot].replaceContents(bytes, length)) return;
  if (MTL_Buffers[slot]) {
    // The GPU may still read it: kept until the open frame is committed.
    if (STARTED) MTL_BuffersforRelease.push_back(MTL_Buffers[slot]);
    MTL_Buffers[slot] = Buffer();
  }
  MTL_Buffers[slot] = _device.newBufferWithBytes(bytes, length, ResourceStorageModeManaged);
}

void DUZODRenderer::bufferVBUpdate(CVertexBuffer* vb) {
  if (!vb || vb->vertex_count <= 0 || !vb->staging) return;
  const int stride = Stride(vb);
  if (stride <= 0) return;
  // Never more than the staging block holds.
  const int count = std::min(vb->vertex_count, vb->vertex_capacity);
  vb->staging_size = (int)std::min<long long>((long long)stride * count, INT_MAX);
  if (Skinned(vb)) {
    PackLayout(vb, (float*)vb->staging, count);
    bufferCreate(vb->staging, (UInteger)stride * (UInteger)vb->vertex_capacity, vb->vertex_slot);
    return;
  }
  PackLayout(vb, (float*)vb->staging, count);
  bufferCreate(vb->staging, (UInteger)stride * (UInteger)count, vb->vertex_slot);
}

void DUZODRenderer::bufferVBStreamUpdate(CVertexBuffer* vb, int stream) {
  if (!vb || vb->vertex_layout != 5 || vb->stream_count < 1 || stream < 0 || stream >= std::min(vb->stream_count, 1024) ||
      vb->vertex_capacity <= 0)
    return;
  const Field s[] = {Field{vb->stream_positions ? vb->stream_positions[stream] : nullptr, 3, 0},
                     Field{vb->stream_normals ? vb->stream_normals[stream] : nullptr, 3, 0},
                     Field{vb->texcoords0, 2, 0}};
  std::vector<float> block((size_t)vb->vertex_capacity * 8);
  Pack<3, 3, 2>(block.data(), s, vb->vertex_capacity);
  bufferCreate(block.data(), block.size() * sizeof(float), vb->stream_slots[stream]);
}

void DUZODRenderer::bufferIBUpdate(CVertexBuffer* vb) {
  if (!vb || !vb->indices || vb->index_capacity <= 0) return;
  bufferCreate(vb->indices, (UInteger)vb->index_capacity * 4, vb->index_slot);
}

void DUZODRenderer::bufferKill(CVertexBuffer* vb) {
  if (!vb) return;
  freeSlot(vb->index_slot);
  freeSlot(vb->vertex_slot);
  for (int k = 0; k < std::min(vb->stream_count, 1024); ++k) {
    freeSlot(vb->stream_slots[k]);
    vb->stream_slots[k] = -1;
  }
  vb->vertex_slot = vb->index_slot = -1;
  vb->staging_size = 0;
  free(vb->staging);
  vb->staging = nullptr;
}

// ---- Textures ----

bool DUZODTexture::finalize(const Device& device, const void* pixels, int width, int height) {
  if (_texture) return true;
  _width = (unsigned)width;
  _height = (unsigned)height;
  _mipmap = false;
  TextureDescriptor d = TextureDescriptor::texture2DDescriptorWithPixelFormat(PixelFormatRGBA8Unorm, _width, _height, false);
  _target = (unsigned)d.textureType;
  _texture = device.newTextureWithDescriptor(d);
  // Without pixels the texture stays as made: black.
  if (pixels)
    _texture.replaceRegion(RegionMake2D(0, 0, _width, _height), 0, 0, pixels, _width * 4, (UInteger)_width * _height * 4);
  return true;
}

bool DUZODTexture::finalizeWithMipMap(const Device& device, const void* pixels, int width, int height, int) {
  if (_texture) return true;
  _width = (unsigned)width;
  _height = (unsigned)height;
  _mipmap = true;
  TextureDescriptor d = TextureDescriptor::texture2DDescriptorWithPixelFormat(PixelFormatRGBA8Unorm, _width, _height, true);
  d.setSampleCount(1);
  _target = (unsigned)d.textureType;
  _texture = device.newTextureWithDescriptor(d);
  if (pixels) {
    _texture.replaceRegion(RegionMake2D(0, 0, _width, _height), 0, 0, pixels, _width * 4, (UInteger)_width * _height * 4);
    generateMipmapsAcceleratedForTexture(_texture, device);
  }
  return true;
}

bool DUZODTexture::modify(const Device& device, const void* pixels, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0 || !_texture || !pixels) return true;
  // Clipped to the texture; the source rows stay width x 4 bytes.
  const long long x0 = std::max<long long>(x, 0), x1 = std::min<long long>((long long)x + width, _width);
  const long long y0 = std::max<long long>(y, 0), y1 = std::min<long long>((long long)y + height, _height);
  if (x0 >= x1 || y0 >= y1) return true;
  const unsigned char* src = (const unsigned char*)pixels + ((y0 - y) * width + (x0 - x)) * 4;
  _texture.replaceRegion(RegionMake2D((UInteger)x0, (UInteger)y0, (UInteger)(x1 - x0), (UInteger)(y1 - y0)), 0, 0, src,
                         (UInteger)width * 4, 0);
  if (_mipmap) generateMipmapsAcceleratedForTexture(_texture, device);
  return true;
}

void DUZODTexture::generateMipmapsAcceleratedForTexture(const Texture& texture, const Device& device) {
  CommandQueue queue = device.newCommandQueue();
  CommandBuffer buffer = queue.commandBuffer();
  BlitCommandEncoder blit = buffer.blitCommandEncoder();
  blit.generateMipmapsForTexture(texture);
  blit.endEncoding();
  buffer.commit();
  buffer.waitUntilCompleted();
}

namespace {
bool SideOk(int side) { return side >= 1 && side <= DUZOD_MAX_SIDE; }
}  // namespace

int DUZODRenderer::newTexture(const void* pixels, int width, int height) {
  if (!SideOk(width) || !SideOk(height)) return -1;
  const auto free_slot = std::find(textures.begin(), textures.end(), nullptr);
  if (free_slot == textures.end()) return -1;
  DUZODTexture* t = new DUZODTexture();
  t->finalize(_device, pixels, width, height);
  *free_slot = t;
  return (int)(free_slot - textures.begin());
}

int DUZODRenderer::newTextureMipMap(const void* pixels, int width, int height, int levels) {
  if (!SideOk(width) || !SideOk(height)) return -1;
  const auto free_slot = std::find(textures.begin(), textures.end(), nullptr);
  if (free_slot == textures.end()) return -1;
  DUZODTexture* t = new DUZODTexture();
  t->finalizeWithMipMap(_device, pixels, width, height, levels);
  *free_slot = t;
  return (int)(free_slot - textures.begin());
}

void DUZODRenderer::modifyTexture(int id, const void* pixels, int x, int y, int width, int height) {
  if (id < 0 || id >= DUZOD_TEXTURE_SLOTS || !textures[(size_t)id]) return;
  textures[(size_t)id]->modify(_device, pixels, x, y, width, height);
}

void DUZODRenderer::deleteTexture(int id) {
  if (id < 0 || id >= DUZOD_TEXTURE_SLOTS) return;
  delete textures[(size_t)id];
  textures[(size_t)id] = nullptr;
}

Texture DUZODRenderer::textureOf(int id) const {
  if (id >= 0) return id < DUZOD_TEXTURE_SLOTS && textures[(size_t)id] ? textures[(size_t)id]->_texture : Texture();
  const int k = -1 - id;
  return k < DUZOD_SURFACES ? _renderSecondary[k] : Texture();
}
