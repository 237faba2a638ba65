// DefineTable: the "#define" and "#class" replacements of one program read,
// kept as a table of names and written into the rest of the text in one pass
// when a line other than a definition or an empty line comes to be read. The
// text it leaves is the one that replacing each name in turn over the rest of
// the text (VirtualTextFile::Replace) gives.
#pragma once

#include <string>

struct VirtualTextFile;

class DefineTable {
 public:
  explicit DefineTable(VirtualTextFile* f);
  ~DefineTable();
  DefineTable(const DefineTable&) = delete;
  DefineTable& operator=(const DefineTable&) = delete;

  // Replaces name by value from f->position to the end as
  // VirtualTextFile::Replace(name, value, plain) does, at once or when the
  // pending replacements are written; the same result (1, 0 or -1).
  int Define(const char* name, const char* value, int plain);
  // Replacements not yet written: the text from f->position on must then be
  // read through Peek and Take, or written first (Flush).
  bool Pending() const;
  // The line at f->position (up to its carriage return) as the pending
  // replacements leave it, whole; null when it cannot be read ahead of the
  // writing (it holds an odd number of double quotes). Valid until the next call.
  const std::string* Peek();
  // Reads the peeked line: f->position goes past it and its line end, and one
  // line is counted, as GetS does.
  void Take();
  // Writes the pending replacements into the text; f->position keeps its place
  // in it.
  void Flush();
  // The text was changed by other means: the counts of names are made again at
  // the next definition.
  void Forget();

 private:
  struct State;
  State* s;
};
