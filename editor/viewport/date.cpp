// The editor's start date and time as text: the local clock text cut into its
// words and joined again with underscores.
#include "editor/viewport/date.h"

#include <stdio.h>   // Required for: snprintf(), sscanf()
#include <string.h>  // Required for: strcmp()

char stringDate[STRING_DATE_SIZE] = "";
char str_tmp[STR_TMP_SIZE] = "";
char str_tmp2[STR_TMP_SIZE] = "";

namespace {

// The words of the clock text; read only here.
char day[64], month[64], heure[64], year[64];
int number = 0;

}  // namespace

void convertStringDate() { convertStringDate(time(nullptr)); }

void convertStringDate(time_t t) {
  stringDate[0] = 0;
  char text[64];  // ctime_r needs 26
  if (!ctime_r(&t, text)) return;
  if (sscanf(text, "%63s %63s %d %63s %63s", day, month, &number, heure, year) != 5) return;
  for (char* c = heure; *c; ++c)
    if (*c == ':') *c = '_';
  snprintf(stringDate, sizeof stringDate, "%s_%s_%s", zero(number), month, heure);
}

const char* zero(int n) {
  snprintf(str_tmp, sizeof str_tmp, n < 10 ? "0%d" : "%d", n);
  return str_tmp;
}

const char* month_number(const char* name) {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int n = 0;
  for (int i = 0; name && i < 12 && n == 0; ++i)
    if (strcmp(name, kMonths[i]) == 0) n = i + 1;
  snprintf(str_tmp2, sizeof str_tmp2, n < 10 ? "0%d" : "%d", n);
  return str_tmp2;
}
