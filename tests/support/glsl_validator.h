// Runs Khronos' reference compiler (glslangValidator -d) on a GLSL text: shared by
// the shader tests. Each call writes its own temporary file, so parallel test
// processes never read each other's text.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

inline bool HaveGlslValidator() { return system("command -v glslangValidator > /dev/null 2>&1") == 0; }

// Empty when the text compiles as the given stage ("vert" or "frag"); otherwise the
// validator's log followed by the text with numbered lines.
inline std::string ValidateGlsl(const std::string& text, const char* stage) {
  static std::atomic<int> counter{0};
  std::string path = ::testing::TempDir() + "velmora_glsl_" + std::to_string(getpid()) + "_" +
                     std::to_string(counter++) + "." + stage;
  {
    std::ofstream f(path);
    f << text;
  }
  std::string command = "glslangValidator -d " + path + " > " + path + ".log 2>&1";
  int status = system(command.c_str());
  std::ifstream log(path + ".log");
  std::string out((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  remove(path.c_str());
  remove((path + ".log").c_str());
  if (status == 0) return "";
  size_t start = 0;
  for (int n = 1; start < text.size(); ++n) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out += std::to_string(n) + ": " + text.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return out;
}
