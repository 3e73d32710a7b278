/*
 * Hashes known messages whole and in pieces, and checks that a digest read midway leaves the hash
 * able to take more bytes.
 */
#include "mission/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {
// The piece size must be above 0, or the loop would not advance; empty bytes reach hex without any
// add.
std::string hash_of(const std::string& bytes, std::size_t piece) {
  sha256 hash;
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    hash.add(reinterpret_cast<const unsigned char*>(bytes.data()) + at,
             std::min(piece, bytes.size() - at));
  return hash.hex();
}

// The digests of FIPS 180-4's examples, and of lengths around the padding's block edge as
// sha256sum gives them.
TEST(Sha256, GivesTheKnownDigests) {
  const struct {
    std::string bytes, digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmn"
       "opqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    // The extra 1 keeps the piece size above 0 for the empty message.
    EXPECT_EQ(hash_of(c.bytes, c.bytes.size() + 1), c.digest) << c.bytes.size() << " bytes whole";
    // 7 does not divide the 64-byte block, so pieces straddle its edge: the tenth covers bytes 63
    // to 69, counted from 0.
    EXPECT_EQ(hash_of(c.bytes, 7), c.digest) << c.bytes.size() << " bytes in pieces of 7";
  }
}

TEST(Sha256, HexLeavesTheHashToGoOn) {
  sha256 hash;
  const unsigned char ab[] = {'a', 'b'}, c[] = {'c'};
  hash.add(ab, 2);
  EXPECT_EQ(hash.hex(), "fb8e20fc2e4c3f248c60c39bd652f3c1347298bb977b8b4d5903b85055620603");
  // Had hex left its padding in the running state, adding c could not give the digest of abc.
  hash.add(c, 1);
  EXPECT_EQ(hash.hex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
}  // namespace
