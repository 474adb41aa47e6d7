#pragma once
// The fixture of the vault start tests: a HOME and a working folder of their own, so that no
// bootstrap or legacy file of another test is found, and a start whose console lines are kept.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/startup/start_vault.h"
#include "tests/app/support/working_folder.h"
#include "tests/support/system_test_support.h"
#include "vault/vault_layout.h"

namespace quillon::app::testing {

class StartVaultFixture : public ::testing::Test {
 protected:
  std::filesystem::path home() const { return home_.path(); }
  std::filesystem::path cwd() const { return home_.path() / "cwd"; }
  std::filesystem::path vault() const { return home_.path() / "Documents" / "Quillon"; }
  std::filesystem::path database_file() const { return vault::vault_db_path(vault()); }

  // Keeps the start's lines of standard error in errors_ and of standard output in outputs_.
  VaultStartup start(const StartVaultSteps& steps = default_start_vault_steps());

  // A vault that a first start made and left: at the current version, its lock released.
  void start_once() { (void)start(); }

  // Puts `file` in place of the vault database, with no side files left beside it.
  void replace_database(const std::function<void(const std::filesystem::path&)>& make_file);

  std::vector<std::string> errors_;
  std::vector<std::string> outputs_;

 private:
  quillon::testing::TempFolder home_;
  quillon::testing::ScopedEnv home_variable_{"HOME", home_.path().c_str()};
  quillon::testing::ScopedEnv config_variable_{"XDG_CONFIG_HOME", nullptr};
  quillon::testing::ScopedEnv data_variable_{"XDG_DATA_HOME", nullptr};
  ScopedWorkingFolder working_folder_{cwd()};
};

// The JSON line of the start's step `name`, its duration left out; none when the start recorded no
// such step.
std::optional<std::string> recorded_step(const VaultStartup& startup, std::string_view name);

// Builds a file at a schema version up to the current one: the database core's tables, migrated up
// to `version`, then `extra_sql`.
void write_database_at(const std::filesystem::path& file, std::uint32_t version, std::string_view extra_sql);

}  // namespace quillon::app::testing
