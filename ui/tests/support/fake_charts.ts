// The chart library as the pages see it, drawing nothing; `drawnCharts.options` keeps what each
// chart was given and `drawnCharts.clicks` each chart's click handler. Tests mock
// ui/src/shared/charts/charts with `loadCharts` answering this.
export const drawnCharts = { options: [] as unknown[], clicks: [] as ((params: unknown) => void)[] };
export const fakeChartLibrary = {
  init: () => ({
    setOption: (option: unknown) => drawnCharts.options.push(option),
    resize: () => {},
    dispose: () => {},
    on: (_event: string, handler: (params: unknown) => void) => drawnCharts.clicks.push(handler),
  }),
};
