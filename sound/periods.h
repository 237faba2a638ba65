// The tracker player's pitch model: the base period table, the period of a note
// at a finetune, the frequency of a period, and the MOD and S3M period tables.
#pragma once

constexpr int PERIOD_ROWS = 16;    // finetune + 8
constexpr int PERIOD_NOTES = 120;  // 0..107 filled

extern const int PeriodTabXM[128];
extern int Periods[PERIOD_ROWS][PERIOD_NOTES];
extern int PeriodsS3M[PERIOD_ROWS][PERIOD_NOTES];

// Note clamped to 0..119, finetune to -128..127.
int Periode(int note, int finetune);
float FrequenceHz(int period);
void CalculesPeriodes();

// Periods[row][note], or 0 (silence) outside the table.
int PeriodAt(int row, int note);
int PeriodS3MAt(int row, int note);
