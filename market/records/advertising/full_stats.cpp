/*
 * Reads, stores and reads back the full advertising statistics, a tree of campaigns, days, app
 * types and products. The tables of these four levels come from one helper that adds the shared
 * figures to the level's own keys, so a new figure is entered once for all of them. Answers are
 * read into a RecordList, which can drop a bad campaign, while stored text is read into a plain
 * vector, where one bad campaign fails the whole read.
 */
#include "market/records/advertising/full_stats.h"

#include <algorithm>

#include "core/json/json.h"
#include "core/json/record.h"
#include "market/records/date_time_text.h"
#include "market/records/record_text.h"

namespace quillon::market {
namespace {

using namespace json::fields;

// Every level lists its keys in ascending byte order, its own keys standing among the shared
// figures; merging by key puts both where they belong.
template <class Stat>
std::vector<json::Field> with_figures(std::vector<json::Field> own) {
  // Stat has to be named: the type of &NmStat::atbs is a pointer to a member of AdFigures, which
  // does not tell which record the field belongs to.
  std::vector<json::Field> fields{
      field<&AdFigures::atbs, Stat>("atbs"),
      field<&AdFigures::canceled, Stat>("canceled"),
      field<&AdFigures::clicks, Stat>("clicks"),
      field<&AdFigures::cpc, Stat>("cpc"),
      field<&AdFigures::cr, Stat>("cr"),
      field<&AdFigures::ctr, Stat>("ctr"),
      field<&AdFigures::orders, Stat>("orders"),
      field<&AdFigures::shks, Stat>("shks"),
      field<&AdFigures::sum, Stat>("sum"),
      field<&AdFigures::sum_price, Stat>("sum_price"),
      field<&AdFigures::views, Stat>("views"),
  };
  fields.insert(fields.end(), own.begin(), own.end());
  // The keys must be distinct, since std::sort keeps no order between equal ones. For NmStat,
  // `name` and `nmId` land between `ctr` and `orders`, which makes thirteen keys in all.
  std::sort(fields.begin(), fields.end(),
            [](const json::Field& a, const json::Field& b) { return a.key < b.key; });
  return fields;
}

}  // namespace

const json::RecordTable& NmStat::json_table() {
  static const json::RecordTable table{"NmStat", with_figures<NmStat>({
      field<&NmStat::name>("name"),
      field<&NmStat::nmId>("nmId"),
  })};
  return table;
}

const json::RecordTable& AppStat::json_table() {
  static const json::RecordTable table{"AppStat", with_figures<AppStat>({
      field<&AppStat::appType>("appType"),
      field<&AppStat::nms>("nms", defaulted),
  })};
  return table;
}

// `date` is held as text but goes through a date-time codec, unlike the plain text `date` of
// BoosterStat.
const json::RecordTable& DayStat::json_table() {
  static const json::RecordTable table{"DayStat", with_figures<DayStat>({
      field<&DayStat::apps>("apps", defaulted),
      field<&DayStat::date>("date", date_time_text_codec),
  })};
  return table;
}

// BoosterStat carries none of the shared figures, so nothing sorts its keys; they are written here
// in ascending order by hand and a new one must be put in its place.
const json::RecordTable& BoosterStat::json_table() {
  static const json::RecordTable table{"BoosterStat", {
      field<&BoosterStat::avg_position>("avg_position"),
      field<&BoosterStat::date>("date"),
      field<&BoosterStat::nm>("nm"),
  }};
  return table;
}

// `advertId` sorts before `atbs`, `boosterStats` follows it, and `days` stands between `ctr` and
// `orders`.
const json::RecordTable& CampaignStat::json_table() {
  static const json::RecordTable table{"CampaignStat", with_figures<CampaignStat>({
      field<&CampaignStat::advertId>("advertId"),
      field<&CampaignStat::boosterStats>("boosterStats", defaulted),
      field<&CampaignStat::days>("days", defaulted),
  })};
  return table;
}

std::expected<json::RecordList<CampaignStat>, json::ReadError> read_campaign_stats(std::string_view body) {
  return json::read<json::RecordList<CampaignStat>>(body, json::Use::answer_text);
}

std::expected<std::vector<CampaignStat>, json::ReadError> read_stored_campaign_stats(std::string_view stored) {
  return json::read<std::vector<CampaignStat>>(stored, json::Use::stored_data);
}

std::string write_campaign_stats(const std::vector<CampaignStat>& campaigns) {
  return write_record_text(campaigns);
}

// Writes into a document the caller has already begun, whereas write_campaign_stats returns a
// complete text.
void write_nm_stat(json::Writer& writer, const NmStat& stat) { json::write_value(writer, stat); }

}  // namespace quillon::market
