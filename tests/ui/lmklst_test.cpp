/*
 * Exercises the listing window: lines go in through add, and the tests read them back from the
 * document, from saved files or from the exported PDF. Added lines first wait in a queue that a
 * visible window empties in portions between events, while document() hands back a text with all
 * of them in it even when the window is hidden. Other tests cover the banner, the tool bars and
 * the way the window only hides on closing until it is told to go for good. Tests that count
 * blocks depend on two rules: a heading brings an empty line before it, and the text ends in an
 * empty block.
 */
#include "ui_test_registry.h"

#include "ui/lmklst.h"
#include "ui/qtplatform.h"

#include "model/platform.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QToolBar>
#include <QToolButton>

namespace {

using marlix::ui::TlmkLstF;

// Counts the calls for event processing, so a test can tell how often a long run of add calls lets
// the program breathe.
class CountingPlatform final : public marlix::Platform {
public:
    void processEvents() override { ++events; }
    void showError(std::string_view m) override { errors.emplace_back(m); }
    bool askYesNo(std::string_view) override { return false; }
    int events = 0;
    std::vector<std::string> errors;
};

/// The first fragment's format of block `n`.
QTextCharFormat formatOfBlock(QTextDocument* doc, int n)
{
    const QTextBlock b = doc->findBlockByNumber(n);
    // Returns on the first pass of the loop. An empty block has no fragments, so its own character
    // format is given instead.
    for (auto it = b.begin(); !it.atEnd(); ++it)
        return it.fragment().charFormat();
    return b.charFormat();
}

QStringList lines(QTextDocument* doc)
{
    // One entry per block, so the empty block at the end shows up as a last empty string.
    return doc->toPlainText().split(u'\n');
}

QByteArray readFile(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

}  // namespace

class ListingTest : public QObject {
    Q_OBJECT

private slots:
    void addGivesHeadingsAndPlainLines()
    {
        TlmkLstF w;
        w.add("@H..... Load input file .....");
        w.add("@W Specimens");
        w.add("@H");
        w.add("");
        w.add("Input file: a.lmk");
        QTextDocument* doc = w.document();
        // The first two calls are headings and take two blocks each, an empty one and the text
        // without its mark. A bare @H has no text after the mark and stays as a plain line. Seven
        // blocks plus the empty one at the end make eight.
        const QStringList expected{"", "..... Load input file .....", "", " Specimens", "@H", "", "Input file: a.lmk", ""};
        QCOMPARE(lines(doc), expected);

        struct Case { int block; qreal size; bool bold; };
        // Numbers count from zero in the list above: 1 is the @H heading, 3 the @W heading, and 4
        // and 6 are plain lines.
        const Case cases[] = {{1, 14, true}, {3, 12, true}, {4, 10, false}, {6, 10, false}};
        for (const Case& c : cases) {
            const QTextCharFormat f = formatOfBlock(doc, c.block);
            QCOMPARE(f.fontPointSize(), c.size);
            QCOMPARE(f.fontWeight() == QFont::Bold, c.bold);
            QVERIFY(f.fontFamilies().toStringList().contains("Courier New"));
        }
    }

    void addedTextIsNeverMarkup()
    {
        TlmkLstF w;
        // Holds a tag, an entity, a link and a bare address, each of which a rich text view might
        // turn into something else.
        const std::string line = "ID=<b>fish</b> &amp; <a href=\"file:///bin/sh\">x</a> https://example.org";
        w.add(line);
        QTextDocument* doc = w.document();
        QCOMPARE(lines(doc).first(), QString::fromStdString(line));
        // Looks at every fragment, since a single converted piece in the middle of the line would
        // be enough to break the rule.
        for (QTextBlock b = doc->begin(); b != doc->end(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                QVERIFY(!it.fragment().charFormat().isAnchor());
                QCOMPARE(it.fragment().charFormat().fontWeight(), int(QFont::Normal));
            }
    }

    void bytesThatAreNotUtf8ShowAsLatin1()
    {
        TlmkLstF w;
        // The byte 0xE9 at the end of the text is not valid UTF-8, so the line is read as Latin-1,
        // where it is an e with an acute accent.
        w.add("COMMENT=caf\xe9");
        QCOMPARE(lines(w.document()).first(), QString::fromUtf8("COMMENT=caf\u00e9"));
    }

    void eventsRunEvery200Lines()
    {
        CountingPlatform p;
        marlix::ui::setPlatform(&p);
        TlmkLstF w;
        for (int i = 0; i < 1000; ++i)
            w.add("line");
        // The counting platform is local, so it is taken out before the comparison, which returns
        // at once when it fails.
        marlix::ui::setPlatform(nullptr);
        // 1000 lines at one call per 200 give 5.
        QCOMPARE(p.events, 5);
    }

    void manyLinesAllArrive()
    {
        TlmkLstF w;
        for (int i = 0; i < 30000; ++i)
            w.add(i % 1000 == 0 ? "@H..... Heading ....." : "Specimen 12 read");
        // 30 headings take an extra empty line each; the last block is empty.
        QCOMPARE(w.document()->blockCount(), 30000 + 30 + 1);
    }

    void hiddenWindowKeepsLinesShownOneDrainsThemBetweenEvents()
    {
        TlmkLstF w;
        // Reads the editor's own document, because document() would bring in the waiting lines and
        // hide what is tested. The count is taken first, as the later sums start from it.
        const int before = w.Editor->document()->blockCount();
        for (int i = 0; i < 20000; ++i)
            w.add(i == 5000 ? "@WPart two" : "Specimen 12 read");
        // Even a direct call must leave the lines waiting while the window is hidden.
        w.drain();
        QApplication::processEvents();
        // Nothing is laid out for a window nobody sees.
        QCOMPARE(w.Editor->document()->blockCount(), before);
        QVERIFY(w.hasPendingLines());

        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Each round of events takes a bounded share; all lines arrive in order.
        QApplication::processEvents();
        // One round of events must not take all 20000 lines, or the window would stand still while
        // they are laid out.
        QVERIFY(w.hasPendingLines());
        QTRY_VERIFY_WITH_TIMEOUT(!w.hasPendingLines(), 20000);
        const QStringList lines = w.Editor->document()->toPlainText().split(u'\n');
        // The first line goes into the empty block; the heading brings an empty line.
        QCOMPARE(lines.size(), before - 1 + 20000 + 2);
        QCOMPARE(lines[before - 1 + 5000], QString());
        QCOMPARE(lines[before + 5000], QStringLiteral("Part two"));
        QCOMPARE(lines[before + 5001], QStringLiteral("Specimen 12 read"));
    }

    void clearKeepsTextAndAppendsBanner()
    {
        TlmkLstF w;
        w.Setup("Marlix", "1.82", "2022", 1);
        w.Initialize();
        w.add("first run");
        // Despite its name, the click removes nothing: it adds a second banner below the text,
        // which is why the title and the rule of 74 dashes are each found twice.
        w.ClearClick();
        const QStringList l = lines(w.document());
        QCOMPARE(l.count(QStringLiteral("Marlix ")), 2);
        QCOMPARE(l.count(QString(74, u'-')), 2);
        QVERIFY(l.contains("first run"));
        QVERIFY(l.indexOf("first run") < l.lastIndexOf("Marlix "));
        QVERIFY(l[1].startsWith("Program version: 1.82, Date/time: "));
        QCOMPARE(formatOfBlock(w.document(), 0).fontPointSize(), 16.0);
        // Text typed or added after the banner is in the plain font again.
        w.add("after");
        // The list was taken before the last add, so its final entry is the empty block that the
        // new line then fills.
        QCOMPARE(formatOfBlock(w.document(), l.size() - 1).fontPointSize(), 10.0);
    }

    void saveTxtWritesTextAndOneLineBreak()
    {
        QTemporaryDir dir;
        TlmkLstF w;
        w.add("one");
        w.add("@W two");
        const QString name = dir.filePath("listing.txt");
        w.saveTxtFile(name);
        // The document holds one, an empty line from the heading, the heading and an empty end
        // block. Saving writes CR LF between them and adds one more at the end, hence the two
        // pairs after the last text.
        QCOMPARE(readFile(name), QByteArray("one\r\n\r\n two\r\n\r\n"));

        TlmkLstF other;
        other.openTxtFile(name);
        // Reading back turns each CR LF into a single line break again.
        QVERIFY(other.document()->toPlainText().startsWith("one\n\n two\n"));
    }

    void richTextRoundTripKeepsHeadings()
    {
        QTemporaryDir dir;
        TlmkLstF w;
        w.add("@H..... Result .....");
        w.add("<plain> & text");
        const QString name = dir.filePath("listing.html");
        w.saveRtFile(name);
        // In the file the text must be escaped, or reading it back would take the word in angle
        // brackets for a tag and lose it.
        QVERIFY(readFile(name).contains("&lt;plain&gt; &amp; text"));

        TlmkLstF other;
        other.openRtFile(name);
        QCOMPARE(lines(other.document())[1], QStringLiteral("..... Result ....."));
        QCOMPARE(lines(other.document())[2], QStringLiteral("<plain> & text"));
        QCOMPARE(formatOfBlock(other.document(), 1).fontWeight(), int(QFont::Bold));
    }

    void fileErrorsAreReported()
    {
        TlmkLstF w;
        w.add("x");
        // The directory does not exist, so the file cannot be opened. The caller gets a FileError
        // to handle.
        QVERIFY_THROWS_EXCEPTION(marlix::FileError, w.saveTxtFile("/nonexistent-dir/listing.txt"));
        QVERIFY_THROWS_EXCEPTION(marlix::FileError, w.openTxtFile("/nonexistent-dir/listing.txt"));
    }

    void pdfExportHasPages()
    {
        QTemporaryDir dir;
        TlmkLstF w;
        // Keeps the export from opening the finished file in a viewer while the test runs.
        w.setOpenExportedPdf(false);
        for (int i = 0; i < 300; ++i)
            w.add("Specimen line");
        const QString name = dir.filePath("listing.pdf");
        w.exportPdf(name);
        const QByteArray pdf = readFile(name);
        QVERIFY(pdf.startsWith("%PDF"));
        // Counts page objects by the character after the word Page. The PDF's page tree has the
        // type Pages and must not be counted, so a plain search for the shorter word would give
        // one too many. 300 lines must need more than one page.
        QVERIFY(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page>") > 1);
    }

    void toolBarsShowIconsWithTheirWordsAsTips()
    {
        TlmkLstF w;
        w.resize(760, 560);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList words;
        for (const char* name : {"EditToolBar", "FormatToolBar"}) {
            auto* bar = w.findChild<QToolBar*>(name);
            QVERIFY(bar);
            for (QAction* a : bar->actions()) {
                if (a->isSeparator())
                    continue;
                // Without a desktop theme (as here) the drawn icons stand in.
                QVERIFY2(!a->icon().pixmap(24).isNull(), qPrintable(a->text()));
                // The buttons show icons alone, so the tip is where the user finds the word.
                QCOMPARE(a->toolTip(), a->text());
                auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
                QVERIFY(b);
                QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
                words << a->text();
            }
        }
        QCOMPARE(words, QStringList({"Open", "Save", "Copy", "Paste", "Cut", "Undo", "Redo", "Bold", "Italic",
                                     "Underline", "Strike-through", "Subscript", "Superscript", "Insert picture",
                                     "Insert special character", "Bullet", "Numbered list", "Text colour",
                                     "Background colour", "Align left", "Centre", "Align right", "Hyperlink",
                                     "Indent", "Unindent"}));
        // The Edit menu's entries are the bar's: same words, same icons.
        auto* copy = w.findChild<QToolBar*>("EditToolBar")->actions().at(3);
        // Compares pointers: menu and bar share one action object, so a change to its text, icon
        // or state reaches both.
        QVERIFY(w.menuBar()->actions().at(1)->menu()->actions().contains(copy));

        // A narrow window keeps its width; the bar puts what does not fit
        // behind its extension button.
        w.resize(220, 400);
        QApplication::processEvents();
        QCOMPARE(w.width(), 220);
        auto* format = w.findChild<QToolBar*>("FormatToolBar");
        // This is the name Qt itself gives to the button that opens the entries a tool bar has no
        // room for.
        auto* more = format->findChild<QToolButton*>("qt_toolbar_ext_button");
        QVERIFY(more && more->isVisible());
        QVERIFY(format->geometry().right() < w.width());
    }

    void closeHidesUntilRealExit()
    {
        int saved = 0;
        // Made on the heap because the window deletes itself at its real exit. The guard turns
        // null when that has happened.
        auto* w = new TlmkLstF;
        QPointer<TlmkLstF> guard(w);
        w->setPlacementSaver([&](QWidget*) { ++saved; });
        w->show();
        // A refused close makes close() return false, yet the window is hidden and its place is
        // saved.
        QVERIFY(!w->close());
        QVERIFY(w->isHidden());
        QCOMPARE(saved, 1);
        w->show();
        w->Reallyexit = true;
        QVERIFY(w->close());
        QCOMPARE(saved, 2);
        // The deletion is left to the event loop, so the test has to wait for it.
        QTRY_VERIFY(guard.isNull());
    }
};

MARLIX_UI_TEST(ListingTest);

#include "lmklst_test.moc"
