// The vertex buffer: its CPU arrays, the upload of vertices, streams and indices
// through the back end, the live list of buffers and the per-group parameter hooks.
#include "render/vertexbuffer.h"

#include <limits.h>  // Required for: INT_MAX
#include <stdlib.h>  // Required for: calloc(), free()
#include <string.h>  // Required for: memcpy()

#include "mesh/object/object3d.h"  // Required for: FreeVBHook
#include "mesh/volumes/isosurface.h"  // Required for: IsoSurfaceBufferHook
#include "render/api.h"            // Required for: TheClass3DAPI
#include "render/backend.h"
#include "render/neverdestroyed.h"

namespace {
// Every release walks the live list, including those of buffers with static
// storage that exit destroys after this file's globals.
NeverDestroyed<VBContainer> live_buffers;
}  // namespace
VBContainer& VertexBufferContainer = live_buffers.value;
int api3d_number_vertexbuffers = 0;

namespace {

const int kMostVertices = INT_MAX / 4;

// Arrays are zero-filled heap blocks; a count at or below zero gives null.
float* NewFloats(int count) {
  return count > 0 ? static_cast<float*>(calloc(static_cast<size_t>(count), sizeof(float))) : nullptr;
}

void FreeArray(float*& a) {
  free(a);
  a = nullptr;
}

// The interleaved layout the back end uses for a format word. The rules apply in
// this order, a later one overriding.
int LayoutOf(int format) {
  int layout = 0;
  bool colours = (format & VB_COLOURS) != 0, tex0 = (format & VB_TEX0) != 0;
  if (tex0 && !colours) layout = 1;
  if (colours && !tex0) layout = 2;
  if (colours && tex0) layout = 3;
  if (format & VB_TEX1_LAYOUT6) layout = 6;
  else if (format & VB_NORMALS) layout = 5;
  else if (format & VB_TEX1) layout = 4;
  if (format & VB_TEX2) layout = ((format & VB_TEX3) && (format & VB_NORMALS)) ? 9 : 7;
  if (format & VB_ALL_ATTRIBUTES) layout = 10;
  return layout;
}

// Frees the base arrays (not the streams).
void FreeBaseArrays(CVertexBuffer* vb) {
  free(vb->indices);
  vb->indices = nullptr;
  free(vb->bone_indices);
  vb->bone_indices = nullptr;
  FreeArray(vb->weights);
  FreeArray(vb->skin);
  FreeArray(vb->colours);
  FreeArray(vb->texcoords0);
  FreeArray(vb->texcoords1);
  FreeArray(vb->texcoords2);
  FreeArray(vb->texcoords3);
  FreeArray(vb->positions);
  FreeArray(vb->normals);
}

void FreeStreams(CVertexBuffer* vb) {
  if (vb->stream_positions || vb->stream_normals) {
    for (int s = 0; s < vb->stream_count; ++s) {
      if (vb->stream_positions) free(vb->stream_positions[s]);
      if (vb->stream_normals) free(vb->stream_normals[s]);
    }
  }
  free(vb->stream_positions);
  free(vb->stream_normals);
  vb->stream_positions = nullptr;
  vb->stream_normals = nullptr;
}

// True while the buffer holds anything Release would free.
bool HoldsResources(const CVertexBuffer* vb) {
  if (vb->effect || vb->vertex_slot != -1 || vb->index_slot != -1 || vb->indices || vb->positions ||
      vb->colours || vb->normals || vb->texcoords0 || vb->texcoords1 || vb->texcoords2 || vb->texcoords3 ||
      vb->weights || vb->skin || vb->bone_indices || vb->stream_positions || vb->stream_normals ||
      vb->source_vertex || vb->source_face || vb->cap_buffer || vb->groups.Count() > 0 ||
      (vb->lod_buffer && vb->lod_owned))
    return true;
  for (char* name : vb->role_names)
    if (name) return true;
  return false;
}

// Releases the back-end vertex, index and stream buffers but keeps the effect.
void FreeBackendBuffers(CVertexBuffer* vb) {
  int effect_slot = vb->effect_slot;
  vb->effect_slot = -1;
  MTLFreeBuffer(vb);
  vb->effect_slot = effect_slot;
  vb->vertex_slot = vb->index_slot = -1;
}

void ReleaseAndDelete(CVertexBuffer* vb) { DELETEVERTEXBUFFER(vb); }

// The drawable copy of an iso-surface mesh: released and filled again.
void FillIsoSurfaceBuffer(CVertexBuffer** vb, const CObject3D* mesh, int normals, int release) {
  if (release || !mesh) {
    DELETEVERTEXBUFFER(*vb);
    *vb = nullptr;
    return;
  }
  if (*vb) (*vb)->Release();
  else *vb = new CVertexBuffer;
  CVertexBuffer* b = *vb;
  b->format = normals ? 0x88D : 0x87;
  b->Init(mesh->nVertices, 3 * mesh->nFaces);
  b->LockIndices();
  for (int i = 0; i < mesh->nFaces; ++i) b->SetIndices(i, mesh->Faces[i].v0, mesh->Faces[i].v1, mesh->Faces[i].v2);
  b->UnlockIndices();
  b->LockVertices();
  for (int i = 0; i < mesh->nVertices; ++i) {
    const CVertex& v = mesh->Vertices[i];
    b->SetVertex(i, v.Stok);
    if (normals) b->SetNormal(i, v.Norm);
    b->SetTexCoo(i, v.Map);
  }
  b->UnlockVertices();
  b->vertex_count = mesh->nVertices;
  b->index_count = 3 * mesh->nFaces;
}

struct InstallAtStart {
  InstallAtStart() { RenderInstallHooks(); }
} install_at_start;

}  // namespace

void RenderInstallHooks() {
  FreeVBHook = ReleaseAndDelete;
  IsoSurfaceBufferHook = FillIsoSurfaceBuffer;
}

CVertexBuffer::CVertexBuffer() {
  matrix.Id();
  for (int& s : stream_slots) s = -1;
}

CVertexBuffer::~CVertexBuffer() {
  // Owners release explicitly; a buffer deleted while still holding resources is
  // released here so that nothing (the live list, the registry) keeps pointing at it.
  if (HoldsResources(this)) Release();
}

void CVertexBuffer::Init(int vertices, int indices) { Init(vertices, indices, 0); }

void CVertexBuffer::Init(int vertices, int nindices, int streams) {
  // A count whose arrays could not be indexed by int (four floats a vertex at
  // most) is refused like a negative one: the buffer gets no vertices.
  if (vertices < 0 || vertices > kMostVertices) vertices = 0;
  if (nindices < 0) nindices = 0;
  if (streams < 0) streams = 0;
  if (streams > 1024) streams = 1024;  // one back-end slot a stream

  // A second Init replaces what the first one made; the effect stays.
  if (initialised) {
    VertexBufferContainer.Del(this);
    FreeBaseArrays(this);
    FreeStreams(this);
    if (vertex_slot != -1 || index_slot != -1 || staging) FreeBackendBuffers(this);
  }

  if (!api) api = TheClass3DAPI;
  initialised = 1;
  ++api3d_number_vertexbuffers;
  stream_a = stream_b = 0;
  interpolant = 0;
  parameters_changed = 0;
  stream_count = 0;

  VertexBufferContainer.New(this);

  vertex_capacity = vertex_count = vertices;
  index_capacity = index_count = nindices;
  indices = static_cast<int*>(nindices > 0 ? calloc(static_cast<size_t>(nindices), sizeof(int)) : nullptr);
  vertex_layout = 0;
  groups_used = 0;
  vertex_slot = index_slot = -1;

  vertex_layout = LayoutOf(format);

  if (format & (VB_COLOURS | VB_COLOURS_TEX1)) colours = NewFloats(4 * vertices);
  if (format & VB_TEX0) texcoords0 = NewFloats(2 * vertices);
  if (format & VB_NORMALS) normals = NewFloats(3 * vertices);
  if (format & VB_POSITIONS) positions = NewFloats(3 * vertices);
  if (format & (VB_TEX1 | VB_TEX1_LAYOUT6 | VB_COLOURS_TEX1)) texcoords1 = NewFloats(2 * vertices);
  if (format & VB_TEX2) texcoords2 = NewFloats(2 * vertices);
  if (format & VB_TEX3) texcoords3 = NewFloats(2 * vertices);
  if (format & VB_ALL_ATTRIBUTES) {
    if (!positions) positions = NewFloats(3 * vertices);
    if (!colours) colours = NewFloats(4 * vertices);
    if (!texcoords0) texcoords0 = NewFloats(2 * vertices);
    if (!texcoords1) texcoords1 = NewFloats(2 * vertices);
    if (!texcoords2) texcoords2 = NewFloats(2 * vertices);
    if (!texcoords3) texcoords3 = NewFloats(2 * vertices);
  }

  // Streams exist only with the morph bit; without it there is nothing to select.
  if ((format & VB_MORPH) && streams > 0) {
    stream_count = streams;
    stream_positions = static_cast<float**>(calloc(static_cast<size_t>(streams), sizeof(float*)));
    stream_normals = static_cast<float**>(calloc(static_cast<size_t>(streams), sizeof(float*)));
    for (int s = 0; s < streams; ++s) {
      if (stream_positions) stream_positions[s] = NewFloats(3 * vertices);
      if (stream_normals) stream_normals[s] = NewFloats(3 * vertices);
      stream_slots[s] = -1;
    }
  }

  if (format & VB_SKINNING) {
    bone_indices = static_cast<unsigned char*>(vertices > 0 ? calloc(static_cast<size_t>(vertices), 4) : nullptr);
    weights = NewFloats(4 * vertices);
    skin = NewFloats(4 * vertices);
  }

  MTLCreateBuffer(this);

  if ((format & VB_COLOURS) && colours)
    for (int i = 0; i < 4 * vertices; ++i) colours[i] = 1.0f;

  // OpenGL uploads at Init only what Init itself wrote: skin data or colours.
  const bool upload = !RenderOpenGL() || (format & (VB_SKINNING | VB_COLOURS));
  if (positions && upload) MTLUpdateVertexBuffer(this);
  locked_stream = -1;
}

bool VBUsesBufferObjects(const CVertexBuffer* vb) {
  if (!vb || !(vb->format & VB_BUFFER_OBJECTS) || (vb->format & VB_ALL_ATTRIBUTES)) return false;
  return !(vb->format & VB_MORPH) || vb->vertex_layout == 5;
}

void CVertexBuffer::LockVertices() { locked_stream = -1; }

void CVertexBuffer::UnlockVertices() {
  // Nothing to interleave once Purge freed the arrays: the last upload stays.
  if (positions) MTLUpdateVertexBuffer(this);
  locked_stream = -1;
}

void CVertexBuffer::LockStream(int n) { locked_stream = n; }

void CVertexBuffer::UnlockStream() {
  if (locked_stream >= 0 && locked_stream < stream_count && stream_positions && stream_positions[locked_stream])
    MTLUpdateStreamVertexBuffer(this, locked_stream);
  locked_stream = -1;
}

void CVertexBuffer::LockIndices() {}

void CVertexBuffer::UnlockIndices() {
  if (indices) MTLUpdateIndexBuffer(this);
}

namespace {

enum : unsigned {
  HELD_POSITIONS = 1,
  HELD_NORMALS = 2,
  HELD_COLOURS = 4,
  HELD_SKIN = 8,
  HELD_TEX0 = 16,
  HELD_TEX1 = 32,
  HELD_TEX2 = 64,
  HELD_TEX3 = 128,
};

// The arrays OpenGL draws from a buffer's buffer objects, by the layout rows of
// platform/opengl/buffers.cpp (keep the two in step); every other array is drawn
// from memory. A morphing buffer's positions and normals come from memory too
// (its streams, or the base arrays), and a buffer with no row holds nothing.
unsigned HeldInBufferObjects(const CVertexBuffer* vb) {
  if (!VBUsesBufferObjects(vb)) return 0;
  const unsigned colouredSets = HELD_POSITIONS | HELD_COLOURS | HELD_TEX0;
  const int layout = vb->vertex_layout;
  if (layout == 5 && (vb->format & VB_MORPH)) return HELD_TEX0;
  if (vb->format & VB_SKINNING)
    return layout == 5 ? HELD_POSITIONS | HELD_SKIN | HELD_NORMALS | HELD_TEX0 : 0;
  switch (layout) {
    case 1: return HELD_POSITIONS | HELD_TEX0;
    case 2: return HELD_POSITIONS | HELD_COLOURS;
    case 3: return colouredSets;
    case 4:
    case 6: return colouredSets | HELD_TEX1;
    case 5: return HELD_POSITIONS | HELD_NORMALS | HELD_TEX0;
    case 7: return colouredSets | HELD_TEX1 | HELD_TEX2;
    case 9: return colouredSets | HELD_NORMALS | HELD_TEX1 | HELD_TEX2 | HELD_TEX3;
    default: return 0;
  }
}

}  // namespace

void CVertexBuffer::Purge() {
  if (!RenderOpenGL()) {
    FreeBaseArrays(this);
    return;
  }
  // OpenGL: only the arrays held in buffer objects go; the draw reads the others.
  const unsigned held = HeldInBufferObjects(this);
  if (!held) return;
  free(indices);  // the element buffer is drawn
  indices = nullptr;
  free(bone_indices);
  bone_indices = nullptr;
  FreeArray(weights);
  if (held & HELD_POSITIONS) FreeArray(positions);
  if (held & HELD_NORMALS) FreeArray(normals);
  if (held & HELD_COLOURS) FreeArray(colours);
  if (held & HELD_SKIN) FreeArray(skin);
  if (held & HELD_TEX0) FreeArray(texcoords0);
  if (held & HELD_TEX1) FreeArray(texcoords1);
  if (held & HELD_TEX2) FreeArray(texcoords2);
  if (held & HELD_TEX3) FreeArray(texcoords3);
}

void CVertexBuffer::Release() {
  for (char*& name : role_names) {
    free(name);
    name = nullptr;
  }
  VertexBufferContainer.Del(this);
  // Frees an owned effect with its registry entries, or forgets a borrowed one.
  FreeVertexProgram();
  effect = nullptr;
  format = 0;
  MTLFreeBuffer(this);
  vertex_slot = index_slot = -1;
  FreeBaseArrays(this);
  FreeStreams(this);
  // No counts without arrays: a later build that stops early leaves nothing stale.
  vertex_count = index_count = 0;
  groups.Free();
  free(source_vertex);
  free(source_face);
  source_vertex = source_face = nullptr;
  // The cap buffer is this buffer's own (the facing builder makes it): released
  // and deleted once, the pointer cleared first so that nothing reaches it twice.
  CVertexBuffer* cap = cap_buffer;
  cap_buffer = nullptr;
  if (cap && cap != this) DELETEVERTEXBUFFER(cap);
  CVertexBuffer* lod = lod_buffer;
  lod_buffer = nullptr;
  if (lod && lod != this) {
    if (lod_owned)
      DELETEVERTEXBUFFER(lod);
    else
      lod->Release();
  }
  lod_owned = 0;
}

void CVertexBuffer::SetAPI(void*) {}
void CVertexBuffer::SizeVB(int) {}

// ---------------------------------------------------------------------------
// Accessors.

namespace {

inline bool InVertices(const CVertexBuffer* vb, int n) {
  return static_cast<unsigned>(n) < static_cast<unsigned>(vb->vertex_capacity);
}

// Positions and normals go to the selected stream while one is locked.
inline float* SelectedPositions(CVertexBuffer* vb) {
  if (vb->locked_stream < 0) return vb->positions;
  if (vb->locked_stream >= vb->stream_count || !vb->stream_positions) return nullptr;
  return vb->stream_positions[vb->locked_stream];
}

inline float* SelectedNormals(CVertexBuffer* vb) {
  if (vb->locked_stream < 0) return vb->normals;
  if (vb->locked_stream >= vb->stream_count || !vb->stream_normals) return nullptr;
  return vb->stream_normals[vb->locked_stream];
}

inline void Put3(float* a, int n, float x, float y, float z) {
  a[3 * n] = x;
  a[3 * n + 1] = y;
  a[3 * n + 2] = z;
}

inline void Put2(float* a, int n, float u, float v) {
  a[2 * n] = u;
  a[2 * n + 1] = v;
}

inline bool InSlots(const CVertexBuffer* vb, int n, int k) { return InVertices(vb, n) && k >= 0 && k < 4; }

}  // namespace

void CVertexBuffer::SetVertex(int n, float x, float y, float z) {
  float* a = SelectedPositions(this);
  if (a && InVertices(this, n)) Put3(a, n, x, y, z);
}

void CVertexBuffer::SetVertex(int n, const CVector& v) { SetVertex(n, v.x, v.y, v.z); }

void CVertexBuffer::SetNormal(int n, float x, float y, float z) {
  float* a = SelectedNormals(this);
  if (a && InVertices(this, n)) Put3(a, n, x, y, z);
}

void CVertexBuffer::SetNormal(int n, const CVector& v) { SetNormal(n, v.x, v.y, v.z); }

void CVertexBuffer::SetColor(int n, float r, float g, float b, float a) {
  if (!colours || !InVertices(this, n)) return;
  colours[4 * n] = r;
  colours[4 * n + 1] = g;
  colours[4 * n + 2] = b;
  colours[4 * n + 3] = a;
}

void CVertexBuffer::SetColor(int n, float r, float g, float b) { SetColor(n, r, g, b, 1.0f); }

void CVertexBuffer::SetTexCoo(int n, float u, float v) {
  if (locked_stream == -1 && texcoords0 && InVertices(this, n)) Put2(texcoords0, n, u, v);
}

void CVertexBuffer::SetTexCoo(int n, const CVector2& uv) { SetTexCoo(n, uv.x, uv.y); }

void CVertexBuffer::SetTexCoo2(int n, float u, float v) {
  if (texcoords1 && InVertices(this, n)) Put2(texcoords1, n, u, v);
}

void CVertexBuffer::SetTexCoo2(int n, const CVector2& uv) { SetTexCoo2(n, uv.x, uv.y); }

void CVertexBuffer::SetTexCoo3(int n, float u, float v) {
  if (texcoords2 && InVertices(this, n)) Put2(texcoords2, n, u, v);
}

void CVertexBuffer::SetTexCoo3(int n, const CVector2& uv) { SetTexCoo3(n, uv.x, uv.y); }

void CVertexBuffer::SetTexCoo4(int n, float u, float v) {
  if (texcoords3 && InVertices(this, n)) Put2(texcoords3, n, u, v);
}

void CVertexBuffer::SetTexCoo4(int n, const CVector2& uv) { SetTexCoo4(n, uv.x, uv.y); }

void CVertexBuffer::SetIndices(int t, int a, int b, int c) {
  if (!indices || t < 0 || t >= index_capacity / 3) return;
  indices[3 * t] = a;
  indices[3 * t + 1] = b;
  indices[3 * t + 2] = c;
}

void CVertexBuffer::SetIndice(int i, int a) {
  if (indices && static_cast<unsigned>(i) < static_cast<unsigned>(index_capacity)) indices[i] = a;
}

// skin packs each bone slot as 2 x bone index + weight, whichever half is written last.
void CVertexBuffer::SetWeights(int n, int k, float w) {
  if (!weights || !skin || !bone_indices || !InSlots(this, n, k)) return;
  int s = 4 * n + k;
  weights[s] = w;
  skin[s] = 2.0f * bone_indices[s] + w;
}

void CVertexBuffer::SetMatrixIndex(int n, int k, int bone) {
  if (!weights || !skin || !bone_indices || !InSlots(this, n, k)) return;
  int s = 4 * n + k;
  bone_indices[s] = static_cast<unsigned char>(bone);
  skin[s] = 2.0f * bone_indices[s] + weights[s];
}

void CVertexBuffer::InitWeights(int n, int k) {
  if (!weights || !skin || !InSlots(this, n, k)) return;
  weights[4 * n + k] = 0;
  skin[4 * n + k] = 0;
}

void CVertexBuffer::InitMatrixIndex(int n, int k) {
  if (!bone_indices || !skin || !InSlots(this, n, k)) return;
  bone_indices[4 * n + k] = 0;
  skin[4 * n + k] = 0;
}

bool GrowVertexBuffer(CVertexBuffer* vb, int vertices, int indices) {
  if (!vb || !vb->initialised || vb->stream_count > 0 || vertices > kMostVertices) return false;
  if (vertices <= vb->vertex_capacity && indices <= vb->index_capacity) return true;
  const int v = vertices > vb->vertex_capacity ? vertices : vb->vertex_capacity;
  const int n = indices > vb->index_capacity ? indices : vb->index_capacity;

  // Every new array is made before anything is given up, so a lack of memory
  // leaves the buffer whole.
  float** arrays[] = {&vb->positions,   &vb->colours,     &vb->normals,     &vb->texcoords0, &vb->texcoords1,
                      &vb->texcoords2, &vb->texcoords3, &vb->weights,     &vb->skin};
  const int per[] = {3, 4, 3, 2, 2, 2, 2, 4, 4};
  const int kArrays = sizeof per / sizeof per[0];
  float* grown[kArrays] = {};
  int* grownIndices = n > 0 ? static_cast<int*>(calloc(static_cast<size_t>(n), sizeof(int))) : nullptr;
  unsigned char* grownBones = vb->bone_indices ? static_cast<unsigned char*>(calloc(static_cast<size_t>(v), 4)) : nullptr;
  bool ok = (n == 0 || grownIndices) && (!vb->bone_indices || grownBones);
  for (int a = 0; a < kArrays && ok; ++a)
    if (*arrays[a]) ok = (grown[a] = NewFloats(per[a] * v)) != nullptr;
  if (!ok) {
    for (float* g : grown) free(g);
    free(grownIndices);
    free(grownBones);
    return false;
  }

  const size_t oldV = static_cast<size_t>(vb->vertex_capacity);
  for (int a = 0; a < kArrays; ++a) {
    if (!*arrays[a]) continue;
    memcpy(grown[a], *arrays[a], oldV * static_cast<size_t>(per[a]) * sizeof(float));
    free(*arrays[a]);
    *arrays[a] = grown[a];
  }
  // The new room as Init leaves it: colours white, the rest zero.
  if ((vb->format & VB_COLOURS) && vb->colours)
    for (size_t i = 4 * oldV; i < 4 * static_cast<size_t>(v); ++i) vb->colours[i] = 1.0f;
  if (vb->indices) memcpy(grownIndices, vb->indices, static_cast<size_t>(vb->index_capacity) * sizeof(int));
  free(vb->indices);
  vb->indices = grownIndices;
  if (grownBones) {
    memcpy(grownBones, vb->bone_indices, oldV * 4);
    free(vb->bone_indices);
    vb->bone_indices = grownBones;
  }

  // The back end's buffers are made for the capacities (and OpenGL's draw sources
  // for the arrays): made again.
  FreeBackendBuffers(vb);
  vb->vertex_capacity = v;
  vb->index_capacity = n;
  MTLCreateBuffer(vb);
  return true;
}

void DELETEVERTEXBUFFER(CVertexBuffer* vb) {
  if (!vb) return;
  vb->Release();
  delete vb;
}

// ---------------------------------------------------------------------------
// The live list.

void VBContainer::New(CVertexBuffer* vb) { Add(VBElement{vb}); }

void VBContainer::Del(CVertexBuffer* vb) {
  for (CElement<VBElement>* e = First; e; e = e->next) {
    if (e->data.vb == vb) {
      DelEl(e);
      return;
    }
  }
}

void VBContainer::Free() { CList<VBElement>::Free(); }
void VBContainer::Release() {}
void VBContainer::Restore() {}

// ---------------------------------------------------------------------------
// Per-group parameter hooks.

void CContextEffectParameters::reset() {
  name_count = 0;
  word = ~0ULL;
  texture_callback = texture_callback2 = nullptr;
  vector_callback = vector_callback2 = nullptr;
  context_callback = nullptr;
  for (char*& n : names) n = nullptr;
}

void CContextEffectParameters::setContextFunction(bool (*f)(CVertexBuffer*, int, int, int)) { context_callback = f; }
void CContextEffectParameters::setTextureFunction(void (*f)(CVertexBuffer*, char*, int)) { texture_callback = f; }
void CContextEffectParameters::setTextureFunction2(void (*f)(CVertexBuffer*, char*, int)) { texture_callback2 = f; }
void CContextEffectParameters::setVectorFunction(void (*f)(CVertexBuffer*, char*, int)) { vector_callback = f; }
void CContextEffectParameters::setVectorFunction2(void (*f)(CVertexBuffer*, char*, int)) { vector_callback2 = f; }

// Keeps the caller's pointer, which must outlive the context. -1 when the table
// of 128 names is full or the name is null.
int CContextEffectParameters::registerName(char* name) {
  if (!name || name_count < 0 || name_count >= 128) return -1;
  names[name_count] = name;
  return name_count++;
}

bool CContextEffectParameters::update(CVertexBuffer* vb, int a, int b, int c) {
  int n = name_count < 128 ? name_count : 128;
  for (int i = 0; i < n; ++i) {
    char* name = names[i];
    if (texture_callback) texture_callback(vb, name, a);
    if (texture_callback2) texture_callback2(vb, name, b);
    if (vector_callback) vector_callback(vb, name, a);
    if (vector_callback2) vector_callback2(vb, name, b);
  }
  return context_callback ? context_callback(vb, a, b, c) : true;
}
