// SHA-256 of a stream of bytes, for the hashes of a run's inputs in run.json, by Nettle, which
// needs no set-up at start (OpenSSL's loading of its providers cost more than the hashing).
// Bytes go in by add, in pieces of any length; hex gives the digest of all of them as 64
// lowercase hexadecimal digits and leaves the hash as it was.
#pragma once

#include <nettle/sha2.h>

#include <cstddef>
#include <string>

class sha256 {
 public:
  sha256();
  void add(const unsigned char* bytes, std::size_t count);
  std::string hex() const;

 private:
  sha256_ctx context_;
};
