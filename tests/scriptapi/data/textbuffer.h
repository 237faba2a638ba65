// A character variable for the data built-ins' tests: capacity bytes of 0x5a
// after the text it starts with, so bytes written past a limit show; a literal
// text record and an int record.
#pragma once

#include <string.h>

#include <string>
#include <vector>

#include "script/program.h"  // Required for: Variable

namespace data_test {

struct Buffer {
  std::vector<char> bytes;
  explicit Buffer(int capacity, const std::string& text = "") : bytes(size_t(capacity), '\x5a') {
    memcpy(bytes.data(), text.data(), text.size());
  }
  Variable Record() {
    Variable v;
    v.type = VAR_STRING;
    v.text = bytes.data();
    v.size = int(bytes.size());
    v.owns = 0;
    return v;
  }
};

// A literal text record, as the compiler passes a quoted argument.
inline Variable LiteralText(const char* text) {
  Variable v;
  v.type = VAR_STRING;
  v.text = const_cast<char*>(text);
  v.literal = 1;
  return v;
}

inline Variable Int(int value) {
  Variable v;
  v.type = VAR_INT;
  v.ival = value;
  return v;
}

}  // namespace data_test
