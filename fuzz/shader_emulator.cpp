// Fuzzes the emulated vertex program: each line of the input is one instruction, its first
// byte the opcode ('A' is MOV, 'B' ADD and so on; other bytes give bad opcodes) and the rest
// its destination and sources separated by commas. The same program is built twice, run
// over all vertices in one call and one vertex a call, and the two must agree bit for bit;
// refusals may only be results, and nothing may touch memory outside the program.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <new>  // Required for: placement new

#include "shader/emulator.h"

namespace {

// Longer inputs only repeat refused lines past the 128 records.
const size_t kMaxText = 16384;
// More than one block of vertices, the last one partial.
const int kVertices = 70;

struct Vertices {
  float positions[3 * kVertices], normals[3 * kVertices], colours[4 * kVertices], uv[2 * kVertices],
      weights[4 * kVertices];
  uint8_t indices[4 * kVertices];
};

// Vertex data with the awkward values that relative addressing and the functions meet.
const Vertices& Data() {
  static Vertices v;
  static bool made = false;
  if (made) return v;
  const float awkward[] = {1, 2, 3, -1.5f, 3.9f, 2047, 1e30f, -1e30f, NAN, 0, -0.0f, INFINITY, 0.5f, 16, -16, 4};
  const int k = sizeof awkward / sizeof awkward[0];
  for (int i = 0; i < 3 * kVertices; ++i) {
    v.positions[i] = awkward[i % k];
    v.normals[i] = awkward[(i * 7 + 3) % k];
  }
  for (int i = 0; i < 4 * kVertices; ++i) {
    v.colours[i] = awkward[(i * 5 + 1) % k];
    v.weights[i] = awkward[(i * 3 + 2) % k];
    v.indices[i] = static_cast<uint8_t>(i * 37 + 4);
  }
  for (int i = 0; i < 2 * kVertices; ++i) v.uv[i] = awkward[(i * 11 + 5) % k];
  made = true;
  return v;
}

void Prepare(CEmulatedVertexProgram* p) {
  p->Set(0, 0, 1, -1, 3.9f);
  p->Set(1, 2047, -2048, 1e30f, NAN);
  p->Set(2, 0.5f, 0.25f, 0, 2);
  p->Set(3, CVector{0, 1, 0});
  p->Set(2047, -1, -1, -1, -1);
  CMatrix m;
  m.Id();
  m.m[12] = 5;
  const int slots[] = {4, 8, 16, 20, 2044};
  for (int slot : slots) p->Set(slot, m);
}

// Every record made by Add points into the program.
void CheckRecords(const CEmulatedVertexProgram* p) {
  const char* lo = reinterpret_cast<const char*>(p);
  const char* hi = lo + sizeof *p;
  auto inside = [&](const void* q) { return q == nullptr || (q >= lo && q < hi); };
  if (p->code_count < 0 || p->code_count > EMU_MAX_CODE) __builtin_trap();
  for (int i = 0; i < p->code_count; ++i) {
    const CS_Code& c = p->code[i];
    if (!c.dst || !c.src1 || !c.handler) __builtin_trap();
    if (!inside(c.dst) || !inside(c.src1) || !inside(c.src2) || !inside(c.matrix)) __builtin_trap();
    if (c.opcode < 0 || c.opcode >= EMU_OPCODES) __builtin_trap();
  }
}

// Adds every line of the input; returns the number of instructions accepted.
int Build(CEmulatedVertexProgram* p, const uint8_t* data, size_t size) {
  char line[512];
  size_t at = 0;
  while (at < size) {
    size_t end = at;
    while (end < size && data[end] != '\n') ++end;
    size_t n = end - at < sizeof line - 1 ? end - at : sizeof line - 1;
    memcpy(line, data + at, n);
    line[n] = 0;
    at = end + 1;
    if (n == 0) continue;
    int opcode = static_cast<int>(static_cast<unsigned char>(line[0])) - 'A';
    // Destination and sources: NUL bytes end a text early, as they would for a caller.
    char* fields[3] = {line + 1, nullptr, nullptr};
    for (int k = 1; k < 3; ++k) {
      char* comma = strchr(fields[k - 1], ',');
      if (!comma) break;
      *comma = 0;
      fields[k] = comma + 1;
    }
    int before = p->code_count;
    int ok = p->Add(opcode, fields[0], fields[1] ? fields[1] : "", fields[2]);
    if (ok != (p->code_count == before + 1)) __builtin_trap();
    if (!ok && p->valid) __builtin_trap();
  }
  return p->code_count;
}

// Two programs in storage kept between runs, with output arrays lent for the run: mapping
// and unmapping the arrays every run would cost more than the run.
CEmulatedVertexProgram* Fresh(int which) {
  alignas(CEmulatedVertexProgram) static unsigned char storage[2][sizeof(CEmulatedVertexProgram)];
  static float* lent[2][5];
  if (!lent[which][0]) {
    const int floats[5] = {3, 4, 4, 2, 2};
    for (int i = 0; i < 5; ++i)
      lent[which][i] = static_cast<float*>(calloc(static_cast<size_t>(floats[i]) * EMU_MAX_VERTICES, sizeof(float)));
  }
  CEmulatedVertexProgram* p = new (storage[which]) CEmulatedVertexProgram;
  p->out_position = lent[which][0];
  p->out_diffuse = lent[which][1];
  p->out_specular = lent[which][2];
  p->out_texcoord0 = lent[which][3];
  p->out_texcoord1 = lent[which][4];
  Prepare(p);
  return p;
}

void Release(CEmulatedVertexProgram* p) {
  p->out_position = p->out_diffuse = p->out_specular = p->out_texcoord0 = p->out_texcoord1 = nullptr;
  p->~CEmulatedVertexProgram();
}

bool Same(const float* a, const float* b, int floats) { return memcmp(a, b, sizeof(float) * floats) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxText) return 0;
  const Vertices& v = Data();
  CEmulatedVertexProgram* whole = Fresh(0);
  CEmulatedVertexProgram* single = Fresh(1);
  Build(whole, data, size);
  Build(single, data, size);
  CheckRecords(whole);

  int ran = whole->Exec(kVertices, v.positions, v.normals, nullptr, v.normals, v.colours, v.colours, v.uv, v.uv, 4, 0,
                        v.indices, v.weights, 0xE0);
  if (ran != whole->valid) __builtin_trap();
  for (int i = 0; ran && i < kVertices; ++i) {
    if (single->Exec(1, v.positions + 3 * i, v.normals + 3 * i, nullptr, v.normals + 3 * i, v.colours + 4 * i,
                     v.colours + 4 * i, v.uv + 2 * i, v.uv + 2 * i, 4, 0, v.indices + 4 * i, v.weights + 4 * i,
                     0xE0) != 1)
      __builtin_trap();
    if (!Same(whole->out_position + 3 * i, single->out_position, 3) ||
        !Same(whole->out_diffuse + 4 * i, single->out_diffuse, 4) ||
        !Same(whole->out_specular + 4 * i, single->out_specular, 4) ||
        !Same(whole->out_texcoord0 + 2 * i, single->out_texcoord0, 2) ||
        !Same(whole->out_texcoord1 + 2 * i, single->out_texcoord1, 2))
      __builtin_trap();
  }
  if (ran && (!Same(&whole->temporaries[0].x, &single->temporaries[0].x, 4 * EMU_TEMPORARIES) ||
              !Same(&whole->iPos.x, &single->iPos.x, 4 * 18)))
    __builtin_trap();

  // Three-component colours, some inputs left as they are.
  ran = whole->Exec(kVertices, v.positions, nullptr, v.normals, nullptr, v.colours, nullptr, v.uv, nullptr, 3, 0,
                    nullptr, nullptr, 0x40);
  if (ran != whole->valid) __builtin_trap();
  if (whole->Exec(EMU_MAX_VERTICES + 1, v.positions, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 4,
                  0, nullptr, nullptr, 0) != 0)
    __builtin_trap();
  // The handlers run the records through their stored pointers.
  for (int i = 0; i < whole->code_count; ++i) whole->code[i].handler(&whole->code[i]);

  Release(whole);
  Release(single);
  return 0;
}
