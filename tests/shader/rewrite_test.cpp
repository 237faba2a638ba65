// Rewriting of shader blocks: compound assignments, braces, flow mode and select mode.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include "shader_fixture.h"

namespace {

std::string Take(char* text) {
  std::string s = text ? text : "(null)";
  free(text);
  return s;
}

}  // namespace

TEST(ShaderRewrite, CompoundAssignments) {
  struct Case {
    const char* block;
    const char* expected;
  } cases[] = {
      {"a+=b;", "a=a+b;"},
      {"a*=b-c;", "a=a*(b-c);"},
      {"a*=b;", "a=a*b;"},
      {"a/=b;", "a=a/b;"},
      {"col-=a;", "col=col-a;"},
      {"if(a>b){x+=1;", "if(a>b){x=x+1;"},
      {"}else{x-=1;", "}else{x=x-1;"},
      {"a=b;c+=d", "a=b;"},  // text after the last ";" is dropped
      // A function's head stays ahead of its first statement.
      {"float4f(float4a){a+=b;a;};", "float4f(float4a){a=a+b;a;};"},
      {"float4f(float4a){if(a.x>b.x){c*=a;}c;};", "float4f(float4a){if(a.x>b.x){c=c*a;}c;};"},
      {"if(a>b){x=1;}y-=2;", "if(a>b){x=1;}y=y-2;"},
  };
  for (const Case& c : cases) {
    auto vp = MakeProgram(Target::Hlsl);
    EXPECT_EQ(Take(vp->str_parse_addsub(c.block)), c.expected) << c.block;
    EXPECT_EQ(vp->syntax_error, 0);
  }
}

TEST(ShaderRewrite, FlowModeWritesConditionalLines) {
  struct Case {
    const char* block;
    const char* expected;
  } cases[] = {
      {"if(a>b)x=1;elsey=2;", "#if(a>b)\nx=1\n#else\ny=2\n#endif\n"},
      {"if(c==d){x=1;}", "#if(c==d)\nx=1\n#endif\n"},
      {"x=1;}", "x=1\n}"},
  };
  for (const Case& c : cases) {
    auto vp = MakeProgram(Target::Duzod);
    EXPECT_EQ(Take(vp->str_if_else_virg_treatment(c.block)), c.expected) << c.block;
    EXPECT_EQ(vp->condition_error, 0);
  }
  auto vp = MakeProgram(Target::Duzod);
  EXPECT_EQ(Take(vp->str_if_else_virg_treatment("y=0;if(a){x=1;}")), "y=0\n");
  EXPECT_EQ(vp->condition_error, 1);
  EXPECT_STREQ(vp->statement, "if(a)");
  vp->syntax_error = 1;
  EXPECT_EQ(vp->str_if_else_virg_treatment("x=1;"), nullptr);
}

TEST(ShaderRewrite, SelectModeComputesBothSides) {
  struct Case {
    const char* block;
    const char* expected;
  } cases[] = {
      {"if(a>b){col=c1;}else{col=c2;}",
       "r11.x=sge(a,b)\nr11.y=slt(a,b)\nr10=(c1)*r11.x\nr9=(c2)*r11.y\ncol=r10+r9\n"},
      {"if(a<=b)x=y;", "r11.x=sge(b,a)\nr11.y=slt(b,a)\nr10=(y)*r11.x\nr9=(x)*r11.y\nx=r10+r9\n"},
      {"if(a<b){r0.xy=c;}", "r11.x=sge(b,a)\nr11.y=slt(b,a)\nr10.xy=(c)*r11.x\nr10.zw=(r0.xy)*r11.y\nr0.xy=r10.xy+r10.zw\n"},
      {"if(a>b){r0.w=c;}", "r11.x=sge(a,b)\nr11.y=slt(a,b)\nr11.z=(c)*r11.x\nr11.w=(r0.w)*r11.y\nr0.w=r11.z+r11.w\n"},
      {"if(a>b){break;}", "if(a>b)break;\n"},
      {"if(a>=b){discard;x=1;}", "r11.x=sge(a,b)\nr11.y=slt(a,b)\nif(a>=b)discard;\n"},
      {"if(a>b){x=1;x=2;}y=3;", "r11.x=sge(a,b)\nr11.y=slt(a,b)\nr10=(2)*r11.x\nr9=(x)*r11.y\nx=r10+r9\ny=3\n"},
      // The block starts at the "if(", after the brace of the function it opens.
      {"float4f(float4a){if(a>b)c=a;c;};",
       "float4f(float4a){r11.x=sge(a,b)\nr11.y=slt(a,b)\nr10=(a)*r11.x\nr9=(c)*r11.y\nc=r10+r9\nc\n}\n"},
  };
  // The registers a reading chooses for a program without model 3; an earlier
  // reading of a model 3 program leaves r31, r30, r29.
  snprintf(RIF, sizeof RIF, "r11");
  snprintf(RIFTMP, sizeof RIFTMP, "r10");
  snprintf(RIFTMP2, sizeof RIFTMP2, "r9");
  for (const Case& c : cases) {
    auto vp = MakeProgram(Target::Glsl);
    vp->model3 = 0;
    EXPECT_EQ(Take(vp->str_if_else_virg_treatment(c.block)), c.expected) << c.block;
    EXPECT_EQ(vp->syntax_error + vp->condition_error, 0) << c.block;
  }
}

TEST(ShaderRewrite, UnsupportedInputIsRefused) {
  std::string long_statement = "x=" + std::string(300, 'a') + ";y=1;";
  std::string long_head = "if(" + std::string(270, 'a') + ">b){x=1;}";
  std::string long_block = "if(a>b){" + std::string(1100, 'x') + "=1;}";
  struct Case {
    std::string block;
    bool rewrite;  // refused already by the compound-assignment rewrite
  } cases[] = {
      {long_statement, true},
      {long_statement, false},
      {"if(a>b){if(c>d){x=1;}}", false},
      {long_head, false},
      {long_block, false},
      {"if(a==b){x=1;}", false},
  };
  for (const Case& c : cases) {
    auto vp = MakeProgram(Target::Arb);
    free(c.rewrite ? vp->str_parse_addsub(c.block.c_str()) : vp->str_if_else_virg_treatment(c.block.c_str()));
    EXPECT_TRUE(vp->syntax_error || vp->condition_error) << c.block.substr(0, 40);
    EXPECT_NE(vp->statement[0], 0) << c.block.substr(0, 40);
  }
}
