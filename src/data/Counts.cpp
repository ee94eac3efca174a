/*
 * Estimates what large data blocks need and compares that with the installed physical memory, not
 * the memory currently free. An empty string from a refusal means the work may go ahead; otherwise
 * the text is ready to show. The note and the refusal for randomizations share one estimate, so
 * their figures agree.
 */
#include "data/Counts.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace tevra {

std::uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf gives -1 on failure, which the unsigned casts below would turn into a huge size.
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::string MemoryText(std::uint64_t bytes) {
  static const char* const kUnits[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  // Stops at index 6, the last unit; 3200000000 is divided three times and prints as "3.2 GB".
  while (value >= 1000.0 && unit < 6) {
    value /= 1000.0;
    ++unit;
  }
  char text[32];
  if (unit == 0)
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  else
    std::snprintf(text, sizeof text, value < 10.0 ? "%.1f %s" : "%.0f %s", value, kUnits[unit]);
  return text;
}

std::string MemoryRefusal(std::uint64_t bytes, const std::string& what) {
  const std::uint64_t memory = PhysicalMemoryBytes();
  // An unknown memory size refuses nothing.
  if (memory == 0 || bytes <= memory) return {};
  return "Not enough memory! " + what + " need " + MemoryText(bytes) + ", more than the " +
         MemoryText(memory) + " of this computer.";
}

std::uint64_t RandomizationMemoryBytes(TCount R) {
  return R <= 0 ? 0 : static_cast<std::uint64_t>(R) * kBytesPerRandomization;
}

std::string RandomizationMemoryNote(TCount R) {
  const std::uint64_t bytes = RandomizationMemoryBytes(R);
  // 64 MB here is 67108864 bytes, so at 32 bytes each the note starts at 2097152 randomizations.
  if (bytes < (std::uint64_t{64} << 20)) return {};
  return "The series of " + std::to_string(R) + " randomizations take " + MemoryText(bytes) +
         " of memory.";
}

std::string RandomizationMemoryRefusal(TCount R) {
  return MemoryRefusal(RandomizationMemoryBytes(R),
                       "The series of " + std::to_string(R) + " randomizations");
}

// Computed in double because rows and variables near 2147483647 need about 3.7e19 bytes, beyond 64
// bits.
std::string DataMemoryRefusal(TCount rows, TCount variables) {
  // Per row: the values, the group code and the label's string object.
  const double bytes = static_cast<double>(rows) *
                       (static_cast<double>(variables) * sizeof(double) + sizeof(double) + 32.0);
  const std::uint64_t memory = PhysicalMemoryBytes();
  if (memory == 0 || bytes <= static_cast<double>(memory)) return {};
  // The cap keeps the cast below 2^64, about 1.84e19, past which the conversion is undefined.
  return std::to_string(rows) + " rows of " + std::to_string(variables) + " values need " +
         MemoryText(static_cast<std::uint64_t>(std::min(bytes, 1.8e19))) + ", more than the " +
         MemoryText(memory) + " of this computer.";
}

}  // namespace tevra
