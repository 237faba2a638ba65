// Seeded generator of script programs that always end: typed expressions
// within the grammar, names from a small alphabet, for and while loops over
// literal bounds whose counters the bodies never assign, breaks, switches,
// elements and string bytes at literal or computed indexes (a few outside
// when asked),
// helper calls without cycles and one recursion bounded by a literal, string
// intrinsics whose writes stay within their strings, vector and matrix
// statements. Driven by fuzz bytes while they last, then by a xorshift
// stream. Units of several seeds share one program through their name
// prefixes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace script_gen {

class Source {
 public:
  Source(const uint8_t* data, size_t size, uint64_t seed) : data_(data), size_(size), state_(seed * 2654435761u + 1) {}
  // A value in [0, n).
  int Next(int n) {
    if (n <= 1) return 0;
    uint32_t v;
    if (pos_ < size_) {
      v = data_[pos_++];
    } else {
      state_ ^= state_ << 13;
      state_ ^= state_ >> 7;
      state_ ^= state_ << 17;
      v = uint32_t(state_ >> 16);
    }
    return int(v % uint32_t(n));
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  uint64_t state_;
};

class Generator {
 public:
  // With faults, a few element indexes may fall outside their array.
  explicit Generator(Source& s, bool faults = false) : s_(s), faults_(faults) {}

  // Globals every unit reads and writes.
  static std::string Globals() { return "int gi = 3;\nfloat gf = 1.5;\nint ga[4];\n"; }

  // One unit: the functions <p>rec, <p>h0, <p>h1 and <p>main, each name
  // starting with the prefix p.
  std::string Unit(const std::string& p) {
    prefix_ = p;
    std::string u = "int " + p + "rec(int d)\n{\nif (d>0)\n{\nreturn " + p + "rec(d-1)+1;\n}\nreturn 0;\n}\n";
    helpers_ = 0;
    u += Function("int " + p + "h0(int x, float y)", true, true);
    helpers_ = 1;
    u += Function("float " + p + "h1(float x, int y)", true, false);
    helpers_ = 2;
    u += Function("void " + p + "main()", false, false);
    return u;
  }

  // A whole program of one unit whose main LOOP calls, to be read between
  // brace lines.
  std::string Program() {
    return Globals() + Unit("") + "void LOOP()\n{\nmain();\n}\nvoid OPEN()\n{\n}\nvoid CLOSE()\n{\n}\n";
  }

 private:
  std::string Function(const std::string& head, bool returns, bool int_first) {
    std::string f = head + "\n{\n";
    f += "int a0;\nint a1;\nint a2;\nfloat f0;\nfloat f1;\nint ia[8];\nfloat fa[8];\n";
    f += "int i0;\nint i1;\nint i2;\nint w0;\nint w1;\nint w2;\nchar s0[96];\nchar s1[96];\n";
    f += "vector v0;\nvector v1;\nmatrix m0;\n";
    param_int_ = returns ? (int_first ? "x" : "y") : "";
    param_float_ = returns ? (int_first ? "y" : "x") : "";
    int n = 1 + s_.Next(6);
    for (int k = 0; k < n; k++) f += Statement(0, 0, false);
    if (returns) f += "return " + (int_first ? IntExpr(2) : FloatExpr(2)) + ";\n";
    return f + "}\n";
  }

  // Depth of loops open, and whether a switch or loop encloses (for break).
  std::string Statement(int depth, int loops, bool breakable) {
    int pick = s_.Next(depth >= 3 ? 4 : 10);
    switch (pick) {
      case 0:
      case 1: return Line(IntTarget() + Choose({"=", "+=", "-="}) + IntExpr(2));
      case 2: return Line(FloatTarget() + Choose({"=", "+=", "-=", "*="}) + FloatExpr(2));
      case 3:
        if (breakable && s_.Next(4) == 0) return "if (" + Condition(1) + ")\n{\nbreak;\n}\n";
        return Line(IntTarget() + Choose({"++", "--"}));
      case 4:
      case 5: {
        std::string s = "if (" + Condition(2) + ")\n{\n" + Body(depth + 1, loops, breakable) + "}\n";
        if (s_.Next(2)) s += "else\n{\n" + Body(depth + 1, loops, breakable) + "}\n";
        return s;
      }
      case 6:
        if (loops < 3) {
          std::string i = "i" + std::to_string(loops);
          return "for (" + i + "=" + std::to_string(s_.Next(3)) + ";" + i + Choose({"<", "<="}) + std::to_string(s_.Next(5)) + ";" +
                 i + Choose({"++", "+=2"}) + ")\n{\n" + Body(depth + 1, loops + 1, true) + "}\n";
        }
        return Line(IntTarget() + "=" + IntExpr(1));
      case 7:
        if (loops < 3) {
          std::string w = "w" + std::to_string(loops);
          return w + "=0;\nwhile (" + w + "<" + std::to_string(s_.Next(5)) + ")\n{\n" + Body(depth + 1, loops + 1, true) + w +
                 "++;\n}\n";
        }
        return Line(FloatTarget() + "=" + FloatExpr(1));
      case 8: {
        std::string s = "switch (" + IntExpr(1) + ")\n{\n";
        int cases = 1 + s_.Next(3);
        for (int c = 0; c < cases; c++) {
          s += "case " + std::to_string(c) + ":\n" + Body(depth + 1, loops, true);
          if (s_.Next(2)) s += "break;\n";
        }
        return s + "}\n";
      }
      default:
        if (s_.Next(3) == 0) return StringStatement();
        if (s_.Next(4) == 0) return StructStatement();
        if (helpers_ == 0) return Line(IntTarget() + "=" + IntExpr(2));
        return Line(prefix_ + "h0(" + IntExpr(1) + "," + FloatExpr(1) + ")");
    }
  }

  // Writes of at most 24 characters into the 96-byte strings.
  std::string StringStatement() {
    std::string n = std::to_string(s_.Next(10));
    switch (s_.Next(5)) {
      case 0: return Line("sprintf(s0,\"%d:%d|\"," + IntExpr(1) + "," + IntExpr(1) + ")");
      case 1: return Line("strconcat(s1,s0," + std::to_string(s_.Next(30)) + ")");
      case 2: return Line("strcpyofs(s1,s0," + n + ")");
      case 3: return Line("strncpy(s1,s0," + n + ",s1," + std::to_string(s_.Next(10)) + ")");
      default: return Line("sscanf(s0,\"%d:%d\"," + IntTarget(false) + "," + IntTarget(false) + ")");
    }
  }

  // Vector and matrix statements; their scalars are plain locals and literals
  // (a structure expression takes no intrinsic call).
  std::string StructStatement() {
    std::string a = Choose({"f0", "f1", "a0", "2", "0.5"});
    std::string b = Choose({"f1", "a1", "1", "-0.25"});
    switch (s_.Next(6)) {
      case 0: return Line(Choose({"v0", "v1"}) + ".Init(" + a + "," + b + ",3)");
      case 1: {
        std::string method = Choose({"RotationDegrees", "MulTranslation", "MulScaling", "Translation"});
        return Line("m0." + method + "(" + a + ",1," + b + ")");
      }
      case 2: return Line("v0=v1*" + a + "+v0/2*3");
      case 3: return Line("v1=m0*v0-v1^v0");
      case 4: return Line(Choose({"f0", "f1"}) + "=v0|v1");
      default: return Line("v0" + Choose({"+=", "-=", "*="}) + "v1");
    }
  }

  std::string Body(int depth, int loops, bool breakable) {
    std::string b;
    int n = s_.Next(3) + (depth < 2 ? 1 : 0);
    for (int k = 0; k < n; k++) b += Statement(depth, loops, breakable);
    return b;
  }

  // A statement line; one too long for the reader gets a short form.
  std::string Line(const std::string& s) {
    if (s.size() < 200) return s + ";\n";
    return "a0=a1+" + std::to_string(s_.Next(9)) + ";\n";
  }

  std::string Choose(std::initializer_list<const char*> options) {
    int k = s_.Next(int(options.size()));
    return *(options.begin() + k);
  }

  // An element index below n: mostly a literal, else computed; now and then
  // one that may fall outside (negative, or n itself), which faults.
  // Computed indexes do not nest.
  std::string Index(int n) {
    if (s_.Next(4) || computing_index_) return std::to_string(s_.Next(n));
    computing_index_ = true;
    std::string e = IntExpr(1);
    computing_index_ = false;
    if (!faults_ || s_.Next(12)) return "abs(" + e + ")%" + std::to_string(n);
    return Paren(e) + "%" + std::to_string(n + 1);
  }

  std::string IntTarget(bool bytes = true) {
    switch (s_.Next(bytes ? 6 : 5)) {
      case 0: return "a0";
      case 1: return "a1";
      case 2: return "ia[" + Index(8) + "]";
      case 5: return Choose({"s0[", "s1["}) + Index(8) + "]";
      case 3: return "gi";
      default: return "a2";
    }
  }
  std::string FloatTarget() {
    switch (s_.Next(4)) {
      case 0: return "f0";
      case 1: return "fa[" + Index(8) + "]";
      case 2: return "gf";
      default: return "f1";
    }
  }

  std::string IntLeaf() {
    switch (s_.Next(8)) {
      case 0: return std::to_string(s_.Next(30));
      case 1: return "a0";
      case 2: return "a1";
      case 3: return "ia[" + Index(8) + "]";
      case 4: return "ga[" + Index(4) + "]";
      case 5: return param_int_.empty() ? "gi" : param_int_;
      case 6:
        if (helpers_ == 2) return prefix_ + "rec(" + std::to_string(s_.Next(5)) + ")";
        return Choose({"i0", "strlen(s0)", "strchar(s0,58)", "strcmp(s0,s1)", "strmatch(s0,s1)", "strcmp(s1,\"0:0|\")",
                       "strcmp(\"\",s0)"});
      default: return "i" + std::to_string(s_.Next(3));
    }
  }
  std::string FloatLeaf() {
    switch (s_.Next(6)) {
      case 0: return std::to_string(s_.Next(10)) + "." + std::to_string(s_.Next(10));
      case 1: return "f0";
      case 2: return "fa[" + Index(8) + "]";
      case 3: return param_float_.empty() ? "gf" : param_float_;
      case 4: return helpers_ >= 1 ? prefix_ + "h0(" + IntLeaf() + ",f1)" : "f1";
      default: return "f1";
    }
  }

  // Parentheses around e, unless a pair already encloses it.
  static std::string Paren(const std::string& e) {
    int depth = 0;
    for (size_t i = 0; i < e.size(); i++) {
      depth += e[i] == '(' ? 1 : e[i] == ')' ? -1 : 0;
      if (depth == 0) return i + 1 == e.size() && e[0] == '(' ? e : "(" + e + ")";
    }
    return "(" + e + ")";
  }
  std::string IntExpr(int depth) {
    if (depth <= 0 || s_.Next(3) == 0) return IntLeaf();
    switch (s_.Next(7)) {
      case 0: return IntExpr(depth - 1) + "+" + IntExpr(depth - 1);
      case 1: return IntExpr(depth - 1) + "-" + IntExpr(depth - 1);
      case 2: return IntExpr(depth - 1) + "*" + IntLeaf();
      case 3: return Paren(IntExpr(depth - 1)) + "/" + IntLeaf();
      case 4: return Paren(IntExpr(depth - 1)) + "%" + std::to_string(1 + s_.Next(9));
      case 5: return "abs(" + IntExpr(depth - 1) + ")";
      default: return Paren(IntExpr(depth - 1));
    }
  }
  std::string FloatExpr(int depth) {
    if (depth <= 0 || s_.Next(3) == 0) return s_.Next(4) ? FloatLeaf() : IntLeaf();
    switch (s_.Next(8)) {
      case 0: return FloatExpr(depth - 1) + "+" + FloatExpr(depth - 1);
      case 1: return FloatExpr(depth - 1) + "-" + FloatExpr(depth - 1);
      case 2: return FloatExpr(depth - 1) + "*" + FloatLeaf();
      case 3: return Paren(FloatExpr(depth - 1)) + "/" + FloatLeaf();
      case 4: return "sqrt(abs(" + FloatExpr(depth - 1) + "))";
      case 5: return Choose({"sin(", "cos(", "sinq(", "cosq("}) + FloatExpr(depth - 1) + ")";
      case 6: return helpers_ == 2 ? prefix_ + "h1(" + FloatExpr(depth - 1) + "," + IntLeaf() + ")" : FloatLeaf();
      default: return Paren(FloatExpr(depth - 1));
    }
  }
  // A float side is ordered against an int and a half: native code keeps
  // wider intermediates, so a float that lands on or next to an integer (and
  // == and != compare truncated values) could decide otherwise there.
  std::string Comparison() {
    if (s_.Next(3) == 0) return FloatExpr(1) + Choose({"<", ">", "<=", ">="}) + Paren(IntExpr(1)) + "+0.5";
    std::string l = IntExpr(1);
    std::string r = IntExpr(1);
    return l + Choose({"<", ">", "<=", ">=", "==", "!="}) + r;
  }
  // A condition; one too long for the reader gets a short form.
  std::string Condition(int depth) {
    std::string c = Conjunction(depth);
    if (c.size() < 200) return c;
    return "a0<a1+" + std::to_string(s_.Next(9));
  }
  std::string Conjunction(int depth) {
    if (depth <= 0 || s_.Next(2)) return Comparison();
    return Comparison() + Choose({"&&", "||"}) + Conjunction(depth - 1);
  }

  Source& s_;
  bool faults_;
  bool computing_index_ = false;
  std::string prefix_;
  int helpers_ = 0;
  std::string param_int_, param_float_;
};

}  // namespace script_gen
