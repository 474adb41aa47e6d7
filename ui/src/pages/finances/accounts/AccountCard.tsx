// One account: icon, name, balance, sparkline and the period's flows in and out.
import { minusBefore } from "../../../shared/format";
import { compactAmount } from "../shared/money";
import Sparkline from "../shared/Sparkline";
import { accountIcon, sparkColor, type AccountOverview } from "./accounts";
import shared from "../shared/finance.module.css";
import styles from "./accounts.module.css";

export default function AccountCard(props: { account: AccountOverview; selected: boolean; onClick: () => void }) {
  const account = () => props.account;
  return (
    <button
      type="button"
      class={styles.card}
      classList={{ [styles.cardSelected]: props.selected, [styles.cardInactive]: !account().is_active }}
      aria-pressed={props.selected}
      data-testid="account-card"
      onClick={() => props.onClick()}
    >
      <span class={styles.cardName}>
        {accountIcon(account().acc_type, account().name)} {account().name}
      </span>
      <span class={styles.cardBalance} classList={{ [shared.expense]: account().balance < 0 }}>
        {compactAmount(account().balance, "accounts")} ₽
      </span>
      <Sparkline points={account().sparkline} color={sparkColor(account().sparkline)} height={28} />
      <span class={styles.cardFlows}>
        <span class={shared.income}>+{compactAmount(account().income_period + account().transfer_in_period, "accounts")}</span>{" "}
        <span class={shared.expense}>{minusBefore(compactAmount(account().expense_period + account().transfer_out_period, "accounts"))}</span>
      </span>
    </button>
  );
}
