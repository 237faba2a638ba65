// Buffer objects of vertex buffers: one array buffer holding every attribute as
// its own block (morph streams after the base blocks) and one element buffer of
// 32-bit indices, allocated once at Init and then written by sub-range uploads.
#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/opengl/glinternal.h"
#include "platform/opengl/opengl.h"
#include "render/vertexbuffer.h"

namespace gl_backend {

namespace {

constexpr int kSkinnedRow = 50;
constexpr int kMorphRow = 51;

// Places the blocks of the buffer's row; sizes in bytes for n vertices.
void Layout(Buffers* b, const CVertexBuffer* vb) {
  const long long n = b->vertices;
  b->positions = b->colours = b->normals = b->bonePack = -1;
  for (long long& t : b->tex) t = -1;
  const int format = vb->vertex_layout;
  b->row = 0;
  if (format == 5 && (vb->format & VB_MORPH)) b->row = kMorphRow;
  else if (format == 5 && (vb->format & VB_SKINNING)) b->row = kSkinnedRow;
  else if (vb->format & VB_SKINNING) b->row = 0;  // skinned in another format: no row
  else if (format >= 1 && format <= 9 && format != 8) b->row = format;
  long long at = 0;
  auto put = [&](long long* block, long long bytes) {
    *block = at;
    at += bytes * n;
  };
  switch (b->row) {
    case 1: put(&b->positions, 12); put(&b->tex[0], 8); break;
    case 2: put(&b->positions, 12); put(&b->colours, 16); break;
    case 3: put(&b->positions, 12); put(&b->colours, 16); put(&b->tex[0], 8); break;
    case 4:
    case 6: put(&b->positions, 12); put(&b->colours, 16); put(&b->tex[0], 8); put(&b->tex[1], 8); break;
    case 5:
    case kMorphRow: put(&b->positions, 12); put(&b->normals, 12); put(&b->tex[0], 8); break;
    case 7:
      put(&b->positions, 12); put(&b->colours, 16);
      put(&b->tex[0], 8); put(&b->tex[1], 8); put(&b->tex[2], 8);
      break;
    case 9:
      put(&b->positions, 12); put(&b->colours, 16); put(&b->normals, 12);
      for (long long& t : b->tex) put(&t, 8);
      break;
    case kSkinnedRow: put(&b->positions, 12); put(&b->bonePack, 16); put(&b->normals, 12); put(&b->tex[0], 8); break;
    default: break;
  }
  if (b->row == kMorphRow) at += 24 * n * b->streams;
  b->size = at;
}

// Stream k's positions and normals in the morphing row.
long long StreamPositions(const Buffers& b, int k) { return (32 + 24LL * k) * b.vertices; }
long long StreamNormals(const Buffers& b, int k) { return (44 + 24LL * k) * b.vertices; }

void Send(long long offset, long long bytes, const void* data) {
  if (offset < 0 || !data || bytes <= 0) return;
  glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, (GLintptrARB)offset, (GLsizeiptrARB)bytes, data);
}

Buffers* Of(const CVertexBuffer* vb) {
  auto it = S().buffers.find(vb);
  return it == S().buffers.end() ? nullptr : &it->second;
}

void Delete(Buffers* b) {
  glDeleteBuffersARB(1, &b->array);
  glDeleteBuffersARB(1, &b->element);
}

}  // namespace

// Buffer objects only for buffers flagged for them; the others draw from their arrays.
void CreateBuffer(CVertexBuffer* vb) {
  if (!vb) return;
  if (Buffers* old = Of(vb)) {
    Delete(old);
    S().buffers.erase(vb);
  }
  if (!VBUsesBufferObjects(vb)) return;
  Buffers b = {};
  b.vertices = vb->vertex_capacity;
  b.indices = vb->index_capacity;
  b.streams = vb->stream_count;
  Layout(&b, vb);
  glGenBuffersARB(1, &b.element);
  glGenBuffersARB(1, &b.array);
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, b.element);
  glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, (GLsizeiptrARB)(4LL * b.indices), nullptr, GL_STATIC_DRAW_ARB);
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, b.array);
  if (b.row) glBufferDataARB(GL_ARRAY_BUFFER_ARB, (GLsizeiptrARB)b.size, nullptr, GL_STATIC_DRAW_ARB);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  S().buffers[vb] = b;
}

void UpdateVertexBuffer(CVertexBuffer* vb) {
  Buffers* b = Of(vb);
  if (!b || !b->row) return;
  const long long n = b->vertices;
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, b->array);
  Send(b->positions, 12 * n, vb->positions);
  Send(b->colours, 16 * n, vb->colours);
  Send(b->normals, 12 * n, vb->normals);
  Send(b->bonePack, 16 * n, vb->skin);
  const float* tex[4] = {vb->texcoords0, vb->texcoords1, vb->texcoords2, vb->texcoords3};
  for (int k = 0; k < 4; k++) Send(b->tex[k], 8 * n, tex[k]);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

void UpdateStreamVertexBuffer(CVertexBuffer* vb, int k) {
  Buffers* b = Of(vb);
  if (!b || k < 0) return;
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, b->array);
  if (b->row == kMorphRow && k < b->streams && k < vb->stream_count) {
    const long long n = b->vertices;
    if (vb->stream_positions) Send(StreamPositions(*b, k), 12 * n, vb->stream_positions[k]);
    if (vb->stream_normals) Send(StreamNormals(*b, k), 12 * n, vb->stream_normals[k]);
  }
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

void UpdateIndexBuffer(CVertexBuffer* vb) {
  Buffers* b = Of(vb);
  if (!b || !vb->indices) return;
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, b->element);
  glBufferSubDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0, (GLsizeiptrARB)(4LL * b->indices), vb->indices);
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
}

void FreeBuffer(CVertexBuffer* vb) {
  // Arrays left enabled by a grouped draw must not point into freed memory.
  if (S().arraysOf == vb) DisableArrays();
  Buffers* b = Of(vb);
  if (!b) return;
  Delete(b);
  S().buffers.erase(vb);
}

}  // namespace gl_backend

bool GLBufferObjects(const CVertexBuffer* vb, unsigned* arrayBuffer, unsigned* elementBuffer) {
  auto it = gl_backend::S().buffers.find(vb);
  if (it == gl_backend::S().buffers.end()) return false;
  if (arrayBuffer) *arrayBuffer = it->second.array;
  if (elementBuffer) *elementBuffer = it->second.element;
  return true;
}
