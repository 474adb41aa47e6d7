// The load check of the script benchmarks: `make test` runs each one with QUILLON_BENCH_LOAD_ONLY=1
// (bench/CMakeLists.txt), and a script stops here as soon as its modules have loaded, having timed
// nothing, so that a module that moves fails the check instead of leaving the benchmark behind.
// A script calls it once, after its last import.

export function stopIfOnlyLoading() {
  if (process.env.QUILLON_BENCH_LOAD_ONLY === "1") process.exit(0);
}
