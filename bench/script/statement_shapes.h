// Statement shapes the native code generator handles, each written in the
// script language and in Lua 5.4 (1-based tables): operand kinds and orders,
// remainders and divisions by literals and by variables, element reads and
// stores, int and float mixed. Each runs in a loop over i with these locals
// set before it: int total = 0, d = 7, a = 2, b = 3; float s = 0, x = 1.5,
// y = 0.5; and the global arrays fa, ia (read: fa[k] = (k % 4) * 0.5,
// ia[k] = k % 5) and ga, ja (stored), 64 elements each. Over 1,000,000
// iterations every int stays below 2^24 and every float sum is exact or
// converges, so that single and double precision agree.
#pragma once

#include <string>

namespace statement_shapes {

struct Shape {
  const char* ours;
  const char* lua;
};

const Shape kShapes[] = {
    {"total = total + i % 7;", "total = total + i % 7"},
    {"total = i % 7 + total;", "total = i % 7 + total"},
    {"total += i % 7;", "total = total + i % 7"},
    {"total = total + i % d;", "total = total + i % d"},
    {"total += i % d;", "total = total + i % d"},
    {"total = total - i % 7;", "total = total - i % 7"},
    {"total = total + i % 7 * a;", "total = total + i % 7 * a"},
    {"total = total + (i + a) % 7;", "total = total + (i + a) % 7"},
    {"total = total + i % 5 + i % 3;", "total = total + i % 5 + i % 3"},
    {"total = total + a * b;", "total = total + a * b"},
    {"total = a + total;", "total = a + total"},
    {"total = total + 1;", "total = total + 1"},
    {"total = total + i % 16 - a;", "total = total + i % 16 - a"},
    {"total = total + x;", "total = (total + x) // 1"},
    {"s = s * 0.999 + 1.5;", "s = s * 0.999 + 1.5"},
    {"s = s + x;", "s = s + x"},
    {"s = x + s;", "s = x + s"},
    {"s = s + x * y;", "s = s + x * y"},
    {"s += x * y;", "s = s + x * y"},
    {"s = s - x * 0.5;", "s = s - x * 0.5"},
    {"s = (s + x) * 0.5;", "s = (s + x) * 0.5"},
    {"s = s * 0.5 + i;", "s = s * 0.5 + i"},
    {"s = s * 0.5 + i * x;", "s = s * 0.5 + i * x"},
    {"s = s * 0.5 + i / 7;", "s = s * 0.5 + i / 7"},
    {"s = s * 0.5 + i / d;", "s = s * 0.5 + i / d"},
    {"s = s * 0.5 + x / y;", "s = s * 0.5 + x / y"},
    {"s = s + i % 7 * x;", "s = s + i % 7 * x"},
    {"s = s * 0.5 + i * 0.25 - x;", "s = s * 0.5 + i * 0.25 - x"},
    {"s = s + fa[i % 64];", "s = s + fa[i % 64 + 1]"},
    {"total = total + ia[i % 64];", "total = total + ia[i % 64 + 1]"},
    {"total = total + ia[i % 64] * a;", "total = total + ia[i % 64 + 1] * a"},
    {"s = s * 0.5 + fa[i % 64] * ia[i % 64];", "s = s * 0.5 + fa[i % 64 + 1] * ia[i % 64 + 1]"},
    {"ja[i % 64] = i % 7 + a;", "ja[i % 64 + 1] = i % 7 + a"},
    {"ga[i % 64] = i * 0.5;", "ga[i % 64 + 1] = i * 0.5"},
    {"ga[i % 64] += x;", "local k = i % 64 + 1; ga[k] = ga[k] + x"},
    {"ja[i % 64] += a;", "local k = i % 64 + 1; ja[k] = ja[k] + a"},
};
const int kShapeCount = int(sizeof(kShapes) / sizeof(kShapes[0]));

// The globals every shape's program declares, in the script language.
inline std::string OurGlobals() {
  return "int ires;\nfloat fres;\nfloat fa[64];\nint ia[64];\nfloat ga[64];\nint ja[64];\n";
}

// Function S<k>: the locals, the loop of n iterations over shape k, and the
// results into ires (total + ja[5]) and fres (s + ga[5]).
inline std::string OurFunction(int k, int n) {
  return "void S" + std::to_string(k) +
         "()\n{\nint i;\nint n;\nint total;\nint d;\nint a;\nint b;\nfloat s;\nfloat x;\nfloat y;\nn = " +
         std::to_string(n) +
         ";\ntotal = 0;\nd = 7;\na = 2;\nb = 3;\ns = 0;\nx = 1.5;\ny = 0.5;\nfor (i=0;i<n;i++)\n{\n" +
         kShapes[k].ours + "\n}\nires = total + ja[5];\nfres = s + ga[5];\n}\n";
}

// The arrays' contents, set once before any shape runs.
inline std::string OurFill() {
  return "void FILL()\n{\nint k;\nfor (k=0;k<64;k++)\n{\nfa[k] = (k % 4) * 0.5;\nia[k] = k % 5;\n}\n}\n";
}

// A chunk returning the table of the shapes' local functions (1-based), each
// returning total + ja[6] and s + ga[6].
inline std::string LuaChunk(int n) {
  std::string s = "local fa, ia, ga, ja = {}, {}, {}, {}\nfor k = 1, 64 do\n  fa[k] = ((k - 1) % 4) * 0.5\n"
                  "  ia[k] = (k - 1) % 5\n  ga[k] = 0.0\n  ja[k] = 0\nend\n";
  for (int k = 0; k < kShapeCount; k++)
    s += "local function S" + std::to_string(k) +
         "()\n  local total, d, a, b, s, x, y = 0, 7, 2, 3, 0.0, 1.5, 0.5\n  for i = 0, " + std::to_string(n - 1) +
         " do " + kShapes[k].lua + " end\n  return total + ja[6], s + ga[6]\nend\n";
  s += "return {";
  for (int k = 0; k < kShapeCount; k++) s += (k ? ", S" : "S") + std::to_string(k);
  return s + "}\n";
}

}  // namespace statement_shapes
