// Two-step buttons of the vault's destructive actions: the first click arms, the second runs. One
// section holds one armed action at a time, so arming another disarms the first; "Отмена" or an
// edited input disarms too.
import { createSignal, Show } from "solid-js";
import styles from "./SettingsPage.module.css";

export function createTwoStep<Key extends string>() {
  const [armed, setArmed] = createSignal<Key | null>(null);
  return {
    armed,
    isArmed: (key: Key) => armed() === key,
    disarm: () => setArmed(null),
    /** True when this click is the confirming second one; the action then runs. */
    press: (key: Key): boolean => {
      if (armed() === key) {
        setArmed(null);
        return true;
      }
      setArmed(() => key);
      return false;
    },
  };
}

export type TwoStep<Key extends string> = ReturnType<typeof createTwoStep<Key>>;

/**
 * The button of one action with "Отмена" beside it while armed. `allowed` may refuse a click
 * before anything arms (it shows its own error); `running` shows `runningLabel` and hides "Отмена".
 */
export function TwoStepButton<Key extends string>(props: {
  steps: TwoStep<Key>;
  action: Key;
  label: string;
  armedLabel: string;
  runningLabel?: string;
  running?: boolean;
  disabled?: boolean;
  title?: string;
  idleClass?: string;
  allowed?: () => boolean;
  onArm?: () => void;
  onRun: () => void;
}) {
  const armed = () => props.steps.isArmed(props.action);
  const click = () => {
    if (props.allowed && !props.allowed()) return;
    if (props.steps.press(props.action)) props.onRun();
    else props.onArm?.();
  };
  return (
    <>
      <button
        type="button"
        class={armed() ? styles.btnDangerConfirm : (props.idleClass ?? styles.btnDangerAction)}
        title={props.title}
        disabled={props.disabled || props.running}
        onClick={click}
      >
        {props.running && props.runningLabel ? props.runningLabel : armed() ? props.armedLabel : props.label}
      </button>
      <Show when={armed() && !props.running}>
        <button type="button" class={styles.btnSecondary} disabled={props.disabled} onClick={() => props.steps.disarm()}>
          Отмена
        </button>
      </Show>
    </>
  );
}
