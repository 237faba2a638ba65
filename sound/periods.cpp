// Period tables of the tracker player.
#include "sound/periods.h"

const int PeriodTabXM[128] = {
    15356, 15245, 15136, 15027, 14919, 14811, 14705, 14599, 14494, 14390, 14286, 14183, 14081, 13980, 13879, 13780,
    13680, 13582, 13484, 13387, 13291, 13195, 13100, 13006, 12913, 12820, 12727, 12636, 12545, 12455, 12365, 12276,
    12188, 12100, 12013, 11927, 11841, 11756, 11671, 11587, 11504, 11421, 11339, 11257, 11176, 11096, 11016, 10937,
    10858, 10780, 10702, 10625, 10549, 10473, 10398, 10323, 10249, 10175, 10102, 10029, 9957,  9885,  9814,  9743,
    9673,  9604,  9535,  9466,  9398,  9330,  9263,  9197,  9130,  9065,  8999,  8935,  8870,  8807,  8743,  8680,
    8618,  8556,  8494,  8433,  8373,  8312,  8253,  8193,  8134,  8076,  8018,  7960,  7903,  7846,  7789,  7733,
    7678,  7622,  7568,  7513,  7459,  7405,  7352,  7299,  7247,  7195,  7143,  7091,  7040,  6990,  6939,  6890,
    6840,  6791,  6742,  6693,  6645,  6597,  6550,  6503,  6456,  6410,  6363,  6318,  6272,  6227,  6182,  6138,
};

int Periods[PERIOD_ROWS][PERIOD_NOTES];
int PeriodsS3M[PERIOD_ROWS][PERIOD_NOTES];

int Periode(int note, int finetune) {
  if (note < 0) note = 0;
  if (note > 119) note = 119;
  if (finetune < -128) finetune = -128;
  if (finetune > 127) finetune = 127;
  int index = (note % 12) * 8 + finetune / 16 + 8;
  int a = PeriodTabXM[index];
  int b = PeriodTabXM[index + 1];
  if (note < 12) {
    a *= 4;
    b *= 4;
  } else {
    int shift = note / 12 - 1;
    a = a * 2 >> shift;
    b = b * 2 >> shift;
  }
  float f = static_cast<float>((finetune + 128) % 16) / 16.0f;
  return static_cast<int>(static_cast<float>(b - a) * f + static_cast<float>(a));
}

float FrequenceHz(int period) { return period ? 28634112.0f / static_cast<float>(period) : 0.0f; }

void CalculesPeriodes() {
  for (int j = 0; j < PERIOD_ROWS; j++)
    for (int n = 0; n < 108; n++) {
      int p = Periode(n, 8 * j - 64);
      Periods[j][n] = p / 4;
      PeriodsS3M[j][n] = p / 2;
    }
}

int PeriodAt(int row, int note) {
  if (row < 0 || row >= PERIOD_ROWS || note < 0 || note >= PERIOD_NOTES) return 0;
  return Periods[row][note];
}

int PeriodS3MAt(int row, int note) {
  if (row < 0 || row >= PERIOD_ROWS || note < 0 || note >= PERIOD_NOTES) return 0;
  return PeriodsS3M[row][note];
}
