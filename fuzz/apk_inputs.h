// What the Android package harnesses share: the input's fields, file names
// made of input bytes, and whole-file reads and writes that follow no link.
#pragma once

#include <fcntl.h>
#include <stdint.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace apk_inputs {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Fields of the input, split at 0xFE bytes.
inline std::vector<std::string> Fields(const uint8_t* data, size_t size) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFE) out.emplace_back();
    else out.back() += (char)data[i];
  }
  return out;
}

// A file name: no '/' nor NUL, not "." or "..", at most 100 bytes.
inline std::string FileName(const std::string& raw) {
  std::string s = raw.substr(0, 100);
  for (char& c : s)
    if (c == '/' || c == 0) c = '_';
  if (s.empty() || s == "." || s == "..") s = "f" + s;
  return s;
}

inline bool Read(const std::string& path, std::string* bytes) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return false;
  bytes->clear();
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes->append(buffer, (size_t)n);
  close(fd);
  return n == 0;
}

inline bool Write(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  const bool ok = write(fd, bytes.data(), bytes.size()) == (ssize_t)bytes.size();
  return close(fd) == 0 && ok;
}

}  // namespace apk_inputs
