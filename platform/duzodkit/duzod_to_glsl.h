// Duzod library text to GLSL: each entry function of a library becomes one
// "#version 330 core" shader with the bindings the OpenGL device needs to feed it.
// Reads the text the shader compiler writes for Duzod; anything else is refused
// with the library line it stopped at.
//
// Orientation: a vertex stage writes gl_Position with y negated and z as 2z - w, so
// GL's framebuffer rows come out top first and depth lands in 0..1 as on Duzod. A
// fragment stage's [[position]] is gl_FragCoord, its depth output gl_FragDepth.
#pragma once

#include <string>  // Required for: std::string
#include <vector>  // Required for: std::vector

#include "platform/duzodkit/duzod.h"

namespace duzod {

enum GlslStage { GlslStageVertex = 0, GlslStageFragment = 1 };

// GL enums the reflection uses, so callers need no GL header to read it.
enum : unsigned { GlslTypeFloat = 0x1406 };
// Vertex-stage textures take units from here on; fragment texture k takes unit k.
enum : unsigned { GlslVertexTextureUnitBase = 16 };

// A member of a std140 uniform block: members are whole vec4s and mat4s, so the
// offsets are the Duzod structure's.
struct GlslBlockMember {
  std::string name;
  unsigned offset = 0;  // bytes from the block's start
  unsigned size = 0;    // bytes, all elements of an array
  unsigned count = 0;   // array length, 0 for a single element
  bool matrix = false;  // mat4, else vec4
  std::string uniform;  // of a default-block form: the member's uniform ("c.World")
};

// A vertex stage's constants of at most this many bytes (a quarter of the
// components GL 3.3 grants a vertex stage's default block) are declared there.
enum : unsigned { GlslDefaultBlockBytes = 1024 };

// A uniform block fed from one Duzod buffer index of its stage (setVertexBytes or
// setFragmentBytes at bufferIndex). The GL name is the Duzod structure's name; an
// empty structure gives no block. A small vertex block is a uniform structure of
// the default block instead (defaultBlock), whose members are set one by one.
struct GlslUniformBlock {
  std::string name;  // "constants_t" (vertex) or "constants_ps" (fragment)
  unsigned bufferIndex = 0;
  bool defaultBlock = false;
  unsigned size = 0;  // bytes
  std::vector<GlslBlockMember> members;
};

// A vertex attribute ("layout(location = n) in"): where its floats lie in the
// vertices of a Duzod vertex buffer.
struct GlslAttribute {
  std::string name;  // GLSL name
  unsigned location = 0;
  unsigned buffer = 0;      // Duzod vertex buffer index: 0, or 1 for a morph's second stream
  unsigned offset = 0;      // bytes from the start of a vertex
  unsigned components = 0;  // 1 to 4
  unsigned type = GlslTypeFloat;
};

// A Duzod vertex buffer the stage reads and its vertex size (the input structure's
// packed size).
struct GlslVertexSource {
  unsigned buffer = 0;
  unsigned stride = 0;
};

// A texture the stage samples: a sampler2D uniform bound to one GL texture unit.
struct GlslTexture {
  std::string name;    // the sampler2D uniform
  unsigned index = 0;  // Duzod texture index k, [[texture(k)]]
  unsigned unit = 0;   // k for a fragment texture, GlslVertexTextureUnitBase + k for a vertex one
  // Duzod samplers the text reads it with: s0 (linear, linear mipmaps) sampling
  // as it stands, s1 (linear, no mipmaps) sampling level 0 through textureLod. The
  // device binds its sampler 0 to the unit.
  bool sampler0 = false, sampler1 = false;
};

// One entry function of the library.
struct GlslFunction {
  std::string name;  // "RenderPassVS0", "RenderPassPS1" ...
  GlslStage stage = GlslStageVertex;
  int line = 0;      // library line (from 1) that declares it
  std::string text;  // GLSL, "#version 330 core" first
  // Library line (from 1) each GLSL line came from, 0 for generated lines.
  std::vector<int> sourceLines;
  std::vector<GlslUniformBlock> blocks;
  std::vector<GlslAttribute> attributes;  // vertex stage
  std::vector<GlslVertexSource> sources;  // vertex stage: buffer 0, then 1 with MORPH
  std::vector<GlslTexture> textures;
  bool writesDepth = false;  // fragment stage writes gl_FragDepth
  // The fragment colour output is "duzod_Out" at location 0.
};

// The vec2 uniform of every fragment stage: x nonzero tests the colour output's alpha
// against the reference y and discards the fragment when it is under it (starts at 0, off).
constexpr const char* GlslAlphaTestUniform = "duzod_alphaTest";

struct GlslLibrary {
  std::vector<GlslFunction> functions;
  // Null when the library has no entry function of that name.
  const GlslFunction* find(const std::string& name) const;
};

// Translates a whole library text. False with a message naming the library line
// ("line N: ...") when the text holds a shape the translator does not know.
bool TranslateLibrary(const std::string& source, GlslLibrary* library, Error* error);

// The compile error of a function GL refused: names the library line of the first
// GLSL line the log points at (else the function's own line), then appends the log.
std::string GlslCompileError(const GlslFunction& function, const std::string& log);

// The entry functions of a translated library: the default translator behind the
// recording device's newLibraryWithSource (translation only, no GLSL compile).
bool TranslateLibraryEntries(const std::string& source, LibraryEntries* entries, Error* error);

}  // namespace duzod
