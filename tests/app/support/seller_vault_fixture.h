#pragma once
// A small seller's whole vault from the benchmarks' generator (bench/support/seller_vault.h): 60
// products over the 40 days up to yesterday, every table a page reads filled from one set of
// orders, and a ledger of 6,000 operations over 80 days. It is made once per run, on first use, by the tests that compare a page's reads with
// the arithmetic over whole rows they replaced, and lies in a temporary folder removed at the end
// of the run. The generator sets HOME and the XDG folders for the process; they are put back once
// the vault is made.

#include <memory>
#include <string>

#include "app/state/app_state.h"

namespace quillon::app::test {

struct SellerVaultFixture {
  std::shared_ptr<AppState> state;  // its database is the vault's; none when the making failed
  std::string error;
  int days = 0;  // of the vault's orders, the last of them yesterday
};

SellerVaultFixture& small_seller_vault();

}  // namespace quillon::app::test
