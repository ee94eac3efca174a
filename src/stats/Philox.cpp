#include "stats/Philox.h"

namespace tevra {

void DrawMembership(TPhiloxKey key, std::uint64_t stream, long N, long n1, std::uint8_t* codes) {
  TPhiloxStream u(key, stream);
  long left = n1;
  for (long r = 0; r < N; ++r) {
    // Once all are taken or all the rest must be, no draw decides.
    const long rest = N - r;
    bool take;
    if (left == 0)
      take = false;
    else if (left == rest)
      take = true;
    else
      take = static_cast<double>(rest) * u.Next() < static_cast<double>(left);
    codes[r] = take ? 1 : 2;
    left -= take;
  }
}

}  // namespace tevra
