// Every native command with its class, as tests/fixtures/commands.txt lists them: a synchronous
// one answers in the response, an asynchronous one later on the event stream.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";

export type CommandClass = "sync" | "async";

export function commandClasses(): Map<string, CommandClass> {
  const text = readFileSync(resolve(__dirname, "../../../tests/fixtures/commands.txt"), "utf8");
  const classes = new Map<string, CommandClass>();
  for (const line of text.split("\n")) {
    const [name, kind] = line.trim().split(" ");
    if (name && !name.startsWith("#")) classes.set(name, kind as CommandClass);
  }
  return classes;
}
