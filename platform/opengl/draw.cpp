// Drawing a vertex buffer through an effect pass: the pass's program made current,
// its attributes pointed at the buffer's arrays or buffer objects, the effect's
// changed parameters uploaded to that pass's program, its textures bound to units,
// the pass's render states applied, then the draw call. Attribute locations are
// looked up once per program and pass; grouped draws leave their arrays enabled
// for the next draw, which enables only what is missing and disables what it
// does not use.
#include <GL/gl.h>
#include <GL/glext.h>
#include <stddef.h>  // Required for: size_t

#include "platform/opengl/glinternal.h"
#include "platform/opengl/opengl.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "shader/vertexprogram.h"

namespace gl_backend {

namespace {

// Codes of the texture-coordinate keys: sets 0 to 3, and unused.
constexpr int kTexCoo0 = 527, kTexCoo1 = 528, kTexCoo2 = 529, kTexCoo3 = 571;
constexpr int kAnyPass = -1;
constexpr GLint kNotLooked = -666;
constexpr GLint kNoUniform = -2;
// Arrays at locations from here on are never left enabled between draws.
constexpr GLint kTrackedArrays = 32;

const char* const kTexNames[4] = {"MultiTexCoord0", "MultiTexCoord1", "MultiTexCoord2", "MultiTexCoord3"};

// Rows of the attribute-location cache.
enum { A_POSITION, A_POSITION2, A_NORMAL, A_NORMAL2, A_COLOUR, A_WEIGHTS, A_TEX0 };

int TexSet(int code) {
  switch (code) {
    case kTexCoo0: return 0;
    case kTexCoo1: return 1;
    case kTexCoo2: return 2;
    case kTexCoo3: return 3;
    default: return -1;
  }
}

// What one bound pass uses.
struct Bound {
  GLint untracked[kAttributes];  // enabled arrays past the tracked locations
  int untrackedCount = 0;
  const Buffers* objects = nullptr;
};

void UseProgram(GLhandleARB program) {
  if (S().currentProgram == program) return;
  glUseProgramObjectARB(program);
  S().currentProgram = program;
}

// Points one attribute at a block of the array buffer or at a memory array;
// returns its tracked-array bit (0 when it has no location or no source).
unsigned Point(Program* p, int pass, int row, const char* name, int components, const Buffers* b, long long block,
               const float* memory, Bound* bound) {
  const void* source = nullptr;
  GLuint array = 0;
  if (b && block >= 0) {
    array = b->array;
    source = (const void*)(size_t)block;
  } else if (memory) {
    source = memory;
  } else {
    return 0;
  }
  GLint& at = p->attributes[pass][row];
  if (at == kNotLooked) at = glGetAttribLocationARB(p->program[pass], name);
  if (at < 0) return 0;
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, array);
  if (at >= kTrackedArrays) {
    glEnableVertexAttribArrayARB((GLuint)at);
    if (bound->untrackedCount < kAttributes) bound->untracked[bound->untrackedCount++] = at;
  } else if (!(S().enabledArrays & (1u << at))) {
    glEnableVertexAttribArrayARB((GLuint)at);
  }
  glVertexAttribPointerARB((GLuint)at, components, GL_FLOAT, GL_FALSE, 0, source);
  return at < kTrackedArrays ? 1u << at : 0u;
}

void BindTexture(int unit, int id, bool environment) {
  GLuint name = 0;
  if (id > 0) name = (GLuint)id;
  else if (id < 0 && id >= -kSurfaces) name = S().surfaces[-1 - id].colour;
  SelectUnit(unit);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, name);
  if (environment) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, 1);
  }
  if (unit + 1 > S().unitsInUse) S().unitsInUse = unit + 1;
}

// The effect's parameters for one pass: a value reaches each pass's program once
// after every change (a change marks every pass as waiting for it); textures are
// bound to units from 0 in list order, vertex-shader textures only in grouped draws.
void Upload(Program* p, int pass, CVertexProgram* vp, bool grouped) {
  const unsigned everyPass = p->passes >= 32 ? ~0u : (1u << p->passes) - 1u;
  const unsigned thisPass = 1u << pass;
  int unit = 0;
  for (CElement<Env>* el = vp->parameters.First; el; el = el->next) {
    Env* e = &el->data;
    auto found = p->uniforms.find(e);
    if (found == p->uniforms.end()) {
      Program::Uniform fresh;
      for (GLint& at : fresh.location) at = kNoUniform;
      found = p->uniforms.emplace(e, fresh).first;
    }
    Program::Uniform& u = found->second;
    if (e->changed) {
      u.pending = everyPass;
      e->changed = false;
    }
    if (u.location[pass] == kNoUniform) u.location[pass] = glGetUniformLocationARB(p->program[pass], e->name);
    const GLint at = u.location[pass];
    if (e->kind == 4 || (e->kind == 5 && grouped)) {
      if (at < 0) continue;
      BindTexture(unit, e->texture, !grouped);
      glUniform1iARB(at, unit);
      ++unit;
      continue;
    }
    if (!(u.pending & thisPass)) continue;
    u.pending &= ~thisPass;
    int n = e->highest_element + 1;
    if (n < 1) n = 1;
    if (n > 256) n = 256;
    switch (e->kind) {
      case 0: glUniform4fARB(at, e->value_vector[0], e->value_vector[1], e->value_vector[2], e->value_vector[3]); break;
      case 1: glUniformMatrix4fvARB(at, 1, GL_FALSE, e->value_matrix); break;
      case 2: glUniformMatrix4fvARB(at, n, GL_FALSE, e->matrix_array); break;
      case 3: glUniform4fvARB(at, n, e->vector_array); break;
      default: break;
    }
  }
  SelectUnit(0);
}

// Binds pass `pass` of the effect for the buffer; false when there is nothing to draw with.
bool BindPass(int pass, CVertexBuffer* vb, CVertexBuffer* fx, bool grouped, Bound* bound) {
  if (!vb || !fx || !fx->effect || pass < 0 || pass >= kMaxPasses) return false;
  Program* p = ProgramOf(fx->effect);
  if (!p || pass >= p->passes || !p->program[pass]) return false;
  CVertexProgram* vp = fx->effect;
  UseProgram(p->program[pass]);
  if (!grouped) S().unitsInUse = 0;

  auto it = S().buffers.find(vb);
  const Buffers* b = it == S().buffers.end() || !it->second.row ? nullptr : &it->second;
  bound->objects = b;
  const bool morph = (vb->format & VB_MORPH) && vb->stream_positions && vb->stream_count > 0;
  const float* positions = vb->positions;
  const float* normals = vb->normals;
  if (morph && vb->stream_a >= 0 && vb->stream_a < vb->stream_count) {
    positions = vb->stream_positions[vb->stream_a];
    if (vb->stream_normals) normals = vb->stream_normals[vb->stream_a];
  }
  unsigned used = 0;
  used |= Point(p, pass, A_POSITION, "VertexPosition", 3, morph ? nullptr : b, b ? b->positions : -1, positions,
                bound);
  if (morph && vb->stream_b >= 0 && vb->stream_b < vb->stream_count) {
    used |= Point(p, pass, A_POSITION2, "VertexPosition2", 3, nullptr, -1, vb->stream_positions[vb->stream_b], bound);
    if (vb->stream_normals)
      used |= Point(p, pass, A_NORMAL2, "VertexNormal2", 3, nullptr, -1, vb->stream_normals[vb->stream_b], bound);
  }
  used |= Point(p, pass, A_NORMAL, "VertexNormal", 3, morph ? nullptr : b, b ? b->normals : -1, normals, bound);
  used |= Point(p, pass, A_COLOUR, "VertexColor", 4, b, b ? b->colours : -1, vb->colours, bound);
  used |= Point(p, pass, A_WEIGHTS, "IWeights", 4, b, b ? b->bonePack : -1, vb->skin, bound);
  const vpRenderState& rs = vp->render_states[(vp->technique * 4 + pass) & 15];
  const float* tex[4] = {vb->texcoords0, vb->texcoords1, vb->texcoords2, vb->texcoords3};
  for (int k = 0; k < 4; ++k) {
    const int set = TexSet(rs.texcoord_index[k]);
    if (set < 0) continue;
    used |= Point(p, pass, A_TEX0 + k, kTexNames[k], 2, b, b ? b->tex[set] : -1, tex[set], bound);
  }
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  // Arrays an earlier draw left enabled that this one does not feed.
  const unsigned stale = S().enabledArrays & ~used;
  for (GLuint at = 0; at < (GLuint)kTrackedArrays; ++at)
    if (stale & (1u << at)) glDisableVertexAttribArrayARB(at);
  S().enabledArrays = used;
  S().arraysOf = vb;

  Upload(p, pass, vp, grouped);
  GLSetRenderState(&rs, TheClass3DAPI);
  return true;
}

// After a pass: the arrays stay enabled for the next grouped draw unless the
// buffer's streams or bones change between draws, or the draw had no groups.
void Release(const CVertexBuffer* vb, Bound* bound, bool grouped) {
  for (int i = 0; i < bound->untrackedCount; ++i) glDisableVertexAttribArrayARB((GLuint)bound->untracked[i]);
  bound->untrackedCount = 0;
  if (!grouped || (vb->format & (VB_KEY_STREAMS | VB_SKINNING))) DisableArrays();
}

// The index source: the element buffer bound (offset 0), or the memory array.
const void* Indices(const CVertexBuffer* vb, const Bound& bound) {
  if (bound.objects) {
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, bound.objects->element);
    return nullptr;
  }
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  return vb->indices;
}

void Draw(CVertexBuffer* vb, CVertexBuffer* fx, bool lines) {
  int pass = S().drawPass;
  S().drawPass = 0;
  Bound bound;
  if (!BindPass(pass, vb, fx, false, &bound)) return;
  if (lines) {
    if (vb->vertex_count > 0) glDrawArrays(GL_LINES, 0, vb->vertex_count);
  } else {
    const void* indices = Indices(vb, bound);
    if (vb->index_count > 0 && (bound.objects || indices))
      glDrawElements(GL_TRIANGLES, vb->index_count, GL_UNSIGNED_INT, indices);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  }
  Release(vb, &bound, false);
}

}  // namespace

void DisableArrays() {
  const unsigned enabled = S().enabledArrays;
  for (GLuint at = 0; at < (GLuint)kTrackedArrays; ++at)
    if (enabled & (1u << at)) glDisableVertexAttribArrayARB(at);
  S().enabledArrays = 0;
  S().arraysOf = nullptr;
}

void SelectPass(int pass) { S().drawPass = pass < 0 || pass >= kMaxPasses ? kAnyPass : pass; }

void DrawPrimitives(CVertexBuffer* geometry, CVertexBuffer* effect) { Draw(geometry, effect, false); }

void DrawPrimitivesLines(CVertexBuffer* geometry, CVertexBuffer* effect) { Draw(geometry, effect, true); }

// Every group is a triangle list, whatever its strip flag.
void DrawPrimitivesRangePass(int pass, CVertexBuffer* vb, int vertexMin, int vertexMax, int start, int end,
                             CVertexBuffer* effect) {
  Bound bound;
  if (end <= start || start < 0 || !BindPass(pass, vb, effect, true, &bound)) return;
  const void* indices = Indices(vb, bound);
  if (bound.objects || indices)
    glDrawRangeElements(GL_TRIANGLES, (GLuint)vertexMin, (GLuint)vertexMax, end - start, GL_UNSIGNED_INT,
                        (const void*)((size_t)indices + 4 * (size_t)start));
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  Release(vb, &bound, true);
}

}  // namespace gl_backend
