#include "stats/Philox.h"

namespace tevra {

bool TMembershipSampler::Finer(std::uint64_t u16, std::uint64_t rest, std::uint64_t left) {
  if (fineUsed_ == 4) {
    fine_ = Philox4x64({stream_, nextFine_++, 1, 0}, key_);
    fineUsed_ = 0;
  }
  // u within [x, x + 1) / 2^80, x = u16 2^64 + the next 64 bits: taken when x rest < left 2^80,
  // a cell that still straddles left / rest counting as below (a bias below 2^-80). Products
  // below 2^111.
  const TUint128 x = static_cast<TUint128>(u16) << 64 | fine_[fineUsed_++];
  return x * static_cast<TUint128>(rest) < static_cast<TUint128>(left) << 80;
}

template <typename Out>
void TMembershipSampler::Run(long rows, Out out) {
  // The state in locals for the loop; threshold = left 2^16.
  std::uint64_t rest = static_cast<std::uint64_t>(rest_);
  std::uint64_t threshold = static_cast<std::uint64_t>(left_) << 16;
  int used = used_;
  TPhiloxBlock block = block_;
  // u in [u16, u16 + 1) / 2^16 is below left / rest for sure when (u16 + 1) rest <= left 2^16,
  // not below when u16 rest >= left 2^16 (products below 2^48); left == 0 never takes, left ==
  // rest always does.
  auto decide = [&](long m, std::uint64_t u16) {
    const std::uint64_t low = u16 * rest;
    bool take = low + rest <= threshold;
    // Straddling: 0 < threshold - low < rest, one unsigned comparison (one branch, which is
    // predicted; the decision itself takes none).
    if (threshold - low - 1 < rest - 1) [[unlikely]]
      take = Finer(u16, rest, threshold >> 16);
    out(m, take);
    threshold -= static_cast<std::uint64_t>(take) << 16;
    --rest;
  };
  long m = 0;
  while (m < rows) {
    if (used == 16) {
      block = Philox4x64({stream_, next_++, 0, 0}, key_);
      used = 0;
      if (rows - m >= 16) {  // a whole block, its 16-bit parts in order
        for (int w = 0; w < 4; ++w) {
          std::uint64_t word = block[w];
          for (int t = 0; t < 4; ++t, word >>= 16) decide(m++, word & 0xFFFF);
        }
        used = 16;
        continue;
      }
    }
    decide(m++, block[used >> 2] >> (16 * (used & 3)) & 0xFFFF);
    ++used;
  }
  rest_ = static_cast<long>(rest);
  left_ = static_cast<long>(threshold >> 16);
  used_ = used;
  block_ = block;
}

long TMembershipSampler::List(long rows, std::int32_t first, bool take, std::int32_t* idx) {
  // Run's loop with the listing inline: the next place a pointer, so that no count is stored and
  // loaded again on the chain from one row to the next.
  std::uint64_t rest = static_cast<std::uint64_t>(rest_);
  std::uint64_t threshold = static_cast<std::uint64_t>(left_) << 16;
  std::int32_t* at = idx;
  auto decide = [&](long m, std::uint64_t u16) {
    const std::uint64_t low = u16 * rest;
    bool taken = low + rest <= threshold;
    if (threshold - low - 1 < rest - 1) [[unlikely]]
      taken = Finer(u16, rest, threshold >> 16);
    *at = first + static_cast<std::int32_t>(m);
    at += taken == take;
    threshold -= static_cast<std::uint64_t>(taken) << 16;
    --rest;
  };
  int used = used_;
  long m = 0;
  while (m < rows) {
    if (used == 16) {
      block_ = Philox4x64({stream_, next_++, 0, 0}, key_);
      used = 0;
      if (rows - m >= 16) {
        for (int w = 0; w < 4; ++w) {
          std::uint64_t word = block_[w];
          for (int t = 0; t < 4; ++t, word >>= 16) decide(m++, word & 0xFFFF);
        }
        used = 16;
        continue;
      }
    }
    decide(m++, block_[used >> 2] >> (16 * (used & 3)) & 0xFFFF);
    ++used;
  }
  rest_ = static_cast<long>(rest);
  left_ = static_cast<long>(threshold >> 16);
  used_ = used;
  return at - idx;
}

void TMembershipSampler::Codes(long rows, std::uint8_t* codes) {
  Run(rows, [&](long m, bool taken) { codes[m] = taken ? 1 : 2; });
}

void DrawMembership(TPhiloxKey key, std::uint64_t stream, long N, long n1, std::uint8_t* codes) {
  TMembershipSampler(key, stream, N, n1).Codes(N, codes);
}

}  // namespace tevra
