/*
 * Computes SHA-256 digests through OpenSSL, with one helper behind the file, memory and piecewise
 * entry points. A failed library step makes the helper skip later ones and ends in an empty
 * string. Hex finishes the context, so it comes once, after the last Add.
 */
#include "data/Sha256.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

namespace tevra {

namespace {

struct Digest {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
  // Initialised after ctx, which it uses, so the two members must keep this order.
  bool ok = ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) == 1;

  void Add(const void* data, std::size_t n) {
    ok = ok && EVP_DigestUpdate(ctx.get(), data, n) == 1;
  }
  std::string Hex() {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!ok || EVP_DigestFinal_ex(ctx.get(), md, &n) != 1) return "";
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
      out += digits[md[i] >> 4];
      out += digits[md[i] & 15];
    }
    return out;
  }
};

}  // namespace

std::string FileSha256(const std::string& path) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> f(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  if (!f) return "";
  Digest d;
  char buffer[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) d.Add(buffer, n);
  // fread returns 0 at the end and on an error alike; without this test a partly read file would
  // get a digest.
  if (std::ferror(f.get())) return "";
  return d.Hex();
}

std::string Sha256Hex(std::string_view bytes) {
  Digest d;
  d.Add(bytes.data(), bytes.size());
  return d.Hex();
}

struct TSha256::State {
  Digest digest;
};

TSha256::TSha256() : state_(std::make_unique<State>()) {}
// Defined here because unique_ptr needs the complete State to delete it.
TSha256::~TSha256() = default;

void TSha256::Add(std::string_view bytes) {
  state_->digest.Add(bytes.data(), bytes.size());
}

std::string TSha256::Hex() {
  return state_->digest.Hex();
}

}  // namespace tevra
