/*
 * Maps scripted answers, scripts and routes to and from their JSON form, and turns an answer as
 * written in a script into one ready to send. resolve_answer does that second step: it settles
 * which source supplies the body, reading fixtures from disk and decoding base64 on the way, so an
 * answer that names a missing fixture or bad base64 fails there and not when a request is answered
 * with it.
 */
#include "tests/fakes/fake_wb/script.h"

#include <openssl/evp.h>

#include <fstream>
#include <sstream>

#include "core/json/record.h"

namespace quillon::fakes {
namespace {

// Base64 lets a script carry bodies that JSON text cannot hold, such as arbitrary bytes. Text
// whose length is not a multiple of 4 is refused before decoding.
std::optional<std::string> decode_base64(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  // Room for 3 bytes per 4 characters has to exist before the call, because the decoder writes
  // through a bare pointer and is not told the size of the buffer.
  std::string bytes(text.size() / 4 * 3, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (length < 0) return std::nullopt;
  // The block decoder counts padding as zero bytes.
  std::size_t padding = 0;
  // "QQ==" decodes to a length of 3 with 2 characters of padding, so 1 byte is kept. Without this
  // step the body would end in extra zero bytes.
  for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it) ++padding;
  bytes.resize(static_cast<std::size_t>(length) - padding);
  return bytes;
}

}  // namespace

// The table is a function-local static: it is built once, on the first call, and the returned
// reference stays valid from then on. The three body sources are separate optional fields, so an
// answer may name several; resolve_answer ranks them.
const json::RecordTable& FakeAnswer::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"FakeAnswer",
                                       {
                                           field<&FakeAnswer::status>("status", defaulted),
                                           field<&FakeAnswer::body>("body", optional),
                                           field<&FakeAnswer::body_base64>("body_base64", optional),
                                           field<&FakeAnswer::fixture>("fixture", optional),
                                           field<&FakeAnswer::headers>("headers", defaulted),
                                           field<&FakeAnswer::delay_ms>("delay_ms", defaulted),
                                           field<&FakeAnswer::truncate_after>("truncate_after", optional),
                                           field<&FakeAnswer::repeat>("repeat", defaulted),
                                           field<&FakeAnswer::list_length>("list_length", optional),
                                           field<&FakeAnswer::changed_since_rows>("changed_since_rows", optional),
                                           field<&FakeAnswer::held_until>("held_until", optional),
                                       }};
  return table;
}

const json::RecordTable& FakeScript::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"FakeScript",
                                       {
                                           field<&FakeScript::method>("method"),
                                           field<&FakeScript::role>("role"),
                                           field<&FakeScript::path>("path"),
                                           field<&FakeScript::query>("query", optional),
                                           field<&FakeScript::answers>("answers"),
                                       }};
  return table;
}

// Unlike a script, a route carries no answers of its own, only the name of a fixture and a status.
const json::RecordTable& FakeRoute::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"FakeRoute",
                                       {
                                           field<&FakeRoute::method>("method"),
                                           field<&FakeRoute::role>("role"),
                                           field<&FakeRoute::path>("path"),
                                           field<&FakeRoute::query>("query", optional),
                                           field<&FakeRoute::fixture>("fixture", optional),
                                           field<&FakeRoute::status>("status", defaulted),
                                           field<&FakeRoute::check>("check", optional),
                                           field<&FakeRoute::per_minute>("per_minute", optional),
                                       }};
  return table;
}

// `name` is relative to the fixtures folder and may contain subfolders. None means the file could
// not be opened; an empty file gives an empty string.
std::optional<std::string> read_fixture(const std::filesystem::path& fixtures, const std::string& name) {
  // Binary mode keeps the bytes as stored, with no line-end translation on Windows.
  std::ifstream file{fixtures / name, std::ios::binary};
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return std::move(bytes).str();
}

// Later sources overwrite earlier ones: a fixture beats body_base64, which beats body. Each source
// given is still checked, so bad base64 fails the answer even when a fixture would replace it.
// With no source the body is empty. `repeat` is not carried into the result, so a caller that
// honours it must read it from the FakeAnswer.
std::expected<CannedAnswer, std::string> resolve_answer(const FakeAnswer& answer,
                                                       const std::filesystem::path& fixtures) {
  CannedAnswer canned{
      .status = static_cast<int>(answer.status),
      .body = answer.body.value_or(std::string{}),
      .headers = answer.headers,
      .delay_ms = answer.delay_ms,
      .truncate_after = answer.truncate_after,
      .list_length = answer.list_length,
      .changed_since_rows = answer.changed_since_rows,
      .held_until = answer.held_until,
  };
  if (answer.body_base64) {
    auto bytes = decode_base64(*answer.body_base64);
    if (!bytes) return std::unexpected(std::string{"body_base64 is not base64"});
    canned.body = std::move(*bytes);
  }
  if (answer.fixture) {
    auto bytes = read_fixture(fixtures, *answer.fixture);
    // The text names only the fixture, as the script wrote it, without the folder it was looked up
    // in.
    if (!bytes) return std::unexpected("no fixture " + *answer.fixture);
    canned.body = std::move(*bytes);
  }
  return canned;
}

}  // namespace quillon::fakes
