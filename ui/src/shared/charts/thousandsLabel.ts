// The label of a money axis's tick: the Russian number with the decimals that tell the ticks apart,
// in thousands ("K") from 1,000 on, so that ticks 0…1 read 0, 0,2 … 1 and 1,500 reads 1,5K.

// Up to three decimals drop what the floating point adds to a tick (0.30000000000000004) and keep
// what the tick has (0,25; 1,25K).
const AXIS_NUMBER = new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 3, useGrouping: false });

/** "0,2", "1,35", "999"; from |v| ≥ 1000 in thousands: "1K", "12,5K". */
export const thousandsLabel = (value: number): string =>
  Math.abs(value) >= 1000 ? `${AXIS_NUMBER.format(value / 1000)}K` : AXIS_NUMBER.format(value);

/** As `thousandsLabel`, and from |v| ≥ 1,000,000 in millions: "1,25M", "2M". */
export const millionsLabel = (value: number): string =>
  Math.abs(value) >= 1_000_000 ? `${AXIS_NUMBER.format(value / 1_000_000)}M` : thousandsLabel(value);
