// Ticks as the chart library places them on a money axis, from a scale of kopecks to one of
// millions: every money axis labels each tick of each set apart.
export const MONEY_AXIS_TICKS: [scale: string, ticks: number[]][] = [
  ["0…1 by 0.2", [0, 0.2, 0.4, 0.6000000000000001, 0.8, 1]],
  ["0…5", [0, 1, 2, 3, 4, 5]],
  ["1,000…2,000 by 250", [1000, 1250, 1500, 1750, 2000]],
  ["to 1,234,567", [0, 1_234_567, 1_234_567 * 2]],
  ["1,000,000…2,000,000 by 250,000", [1_000_000, 1_250_000, 1_500_000, 1_750_000, 2_000_000]],
  ["−1,500…1,500 by 500", [-1500, -1000, -500, 0, 500, 1000, 1500]],
];

/** How many different labels `label` gives `ticks`. */
export const distinctLabels = (ticks: number[], label: (value: number) => string): number =>
  new Set(ticks.map(label)).size;
