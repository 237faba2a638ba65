// The GLSL lines of the compiler, put into a fixed fragment-shader skeleton that
// declares the names they use, must pass glslangValidator (desktop GLSL 1.10).
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <fstream>

#include "glsl_validator.h"
#include "compiler_fixture.h"

namespace {

// The lines of a block of statements: the tables' expressions assigned to registers,
// then control flow and float locals.
std::vector<std::string> GlslRows() {
  const char* block =
      "r2=a+b r2=a-b-c r2=-a+b r2=a+(b-c) r2=a*b+c r2=a.xy+b.xy r2=r1*4 r2=r0.x*a.x r2=a/b*c "
      "r2=a/b.x r5=r0|r1 r1=r1^r2 r2=r1*4WorldView r2=r1*3M r2=r1*2M r1=vec2(a.x,b.x) "
      "r1.zw=vec2(a.x,b.y) r2=vec2(a.x+b.x,c.x*d.x) r2=vec3(a.x,b.y) r2=vec4(a.x,b.y) m=matrix() "
      "s2=float(a.x*b.x) r3=r12+r16*2 r2=a*SCALAR_PI r2=a*3 r2=a*0.5f r4=(r1) "
      "rep(2) if(a.x>b.x)break; endrep while(a.x<b.x) endwhile #if(a.x>b.x) #else #endif "
      "if(a.x<=b.x)discard; s=0.5 s=s*a.x";
  auto vp = MakeProgram(Target::Glsl);
  DeclareNames(vp.get());
  vp->semicolons = 1;
  vp->compile_script(block, &vp->vs_lines[0]);
  EXPECT_EQ(vp->syntax_error + vp->statement_error + vp->undefined_error, 0) << vp->statement;
  return Lines(vp->vs_lines[0]);
}

}  // namespace

TEST(ShaderGlsl, CompiledLinesPassTheReferenceCompiler) {
  std::vector<std::string> rows = GlslRows();
  ASSERT_GT(rows.size(), 40u);
  if (!HaveGlslValidator()) GTEST_SKIP() << "glslangValidator is not installed";
  std::string text = "uniform vec4 a, b, c, d, trigo_cst;\nuniform mat4 M, WorldView;\nvoid main()\n{\n";
  for (int i = 0; i <= 16; ++i) text += "vec4 r" + std::to_string(i) + " = vec4(0.0);\n";
  for (const std::string& l : rows) text += l + "\n";
  text += "gl_FragColor = r0 + r1 + r2 + r3 + r5;\n}\n";
  EXPECT_EQ(ValidateGlsl(text, "frag"), "");
}
