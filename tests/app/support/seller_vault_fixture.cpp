/*
 * Makes a generated seller vault of 60 products and 40 days on first use and hands out the same
 * fixture from then on. A failed making is kept too: `error` is set, `state` is not filled in, and
 * later calls return the same failure.
 */
#include "tests/app/support/seller_vault_fixture.h"

#include <cstdlib>
#include <expected>
#include <filesystem>
#include <vector>

#include "bench/support/generated_vault.h"
#include "bench/support/seller_vault.h"
#include "tests/support/system_test_support.h"

namespace quillon::app::test {
namespace {

constexpr int products = 60;
constexpr int days = 40;
// Enough that a week of the journal fills several of its pages.
constexpr std::size_t ledger_rows = 6000;

struct Made {
  Made() {
    // The guards live until the constructor returns, so they span the making of the vault.
    std::vector<std::unique_ptr<quillon::testing::ScopedEnv>> kept;
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"}) {
      kept.push_back(std::make_unique<quillon::testing::ScopedEnv>(variable, std::getenv(variable)));
    }
    vault = std::make_unique<bench::GeneratedVault>(
        "seller-vault-fixture", [](const std::filesystem::path& folder) -> std::expected<std::filesystem::path, std::string> {
          bench::SellerShape shape = bench::SellerShape::for_size(products, days);
          shape.ledger.transactions = ledger_rows;
          auto made = bench::make_seller_vault(folder, shape);
          if (!made) return std::unexpected(made.error());
          return made->database;
        });
    fixture.days = days;
    if (!vault->database()) {
      fixture.error = vault->error();
      return;
    }
    fixture.state = std::make_shared<AppState>();
    fixture.state->db = vault->shared_database();
  }

  // Held beside the fixture so that the vault object lasts as long as the state using its
  // database.
  std::unique_ptr<bench::GeneratedVault> vault;
  SellerVaultFixture fixture;
};

}  // namespace

SellerVaultFixture& small_seller_vault() {
  static Made made;
  return made.fixture;
}

}  // namespace quillon::app::test
