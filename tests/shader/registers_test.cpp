// Registers and name tables: temporaries, held registers, constants, pixel constants,
// inputs and outputs and the target name maps.
#include <gtest/gtest.h>

#include "shader_fixture.h"

TEST(ShaderRegisters, TemporariesAreReusedLowestFirst) {
  auto vp = MakeProgram(Target::Hlsl);
  EXPECT_EQ(vp->new_temp_register(), 0);
  EXPECT_EQ(vp->new_temp_register(), 1);
  vp->close_temp_register();
  EXPECT_EQ(vp->new_temp_register(), 0);
  EXPECT_EQ(vp->register_touched[0], 1);
  EXPECT_EQ(vp->register_touched[1], 1);
  vp->register_used[1] = 1;
  vp->temp_used[2] = 666;
  EXPECT_EQ(vp->new_temp_register(), 3) << "held and reserved registers are skipped";
  vp->close_temp_register();
  EXPECT_EQ(vp->temp_used[2], 666) << "reservations survive the release";
  EXPECT_EQ(vp->new_register(), 0) << "a temporary can become held";
  vp->temp_used[0] = 1;
  vp->close_temp_register(0);
  EXPECT_EQ(vp->temp_used[0], 0);
  vp->clear_registers();
  EXPECT_EQ(vp->register_used[1], 0);
  EXPECT_EQ(vp->register_touched[3], 1) << "the used marks stay";
}

TEST(ShaderRegisters, NewRegisterSkipsHeldAndReserved) {
  auto vp = MakeProgram(Target::Duzod);
  for (int i = 0; i < 3; ++i) vp->register_used[i] = 1;
  vp->temp_used[3] = 666;
  EXPECT_EQ(vp->new_register(), 4);
  EXPECT_EQ(vp->register_used[4], 1);
  EXPECT_EQ(vp->register_touched[4], 1);
  vp = MakeProgram(Target::Duzod);
  vp->register_used[0] = 1;
  vp->temp_used[1] = 1;
  EXPECT_EQ(vp->new_register(), 1);
  vp = MakeProgram(Target::Duzod);
  for (int i = 0; i < 31; ++i) vp->register_used[i] = 1;
  vp->temp_used[31] = 666;
  EXPECT_EQ(vp->new_register(), -1);
  EXPECT_EQ(vp->register_touched[31], 0);
}

TEST(ShaderRegisters, OnlyNameableRegistersAreHandedOut) {
  struct Case {
    Target target;
    int count;
  } cases[] = {{Target::Assembly, 12}, {Target::Arb, 12}, {Target::Glsl, 17},
               {Target::Hlsl, 32},     {Target::Duzod, 32}, {Target::Emulator, 12}};
  for (const Case& c : cases) {
    auto vp = MakeProgram(c.target);
    for (int i = 0; i < c.count; ++i) ASSERT_EQ(vp->new_temp_register(), i) << TargetName(c.target);
    EXPECT_EQ(vp->syntax_error, 0);
    int extra = vp->new_temp_register();
    EXPECT_GE(extra, 0);
    EXPECT_LT(extra, 32);
    EXPECT_EQ(vp->syntax_error, 1) << TargetName(c.target);
    EXPECT_STREQ(vp->error_detail, "too many registers");
    vp->close_temp_register();
    for (int i = 0; i < c.count; ++i) vp->register_used[i] = 1;
    EXPECT_EQ(vp->new_register(), -1) << TargetName(c.target);
  }
}

TEST(ShaderRegisters, VertexConstantsTakeRegistersByKind) {
  auto vp = MakeProgram(Target::Assembly);
  EXPECT_EQ(vp->new_constant("m", 1), 4);
  EXPECT_STREQ(vp->constant_names[0], "m");
  EXPECT_EQ(vp->constant_names[1], nullptr);
  EXPECT_EQ(vp->constant_names[3], nullptr);
  EXPECT_NE(vp->is_constant("m"), nullptr);
  EXPECT_EQ(vp->found_index, 0);
  EXPECT_EQ(vp->found_size, 4);
  EXPECT_EQ(vp->new_constant("bones", 1, 3), 1);
  EXPECT_EQ(vp->constant_count, 16);
  EXPECT_EQ(vp->constant_kinds[4], 3 * 65536 + 1);
  EXPECT_EQ(vp->new_constant("v", 2), 17);
  EXPECT_EQ(vp->set_translate_constant("v", "1,2,3,4"), 16);
  EXPECT_STREQ(vp->constant_texts[16], "1,2,3,4");
  EXPECT_EQ(vp->new_constant_register(), 16);
  EXPECT_EQ(vp->constant_end, 17);
  vp->found_index = 9;
  EXPECT_EQ(vp->is_constant("absent"), nullptr);
  EXPECT_EQ(vp->found_index, 9) << "a miss changes nothing";
}

TEST(ShaderRegisters, ConstantTablesRefuseOverflow) {
  auto vp = MakeProgram(Target::Assembly);
  vp->new_constant("big", 1, 511);
  EXPECT_EQ(vp->constant_count, 2044);
  EXPECT_EQ(vp->syntax_error, 0);
  vp->new_constant("m", 1);
  EXPECT_EQ(vp->constant_count, 2048) << "the last four registers fit";
  EXPECT_EQ(vp->syntax_error, 0);
  vp->new_constant("v", 2);
  EXPECT_EQ(vp->syntax_error, 1);
  EXPECT_EQ(vp->constant_count, 2048);
  vp->new_constant("huge", 1, 100000);
  EXPECT_EQ(vp->constant_count, 2048);
  for (int i = 0; i < 2048; ++i) vp->new_ps_constant("p");
  EXPECT_EQ(vp->ps_constant_count, 2048);
  vp->syntax_error = 0;
  vp->new_ps_constant("q");
  EXPECT_EQ(vp->syntax_error, 1);
  EXPECT_EQ(vp->ps_constant_count, 2048);
}

TEST(ShaderRegisters, PixelConstantsAndVectors) {
  auto vp = MakeProgram(Target::Assembly);
  vp->new_ps_constant("k");
  vp->new_ps_matrix("M");
  vp->new_ps_constant("k");
  EXPECT_EQ(vp->ps_constant_kinds[1], 4);
  EXPECT_NE(vp->is_ps_constant("k"), nullptr);
  EXPECT_EQ(vp->found_index, 2) << "the later of two equal names";
  EXPECT_EQ(vp->found_size, 1);
  EXPECT_NE(vp->is_ps_matrix("M"), nullptr);
  EXPECT_EQ(vp->found_size, 4);
  EXPECT_EQ(vp->set_translate_ps_matrix("M", "rows"), 1);
  EXPECT_STREQ(vp->ps_constant_texts[1], "rows");
  EXPECT_EQ(vp->new_ps_constant_register(), 1);
  EXPECT_EQ(vp->ps_constant_end, 2);
  EXPECT_EQ(vp->new_psvector("a"), 0);
  EXPECT_EQ(vp->new_psvector("b"), 1);
  EXPECT_EQ(vp->is_psvector("b"), 1);
  EXPECT_EQ(vp->is_psvector("c"), -1);
}

TEST(ShaderRegisters, OutputsAndWriteOnlyOperands) {
  auto vp = MakeProgram(Target::Assembly);
  vp->new_output_register("oPos", "oPos");
  vp->new_output_register("oD", "first");
  vp->new_output_register("oD", "second");
  vp->new_input_register("iPos", "v0");
  EXPECT_STREQ(vp->is_output("oD")->text, "second");
  EXPECT_STREQ(vp->is_input("iPos")->text, "v0");
  EXPECT_EQ(vp->is_input("oPos"), nullptr);
  EXPECT_EQ(vp->register_writeonly("-oPos.xy"), 1);
  EXPECT_EQ(vp->register_writeonly("1-oPos"), 1);
  EXPECT_EQ(vp->register_writeonly("r0"), 0);
  vp->new_output_register("arr[2]", "o.arr2");
  EXPECT_EQ(vp->register_writeonly("arr[2].x"), 0) << "an indexed name is compared whole";
  EXPECT_EQ(vp->register_writeonly("arr[2]"), 1);
  vp->model3 = 1;
  vp->outputs2_active = 1;
  vp->new_output2_register("Tex0", "it0");
  EXPECT_EQ(vp->register_writeonly("oPos"), 0) << "the second set replaces the first";
  EXPECT_EQ(vp->register_writeonly("Tex0.xy"), 1);
  EXPECT_EQ(vp->output2_used, 1);
  for (int i = 0; i < 40; ++i) vp->new_input_register("x", "y");
  EXPECT_EQ(vp->input_count, 32);
  EXPECT_EQ(vp->syntax_error, 1);
}

TEST(ShaderRegisters, NameMapsOfEachTarget) {
  auto vp = MakeProgram(Target::Duzod);
  vp->setIO(0x1000000);
  EXPECT_EQ(vp->output_count, 22);
  EXPECT_EQ(vp->output2_count, 11);
  EXPECT_EQ(vp->input_count, 12);
  EXPECT_STREQ(vp->is_output("Tex3")->text, "pixel.t3");
  EXPECT_STREQ(vp->is_input("Address")->text, "a0.x");
  vp->model3 = vp->outputs2_active = 1;
  EXPECT_STREQ(vp->is_output("Position")->text, "pixel.p0");

  vp = MakeProgram(Target::Arb);
  vp->setIO(1);
  EXPECT_EQ(vp->output_count, 15);
  EXPECT_EQ(vp->is_output("oTexture5"), nullptr);
  EXPECT_STREQ(vp->is_output("Tex4")->text, "fragment.texcoord[4]");
  EXPECT_STREQ(vp->is_input("iNorm")->text, "iNorm");

  vp = MakeProgram(Target::Glsl);
  vp->setIO(1);
  EXPECT_EQ(vp->is_output("Depth"), nullptr);
  EXPECT_STREQ(vp->is_output("oTexture2")->text, "gl_TexCoord[2]");
  EXPECT_STREQ(vp->is_input("iPos")->text, "VertexPosition");
  vp = MakeProgram(Target::Glsl);
  vp->depth_output = 1;
  vp->setIO(1);
  EXPECT_STREQ(vp->is_output("Depth")->text, "gl_FragDepth");

  vp = MakeProgram(Target::Assembly);
  vp->setIO(2);
  EXPECT_STREQ(vp->is_output("oDiffuse")->text, "oD0");
  EXPECT_STREQ(vp->is_input("iNorm")->text, "v3");
  vp = MakeProgram(Target::Emulator);
  vp->setIO(0x4000);
  EXPECT_STREQ(vp->is_output("oTexture1")->text, "oT1");
}
