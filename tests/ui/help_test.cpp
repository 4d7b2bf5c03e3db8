/*
 * Checks the path from a help request to a page of the manual: the F1 key in a dialog, the table
 * from topic numbers to pages, the message when a page cannot be opened, and the manual's own
 * contents. An opener function put in place of the real one catches the addresses, so no browser
 * starts. That opener and the platform are global to the program, so the tests put them back when
 * done. The last two tests read the manual's directory itself, which must therefore be there when
 * they run.
 */
#include "ui_test_registry.h"

#include "ui/operation_dialogs.h"
#include "ui/help.h"
#include "ui/qtplatform.h"
#include "ui/plot/plotdialogs.h"

#include "model/platform.h"
#include "shell/operation_table.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Keeps error messages in a list instead of showing them, so a test can compare their exact text.
class RecordingPlatform : public marlix::Platform {
public:
    void showError(std::string_view message) override { errors.append(QString::fromStdString(std::string(message))); }
    bool askYesNo(std::string_view) override { return true; }
    void beep() override {}
    QStringList errors;
};

}  // namespace

class HelpTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test, also after a failed one. The opener in the F1 test
    // refers to that test's local list, so it must not stay installed once the test has returned.
    void cleanup() { marlix::ui::setUrlOpener(nullptr); }

    void f1OpensEachDialogsOwnPage()
    {
        QTemporaryDir dir;
        const QString input = dir.filePath("ring12.lmk");
        QVERIFY(QFile::copy(MARLIX_TEST_DATA_DIR "/ui/ring12.lmk", input));
        QList<QUrl> opened;
        marlix::ui::setUrlOpener([&](const QUrl& url) {
            opened.append(url);
            // True reports the page as opened, so no error message is due.
            return true;
        });
        struct Case {
            QWidget* (*make)(marlix::MarlixState&, QWidget*);
            const char* page;
        };
        // Each dialog gets a fresh state but works on the same input file.
        for (const Case& c : {Case{marlix::ui::createDeleteLandmarksDialog, "delete-landmarks.html"},
                              Case{marlix::ui::createDeleteSpecimensDialog, "delete-specimens.html"}}) {
            marlix::MarlixState state;
            state.InputFileName = input.toStdString();
            state.InputExtension = ".LMK";
            state.OutputFileName = dir.filePath("out.lmk").toStdString();
            state.OutputExtension = ".LMK";
            state.CurrentDirectory = dir.path().toStdString();
            state.Listing = [](std::string_view) {};
            QWidget* d = c.make(state, nullptr);
            d->show();
            d->activateWindow();
            // A Qt shortcut of the default kind fires only in the active window, so the key press
            // has to wait for this.
            QVERIFY(QTest::qWaitForWindowActive(d));
            QTest::keyClick(d, Qt::Key_F1);
            QCOMPARE(opened.size(), 1);
            // Taking the address out empties the list, so the next dialog is again expected to
            // leave exactly one. Only the file name is compared, not the manual's location.
            QCOMPARE(opened.takeFirst().fileName(), QString(c.page));
            d->close();
        }
    }

    void manualThatCannotBeOpenedIsNamed()
    {
        RecordingPlatform rec;
        marlix::Platform* saved = &marlix::ui::platform();
        marlix::ui::setPlatform(&rec);
        // False stands for a page that could not be opened.
        marlix::ui::setUrlOpener([](const QUrl&) { return false; });
        marlix::ui::showHelpTopic(512, nullptr);
        // The old platform is restored before the comparison, because a failed QCOMPARE returns at
        // once and rec is gone when the function ends.
        marlix::ui::setPlatform(saved);
        const QString page = QDir::toNativeSeparators(marlix::ui::manualDirectory() + "/delete-landmarks.html");
        QCOMPARE(rec.errors, QStringList("Cannot open the user manual:\n\"" + page + "\""));
    }

    void everyTopicHasItsPage()
    {
        const QString dir = marlix::ui::manualDirectory();
        QVERIFY(!dir.isEmpty());
        struct Case { int topic; const char* page; };
        // Topic 9999 has no page of its own and must fall back to index.html, the page of topic 1.
        const Case cases[] = {{1, "index.html"}, {503, "operations.html"}, {501, "build-lmk.html"},
                              {511, "append.html"}, {512, "delete-landmarks.html"}, {513, "delete-specimens.html"},
                              {9999, "index.html"}};
        for (const Case& c : cases) {
            QCOMPARE(marlix::ui::helpPageFor(c.topic), QString(c.page));
            QVERIFY(QFile::exists(dir + '/' + c.page));
        }
    }

    void everyOperationIsDescribedAndEveryLinkResolves()
    {
        const QDir dir(marlix::ui::manualDirectory());
        QFile list(dir.filePath("operations.html"));
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QString operations = QString::fromUtf8(list.readAll());
        for (const auto& info : marlix::OperationTable()) {
            // The table's texts are passed with their length, so they need no closing zero byte.
            // The item is escaped because it is searched for in HTML source, where an ampersand is
            // written as an entity.
            const QString item = QString::fromUtf8(info.listItem.data(), info.listItem.size()).toHtmlEscaped();
            // The angle brackets make the item match only as the whole text of an element, not as
            // part of a longer name.
            QVERIFY2(operations.contains('>' + item + '<'), qPrintable(item));
            const QString page = QString::fromUtf8(info.helpPage.data(), info.helpPage.size());
            QVERIFY2(dir.exists(page), qPrintable(page));
            QVERIFY2(operations.contains("href=\"" + page + '"'), qPrintable(page));
        }

        // Takes double-quoted targets without a hash or a colon. A link to append.html is checked;
        // one to append.html#top, or one with a scheme in front, does not match and is passed
        // over.
        static const QRegularExpression ref("(?:href|src)=\"([^\"#:]+)\"");
        for (const QString& name : dir.entryList({"*.html"})) {
            QFile page(dir.filePath(name));
            QVERIFY(page.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(page.readAll());
            for (auto it = ref.globalMatch(text); it.hasNext();) {
                const QString target = it.next().captured(1);
                // Targets are resolved against the manual's directory, so a page can point to
                // files beside it or in folders below it.
                QVERIFY2(dir.exists(target), qPrintable(name + " -> " + target));
            }
        }
    }
};

MARLIX_UI_TEST(HelpTest);

#include "help_test.moc"
