// The days the optional passes still owe and the days whose compliance was had, read from the runs'
// records in their order, and the gaps they make: each owed day a gap of its own.

#include "app/sync/pass_days.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sync/gaps.h"
#include "core/json/json.h"

namespace quillon::app {
namespace {

// Checks two steps that feed each other: owed_pass_days turns the runs' records into sets of days,
// and compute_sync_gaps turns such sets, with the covered ranges and today's date, into the ranges
// to fetch. The tests of the first step compare days as text through the helper below, which lists
// them in ascending order because it walks a std::set. The tests of the second build the sets by
// hand and compare the whole JSON text, so key order and omitted keys count too. The steps are
// tested apart, and no test passes one's result to the other.
std::vector<std::string> day_texts(const std::set<time::CalendarDay>& days) {
  std::vector<std::string> texts;
  for (const time::CalendarDay day : days) texts.push_back(time::format_day(day));
  return texts;
}

// The two passes are settled by different rules. For compliance the last record of a day decides,
// so a run on 2024-05-13 leaves 2024-05-14 owed. For reputation the position in the list decides,
// not the date: a run that had it on the 13th also clears the 14th owed by an earlier record,
// while a record after it owes anew.
TEST(OwedPassDays, ARunOwesTheDayUntilALaterRunHadIt) {
  struct Case {
    std::string name;
    // Oldest run first. Each entry is the run's day and its passes as JSON text; swapping two
    // entries changes the expected result, as "owed, then had" against "had, then owed" shows.
    std::vector<sync::LoggedPasses> runs;
    std::vector<std::string> compliance;
    std::vector<std::string> reputation;
  };
  const std::string owes_compliance = R"({"owed":["compliance"]})";
  const std::string had_compliance = R"({"had":["compliance"]})";
  const std::string owes_reputation = R"({"owed":["reputation"]})";
  const std::string had_reputation = R"({"had":["reputation"]})";
  // One run may owe one pass and have the other, and the two are read independently. In the last
  // case month 13 and the text "owed", which is no JSON, are skipped without an error, and the
  // sound record after them still counts.
  const std::vector<Case> cases{
      {"owed, then had that day", {{"2024-05-14", owes_compliance}, {"2024-05-14", had_compliance}}, {}, {}},
      {"compliance had on another day", {{"2024-05-14", owes_compliance}, {"2024-05-13", had_compliance}},
       {"2024-05-14"}, {}},
      {"had, then owed again", {{"2024-05-14", had_compliance}, {"2024-05-14", owes_compliance}}, {"2024-05-14"}, {}},
      {"reputation had on any day settles every day before",
       {{"2024-05-12", owes_reputation}, {"2024-05-14", owes_reputation}, {"2024-05-13", had_reputation}},
       {},
       {}},
      {"reputation owed after it had", {{"2024-05-13", had_reputation}, {"2024-05-14", owes_reputation}}, {},
       {"2024-05-14"}},
      {"one run, both passes", {{"2024-05-14", R"({"owed":["compliance"],"had":["reputation"]})"}}, {"2024-05-14"}, {}},
      {"rows that do not read",
       {{"2024-13-01", owes_compliance}, {"2024-05-13", "owed"}, {"2024-05-14", owes_compliance}},
       {"2024-05-14"},
       {}},
  };
  for (const Case& c : cases) {
    const sync::OwedPassDays owed = owed_pass_days(c.runs);
    EXPECT_EQ(day_texts(owed.compliance), c.compliance) << c.name;
    EXPECT_EQ(day_texts(owed.reputation), c.reputation) << c.name;
  }
}

// Fetched and owed compliance days exclude each other: a later record moves a day from one set to
// the other. Both sets are therefore checked for every case, so that a day left behind in its
// former set fails the test.
TEST(OwedPassDays, TheFetchedDaysAreThoseARunHadAndNoLaterRunOwes) {
  struct Case {
    std::string name;
    std::vector<sync::LoggedPasses> runs;
    std::vector<std::string> fetched;
    std::vector<std::string> owed;
  };
  const std::string owes_compliance = R"({"owed":["compliance"]})";
  const std::string had_compliance = R"({"had":["compliance"]})";
  // The run's own day is the first day of the period and "through" its last, both included: with
  // 2024-05-10 this gives the 10th, 11th and 12th.
  const std::string refreshed_to_12 = R"({"had":["compliance"],"through":"2024-05-12"})";
  // The order decides within a refreshed period as well. A debt for the 11th recorded before the
  // refresh disappears, while one recorded after it takes only the 11th out and leaves the 10th
  // and 12th fetched. An unusable "through", earlier than the first day or unreadable, does not
  // discard the record: its first day still counts.
  const std::vector<Case> cases{
      {"nothing noted", {}, {}, {}},
      {"one day had", {{"2024-05-14", had_compliance}}, {"2024-05-14"}, {}},
      {"owed, then had", {{"2024-05-14", owes_compliance}, {"2024-05-14", had_compliance}}, {"2024-05-14"}, {}},
      {"had, then owed again", {{"2024-05-14", had_compliance}, {"2024-05-14", owes_compliance}}, {}, {"2024-05-14"}},
      {"only reputation had", {{"2024-05-14", R"({"had":["reputation"]})"}}, {}, {}},
      {"a refresh of a period has each of its days", {{"2024-05-10", refreshed_to_12}},
       {"2024-05-10", "2024-05-11", "2024-05-12"}, {}},
      {"a refresh settles a day owed within it", {{"2024-05-11", owes_compliance}, {"2024-05-10", refreshed_to_12}},
       {"2024-05-10", "2024-05-11", "2024-05-12"}, {}},
      {"a day owed after the refresh", {{"2024-05-10", refreshed_to_12}, {"2024-05-11", owes_compliance}},
       {"2024-05-10", "2024-05-12"}, {"2024-05-11"}},
      {"a last day before the first stands for the first alone",
       {{"2024-05-10", R"({"had":["compliance"],"through":"2024-05-01"})"}}, {"2024-05-10"}, {}},
      {"a last day that does not read stands for the first alone",
       {{"2024-05-10", R"({"had":["compliance"],"through":"12.05.2024"})"}}, {"2024-05-10"}, {}},
  };
  for (const Case& c : cases) {
    const sync::OwedPassDays owed = owed_pass_days(c.runs);
    EXPECT_EQ(day_texts(owed.compliance_fetched), c.fetched) << c.name;
    EXPECT_EQ(day_texts(owed.compliance), c.owed) << c.name;
  }
}

// Fetched days are only reported, under compliance_fetched_days, and affect neither missing_days
// nor ranges. With no day owed, the compliance_owed_days key is absent rather than an empty list.
TEST(SyncGapsOf, NamesTheFetchedDaysAndMakesNoGapOfThem) {
  const sync::OwedPassDays owed{.compliance_fetched = {time::parse_day("2024-03-04").value(),
                                                       time::parse_day("2024-03-05").value()}};
  EXPECT_EQ(json::write(sync::compute_sync_gaps({{"2024-03-01", "2024-03-09"}}, time::parse_day("2024-03-10").value(),
                                                owed))
                .value(),
            R"({"cold_start":false,"yesterday":"2024-03-09","coverage_from":"2024-03-01","coverage_to":"2024-03-09",)"
            R"("missing_days":0,"ranges":[],"total_days_to_fetch":0,)"
            R"("compliance_fetched_days":["2024-03-04","2024-03-05"]})");
}

// Today is 2024-03-10 throughout, so 2024-03-09 is the last day that can be fetched. A day owed
// today is still listed in compliance_owed_days but makes no range. Owed reputation days have no
// key of their own and show only through the ranges.
TEST(SyncGapsOf, ADayAPassOwesIsAGapOfItsOwn) {
  struct Case {
    std::string name;
    std::vector<DayRange> covered;
    std::vector<std::string> compliance;
    std::vector<std::string> reputation;
    std::string json;
  };
  // An owed day splits the missing stretch around it without being counted twice: with 1 to 3
  // March covered and the 5th owed, the 4th, the 5th and 6 to 9 March are three ranges of 6 days
  // in total. A due debt also ends the cold start, even with nothing covered. For reputation, a
  // day already fetched alone for compliance serves (the 6th), then a missing day is preferred to
  // covered ones (the 9th over the 2nd and 5th), and with covered days only the earliest is taken
  // (the 5th, not the 7th).
  const std::vector<Case> cases{
      {"covered, but owed", {{"2024-03-01", "2024-03-09"}}, {"2024-03-05"}, {},
       R"({"cold_start":false,"yesterday":"2024-03-09","coverage_from":"2024-03-01","coverage_to":"2024-03-09",)"
       R"("missing_days":1,"ranges":[["2024-03-05","2024-03-05"]],"total_days_to_fetch":1,)"
       R"("compliance_owed_days":["2024-03-05"]})"},
      {"owed among missing days", {{"2024-03-01", "2024-03-03"}}, {"2024-03-05"}, {},
       R"({"cold_start":false,"yesterday":"2024-03-09","coverage_from":"2024-03-01","coverage_to":"2024-03-03",)"
       R"("missing_days":6,"ranges":[["2024-03-04","2024-03-04"],["2024-03-05","2024-03-05"],)"
       R"(["2024-03-06","2024-03-09"]],"total_days_to_fetch":6,)"
       R"("compliance_owed_days":["2024-03-05"]})"},
      {"owed before the first covered day", {{"2024-03-01", "2024-03-09"}}, {"2024-02-20", "2024-02-21"}, {},
       R"({"cold_start":false,"yesterday":"2024-03-09","coverage_from":"2024-03-01","coverage_to":"2024-03-09",)"
       R"("missing_days":2,"ranges":[["2024-02-20","2024-02-20"],["2024-02-21","2024-02-21"]],)"
       R"("total_days_to_fetch":2,)"
       R"("compliance_owed_days":["2024-02-20","2024-02-21"]})"},
      {"owed today is not yet due", {{"2024-03-01", "2024-03-09"}}, {"2024-03-10"}, {"2024-03-10"},
       R"({"cold_start":false,"yesterday":"2024-03-09","coverage_from":"2024-03-01","coverage_to":"2024-03-09",)"
       R"("missing_days":0,"ranges":[],"total_days_to_fetch":0,)"
       R"("compliance_owed_days":["2024-03-10"]})"},
      {"nothing covered yet, a day owed", {}, {"2024-03-05"}, {},
       R"({"cold_start":false,"yesterday":"2024-03-09","coverage_from":null,"coverage_to":null,"missing_days":1,)"
       R"("ranges":[["2024-03-05","2024-03-05"]],"total_days_to_fetch":1,)"
       R"("compliance_owed_days":["2024-03-05"]})"},
      {"nothing covered and nothing due", {}, {"2024-03-10"}, {},
       R"({"cold_start":true,"yesterday":"2024-03-09","coverage_from":null,"coverage_to":null,"missing_days":0,)"
       R"("ranges":[],"total_days_to_fetch":0,)"
       R"("compliance_owed_days":["2024-03-10"]})"},
      // One run of the reputation pass settles every day it owes: one of them is fetched alone, the
      // others with their neighbours.
      {"reputation owed on three missing days", {{"2024-03-01", "2024-03-03"}}, {},
       {"2024-03-04", "2024-03-05", "2024-03-06"},
       R"({"cold_start":false,"yesterday":"2024-03-09","coverage_from":"2024-03-01","coverage_to":"2024-03-03",)"
       R"("missing_days":6,"ranges":[["2024-03-04","2024-03-04"],["2024-03-05","2024-03-09"]],)"
       R"("total_days_to_fetch":6})"},
      {"reputation alone on a day the compliance pass owes too", {{"2024-03-01", "2024-03-03"}}, {"2024-03-06"},
       {"2024-03-04", "2024-03-06"},
       R"({"cold_start":false,"yesterday":"2024-03-09","coverage_from":"2024-03-01","coverage_to":"2024-03-03",)"
       R"("missing_days":6,"ranges":[["2024-03-04","2024-03-05"],["2024-03-06","2024-03-06"],)"
       R"(["2024-03-07","2024-03-09"]],"total_days_to_fetch":6,)"
       R"("compliance_owed_days":["2024-03-06"]})"},
      {"reputation owed on covered days and a missing one", {{"2024-03-01", "2024-03-08"}}, {},
       {"2024-03-02", "2024-03-05", "2024-03-09"},
       R"({"cold_start":false,"yesterday":"2024-03-09","coverage_from":"2024-03-01","coverage_to":"2024-03-08",)"
       R"("missing_days":1,"ranges":[["2024-03-09","2024-03-09"]],"total_days_to_fetch":1})"},
      {"reputation owed on covered days only", {{"2024-03-01", "2024-03-09"}}, {}, {"2024-03-05", "2024-03-07"},
       R"({"cold_start":false,"yesterday":"2024-03-09","coverage_from":"2024-03-01","coverage_to":"2024-03-09",)"
       R"("missing_days":1,"ranges":[["2024-03-05","2024-03-05"]],"total_days_to_fetch":1})"},
  };
  const auto days = [](const std::vector<std::string>& texts) {
    std::set<time::CalendarDay> parsed;
    for (const std::string& day : texts) parsed.insert(time::parse_day(day).value());
    return parsed;
  };
  for (const Case& c : cases) {
    // The fetched days stay empty here, which is why no expected text has the
    // compliance_fetched_days key.
    const sync::OwedPassDays owed{.compliance = days(c.compliance), .reputation = days(c.reputation)};
    EXPECT_EQ(json::write(sync::compute_sync_gaps(c.covered, time::parse_day("2024-03-10").value(), owed)).value(),
              c.json)
        << c.name;
  }
}

}  // namespace
}  // namespace quillon::app
