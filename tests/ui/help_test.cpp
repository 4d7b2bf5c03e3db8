#include "ui_test_registry.h"

#include "ui/help.h"

#include "shell/operation_table.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

class HelpTest : public QObject {
    Q_OBJECT

private slots:
    void everyTopicHasItsPage()
    {
        const QString dir = marlix::ui::manualDirectory();
        QVERIFY(!dir.isEmpty());
        struct Case { int topic; const char* page; };
        const Case cases[] = {{1, "index.html"}, {503, "operations.html"}, {501, "build-lmk.html"},
                              {511, "append.html"}, {512, "delete-landmarks.html"}, {9999, "index.html"}};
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
            const QString item = QString::fromUtf8(info.listItem.data(), info.listItem.size()).toHtmlEscaped();
            QVERIFY2(operations.contains('>' + item + '<'), qPrintable(item));
        }

        static const QRegularExpression ref("(?:href|src)=\"([^\"#:]+)\"");
        for (const QString& name : dir.entryList({"*.html"})) {
            QFile page(dir.filePath(name));
            QVERIFY(page.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(page.readAll());
            for (auto it = ref.globalMatch(text); it.hasNext();) {
                const QString target = it.next().captured(1);
                QVERIFY2(dir.exists(target), qPrintable(name + " -> " + target));
            }
        }
    }
};

MARLIX_UI_TEST(HelpTest);

#include "help_test.moc"
