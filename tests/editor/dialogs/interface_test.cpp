#include "dialogs_fixture.h"

TEST_F(DialogTest, FixtureLoadsTheInterfaceFile) { EXPECT_NE(Window("infos"), nullptr); }
