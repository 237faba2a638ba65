// Drawing a vertex buffer through an effect pass: the pass's program made current,
// its attributes pointed at the buffer's arrays or buffer objects, the effect's
// parameters uploaded to that pass's program, its textures bound to units, the
// pass's render states applied, then the draw call.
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

const char* const kTexNames[4] = {"MultiTexCoord0", "MultiTexCoord1", "MultiTexCoord2", "MultiTexCoord3"};

int TexSet(int code) {
  switch (code) {
    case kTexCoo0: return 0;
    case kTexCoo1: return 1;
    case kTexCoo2: return 2;
    case kTexCoo3: return 3;
    default: return -1;
  }
}

// What one bound pass left enabled.
struct Bound {
  GLint enabled[kAttributes];
  int count = 0;
  const Buffers* objects = nullptr;
};

// Points one attribute at a memory array or at a block of the array buffer.
void Point(GLhandleARB program, const char* name, int components, const Buffers* b, long long block,
           const float* memory, Bound* bound) {
  const void* source = nullptr;
  if (b && block >= 0) {
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, b->array);
    source = (const void*)(size_t)block;
  } else if (memory) {
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    source = memory;
  } else {
    return;
  }
  const GLint at = glGetAttribLocationARB(program, name);
  if (at < 0) return;
  glEnableVertexAttribArrayARB((GLuint)at);
  glVertexAttribPointerARB((GLuint)at, components, GL_FLOAT, GL_FALSE, 0, source);
  if (bound->count < kAttributes) bound->enabled[bound->count++] = at;
}

void BindTexture(int unit, int id) {
  GLuint name = 0;
  if (id > 0) name = (GLuint)id;
  else if (id < 0 && id >= -kSurfaces) name = S().surfaces[-1 - id].colour;
  SelectUnit(unit);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, 1);
  if (unit + 1 > S().unitsInUse) S().unitsInUse = unit + 1;
}

GLint Location(Program* p, int pass, const Env* e) {
  auto& known = p->uniforms[pass];
  auto it = known.find(e);
  if (it != known.end()) return it->second;
  const GLint at = glGetUniformLocationARB(p->program[pass], e->name);
  known[e] = at;
  return at;
}

// Every record reaches the program of this pass: each pass has its own locations.
void Upload(Program* p, int pass, CVertexProgram* vp) {
  int unit = 0;
  for (CElement<Env>* el = vp->parameters.First; el; el = el->next) {
    Env* e = &el->data;
    const GLint at = Location(p, pass, e);
    int n = e->highest_element + 1;
    if (n < 1) n = 1;
    if (n > 256) n = 256;
    switch (e->kind) {
      case 0: glUniform4fARB(at, e->value_vector[0], e->value_vector[1], e->value_vector[2], e->value_vector[3]); break;
      case 1: glUniformMatrix4fvARB(at, 1, GL_FALSE, e->value_matrix); break;
      case 2: glUniformMatrix4fvARB(at, n, GL_FALSE, e->matrix_array); break;
      case 3: glUniform4fvARB(at, n, e->vector_array); break;
      case 4:
        if (at < 0) break;
        BindTexture(unit, e->texture);
        glUniform1iARB(at, unit);
        ++unit;
        break;
      default: break;
    }
  }
  SelectUnit(0);
}

// Binds pass `pass` of the effect for the buffer; false when there is nothing to draw with.
bool BindPass(int pass, CVertexBuffer* vb, CVertexBuffer* fx, Bound* bound) {
  if (!vb || !fx || !fx->effect || pass < 0 || pass >= kMaxPasses) return false;
  Program* p = ProgramOf(fx->effect);
  if (!p || pass >= p->passes || !p->program[pass]) return false;
  CVertexProgram* vp = fx->effect;
  const GLhandleARB program = p->program[pass];
  glUseProgramObjectARB(program);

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
  Point(program, "VertexPosition", 3, morph ? nullptr : b, b ? b->positions : -1, positions, bound);
  if (morph && vb->stream_b >= 0 && vb->stream_b < vb->stream_count) {
    Point(program, "VertexPosition2", 3, nullptr, -1, vb->stream_positions[vb->stream_b], bound);
    if (vb->stream_normals) Point(program, "VertexNormal2", 3, nullptr, -1, vb->stream_normals[vb->stream_b], bound);
  }
  Point(program, "VertexNormal", 3, morph ? nullptr : b, b ? b->normals : -1, normals, bound);
  Point(program, "VertexColor", 4, b, b ? b->colours : -1, vb->colours, bound);
  Point(program, "IWeights", 4, b, b ? b->bonePack : -1, vb->skin, bound);
  const vpRenderState& rs = vp->render_states[(vp->technique * 4 + pass) & 15];
  const float* tex[4] = {vb->texcoords0, vb->texcoords1, vb->texcoords2, vb->texcoords3};
  for (int k = 0; k < 4; ++k) {
    const int set = TexSet(rs.texcoord_index[k]);
    if (set < 0) continue;
    Point(program, kTexNames[k], 2, b, b ? b->tex[set] : -1, tex[set], bound);
  }
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);

  Upload(p, pass, vp);
  GLSetRenderState(&rs, TheClass3DAPI);
  return true;
}

void Release(Bound* bound) {
  for (int i = 0; i < bound->count; ++i) glDisableVertexAttribArrayARB((GLuint)bound->enabled[i]);
  bound->count = 0;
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
  if (!BindPass(pass, vb, fx, &bound)) return;
  if (lines) {
    if (vb->vertex_count > 0) glDrawArrays(GL_LINES, 0, vb->vertex_count);
  } else {
    const void* indices = Indices(vb, bound);
    if (vb->index_count > 0 && (bound.objects || indices))
      glDrawElements(GL_TRIANGLES, vb->index_count, GL_UNSIGNED_INT, indices);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  }
  Release(&bound);
}

}  // namespace

void SelectPass(int pass) { S().drawPass = pass < 0 || pass >= kMaxPasses ? kAnyPass : pass; }

void DrawPrimitives(CVertexBuffer* geometry, CVertexBuffer* effect) { Draw(geometry, effect, false); }

void DrawPrimitivesLines(CVertexBuffer* geometry, CVertexBuffer* effect) { Draw(geometry, effect, true); }

// Every group is a triangle list, whatever its strip flag.
void DrawPrimitivesRangePass(int pass, CVertexBuffer* vb, int vertexMin, int vertexMax, int start, int end,
                             CVertexBuffer* effect) {
  Bound bound;
  if (end <= start || start < 0 || !BindPass(pass, vb, effect, &bound)) return;
  const void* indices = Indices(vb, bound);
  if (bound.objects || indices)
    glDrawRangeElements(GL_TRIANGLES, (GLuint)vertexMin, (GLuint)vertexMax, end - start, GL_UNSIGNED_INT,
                        (const void*)((size_t)indices + 4 * (size_t)start));
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  Release(&bound);
}

}  // namespace gl_backend
