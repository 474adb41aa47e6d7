// Whether the layout's start-up redirect has settled: the address is where the start belongs (the
// recovery page, the first-run wizard, or where it pointed), so that a data page does not open on
// its way elsewhere. Outside a layout there is no redirect to wait for.
import { createContext, useContext, type Accessor } from "solid-js";

export const StartCheckContext = createContext<Accessor<boolean>>(() => true);

export const useStartChecked = () => useContext(StartCheckContext);
