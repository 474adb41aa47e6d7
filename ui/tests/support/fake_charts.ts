// The chart library as the pages see it, drawing nothing; `drawnCharts.options` keeps what each
// chart was given. Tests mock ui/src/shared/charts/charts with `loadCharts` answering this.
export const drawnCharts = {
  options: [] as unknown[],
  /** The click handler of each chart, by its element: tests click data items through it. */
  clicks: new Map<HTMLElement, (params: unknown) => void>(),
};
export const fakeChartLibrary = {
  init: (element: HTMLElement) => ({
    setOption: (option: unknown) => drawnCharts.options.push(option),
    resize: () => {},
    dispose: () => {},
    on: (event: string, handler: (params: unknown) => void) => {
      if (event === "click") drawnCharts.clicks.set(element, handler);
    },
    group: "",
  }),
  connect: () => {},
};
