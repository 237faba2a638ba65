// The 2,000-line script of the read and compile benchmarks (200 functions,
// every statement kind, ten lines each) and the same program written in Lua.
#pragma once

#include <string>

namespace long_script {

const int kFunctions = 200;

// Ten lines a function: even ones loop, branch and call; odd ones switch.
inline std::string OurScript() {
  std::string s = "{\nint total = 0;\nfloat scale[4] = {1.5, 2.5, 3.5, 4.5};\n";
  for (int n = 0; n < kFunctions; n++) {
    std::string k = std::to_string(n);
    if (n % 2 == 0)
      s += "int f" + k + "(int a, float b)\n{\nint i;\nfor (i=0;i<10;i++) a = a + i;\nif (a<b) a=1;\n"
           "else a=2;\nwhile (b<3) b=b+0.5;\nprint(\"value\", a);\nreturn a*2;\n}\n";
    else
      s += "float g" + k + "(int a)\n{\nswitch (a)\n{\ncase 1:\na = a + 1;\nbreak;\n}\nreturn a;\n}\n";
  }
  return s + "}\n";
}

inline std::string LuaScript() {
  std::string s = "local total = 0\nlocal scale = {1.5, 2.5, 3.5, 4.5}\n";
  for (int n = 0; n < kFunctions; n++) {
    std::string k = std::to_string(n);
    if (n % 2 == 0)
      s += "function f" + k + "(a, b)\n  local i\n  for i=0,9 do a = a + i end\n  if a<b then a=1\n"
           "  else a=2 end\n  while b<3 do b=b+0.5 end\n  print(\"value\", a)\n  return a*2\nend\n";
    else
      s += "function g" + k + "(a)\n  if a == 1 then\n    a = a + 1\n  end\n  return a\nend\n";
  }
  return s;
}

}  // namespace long_script
