#include "mission/sha256.h"

sha256::sha256() { sha256_init(&context_); }

void sha256::add(const unsigned char* bytes, std::size_t count) {
  sha256_update(&context_, count, bytes);
}

std::string sha256::hex() const {
  // Nettle's digest starts its context afresh, so it takes a copy.
  sha256_ctx finished = context_;
  unsigned char digest[SHA256_DIGEST_SIZE];
  sha256_digest(&finished, SHA256_DIGEST_SIZE, digest);
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char byte : digest) {
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}
