#pragma once
// The state of a uniform generator, a plain value that its owner (a run, a test) keeps, so that a
// hot loop (the randomization test) can draw inline from it.
//
// The generator is "ran1" of the first edition of Numerical Recipes (Press, Flannery, Teukolsky and
// Vetterling, 1986, sect. 7.1): three linear congruential generators, the first giving the
// high-order part, the second the low-order part of each number, the third choosing the slot of a
// 97-entry shuffle table (Bays and Durham's shuffle). All products stay below 2^31 with these
// constants.
#include <cstdint>

namespace tevra {

struct TRan1Generator {
  static constexpr std::int32_t M1 = 259200, A1 = 7141, C1 = 54773;
  static constexpr std::int32_t M2 = 134456, A2 = 8121, C2 = 28411;
  static constexpr std::int32_t M3 = 243000, A3 = 4561, C3 = 51349;

  bool initialised = false;
  std::int32_t ix1 = 0, ix2 = 0, ix3 = 0;
  double table[98] = {};  // entries 1..97; entry 0 unused so indices read as in the algorithm

  // Fills the table from a non-negative seed (up to 2^31).
  void Initialise(std::int64_t absSeed) {
    ix1 = static_cast<std::int32_t>((absSeed + C1) % M1);
    ix1 = (A1 * ix1 + C1) % M1;
    ix2 = ix1 % M2;
    ix1 = (A1 * ix1 + C1) % M1;
    ix3 = ix1 % M3;
    for (int j = 1; j <= 97; ++j) {
      ix1 = (A1 * ix1 + C1) % M1;
      ix2 = (A2 * ix2 + C2) % M2;
      table[j] = Combine();
    }
    initialised = true;
  }

  // The high-order part from generator 1, the low-order part from generator 2. Divided, not
  // multiplied by reciprocals, so that every number is the correctly rounded quotient.
  double Combine() const { return (ix1 + ix2 / static_cast<double>(M2)) / static_cast<double>(M1); }

  // The next number in [0, 1); the caller makes sure the generator is initialised.
  double Next() {
    ix1 = (A1 * ix1 + C1) % M1;
    ix2 = (A2 * ix2 + C2) % M2;
    ix3 = (A3 * ix3 + C3) % M3;
    const int j = 1 + (97 * ix3) / M3;
    const double r = table[j];
    table[j] = Combine();
    return r;
  }
};

}  // namespace tevra
