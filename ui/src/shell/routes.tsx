// The route table: `AppLayout` is the root of every route, and the data routes wait behind
// `RouteGuard` for the first status answer.
import type { Component } from "solid-js";
import { Route, Router } from "@solidjs/router";
import ActionsPage from "../pages/actions/ActionsPage";
import AlertsPage from "../pages/alerts/AlertsPage";
import DashboardPage from "../pages/dashboard/DashboardPage";
import DataPage from "../pages/data/DataPage";
import FinancesPage from "../pages/finances/FinancesPage";
import FirstRunWizard from "../pages/first-time/FirstRunWizard";
import LogisticsPage from "../pages/logistics/LogisticsPage";
import MonitoringPage from "../pages/monitoring/MonitoringPage";
import RecoveryPage from "../pages/recovery/RecoveryPage";
import SettingsPage from "../pages/settings/SettingsPage";
import SyncPage from "../pages/sync/SyncPage";
import AppLayout from "./AppLayout";
import RouteGuard from "./RouteGuard";

const guarded = (Page: Component): Component => () => (
  <RouteGuard>
    <Page />
  </RouteGuard>
);

export default function ApplicationRoot() {
  return (
    <Router root={AppLayout}>
      <Route path="/first-time" component={FirstRunWizard} />
      <Route path="/recovery" component={RecoveryPage} />
      <Route path="/" component={SyncPage} />
      <Route path="/settings" component={SettingsPage} />
      <Route path="/dashboard" component={guarded(DashboardPage)} />
      <Route path="/monitoring" component={guarded(MonitoringPage)} />
      <Route path="/logistics" component={guarded(LogisticsPage)} />
      <Route path="/data" component={guarded(DataPage)} />
      <Route path="/actions" component={guarded(ActionsPage)} />
      <Route path="/finances" component={guarded(FinancesPage)} />
      <Route path="/alerts" component={guarded(AlertsPage)} />
    </Router>
  );
}
