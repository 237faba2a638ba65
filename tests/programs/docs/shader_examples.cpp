// Compiles the shader examples of a document as the editor's shader editor does
// (strict mode, on the recording back end): every fenced block that follows a
// "<!-- shader example NAME -->" line. Prints each example's name and result;
// fails when one does not compile or when the document holds none.
//   shader_examples DOCUMENT
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/duzod/recording.h"  // Required for: DuzodInstallRecording()
#include "render/vertexbuffer.h"       // Required for: CVertexBuffer, EffectSharing
#include "shader/vertexprogram.h"      // Required for: ShaderInstallCompiler(), STRICTSHADER

namespace {

struct Example {
  std::string name, text;
};

std::vector<Example> Examples(const std::string& document) {
  std::vector<Example> out;
  std::istringstream in(document);
  std::string line;
  const std::string mark = "<!-- shader example ";
  while (std::getline(in, line)) {
    if (line.compare(0, mark.size(), mark) != 0) continue;
    Example e;
    e.name = line.substr(mark.size(), line.find(" -->") - mark.size());
    while (std::getline(in, line) && line.compare(0, 3, "```") != 0) {
    }
    while (std::getline(in, line) && line.compare(0, 3, "```") != 0) e.text += line + "\n";
    out.push_back(e);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: shader_examples DOCUMENT\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::stringstream all;
  all << file.rdbuf();
  const std::vector<Example> examples = Examples(all.str());
  if (examples.empty()) {
    fprintf(stderr, "shader_examples: %s holds no example\n", argv[1]);
    return 1;
  }
  DuzodInstallRecording();
  ShaderInstallCompiler();
  EffectSharing = 0;
  int failed = 0;
  for (const Example& e : examples) {
    std::vector<char> text(e.text.begin(), e.text.end());
    text.push_back(0);
    CVertexBuffer vb;
    STRICTSHADER = 1;
    const char* message = vb.SetVertexProgram(text.data());
    STRICTSHADER = 0;
    printf("%s: %s\n", e.name.c_str(), message ? message : "compiled");
    if (message) failed++;
    FreeShaderMessage(message);
    vb.Release();
  }
  return failed ? 1 : 0;
}
