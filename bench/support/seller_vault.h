#pragma once
// A large seller's whole vault for the benchmarks and by hand (bench/make_seller_vault.cpp): every
// table a page reads filled from one set of events, so that the tables agree as the
// synchronisations would leave them. The application's own start creates the vault on a HOME of its
// own (its bootstrap and vault under that HOME, as a first start there does, so that the schema is
// the real one); the parts write their rows through plain inserts (seller_fill.h lists them), the
// profit and loss, the promotions' analysis and the answer queue are the application's own
// computations over those rows; and a second start builds what the application keeps of them (the
// metric sums), as the first start of the application on that HOME would.
//
// The process's HOME becomes the folder given, and the XDG folder variables are unset, for the
// rest of the process: the application finds its folders from them. A failure answers its text;
// what was made stays in the folder.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/generated_vault.h"
#include "bench/support/seller_fill.h"

namespace quillon::bench {

struct SellerVaultMade {
  std::filesystem::path database;  // the vault's primary.db
  double fill_seconds = 0;         // the application's first start and the rows
  double computed_seconds = 0;     // the profit and loss, the promotions, the answer queue
  double start_seconds = 0;        // the second start, which builds the kept sums
  std::vector<std::pair<std::string, std::int64_t>> rows;  // per table
};

// `home` must hold no vault yet.
std::expected<SellerVaultMade, std::string> make_seller_vault(const std::filesystem::path& home,
                                                              const SellerShape& shape);

// The database of the vault under `home` (as the application finds it there).
std::filesystem::path seller_vault_database(const std::filesystem::path& home);

// A benchmark's seller vault: the one a person made before in the HOME that the environment's
// SELLER_VAULT_HOME names, used as it is (its shape is what it was made with), or else one made in
// a temporary folder, removed with the object: of `shape`, or of the size SELLER_VAULT_SIZE gives as
// "<products>x<days>" (SellerShape::for_size). Opened as GeneratedVault opens its databases; made()
// tells how the making went, none for a kept vault.
class SellerVault {
 public:
  explicit SellerVault(const SellerShape& shape = {});

  GeneratedVault& vault() { return vault_; }
  const std::optional<SellerVaultMade>& made() const { return made_; }
  // The HOME the vault lies under.
  const std::filesystem::path& home() const { return home_; }

 private:
  std::optional<SellerVaultMade> made_;
  std::filesystem::path home_;
  GeneratedVault vault_;
};

}  // namespace quillon::bench
