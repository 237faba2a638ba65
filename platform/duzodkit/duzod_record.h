// The recording device's trace: every call with its arguments, each draw with the
// state it would run with, and what a GPU API would refuse (validation failures).
#pragma once

#include <string>
#include <vector>

#include "platform/duzodkit/duzod.h"

namespace duzod {
namespace record {

// One call: its name, the serial of the object it was made on (0 for none) and
// its numeric arguments (object arguments as their serials).
struct Call {
  std::string name;
  unsigned long object;
  std::vector<double> args;
};

// A buffer binding: a buffer with its offset, or bytes passed inline.
struct Binding {
  unsigned long buffer = 0;
  UInteger offset = 0;
  bool inlineBytes = false;
  std::vector<unsigned char> bytes;
};

// What a draw would run with.
struct DrawRecord {
  unsigned long encoder = 0;
  bool indexed = false;
  UInteger primitive = 0, count = 0, start = 0;  // start: first vertex, or the index buffer offset
  unsigned long indexBuffer = 0;
  bool hasPipeline = false, hasDepthStencil = false;
  RenderPipelineDescriptor pipeline;
  DepthStencilDescriptor depthStencil;
  unsigned long pipelineState = 0, depthStencilState = 0;
  unsigned stencilReference = 0;
  UInteger cull = CullModeNone, winding = WindingClockwise, fill = TriangleFillModeFill, clip = DepthClipModeClip;
  float bias[3] = {0, 0, 0};
  Viewport viewport;
  ScissorRect scissor;
  Binding vertexBuffers[MaxBufferBindings], fragmentBuffers[MaxBufferBindings];
  unsigned long fragmentTextures[MaxTextureBindings] = {}, vertexTextures[MaxTextureBindings] = {};
  unsigned long samplers[MaxSamplerBindings] = {};
  unsigned long colourTarget = 0, depthTarget = 0;
};

const std::vector<Call>& Calls();
int CountCalls(const char* name);
// The n-th call (from 0) with that name, null when there are fewer.
const Call* FindCall(const char* name, int n = 0);
// Index in Calls() of the n-th call with that name, -1 when there are fewer.
int CallIndex(const char* name, int n = 0);
const std::vector<DrawRecord>& Draws();
int Failures();
const std::vector<std::string>& Messages();
// Forgets the calls, draws and failures; objects stay as they are.
void ClearLog();
// Draws issued since the process began, logged or not.
unsigned long DrawsIssued();
// Calls and draws are kept while on (the default); failures are always counted.
void SetLogging(bool on);
bool Logging();
// A call as text, for messages.
std::string Describe(const Call& call);

// Level 0 of a depth-stencil texture at (x, y); 0 outside it.
float DepthAt(const Texture& texture, UInteger x, UInteger y);
unsigned StencilAt(const Texture& texture, UInteger x, UInteger y);

}  // namespace record
}  // namespace duzod
