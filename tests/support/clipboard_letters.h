// The accented Latin-1 letters and a round trip of them through the system
// clipboard and one of the in-view editors, for the shells of both programs.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

// Every Latin-1 letter with an accent: 192 to 255 but the signs 215 and 247.
inline std::string AccentedLetters() {
  std::string s;
  for (int c = 192; c <= 255; c++)
    if (c != 215 && c != 247) s += (char)c;
  return s;
}

// Their UTF-8 form, worked from the encoding rule: U+00C0 to U+00FF are C3 80 to C3 BF.
inline std::string Utf8OfLetters(const std::string& latin) {
  std::string s;
  for (char c : latin) s += std::string("\xC3") + (char)((unsigned char)c - 0x40);
  return s;
}

// Pastes the letters (and a second line) from the system clipboard into ed, which
// must hold them unchanged, then copies the first line and a character back: the
// system clipboard must hold the same UTF-8, its newline as CR LF. published runs
// after the copy, for a shell that hands its clipboard over later.
template <typename Editor, typename Publish>
void ExpectLettersRoundTrip(Editor* ed, Publish published) {
  const std::string latin = AccentedLetters() + "\nx";
  const std::string utf8 = Utf8OfLetters(AccentedLetters()) + "\r\nx";
  ASSERT_EQ(SDL_SetClipboardText(utf8.c_str()), 0);
  ed->setText("");
  ed->Paste();
  EXPECT_EQ(std::string(ed->text), latin);
  ASSERT_EQ(SDL_SetClipboardText("before"), 0);
  ed->selStartLine = ed->selStartColumn = 0;
  ed->selEndLine = 1;
  ed->selEndColumn = 1;
  ed->Copy();
  published();
  char* c = SDL_GetClipboardText();
  EXPECT_EQ(std::string(c ? c : ""), utf8);
  SDL_free(c);
}
