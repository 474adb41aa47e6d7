// The generated table against the folder the interface build wrote.
#include "platform/webview/embedded_assets.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using namespace quillon::webview;

namespace {

// Maps each regular file below the folder to its bytes, under the key form the table uses:
// assets/a.js becomes /assets/a.js, with forward slashes on any platform. Binary mode keeps line
// ends as they are.
std::map<std::string, std::string> built_files() {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(QUILLON_UI_DIST)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files["/" + fs::relative(entry.path(), QUILLON_UI_DIST).generic_string()] = bytes.str();
  }
  return files;
}

std::string base64_sha256(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  unsigned char text[64] = {};
  // 32 digest bytes become 44 base64 characters plus a terminating zero, which fits the 64; the
  // returned length leaves the zero out.
  const int length = EVP_EncodeBlock(text, digest, SHA256_DIGEST_LENGTH);
  return std::string(reinterpret_cast<char*>(text), length);
}

}  // namespace

TEST(EmbeddedAssets, HoldExactlyTheBuiltFiles) {
  const auto files = built_files();
  const AssetTable& table = embedded_asset_table();
  // Without files, an empty table would pass the comparison below.
  ASSERT_FALSE(files.empty());
  std::map<std::string, std::string> embedded;
  for (const auto& entry : table.entries) {
    auto decoded = brotli_decode(entry.brotli_bytes);
    ASSERT_TRUE(decoded) << entry.key;
    // A repeated key would vanish in the map, so the insertion result is checked; the comparison
    // of the maps then finds missing, extra and changed files.
    EXPECT_TRUE(embedded.emplace(std::string(entry.key), *decoded).second) << "twice: " << entry.key;
  }
  EXPECT_EQ(embedded, files);
}

TEST(EmbeddedAssets, ScriptHashesAreOfTheDecodedScripts) {
  const auto files = built_files();
  std::map<std::string, std::string> expected;
  for (const auto& [key, bytes] : files) {
    if (key.ends_with(".js")) expected[key] = "'sha256-" + base64_sha256(bytes) + "'";
  }
  std::map<std::string, std::string> recorded;
  for (const auto& hash : embedded_asset_table().script_hashes) {
    // The quoted form is 'sha256- with 8 characters, 44 of base64 and the closing quote: 53.
    EXPECT_EQ(hash.csp_source.size(), 53u) << hash.key;
    recorded[std::string(hash.key)] = hash.csp_source;
  }
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(recorded, expected);
}
