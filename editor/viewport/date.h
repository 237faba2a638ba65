// The editor's start date and time as text, and the two small formatters of
// day and month numbers that go with it.
#pragma once

#include <time.h>  // Required for: time_t

enum { STRING_DATE_SIZE = 1024, STR_TMP_SIZE = 64 };

// "<day>_<Mon>_<hh>_<mm>_<ss>" of the start, e.g. "30_Jun_21_49_08".
extern char stringDate[STRING_DATE_SIZE];
// The shared results of zero and month_number.
extern char str_tmp[STR_TMP_SIZE];
extern char str_tmp2[STR_TMP_SIZE];

// Fills stringDate from the current local time.
void convertStringDate();
// The same from moment t; stringDate is emptied when t has no local text.
void convertStringDate(time_t t);

// n as text, with a leading 0 below 10, in str_tmp.
const char* zero(int n);
// "01" to "12" for "Jan" to "Dec" (case counts), "00" for anything else, in
// str_tmp2.
const char* month_number(const char* name);
