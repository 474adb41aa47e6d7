// The frame every page sits in: the sidebar with the navigation, its counters and the outside
// links, and the top bar with the balance and the theme toggle. On "/first-time" and "/recovery"
// it draws the page alone. Whatever the path, it runs the start-up redirect, the status poller
// and the background duties while it lives.
import { createEffect, createSignal, For, on, onCleanup, onMount, Show, type JSX, type ParentProps } from "solid-js";
import { A, useLocation, useNavigate } from "@solidjs/router";
import { first_time_is_needed, recovery_get_state } from "../api/commands";
import { openUrl } from "../api/opener";
import { formatMoney } from "../shared/format";
import { startStatusPoller, SyncStore } from "../stores/sync";
import { createBalance, fetchedAtTitle } from "./balance";
import { useLayoutDuties } from "./duties";
import { StartCheckContext } from "./start_check";
import {
  BarChartIcon,
  BellIcon,
  ClipboardCheckIcon,
  CoinIcon,
  GearIcon,
  HouseIcon,
  LorryIcon,
  MessengerIcon,
  MoonIcon,
  RefreshIcon,
  SunIcon,
  TargetIcon,
} from "./icons";
import { COMMUNITY_URL, NEWS_URL, PRODUCT_NAME, SUPPORT_URL, VERSION_LABEL } from "../shared/links";
import { currentColorScheme, toggleColorScheme } from "./theme";
import styles from "./AppLayout.module.css";

const BARE_PATHS = ["/first-time", "/recovery"];

type Counter = "reminders" | "unread";

interface NavEntry {
  label: string;
  path: string;
  icon: () => JSX.Element;
  counter?: Counter;
}

export const NAV_ENTRIES: NavEntry[] = [
  { label: "Синхронизация", path: "/", icon: HouseIcon },
  { label: "Дашборды", path: "/dashboard", icon: BarChartIcon },
  { label: "Мониторинг", path: "/monitoring", icon: TargetIcon },
  { label: "Логистика", path: "/logistics", icon: LorryIcon },
  { label: "Действия", path: "/actions", icon: ClipboardCheckIcon, counter: "reminders" },
  { label: "Финансы (ДДС)", path: "/finances", icon: CoinIcon },
  { label: "Алерты", path: "/alerts", icon: BellIcon, counter: "unread" },
  { label: "Настройки", path: "/settings", icon: GearIcon },
];

const COUNTER_LABELS: Record<Counter, string> = {
  reminders: " активных напоминаний",
  unread: " непрочитанных алертов",
};

/** "Мониторинг" stays marked on its tabs and sub-pages; every other entry on its own path only. */
export function isActiveEntry(entryPath: string, currentPath: string): boolean {
  return entryPath === "/monitoring" ? currentPath.startsWith("/monitoring") : currentPath === entryPath;
}

/**
 * Sends the user to the recovery page or the first-run wizard when the native side asks for it;
 * answers the path the start belongs at.
 */
async function redirectAtStart(currentPath: () => string, navigate: (path: string) => void): Promise<string> {
  let target = currentPath();
  try {
    if ((await recovery_get_state()) !== null) target = "/recovery";
    else if ((await first_time_is_needed()) === true) target = "/first-time";
  } catch {
    // The user stays where the address points.
  }
  if (target !== currentPath()) navigate(target);
  return target;
}

function Sidebar(props: { counts: Record<Counter, () => number>; path: () => string }) {
  const outsideLinks = [
    { label: "Поддержка", url: SUPPORT_URL, icon: MessengerIcon, invite: false },
    { label: "Новости", url: NEWS_URL, icon: BellIcon, invite: false },
    { label: "Сообщество", url: COMMUNITY_URL, icon: MessengerIcon, invite: true },
  ];
  return (
    <aside class={styles.sidebar}>
      <div class={styles.logo}>
        <span class={styles.logoBadge}>{PRODUCT_NAME[0]}</span>
        <span class={styles.logoText}>{PRODUCT_NAME}</span>
      </div>
      <nav class={styles.nav}>
        <For each={NAV_ENTRIES}>
          {(entry) => {
            const active = () => isActiveEntry(entry.path, props.path());
            const count = () => (entry.counter ? props.counts[entry.counter]() : 0);
            return (
              <A
                href={entry.path}
                class={styles.navItem}
                classList={{ [styles.navItemActive]: active() }}
                aria-current={active() ? "page" : undefined}
                activeClass=""
                inactiveClass=""
              >
                <entry.icon />
                <span class={styles.navLabel}>{entry.label}</span>
                <Show when={entry.counter && count() > 0}>
                  <span class={styles.counter} aria-label={`${count()}${COUNTER_LABELS[entry.counter!]}`}>
                    {count()}
                  </span>
                </Show>
              </A>
            );
          }}
        </For>
      </nav>
      <div class={styles.outside}>
        <For each={outsideLinks}>
          {(link) => (
            <button
              type="button"
              class={styles.outsideLink}
              classList={{ [styles.outsideInvite]: link.invite }}
              onClick={() => void openUrl(link.url)}
            >
              <link.icon />
              <span>{link.label}</span>
            </button>
          )}
        </For>
      </div>
      <div class={styles.version}>{VERSION_LABEL}</div>
    </aside>
  );
}

// «нет данных» in place of an amount the marketplace gave none of.
function NotGiven(props: { title: string }) {
  return (
    <span class={styles.balanceValue} title={props.title}>
      нет данных
    </span>
  );
}

// The balance in the success or the error colour by its sign; «нет данных» when the marketplace
// gave none.
function BalanceValue(props: { current: number | null }) {
  return (
    <Show when={props.current !== null} fallback={<NotGiven title="Маркетплейс не сообщил баланс" />}>
      <span
        class={styles.balanceValue}
        classList={{
          [styles.balancePositive]: (props.current ?? 0) >= 0,
          [styles.balanceNegative]: (props.current ?? 0) < 0,
        }}
        data-sign={(props.current ?? 0) < 0 ? "negative" : "positive"}
      >
        {formatMoney(props.current ?? 0)}
      </span>
    </Show>
  );
}

function TopBar(props: { balance: ReturnType<typeof createBalance> }) {
  const [scheme, setScheme] = createSignal(currentColorScheme());
  const { balance, error, loading, waitHint, load } = props.balance;
  return (
    <header class={styles.topBar}>
      <Show
        when={balance()}
        fallback={
          <Show when={error() !== null && !loading()}>
            <span class={styles.balanceHint} title={error() ?? ""}>
              Баланс: нажмите ↻
            </span>
          </Show>
        }
      >
        {(shown) => (
          <div class={styles.balance} title={fetchedAtTitle(shown())}>
            <div class={styles.balanceBlock}>
              <span class={styles.balanceLabel}>Баланс</span>
              <BalanceValue current={shown().current} />
            </div>
            <div class={styles.balanceBlock}>
              <span class={styles.balanceLabel}>К выводу</span>
              <Show
                when={shown().for_withdraw !== null}
                fallback={<NotGiven title="Маркетплейс не сообщил сумму к выводу" />}
              >
                <span class={styles.balanceValue}>{formatMoney(shown().for_withdraw ?? 0)}</span>
              </Show>
            </div>
          </div>
        )}
      </Show>
      <Show when={waitHint()}>{(hint) => <span class={styles.balanceHint}>{hint()}</span>}</Show>
      <button
        type="button"
        class={styles.iconButton}
        title="Обновить баланс"
        disabled={loading()}
        onClick={() => void load()}
      >
        <RefreshIcon class={loading() ? styles.spinning : undefined} />
      </button>
      <button
        type="button"
        class={styles.iconButton}
        aria-label="Переключить тему оформления"
        title={scheme() === "dark" ? "Переключить на светлую тему" : "Переключить на тёмную тему"}
        onClick={() => setScheme(toggleColorScheme(scheme()))}
      >
        {scheme() === "dark" ? <SunIcon /> : <MoonIcon />}
      </button>
    </header>
  );
}

export default function AppLayout(props: ParentProps) {
  const location = useLocation();
  const navigate = useNavigate();
  const path = () => location.pathname;
  const bare = () => BARE_PATHS.includes(path());
  const balance = createBalance();
  const duties = useLayoutDuties(
    () => void balance.reloadAfresh(),
    () => balance.clear(),
  );

  let stopPoller: (() => void) | undefined;
  let unmounted = false;
  onCleanup(() => {
    unmounted = true;
    stopPoller?.();
  });

  // A data page opens once the address is where the start belongs, not on the way elsewhere.
  const [startPath, setStartPath] = createSignal<string>();
  const [startChecked, setStartChecked] = createSignal(false);
  createEffect(() => path() === startPath() && setStartChecked(true));

  onMount(() => {
    void redirectAtStart(path, (target) => navigate(target, { replace: true })).then(setStartPath);
    void startStatusPoller().then((stop) => (unmounted ? stop() : (stopPoller = stop)));
    void duties.countReminders();
    duties.start();
  });

  // The balance is the connected cabinet's: without a profile holding a token there is nothing to
  // ask it with. The first status tells; a token connected later brings it through its change.
  createEffect(
    on(
      () => SyncStore.status !== null,
      (known, knownBefore) => {
        if (known && !knownBefore && SyncStore.status?.wildberries_connected) void balance.load();
      },
    ),
  );

  return (
    <StartCheckContext.Provider value={startChecked}>
      <Show when={!bare()} fallback={<div class={styles.bare}>{props.children}</div>}>
        <div class={styles.layout}>
          <Sidebar counts={{ reminders: duties.reminderCount, unread: duties.unreadCount }} path={path} />
          <main class={styles.main}>
            <TopBar balance={balance} />
            <div class={styles.page}>{props.children}</div>
          </main>
        </div>
      </Show>
    </StartCheckContext.Provider>
  );
}
