// SHA-256 in one piece, in pieces and over a file, against the published test vectors.
#include "core/hash/sha256.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/system_test_support.h"

namespace quillon::hash {
namespace {

TEST(Sha256, KnownDigests) {
  const struct {
    std::string input;
    std::string digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // The size labels a failure, as one input is a million characters long.
  for (const auto& c : cases) EXPECT_EQ(sha256_hex(c.input), c.digest) << c.input.size();
}

TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
  Sha256 hasher;
  hasher.update("wb_analytics");
  // A piece of no bytes must leave the digest as it was.
  hasher.update("");
  hasher.update("{\"date\":\"2024-05-01\"}[]");
  EXPECT_EQ(hasher.finish_hex(), sha256_hex("wb_analytics{\"date\":\"2024-05-01\"}[]"));
}

TEST(Sha256, FileIsReadInBlocks) {
  const quillon::testing::TempFolder folder;
  const auto path = folder.path() / "blocks";
  const std::string bytes(200'000, 'a');  // spans several blocks and ends mid-block
  // The stream is a temporary object, destroyed at the end of this statement; that flushes and
  // closes the file before sha256_file opens it.
  std::ofstream(path, std::ios::binary) << bytes;
  EXPECT_EQ(sha256_file(path), sha256_hex(bytes));
  std::filesystem::remove(path);
  // A file that is gone gives an empty result, which differs from the digest of a file with no
  // bytes.
  EXPECT_FALSE(sha256_file(path));
}

}  // namespace
}  // namespace quillon::hash
