#pragma once
// The vector kernels of the randomization test's whitened sums (analysis/WhitenedSums.h): the sums
// of fixed-point rows listed by number, the listing of one group's rows, and the cascaded double
// sums over whole columns. Every level (CpuFeatures.h) gives the same bits as the generic code.
#include <cstdint>

namespace tevra {

// One 64-byte line of a row of whitened values in fixed point.
struct alignas(64) TFixedLine {
  std::uint8_t bytes[64];
};

// The listed rows in fixed point: component j of row r is q = round(z_rj 2^f_j) + 2^47, an unsigned
// 48-bit integer (|z_rj| 2^f_j < 2^47), stored in six bytes, little end first. Ten components fill
// a 64-byte line; a row takes whole lines, so that a sum over some rows reads their lines only.
// Integer sums are exact in any order: every kernel gives the same bits, and the only error is the
// rounding of each z to 2^-f_j.
constexpr int kFixedBits = 48;
constexpr int kFixedBytes = kFixedBits / 8;
constexpr long kPerLine = 10;
constexpr std::uint64_t kFixedOffset = std::uint64_t{1} << (kFixedBits - 1);
// The most rows one fixed-point sum may add: each adds less than 2^48 to a 64-bit sum.
constexpr long kMostFixedRows = (long{1} << (64 - kFixedBits)) - 1;

// The double sums over whole columns (one or two variables) are cascaded: the rows are added in
// blocks of kBlockRows (sixteen partial sums), the block totals into a middle sum that is emptied
// into the top sum every kMidBlocks blocks. No sum then goes through more than about
// kBlockRows / 4 + kMidBlocks + N / 1024 additions, instead of N / 4 for plain accumulation, which
// keeps the band narrow enough for exact ties to be decided without a closer look even for 65535
// rows.
constexpr long kBlockRows = 32;
constexpr long kMidBlocks = 32;

// The longest chain of additions of a cascaded sum over k rows.
double ChainLength(long k);

// Sums of the components of the rows listed in idx[0..k) (rows of L lines, k <= kMostFixedRows)
// into sums[0 .. 10 L), each the sum of the offset values.
void FixedSum(const TFixedLine* rows, long L, const std::int32_t* idx, long k, std::uint64_t* sums);

// Adds to sums[0..p) the 32-bit fixed-point rows listed in idx[0..k), each row `stride` values
// (TCompactWhitening): exact in 64 bits for any k below 2^32.
void FixedSum32(const std::int32_t* rows, long stride, long p, const std::int32_t* idx, long k,
                std::int64_t* sums);

// The numbers of the rows r < N with codes[r] == code into idx, in order; their count. idx needs
// 16 elements beyond the last row.
long ListRows(const std::uint8_t* codes, long N, std::uint8_t code, std::int32_t* idx);

// The cascaded sum of z[r] over the rows r < N with codes[r] == code.
double MaskedSum(const double* z, const std::uint8_t* codes, long N, std::uint8_t code);

}  // namespace tevra
