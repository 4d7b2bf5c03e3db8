// File > Check file...: the check's report in the listing window.

#include "ui_test_registry.h"

#include "ui/lmklst.h"
#include "ui/marlixu.h"
#include "ui/qtplatform.h"

#include "shell/operation_table.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <memory>
#include <optional>

using namespace marlix;
using namespace marlix::ui;

// Triggers the menu item on a file with one error and one warning, then looks for both messages
// and the totals in the listing.
class CheckFileTest : public QObject {
    Q_OBJECT

    QtPlatform platform;

private slots:
    void listsTheReportAndShowsTheListing()
    {
        platform.setUnattended(true);
        setPlatform(&platform);
        QTemporaryDir dir;
        const QString name = dir.filePath("bad.lmk");
        {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("LM=3\n0 0\nFOO=1\nLM=3\n0 0\n1 0\n0 0\n");
        }
        MarlixOptions options;
        options.settingsDirectory = dir.filePath("cfg");
        auto w = std::make_unique<TMarlixF>(options, &platform);
        // Stays empty if no file dialog is asked for, and the title comparison then fails.
        std::optional<std::string> asked;
        w->setFileDialogs(
            [&](const FileDialogSettings& s, const std::string&) {
                asked = std::string(s.title);
                return std::optional<std::string>(name.toStdString());
            },
            {});
        QVERIFY(w->CheckFileItem);
        w->CheckFileItem->trigger();
        QCOMPARE(asked.value_or(""), std::string("Check file"));
        // Flushed first so that the text read next holds the whole report.
        w->listing()->flush();
        const QString text = w->listing()->document()->toPlainText();
        QVERIFY2(text.contains(name + ":3: error: Error in reading coordinates: FOO=1"), qPrintable(text));
        QVERIFY(text.contains(name + ":7: warning: landmarks 1 and 3 are on the same point"));
        QVERIFY(text.contains("files: 1, specimens: 2, errors: 1, warnings: 1"));
        QVERIFY(w->listing()->isVisible());
        w->close();
        // The platform is a member of this test object, so the global pointer to it must not
        // outlast it.
        setPlatform(nullptr);
    }
};

MARLIX_UI_TEST(CheckFileTest);

#include "checkfile_test.moc"
