// SHA-256 of a stream of bytes (FIPS 180-4), for the hashes of a run's inputs in run.json.
// Bytes go in by add, in pieces of any length; hex gives the digest of all of them as 64
// lowercase hexadecimal digits and leaves the hash as it was.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class sha256 {
 public:
  void add(const unsigned char* bytes, std::size_t count);
  std::string hex() const;

 private:
  void compress(const unsigned char* block);

  std::array<std::uint32_t, 8> state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<unsigned char, 64> pending_{};
  std::size_t pending_count_ = 0;
  std::uint64_t total_ = 0;
};
