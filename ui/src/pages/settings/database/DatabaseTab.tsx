// The settings tab "База данных": the vault's sections top to bottom, the danger zone last.
import CsvExportSection from "./CsvExportSection";
import DatabaseCleanupSection from "./DatabaseCleanupSection";
import RawCacheSection from "./RawCacheSection";
import RebuildFromRawSection from "./RebuildFromRawSection";
import SnapshotsSection from "./SnapshotsSection";
import VaultExportSection from "./VaultExportSection";
import VaultImportSection from "./VaultImportSection";

export default function DatabaseTab() {
  return (
    <>
      <SnapshotsSection />
      <VaultExportSection />
      <VaultImportSection />
      <RawCacheSection />
      <RebuildFromRawSection />
      <CsvExportSection />
      <DatabaseCleanupSection />
    </>
  );
}
