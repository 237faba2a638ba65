// VirtualTextFile: a script text in memory with a read position, read by lines
// or words, made from a string (comments stripped) or a file (plain or packed
// "zzz"/"zzw"), and rewritten in place for includes, defines and classes.
#pragma once

enum {
  VTF_EMPTY = 0,
  VTF_MEMORY = 2,
  VTF_MAX_TEXT = 16 * 1024 * 1024,  // largest text a file, include or define may make
};

// Function that a class name's method calls are rewritten into.
extern char replacemethodclassfunctionstr[64];

struct VirtualTextFile {
  int kind = VTF_EMPTY;
  char* text = nullptr;  // malloc'd; freed by Free()
  int position = 0;
  int size = 0;
  int mark = 0;
  int mark_lines = 0;
  int lines = 0;

  // Makes the text from a zero-terminated source: block comments removed (their
  // line ends kept), line ends turned into CR LF, dollar signs outside quotes
  // into double quotes. Does not free an earlier text.
  void Mem(const char* source);
  // Reads a file, expanding a packed text. A missing, short, oversized or
  // damaged file leaves an empty record (kind 0, no text). Returns 1 or 0.
  int Open(const char* path, const char* mode);
  // The same on bytes in memory.
  int OpenBytes(const unsigned char* bytes, long long n);
  // Next line (up to a CR) into buffer, cut to capacity - 1 characters.
  void GetS(char* buffer, int capacity);
  // Next blank-separated word into buffer, cut to capacity - 1 characters.
  void Scan(const char* format, char* buffer, int capacity);
  // Replaces the whole name by value from position to the end. Methods called on
  // the name (name.m(...) and namef.m(...)) become calls of
  // replacemethodclassfunctionstr unless plain is set (the viewer's rule).
  // 1: done; 0: odd quotes, nothing changed; -1: the text would pass
  // VTF_MAX_TEXT, nothing changed.
  int Replace(const char* name, const char* value, int plain = 0);
  // Frees the text and clears the record.
  void Free();
};
