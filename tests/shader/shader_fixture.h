// A heap compiler record set to one target, and helpers to read its code lists and split texts into lines.
#pragma once

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

enum class Target { Duzod, Hlsl, Assembly, Glsl, Arb, Emulator };

inline const char* TargetName(Target t) {
  static const char* const names[] = {"Duzod", "HLSL", "assembly", "GLSL", "ARB", "emulator"};
  return names[static_cast<int>(t)];
}

// A reset record with the target fields set as the reader sets them.
inline std::unique_ptr<CVertexProgram> MakeProgram(Target t) {
  std::unique_ptr<CVertexProgram> vp(new CVertexProgram());
  vp->reset();
  switch (t) {
    case Target::Duzod:
      vp->target = 0, vp->duzod = 1, vp->model3 = 1, vp->pixel_model = 1, vp->force_model3 = 1;
      break;
    case Target::Hlsl:
      vp->target = 0, vp->model3 = 1, vp->pixel_model = 1;
      break;
    case Target::Assembly:
      vp->target = 0;
      break;
    case Target::Glsl:
      vp->target = 1, vp->pixel_model = 1;
      break;
    case Target::Arb:
      vp->target = 1;
      break;
    case Target::Emulator:
      vp->target = 2;
      break;
  }
  nstrings = 0;
  return vp;
}

inline std::vector<std::string> Lines(CList<Code>& list) {
  std::vector<std::string> out;
  for (CElement<Code>* e = list.First; e; e = e->next) out.push_back(e->data.text);
  return out;
}

// The lines of a text, split at each newline (no empty line after a final one).
inline std::vector<std::string> SplitText(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}
