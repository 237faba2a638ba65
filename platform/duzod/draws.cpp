// Duzod draws: indexed triangle lists, ranges of a pass, strips and line lists,
// each applying its pass's render states, pipeline, parameters and textures on
// the current render encoder without repeating what the encoder already holds.
#include <algorithm>

#include "platform/duzod/renderer.h"
#include "render/vertexbuffer.h"
#include "shader/vertexprogram.h"

using namespace duzod;

namespace {

enum { MODE_TWOSIDED = 666 };

MTLEffect* EffectOf(DUZODRenderer* r, const CVertexBuffer* holder) {
  const int id = holder->effect_slot;
  return id >= 0 && id < DUZOD_EFFECT_SLOTS && r->tab_effectsstack[id] ? r->effectsstack[id] : nullptr;
}

const vpRenderState* Record(const CVertexBuffer* holder, int pass) {
  const CVertexProgram* vp = holder->effect;
  return vp ? &vp->render_states[(vp->technique * 4 + pass) & 15] : nullptr;
}

bool Morphing(const CVertexBuffer* g) { return g->stream_count > 0 && g->vertex_layout == 5; }

const Buffer* Slot(const DUZODRenderer* r, int slot) {
  return slot >= 0 && slot < DUZOD_BUFFER_SLOTS && r->MTL_Buffers[(size_t)slot] ? &r->MTL_Buffers[(size_t)slot]
                                                                                 : nullptr;
}

}  // namespace

bool DUZODRenderer::geometryLive(CVertexBuffer* g) const {
  if (!g) return false;
  if (!Morphing(g)) return Slot(this, g->vertex_slot) != nullptr;
  const int a = g->stream_a, b = g->stream_b, n = std::min(g->stream_count, 1024);
  return a >= 0 && a < n && b >= 0 && b < n && Slot(this, g->stream_slots[a]) && Slot(this, g->stream_slots[b]);
}

void DUZODRenderer::bindTexture(int stage, int id, bool vertex) {
  const Texture t = textureOf(id);
  if (vertex) {
    renderEncoder.setVertexTexture(t, (UInteger)stage);
    textures_id_vs[stage] = id;
  } else {
    renderEncoder.setFragmentTexture(t, (UInteger)stage);
    textures_id[stage] = id;
    if (bindHook) bindHook(stage, id);
  }
}

void DUZODRenderer::walkParameters(CVertexBuffer* holder, bool upload, bool fragment, bool vertex, bool noCache) {
  CVertexProgram* vp = holder->effect ? holder->effect : fx->_shader.vp;
  if (!vp) return;
  for (CElement<Env>* n = vp->parameters.First; n; n = n->next) {
    Env* p = &n->data;
    if (upload) {
      switch (p->kind) {
        case 0: fx->setVector(p); break;
        case 1: fx->setMatrix(p); break;
        case 2: fx->setMatrixList(p); break;
        case 3: fx->setVectorList(p); break;
        default: break;
      }
    }
    if (p->stage < 0 || p->stage >= DUZOD_STAGES) continue;
    if (p->kind == 4 && fragment && (noCache || textures_id[p->stage] != p->texture)) bindTexture(p->stage, p->texture, false);
    if (p->kind == 5 && vertex && textures_id_vs[p->stage] != p->texture) bindTexture(p->stage, p->texture, true);
  }
}

void DUZODRenderer::bindGeometry(CVertexBuffer* g, bool block) {
  const bool morph = Morphing(g);
  if (morph) {
    renderEncoder.setVertexBuffer(MTL_Buffers[(size_t)g->stream_slots[g->stream_a]], 0, 0);
    renderEncoder.setVertexBuffer(MTL_Buffers[(size_t)g->stream_slots[g->stream_b]], 0, 1);
  } else {
    renderEncoder.setVertexBuffer(MTL_Buffers[(size_t)g->vertex_slot], 0, 0);
  }
  if (block && !fx->_vertexOffset.empty())
    renderEncoder.setVertexBytes(fx->_vertexOffset.data(), fx->sizeVertexParameters, morph ? 2 : 1);
}

void DUZODRenderer::passFragmentBlock(CVertexBuffer* holder) {
  if (!fx->_fragmentOffset.empty())
    renderEncoder.setFragmentBytes(fx->_fragmentOffset.data(), fx->sizeFragmentParameters, 0);
  blocksof = holder;
}

namespace {
// The index range [start, end) lies inside what was uploaded.
bool IndicesLive(const DUZODRenderer* r, const CVertexBuffer* g, long long start, long long end) {
  const Buffer* b = Slot(r, g->index_slot);
  return b && start >= 0 && end > start && (unsigned long long)end * 4 <= b->length();
}
}  // namespace

void DUZODRenderer::primitiveTrianglesList(AppDUZODView*, CVertexBuffer* G, CVertexBuffer* H) {
  if (!STARTED || !renderEncoder || !G || !H) return;
  if (!geometryLive(G) || !IndicesLive(this, G, 0, G->index_count)) return;
  if (statelinetri != 2) {
    vbeffprev = nullptr;
    statelinetri = 2;
  }
  const vpRenderState* rs = Record(H, 0);
  if (H != vbeffprev || BlendChange || (rs && rs->render_target == MODE_TWOSIDED)) RenderState(rs);
  fx = EffectOf(this, H);
  if (!fx) return;
  if (BlendChange) blendWriteBack();
  if (H != vbeffprev && !selectPipeline(fx, 0)) return;
  const bool changed = H->parameters_changed != 0;
  walkParameters(H, changed, true, false, false);
  if (changedepth) rebuildDepthState();
  if (changed || encodercull != cull) {
    renderEncoder.setFrontFacingWinding(WindingClockwise);
    renderEncoder.setCullMode(cullmodes[cull]);
    encodercull = cull;
  }
  renderEncoder.setDepthClipMode(DepthClipModeClip);
  if (H != vbeffprev || changed) renderEncoder.setRenderPipelineState(_pipelineState);
  const bool blocks = changed || blocksof != H;
  bindGeometry(G, blocks);
  if (blocks) passFragmentBlock(H);
  renderEncoder.drawIndexedPrimitives(PrimitiveTypeTriangle, (UInteger)G->index_count, IndexTypeUInt32,
                                      MTL_Buffers[(size_t)G->index_slot], 0);
  vbeffprev = H;
  H->parameters_changed = 0;
  vbprev = G;
}

void DUZODRenderer::rangeDraw(CVertexBuffer* G, CVertexBuffer* H, int start, int end, int pass, bool strip) {
  if (!STARTED || !renderEncoder || !G || !H || pass < 0 || pass >= DUZOD_PASSES) return;
  if (!geometryLive(G) || !IndicesLive(this, G, start, end)) return;
  if (statelinetri != 1) {
    vbeffprev = nullptr;
    statelinetri = 1;
  }
  if (H != vbeffprev || BlendChange || pass > 0) RenderState(Record(H, pass));
  if (changerender) {
    vbeffprev = nullptr;
    changerender = false;
  }
  fx = EffectOf(this, H);
  if (!fx) return;
  if (BlendChange) blendWriteBack();
  const bool select = H != vbeffprev || pass > 0;
  if (select) {
    if (!strip) {
      if (!selectPipeline(fx, pass)) return;
    } else {
      // Strips make their own state for each draw that needs one.
      pipelineStateDescriptor.setVertexFunction(fx->Vertex(pass));
      pipelineStateDescriptor.setFragmentFunction(fx->Fragment(pass));
      Error error;
      stripState = _device.newRenderPipelineStateWithDescriptor(pipelineStateDescriptor, &error);
      pipelineStateDescriptor.setVertexFunction(Function());
      pipelineStateDescriptor.setFragmentFunction(Function());
      _pipelineState = stripState;
      if (!_pipelineState) return;
    }
  }
  const bool changed = H->parameters_changed != 0;
  walkParameters(H, changed, true, !strip, false);
  if (changedepth) rebuildDepthState();
  if (changed || encodercull != cull) {
    renderEncoder.setDepthClipMode(DepthClipModeClip);
    renderEncoder.setFrontFacingWinding(WindingClockwise);
    renderEncoder.setCullMode(cullmodes[cull]);
    encodercull = cull;
  }
  if (select) renderEncoder.setRenderPipelineState(_pipelineState);
  const bool blocks = changed || blocksof != H;
  if (G != vbprev || blocks) bindGeometry(G, blocks);
  if (blocks) passFragmentBlock(H);
  renderEncoder.drawIndexedPrimitives(strip ? PrimitiveTypeTriangleStrip : PrimitiveTypeTriangle,
                                      (UInteger)(end - start), IndexTypeUInt32, MTL_Buffers[(size_t)G->index_slot],
                                      (UInteger)start * 4);
  vbeffprev = H;
  H->parameters_changed = 0;
  vbprev = G;
}

void DUZODRenderer::primitiveTrianglesListMulti(AppDUZODView*, CVertexBuffer* G, CVertexBuffer* H, int start,
                                                int end, int pass) {
  rangeDraw(G, H, start, end, pass, false);
}

void DUZODRenderer::primitiveTrianglesListMultiStrip(AppDUZODView*, CVertexBuffer* G, CVertexBuffer* H, int start,
                                                     int end, int pass) {
  rangeDraw(G, H, start, end, pass, true);
}

void DUZODRenderer::primitiveLinesList(AppDUZODView*, CVertexBuffer* G, CVertexBuffer* H) {
  if (!STARTED || !renderEncoder || !G || !H || !Slot(this, G->vertex_slot) || G->vertex_count <= 0) return;
  if (statelinetri != -1) {
    vbeffprev = nullptr;
    statelinetri = -1;
  }
  RenderState(Record(H, 0));
  if (BlendChange) blendWriteBack();
  fx = EffectOf(this, H);
  if (!fx) return;
  if (H != vbeffprev && !selectPipeline(fx, 0)) return;
  const bool changed = H->parameters_changed != 0;
  if (changed) walkParameters(H, true, true, false, true);
  if (changedepth) rebuildDepthState();
  if (H != vbeffprev) renderEncoder.setRenderPipelineState(_pipelineState);
  renderEncoder.setVertexBuffer(MTL_Buffers[(size_t)G->vertex_slot], 0, 0);
  if (!fx->_vertexOffset.empty()) renderEncoder.setVertexBytes(fx->_vertexOffset.data(), fx->sizeVertexParameters, 1);
  passFragmentBlock(H);  // an effect with fragment constants reads them here too
  renderEncoder.drawPrimitives(PrimitiveTypeLine, 0, (UInteger)G->vertex_count);
  vbeffprev = H;
  H->parameters_changed = 0;
  vbprev = G;
}
