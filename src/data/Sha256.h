#pragma once
// The SHA-256 digest of a file (FIPS 180-4), with OpenSSL's EVP interface, so that every output
// names the exact bytes it was computed from.
#include <string>

namespace tevra {

// Lower-case hex of the digest of the file's bytes; empty when the file cannot be read.
std::string FileSha256(const std::string& path);
// The same of bytes in memory.
std::string Sha256Hex(const std::string& bytes);

}  // namespace tevra
