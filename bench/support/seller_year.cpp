/*
 * Reads the whole SQL file into a string, from a source folder fixed at compile time, so the
 * working directory does not matter.
 */
#include "bench/support/seller_year.h"

#include <fstream>
#include <sstream>

namespace quillon::bench {

std::expected<std::string, std::string> seller_year_fill() {
  const std::string path = std::string(QUILLON_BENCH_SUPPORT_DIR) + "/seller_year_metrics.sql";
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected("cannot read " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace quillon::bench
