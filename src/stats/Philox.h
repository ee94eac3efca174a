#pragma once
// Philox4x64-10, the counter-based generator of Salmon, Moraes, Dror and Shaw ("Parallel random
// numbers: as easy as 1, 2, 3", Proc. SC11, 2011): a 256-bit counter and a 128-bit key go through
// ten rounds of two 64 x 64 -> 128-bit multiplications and a Weyl sequence of keys, giving four
// 64-bit numbers. Any block of the stream is computed directly from its counter, so a draw needs no
// serial state: randomization i of a run draws from counters (i, j, 0, 0) under the run's key,
// whatever thread computes it and in whatever order.
//
// Beyond the original limits (more than 65535 observations or randomizations) the randomization
// test draws the group membership of each arrangement from it by selection sampling.
#include <array>
#include <cstdint>

namespace tevra {

// 128-bit integers (a GCC and Clang extension): Philox's products, exact wide sums.
__extension__ typedef unsigned __int128 TUint128;
__extension__ typedef __int128 TInt128;

using TPhiloxBlock = std::array<std::uint64_t, 4>;
using TPhiloxKey = std::array<std::uint64_t, 2>;

// The four numbers of counter `c` under key `k`.
inline TPhiloxBlock Philox4x64(TPhiloxBlock c, TPhiloxKey k) {
  constexpr std::uint64_t M0 = 0xD2E7470EE14C6C93, M1 = 0xCA5A826395121157;
  constexpr std::uint64_t W0 = 0x9E3779B97F4A7C15, W1 = 0xBB67AE8584CAA73B;
  for (int round = 0; round < 10; ++round) {
    if (round > 0) {
      k[0] += W0;
      k[1] += W1;
    }
    const TUint128 p0 = static_cast<TUint128>(M0) * c[0];
    const TUint128 p1 = static_cast<TUint128>(M1) * c[2];
    c = {static_cast<std::uint64_t>(p1 >> 64) ^ c[1] ^ k[0], static_cast<std::uint64_t>(p1),
         static_cast<std::uint64_t>(p0 >> 64) ^ c[3] ^ k[1], static_cast<std::uint64_t>(p0)};
  }
  return c;
}

// The uniform numbers of one stream (counters (stream, j, 0, 0), j = 0, 1, ...) as doubles in
// [0, 1), each from the top 53 bits of a 64-bit number.
class TPhiloxStream {
 public:
  TPhiloxStream(TPhiloxKey key, std::uint64_t stream) : key_(key), stream_(stream) {}
  double Next() {
    if (used_ == 4) {
      block_ = Philox4x64({stream_, next_++, 0, 0}, key_);
      used_ = 0;
    }
    return static_cast<double>(block_[used_++] >> 11) * 0x1p-53;
  }

 private:
  TPhiloxKey key_;
  std::uint64_t stream_, next_ = 0;
  TPhiloxBlock block_{};
  int used_ = 4;
};

// Group membership of the rows of one arrangement by selection sampling (Knuth, TAOCP vol. 2,
// sect. 3.4.2, Algorithm S): row r, in row order, is taken with probability (still to take) /
// (rows left), so that exactly n1 rows are taken, every set of n1 rows equally likely. Each row
// reads 16 bits of the stream (counters (stream, j, 0, 0)), the leading digits of its uniform
// number u: they decide whether u < left / rest unless the 2^-16 wide cell they leave straddles
// that fraction, and only then (once in 65536 rows) 64 further bits are read from counters
// (stream, j, 1, 0); a cell of 2^-80 that still straddles it is taken as below. Sixteen rows a
// Philox block instead of four, and no division: the comparisons are products of integers.
class TMembershipSampler {
 public:
  TMembershipSampler(TPhiloxKey key, std::uint64_t stream, long N, long n1)
      : key_(key), stream_(stream), rest_(N), left_(n1) {}
  // The next `rows` rows: writes first + m (m < rows) of those taken (take == true) or of those
  // left (take == false) to idx, in order; returns their count. idx needs `rows` elements.
  long List(long rows, std::int32_t first, bool take, std::int32_t* idx);
  // The next `rows` rows as codes: 1 taken, 2 left.
  void Codes(long rows, std::uint8_t* codes);

 private:
  // The rare decision of a straddling cell.
  bool Finer(std::uint64_t u16, std::uint64_t rest, std::uint64_t left);
  TPhiloxKey key_;
  std::uint64_t stream_, next_ = 0, nextFine_ = 0;
  TPhiloxBlock block_{}, fine_{};
  int used_ = 16, fineUsed_ = 4;  // 16-bit parts of block_ used, 64-bit words of fine_ used
  long rest_, left_;
  template <typename Out>
  void Run(long rows, Out out);
};

// Arrangement `stream` of N rows with n1 in group 1 (TMembershipSampler): codes[r] = 1 for the
// rows taken, 2 for the others.
void DrawMembership(TPhiloxKey key, std::uint64_t stream, long N, long n1, std::uint8_t* codes);

}  // namespace tevra
