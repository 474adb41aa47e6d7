/*
 * Takes, refuses, takes over and releases the vault's lock file, using real files and real child
 * processes. A typical test puts a lock in place by hand, calls acquire_vault_lock, then looks at
 * both the result and the file's text. Release happens when the guard's scope ends, so the inner
 * blocks in these tests matter. The fixture's private HOME and fixed clock make our own lock's
 * text predictable to the byte.
 */
#include "vault/vault_lock.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/system/process_info.h"
#include "tests/vault/vault_test_support.h"

namespace quillon::vault {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::WaitingChild;
using testing::write_text;

// Key order, indentation and the missing final newline all count, because our own lock is compared
// with the file as whole text. The doubled braces are fmt's escape for single ones. The version is
// fixed at 0.1.0, so tests that compare with our_lock() must acquire with that version.
std::string lock_text(std::uint32_t pid, std::string_view host, std::string_view started_at) {
  return fmt::format(
      "{{\n  \"pid\": {},\n  \"host\": \"{}\",\n  \"app_version\": \"0.1.0\",\n  \"started_at\": \"{}\"\n}}", pid, host,
      started_at);
}

class VaultLock : public VaultFilesTest {
 protected:
  fs::path vault() const { return home() / "Documents" / "Quillon"; }
  fs::path lock_file() const { return vault() / ".vault.lock"; }

  void put_lock(std::string_view text) {
    fs::create_directories(vault());
    write_text(lock_file(), text);
  }

  // Ours, as acquire_vault_lock at the fake clock's moment writes it.
  std::string our_lock() const {
    return lock_text(platform::current_process_id(), platform::current_host_name(), "2025-01-10T08:00:00Z");
  }

  // Nothing but the lock itself is left in the vault folder.
  void expect_only_the_lock() const {
    // A leftover temporary file would fail here. An empty folder passes, so callers check the
    // lock's text separately.
    for (const auto& entry : fs::directory_iterator(vault())) EXPECT_EQ(entry.path(), lock_file());
  }
};

TEST_F(VaultLock, NoLockWritesOursAndCreatesTheFolder) {
  auto guard = acquire_vault_lock(vault(), "0.1.0");
  ASSERT_TRUE(guard.has_value()) << guard.error().message();
  EXPECT_EQ(read_text(lock_file()), our_lock());
  EXPECT_EQ(guard->lock_path(), lock_file());
  EXPECT_EQ(guard->info().pid, platform::current_process_id());
  EXPECT_EQ(guard->info().app_version, "0.1.0");
  expect_only_the_lock();
}

TEST_F(VaultLock, LiveProcessOfThisHostRefuses) {
  // The holder has to be a different live process: a lock carrying this process's own id counts as
  // stale, as the next test shows.
  WaitingChild holder;
  const std::string held = lock_text(holder.pid(), platform::current_host_name(), "2025-01-09T00:00:00Z");
  put_lock(held);
  auto guard = acquire_vault_lock(vault(), "0.1.0");
  ASSERT_FALSE(guard);
  EXPECT_EQ(guard.error().message(),
            fmt::format("Vault is locked by process {} on host {}", holder.pid(), platform::current_host_name()));
  // A refusal must leave the holder's lock exactly as it was.
  EXPECT_EQ(read_text(lock_file()), held);
  expect_only_the_lock();
}

TEST_F(VaultLock, StaleLocksAreTakenOver) {
  WaitingChild alive;
  WaitingChild ended;
  ended.end();
  const std::string host = platform::current_host_name();
  // In order: a live pid but on another host, an ended process, our own pid with an earlier start,
  // text that is not JSON, an empty file, and a live pid on this host in a lock that lacks
  // app_version. The last shows that an incomplete lock is stale even when its process runs.
  const std::string stale[] = {
      lock_text(alive.pid(), "other", "2025-01-09T00:00:00Z"),
      lock_text(ended.pid(), host, "2025-01-09T00:00:00Z"),
      lock_text(platform::current_process_id(), host, "2025-01-09T00:00:00Z"),
      "not json",
      "",
      fmt::format(R"({{"pid":{},"host":"{}","started_at":"2025-01-09T00:00:00Z"}})", alive.pid(), host),
  };
  for (const std::string& old : stale) {
    put_lock(old);
    {
      auto guard = acquire_vault_lock(vault(), "0.1.0");
      ASSERT_TRUE(guard.has_value()) << old;
      EXPECT_EQ(read_text(lock_file()), our_lock()) << old;
      expect_only_the_lock();
    }
    // The guard has just gone out of scope and removed its file, so the next round starts with
    // nothing but its own old lock.
    EXPECT_FALSE(fs::exists(lock_file())) << old;
  }
}

TEST_F(VaultLock, ReleaseRemovesOnlyOurOwnLock) {
  { auto guard = acquire_vault_lock(vault(), "0.1.0"); }
  EXPECT_FALSE(fs::exists(lock_file()));

  {
    auto guard = acquire_vault_lock(vault(), "0.1.0");
    fs::remove(lock_file());
  }  // already gone: nothing happens
  EXPECT_FALSE(fs::exists(lock_file()));

  // Each differs from our lock in one field: the pid is one higher, or the start is 08:00:01
  // instead of 08:00:00. Release must therefore look at both before it deletes.
  const std::string others[] = {
      lock_text(platform::current_process_id() + 1, platform::current_host_name(), "2025-01-10T08:00:00Z"),
      lock_text(platform::current_process_id(), platform::current_host_name(), "2025-01-10T08:00:01Z"),
  };
  for (const std::string& other : others) {
    {
      auto guard = acquire_vault_lock(vault(), "0.1.0");
      write_text(lock_file(), other);
    }
    EXPECT_EQ(read_text(lock_file()), other);
  }
}

TEST_F(VaultLock, MovedGuardReleasesOnce) {
  auto guard = acquire_vault_lock(vault(), "0.1.0");
  ASSERT_TRUE(guard.has_value());
  {
    // The move hands over the duty to release. The file outlives the move and goes when this block
    // ends, although the emptied guard lives on until the end of the test.
    VaultLockGuard moved = std::move(*guard);
    EXPECT_TRUE(fs::exists(lock_file()));
  }
  EXPECT_FALSE(fs::exists(lock_file()));
}

TEST_F(VaultLock, FailuresNameTheirPath) {
  // This also creates the vault folder, so only the lock file itself can fail.
  fs::create_directories(lock_file());  // a folder where the lock goes
  auto guard = acquire_vault_lock(vault(), "0.1.0");
  ASSERT_FALSE(guard);
  EXPECT_TRUE(guard.error().message().starts_with("IO error at " + lock_file().string() + ": "));
  EXPECT_TRUE(fs::is_directory(lock_file()));

  // A plain file cannot have a folder below it, so the failure comes at the vault folder, and the
  // message names that rather than the lock.
  write_text(home() / "plain", "x");
  auto below_file = acquire_vault_lock(home() / "plain" / "v", "0.1.0");
  ASSERT_FALSE(below_file);
  EXPECT_TRUE(below_file.error().message().starts_with("IO error at " + (home() / "plain" / "v").string() + ": "));
}

// Processes that start together over a stale lock: exactly one holds the vault, the others are
// refused naming it, whatever the order in which they get there.
TEST_F(VaultLock, SimultaneousStartsGiveOneHolder) {
  WaitingChild ended;
  ended.end();
  put_lock(lock_text(ended.pid(), platform::current_host_name(), "2025-01-09T00:00:00Z"));

  constexpr int starts = 6;
  // No byte is ever sent through this pipe: children block reading it until the parent closes the
  // write end. Each child closes its own copy of that end first, or the reads would never finish.
  // The other pipe carries one letter per child: H for holder, L for locked, E for another error.
  int release[2];
  int reports[2];
  ASSERT_EQ(::pipe(release), 0);
  ASSERT_EQ(::pipe(reports), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < starts; ++i) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(release[1]);
      {
        // The guard needs its own block because _exit runs no destructors; without it the winner's
        // lock file would stay behind.
        auto guard = acquire_vault_lock(vault(), "0.1.0");
        const char outcome = guard ? 'H' : (guard.error().as<VaultError::Locked>() ? 'L' : 'E');
        (void)::write(reports[1], &outcome, 1);
        char ignored;
        (void)::read(release[0], &ignored, 1);  // hold the guard until the parent has every report
      }
      ::_exit(0);
    }
    children.push_back(child);
  }
  ::close(release[0]);
  ::close(reports[1]);
  std::string outcomes;
  char outcome;
  while (outcomes.size() < starts && ::read(reports[0], &outcome, 1) == 1) outcomes += outcome;
  ::close(release[1]);
  // Waiting for the children ensures that the holder has released before the last check looks for
  // the file.
  for (pid_t child : children) ::waitpid(child, nullptr, 0);
  ::close(reports[0]);

  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), 'H'), 1) << outcomes;
  // Six starts must give five L reports, so an E or a lost report fails here.
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), 'L'), starts - 1) << outcomes;
  EXPECT_FALSE(fs::exists(lock_file())) << "the holder released it";
}

}  // namespace
}  // namespace quillon::vault
