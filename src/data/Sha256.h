#pragma once
// The SHA-256 digest of a file (FIPS 180-4), with OpenSSL's EVP interface, so that every output
// names the exact bytes it was computed from.
#include <memory>
#include <string>
#include <string_view>

namespace tevra {

// Lower-case hex of the digest of the file's bytes; empty when the file cannot be read.
std::string FileSha256(const std::string& path);
// The same of bytes in memory.
std::string Sha256Hex(std::string_view bytes);

// The digest of bytes given piece by piece (a reader hashing a file as it reads it).
class TSha256 {
 public:
  TSha256();
  ~TSha256();
  TSha256(const TSha256&) = delete;
  TSha256& operator=(const TSha256&) = delete;
  void Add(std::string_view bytes);
  // Lower-case hex of the digest of everything added; empty when the library failed.
  std::string Hex();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tevra
