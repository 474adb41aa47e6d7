#!/usr/bin/python3
"""scripts/check-layout over a small tree that keeps the map, and over the same tree with one fault of
each kind: it passes the first and fails each other with the fault's one line."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-layout"

ARCHITECTURE = """# The map

## The libraries, from the ground up

| folder | what lives there |
|---|---|
| `core/` | JSON (`core/json/value.h`) |
| `vault/` | the vault's files |
| `app/` | the application (`app/db/database.h`) |

## app/, floor by floor
"""

# A tree that keeps every rule: app/ includes core/ and vault/ (in quotes, in angle brackets, beside
# itself), a feature includes app/db, forward declarations into other namespaces in both spellings, a
# brace in a text, a page that imports shared/ and a module of its own folder.
SOUND_TREE = {
    "ARCHITECTURE.md": ARCHITECTURE,
    "core/json/value.h": "#pragma once\nnamespace quillon::json {\nstruct Value {};\n}  // namespace quillon::json\n",
    "vault/vault.h": '#pragma once\n#include "core/json/value.h"\nnamespace quillon::vault {\nclass Vault {};\n}\n',
    "app/db/database.h": '#pragma once\n#include "vault/vault.h"\nnamespace quillon::db {\nclass Database {};\n}\n',
    "app/orders/orders.h": ('#pragma once\n#include "app/db/database.h"\n#include "core/json/value.h"\n'
                            "#include <vector>\n#include <vault/vault.h>\n"
                            "namespace quillon::vault {\nclass Vault;\n}\n"
                            "namespace quillon { namespace db {\nclass Database;  // completed in app/db {\n} }\n"
                            'namespace quillon::orders {\nstruct Order {};\ninline const char* opening = "{";\n}\n'),
    "app/orders/orders.cpp": '#include "orders.h"\n#include "../../core/json/value.h"\n',
    "ui/src/shared/format.ts": "export const format = (n: number) => String(n);\n",
    "ui/src/pages/orders/Orders.tsx": ('import { format } from "../../shared/format";\nimport { columns } from "./columns";\n'
                                       "export const shown = format(columns.length);\n"),
    "ui/src/pages/orders/columns.ts": 'import type { Order } from "./order";\nexport const columns: Order[] = [];\n',
    "ui/src/pages/orders/order.ts": "export interface Order {\n  id: number;\n}\n",
}

FAULTS = [
    ("a path of the map that is not in the tree",
     {"ARCHITECTURE.md": ARCHITECTURE + "\nThe orders in `app/orders/gone.h`.\n"},
     "ARCHITECTURE.md names app/orders/gone.h, which is not in the tree"),
    ("an include from a lower library into a higher one",
     {"core/json/value.cpp": '#include "core/json/value.h"\n#include "vault/vault.h"\n'},
     "core/json/value.cpp includes vault/vault.h, from core/ up into vault/, against the library order of ARCHITECTURE.md"),
    ("an include in angle brackets from a lower library into a higher one",
     {"core/json/value.cpp": '#include "core/json/value.h"\n#include <vault/vault.h>\n'},
     "core/json/value.cpp includes <vault/vault.h>, from core/ up into vault/, against the library order of ARCHITECTURE.md"),
    ("an include beside the file from a lower library into a higher one",
     {"core/json/value.cpp": '#include "value.h"\n#include "../../vault/vault.h"\n'},
     "core/json/value.cpp includes ../../vault/vault.h, from core/ up into vault/, against the library order of ARCHITECTURE.md"),
    ("an include from a library into the tests",
     {"app/orders/orders.cpp": '#include "tests/support/fixture.h"\n'},
     "app/orders/orders.cpp includes tests/support/fixture.h, from app/ up into tests/, against the library order of ARCHITECTURE.md"),
    ("folders of app/ that include each other",
     {"app/db/stores.h": '#pragma once\n#include "app/orders/orders.h"\n'},
     "app/ folders include one another in a loop (db -> orders -> db): "
     "app/db/stores.h includes app/orders/orders.h; app/orders/orders.h includes app/db/database.h"),
    ("a feature that declares into app/db's namespace",
     {"app/orders/order_rows.h": "#pragma once\nnamespace quillon::db {\nvoid write_order();\n}\n"},
     "app/orders/order_rows.h declares into quillon::db, which belongs to app/db"),
    ("a header of app/ that declares into a lower library's namespace",
     {"app/orders/recovery.h": "#pragma once\nnamespace quillon::vault::orders {\nstruct Recovery {};\n}\n"},
     "app/orders/recovery.h declares into quillon::vault, which belongs to vault/"),
    ("a header of app/ that declares into a lower library's namespace, the namespaces nested",
     {"app/orders/recovery.h": "#pragma once\nnamespace quillon {\nnamespace vault {\nclass Vault;\nstruct Recovery {};\n}\n}\n"},
     "app/orders/recovery.h declares into quillon::vault, which belongs to vault/"),
    ("a page that imports another page",
     {"ui/src/pages/stocks/Stocks.tsx": 'import { shown } from "../orders/Orders";\nexport const again = shown;\n'},
     "ui/src/pages/stocks/Stocks.tsx imports ../orders/Orders, outside what a page may use"),
    ("two modules that import each other, a type one way",
     {"ui/src/pages/orders/order.ts": 'import { columns } from "./columns";\nexport interface Order {\n  id: number;\n}\n'
                                      "export const first = columns[0];\n"},
     "modules import one another in a loop (ui/src/pages/orders/columns.ts -> ui/src/pages/orders/order.ts -> "
     "ui/src/pages/orders/columns.ts): ui/src/pages/orders/columns.ts imports ./order; "
     "ui/src/pages/orders/order.ts imports ./columns"),
]


def check(files):
    """The exit code and the error lines of check-layout over a tree of `files` (path: text)."""
    with tempfile.TemporaryDirectory(prefix="check-layout-") as folder:
        root = pathlib.Path(folder)
        for relative, text in files.items():
            (root / relative).parent.mkdir(parents=True, exist_ok=True)
            (root / relative).write_text(text, encoding="utf-8")
        done = subprocess.run([sys.executable, str(CHECK), folder], capture_output=True, text=True, check=False)
        return done.returncode, done.stderr.splitlines()


class CheckLayout(unittest.TestCase):
    def test_a_tree_that_keeps_the_map_passes(self):
        self.assertEqual(check(SOUND_TREE), (0, []))

    def test_each_fault_fails_with_its_line(self):
        for kind, changed, line in FAULTS:
            with self.subTest(kind):
                self.assertEqual(check({**SOUND_TREE, **changed}), (1, [f"check-layout: {line}"]))


if __name__ == "__main__":
    unittest.main()
