/*
 * Creates the response tables and gives seller 1 a starting configuration. Data flows one way
 * through the seeders: seed_groups writes the groups and returns their ids by name, and
 * seed_templates and seed_rules use that map to turn the group names in the seed data into foreign
 * ids. One timestamp, taken at the start of seed_v9, is passed to all of them. The first failure
 * ends the run and is returned; the seeders open no transaction themselves, so undoing a
 * half-written seed is up to the caller.
 */
#include "vault/migrations/versions/version_9.h"

#include <fmt/format.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "vault/meta.h"
#include "vault/migrations/seeds/responses.h"
#include "vault/migrations/versions/create_and_seed.h"
#include "vault/vault_queries.h"

namespace quillon::vault {

namespace {

// Two constraints here carry the seeding: the primary key of `response_settings` and UNIQUE (name,
// seller_id) on the groups are what INSERT OR IGNORE runs into. `response_templates` and
// `response_rules` have no such key, so nothing in the schema stops the same text or rule from
// being stored twice.
constexpr std::string_view tables = R"sql(
CREATE TABLE response_rules (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    priority INTEGER NOT NULL,
    enabled INTEGER NOT NULL DEFAULT 1,
    rating_min INTEGER,
    rating_max INTEGER,
    has_text INTEGER,
    has_photo INTEGER,
    matching_size TEXT,
    order_status TEXT,
    bable_keywords_json TEXT,
    text_regex TEXT,
    nm_id_filter_json TEXT,
    subject_filter_json TEXT,
    action TEXT NOT NULL,
    template_group_id INTEGER,
    seller_id INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE INDEX idx_response_rules_priority ON response_rules(seller_id, enabled, priority);
CREATE TABLE response_template_groups (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    description TEXT,
    seller_id INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL,
    UNIQUE (name, seller_id)
);
CREATE TABLE response_templates (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    group_id INTEGER NOT NULL,
    text TEXT NOT NULL,
    enabled INTEGER NOT NULL DEFAULT 1,
    use_count INTEGER NOT NULL DEFAULT 0,
    last_used_at TEXT,
    seller_id INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL
);
CREATE INDEX idx_response_templates_group ON response_templates(group_id, enabled);
CREATE TABLE response_queue (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    review_id TEXT NOT NULL,
    rule_id INTEGER NOT NULL,
    template_id INTEGER NOT NULL,
    rendered_text TEXT NOT NULL,
    scheduled_at TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'pending',
    sent_at TEXT,
    error TEXT,
    seller_id INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL,
    UNIQUE (review_id, seller_id)
);
CREATE INDEX idx_response_queue_pending ON response_queue(seller_id, status, scheduled_at)
    WHERE status = 'pending';
CREATE INDEX idx_response_queue_review ON response_queue(review_id);
CREATE TABLE response_audit (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    review_id TEXT NOT NULL,
    rule_id INTEGER,
    template_id INTEGER,
    action TEXT NOT NULL,
    final_text TEXT,
    actor TEXT NOT NULL DEFAULT 'user',
    seller_id INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL
);
CREATE INDEX idx_response_audit_review ON response_audit(review_id);
CREATE INDEX idx_response_audit_date ON response_audit(seller_id, created_at DESC);
CREATE TABLE response_settings (
    seller_id INTEGER PRIMARY KEY,
    auto_send_enabled INTEGER NOT NULL DEFAULT 0,
    auto_send_delay_minutes INTEGER NOT NULL DEFAULT 10,
    daily_auto_send_cap INTEGER NOT NULL DEFAULT 50,
    daily_count_today INTEGER NOT NULL DEFAULT 0,
    daily_count_date TEXT,
    catch_up_mode INTEGER NOT NULL DEFAULT 0,
    catch_up_started_at TEXT,
    template_variability_random INTEGER NOT NULL DEFAULT 1,
    updated_at TEXT NOT NULL
);
)sql";

// A seller who already has a row keeps it untouched, switches and counters included. The literals
// repeat the column defaults of the table, so a changed default has to be changed in both places.
constexpr std::string_view insert_settings =
    "INSERT OR IGNORE INTO response_settings\n"
    "            (seller_id, auto_send_enabled, auto_send_delay_minutes,\n"
    "             daily_auto_send_cap, daily_count_today, daily_count_date,\n"
    "             catch_up_mode, catch_up_started_at, template_variability_random,\n"
    "             updated_at)\n"
    "         VALUES (?1, 0, 10, 50, 0, NULL, 0, NULL, 1, ?2)";

constexpr std::string_view insert_group =
    "INSERT OR IGNORE INTO response_template_groups\n"
    "                (name, description, seller_id, created_at)\n"
    "             VALUES (?1, ?2, ?3, ?4)";

// A plain INSERT: running it again adds a second copy of the template. The rule count checked in
// seed_v9 is what keeps that from happening.
constexpr std::string_view insert_template =
    "INSERT INTO response_templates\n"
    "                (group_id, text, enabled, use_count, seller_id, created_at)\n"
    "             VALUES (?1, ?2, 1, 0, ?3, ?4)";

// Parameters are numbered in the order seed_rules passes them, thirteen in all, with ?13 used for
// both time columns. The keyword, article and subject filters are written as NULL, and every
// seeded rule starts enabled.
constexpr std::string_view insert_rule =
    "INSERT INTO response_rules\n"
    "                (name, priority, enabled,\n"
    "                 rating_min, rating_max, has_text, has_photo,\n"
    "                 matching_size, order_status, bable_keywords_json,\n"
    "                 text_regex, nm_id_filter_json, subject_filter_json,\n"
    "                 action, template_group_id, seller_id, created_at, updated_at)\n"
    "             VALUES\n"
    "                (?1, ?2, 1,\n"
    "                 ?3, ?4, ?5, ?6,\n"
    "                 ?7, ?8, NULL,\n"
    "                 ?9, NULL, NULL,\n"
    "                 ?10, ?11, ?12, ?13, ?13)";

// The same id as the tables' `seller_id` DEFAULT 1.
constexpr int seller = 1;

using GroupIds = std::map<std::string, std::int64_t, std::less<>>;

// For seed data that contradicts itself, such as a template naming a group that is not seeded;
// errors from SQL statements are passed on as they come. The 9 is this schema version.
VaultError seed_failure(std::string detail) { return {VaultError::MigrationStepFailed{9, std::move(detail)}}; }

// An existing group of the same name keeps its id and description.
std::expected<GroupIds, VaultError> seed_groups(sqlite::Connection& connection, std::string_view now) {
  GroupIds ids;
  for (const seeds::TemplateGroupSeed& group : seeds::template_group_seeds()) {
    if (auto inserted = execute_statement(connection, insert_group, {group.name, group.description, seller, now});
        !inserted) {
      return std::unexpected(std::move(inserted.error()));
    }
    // The id is read back by name because an ignored insert creates no row, which would leave the
    // connection's last insert id pointing at something else. The query gives the right id in both
    // cases.
    auto id = query_single_row(connection, queries::template_group_id, {group.name, seller}, integer_reader);
    if (!id) return std::unexpected(std::move(id.error()));
    ids.emplace(group.name, *id);
  }
  return ids;
}

std::expected<void, VaultError> seed_templates(sqlite::Connection& connection, const GroupIds& ids,
                                               std::string_view now) {
  for (const seeds::TemplateSeed& seed : seeds::template_seeds()) {
    const auto group = ids.find(seed.group);
    // Fails the seeding instead of skipping the template, so a misspelt group name in the seed
    // data shows up at once.
    if (group == ids.end()) {
      return std::unexpected(seed_failure(fmt::format("seed: unknown template group {}", seed.group)));
    }
    if (auto inserted = execute_statement(connection, insert_template, {group->second, seed.text, seller, now});
        !inserted) {
      return std::unexpected(std::move(inserted.error()));
    }
  }
  return {};
}

std::expected<void, VaultError> seed_rules(sqlite::Connection& connection, const GroupIds& ids,
                                           std::string_view now) {
  // Priorities follow the order of the seed list: the first rule gets 1, the second 2, and so on.
  // Inserting a seed in the middle therefore shifts the priority of those after it.
  int priority = 0;
  for (const seeds::RuleSeed& rule : seeds::rule_seeds()) {
    ++priority;
    // Stays empty for a rule that names no template group, which the nullable `template_group_id`
    // column allows. A group that is named but unknown is an error, as with templates.
    std::optional<std::int64_t> group_id;
    if (rule.template_group) {
      const auto group = ids.find(*rule.template_group);
      if (group == ids.end()) {
        return std::unexpected(
            seed_failure(fmt::format("seed rule '{}': unknown group {}", rule.name, *rule.template_group)));
      }
      group_id = group->second;
    }
    if (auto inserted = execute_statement(
            connection, insert_rule,
            {rule.name, priority, rule.rating_min, rule.rating_max, rule.has_text, rule.has_photo, rule.matching_size,
             rule.order_status, rule.text_regex, rule.action, group_id, seller, now});
        !inserted) {
      return std::unexpected(std::move(inserted.error()));
    }
  }
  return {};
}

}  // namespace

// The settings row comes before the rule check, so a seller who has rules but no settings still
// receives one.
std::expected<void, VaultError> seed_v9(sqlite::Connection& connection) {
  const std::string now = meta_time_now();
  if (auto settings = execute_statement(connection, insert_settings, {seller, now}); !settings) {
    return std::unexpected(std::move(settings.error()));
  }
  auto rules = query_single_row(connection, queries::seller_rule_count, {seller}, integer_reader);
  if (!rules) return std::unexpected(std::move(rules.error()));
  // One rule is enough to skip groups, templates and rules together. This keeps a configuration
  // the user has already changed from being mixed with the defaults, and keeps the templates from
  // being doubled.
  if (*rules >= 1) return {};
  // Groups go first because the other two need their ids. Rules go last, so the count tested above
  // becomes non-zero only once the groups and templates are in.
  auto ids = seed_groups(connection, now);
  if (!ids) return std::unexpected(std::move(ids.error()));
  if (auto seeded = seed_templates(connection, *ids, now); !seeded) return seeded;
  return seed_rules(connection, *ids, now);
}

// The seeder is handed over as a function and is also public, which is why it has to cope with
// tables that already hold rows.
std::expected<void, VaultError> migrate_v9(sqlite::Connection& connection) {
  return create_and_seed(connection, tables, seed_v9);
}

}  // namespace quillon::vault
