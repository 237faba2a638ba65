// The editor's Duzod renderer: its device, buffer and texture tables, render
// states and pipelines, frames and render passes, effects and draws, and the
// drawing side of the 3D view. Main thread only.
#pragma once

#include <memory>  // Required for: std::unique_ptr
#include <vector>  // Required for: std::vector

#include "platform/duzodkit/duzod.h"

class CVertexBuffer;
class CVertexProgram;
struct vpRenderState;
struct Env;
class AppDUZODView;
class DUZODRenderer;
namespace kit {
struct View;
}

// The one renderer (null until it is made).
extern DUZODRenderer* kernelDUZODRender;

enum : int {
  DUZOD_BUFFER_SLOTS = 16384,
  DUZOD_TEXTURE_SLOTS = 16384,
  DUZOD_EFFECT_SLOTS = 1024,
  DUZOD_SURFACES = 32,
  DUZOD_STAGES = 16,
  DUZOD_PASSES = 16,
  DUZOD_NO_TEXTURE = -666,
  DUZOD_MAX_SIDE = 16384,
};

class DUZODTexture {
 public:
  duzod::Texture _texture;
  unsigned _target = 2, _width = 0, _height = 0, _depth = 1, _format = 80;
  bool _mipmap = false;

  // Make the texture from RGBA rows (null pixels: black); true.
  bool finalize(const duzod::Device& device, const void* pixels, int width, int height);
  bool finalizeWithMipMap(const duzod::Device& device, const void* pixels, int width, int height, int levels);
  // Replaces a rectangle of level 0 (clipped to the texture); true.
  bool modify(const duzod::Device& device, const void* pixels, int x, int y, int width, int height);
  static void generateMipmapsAcceleratedForTexture(const duzod::Texture& texture, const duzod::Device& device);

  const duzod::Texture& texture() const { return _texture; }
  unsigned target() const { return _target; }
  unsigned width() const { return _width; }
  unsigned height() const { return _height; }
  unsigned depth() const { return _depth; }
  unsigned format() const { return _format; }
  bool mipmap() const { return _mipmap; }
};

// One compiled shader as Duzod sees it.
struct MTLShader {
  duzod::Function vertex[DUZOD_PASSES], fragment[DUZOD_PASSES];
  CVertexProgram* vp = nullptr;
  int npass = 0;
};

class MTLEffect {
 public:
  duzod::Library _library;
  MTLShader _shader;
  duzod::Buffer vertexParameters, fragmentParameters;
  std::vector<float> _vertexOffset;
  std::vector<float> _fragmentOffset;  // empty: the program has no fragment constants
  unsigned sizeVertexParameters = 0, sizeFragmentParameters = 0;
  duzod::Device _device;
  // For each pass and blend key, the index of its state in pipelineStates; -1 none.
  std::unique_ptr<short[]> pipelines[DUZOD_PASSES];
  std::vector<duzod::RenderPipelineState> pipelineStates;
  int npipelineStates = 0;

  // Compiles the program's library; null when it does not compile (logged).
  static MTLEffect* init(CVertexProgram* program, const duzod::Device& device);
  void associate(CVertexProgram* program);
  void setMatrix(Env* parameter);
  void setMatrixList(Env* parameter);
  void setVector(Env* parameter);
  void setVectorList(Env* parameter);
  const duzod::Function& Vertex(int pass) const { return _shader.vertex[pass & (DUZOD_PASSES - 1)]; }
  const duzod::Function& Fragment(int pass) const { return _shader.fragment[pass & (DUZOD_PASSES - 1)]; }
  int NumberPass() const { return _shader.npass; }
  void makebuffers();
  void set(const duzod::Device&) {}
  // The cache entry of a pass and key (made on first use).
  short& pipeline(int pass, int key);

 private:
  // The declared parameters in block order: position and room in floats, name.
  struct Entry {
    int offset, floats;
    const char* name;
  };
  std::vector<Entry> layout;
  // The vertex position of the parameter (cached in it) and its room in floats; -1 none.
  int vertexPosition(Env* parameter, int* room);
  void toVertex(Env* parameter, const float* values, long long floats);
};

class DUZODRenderer {
 public:
  duzod::Device _device;
  duzod::CommandQueue _commandQueue;
  duzod::CommandBuffer commandBuffer;
  duzod::RenderPipelineState _pipelineState;
  duzod::RenderCommandEncoder renderEncoder;
  duzod::UInteger tmpcomparefn = duzod::CompareFunctionLess;
  int zbufferstate = -1;
  duzod::DepthStencilDescriptor depthStateDesc;
  duzod::DepthStencilState _depthState;
  std::vector<DUZODTexture*> textures;  // DUZOD_TEXTURE_SLOTS entries; null: free
  bool BlendEnable = false;
  int SrcBlend = 2, DstBlend = 1;
  int oldSrcBlend = -1, oldDstBlend = -1;
  bool BlendChange = false;
  int stencilshd = 0;
  unsigned stencilref = 0;  // reference of the current stencil mode, given to every new encoder
  bool alphatest = false;   // the interface's alpha test and its reference, given to every new encoder
  float alpharef = 0.0f;
  CVertexBuffer* vbeffprev = nullptr;
  CVertexBuffer* vbprev = nullptr;
  bool STARTED = false;
  int statelinetri = 0;
  MTLEffect* fx = nullptr;
  int cull = 0;
  bool writeColor = true;
  MTLEffect* effectsstack[DUZOD_EFFECT_SLOTS] = {};
  unsigned char tab_effectsstack[DUZOD_EFFECT_SLOTS] = {};
  std::vector<duzod::Buffer> MTL_Buffers;     // DUZOD_BUFFER_SLOTS entries
  std::vector<unsigned char> MTL_tabBuffers;  // 1 where taken
  int nMTL_tabBuffers = 0;
  std::vector<duzod::Buffer> MTL_BuffersforRelease;  // grows as needed
  duzod::Texture _depthSecondary[DUZOD_SURFACES];
  duzod::Texture _renderSecondary[DUZOD_SURFACES];
  duzod::Buffer _readBack;  // the surfaces' read-back staging, kept between reads
  duzod::Texture _primary;
  int textures_id[DUZOD_STAGES];
  int textures_id_vs[DUZOD_STAGES];
  int secondaryW[DUZOD_SURFACES], secondaryH[DUZOD_SURFACES];
  std::unique_ptr<duzod::RenderPassDescriptor> _renderPassDescriptorSecondary[DUZOD_SURFACES];
  std::unique_ptr<duzod::RenderPassDescriptor> _renderPassDescriptorSecondaryClear[DUZOD_SURFACES];
  duzod::SamplerState samplerpoint, samplerlinear;
  duzod::UInteger depthPixelFormat = 0, stencilPixelFormat = 0;
  AppDUZODView* _view = nullptr;
  duzod::RenderPipelineDescriptor pipelineStateDescriptor;
  int _rendertarget = -1;
  bool changedepth = true;
  bool changerender = true;
  float retina = 1.0f;
  duzod::RenderPipelineState stripState;  // the last state made by a strip draw
  // What the current encoder holds: its cull code (-1 not set) and the holder
  // whose parameter blocks it was given.
  int encodercull = -1;
  CVertexBuffer* blocksof = nullptr;
  int passesOpened = 0;  // render encoders opened, for traces
  // Called at each fragment texture bind (for traces); null for none.
  void (*bindHook)(int stage, int id) = nullptr;

  // Blend factors by factor code (0 to 11), compare functions by compare code less
  // 256, Duzod cull modes by cull code.
  static const duzod::UInteger BlendFactor[12];
  static const duzod::UInteger stencilfn[8];
  static const duzod::UInteger cullmodes[3];

  DUZODRenderer();
  ~DUZODRenderer();
  DUZODRenderer(const DUZODRenderer&) = delete;
  DUZODRenderer& operator=(const DUZODRenderer&) = delete;

  // Device, buffers and textures.
  void configure(AppDUZODView* view);
  void reshape(AppDUZODView* view);
  int takeSlot();
  void freeSlot(int slot);
  void bufferInit(CVertexBuffer* vb);
  void bufferCreate(const void* bytes, duzod::UInteger length, int slot);
  void bufferVBUpdate(CVertexBuffer* vb);
  void bufferVBStreamUpdate(CVertexBuffer* vb, int stream);
  void bufferIBUpdate(CVertexBuffer* vb);
  void bufferKill(CVertexBuffer* vb);
  int newTexture(const void* pixels, int width, int height);
  int newTextureMipMap(const void* pixels, int width, int height, int levels);
  void modifyTexture(int id, const void* pixels, int x, int y, int width, int height);
  void deleteTexture(int id);
  // The Duzod texture of an id (-1 - k: surface k); null when there is none.
  duzod::Texture textureOf(int id) const;

  // Render states and pipelines.
  void setZBufferStencil(int kind, int value);
  void setAlphaBlending(bool on, int source, int destination);
  void setColorMask(bool red, bool green, bool blue, bool alpha);
  void setCullMode(int code);
  void setFillMode(int mode);
  void setZBias(int level);
  void setAlphaTest(bool on, float reference);
  void RenderState(const vpRenderState* record);
  int CrcPipelinesStates(const duzod::RenderPipelineDescriptor& descriptor) const;
  void blendWriteBack();
  // Selects (or makes) the effect's state for the pass; false when none can be made.
  bool selectPipeline(MTLEffect* effect, int pass);
  void rebuildDepthState();

  // Frames and render passes.
  bool begin();
  void end();
  void flipdoublebuffer();
  void finish();
  void act() {}
  void setPrimary();
  void setSecondary(int surface);
  void setupRenderPassDescriptorForSecondary(int surface, int width, int height);
  void setupRenderPassDescriptorForSecondaryClear(int surface);
  void setupRenderPassDescriptorForSecondaryClearZBuffer(int surface);
  void setupRenderPassDescriptorForSecondaryClearStencil(int surface);
  void cleanRenderPassDescriptorForSecondary(int surface);
  void clearVideoAndZbuffer();
  void clearZBuffer();
  void clearStencil();
  void setViewport(float x1, float y1, float x2, float y2);
  void setScissor(float x1, float y1, float x2, float y2);
  unsigned char* getRAWScreen();
  unsigned char* getRAWSecondary(int surface);
  void resetTextureCaches();
  // The steps after a new render encoder opens; depthUnknown at begin, switches and read-backs.
  void openedPass(bool depthUnknown);

  // Effects.
  int createEffect(CVertexProgram* program);
  void releaseEffect(int id);

  // Draws.
  void primitiveTrianglesList(AppDUZODView* view, CVertexBuffer* geometry, CVertexBuffer* holder);
  void primitiveTrianglesListMulti(AppDUZODView* view, CVertexBuffer* geometry, CVertexBuffer* holder, int start,
                                   int end, int pass);
  void primitiveTrianglesListMultiStrip(AppDUZODView* view, CVertexBuffer* geometry, CVertexBuffer* holder,
                                        int start, int end, int pass);
  void primitiveLinesList(AppDUZODView* view, CVertexBuffer* geometry, CVertexBuffer* holder);

 private:
  void rangeDraw(CVertexBuffer* geometry, CVertexBuffer* holder, int start, int end, int pass, bool strip);
  void bindTexture(int stage, int id, bool vertex);
  // Hands the holder's parameters to the effect; binds textures of the kinds asked for.
  void walkParameters(CVertexBuffer* holder, bool upload, bool fragmentTextures, bool vertexTextures, bool noCache);
  void bindGeometry(CVertexBuffer* geometry, bool block);
  void passFragmentBlock(CVertexBuffer* holder);
  bool geometryLive(CVertexBuffer* geometry) const;
};

// The drawing side of the 3D view over its record (bounds, window, screen).
class AppDUZODView {
 public:
  kit::View* record = nullptr;
  duzod::Layer _duzodLayer;
  bool _layerSizeDidUpdate = true;
  duzod::Texture _depthTex;
  DUZODRenderer* _renderer = nullptr;
  duzod::Drawable _currentDrawable;
  std::unique_ptr<duzod::RenderPassDescriptor> _renderPassDescriptor;
  duzod::UInteger _depthPixelFormat = 0, _stencilPixelFormat = 0;

  AppDUZODView(kit::View* view, const duzod::Device& device);
  duzod::RenderPassDescriptor* renderPassDescriptor();
  duzod::RenderPassDescriptor* renderPassDescriptorClear();
  duzod::RenderPassDescriptor* renderPassDescriptorClearZBuffer();
  duzod::RenderPassDescriptor* renderPassDescriptorClearStencil();
  void setupRenderPassDescriptorForTexture(const duzod::Texture& texture);
  void setupRenderPassDescriptorForTextureClear(const duzod::Texture& texture);
  void setupRenderPassDescriptorForTextureClearZBuffer(const duzod::Texture& texture);
  void setupRenderPassDescriptorForTextureClearStencil(const duzod::Texture& texture);
  const duzod::Drawable& currentDrawable() const { return _currentDrawable; }
  void retinaStuff();
  void fit();
  void setFrameSize(double width, double height);
  void setBoundsSize(double width, double height);
  void viewDidChangeBackingProperties();
  void next() { _currentDrawable = duzod::Drawable(); }
  duzod::UInteger depthPixelFormat() const { return _depthPixelFormat; }
  void setDepthPixelFormat(duzod::UInteger f) { _depthPixelFormat = f; }
  duzod::UInteger stencilPixelFormat() const { return _stencilPixelFormat; }
  void setStencilPixelFormat(duzod::UInteger f) { _stencilPixelFormat = f; }

 private:
  duzod::RenderPassDescriptor* clearing(duzod::UInteger colour, duzod::UInteger depth, duzod::UInteger stencil,
                                        const char* message);
};

// Makes the renderer on a view (init, configure, reshape); the view's renderer.
DUZODRenderer* DuzodCreateRenderer(AppDUZODView* view);
// Destroys the renderer; kernelDUZODRender becomes null.
void DuzodDestroyRenderer();
// A message to standard error and the engine log.
void DuzodLogLine(const char* text);
