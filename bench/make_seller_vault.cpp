// Makes a large seller's whole vault by hand (bench/support/seller_vault.h), for the benchmarks that
// take one (SELLER_VAULT_HOME) and for trying the application on it:
//
//   build/bench/make_seller_vault [--products N] [--days D] [--last-day YYYY-MM-DD] --home <folder>
//   HOME=<folder> build/app/quillon
//
// N and D default to 1,000 products and 365 days ending yesterday; the other tables' counts scale
// with N × D from those of a year of 1,000 products. Prints how long each stage took, the peak
// memory and the rows of each table. Run under `taskset -c 0,1` to measure it on two cores.

#include <sqlite3.h>

#include <charconv>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "bench/support/process_status.h"
#include "bench/support/seller_vault.h"
#include "bench/support/timing.h"

namespace {

using quillon::bench::SellerShape;

struct Arguments {
  int products = 1000;
  int days = 365;
  std::string last_day;
  std::filesystem::path home;
};

bool read_number(std::string_view text, int& number) {
  const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), number);
  return failed == std::errc{} && end == text.data() + text.size() && number > 0;
}

std::optional<Arguments> read_arguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const std::string_view value = argv[i + 1];
    if (name == "--products" && read_number(value, arguments.products)) continue;
    if (name == "--days" && read_number(value, arguments.days)) continue;
    if (name == "--last-day") {
      arguments.last_day = value;
      continue;
    }
    if (name == "--home") {
      arguments.home = value;
      continue;
    }
    return std::nullopt;
  }
  if (argc % 2 == 0 || arguments.home.empty()) return std::nullopt;
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  // No count of SQLite's memory: its lock around every allocation costs the many inserts a twentieth.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  const auto arguments = read_arguments(argc, argv);
  if (!arguments) {
    std::fputs("usage: make_seller_vault [--products N] [--days D] [--last-day YYYY-MM-DD] --home <folder>\n", stderr);
    return 2;
  }
  SellerShape shape = SellerShape::for_size(arguments->products, arguments->days);
  shape.last_day = arguments->last_day;
  const std::filesystem::path home = std::filesystem::absolute(arguments->home);
  std::filesystem::create_directories(home);
  std::expected<quillon::bench::SellerVaultMade, std::string> made;
  const double seconds = quillon::bench::seconds_of([&] { made = quillon::bench::make_seller_vault(home, shape); });
  if (!made) {
    fmt::print(stderr, "make_seller_vault: {}\n", made.error());
    return 1;
  }
  fmt::print("{} products × {} days in {:.1f} s: rows {:.1f} s, computed {:.1f} s, the start's sums {:.1f} s; "
             "peak memory {:.0f} MiB\n",
             shape.products, shape.days, seconds, made->fill_seconds, made->computed_seconds, made->start_seconds,
             quillon::bench::status_mib("VmHWM"));
  std::uintmax_t bytes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
    if (entry.is_regular_file()) bytes += entry.file_size();
  }
  fmt::print("{:.2f} GB under {}; run the application on it with HOME={}\n", static_cast<double>(bytes) / 1e9,
             home.string(), home.string());
  for (const auto& [table, rows] : made->rows) fmt::print("  {:<24} {:>12}\n", table, rows);
  return 0;
}
