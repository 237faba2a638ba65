// Prints the command line's keyword table as docs/editor.md shows it: every
// keyword of the interpreter's rows and of its tail table (found by their index
// in script_strings), in alphabetical order, each with the forms the command
// line's help rows give for it (the rows whose first word is the keyword).
//   keyword_table
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "editor/frame/commandline.h"          // Required for: script_prototypes
#include "editor/textcommands/lines.h"         // Required for: AllRows(), the tail rows
#include "editor/textcommands/textcommands.h"  // Required for: script_strings

namespace {

std::string FirstWord(const char* text) {
  const char* space = strchr(text, ' ');
  return space ? std::string(text, (size_t)(space - text)) : std::string(text);
}

// A markdown cell: the pipe would end it.
std::string Cell(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
  return out;
}

}  // namespace

int main() {
  std::set<std::string> rows, tail;
  for (const CommandRow* r : AllRows()) rows.insert(r->word);
  for (const TailRow* table : {kMergeTailRows, kStepTailRows, kRenderFlagTailRows, kSubdivisionTailRows})
    for (const TailRow* t = table; t->run; ++t) tail.insert(script_strings[t->index]);
  std::vector<std::string> keywords(rows.begin(), rows.end());
  for (const std::string& w : tail)
    if (!rows.count(FirstWord(w.c_str()))) keywords.push_back(w);
  std::sort(keywords.begin(), keywords.end());
  printf("| Keyword | Forms the command line's help gives |\n|---|---|\n");
  for (size_t k = 0; k < keywords.size(); k++) {
    std::vector<std::string> forms;
    std::set<std::string> once;
    for (int i = 0; script_prototypes[i]; i++)
      if (FirstWord(script_prototypes[i]) == keywords[k] && once.insert(script_prototypes[i]).second)
        forms.push_back(std::string("`") + script_prototypes[i] + "`");
    std::string cell;
    for (const std::string& f : forms) cell += (cell.empty() ? "" : ", ") + f;
    printf("| `%s` | %s |\n", keywords[k].c_str(), cell.empty() ? "-" : Cell(cell).c_str());
  }
  return 0;
}
