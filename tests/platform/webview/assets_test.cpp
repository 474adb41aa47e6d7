/*
 * Checks how a request path becomes served bytes and a content type, first on a small table
 * compressed here, then on the table built into the program. A path that matches no entry gets the
 * page, so most odd paths expect index.html rather than a failure. The real table's file names are
 * not fixed, so helpers find its script and stylesheet by prefix and ending.
 */
#include "platform/webview/assets.h"
#include "platform/webview/embedded_assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <vector>

using namespace quillon::webview;

namespace {

std::string compress(std::string_view text) {
  // `size` goes in as the room available and comes back as the length written, to which the string
  // is then cut.
  size_t size = BrotliEncoderMaxCompressedSize(text.size());
  std::string out(size, '\0');
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const uint8_t*>(text.data()), &size,
                        reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

constexpr std::string_view kPage = "<!DOCTYPE html><html><body>page</body></html>";

// A small table: the page, a script, a stylesheet, the two fallback forms and a broken entry.
class FixtureTable {
 public:
  FixtureTable() {
    add("/index.html", compress(kPage));
    add("/assets/app.js", compress("console.log(1)"));
    add("/assets/app.css", compress("body{}"));
    add("/x.html", compress("<html>x</html>"));
    add("/y/index.html", compress("<html>y</html>"));
    // Bytes that do not decode must lead to the page, as if the entry were absent.
    add("/broken.js", "not brotli at all");
  }
  const AssetTable& table() {
    table_ = {entries_, {}};
    return table_;
  }

 private:
  void add(std::string key, std::string bytes) {
    storage_.push_back({std::move(key), std::move(bytes)});
    // Growing storage_ can move its strings, so the entries are rebuilt from the start instead of
    // keeping ones that may point at the old places.
    entries_.clear();
    for (const auto& [k, v] : storage_) entries_.push_back({k, v});
  }
  std::vector<std::pair<std::string, std::string>> storage_;
  std::vector<EmbeddedAsset> entries_;
  AssetTable table_;
};

// Returns an empty string when no entry fits, which the real-table test checks before using the
// key.
std::string main_script_key() {
  for (const auto& entry : embedded_asset_table().entries) {
    if (entry.key.starts_with("/assets/index-") && entry.key.ends_with(".js")) return std::string(entry.key);
  }
  return {};
}

std::string stylesheet_key() {
  for (const auto& entry : embedded_asset_table().entries) {
    if (entry.key.ends_with(".css")) return std::string(entry.key);
  }
  return {};
}

}  // namespace

TEST(AssetLookup, FixtureTable) {
  FixtureTable fixture;
  struct Case {
    std::string path;
    std::string body;
    std::string content_type;
  };
  const std::string page(kPage);
  // Beside exact keys, the cases pin these rules: a trailing slash is ignored, %2F is decoded to a
  // slash, /x finds /x.html and /y finds /y/index.html. Invalid escapes, parent steps, a zero byte
  // and a very long path all end at the page.
  const std::vector<Case> cases = {
      {"/", page, "text/html"},
      {"", page, "text/html"},
      {"/dashboard", page, "text/html"},
      {"/first-time", page, "text/html"},
      {"/a/b/c", page, "text/html"},
      {"/assets/app.js", "console.log(1)", "text/javascript"},
      {"/assets/app.js/", "console.log(1)", "text/javascript"},
      {"/assets%2Fapp.js", "console.log(1)", "text/javascript"},
      {"/assets/app.css", "body{}", "text/css"},
      {"/assets/missing.js", page, "text/html"},
      {"/%FF", page, "text/html"},
      {"/x", "<html>x</html>", "text/html"},
      {"/y", "<html>y</html>", "text/html"},
      {"/y/", "<html>y</html>", "text/html"},
      {"/broken.js", page, "text/html"},
      {"/../../etc/passwd", page, "text/html"},
      {"/%00", page, "text/html"},
      {"/%G0%", page, "text/html"},
      {"/" + std::string(100000, 'a'), page, "text/html"},
  };
  for (const auto& c : cases) {
    auto served = lookup_asset(fixture.table(), c.path);
    // The path is cut to 40 characters because one case is 100,001 long and would flood the
    // message.
    ASSERT_TRUE(served) << c.path.substr(0, 40);
    EXPECT_EQ(served->bytes, c.body) << c.path.substr(0, 40);
    EXPECT_EQ(served->content_type, c.content_type) << c.path.substr(0, 40);
  }
}

// The fallback is itself an entry of the table, so an empty table has nothing to serve even for
// the root.
TEST(AssetLookup, NothingAtAllWithoutThePage) {
  const AssetTable empty{};
  EXPECT_FALSE(lookup_asset(empty, "/"));
}

TEST(AssetLookup, RealTable) {
  const AssetTable& table = embedded_asset_table();
  const auto page = lookup_asset(table, "/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->content_type, "text/html");
  EXPECT_NE(page->bytes.find("<div id=\"root\"></div>"), std::string::npos);

  const std::string script = main_script_key();
  ASSERT_FALSE(script.empty());
  auto found = lookup_asset(table, script);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->content_type, "text/javascript");
  std::string escaped = script;
  // The search starts at 1 to skip the leading slash, so /assets/index-a.js would become
  // /assets%2Findex-a.js and must still find the same bytes.
  escaped.replace(escaped.find('/', 1), 1, "%2F");
  auto found_escaped = lookup_asset(table, escaped);
  ASSERT_TRUE(found_escaped);
  EXPECT_EQ(found_escaped->bytes, found->bytes);

  const std::string stylesheet = stylesheet_key();
  auto css = lookup_asset(table, stylesheet);
  ASSERT_TRUE(css);
  EXPECT_EQ(css->content_type, "text/css");
  // Decodes the stored entry directly to show that the lookup serves the decompressed text
  // unchanged.
  EXPECT_EQ(*brotli_decode(table.find(stylesheet)->brotli_bytes), css->bytes);

  // A missing script is answered with the page and the page's type, not with the type its ending
  // suggests.
  auto missing = lookup_asset(table, "/assets/missing.js");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->bytes, page->bytes);
  EXPECT_EQ(missing->content_type, "text/html");
}

TEST(ContentType, SignatureFirstThenExtension) {
  struct Case {
    std::string_view path, bytes, expected;
  };
  // The HTML opening outweighs .js but not .svg. An unknown extension gives text/html, while a
  // path without one gives application/octet-stream.
  const Case cases[] = {
      {"/a.js", "<!doctype html><p>", "text/html"},
      {"/a.svg", "<html>", "image/svg+xml"},
      {"/a.png", "\x89PNG\r\n\x1A\nrest", "image/png"},
      {"/a.json", "{}", "application/json"},
      {"/a.txt", "plain", "text/plain"},
      {"/a.weird", "plain", "text/html"},
      {"/noextension", "plain", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path, c.bytes), c.expected) << c.path;
}
