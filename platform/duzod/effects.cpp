// Duzod effects: one library per compiled shader with the functions of each pass,
// and the vertex and fragment parameter blocks that parameters fill by name.
#include <stdlib.h>  // Required for: free
#include <string.h>  // Required for: memcpy, strncmp, strlen

#include <algorithm>
#include <string>

#include "platform/duzod/renderer.h"
#include "render/vertexbuffer.h"  // Required for: Env
#include "shader/vertexprogram.h"

using namespace duzod;

namespace {

// Room in floats of a constant table entry: matrices 16, vectors and words 4,
// times the array length.
long long Room(int word) {
  const int kind = word & 0xffff, length = (int)((unsigned)word >> 16);
  const long long n = length ? length : 1;
  return kind == 1 ? 16 * n : (kind == 2 || kind == 3) ? 4 * n : 0;
}

bool SameName(const Env* env, const char* name) {
  return name && strncmp(env->name, name, sizeof env->name) == 0 && strlen(name) < sizeof env->name;
}

}  // namespace

MTLEffect* MTLEffect::init(CVertexProgram* program, const Device& device) {
  if (!program) return nullptr;
  const int n = program->get_pass_count();
  if (n < 0 || n > DUZOD_PASSES) return nullptr;
  MTLEffect* e = new MTLEffect();
  e->npipelineStates = 0;
  e->_device = device;
  // One library from the program's complete text, asked for once.
  std::string source;
  if (n > 0) {
    char* text = program->get_string_vsh(0);
    if (text) source = text;
    free(text);
  }
  source += "\n";
  CompileOptions options;
  options.setFastMathEnabled(true);
  Error error;
  e->_library = device.newLibraryWithSource(source, options, &error);
  if (!e->_library) {
    DuzodLogLine("Error lib");
    DuzodLogLine(error.localizedDescription().c_str());
    DuzodLogLine(source.c_str());
    delete e;
    return nullptr;
  }
  char name[32];
  for (int i = 0; i < n; ++i) {
    snprintf(name, sizeof name, "RenderPassVS%d", i);
    e->_shader.vertex[i] = e->_library.newFunctionWithName(name);
    snprintf(name, sizeof name, "RenderPassPS%d", i);
    e->_shader.fragment[i] = e->_library.newFunctionWithName(name);
  }
  e->_shader.npass = n;
  return e;
}

void MTLEffect::associate(CVertexProgram* program) {
  _shader.vp = program;
  layout.clear();
  long long floats = 0;
  const int count = std::min(program->constant_count, (int)CVertexProgram::MAX_CONSTANTS);
  for (int r = 0; r < count; ++r) {
    const char* name = program->constant_names[r];
    if (!name || program->constant_texts[r]) continue;
    const long long room = Room(program->constant_kinds[r]);
    if (room > 0) layout.push_back(Entry{(int)floats, (int)room, name});
    floats += room;
  }
  sizeVertexParameters = (unsigned)(floats * 4);
  _vertexOffset.assign((size_t)floats, 0.0f);  // parameters never set read as 0
  const int vectors = std::max(program->ps_vector_count, 0);
  sizeFragmentParameters = (unsigned)vectors * 16;
  _fragmentOffset.assign((size_t)vectors * 4, 0.0f);
}

int MTLEffect::vertexPosition(Env* p, int* room) {
  if (p->vertex_offset >= 0) {
    // A cached position holds where it starts this parameter's entry.
    auto it = std::lower_bound(layout.begin(), layout.end(), p->vertex_offset,
                               [](const Entry& e, int at) { return e.offset < at; });
    if (it != layout.end() && it->offset == p->vertex_offset && SameName(p, it->name)) {
      *room = it->floats;
      return it->offset;
    }
  }
  for (const Entry& e : layout) {
    if (!SameName(p, e.name)) continue;
    p->vertex_offset = e.offset;
    *room = e.floats;
    return e.offset;
  }
  p->vertex_offset = -1;
  return -1;
}

void MTLEffect::toVertex(Env* p, const float* values, long long floats) {
  int room = 0;
  const int at = vertexPosition(p, &room);
  if (at < 0) return;
  // At most the parameter's declared room.
  const size_t n = (size_t)std::min<long long>(std::max(floats, 0LL), room);
  if ((size_t)at + n <= _vertexOffset.size()) memcpy(&_vertexOffset[(size_t)at], values, n * sizeof(float));
}

void MTLEffect::setMatrix(Env* p) { toVertex(p, p->value_matrix, 16); }

void MTLEffect::setMatrixList(Env* p) {
  toVertex(p, p->matrix_array, 16LL * std::min(std::max(p->highest_element + 1, 0), 256));
}

void MTLEffect::setVectorList(Env* p) {
  toVertex(p, p->vector_array, 4LL * std::min(std::max(p->highest_element + 1, 0), 256));
}

void MTLEffect::setVector(Env* p) {
  if (p->vertex_offset < 0 && p->fragment_offset >= 0) {
    const size_t at = (size_t)p->fragment_offset;
    if (at + 4 <= _fragmentOffset.size()) memcpy(&_fragmentOffset[at], p->value_vector, 16);
    return;
  }
  int room = 0;
  if (vertexPosition(p, &room) >= 0) return toVertex(p, p->value_vector, 4);
  CVertexProgram* vp = _shader.vp;
  if (_fragmentOffset.empty() || !vp) return;
  for (int k = 0; k < vp->ps_vector_count && (size_t)(4 * k + 4) <= _fragmentOffset.size(); ++k) {
    if (!SameName(p, vp->ps_vector_names[k])) continue;
    p->fragment_offset = 4 * k;
    memcpy(&_fragmentOffset[(size_t)(4 * k)], p->value_vector, 16);
    return;
  }
}

void MTLEffect::makebuffers() {
  vertexParameters = Buffer();
  fragmentParameters = Buffer();
  if (sizeVertexParameters) vertexParameters = _device.newBufferWithBytes(_vertexOffset.data(), sizeVertexParameters, 0);
  if (sizeFragmentParameters)
    fragmentParameters = _device.newBufferWithBytes(_fragmentOffset.data(), sizeFragmentParameters, 0);
}

short& MTLEffect::pipeline(int pass, int key) {
  std::unique_ptr<short[]>& table = pipelines[pass & (DUZOD_PASSES - 1)];
  if (!table) {
    table.reset(new short[1024]);
    std::fill(table.get(), table.get() + 1024, (short)-1);
  }
  return table[key & 1023];
}

int DUZODRenderer::createEffect(CVertexProgram* program) {
  int slot = 0;
  while (slot < DUZOD_EFFECT_SLOTS && tab_effectsstack[slot]) ++slot;
  if (slot == DUZOD_EFFECT_SLOTS) return -1;
  tab_effectsstack[slot] = 1;
  MTLEffect* e = MTLEffect::init(program, _device);
  if (!e) {
    tab_effectsstack[slot] = 0;  // a failed shader leaves its slot free
    return -1;
  }
  effectsstack[slot] = e;
  e->associate(program);
  e->set(_device);
  return slot;
}

void DUZODRenderer::releaseEffect(int id) {
  if (id < 0 || id >= DUZOD_EFFECT_SLOTS) return;
  if (fx == effectsstack[id]) fx = nullptr;
  delete effectsstack[id];
  effectsstack[id] = nullptr;
  tab_effectsstack[id] = 0;
}
