// Every built-in effect text through the editor's and the viewer's compilers, the Duzod translator and Mesa's linker.
#include <gtest/gtest.h>
