// The trees' random source: a fixed table of 1,000 values read cyclically from
// a position that a seed sets, so that one seed always gives the same tree.
#pragma once

enum { RANDOM_VALUES = 1000 };

// The built-in table: entries 1500 to 2499 of the reproducible random table.
extern const unsigned int* const FILE_random_values;
extern const int SIZE_random_values;  // in bytes

struct CRandomManager {
  unsigned int* values;  // owned
  int count;
  int index;

  // Initialises nothing; such a manager is not used.
  CRandomManager() : values(nullptr), count(0), index(0) {}
  // n values repeating the built-in table; a size below 1 holds one value.
  CRandomManager(int, int n);
  ~CRandomManager();
  CRandomManager(const CRandomManager&) = delete;
  CRandomManager& operator=(const CRandomManager&) = delete;

  // index = seed mod count, a negative seed taking the non-negative remainder.
  void init(int seed);
  // Step-1 draw: the value at index, then index + 1.
  unsigned int getRand();
  // Step-10 draw: (v mod 2n) - n for the value v at index, then index + 10;
  // n <= 0 gives 0 and still advances.
  int getRand(int n);
  // Step-10 draw of the raw value (the caller reduces it).
  unsigned int getRaw10();
};

// The one manager every tree reads.
extern CRandomManager hazard;
