#pragma once
// The reviews and questions of the seller's cabinet into the vault. A fetch pages through one list
// of the feedbacks host (take 5000, skip 0, 5000, …, newest first), one second apart on the core
// clock, keeps every page in the raw store ("wb_feedbacks" / "wb_questions", "v1", the page's
// parameter text) and answers all records of all pages, or the failing page's error text (the
// earlier pages then stay only in the raw store). It never asks beyond the list's published
// ceiling (questions: take + skip ≤ 10 000; reviews: skip ≤ 199 990): it stops there with what it
// has and one warning, since the marketplace would refuse the page and the whole list be lost.
//
// A store step gives every row of its list the list's batch reference (the raw key over the
// endpoint, "batch" and the whole list's JSON, which is not itself stored), upserts the rows and,
// for unanswered reviews only, offers each low-rated review's notification and hands the whole list
// to the response queue once. A record without its id or creation time keeps its place in the raw
// page but gets no row; it is counted in the result's `left_out`, as is a record that does not read,
// which its page leaves out (a page is full by every record it held). Store steps never fail: every
// failure is a warning of the result.
// The Database lock is held only around a raw put; every other storage call takes it itself.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.h"
#include "app/reputation/sync_result.h"
#include "market/records/feedbacks/feedback.h"
#include "market/records/feedbacks/question.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::reputation {

// Which list: answered or not, and the span (seconds since 1970-01-01 UTC) when given.
struct ListWindow {
  bool is_answered = false;
  std::optional<std::int64_t> date_from;
  std::optional<std::int64_t> date_to;
};

std::expected<std::vector<market::WBFeedback>, std::string> fetch_feedbacks(
    db::Database& database, const std::filesystem::path& vault_root, const market::WildberriesAdapter& client,
    std::string_view token, const ListWindow& window, std::int64_t seller_id, ReputationSyncResult& result);
std::expected<std::vector<market::WBQuestion>, std::string> fetch_questions(
    db::Database& database, const std::filesystem::path& vault_root, const market::WildberriesAdapter& client,
    std::string_view token, const ListWindow& window, std::int64_t seller_id, ReputationSyncResult& result);

// One page's copy in the raw store; a refusal costs one warning. An unchanged page under the same
// parameters is not stored twice.
void raw_put(db::Database& database, const std::filesystem::path& vault_root, std::string_view endpoint,
             std::string_view api_version, std::string_view params_json, std::string_view page_json,
             std::int64_t seller_id, ReputationSyncResult& result);

void store_feedbacks_batch(db::Database& database, const std::vector<market::WBFeedback>& feedbacks,
                           std::int64_t seller_id, const std::string& synced_at, ReputationSyncResult& result,
                           bool unanswered);
void store_questions_batch(db::Database& database, const std::vector<market::WBQuestion>& questions,
                           std::int64_t seller_id, const std::string& synced_at, ReputationSyncResult& result,
                           bool unanswered);

}  // namespace quillon::reputation
