// Statement shapes a script's loops are made of, each written in the script
// language and in Lua 5.4 as a Lua user writes it (1-based tables, string
// functions, tables for structures): arithmetic with remainders, divisions,
// conditions, loops and switches, calls of script functions and of sqrt,
// element reads and stores, char strings (bytes, lengths, comparisons,
// formatting, copies) and structure fields. The set is chosen by what
// scripts do, whatever the executors make of it.
//
// Each runs in a loop over i with these locals set before it: int total = 0,
// d = 7, a = 2, b = 3, k = 0; float s = 0, x = 1.5, y = 0.5; char line[32];
// vector v = (1, 2, 3); the global arrays fa, ia (read: fa[k] = (k % 4) *
// 0.5, ia[k] = k % 5) and ga, ja, gs (stored), 64 elements each; the text
// word = "abcdefgh"; the structures ps[16] of x (stored) and y = k * 0.25;
// and the functions sq(k) = k * k, mx(p, q) the larger and half(f) = f * 0.5.
// Over 1,000,000 iterations every float sum is exact or converges, so that
// single and double precision agree, and every int stays below 2^24 (Lua's
// ints are compared on their low 32 bits all the same).
#pragma once

#include <string>

namespace statement_shapes {

struct Shape {
  const char* kind;
  const char* ours;
  const char* lua;
};

const Shape kShapes[] = {
    {"arith", "total = total + i % 7;", "total = total + i % 7"},
    {"arith", "total += i % d;", "total = total + i % d"},
    {"arith", "total = total + i % 7 * a;", "total = total + i % 7 * a"},
    {"arith", "total = total + (i + a) % 7;", "total = total + (i + a) % 7"},
    {"arith", "total = total + x;", "total = (total + x) // 1"},
    {"arith", "s = s * 0.999 + 1.5;", "s = s * 0.999 + 1.5"},
    {"arith", "s += 0.25;", "s = s + 0.25"},
    {"arith", "s = s + x * y;", "s = s + x * y"},
    {"arith", "s = s * 0.5 + i * x;", "s = s * 0.5 + i * x"},
    {"divide", "total = total % 1000 + i * 3 / 4;", "total = total % 1000 + i * 3 // 4"},
    {"divide", "total = i / 7 - total;", "total = i // 7 - total"},
    {"divide", "total = total % 1000 + i / d;", "total = total % 1000 + i // d"},
    {"divide", "total = (total + i) / 2;", "total = (total + i) // 2"},
    {"divide", "s = s * 0.5 + i / 7;", "s = s * 0.5 + i / 7"},
    {"divide", "s = s * 0.5 + x / y;", "s = s * 0.5 + x / y"},
    {"cond", "if (i % 3 == 0) total = total + 1;", "if i % 3 == 0 then total = total + 1 end"},
    {"cond", "if (total > 1000) total = total - 1000;\nelse total = total + i % 7;",
     "if total > 1000 then total = total - 1000 else total = total + i % 7 end"},
    {"cond", "if (s < 100) s = s + x;\nelse s = s * 0.5;", "if s < 100 then s = s + x else s = s * 0.5 end"},
    {"cond", "if (i % 2 == 0 && i % 5 != 0) total = total + a;",
     "if i % 2 == 0 and i % 5 ~= 0 then total = total + a end"},
    {"cond", "if (i % 7 < a) total = total + b;", "if i % 7 < a then total = total + b end"},
    {"cond", "if (x > y) total = total + 2;", "if x > y then total = total + 2 end"},
    {"cond", "for (k = 0; k < 4; k++) total = total + k * a;", "for k = 0, 3 do total = total + k * a end"},
    {"cond", "switch (i % 3)\n{\ncase 0:\ntotal = total + 1;\nbreak;\ncase 1:\ntotal = total + 2;\nbreak;\ncase 2:\n"
     "total = total + 3;\n}",
     "local r = i % 3; if r == 0 then total = total + 1 elseif r == 1 then total = total + 2 else total = total + 3 end"},
    {"call", "total = total + sq(i % 4);", "total = total + sq(i % 4)"},
    {"call", "total = total + mx(i % 9, a);", "total = total + mx(i % 9, a)"},
    {"call", "s = s * 0.5 + half(x);", "s = s * 0.5 + half(x)"},
    {"call", "s = s * 0.5 + sqrt(x + i % 4);", "s = s * 0.5 + sqrt(x + i % 4)"},
    {"array", "s = s + fa[i % 64];", "s = s + fa[i % 64 + 1]"},
    {"array", "total = total + ia[i % 64] * a;", "total = total + ia[i % 64 + 1] * a"},
    {"array", "total = total + ia[ia[i % 64] + 3];", "total = total + ia[ia[i % 64 + 1] + 4]"},
    {"array", "ja[i % 64] = i % 7 + a;", "ja[i % 64 + 1] = i % 7 + a"},
    {"array", "ga[i % 64] += x;", "local k = i % 64 + 1; ga[k] = ga[k] + x"},
    {"string", "gs[i % 32] = 97 + i % 26;", "gs[i % 32 + 1] = 97 + i % 26"},
    {"string", "total = total + word[i % 8] - 97;", "total = total + byte(word, i % 8 + 1) - 97"},
    {"string", "total = total + strlen(word);", "total = total + #word"},
    {"string", "if (strcmp(word, \"abcdefgh\") == 0) total = total + 1;",
     "if word == \"abcdefgh\" then total = total + 1 end"},
    {"string", "sprintf(line, \"%d\", i % 1000);\ntotal = total + strlen(line);",
     "local line = format(\"%d\", i % 1000); total = total + #line"},
    {"string", "strcpy(line, word);\ntotal = total + line[2] - 98;", "local line = word; total = total + byte(line, 3) - 98"},
    {"struct", "v.x = v.x + 0.5;", "v.x = v.x + 0.5"},
    {"struct", "v.y = v.y * 0.5 + i % 5;", "v.y = v.y * 0.5 + i % 5"},
    {"struct", "s = s * 0.5 + v.x * v.y + v.z;", "s = s * 0.5 + v.x * v.y + v.z"},
    {"struct", "ps[i % 16].x = ps[i % 16].x + x;", "local p = ps[i % 16 + 1]; p.x = p.x + x"},
    {"struct", "s = s * 0.5 + ps[i % 16].y;", "s = s * 0.5 + ps[i % 16 + 1].y"},
};
const int kShapeCount = int(sizeof(kShapes) / sizeof(kShapes[0]));

// The globals and functions every shape's program declares, in the script
// language.
inline std::string OurGlobals() {
  return "int ires;\nfloat fres;\nfloat fa[64];\nint ia[64];\nfloat ga[64];\nint ja[64];\nchar gs[64];\n"
         "char word[16];\nstruct P\n{\nfloat x;\nfloat y;\n}\nstruct P ps[16];\n"
         "int sq(int k)\n{\nreturn k * k;\n}\n"
         "int mx(int p, int q)\n{\nif (p > q) return p;\nreturn q;\n}\n"
         "float half(float f)\n{\nreturn f * 0.5;\n}\n";
}

// Function S<k>: the locals, the loop of n iterations over shape k, and the
// results into ires (total + ja[5] + gs[5]) and fres (s + ga[5] + v.x + v.y
// + v.z + ps[5].x).
inline std::string OurFunction(int k, int n) {
  return "void S" + std::to_string(k) +
         "()\n{\nint i;\nint n;\nint total;\nint d;\nint a;\nint b;\nint k;\nfloat s;\nfloat x;\nfloat y;\n"
         "char line[32];\nvector v;\nn = " +
         std::to_string(n) +
         ";\ntotal = 0;\nd = 7;\na = 2;\nb = 3;\nk = 0;\ns = 0;\nx = 1.5;\ny = 0.5;\nv.x = 1.0;\nv.y = 2.0;\n"
         "v.z = 3.0;\nfor (i=0;i<n;i++)\n{\n" +
         kShapes[k].ours +
         "\n}\nires = total + ja[5] + gs[5];\nfres = s + ga[5] + v.x + v.y + v.z + ps[5].x;\n}\n";
}

// The arrays' contents, set once before any shape runs.
inline std::string OurFill() {
  return "void FILL()\n{\nint k;\nfor (k=0;k<64;k++)\n{\nfa[k] = (k % 4) * 0.5;\nia[k] = k % 5;\n}\n"
         "for (k=0;k<16;k++)\n{\nps[k].y = k * 0.25;\n}\nstrcpy(word, \"abcdefgh\");\n}\n";
}

// A chunk returning the table of the shapes' local functions (1-based), each
// returning total + ja[6] + gs[6] and s + ga[6] + v.x + v.y + v.z + ps[6].x.
inline std::string LuaChunk(int n) {
  std::string s =
      "local fa, ia, ga, ja, gs, ps = {}, {}, {}, {}, {}, {}\nfor k = 1, 64 do\n  fa[k] = ((k - 1) % 4) * 0.5\n"
      "  ia[k] = (k - 1) % 5\n  ga[k] = 0.0\n  ja[k] = 0\n  gs[k] = 0\nend\n"
      "for k = 1, 16 do ps[k] = {x = 0.0, y = (k - 1) * 0.25} end\n"
      "local word = \"abcdefgh\"\nlocal byte, format, sqrt = string.byte, string.format, math.sqrt\n"
      "local function sq(k) return k * k end\n"
      "local function mx(p, q) if p > q then return p end return q end\n"
      "local function half(f) return f * 0.5 end\n";
  for (int k = 0; k < kShapeCount; k++)
    s += "local function S" + std::to_string(k) +
         "()\n  local total, d, a, b, s, x, y = 0, 7, 2, 3, 0.0, 1.5, 0.5\n"
         "  local v = {x = 1.0, y = 2.0, z = 3.0}\n  for i = 0, " +
         std::to_string(n - 1) + " do " + kShapes[k].lua +
         " end\n  return total + ja[6] + gs[6], s + ga[6] + v.x + v.y + v.z + ps[6].x\nend\n";
  s += "return {";
  for (int k = 0; k < kShapeCount; k++) s += (k ? ", S" : "S") + std::to_string(k);
  return s + "}\n";
}

}  // namespace statement_shapes
