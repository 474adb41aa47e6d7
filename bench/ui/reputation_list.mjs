// The reputation list's client-side work over 5,000 loaded reviews: the answer rule chosen for
// every review, against a bare loop over the same rows. ("Только с фото" is a condition of the
// native list since it pages.)
// Run: node bench/ui/reputation_list.mjs
import { time as timeRounds, uiModules } from "./support.mjs";

const reputation = await uiModules(`export { chooseRule } from "./src/shared/responses/ruleMatch";`);

const PHOTOS = ['[{"fullSize":"https://x/f.jpg","miniSize":"https://x/m.jpg"}]', "[]", "", null];
const reviews = Array.from({ length: 5_000 }, (_, index) => ({
  id: `R${index}`,
  rating: (index % 5) + 1,
  text: index % 7 === 0 ? "КУПИ У НАС дешевле" : "Отличное платье, размер подошёл",
  photo_links_json: PHOTOS[index % 4],
  bables_json: '["Маломерит по размеру"]',
  nm_id: index % 300,
}));
const rules = [
  { id: 1, priority: 1, enabled: true, action: "complain", text_regex: "(?i)купи у нас" },
  { id: 2, priority: 5, enabled: true, action: "suggest", rating_max: 3, bable_keywords_json: '["размер"]' },
  { id: 3, priority: 10, enabled: true, action: "auto_send", rating_min: 4 },
];

const time = (label, run, rounds = 100) => timeRounds(label, run, { rounds, width: 30, digits: 3 });

const baseline = time("baseline: bare filter loop", () => reviews.filter((review) => review.photo_links_json !== null));
const choose = time("chooseRule for every review", () => reviews.map((review) => reputation.chooseRule(rules, review)));
console.log(`rule choice / baseline: ${(choose / baseline).toFixed(2)}x; rule choice for 5,000: ${choose.toFixed(3)} ms`);
