#!/usr/bin/env python3
"""The layer check finds the includes it is meant to find and passes the ones it must."""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tools"))
import check_layers  # noqa: E402


def tree(files):
    root = pathlib.Path(tempfile.mkdtemp(prefix="klvlayers"))
    for rel, text in files.items():
        p = root / rel
        p.parent.mkdir(parents=True, exist_ok=True)
        p.write_text(text)
    return root


class CheckLayers(unittest.TestCase):
    def faults(self, rel, include):
        return check_layers.check(tree({rel: f"#include {include}\n"}))

    def test_upward_includes_are_faults(self):
        for rel, include in [
            ("src/platform/rt/a.cpp", '"platform/db/database.hpp"'),
            ("src/platform/db/a.cpp", '"platform/ui/window.hpp"'),
            ("src/platform/abc/a.hpp", '"platform/report/report.hpp"'),
            ("src/platform/report/a.cpp", '"klvdata/globals.hpp"'),
            ("src/klvdata/a.cpp", '"siblings/notes.hpp"'),
            ("src/siblings/a.cpp", '"klvap/linked.hpp"'),
            ("src/klvap/a.cpp", '"host/robot/runner.hpp"'),
            ("src/klvap/a.cpp", '"qt/driver.hpp"'),
            ("src/klvap/a.cpp", '"demo/demo_history.hpp"'),
            ("src/demo/a.cpp", '"host/robot/runner.hpp"'),
            ("src/qt/a.cpp", '"klvdata/globals.hpp"'),
            ("tests/platform/db/a_test.cpp", '"klvdata/company.hpp"'),
            ("tests/platform/db/a_test.cpp", '"support/company_fixture.hpp"'),
        ]:
            with self.subTest(rel=rel, include=include):
                found = self.faults(rel, include)
                self.assertEqual(len(found), 1, found)
                self.assertIn(rel + ":1:", found[0])

    def test_qt_headers_only_in_the_qt_driver_and_the_desktop_host(self):
        for rel in ["src/klvap/a.cpp", "src/platform/ui/a.hpp", "src/host/robot/a.cpp", "tests/klvap/a_test.cpp"]:
            for include in ["<QString>", "<QtCore/QObject>", "<qglobal.h>"]:
                with self.subTest(rel=rel, include=include):
                    self.assertEqual(len(self.faults(rel, include)), 1)
        for rel in ["src/qt/a.cpp", "src/host/desktop/a.cpp", "tests/qt/a_test.cpp"]:
            with self.subTest(rel=rel):
                self.assertEqual(self.faults(rel, "<QWidget>"), [])

    def test_downward_and_own_layer_includes_pass(self):
        for rel, include in [
            ("src/platform/db/a.cpp", '"platform/rt/text.hpp"'),
            ("src/platform/report/a.cpp", '"platform/ui/window.hpp"'),
            ("src/klvap/a.cpp", '"siblings/notes.hpp"'),
            ("src/klvap/a.cpp", '"klvap/linked.hpp"'),
            ("src/qt/a.cpp", '"platform/ui/driver.hpp"'),
            ("src/host/desktop/a.cpp", '"qt/driver.hpp"'),
            ("src/demo/a.cpp", '"klvap/linked.hpp"'),
            ("src/host/a.cpp", '"demo/demo_history.hpp"'),
            ("tests/klvap/posting/a_test.cpp", '"demo/demo_history.hpp"'),
            ("src/host/main.cpp", '"klvap/linked.hpp"'),
            ("tests/klvap/vendors/a_test.cpp", '"support/company_fixture.hpp"'),
            ("src/platform/rt/a.cpp", "<queue>"),
            ("src/platform/rt/a.cpp", '"local.hpp"'),
        ]:
            with self.subTest(rel=rel, include=include):
                self.assertEqual(self.faults(rel, include), [])

    def test_the_librarys_folders_include_only_lower_levels(self):
        for rel, include in [
            ("src/klvap/shared/a.cpp", '"klvap/vendors/ToggleEasyAutoEntryAP.hpp"'),  # bottom on a subsystem
            ("src/klvap/frame/a.cpp", '"klvap/shared/WindowNames.hpp"'),
            ("src/klvap/pdf/a.cpp", '"klvap/vendors/VendorQueue.hpp"'),
            ("src/klvap/reports/a.cpp", '"klvap/aging/AgingModule.hpp"'),  # upward
            ("src/klvap/invoices/a.cpp", '"klvap/payments/APPaySelect.hpp"'),
            ("src/klvap/invoices/a.cpp", '"klvap/reports/ReportFrame.hpp"'),  # its own level
            ("src/klvap/checks/run/a.cpp", '"klvap/purchasing/BrowsePOMaster.hpp"'),
            ("src/klvap/vendors/a.cpp", '"klvap/KLVAP_INIT.hpp"'),  # the start-up is the top
            ("src/klvap/aging/a.hpp", '"klvap/exports.hpp"'),
            ("src/klvap/linked.cpp", '"klvap/aging/PrintAPAgingServer.hpp"'),  # the table is at the bottom
            ("src/klvap/budgets/a.cpp", '"klvap/shared/WindowNames.hpp"'),  # a folder with no place
            ("src/klvap/vendors/a.cpp", '"klvap/budgets/a.hpp"'),
        ]:
            with self.subTest(rel=rel, include=include):
                found = self.faults(rel, include)
                self.assertEqual(len(found), 1, found)
                self.assertIn(rel + ":1:", found[0])

    def test_the_librarys_downward_and_own_folder_includes_pass(self):
        for rel, include in [
            ("src/klvap/aging/a.cpp", '"klvap/reports/ReportFrame.hpp"'),
            ("src/klvap/subcontracts/a.cpp", '"klvap/purchasing/BrowsePOMaster.hpp"'),
            ("src/klvap/pdf/a.cpp", '"klvap/shared/UserRights.hpp"'),
            ("src/klvap/shared/a.hpp", '"klvap/frame/UpdateForm.hpp"'),
            ("src/klvap/vendors/a.cpp", '"klvap/linked.hpp"'),
            ("src/klvap/checks/run/a.cpp", '"klvap/checks/voids/BrowseAPVoid.hpp"'),
            ("src/klvap/KLVAP_INIT.cpp", '"klvap/checks/run/CheckOptions.hpp"'),
            ("src/klvap/exports.cpp", '"klvap/KLVAP_INIT.hpp"'),
            ("src/klvap/linked_windows.cpp", '"klvap/interchange/Export.hpp"'),
            ("src/klvap/linked.cpp", '"klvap/linked.hpp"'),
            ("src/klvap/frame/a.cpp", "<map>"),
            ("src/host/main.cpp", '"klvap/KLVAP_INIT.hpp"'),
            # The tests drive the whole library as a host does.
            ("tests/klvap/posting/a_test.cpp", '"klvap/payments/APPaySelect.hpp"'),
            ("tests/klvap/frame/a_test.cpp", '"klvap/KLVAP_INIT.hpp"'),
        ]:
            with self.subTest(rel=rel, include=include):
                self.assertEqual(self.faults(rel, include), [])


if __name__ == "__main__":
    unittest.main()
