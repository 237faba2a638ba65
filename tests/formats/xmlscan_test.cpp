// Text rules of the line-based XML readers: quoted values, attribute positions
// and values by plain substring, and readtag's id and count.
#include "formats/xmlscan.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

namespace {

TEST(XmlScan, QuotedValues) {
  struct Row {
    const char* text;
    const char* value;  // null: none
  } rows[] = {
      {"<node name=\"Hips\" id=\"x\">", "Hips"},
      {"<node>", nullptr},
      {"", nullptr},
      {"<a b=\"\">", ""},
      {"<a b=\"open\n", "open\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const char* got = str_guil(r.text);
    if (!r.value) {
      EXPECT_EQ(got, nullptr);
    } else {
      ASSERT_NE(got, nullptr);
      EXPECT_STREQ(got, r.value);
      EXPECT_EQ(got, str_guil_text);
    }
  }
}

TEST(XmlScan, AttributePositionsAndValues) {
  // "id" is found inside "sid" first.
  const char* line = "<node sid=\"5\" id=\"7\">";
  EXPECT_EQ(str_positioneq(line, "id"), 11);
  EXPECT_STREQ(str_valueeq(line, "id"), "5");
  EXPECT_STREQ(str_valueeq("<g name=\"Cube\" id=\"c-mesh\">", "name"), "Cube");
  // A name as long as the text, or longer, is never found; nor one without a quote after it.
  EXPECT_EQ(str_positioneq("id", "id"), -1);
  EXPECT_EQ(str_positioneq("i", "id"), -1);
  EXPECT_EQ(str_positioneq("<a id=3>", "id"), -1);
  EXPECT_EQ(str_valueeq("<a id=3>", "id"), nullptr);
  // The last position n - m is not tried.
  EXPECT_EQ(str_positioneq("\"xid", "id"), -1);
  // Each call overwrites the shared value.
  const char* first = str_guil("a=\"one\"");
  str_valueeq("b=\"two\"", "b");
  EXPECT_STREQ(first, "two");
}

TEST(XmlScan, ValuesStopAtTheBufferEnd) {
  std::string line = "<a v=\"" + std::string(3000, 'x') + "\">";
  const char* v = str_valueeq(line.c_str(), "v");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(strlen(v), (size_t)STR_GUIL_TEXT_SIZE - 1);
}

TEST(XmlScan, ReadTag) {
  char id[64] = "keep";
  int count = -5;
  EXPECT_EQ(readtag("<source id=\"s\">", "float_array", id, &count), 0);
  EXPECT_STREQ(id, "keep");
  EXPECT_EQ(count, -5);
  EXPECT_EQ(readtag("<float_array id=\"a\" count=\"12\">1 2 3", "float_array", id, &count, sizeof id), 1);
  EXPECT_STREQ(id, "a");
  EXPECT_EQ(count, 12);
  // No id gives ""; a count without a number leaves the count.
  EXPECT_EQ(readtag("<float_array count=\"n\">", "float_array", id, &count, sizeof id), 1);
  EXPECT_STREQ(id, "");
  EXPECT_EQ(count, 12);
}

}  // namespace
