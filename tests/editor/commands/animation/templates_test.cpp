// The effect, media and behaviour templates pasted into the scene script: each
// lands in the script's functions, compiles against the script registry, and
// the effects' shaders compile as the shader editor compiles them.
#include "scripts/scripts_fixture.h"

namespace {

const char kScript[] = "void OPEN()\n{\n}\n\nvoid LOOP()\n{\n}\n\nvoid CLOSE()\n{\n}\n";

class TemplateCommands : public scripts_test::CommandTest {};

TEST_F(TemplateCommands, EachTemplatePastedIntoAScriptCompiles) {
  const struct {
    int id;
    const char* section;  // null: pasted without a section
    const char* shader;   // the declared shader, null for none
  } rows[] = {
      {15665, "BLOODY SUNDAY", "char *bloodyShader = "}, {15666, "WATER FALLS", "char *fallsShader = "},
      {15667, "PLASMA EFFECT", "char *plasmaShader = "}, {15668, "FIRED PLACE", "char *firedShader = "},
      {16036, "FOGGY", nullptr},  {16211, nullptr, nullptr}, {16212, nullptr, nullptr},
      {16494, nullptr, nullptr},  {16495, nullptr, nullptr}, {16496, nullptr, nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    Reset();
    TextEditor.setText(kScript);
    TextEditor.cursorOffset = 0;
    TextEditor.formatText();
    Run(r.id);
    const std::string text = TextEditor.getText();
    EXPECT_GT(text.size(), sizeof kScript);
    // Something went into each function's body.
    EXPECT_EQ(text.find("void OPEN()\n{\n}"), std::string::npos) << text;
    EXPECT_EQ(text.find("void LOOP()\n{\n}"), std::string::npos) << text;
    const std::string section = r.section ? std::string("#section ") + r.section + "\n" : "#section";
    EXPECT_EQ(text.find(section) != std::string::npos, r.section != nullptr) << text;
    EXPECT_EQ(CompileErrors(text), "") << text;
    if (r.shader) {
      const std::string shader = scripts_test::DeclaredString(text, r.shader);
      ASSERT_EQ(shader.find("[VERTEXFORMAT]\n"), 0u) << text;
      EXPECT_EQ(scripts_test::Compiled(shader), "No error !") << shader;
    }
  }
}

}  // namespace
