// Render states of the Duzod renderer: depth and stencil modes into the
// depth-stencil description, blending and colour writes into the pipeline
// description, the per-effect pipeline cache, culling, fill mode and depth bias.
#include "platform/duzod/renderer.h"
#include "render/backend.h"  // Required for: C3DAPIBASE_ZBUFFER_TEST_STENCIL
#include "shader/renderstate.h"

using namespace duzod;

const UInteger DUZODRenderer::BlendFactor[12] = {
    BlendFactorZero,        BlendFactorZero,
    BlendFactorOne,         BlendFactorSourceAlpha,
    BlendFactorOneMinusSourceAlpha, BlendFactorSourceColor,
    BlendFactorOneMinusSourceColor, BlendFactorDestinationAlpha,
    BlendFactorOneMinusDestinationAlpha, BlendFactorDestinationColor,
    BlendFactorOneMinusDestinationColor, BlendFactorZero,
};

const UInteger DUZODRenderer::stencilfn[8] = {
    CompareFunctionLess,         CompareFunctionGreater, CompareFunctionAlways,   CompareFunctionLessEqual,
    CompareFunctionGreaterEqual, CompareFunctionEqual,   CompareFunctionNotEqual, CompareFunctionNever,
};

const UInteger DUZODRenderer::cullmodes[3] = {CullModeNone, CullModeBack, CullModeFront};

namespace {

enum { LESS = 256, GREATEREQUAL = 260, EQUAL = 261, NOTEQUAL = 262 };
enum : UInteger {
  K = StencilOperationKeep,
  R = StencilOperationReplace,
  IW = StencilOperationIncrementWrap,
  DW = StencilOperationDecrementWrap,
  IC = StencilOperationIncrementClamp,
  DC = StencilOperationDecrementClamp,
  ZTS = 100,  // Replace while C3DAPIBASE_ZBUFFER_TEST_STENCIL is set, else Keep
};
constexpr unsigned ALL = 0xffffffffu;

struct StencilRow {
  int value;
  unsigned reference;
  int compare;
  unsigned mask;
  UInteger front[3], back[3];  // stencil fail, depth fail, pass
};
const StencilRow kStencil[] = {
    {22, 1, 258, ALL, {K, ZTS, IW}, {K, K, K}},
    {23, 1, 258, ALL, {K, ZTS, DW}, {K, K, K}},
    {24, 1, 258, 1, {K, K, R}, {K, K, K}},
    {25, 0, EQUAL, ALL, {K, K, K}, {K, K, K}},
    {26, 1, EQUAL, ALL, {K, K, K}, {K, K, K}},
    {28, 1, NOTEQUAL, ALL, {K, K, K}, {K, K, K}},
    {29, 0, NOTEQUAL, ALL, {K, K, K}, {K, K, K}},
    {30, 1, 259, ALL, {K, K, K}, {K, K, K}},
    {31, 1, GREATEREQUAL, ALL, {K, K, K}, {K, K, K}},
    {32, 1, 258, ALL, {K, ZTS, IC}, {K, K, K}},
    {33, 1, 258, ALL, {K, ZTS, DC}, {K, K, K}},
    {78, 1, 258, 1, {K, ZTS, R}, {K, K, K}},
    {90, 0, NOTEQUAL, ALL, {K, K, R}, {K, K, K}},
    {91, 0, EQUAL, ALL, {K, K, R}, {K, K, K}},
    {107, 1, 258, 255, {K, ZTS, IW}, {K, ZTS, DW}},
    {108, 1, 258, 255, {K, IW, ZTS}, {K, DW, ZTS}},
    {258, 1, 258, ALL, {K, K, K}, {K, K, K}},
    {265, 0, 258, ALL, {K, K, K}, {K, K, K}},
};

// Render-state keyword values.
enum {
  UNDEFINED = 500, TRUE_ = 508, FALSE_ = 509, NONE = 514, CW = 515, CCW = 516,
  MODE_STENCIL = 530, MODE_RENDER = 531, MODE_BOTH = 532, MODE_ZBUFFER = 534, MODE_BOTHZ = 573,
  MODE_TWOSIDED = 666, OFFSET_0 = 549, OFFSET_7 = 556,
};

}  // namespace

void DUZODRenderer::setZBufferStencil(int kind, int value) {
  if (kind == 1) {
    bool change = false;
    if (value == 0) {
      change = zbufferstate != 0;
      zbufferstate = 0;
    } else if (value == 1) {
      change = zbufferstate != 3;
      zbufferstate = 3;
    } else if (value == 17) {
      change = zbufferstate != 1;
      if (zbufferstate == 3) zbufferstate = 1;
    } else if (value >= LESS && value <= GREATEREQUAL) {
      const UInteger f = stencilfn[value - LESS];
      change = f != tmpcomparefn;
      tmpcomparefn = f;
    }
    if (change) changedepth = true;
  } else if (kind == 12) {
    changerender = true;
    changedepth = true;
    for (const StencilRow& row : kStencil) {
      if (row.value != value) continue;
      const UInteger zts = C3DAPIBASE_ZBUFFER_TEST_STENCIL ? StencilOperationReplace : StencilOperationKeep;
      StencilDescriptor* faces[2] = {&depthStateDesc.frontFaceStencil(), &depthStateDesc.backFaceStencil()};
      for (int f = 0; f < 2; ++f) {
        const UInteger* ops = f ? row.back : row.front;
        StencilDescriptor& s = *faces[f];
        s.setStencilCompareFunction(stencilfn[row.compare - LESS]);
        s.setReadMask(row.mask);
        s.setStencilFailureOperation(ops[0] == ZTS ? zts : ops[0]);
        s.setDepthFailureOperation(ops[1] == ZTS ? zts : ops[1]);
        s.setDepthStencilPassOperation(ops[2] == ZTS ? zts : ops[2]);
      }
      // Every encoder of the frame compares with the mode's reference.
      stencilref = row.reference;
      if (STARTED) renderEncoder.setStencilReferenceValue(row.reference);
      if (value == 107) cull = 0;
      break;
    }
  }
  depthStateDesc.setDepthCompareFunction(zbufferstate == 0 ? CompareFunctionAlways : tmpcomparefn);
  depthStateDesc.setDepthWriteEnabled((zbufferstate & 2) != 0);
}

void DUZODRenderer::setAlphaBlending(bool on, int source, int destination) {
  if (!on) {
    if (BlendEnable) BlendChange = true;
    BlendEnable = false;
    return;
  }
  // Codes outside the factor table leave blending as it is.
  if (source < 0 || source > 11 || destination < 0 || destination > 11) return;
  if (!BlendEnable || source != SrcBlend || destination != DstBlend) BlendChange = true;
  BlendEnable = true;
  SrcBlend = source;
  DstBlend = destination;
}

void DUZODRenderer::setColorMask(bool red, bool, bool, bool) {
  // A changed mask reaches the pipeline description at the next draw.
  if (red != writeColor) BlendChange = true;
  writeColor = red;
}

void DUZODRenderer::setCullMode(int code) {
  if (code >= 0 && code <= 2) cull = code;
}

void DUZODRenderer::setAlphaTest(bool on, float reference) {
  alphatest = on;
  alpharef = reference;
  if (STARTED) renderEncoder.setAlphaTest(on, reference);
}

void DUZODRenderer::setFillMode(int mode) {
  if (!STARTED) return;
  if (mode == 333) renderEncoder.setTriangleFillMode(TriangleFillModeLines);
  else if (mode == 334) renderEncoder.setTriangleFillMode(TriangleFillModeFill);
}

void DUZODRenderer::setZBias(int level) {
  if (!STARTED) return;
  if (level == 0) renderEncoder.setDepthBias(0.0f, 0.0f, 0.0f);
  else renderEncoder.setDepthBias((float)level * -0.2f, (float)level * -0.2f, 0.0f);
}

void DUZODRenderer::RenderState(const vpRenderState* r) {
  if (!r) return;
  // Depth.
  if (r->zbuffer == FALSE_) {
    setZBufferStencil(1, 0);
  } else if (r->zbuffer == UNDEFINED) {
    if (r->zbuffer_write == FALSE_) setZBufferStencil(1, 17);
  } else if (r->zbuffer_write == FALSE_) {
    if (r->zbuffer == TRUE_) setZBufferStencil(1, 1);
    setZBufferStencil(1, 17);
  } else if (r->zbuffer == TRUE_) {
    setZBufferStencil(1, 1);
  }
  // Depth offset.
  if (r->zbias >= OFFSET_0 && r->zbias <= OFFSET_7) setZBias(r->zbias - OFFSET_0);
  // Blending.
  const int s = r->src_blend >= 517 && r->src_blend <= 526 ? r->src_blend - 516 : 0;
  const int d = r->dst_blend >= 517 && r->dst_blend <= 526 ? r->dst_blend - 516 : 0;
  if (r->alpha_blend == TRUE_) setAlphaBlending(true, s, d);
  else if (r->alpha_blend == FALSE_) setAlphaBlending(false, s, d);
  // Cull.
  if (r->cull == NONE) cull = 0;
  else if (r->cull == CW) cull = 2;
  else if (r->cull == CCW) cull = 1;
  // Mode.
  switch (r->render_target) {
    case MODE_STENCIL:
    case MODE_ZBUFFER:
      setColorMask(false, false, false, false);
      changerender = true;
      setAlphaBlending(true, 1, 2);
      setZBufferStencil(1, 1);
      setZBufferStencil(12, 258);
      break;
    case MODE_RENDER:
      changerender = true;
      setAlphaBlending(false, 0, 0);
      setZBufferStencil(1, 1);
      setZBufferStencil(12, 258);
      break;
    case MODE_BOTH:
      changerender = true;
      setZBufferStencil(1, 1);
      setZBufferStencil(1, 17);
      setZBufferStencil(12, 258);
      break;
    case MODE_BOTHZ:
      changerender = true;
      setZBufferStencil(1, 1);
      setZBufferStencil(12, 258);
      break;
    case MODE_TWOSIDED:
      changerender = true;
      setColorMask(false, false, false, false);
      setZBufferStencil(12, stencilshd == 1 ? 108 : 107);
      break;
    default:
      break;
  }
  // Stencil.
  if (r->stencil != UNDEFINED) {
    changerender = true;
    static const int modes[10] = {22, 23, 24, 25, 26, 258, 28, 29, 30, 31};
    if (r->stencil >= 535 && r->stencil <= 544) setZBufferStencil(12, modes[r->stencil - 535]);
  }
}

int DUZODRenderer::CrcPipelinesStates(const RenderPipelineDescriptor& d) const {
  const RenderPipelineColorAttachmentDescriptor& c = d.colour[0];
  const int blend = c.isBlendingEnabled() ? 256 + oldSrcBlend + 16 * oldDstBlend : 0;
  return blend + (c.writeMask() == ColorWriteMaskNone ? 512 : 0);
}

void DUZODRenderer::blendWriteBack() {
  RenderPipelineColorAttachmentDescriptor& c = pipelineStateDescriptor.colorAttachments(0);
  if (BlendEnable) {
    if (SrcBlend != oldSrcBlend || DstBlend != oldDstBlend || !c.isBlendingEnabled()) vbeffprev = nullptr;
    oldSrcBlend = SrcBlend;
    oldDstBlend = DstBlend;
    c.setBlendingEnabled(true);
    c.setRgbBlendOperation(BlendOperationAdd);
    c.setAlphaBlendOperation(BlendOperationMax);
    c.setSourceRGBBlendFactor(BlendFactor[SrcBlend]);
    c.setSourceAlphaBlendFactor(BlendFactorOne);
    c.setDestinationRGBBlendFactor(BlendFactor[DstBlend]);
    c.setDestinationAlphaBlendFactor(BlendFactorOne);
  } else {
    if (c.isBlendingEnabled()) vbeffprev = nullptr;
    c.setBlendingEnabled(false);
  }
  const UInteger mask = writeColor ? ColorWriteMaskAll : ColorWriteMaskNone;
  if (mask != c.writeMask()) vbeffprev = nullptr;  // the key changes with it
  c.setWriteMask(mask);
  BlendChange = false;
}

bool DUZODRenderer::selectPipeline(MTLEffect* e, int pass) {
  const int key = CrcPipelinesStates(pipelineStateDescriptor);
  short& entry = e->pipeline(pass, key);
  if (entry == -2) {  // could not be made: a function is missing
    _pipelineState = RenderPipelineState();
    return false;
  }
  if (entry < 0) {
    pipelineStateDescriptor.setVertexFunction(e->Vertex(pass));
    pipelineStateDescriptor.setFragmentFunction(e->Fragment(pass));
    Error error;
    RenderPipelineState state = _device.newRenderPipelineStateWithDescriptor(pipelineStateDescriptor, &error);
    pipelineStateDescriptor.setVertexFunction(Function());
    pipelineStateDescriptor.setFragmentFunction(Function());
    if (!state) {
      entry = -2;
      _pipelineState = RenderPipelineState();
      return false;
    }
    e->pipelineStates.push_back(state);
    entry = (short)e->npipelineStates++;
  }
  _pipelineState = e->pipelineStates[(size_t)entry];
  return true;
}

void DUZODRenderer::rebuildDepthState() {
  _depthState = _device.newDepthStencilStateWithDescriptor(depthStateDesc);
  renderEncoder.setDepthStencilState(_depthState);
  changedepth = false;
}
