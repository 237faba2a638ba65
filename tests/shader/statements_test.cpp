// The statement front end (control flow, assignments, end-of-block checks) and the
// macros and functions of a shader.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "compiler_fixture.h"

using L = std::vector<std::string>;

namespace {

// Compiles a block of statements (one per word) into vs_lines[0].
L Script(CVertexProgram* vp, const char* block) {
  vp->compile_script(block, &vp->vs_lines[0]);
  return Lines(vp->vs_lines[0]);
}

std::unique_ptr<CVertexProgram> Program(Target t) {
  auto vp = MakeProgram(t);
  DeclareNames(vp.get());
  vp->semicolons = t == Target::Assembly || t == Target::Arb || t == Target::Emulator ? 0 : 1;
  return vp;
}

}  // namespace

TEST(ShaderStatements, LoopsAndConditionalLines) {
  struct Case {
    Target target;
    bool model3;
    const char* block;
    L lines;
  } cases[] = {
      {Target::Duzod, true, "rep(3) endrep", {"for (int a0=0;a0<3;a0++)", "{", "}"}},
      {Target::Hlsl, true, "rep(3) endrep", {"[loop] for (int a0=0;a0<3;a0++)", "{", "}"}},
      {Target::Duzod, true, "rep(2) rep(4) endrep endrep",
       {"for (int a0=0;a0<2;a0++)", "{", "for (int b1=0;b1<4;b1++)", "{", "}", "}"}},
      {Target::Glsl, false, "rep(3) endrep", {"for (int a0=0;a0<3;a0++)", "{", "}"}},
      {Target::Duzod, true, "while(a<b.x) endwhile", {"while (a<b.x)", "{", "}"}},
      {Target::Glsl, false, "while(a>=b) endwhile", {"while (a>=b)", "{", "}"}},
      {Target::Glsl, false, "#if(a>b) #else #endif", {"if (a>b)", "{", "}", "else", "{", "}"}},
      {Target::Assembly, false, "#if(a>b) #endif", {"if (c0>c1)", "{", "}"}},
      {Target::Duzod, true, "#if(a.x>b.x&&c.x<d.x) #endif", {"if (a.x>b.x&&c.x<d.x)", "{", "}"}},
      {Target::Glsl, false, "if(a<=b)discard;", {"if (a<=b) discard;"}},
      {Target::Glsl, false, "if(a>b)break;", {"if (a>b) break;"}},
      {Target::Duzod, true, "break continue discard", {"break;", "continue;", "discard_fragment();"}},
      {Target::Glsl, false, "if(a>b)", {}},
      // A name holding "rep" is a loop.
      {Target::Duzod, true, "prepass(5) endrep", {"for (int a0=0;a0<5;a0++)", "{", "}"}},
  };
  for (const Case& c : cases) {
    auto vp = Program(c.target);
    vp->model3 = c.model3;
    if (c.target == Target::Duzod) strcpy(vp->discard_text, "discard_fragment()");
    EXPECT_EQ(Script(vp.get(), c.block), c.lines) << TargetName(c.target) << " " << c.block;
    EXPECT_EQ(vp->syntax_error + vp->condition_error + vp->loop_error, 0) << c.block;
    vp->unused_variables();
    EXPECT_EQ(vp->loop_error, 0) << c.block;
  }
}

TEST(ShaderStatements, FlowThatTheTargetCannotHoldIsRefused) {
  struct Case {
    Target target;
    bool model3;
    const char* block;
    const char* statement;
    int condition_error;
    int loop_error;
  } cases[] = {
      {Target::Arb, false, "rep(3) endrep", "rep(3)", 0, 0},
      {Target::Emulator, false, "while(a<b)", "while(a<b)", 0, 0},
      {Target::Arb, false, "if(a>b)discard;", "if(a>b)discard;", 0, 0},
      {Target::Emulator, true, "x=a break", "break", 0, 0},
      {Target::Glsl, false, "#if(a==b)", "#if(a==b)", 1, 0},
      {Target::Glsl, false, "if(a)continue;", "if(a)continue;", 1, 0},
      {Target::Duzod, true, "rep(1) rep(1) rep(1) rep(1) rep(1)", "rep(1)", 0, 1},
  };
  for (const Case& c : cases) {
    auto vp = Program(c.target);
    vp->model3 = c.model3;
    Script(vp.get(), c.block);
    EXPECT_TRUE(vp->syntax_error || c.condition_error || c.loop_error) << c.block;
    EXPECT_EQ(vp->condition_error, c.condition_error) << c.block;
    EXPECT_EQ(vp->loop_error, c.loop_error) << c.block;
    if (!c.loop_error) {
      EXPECT_STREQ(vp->statement, c.statement) << c.block;
    }
  }
  auto vp = Program(Target::Duzod);
  Script(vp.get(), "while(a<b)");
  vp->unused_variables();
  EXPECT_EQ(vp->loop_error, 1) << "a loop left open";
  vp = Program(Target::Glsl);
  Script(vp.get(), "#endif");
  EXPECT_EQ(vp->syntax_error, 1) << "an #endif with no open #if is an assignment without \"=\"";
}

TEST(ShaderStatements, Assignments) {
  struct Case {
    Target target;
    const char* block;
    L lines;
  } cases[] = {
      {Target::Glsl, "x=a+b; y=x*c;", {"r0 = a + b;", "r1 = r0 * c;"}},
      {Target::Hlsl, "x=a; y=x*c;", {"r0 = a;", "r1 = r0 * c;"}},
      {Target::Assembly, "x=a; oPos=x+b;", {"mov r0,c0", "add oPos,r0,c1"}},
      {Target::Arb, "oPos=a;", {"MOV oPos,a"}},
      {Target::Duzod, "Out=a;", {"o.Out = a;"}},
      {Target::Glsl, "c=0.5; c=c*a.x;", {"float c;", "c = 0.5;", "c = c * a.x;"}},
      {Target::Hlsl, "m=mat4(a,b,c,d);", {"float4x4 m = float4x4( a, b, c, d, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f );"}},
      {Target::Assembly, "phase;", {"phase"}},
  };
  for (const Case& c : cases) {
    auto vp = Program(c.target);
    if (c.target == Target::Duzod) vp->new_output_register("Out", "o.Out");
    int pos = 0;
    char* block = vp->str_get_script(c.block, &pos);
    EXPECT_EQ(Script(vp.get(), block), c.lines) << TargetName(c.target) << " " << c.block;
    free(block);
    EXPECT_EQ(vp->syntax_error + vp->statement_error + vp->undefined_error, 0) << c.block << " " << vp->error_detail;
  }
  auto vp = Program(Target::Glsl);
  Script(vp.get(), "x+=a");
  EXPECT_STREQ(vp->variables.First->data.name, "x") << "the first sweep registers x";
  vp = Program(Target::Glsl);
  Script(vp.get(), "r0.xx=a");
  EXPECT_EQ(vp->statement_error, 1);
  vp = Program(Target::Glsl);
  Script(vp.get(), "x=ghost");
  EXPECT_EQ(vp->undefined_error, 1);
  EXPECT_STREQ(vp->error_detail, "ghost");
}

TEST(ShaderStatements, OverlongStatementsAreRefusedWithTheirText) {
  auto vp = Program(Target::Glsl);
  std::string wide = "x=" + std::string(300, 'a');
  L lines = Script(vp.get(), ("y=b " + wide + " z=c").c_str());
  EXPECT_EQ(vp->syntax_error, 1);
  EXPECT_EQ(std::string(vp->statement), wide.substr(0, 255));
  EXPECT_EQ(lines, L{"r0 = b;"}) << "the statements from the overlong one on are not compiled";
}

TEST(ShaderStatements, EmulatorReceivesInstructions) {
  auto vp = Program(Target::Emulator);
  CEmulatedVertexProgram program;
  vp->emulator = &program;
  PresetVectors(vp.get(), &program);
  Script(vp.get(), "x=a oPos=x*b r1=x/(a+b)");
  EXPECT_TRUE(vp->vs_lines[0].Count() == 0) << "no text lines for the emulator";
  EXPECT_EQ(Instructions(program), (L{"MOV r0,c0", "MUL oPos,r0,c1", "ADD r2.w,c0,c1", "RCP r3,r2.w", "MUL r1,r0,r3"}));
  EXPECT_EQ(vp->syntax_error, 0);
  program.Free();
}

TEST(ShaderStatements, DuzodTransformsTheIndexedPosition) {
  auto vp = Program(Target::Duzod);
  vp->new_input_register("iPos", "indexed.v0");
  EXPECT_EQ(Script(vp.get(), "oPos=iPos*4WorldView"), L{"o.p0 = WorldView * float4(indexed.v0, 1.0);"});
}

TEST(ShaderStatements, UnusedVariablesAndNameTests) {
  auto vp = Program(Target::Glsl);
  Script(vp.get(), "x=a y=x");
  vp->unused_variables();
  EXPECT_EQ(vp->unused_error, 0) << "register-bound names are known";
  ShaderVar* p = vp->variables.InsertLast();
  strcpy(p->value, "zval");
  strcpy(p->text, "floatf(floatzval)");
  ShaderVar* q = vp->variables.InsertLast();
  strcpy(q->value, "pos");
  q->uses = 1;
  vp->unused_variables();
  EXPECT_EQ(vp->unused_error, 1) << "a parameter never read";
  EXPECT_STREQ(vp->error_detail, "zval");
  EXPECT_STREQ(vp->unused_name, "floatf(floatzval)");
  EXPECT_EQ(vp->isbasicdefined("1.5f"), 666);
  EXPECT_EQ(vp->isbasicdefined("r7.xy"), 666);
  EXPECT_EQ(vp->isbasicdefined("SCALAR_HALF"), 666);
  EXPECT_EQ(vp->isbasicdefined("Sfoo"), -1);
  EXPECT_EQ(vp->isbasicdefined("iPos.x"), 666);
  EXPECT_TRUE(vp->IsRegisterIn(1, vp->vs_lines[0]));
  EXPECT_FALSE(vp->IsRegisterIn(5, vp->vs_lines[0]));
  EXPECT_STREQ(vp->test_force_register("(sample(3,uv))"), nullptr) << "only for Direct3D text";
  auto hl = Program(Target::Hlsl);
  EXPECT_STREQ(hl->test_force_register("(sample(3,uv))"), "r3");
  EXPECT_STREQ(hl->test_force_register("sample(9,uv)"), "r0");
}

TEST(ShaderStatements, BlockReaders) {
  auto vp = Program(Target::Glsl);
  int pos = 0;
  const char* text = "x = a ;\n y += b ;\n[END]";
  char* block = vp->str_get_script(text, &pos);
  EXPECT_STREQ(block, "x=a\ny=y+b\n");
  EXPECT_STREQ(text + pos, "[END]");
  free(block);
  pos = 0;
  const char* fns = "float calcshadow(vec4 pos,float zval)\n{\n tmp.x = pos.x;\n tmp.x;\n};\n[END]";
  block = vp->str_get_scriptfns(fns, &pos);
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block, "floatcalcshadow(vec4pos,floatzval){tmp.x=pos.x\ntmp.x\n}\n");
  EXPECT_STREQ(vp->statement, "calcshadow(vec4pos,floatzval)") << "the head, for messages";
  free(block);
  pos = 0;
  EXPECT_EQ(vp->str_get_scriptfns("float f(float a)\n{\n a;\n}\n[END]", &pos), nullptr);
  pos = 0;
  block = vp->str_get_scriptm("scale(v){\n t=v*2;\n t;\n};\n[END]", &pos);
  EXPECT_STREQ(block, "scale(v){t=v*2\nt\n}\n");
  free(block);
  std::string huge;
  for (int i = 0; i < 14000; ++i) huge += "abcd=efgh;";
  pos = 0;
  vp->syntax_error = 0;
  free(vp->str_get_script(huge.c_str(), &pos));
  EXPECT_EQ(vp->syntax_error, 1) << "a block over 128 KiB";
}

TEST(ShaderFunctions, HeadsKindsAndDuzodBody) {
  auto vp = Program(Target::Duzod);
  vp->parse_script_ps_functions("floatcalcshadow(vec4pos,floatzval){tmp.x=pos.x*zval\ntmp.x\n};"
                                "float4shade(iofloat3n){n=n*a\nn\n};");
  ASSERT_EQ(vp->ps_function_count, 2);
  Macro& f = *vp->ps_functions.At(0);
  EXPECT_STREQ(f.name, "calcshadow");
  EXPECT_EQ(f.return_width, 1);
  EXPECT_EQ(f.param_kinds[0], 4);
  EXPECT_EQ(f.param_kinds[1], 1);
  EXPECT_STREQ(f.params, "pos,zval");
  EXPECT_EQ(vp->ps_functions[1].return_width, 4);
  EXPECT_EQ(vp->ps_functions[1].param_kinds[0], 7);
  CList<Code> list;
  EXPECT_STREQ(vp->compile_function(&f, &list), "calcshadow");
  EXPECT_STREQ(vp->function_head, "float calcshadow(float4 pos,float zval)");
  L lines = Lines(list);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "return r0.x;");
  EXPECT_EQ(vp->syntax_error + vp->undefined_error, 0) << vp->error_detail;
  vp->compile_function(vp->ps_functions.At(1), &list);
  EXPECT_STREQ(vp->function_head, "float4 shade(inout float3 n)");
  auto gl = Program(Target::Glsl);
  gl->parse_script_vs_functions("vec3g(iovec3n){n=n*a\nn\n};");
  CList<Code> gl_list;
  EXPECT_STREQ(gl->compile_function(gl->vs_functions.At(0), &gl_list), "r11");
  L gl_lines = Lines(gl_list);
  ASSERT_GE(gl_lines.size(), 2u);
  EXPECT_EQ(gl_lines[0], "vec3 g(inout vec3 n)");
  EXPECT_EQ(gl_lines.back(), "}");
}

TEST(ShaderFunctions, InlinedCallsOnAssembly) {
  auto vp = Program(Target::Assembly);
  vp->pixel_model = 1;
  vp->parse_script_vs_functions("floatf(floatx){x\n};");
  CList<Code> list;
  vp->affectparameters("f(a.x)", vp->vs_functions.At(0), &list);
  vp->close_temp_register();
  vp->affectparameters("f(b)", vp->vs_functions.At(0), &list);
  EXPECT_EQ(Lines(list), (L{"mov r0.xyzw,c0.x", "mov r0.xyzw,c1.x"}));
}

TEST(ShaderFunctions, CapacitiesAreRefused) {
  auto vp = Program(Target::Glsl);
  vp->parse_script_vs_functions("floatf(floata,floatb,floatc,floatd,floate){a\n};");
  EXPECT_EQ(vp->parameters_error, 1) << "a fifth parameter";
  vp = Program(Target::Glsl);
  std::string many;
  for (int i = 0; i < 65; ++i) many += "floatf" + std::to_string(i) + "(floata){a\n};";
  vp->parse_script_vs_functions(many.c_str());
  EXPECT_EQ(vp->vs_function_count, 64);
  EXPECT_EQ(vp->syntax_error, 1);
  EXPECT_EQ(vp->vsfnnum("f31(a)"), 31);
  EXPECT_EQ(vp->vsfnnum("f32(a)"), -1) << "only the first 32 can be called";
  EXPECT_EQ(vp->vsfnnum("f31"), -1);
  vp = Program(Target::Glsl);
  vp->Translate_Macros("nohead{x=1;}");
  EXPECT_EQ(vp->syntax_error, 1);
}

TEST(ShaderFunctions, MacrosExpandInPlace) {
  auto vp = Program(Target::Glsl);
  vp->Translate_Macros("twice(v){t=v+v;t;}");
  ASSERT_EQ(vp->macros.Count(), 1);
  EXPECT_STREQ(vp->macros.First->data.name, "twice");
  EXPECT_STREQ(vp->macros.First->data.params, "v");
  EXPECT_STREQ(vp->macros.First->data.body, "t=v+v\nt\n");
  L lines = Script(vp.get(), "x=twice(a);");
  EXPECT_EQ(lines, (L{"r2 = a;", "r1 = r2 + r2;", "r0 = r1;"}));
  EXPECT_EQ(vp->syntax_error + vp->undefined_error, 0) << vp->error_detail;
  vp->Translate_Macros("noresult(v){t=v;}");
  Script(vp.get(), "y=noresult(b)");
  EXPECT_EQ(vp->syntax_error, 1);
  EXPECT_STREQ(vp->error_detail, "macro without result");
  vp = Program(Target::Glsl);
  vp->Translate_Macros("again(v){t=again(v);t;}");
  Script(vp.get(), "y=again(b)");
  EXPECT_EQ(vp->syntax_error, 1) << "a macro expanding itself ends when the pool is used up";
}
