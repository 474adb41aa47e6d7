import { startApplication } from "./start";
// The global sheet comes after every component style module, so the tokens close the stylesheet.
import "./styles/tokens.css";
import "./styles/global.css";

startApplication();
