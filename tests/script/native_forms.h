// Programs that exercise the native condition, element store and parabola
// sine forms, each with the templates its native code must hold: shared by
// the three-executor table and the native form checks.
#pragma once

namespace run_test {

struct NativeFormRow {
  const char* text;
  // Template names, each of which the function LOOP's code must hold.
  const char* forms[4];
};

inline const NativeFormRow kNativeFormRows[] = {
    // Two int variables and a variable with a literal: at equality, one
    // apart, signed, and at the bottom of the int range.
    {"int n;\nint a;\nint b;\nvoid LOOP()\n{\na = 16777216;\nb = 16777215;\nif (a > b)\n{\nn = n + 1;\n}\n"
     "if (a <= b)\n{\nn = n + 2;\n}\nb = a;\nif (a >= b)\n{\nn = n + 4;\n}\nif (a < b)\n{\nn = n + 8;\n}\n"
     "a = 0 - 1;\nif (a > 0)\n{\nn = n + 16;\n}\nif (a < 0)\n{\nn = n + 32;\n}\nif (a == b)\n{\nn = n + 64;\n}\n"
     "a = 0 - 2147483647 - 1;\nb = 0 - 2147483520;\nif (b < a)\n{\nn = n + 128;\n}\nif (a != b)\n{\nn = n + 256;\n}\n"
     "if (a <= b)\n{\nn = n + 512;\n}\n}\n",
     {"code_supii", "code_infiieq", "code_infiistatic", "code_notequal"}},
    {"int n;\nint a;\nvoid LOOP()\n{\na = 5;\nif (a >= 5)\n{\nn = n + 1;\n}\nif (a <= 4)\n{\nn = n + 2;\n}\n"
     "if (a == 5)\n{\nn = n + 4;\n}\nif (a != 5)\n{\nn = n + 8;\n}\nif (a > 5)\n{\nn = n + 16;\n}\na = a + 1;\n}\n",
     {"code_supiistaticeq", "code_infiistaticeq", "code_equalstatic", "code_notequalstatic"}},
    // Two float variables: at equality, == and != on truncated values, NaN
    // and infinite sides, zeros of both signs.
    {"int n;\nfloat x;\nfloat y;\nvoid LOOP()\n{\nx = 1.2;\ny = 1.9;\nif (x == y)\n{\nn = n + 1;\n}\n"
     "if (x >= y)\n{\nn = n + 2;\n}\ny = 0 - 0.5;\nx = 0.5;\nif (x != y)\n{\nn = n + 4;\n}\nx = y;\n"
     "if (x <= y)\n{\nn = n + 8;\n}\nif (x > y)\n{\nn = n + 16;\n}\nx = 0;\ny = x / x;\nif (y > x)\n{\nn = n + 32;\n}\n"
     "if (y >= x)\n{\nn = n + 64;\n}\nif (y < x)\n{\nn = n + 128;\n}\nif (y <= x)\n{\nn = n + 256;\n}\n"
     "if (y == y)\n{\nn = n + 512;\n}\nx = 0 - x;\ny = 0;\nif (x < y)\n{\nn = n + 1024;\n}\nif (x >= y)\n{\n"
     "n = n + 2048;\n}\ny = 1 / y;\nif (y > 100000000)\n{\nn = n + 4096;\n}\n}\n",
     {"code_sup", "code_inf", "code_supeq", "code_infeq"}},
    // The parabola sines and cosines of float variables, of an int variable
    // and of computed values, in assignments and conditions; past the int
    // range, NaN, infinite and around odd multiples of pi.
    {"float x;\nfloat y;\nfloat z;\nint i;\nint n;\nvoid LOOP()\n{\nx = 2.5;\ny = sin(x) + cos(x) * 2;\n"
     "z = sinq(x) - cosq(y);\ni = sin(x) * 1000000;\nemitf(y);\nemitf(z);\nx = 0 - 3.1415927;\ny = sin(x);\n"
     "z = cos(x * 0.5);\nemitf(y);\nemitf(z);\nx = 123456789;\ny = sinq(x) + cos(x + 0.25);\nemitf(y);\n"
     "x = 0;\nx = x / x;\ny = sin(x);\nemitf(y);\nx = 1 / 0.0;\nz = cosq(x);\nemitf(z);\ni = 7;\ny = sin(i) + cosq(i);\n"
     "emitf(y);\nx = 0.3;\nif (sin(x) > 0.29)\n{\nn = n + 1;\n}\nif (cos(x * 10) < 0)\n{\nn = n + 2;\n}\n}\n",
     {"code_ssesin", "code_ssecos", "code_ssesinquick", "code_ssecosquick"}},
    // String bytes: stores keeping the low byte (of the walk's float for an
    // int), += and -= wrapping at 256, NaN giving 0; an out-of-range index
    // raises the error, stores nothing and ends the run.
    {"int r;\nint k;\nfloat x;\nvoid LOOP()\n{\nchar s[8];\nint i = 2;\nk = 300;\ns[i] = k;\ns[i + 1] = 0 - 1;\n"
     "x = 300.7;\ns[0] = x;\ns[1] = 0 - 1.5;\nr = s[0] + s[1] * 1000 + s[2] * 1000000;\nemit(s[3]);\ns[0] = 250;\n"
     "k = 10;\ns[0] += k;\ns[1] = 3;\ns[1] -= 5;\ns[2] += x * 2;\ns[3] -= 0 - 66.7;\nk = 16777217;\ns[4] = k;\n"
     "x = 0;\nx = x / x;\ns[5] = 7;\ns[5] = x;\nemits(s);\nr = r + s[0] + s[1] + s[2] + s[3] + s[4] + s[5];\n"
     "i = 8;\ns[i] = 9;\nr = 5;\n}\n",
     {"code_storechardii", "code_storechardif", "code_addstorechardii", "code_substorechardif"}},
    {"int r;\nvoid LOOP()\n{\nchar s[4];\nint i = 0 - 1;\nfloat x = 2;\nr = 1;\ns[i] += x;\nr = 2;\n}\n",
     {"code_addstorechardif"}},
    {"int r;\nvoid LOOP()\n{\nstring s;\nint i = 0;\nr = 1;\ns[i] -= 2;\nr = 2;\n}\n", {"code_substorechardii"}},
    // Add and subtract stores into int and float elements: formed in
    // single precision, an int element's sum truncated; int sources taken
    // as floats; out-of-range indexes store nothing.
    {"int t[4];\nfloat u[3];\nint k;\nfloat h;\nvoid LOOP()\n{\nint i = 1;\nt[0] = 5;\nh = 0.5;\nt[0] -= h;\n"
     "t[i] += h;\nt[2] = 16777216;\nk = 1;\nt[2] += k;\nt[3] = 2147483647;\nt[3] -= k;\nu[0] = 0.5;\nk = 2;\n"
     "u[0] += k;\nu[i] = 1;\nu[i] -= 0.25;\nu[2] -= k;\nu[i + 1] += h * 3;\nt[i + 2] -= h * 3;\nk = 16777217;\n"
     "t[1] = k;\nu[2] = k;\n}\n",
     {"code_substoreintdif", "code_addstoreintdii", "code_addstorefloatdii", "code_substorefloatdif"}},
    {"int t[4];\nfloat u[3];\nint r;\nvoid LOOP()\n{\nint i = 4;\nint k = 3;\nr = 1;\nt[i] -= k;\nr = 2;\n}\n",
     {"code_substoreintdii"}},
    {"int t[4];\nfloat u[3];\nint r;\nvoid LOOP()\n{\nint i = 0 - 1;\nfloat h = 2;\nr = 1;\nu[i] -= h;\nr = 2;\n}\n",
     {"code_substorefloatdif"}},
    // Lengths and comparisons of char strings and literals in values and
    // conditions: each call reads the text as it is then (a block replaced
    // between two calls, a local, a global).
    {"char word[4];\nint total;\nint n;\nfloat x;\nvoid LOOP()\n{\nchar line[8];\nstrcpy(word, \"ab\");\n"
     "strcpy(line, \"xyz\");\ntotal = strlen(word) * 100 + strlen(line) * 10 + strcmp(word, \"ab\");\nalloc(word, 20);\n"
     "strcpy(word, \"0123456789\");\nn = strlen(word) * 10 + strcmp(line, word);\nx = strlen(\"abcd\") * 0.5;\n"
     "if (strcmp(word, \"0123456789\") == 0)\n{\ntotal = total + 1000;\n}\nif (strlen(line) > 2)\n{\nn = n + 1000;\n}\n"
     "total = total + strlen(word);\nemit(total);\nemit(n);\nemitf(x);\n}\n",
     {"code_callfloat", "code_textequal", "code_textlength", "code_exacttextlength"}},
    // Lengths read in place: storage filled to its size without a zero, an
    // empty text, no text, a block replaced and refilled between the calls
    // of one operation, a sum crossing 2^24 (the walk's float steps), in an
    // int target, a float value and a condition.
    {"char s[4];\nchar t[40];\nint total;\nint n;\nfloat x;\nvoid LOOP()\n{\nchar line[24];\nint k;\n"
     "alloc(s, 4);\nmemset(s, 65, 4);\ntotal = total + strlen(s);\nstrcpy(line, \"\");\nn = strlen(line) * 10 + 1;\n"
     "memset(t, 66, 39);\ntotal = total + strlen(t) * 100;\nx = strlen(t) * 0.5 + strlen(line);\n"
     "for (k=0;k<3;k++)\n{\ntotal = total + strlen(s) * 1000;\nalloc(s, 20 + k * 9);\nmemset(s, 67, 19 + k * 9);\n}\n"
     "free(s);\ntotal = total + strlen(s);\nif (strlen(s) == 0)\n{\nn = n + 100;\n}\nstrcpy(line, \"ab\");\n"
     "n = 16777215;\nn = n + strlen(line);\nemit(total);\nemit(n);\nemitf(x);\n}\n",
     {"code_exacttextlength", "code_textlength"}},
    // Comparisons with literals in either order: equal, a prefix either
    // way, storage the literal fills, an empty text and no text, texts of
    // more than eight bytes differing at their last; as values and in
    // conditions of every comparison.
    {"char s[8];\nchar u[3];\nint n;\nint r;\nvoid LOOP()\n{\nchar v[16];\nalloc(s, 8);\nstrcpy(s, \"abc\");\n"
     "if (strcmp(s, \"abc\") == 0)\n{\nn = n + 1;\n}\nif (strcmp(\"abc\", s) == 0)\n{\nn = n + 2;\n}\n"
     "if (strcmp(s, \"ab\") == 0)\n{\nn = n + 4;\n}\nif (strcmp(s, \"abcd\") != 0)\n{\nn = n + 8;\n}\n"
     "memset(u, 120, 3);\nif (strcmp(u, \"xxx\") == 0)\n{\nn = n + 16;\n}\nif (strcmp(u, \"xxxx\") == 0)\n{\n"
     "n = n + 32;\n}\nstrcpy(v, \"\");\nif (strcmp(v, \"\") == 0)\n{\nn = n + 64;\n}\n"
     "strcpy(v, \"0123456789abcde\");\nif (strcmp(v, \"0123456789abcde\") == 0)\n{\nn = n + 128;\n}\n"
     "if (strcmp(v, \"0123456789abcdf\") >= 1)\n{\nn = n + 256;\n}\nr = strcmp(s, \"abc\") * 10 + strcmp(s, \"x\");\n"
     "if (strcmp(s, \"abc\") < 1)\n{\nn = n + 512;\n}\nfree(s);\nif (strcmp(s, \"\") <= 0)\n{\nn = n + 1024;\n}\n"
     "if (strcmp(s, \"a\") > 0)\n{\nn = n + 2048;\n}\nemit(n);\nemit(r);\n}\n",
     {"code_textequal", "code_equalstatic", "code_supiistaticeq"}},
};

}  // namespace run_test
