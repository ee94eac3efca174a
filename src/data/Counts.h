#pragma once
// The widths of the program's counts and the limits that remain.
//
// Observations, variables, group sizes, values, randomizations, frequency classes and degrees of
// freedom are TCount: signed 64 bits, so that differences such as N - p - 1 and loops "1 ... n - 1"
// behave as plain arithmetic and no product of two counts can overflow. Arrangements of the exact
// test are binomial coefficients and take TArrangementCount.
//
// Each limit below is checked where data enters (the data file reader, the import, the count box,
// `-r`), with a message that names it; memory is the limit that is left, checked before the large
// blocks are allocated (MemoryRefusal).
#include <cstdint>
#include <string>

namespace tevra {

using TCount = std::int64_t;
using TArrangementCount = std::uint64_t;

// Rows of a data set: what the header's 32-bit count field can state.
inline constexpr TCount kMaxObservations = 2147483647;
// Columns of a data file, the group column included.
inline constexpr TCount kMaxColumns = 2147483647;
// Randomizations of one comparison; each keeps its T squared and Lambda (16 bytes).
inline constexpr TCount kMaxRandomizations = 2147483647;
// Bytes that each randomization takes: its T squared and its Lambda, kept twice while the run's
// series are handed to the program's state.
inline constexpr TCount kBytesPerRandomization = 4 * sizeof(double);

// The memory of this computer in bytes (physical memory; 0 when it cannot be told).
std::uint64_t PhysicalMemoryBytes();

// "1.6 GB", "250 MB", "12 kB": a size as a message gives it (decimal units, 2 significant digits).
std::string MemoryText(std::uint64_t bytes);

// Empty when `bytes` fit in this computer's memory; otherwise the message that refuses `what`
// ("the data", "100000000 randomizations") and says how much it needs and how much there is.
std::string MemoryRefusal(std::uint64_t bytes, const std::string& what);

// The memory that R randomizations take.
std::uint64_t RandomizationMemoryBytes(TCount R);
// "The series of 100000000 randomizations take 3.2 GB of memory."; empty under 64 MB.
std::string RandomizationMemoryNote(TCount R);
// MemoryRefusal for the series of R randomizations.
std::string RandomizationMemoryRefusal(TCount R);

// A data set of `rows` observations of `variables` values: empty when this computer's memory can
// hold it (its values, group codes and row labels), else the second line of kDataTooLarge's
// message, saying what it needs.
inline constexpr const char* kDataTooLarge = "Data matrix too large!";
std::string DataMemoryRefusal(TCount rows, TCount variables);

}  // namespace tevra
