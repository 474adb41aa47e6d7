// The zip export and the archive import of a vault of about 1 GB (QUILLON_BENCH_VAULT_MB to change
// it): a database of ~1 KB rows in four tables (80 %) and raw-cache files of 100 KB (20 %). The
// phases run first on their own (VACUUM INTO, SHA-256 of the copy, the zip writer's deflate and
// copy, extraction of the database entry, the integrity check), each with its MB/s; the whole
// export and import then report their MB/s, their ratio to the sum of their phases (the export
// also the archive's size, `zip_mb`), and the peak resident memory, which must stay flat: every entry is streamed, nothing of a table or file is held.

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/temp_folder.h"
#include "core/hash/sha256.h"
#include "core/sqlite/connection.h"
#include "vault/export/export_vault.h"
#include "vault/export/zip_archive.h"
#include "vault/import/bounded_extraction.h"
#include "vault/import/import_vault.h"
#include "vault/integrity.h"
#include "vault/meta.h"
#include "vault/migrations/schema_version.h"
#include "vault/vacuum.h"
#include "vault/vault_connection.h"
#include "vault/vault_layout.h"

namespace quillon::vault {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::uint64_t vault_megabytes() {
  const char* text = std::getenv("QUILLON_BENCH_VAULT_MB");
  return text != nullptr ? std::strtoull(text, nullptr, 10) : 1000;
}

double peak_resident_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double megabytes(std::uint64_t bytes) { return static_cast<double>(bytes) / 1e6; }

// Two vaults: A, exported, and B, which the archive is imported into.
struct BenchVaults {
  BenchVaults() {
    source = folder.path() / "a";
    target = folder.path() / "b";
    fs::create_directories(vault_data_dir(source));
    fs::create_directories(vault_data_dir(target));
    fill_database();
    fill_raw_cache();
  }

  void fill_database() const {
    auto connection = open_vault_connection(vault_db_path(source)).value();
    const std::uint64_t rows_per_table = vault_megabytes() * 800 / 4;  // ~1 KB a row, 80 % of the vault
    // At the current version, so that the import has nothing to migrate.
    std::string sql = "PRAGMA journal_mode = WAL; PRAGMA user_version = " + std::to_string(CURRENT_SCHEMA_VERSION) +
                      "; BEGIN;" + std::string(meta_table_ddl);
    for (int table = 0; table < 4; ++table) {
      const std::string name = "rows_" + std::to_string(table);
      sql += "CREATE TABLE " + name + " (id INTEGER PRIMARY KEY, body TEXT NOT NULL);"
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT " +
             std::to_string(rows_per_table) + ") INSERT INTO " + name +
             " (body) SELECT printf('%d|%s|%s', i, hex(randomblob(250)), "
             "substr('Москва Казань Коледино Электросталь Подольск Тула ', 1 + i % 7, 500)) || zeroblob(400) FROM n;";
    }
    (void)connection.execute_batch(sql + "COMMIT; PRAGMA wal_checkpoint(TRUNCATE);");
  }

  // zstd files do not compress further: random bytes stand in for them.
  void fill_raw_cache() const {
    std::mt19937_64 random(7);
    std::string block(100 * 1024, '\0');
    const std::uint64_t files = vault_megabytes() * 200 * 1000 / 1024 / 100;
    for (std::uint64_t file = 0; file < files; ++file) {
      for (std::size_t at = 0; at + 8 <= block.size(); at += 8) {
        const std::uint64_t value = random();
        block.replace(at, 8, reinterpret_cast<const char*>(&value), 8);
      }
      const fs::path path = vault_raw_cache_dir(source) / fmt_folder(file) / (std::to_string(file) + ".zst");
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << block;
    }
  }

  static std::string fmt_folder(std::uint64_t file) {
    static const char digits[] = "0123456789abcdef";
    return {digits[file / 16 % 16], digits[file % 16]};
  }

  bench::TempFolder folder{"vault-export-bench"};
  fs::path source, target;
};

BenchVaults& vaults() {
  static BenchVaults made;
  return made;
}

// Seconds of each phase run alone, for the ratio of the whole operations.
struct PhaseSeconds {
  double vacuum = 0, sha256 = 0, zip = 0, extraction = 0, integrity = 0;
};
PhaseSeconds phases;

fs::path copy_path() { return vaults().folder.path() / "copy.db"; }
fs::path archive_path() { return vaults().folder.path() / "phase.zip"; }

template <class Work>
double timed(benchmark::State& state, std::uint64_t bytes, Work&& work) {
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (auto done = work(); !done) state.SkipWithError(done.error().message().c_str());
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["MB/s"] = megabytes(bytes) / seconds;
  state.counters["peak_rss_mb"] = peak_resident_megabytes();
  return seconds;
}

void BM_VacuumInto(benchmark::State& state) {
  const std::uint64_t bytes = fs::file_size(vault_db_path(vaults().source));
  phases.vacuum = timed(state, bytes, []() -> std::expected<void, VaultError> {
    fs::remove(copy_path());
    return vacuum_copy(vault_db_path(vaults().source), copy_path());
  });
}
BENCHMARK(BM_VacuumInto)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Sha256(benchmark::State& state) {
  phases.sha256 = timed(state, fs::file_size(copy_path()), []() -> std::expected<void, VaultError> {
    auto digest = hash::sha256_file(copy_path());
    if (!digest) return std::unexpected(io_error_at(copy_path(), digest.error()));
    return {};
  });
}
BENCHMARK(BM_Sha256)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ZipWrite(benchmark::State& state) {
  const auto raw = list_raw_cache_files(vaults().source).value();
  std::uint64_t bytes = fs::file_size(copy_path());
  for (const auto& file : raw) bytes += file.size_bytes;
  phases.zip = timed(state, bytes, [&] {
    return write_export_zip(archive_path(), ExportManifest{.vault_id = "bench"}, copy_path(), raw);
  });
}
BENCHMARK(BM_ZipWrite)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Extraction(benchmark::State& state) {
  const fs::path extracted = vaults().folder.path() / "extracted.db";
  phases.extraction = timed(state, fs::file_size(copy_path()), [&]() -> std::expected<void, VaultError> {
    auto archive = open_archive_for_reading(archive_path());
    if (!archive) return std::unexpected(std::move(archive.error()));
    auto written = extract_entry(archive->get(), 1, extracted);
    if (!written) return std::unexpected(io_error_at(extracted, written.error()));
    return {};
  });
  fs::remove(extracted);
}
BENCHMARK(BM_Extraction)->Unit(benchmark::kSecond)->Iterations(1);

void BM_IntegrityCheck(benchmark::State& state) {
  phases.integrity = timed(state, fs::file_size(copy_path()), []() -> std::expected<void, VaultError> {
    auto connection = open_vault_connection(copy_path());
    if (!connection) return std::unexpected(std::move(connection.error()));
    auto report = run_integrity_check(*connection);
    if (!report) return std::unexpected(std::move(report.error()));
    return {};
  });
  fs::remove(copy_path());
  fs::remove(archive_path());
}
BENCHMARK(BM_IntegrityCheck)->Unit(benchmark::kSecond)->Iterations(1);

fs::path exported_archive;

void BM_ExportVault(benchmark::State& state) {
  std::uint64_t bytes = fs::file_size(vault_db_path(vaults().source));
  const auto raw_files = list_raw_cache_files(vaults().source).value();
  for (const auto& file : raw_files) bytes += file.size_bytes;
  const double seconds = timed(state, bytes, []() -> std::expected<void, VaultError> {
    auto exported = export_vault(vaults().source, "bench-a", true, "0.1.0");
    if (!exported) return std::unexpected(std::move(exported.error()));
    exported_archive = exported->path;
    return {};
  });
  state.counters["ratio_to_phases"] = seconds / (phases.vacuum + phases.sha256 + phases.zip);
  state.counters["zip_mb"] = megabytes(fs::file_size(exported_archive));
}
BENCHMARK(BM_ExportVault)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ImportVault(benchmark::State& state) {
  const std::uint64_t bytes = fs::file_size(exported_archive);
  const double seconds = timed(state, bytes, []() -> std::expected<void, VaultError> {
    auto imported = import_vault(vaults().target, "bench-b", exported_archive, {true, true}, "0.1.0");
    if (!imported) return std::unexpected(std::move(imported.error()));
    return {};
  });
  state.counters["ratio_to_phases"] = seconds / (phases.extraction + phases.sha256 + phases.integrity);
}
BENCHMARK(BM_ImportVault)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace quillon::vault

BENCHMARK_MAIN();
