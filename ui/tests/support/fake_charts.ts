// The chart library as the pages see it, drawing nothing; `drawnCharts.options` keeps what each
// chart was given. Tests mock ui/src/shared/charts/charts with `loadCharts` answering this.
export const drawnCharts = { options: [] as unknown[] };
export const fakeChartLibrary = {
  init: () => ({
    setOption: (option: unknown) => drawnCharts.options.push(option),
    resize: () => {},
    dispose: () => {},
  }),
};
