// Keys as paths and blob files read back: what is refused, and that a damaged file is a clear
// error that neither crashes nor takes the memory.

#include <zstd.h>

#include "tests/vault/raw_store/raw_store_test_support.h"
#include "vault/raw_store/raw_blob.h"

namespace quillon::vault::test {
namespace {

// A frame of `size` zero bytes that declares its size, compressed a mebibyte at a time.
std::string zero_frame(std::size_t size) {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  // The size has to be given before compression starts, because a streaming encoder cannot know it
  // in time for the frame header. The loop must then feed exactly this many bytes, or zstd reports
  // an error at the end.
  ZSTD_CCtx_setPledgedSrcSize(context, size);
  const std::string zeros(std::size_t{1} << 20, '\0');
  std::string frame;
  std::string buffer(ZSTD_CStreamOutSize(), '\0');
  // For 600 MiB this makes 600 rounds over the same mebibyte of zeros, so the whole content is
  // never in memory. Size 0 skips the loop and gives an empty string, not a frame.
  for (std::size_t done = 0; done < size;) {
    const std::size_t piece = std::min(zeros.size(), size - done);
    done += piece;
    ZSTD_inBuffer input{zeros.data(), piece, 0};
    const ZSTD_EndDirective mode = done == size ? ZSTD_e_end : ZSTD_e_continue;
    std::size_t remaining = 0;
    // Two conditions end the inner loop. Ordinary pieces are done once their input is consumed,
    // though zstd may still hold output back; the last piece is done only when nothing remains to
    // be flushed, or the frame would lack its end.
    do {
      ZSTD_outBuffer output{buffer.data(), buffer.size(), 0};
      remaining = ZSTD_compressStream2(context, &output, &input, mode);
      frame.append(buffer.data(), output.pos);
    } while (mode == ZSTD_e_end ? remaining != 0 : input.pos < input.size);
  }
  ZSTD_freeCCtx(context);
  return frame;
}

TEST_F(RawStoreTest, BlobPathTakesOnlyLowerCaseHexKeys) {
  const std::string key = compute_raw_key("e", "p", "b");
  std::string upper = key;
  std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  struct Case {
    std::string key;
    std::string error;
  };
  // Fewer than two characters are "too short", since the first two name the shard folder.
  // Everything else that is not exactly 64 lower-case hex digits is "invalid", including 63 or 65
  // digits.
  const Case cases[] = {
      {"a", "Integrity check failed: sha256 hex too short: a"},
      {"", "Integrity check failed: sha256 hex too short: "},
      {"../../../../etc/passwd", "Integrity check failed: sha256 hex invalid: ../../../../etc/passwd"},
      {upper, "Integrity check failed: sha256 hex invalid: " + upper},
      {key + "0", "Integrity check failed: sha256 hex invalid: " + key + "0"},
      {key.substr(0, 63), "Integrity check failed: sha256 hex invalid: " + key.substr(0, 63)},
  };
  for (const Case& c : cases) {
    auto path = raw_blob_path(root(), c.key);
    ASSERT_FALSE(path) << c.key;
    EXPECT_EQ(path.error().message(), c.error);
    // Reading must refuse with the same text as building the path, so that no bad key ever reaches
    // the file system.
    auto read = read_raw_blob(root(), c.key);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message(), c.error);
  }
  EXPECT_EQ(raw_blob_path(root(), key).value(), cache() / key.substr(0, 2) / (key + ".json.zst"));
}

TEST_F(RawStoreTest, ReadingAMissingBlobNamesItsPath) {
  const auto entry = put("wb_orders", "{}", "[1]");
  // Only the file goes; its index row stays. The read takes no connection, so it can notice the
  // loss only at the file itself.
  fs::remove(blob(entry));
  auto read = read_raw_blob(root(), entry.sha256);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message(), "IO error at " + blob(entry).native() + ": No such file or directory");
  EXPECT_TRUE(read.error().message().starts_with("IO error at " + root().native() + "/raw_cache/"));
}

TEST_F(RawStoreTest, DamagedBlobsFailWithoutAPath) {
  const std::string body(100000, 'q');
  const auto entry = put("wb_orders", "{}", body);
  // The intact frame is kept to cut the damaged ones from it, and is written back at the end to
  // show that the damage alone made the reads fail.
  const std::string frame = testing::read_text(blob(entry));
  struct Case {
    const char* name;
    std::string content;
  };
  // The first frame is tiny on disk but unpacks to 600 * 1048576 = 629145600 bytes. The cut frames
  // start correctly and only end too early, so the reader has to notice a missing end. An empty
  // file is an error too, not an empty body.
  const Case cases[] = {
      {"600 MiB of zeros", zero_frame(std::size_t{600} << 20)},
      {"half a frame", frame.substr(0, frame.size() / 2)},
      {"a frame without its last byte", frame.substr(0, frame.size() - 1)},
      {"a foreign file", "{\"not\":\"zstd\"}"},
      {"an empty file", ""},
  };
  for (const Case& c : cases) {
    testing::write_text(blob(entry), c.content);
    auto read = read_raw_blob(root(), entry.sha256);
    ASSERT_FALSE(read) << c.name;
    EXPECT_TRUE(read.error().message().starts_with("IO error: ")) << c.name << ": " << read.error().message();
  }
  testing::write_text(blob(entry), frame);
  EXPECT_EQ(read_raw_blob(root(), entry.sha256).value(), body);
}

TEST_F(RawStoreTest, BlobOfTwoFramesReadsAsBoth) {
  const auto entry = put("wb_orders", "{}", "ab");
  // Frames written one after another are valid zstd data; a reader that stopped at the end of the
  // first would return only "a".
  testing::write_text(blob(entry), zstd_encoded("a") + zstd_encoded("b"));
  EXPECT_EQ(read_raw_blob(root(), entry.sha256).value(), "ab");
}

}  // namespace
}  // namespace quillon::vault::test
