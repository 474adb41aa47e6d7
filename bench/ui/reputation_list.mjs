// The reputation list's client-side work over 5,000 loaded reviews: the "photo only" narrowing and
// the answer rule chosen for every review, against a bare loop over the same rows.
// Run: node bench/ui/reputation_list.mjs
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import path from "node:path";

const here = path.dirname(fileURLToPath(import.meta.url));
const ui = path.resolve(here, "../../ui");
const { build } = createRequire(path.join(ui, "package.json"))("esbuild");

const bundle = await build({
  stdin: {
    contents: `export { narrowToPhotos } from "./src/pages/monitoring/reputation/loads"; export * from "./src/pages/monitoring/reputation/answer/ruleMatch";`,
    resolveDir: ui,
    loader: "ts",
  },
  bundle: true,
  format: "esm",
  platform: "node",
  write: false,
});
const reputation = await import(`data:text/javascript;base64,${Buffer.from(bundle.outputFiles[0].text).toString("base64")}`);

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

function time(label, run, rounds = 100) {
  run();
  const start = process.hrtime.bigint();
  for (let round = 0; round < rounds; round++) run();
  const perRound = Number(process.hrtime.bigint() - start) / rounds / 1e6;
  console.log(`${label.padEnd(30)} ${perRound.toFixed(3)} ms`);
  return perRound;
}

const baseline = time("baseline: bare filter loop", () => reviews.filter((review) => review.photo_links_json !== null));
const narrow = time("narrowToPhotos", () => reputation.narrowToPhotos(reviews, true));
const choose = time("chooseRule for every review", () => reviews.map((review) => reputation.chooseRule(rules, review)));
console.log(`narrowing / baseline: ${(narrow / baseline).toFixed(2)}x; rule choice for 5,000: ${choose.toFixed(3)} ms`);
