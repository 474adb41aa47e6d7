/*
 * Downloads the marketplace's review and question lists page by page and turns the parsed records
 * into database rows. Both lists run through one loop, fetch_list, which takes everything that
 * differs between them from a ListKind constant. A fetch answers a vector of the type that the
 * matching store step takes, and a store step maps it to rows under one shared batch reference
 * before upserting them. The caller's ReputationSyncResult passes by reference through all of this
 * and gathers warnings, counters, left-out records and failed requests. Only a failed page or an
 * interrupted wait makes a fetch return an error; a raw store or upsert failure becomes a warning
 * and the work goes on.
 */
#include "app/reputation/sync.h"

#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "app/events/run_alerts.h"
#include "app/reputation/store/reputation_store.h"
#include "app/reputation/mapper.h"
#include "app/reputation/notifications.h"
#include "app/reputation/texts.h"
#include "app/reputation/unanswered_reviews_stored.h"
#include "core/time/clock.h"
#include "market/wb/feedbacks/feedbacks_requests.h"
#include "vault/raw_store/raw_key.h"
#include "vault/raw_store/raw_store.h"

namespace quillon::reputation {
namespace {

using namespace std::chrono_literals;

// Serves as the requested size, the step of skip and the threshold for a full page. The three must
// stay equal, or pages would overlap, leave gaps or end the loop early.
constexpr std::int32_t page_size = 5000;
// With pages of 5000 this allows two requests: skip 0 gives 5000 and skip 5000 gives 10000, while
// skip 10000 would give 15000 and is not sent.
constexpr std::int64_t questions_ceiling = 10000;  // take + skip
// Bounds skip alone, whatever take is. In steps of 5000 the last page allowed starts at 195000,
// since 200000 is already over, which makes 40 pages at most.
constexpr std::int64_t feedbacks_max_skip = 199990;

// What tells the review list from the question list.
template <class Record, class Data>
struct ListKind {
  // Goes into the raw store call, the batch reference and the paging warning, so changing it
  // changes stored keys as well as texts.
  std::string_view endpoint;
  std::expected<Data, market::MarketplaceError> (*fetch_page)(const market::WildberriesAdapter&, std::string_view,
                                                              const market::FeedbackPageRequest&);
  // A pointer to member, since the two page types keep their records under different names;
  // fetch_list applies it to the page it has just received.
  json::RecordList<Record> Data::*records;
  std::string (*write)(const std::vector<Record>&);
  // Asked about the next page, after skip has moved on and before the request is sent. The first
  // page is requested without asking.
  bool (*within_ceiling)(const market::FeedbackPageRequest&);
  app::UnreadableRecords unreadable;
};

// The initialisers follow the field order of ListKind. The lambda captures nothing, which is what
// lets it convert to the plain function pointer kept there.
const ListKind<market::WBFeedback, market::WBFeedbacksListData> feedbacks_list{
    "wb_feedbacks", market::fetch_feedbacks_page, &market::WBFeedbacksListData::feedbacks, market::write_wb_feedbacks,
    [](const market::FeedbackPageRequest& page) { return page.skip <= feedbacks_max_skip; }, texts::unreadable_reviews};

const ListKind<market::WBQuestion, market::WBQuestionsListData> questions_list{
    "wb_questions", market::fetch_questions_page, &market::WBQuestionsListData::questions, market::write_wb_questions,
    [](const market::FeedbackPageRequest& page) {
      // Both operands are widened first, so the sum is taken in 64 bits.
      return std::int64_t{page.skip} + std::int64_t{page.take} <= questions_ceiling;
    },
    texts::unreadable_questions};

// An absent bound becomes the bare word null, which keeps the parameter text valid JSON, while a
// bound of 0 stays "0" and remains distinct from it.
std::string optional_seconds(const std::optional<std::int64_t>& seconds) {
  return seconds ? std::to_string(*seconds) : "null";
}

// {"is_answered":…,"take":5000,"skip":…,"date_from":…,"date_to":…}
std::string page_params_json(const market::FeedbackPageRequest& page) {
  // Doubled braces are fmt's escape for literal ones. The second page of an unanswered list
  // without a span gives
  // {"is_answered":false,"take":5000,"skip":5000,"date_from":null,"date_to":null}. The skip value
  // is what tells the pages of one list apart in the raw store.
  return fmt::format(R"({{"is_answered":{},"take":{},"skip":{},"date_from":{},"date_to":{}}})", page.is_answered,
                     page.take, page.skip, optional_seconds(page.date_from), optional_seconds(page.date_to));
}

// Collects all pages of one list into a single vector. It ends in one of four ways: a page that is
// not full, the ceiling (success with a warning), a failed request, or a wait that was cut short.
// In the last two the records gathered so far are dropped with the local vector.
template <class Record, class Data>
std::expected<std::vector<Record>, std::string> fetch_list(const ListKind<Record, Data>& kind, db::Database& database,
                                                           const std::filesystem::path& vault_root,
                                                           const market::WildberriesAdapter& client,
                                                           std::string_view token, const ListWindow& window,
                                                           std::int64_t seller_id, ReputationSyncResult& result) {
  // Newest first matters at the ceiling: what is cut off there is the oldest part of the list, as
  // the warning tells the user.
  market::FeedbackPageRequest page{.is_answered = window.is_answered,
                                   .take = page_size,
                                   .skip = 0,
                                   .order = "dateDesc",
                                   .date_from = window.date_from,
                                   .date_to = window.date_to};
  std::vector<Record> list;
  while (true) {
    auto data = kind.fetch_page(client, token, page);
    if (!data) {
      // The error is kept twice: as a value in the result for the run, and as display text for the
      // direct caller.
      result.failed_requests.push_back(data.error());
      return std::unexpected(market::display_text_with_reason(data.error()));
    }
    json::RecordList<Record>& records = (*data).*kind.records;
    // Must come before the records are moved out below, because the writer serialises them from
    // this same list. It also runs before the next request, so this page is kept even if a later
    // one fails.
    raw_put(database, vault_root, kind.endpoint, "v1", page_params_json(page), kind.write(records), seller_id, result);
    result.left_out.add(kind.unreadable, records.left_out);
    // A page is full by what it held, the records left out for not reading counted too.
    const bool full = records.element_count() >= static_cast<std::size_t>(page_size);
    list.insert(list.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
    // For example, 4990 records read and 10 left out make 5000, so the loop goes on. A page of
    // exactly 5000 cannot show that the list has ended, so another page is needed to find out.
    if (!full) return list;
    page.skip += page_size;
    if (!kind.within_ceiling(page)) {
      // The number shown is of the records that were read; those left out as unreadable are not in
      // it.
      result.warnings.push_back(fmt::format(texts::paging_ceiling, kind.endpoint, list.size()));
      return list;
    }
    // The pause falls only between two pages, never before the first or after the last. A false
    // return means the wait was stopped; no request failed then, so nothing is added to
    // failed_requests.
    if (!client.client(market::HostRole::feedbacks).wait(1s)) {
      return std::unexpected(market::display_text(market::MarketplaceError::Stopped{}));
    }
  }
}

// The batch reference: none only when the list could not be written, which the writers rule out.
template <class Record>
std::string batch_reference(std::string_view endpoint, const std::vector<Record>& records,
                            std::string (*write)(const std::vector<Record>&)) {
  return vault::compute_raw_key(endpoint, "batch", write(records));
}

// Counters are added rather than assigned, so several batches may share one result. The run is
// taken by value so that its warning strings can be moved out.
void add_queue_run(ResponseQueueStats run, ReputationSyncResult& result) {
  ResponseQueueStats& sum = result.response_engine;
  sum.reviews_seen += run.reviews_seen;
  sum.skipped_already_processed += run.skipped_already_processed;
  sum.queued_for_auto_send += run.queued_for_auto_send;
  sum.suggested += run.suggested;
  sum.complained += run.complained;
  sum.manual += run.manual;
  sum.ignored += run.ignored;
  sum.render_failures += run.render_failures;
  for (std::string& warning : run.warnings) result.warnings.push_back(std::move(warning));
}

// The rows written, or none after a warning naming the table.
std::uint64_t upserted(std::expected<std::int64_t, sqlite::Error> count, std::string_view table,
                       ReputationSyncResult& result) {
  if (count) return static_cast<std::uint64_t>(*count);
  result.warnings.push_back(fmt::format(texts::upsert_failed, table, count.error().message));
  // Zero lets the callers add the return value to their counter without a branch for failure.
  return 0;
}

}  // namespace

std::expected<std::vector<market::WBFeedback>, std::string> fetch_feedbacks(
    db::Database& database, const std::filesystem::path& vault_root, const market::WildberriesAdapter& client,
    std::string_view token, const ListWindow& window, std::int64_t seller_id, ReputationSyncResult& result) {
  return fetch_list(feedbacks_list, database, vault_root, client, token, window, seller_id, result);
}

std::expected<std::vector<market::WBQuestion>, std::string> fetch_questions(
    db::Database& database, const std::filesystem::path& vault_root, const market::WildberriesAdapter& client,
    std::string_view token, const ListWindow& window, std::int64_t seller_id, ReputationSyncResult& result) {
  return fetch_list(questions_list, database, vault_root, client, token, window, seller_id, result);
}

void raw_put(db::Database& database, const std::filesystem::path& vault_root, std::string_view endpoint,
             std::string_view api_version, std::string_view params_json, std::string_view page_json,
             std::int64_t seller_id, ReputationSyncResult& result) {
  // Two failures are nested here: the outer expected is about the connection, the inner one about
  // the raw store's own refusal.
  const auto held = database.with_connection(
      [&](sqlite::Connection& connection)
          -> std::expected<std::expected<vault::RawIndexEntry, vault::VaultError>, sqlite::Error> {
        return vault::raw_store::put(connection, vault_root, endpoint, api_version, params_json, seller_id, page_json,
                                     "application/json");
      });
  // The outer result has to be tested first, since the inner one exists only when the outer holds
  // a value. Both cases end in the same warning text, and the caller is not told.
  if (!held) {
    result.warnings.push_back(fmt::format(texts::raw_put_failed, endpoint, held.error().message));
  } else if (!*held) {
    result.warnings.push_back(fmt::format(texts::raw_put_failed, endpoint, held->error().message()));
  }
}

// The flag has the opposite sense of ListWindow::is_answered: true here belongs to a window with
// is_answered false.
void store_feedbacks_batch(db::Database& database, const std::vector<market::WBFeedback>& feedbacks,
                           std::int64_t seller_id, const std::string& synced_at, ReputationSyncResult& result,
                           bool unanswered) {
  // Taken over the full list before any record is skipped, so records that get no row still shape
  // the reference.
  const std::string reference = batch_reference(feedbacks_list.endpoint, feedbacks, feedbacks_list.write);
  std::vector<WbReviewRow> rows;
  rows.reserve(feedbacks.size());
  for (const market::WBFeedback& feedback : feedbacks) {
    // Tested before mapping, so the mapper is not called for a record lacking its key. The
    // returned value names what is missing and becomes the heading it is counted under.
    if (const auto missing = missing_key(feedback)) {
      result.left_out.add(*missing, 1);
      continue;
    }
    rows.push_back(map_feedback_to_review(feedback, synced_at, reference, seller_id));
  }
  const std::uint64_t written = upserted(upsert_wb_reviews(database, rows), "wb_reviews", result);
  (unanswered ? result.reviews_unanswered : result.reviews_answered).inserted += written;
  if (!unanswered) return;
  for (const WbReviewRow& row : rows) {
    if (auto notification = build_review_notification(row, synced_at)) {
      app::offer_run_notification(database, *notification, result);
    }
  }
  // An empty std::function tests false; calling it would throw std::bad_function_call.
  if (const UnansweredReviewsStored& queue = unanswered_reviews_stored()) {
    // The slot receives a span over the local rows, which is valid only during this call, so
    // whatever fills the slot must copy what it wants to keep.
    add_queue_run(queue(database, rows, seller_id), result);
  }
}

// Follows the same steps as the review version up to the upsert. Here the flag only chooses the
// counter, as questions lead to no notification and no queue call.
void store_questions_batch(db::Database& database, const std::vector<market::WBQuestion>& questions,
                           std::int64_t seller_id, const std::string& synced_at, ReputationSyncResult& result,
                           bool unanswered) {
  const std::string reference = batch_reference(questions_list.endpoint, questions, questions_list.write);
  std::vector<WbQuestionRow> rows;
  rows.reserve(questions.size());
  for (const market::WBQuestion& question : questions) {
    if (const auto missing = missing_key(question)) {
      result.left_out.add(*missing, 1);
      continue;
    }
    rows.push_back(map_question_row(question, synced_at, reference, seller_id));
  }
  const std::uint64_t written = upserted(upsert_wb_questions(database, rows), "wb_questions", result);
  (unanswered ? result.questions_unanswered : result.questions_answered).inserted += written;
}

}  // namespace quillon::reputation
