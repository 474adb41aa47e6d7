// The encrypted token file: its form, the legacy migration, and the load's failures.

#include <sys/stat.h>

#include <fstream>

#include "core/json/json.h"
#include "tests/market/google/google_test_support.h"

namespace quillon::market::testing {
namespace {

// The binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
// string, not an error.
std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces whatever the file held. The temporary stream is closed at the end of the statement, so
// the bytes are in the file before the next call reads it. A failed open goes unnoticed here.
void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

const TokenInfo minimal{.access_token = "a", .refresh_token = {}, .expires_in = {}, .token_type = "Bearer", .created_at = {}};
const TokenInfo full{.access_token = "ya29.x", .refresh_token = "1//r", .expires_in = 3599, .token_type = "Bearer",
                     .created_at = 1700000000};

using TokenStore = GoogleTest;

TEST_F(TokenStore, SavedFileIsNonceCiphertextAndTagWithNullsWrittenAndPrivateMode) {
  ASSERT_TRUE(save_google_token(minimal, files()));
  const std::string plain =
      R"({"access_token":"a","refresh_token":null,"expires_in":null,"token_type":"Bearer","created_at":null})";
  const std::string first = file_bytes(files().encrypted);
  // The 12 bytes before the text are the nonce and the 16 after it the tag, so the file is 28
  // bytes longer than its JSON.
  EXPECT_EQ(first.size(), 12 + plain.size() + 16);
  EXPECT_EQ(open_token_bytes(test_key, first), plain);
  struct stat info{};
  ASSERT_EQ(::stat(files().encrypted.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600);
  EXPECT_EQ(load_google_token(files()), minimal);

  ASSERT_TRUE(save_google_token(minimal, files()));
  // Saving the same token again must give other bytes, because each save needs a fresh nonce under
  // the unchanged key, while the text inside stays the same.
  EXPECT_NE(file_bytes(files().encrypted), first);
  EXPECT_EQ(open_token_bytes(test_key, file_bytes(files().encrypted)), plain);
}

TEST_F(TokenStore, LegacyFileIsMovedIntoTheEncryptedOne) {
  write_bytes(files().legacy, json::write(full).value());
  EXPECT_EQ(load_google_token(files()), full);
  EXPECT_TRUE(std::filesystem::exists(files().encrypted));
  EXPECT_FALSE(std::filesystem::exists(files().legacy));
  // The legacy file is gone by now, so this second load can only be served by the encrypted file
  // that the first one wrote.
  EXPECT_EQ(load_google_token(files()), full);
}

TEST_F(TokenStore, LegacyFileStaysWhenTheEncryptedOneCannotBeWritten) {
  write_bytes(files().legacy, json::write(full).value());
  // A regular file stands where a folder is needed, so no file can be created below it, whatever
  // rights the test runs with.
  write_bytes(folder() / "not-a-folder", "");
  TokenFiles unwritable = files();
  unwritable.encrypted = folder() / "not-a-folder" / "token.enc";
  EXPECT_EQ(load_google_token(unwritable), full);
  EXPECT_TRUE(std::filesystem::exists(files().legacy));
  // `rfind` with position 0 matches only at the start, so this checks the prefix and leaves the
  // system's own wording open.
  EXPECT_EQ(display_text(save_google_token(full, unwritable).error()).rfind("Ошибка ввода-вывода при сохранении токенов: ", 0), 0u);
}

TEST_F(TokenStore, AnEncryptedFileThatDoesNotDecryptFailsEvenBesideAValidLegacyFile) {
  ASSERT_TRUE(save_google_token(full, files()));
  const std::string sealed = file_bytes(files().encrypted);
  std::string flipped = sealed;
  // Index 20 lies past the 12-byte nonce, inside the ciphertext, so one changed bit there must
  // fail the tag check. The next cases are a file shorter than nonce and tag together, and an
  // intact file opened with another key.
  flipped[20] = static_cast<char>(flipped[20] ^ 0x01);
  TokenFiles elsewhere = files();
  elsewhere.key = [] { return std::expected<TokenKey, std::string>{other_machine_key}; };
  const struct {
    std::string bytes;
    TokenFiles files;
  } cases[] = {{flipped, files()}, {"12345", files()}, {sealed, elsewhere}};
  for (const auto& c : cases) {
    write_bytes(files().encrypted, c.bytes);
    // Written anew on each pass, so a load that fell back to the legacy file would succeed and
    // fail the assertion below.
    write_bytes(files().legacy, json::write(full).value());
    const auto loaded = load_google_token(c.files);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(display_text(loaded.error()).rfind("Ошибка конфигурации: Ошибка расшифровки токена: ", 0), 0u)
        << display_text(loaded.error());
  }
}

TEST_F(TokenStore, LegacyFileThatIsNoTokenIsNotFound) {
  // The first text is not JSON at all; the second is valid JSON without an access token. Both must
  // end like a missing file.
  for (const std::string legacy : {"not json", R"({"token_type":"Bearer"})"}) {
    write_bytes(files().legacy, legacy);
    const auto loaded = load_google_token(files());
    ASSERT_FALSE(loaded);
    EXPECT_EQ(display_text(loaded.error()), "Ошибка конфигурации: Токен не найден");
  }
  std::filesystem::remove(files().legacy);
  EXPECT_EQ(display_text(load_google_token(files()).error()), "Ошибка конфигурации: Токен не найден");
}

}  // namespace
}  // namespace quillon::market::testing
