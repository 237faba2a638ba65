// Runs Khronos' reference compiler (glslangValidator -d) on a GLSL text: shared by
// the shader tests. Each call writes its own temporary file, so parallel test
// processes never read each other's text.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline bool HaveGlslValidator() { return system("command -v glslangValidator > /dev/null 2>&1") == 0; }

// The text with its lines numbered from 1, for reports.
inline std::string NumberedLines(const std::string& text) {
  std::string out;
  size_t start = 0;
  for (int n = 1; start < text.size(); ++n) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out += std::to_string(n) + ": " + text.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return out;
}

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
  return out + NumberedLines(text);
}

// One text for ValidateGlslBatch: a name for the report, the text and its stage.
struct GlslStage {
  std::string name;
  std::string text;
  const char* kind;  // "vert" or "frag"
};

// Runs the reference compiler once over every text (each file compiles alone), which is
// far quicker than one run a text; when that fails, each text again on its own. Empty
// when every text compiles, else one entry (name, log, numbered text) a text at fault.
inline std::vector<std::string> ValidateGlslBatch(const std::vector<GlslStage>& stages) {
  static std::atomic<int> counter{0};
  std::string dir = ::testing::TempDir() + "velmora_glsl_batch_" + std::to_string(getpid()) + "_" +
                    std::to_string(counter++);
  mkdir(dir.c_str(), 0700);
  std::string command = "glslangValidator -d";
  for (size_t i = 0; i < stages.size(); ++i) {
    std::string path = dir + "/" + std::to_string(i) + "." + stages[i].kind;
    std::ofstream(path) << stages[i].text;
    command += " " + path;
  }
  command += " > /dev/null 2>&1";
  int status = stages.empty() ? 0 : system(command.c_str());
  for (size_t i = 0; i < stages.size(); ++i) remove((dir + "/" + std::to_string(i) + "." + stages[i].kind).c_str());
  rmdir(dir.c_str());
  std::vector<std::string> faults;
  if (status == 0) return faults;
  for (const GlslStage& s : stages) {
    std::string log = ValidateGlsl(s.text, s.kind);
    if (!log.empty()) faults.push_back(s.name + "\n" + log);
  }
  if (faults.empty()) faults.push_back("the reference compiler failed on the whole set");
  return faults;
}
