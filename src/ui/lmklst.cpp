/*
 * Shows report lines in an editable window and lets the user save, reopen, print or export them.
 * Lines enter through add, directly or by way of the function from sink, and wait in pending_
 * until insertPending writes them to the editor. drain does this in short timed rounds while the
 * window is visible, and flush does it all at once. Saving, printing and export take their text
 * from document(), which flushes first, so they include lines still waiting. File methods report
 * failure by throwing, and the click handlers call them through runGuarded.
 */
#include "lmklst.h"

#include "errorbox.h"
#include "help.h"
#include "qtext.h"
#include "qtplatform.h"
#include "widgets.h"

#include "model/platform.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDate>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextFrame>
#include <QTextList>
#include <QTime>
#include <QToolBar>
#include <QUrl>

#include <memory>

namespace marlix::ui {

namespace {

const QStringList& listingFamilies()
{
    // "Courier New" where it is installed, else the closest monospaced face.
    static const QStringList families{"Courier New", "Courier", "Liberation Mono", "Nimbus Mono PS",
                                      "DejaVu Sans Mono", "monospace"};
    return families;
}

QString fileErrorText(const QString& what, const QString& fileName, const QString& reason)
{
    return QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(fileName), reason);
}

QByteArray readWholeFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(fileErrorText("Cannot open file", fileName, f.errorString()).toStdString());
    QByteArray bytes = f.readAll();
    // readAll has no failure result of its own: it returns what it could read. Without this check
    // a file cut short by an error would pass for a complete one.
    if (f.error() != QFileDevice::NoError)
        throw FileError(fileErrorText("Cannot read file", fileName, f.errorString()).toStdString());
    return bytes;
}

void writeWholeFile(const QString& fileName, const QByteArray& bytes)
{
    // Written beside the target and renamed over it, so a failed write
    // never leaves half a listing in place of the old file.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw FileError(fileErrorText("Cannot create file", fileName, f.errorString()).toStdString());
    // After a short write commit is not reached, and the temporary file is dropped when `f` goes
    // out of scope, leaving the target as it was.
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw FileError(fileErrorText("Cannot write file", fileName, f.errorString()).toStdString());
}

QString dateTimeText()
{
    // Short date, but always with a four-digit year.
    const QLocale locale;
    QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    if (!dateFormat.contains(QLatin1String("yyyy"))) {
        // A short format such as "dd/MM/yy" becomes "dd/MM/yyyy"; a format without "yy" is used
        // unchanged.
        const auto at = dateFormat.indexOf(QLatin1String("yy"));
        if (at >= 0)
            dateFormat.replace(at, 2, QStringLiteral("yyyy"));
    }
    return QStringLiteral("Date/time: %1 %2")
        .arg(locale.toString(QDate::currentDate(), dateFormat),
             locale.toString(QTime::currentTime(), QLocale::LongFormat));
}

bool isOpenableScheme(const QUrl& url)
{
    // Links in a document opened from disk must not launch local programs.
    static const QStringList schemes{"http", "https", "mailto", "ftp"};
    // A relative address such as "page.html" has an empty scheme and is refused as well.
    return url.isValid() && schemes.contains(url.scheme().toLower());
}

}  // namespace

QTextCharFormat listingFormat(int pointSize, bool bold)
{
    QTextCharFormat f;
    f.setFontFamilies(listingFamilies());
    f.setFontStyleHint(QFont::Monospace);
    f.setFontFixedPitch(true);
    f.setFontPointSize(pointSize);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setForeground(Qt::black);
    return f;
}

// ---------------------------------------------------------------- LmkEditor

LmkEditor::LmkEditor(QWidget* parent) : QTextEdit(parent)
{
    // Without tracking, move events arrive only while a button is held, and the pointer would not
    // change when it passes over a link.
    viewport()->setMouseTracking(true);
}

void LmkEditor::mousePressEvent(QMouseEvent* e)
{
    // anchorAt gives an empty string away from links, and other buttons store one too, so an empty
    // value means that the coming release opens nothing.
    pressedAnchor_ = e->button() == Qt::LeftButton ? anchorAt(e->position().toPoint()) : QString();
    QTextEdit::mousePressEvent(e);
}

void LmkEditor::mouseReleaseEvent(QMouseEvent* e)
{
    // The base class finishes the selection first; the hasSelection test below depends on that.
    QTextEdit::mouseReleaseEvent(e);
    // A click (no drag selection) on the same link it started on opens it.
    if (e->button() == Qt::LeftButton && !pressedAnchor_.isEmpty() && !textCursor().hasSelection()
        && anchorAt(e->position().toPoint()) == pressedAnchor_)
        emit linkActivated(pressedAnchor_);
    pressedAnchor_.clear();
}

void LmkEditor::mouseMoveEvent(QMouseEvent* e)
{
    QTextEdit::mouseMoveEvent(e);
    viewport()->setCursor(anchorAt(e->position().toPoint()).isEmpty() ? Qt::IBeamCursor
                                                                      : Qt::PointingHandCursor);
}

// ----------------------------------------------------------------- TlmkLstF

TlmkLstF::TlmkLstF(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("lmkLstF");
    setWindowTitle("Report listing");
    resize(760, 560);

    Editor = new LmkEditor(this);
    Editor->setObjectName("Editor");
    Editor->setAcceptRichText(true);
    // This font serves text that carries no font of its own; the character format set below
    // applies to what is typed next.
    Editor->document()->setDefaultFont([] {
        QFont f;
        f.setFamilies(listingFamilies());
        f.setStyleHint(QFont::Monospace);
        f.setPointSize(10);
        return f;
    }());
    Editor->setCurrentCharFormat(listingFormat(10, false));
    Editor->setTextColor(Qt::black);
    setCentralWidget(Editor);
    connect(Editor, &LmkEditor::linkActivated, this, &TlmkLstF::openLink);

    // Each timeout gives one round of drain, which starts the timer again itself while lines
    // remain, so an idle window causes no wakeups.
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(0);
    connect(&flushTimer_, &QTimer::timeout, this, &TlmkLstF::drain);

    // The menus come first because buildToolBars puts the cut, copy and paste actions made there
    // on the bar.
    buildMenus();
    buildToolBars();
    // While this is false, closing the window only hides it; see closeEvent.
    Reallyexit = false;
}

TlmkLstF::~TlmkLstF() = default;

void TlmkLstF::Setup(const QString& n, const QString& v, const QString& cy, int hc)
{
    ProgramName = n;
    ProgVersion = v;
    CopyYear = cy;
    helpContext_ = hc;
}

TlmkLstF::LineKind TlmkLstF::kindOf(std::string_view s)
{
    // A marker needs at least one character of text after it: "@HResults" is a heading, but a bare
    // "@H" is shown as it stands.
    if (s.size() < 3)
        return LineKind::Plain;
    if (s.starts_with("@H"))
        return LineKind::Heading;
    if (s.starts_with("@W"))
        return LineKind::SmallHeading;
    return LineKind::Plain;
}

void TlmkLstF::add(std::string_view s)
{
    const LineKind kind = kindOf(s);
    pending_.push_back({kind, toQString(kind == LineKind::Plain ? s : s.substr(2))});
    const long long before = linesAdded_;
    // A heading counts as two because insertPending puts an empty line above it.
    linesAdded_ += kind == LineKind::Plain ? 1 : 2;
    // A timer already running is left alone; restarting it on each line would keep putting the
    // next round off. For a hidden window nothing is started, and showEvent does so later.
    if (!flushTimer_.isActive() && isVisible())
        flushTimer_.start(operationRunning_ ? 50 : 0);
    // Lines are collected and laid out in chunks between yield points (the
    // platform drains them before events run); a document edit per line
    // would make long listings crawl. Every 200 lines is such a point.
    if (before / 200 != linesAdded_ / 200)
        platform().processEvents();
}

AddProc TlmkLstF::sink()
{
    // The function holds a plain pointer to this window, so it must not be called after the window
    // is gone.
    return [this](std::string_view s) { add(s); };
}

void TlmkLstF::flush()
{
    // Nothing is left for the timer after this. Unlike drain, this works on a hidden window too,
    // and it takes as long as the whole backlog needs.
    flushTimer_.stop();
    insertPending(pending_.size());
}

void TlmkLstF::drain()
{
    // Text layout costs about 10 us a line: small chunks for at most a few
    // ms per round keep both the event loop and a running operation moving.
    // During a run the rounds are shorter and further apart, so the
    // operation keeps most of the time.
    constexpr std::size_t kChunk = 100;
    // The budget is in nanoseconds: 5 ms of work followed by a 50 ms wait during a run, so layout
    // takes roughly 9 percent of the time, and otherwise 12 ms with no wait between rounds.
    const qint64 budgetNs = operationRunning_ ? 5'000'000 : 12'000'000;
    flushTimer_.stop();
    // Layout for a window nobody sees is put off; the lines stay in pending_ until the window is
    // shown or flush is called.
    if (!isVisible())
        return;
    QElapsedTimer spent;
    spent.start();
    // The clock is read before each chunk and not within one, so a round may run over by the time
    // of one chunk. With 250 lines waiting the chunks are 100, 100 and 50 if time allows.
    while (!pending_.empty() && spent.nsecsElapsed() < budgetNs)
        insertPending(std::min(kChunk, pending_.size()));
    if (!pending_.empty())
        flushTimer_.start(operationRunning_ ? 50 : 0);
}

void TlmkLstF::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Picks up lines that arrived while the window was hidden, for which add started no timer.
    if (!pending_.empty())
        flushTimer_.start(operationRunning_ ? 50 : 0);
}

void TlmkLstF::insertPending(std::size_t count)
{
    // `count` must not exceed the size of pending_, as the loop indexes it unchecked; both callers
    // take it from that size.
    if (count == 0)
        return;
    static const QTextCharFormat plain = listingFormat(10, false);
    static const QTextCharFormat heading = listingFormat(14, true);
    static const QTextCharFormat smallHeading = listingFormat(12, true);

    // A separate cursor appends at the end of the document wherever the user's caret stands.
    QTextCursor cursor(Editor->document());
    cursor.movePosition(QTextCursor::End);
    // Grouping the insertions makes the batch a single undo step and saves a layout pass for each
    // of them.
    cursor.beginEditBlock();
    // Runs of plain lines go in as one insertion.
    QString run;
    auto flushRun = [&] {
        if (!run.isEmpty()) {
            cursor.insertText(run, plain);
            run.clear();
        }
    };
    for (std::size_t i = 0; i < count; ++i) {
        const Pending& p = pending_[i];
        if (p.kind == LineKind::Plain) {
            run += p.text;
            run += u'\n';
            continue;
        }
        // The line break before a heading still belongs to the plain run, so it is added before
        // the run is written. Plain "a", heading "B" and plain "c" go in as "a\n\n", then "B" in
        // its own format, then "\nc\n".
        run += u'\n';
        flushRun();
        cursor.insertText(p.text, p.kind == LineKind::Heading ? heading : smallHeading);
        run += u'\n';
    }
    flushRun();
    cursor.endEditBlock();
    // Done last, because the loop refers to the entries in place. Lines beyond `count` move to the
    // front and keep their order.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
    // New typing continues in the plain font, not in a heading's.
    QTextCursor end(Editor->document());
    end.movePosition(QTextCursor::End);
    end.setCharFormat(plain);
}

QTextDocument* TlmkLstF::document()
{
    flush();
    return Editor->document();
}

void TlmkLstF::Initialize()
{
    // Lines still waiting belong above the banner, which is appended at the end of the document.
    flush();
    QTextCursor c(Editor->document());
    c.movePosition(QTextCursor::End);
    c.beginEditBlock();
    const QTextCharFormat banner = listingFormat(16, true);
    c.insertText(ProgramName + u' ', banner);
    c.insertText(QStringLiteral("\n"), banner);
    c.insertText(QStringLiteral("Program version: %1, %2").arg(ProgVersion, dateTimeText()), banner);
    c.insertText(QStringLiteral("\n"), banner);
    const QTextCharFormat plain = listingFormat(10, false);
    c.insertText(QString(74, u'-') + u'\n', plain);
    c.setCharFormat(plain);
    c.endEditBlock();
    // The editor's own cursor is separate from `c`, so its typing format has to be set back to
    // plain as well.
    Editor->setCurrentCharFormat(plain);
    if (editBar_)
        editBar_->setFont(QFont(listingFamilies().first(), 10));
    if (formatBar_)
        formatBar_->setFont(QFont(listingFamilies().first(), 10));
}

// ------------------------------------------------------------ file commands

void TlmkLstF::openTxtFile(const QString& fileName)
{
    const QByteArray bytes = readWholeFile(fileName);
    // Dropped only after the file was read, so a failed read leaves both the listing and the
    // waiting lines intact. Lines kept here would turn up at the end of the opened file.
    pending_.clear();
    Editor->setPlainText(toQString(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))));
}

void TlmkLstF::saveTxtFile(const QString& fileName)
{
    QString text = document()->toPlainText();
    text.replace(QChar::Nbsp, u' ');
    text.replace(QChar::LineSeparator, u'\n');
    text += u'\n';
    // This must be the last replacement: earlier ones bring the breaks to a single "\n", and each
    // is now widened. "a\nb" is saved as "a\r\nb\r\n".
    text.replace(u'\n', QStringLiteral("\r\n"));
    writeWholeFile(fileName, text.toUtf8());
}

void TlmkLstF::openRtFile(const QString& fileName)
{
    const QByteArray bytes = readWholeFile(fileName);
    pending_.clear();
    // Only QTextDocument's HTML subset is understood; nothing in it runs.
    Editor->setHtml(QString::fromUtf8(bytes));
}

void TlmkLstF::saveRtFile(const QString& fileName)
{
    // Written in UTF-8 because openRtFile decodes its bytes as UTF-8.
    writeWholeFile(fileName, document()->toHtml().toUtf8());
}

void TlmkLstF::printTo(QPrinter& printer)
{
    printer.setPageMargins(QMarginsF(20, 50, 20, 50), QPageLayout::Point);
    QPainter painter;
    // Tried before any layout work, so a printer that cannot start costs nothing and the error
    // names its output.
    if (!painter.begin(&printer))
        throw FileError(fileErrorText("Cannot print to", printer.outputFileName(), "the printer refused the job")
                            .toStdString());

    // Page size, fonts and margins are changed for printing only on this copy; the document in the
    // editor keeps its layout.
    std::unique_ptr<QTextDocument> doc(document()->clone());
    QFont defaultFont("Arial");
    defaultFont.setPointSize(10);
    doc->setDefaultFont(defaultFont);
    // Set before the page size and the page count, so that text is measured at the printer's
    // resolution instead of the screen's.
    doc->documentLayout()->setPaintDevice(&printer);
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    frame.setMargin(0);
    doc->rootFrame()->setFrameFormat(frame);

    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QFontMetricsF footerMetrics(defaultFont, &printer);
    // A strip two text lines high is kept free at the bottom of each page for its number. The
    // document is paginated with the remaining height, so its page breaks fall where the loop
    // below cuts.
    const qreal footer = footerMetrics.height() * 2;
    const qreal bodyHeight = page.height() - footer;
    doc->setPageSize(QSizeF(page.width(), bodyHeight));

    const int pages = doc->pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            printer.newPage();
        painter.save();
        // The document is one tall column of pages. With a page height of 1000 and a footer of 40
        // the body is 960, so the third page (i = 2) begins at 1920 and is moved up by that much.
        // The clip keeps its neighbours from showing.
        const QRectF view(0, i * bodyHeight, page.width(), bodyHeight);
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        // Text without a colour of its own would otherwise take the palette's, which may be light
        // under a dark desktop theme.
        context.palette.setColor(QPalette::Text, Qt::black);
        doc->documentLayout()->draw(&painter, context);
        // Undoes the shift and the clip, so the page number is placed in page coordinates, below
        // the body.
        painter.restore();
        painter.setFont(defaultFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, bodyHeight, page.width(), footer), Qt::AlignCenter,
                         QString::asprintf("%d", i + 1));
    }
    // Some failures show only when the job is closed, so the result of end() is checked too.
    if (!painter.end())
        throw FileError(fileErrorText("Cannot print to", printer.outputFileName(), "the job failed").toStdString());
}

void TlmkLstF::exportPdf(const QString& fileName)
{
    BusyCursorGuard busy(platform());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printTo(printer);
    // A last check that the export left a regular file at that name, made before anything tries to
    // open it.
    if (!QFileInfo(fileName).isFile())
        throw FileError(fileErrorText("Cannot write file", fileName, "no PDF was written").toStdString());
    if (openExportedPdf_)
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

// -------------------------------------------------------------------- menus

void TlmkLstF::buildMenus()
{
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("Open TXT file ...", this, &TlmkLstF::OpenTxtClick)->setObjectName("OpenTxtItem");
    file->addAction("Open RT file ...", this, &TlmkLstF::OpenRtClick)->setObjectName("OpenRtItem");
    file->addAction("Save TXT file ...", this, &TlmkLstF::SaveTxtClick)->setObjectName("SaveTxtItem");
    file->addAction("Save RT file ...", this, &TlmkLstF::SaveRtClick)->setObjectName("SaveRtItem");
    file->addAction("Clear", this, &TlmkLstF::ClearClick)->setObjectName("ClearItem");
    file->addAction("Print...", this, &TlmkLstF::PrintClick)->setObjectName("PrintItem");
    file->addAction("Export to PDF ...", this, &TlmkLstF::ExportPdfClick)->setObjectName("ExportPdfItem");
    file->addSeparator();
    file->addAction("E&xit", this, &TlmkLstF::ExitClick)->setObjectName("ExitItem");

    QMenu* edit = menuBar()->addMenu("Edit");
    edit->addAction("Select all", QKeySequence::SelectAll, Editor, &QTextEdit::selectAll);
    // These three are kept in members for buildToolBars, so that enabling or changing one affects
    // both places.
    cutAction_ = edit->addAction(themeIcon("edit-cut"), "Cut", QKeySequence::Cut, Editor, &QTextEdit::cut);
    copyAction_ = edit->addAction(themeIcon("edit-copy"), "Copy", QKeySequence::Copy, Editor, &QTextEdit::copy);
    pasteAction_ = edit->addAction(themeIcon("edit-paste"), "Paste", QKeySequence::Paste, Editor, &QTextEdit::paste);

    QMenu* help = menuBar()->addMenu("Help");
    help->addAction("Contents", QKeySequence::HelpContents, this, &TlmkLstF::ContentsClick);
    help->addSeparator();
    help->addAction("&About...", this, &TlmkLstF::AboutClick);
}

void TlmkLstF::mergeFormat(const QTextCharFormat& f)
{
    QTextCursor c = Editor->textCursor();
    // With nothing selected the format goes to the word at the caret. `c` is a copy, so the user
    // sees no selection appear.
    if (!c.hasSelection())
        c.select(QTextCursor::WordUnderCursor);
    // Merging changes only the properties set in `f`: making text bold keeps its colour and size.
    // The editor's current format is merged as well, so typing goes on in the new style.
    c.mergeCharFormat(f);
    Editor->mergeCurrentCharFormat(f);
}

void TlmkLstF::buildToolBars()
{
    // Icons only; each action's words are its tool tip and show beside its
    // icon in the bar's overflow menu when the window is too narrow for it.
    auto iconAction = [](QToolBar* bar, const char* icon, const QString& words) {
        QAction* a = bar->addAction(themeIcon(QString::fromLatin1(icon)), words);
        a->setToolTip(words);
        return a;
    };
    editBar_ = addToolBar("Edit");
    editBar_->setObjectName("EditToolBar");
    editBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(iconAction(editBar_, "document-open", "Open"), &QAction::triggered, this, &TlmkLstF::OpenTxtClick);
    connect(iconAction(editBar_, "document-save", "Save"), &QAction::triggered, this, &TlmkLstF::SaveTxtClick);
    editBar_->addSeparator();
    // The Edit menu's own actions, so that menu and bar show the same icons.
    for (QAction* a : {copyAction_, pasteAction_, cutAction_})
        editBar_->addAction(a);
    connect(iconAction(editBar_, "edit-undo", "Undo"), &QAction::triggered, Editor, &QTextEdit::undo);
    connect(iconAction(editBar_, "edit-redo", "Redo"), &QAction::triggered, Editor, &QTextEdit::redo);

    addToolBarBreak();
    formatBar_ = addToolBar("Format");
    formatBar_->setObjectName("FormatToolBar");
    formatBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The helper lambdas end with this function while the connections stay, so each connected slot
    // holds its own copy of `apply`.
    auto toggle = [this, iconAction](const char* icon, const QString& words, auto apply) {
        QAction* a = iconAction(formatBar_, icon, words);
        a->setCheckable(true);
        // `triggered` fires on the user's click and not when code sets the check mark, so setting
        // a button's state from code would not reformat text.
        connect(a, &QAction::triggered, this, [this, apply](bool on) {
            QTextCharFormat f;
            apply(f, on);
            mergeFormat(f);
        });
        return a;
    };
    auto command = [this, iconAction](const char* icon, const QString& words, auto run) {
        connect(iconAction(formatBar_, icon, words), &QAction::triggered, this, run);
    };
    toggle("format-text-bold", "Bold",
           [](QTextCharFormat& fmt, bool on) { fmt.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    toggle("format-text-italic", "Italic", [](QTextCharFormat& fmt, bool on) { fmt.setFontItalic(on); });
    toggle("format-text-underline", "Underline", [](QTextCharFormat& fmt, bool on) { fmt.setFontUnderline(on); });
    toggle("format-text-strikethrough", "Strike-through",
           [](QTextCharFormat& fmt, bool on) { fmt.setFontStrikeOut(on); });
    // Subscript and superscript are values of one alignment property, so applying either replaces
    // the other, and switching either off returns to the normal baseline.
    toggle("format-text-subscript", "Subscript", [](QTextCharFormat& fmt, bool on) {
        fmt.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
    });
    toggle("format-text-superscript", "Superscript", [](QTextCharFormat& fmt, bool on) {
        fmt.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
    });
    formatBar_->addSeparator();
    command("insert-image", "Insert picture", [this] {
        const QString name = QFileDialog::getOpenFileName(this, "Insert picture", QString(),
                                                          "Images (*.png *.jpg *.jpeg *.bmp *.gif *.svg)");
        if (!name.isEmpty())
            Editor->textCursor().insertImage(name);
    });
    command("accessories-character-map", "Insert special character", [this] {
        static const QStringList chars = QString::fromUtf8(
            "\u00b0 \u00b1 \u00b5 \u00b2 \u00b3 \u00d7 \u00f7 \u2248 \u2264 \u2265 \u2260 \u221e "
            "\u03b1 \u03b2 \u03b3 \u03b4 \u03bb \u03c0 \u03c3 \u03a3 \u00a9 \u00a7 \u2192 \u2190")
                                             .split(u' ');
        bool ok = false;
        const QString c =
            QInputDialog::getItem(this, "Insert special character", "Character:", chars, 0, false, &ok);
        if (ok && !c.isEmpty())
            Editor->insertPlainText(c);
    });
    command("format-list-unordered", "Bullet",
            [this] { Editor->textCursor().createList(QTextListFormat::ListDisc); });
    command("format-list-ordered", "Numbered list",
            [this] { Editor->textCursor().createList(QTextListFormat::ListDecimal); });
    command("format-text-color", "Text colour", [this] {
        const QColor c = QColorDialog::getColor(Editor->textColor(), this, "Text colour");
        // The colour dialog returns an invalid colour when cancelled, and the text is then left
        // alone.
        if (c.isValid()) {
            QTextCharFormat fmt;
            fmt.setForeground(c);
            mergeFormat(fmt);
        }
    });
    command("format-fill-color", "Background colour", [this] {
        const QColor c = QColorDialog::getColor(Qt::yellow, this, "Background colour");
        if (c.isValid()) {
            QTextCharFormat fmt;
            fmt.setBackground(c);
            mergeFormat(fmt);
        }
    });
    formatBar_->addSeparator();
    // AlignAbsolute keeps this at the left edge even in right-to-left paragraphs, where a plain
    // AlignLeft would be mirrored.
    command("format-justify-left", "Align left",
            [this] { Editor->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); });
    command("format-justify-center", "Centre", [this] { Editor->setAlignment(Qt::AlignHCenter); });
    command("format-justify-right", "Align right",
            [this] { Editor->setAlignment(Qt::AlignRight | Qt::AlignAbsolute); });
    command("insert-link", "Hyperlink", [this] {
        bool ok = false;
        const QString href = QInputDialog::getText(this, "Hyperlink", "Address:", QLineEdit::Normal,
                                                   QStringLiteral("https://"), &ok);
        if (!ok || href.isEmpty())
            return;
        QTextCursor c = Editor->textCursor();
        QTextCharFormat fmt;
        fmt.setAnchor(true);
        fmt.setAnchorHref(href);
        fmt.setForeground(Qt::blue);
        fmt.setFontUnderline(true);
        // Selected text becomes the link's wording; without a selection the address itself is
        // inserted and shown.
        if (c.hasSelection())
            c.mergeCharFormat(fmt);
        else
            c.insertText(href, fmt);
    });
    auto indent = [this](int delta) {
        QTextCursor c = Editor->textCursor();
        QTextBlockFormat b = c.blockFormat();
        // The level stops at 0, so Unindent on a paragraph at the margin gives max(0, -1) and
        // changes nothing.
        b.setIndent(std::max(0, b.indent() + delta));
        c.setBlockFormat(b);
    };
    command("format-indent-more", "Indent", [indent] { indent(1); });
    command("format-indent-less", "Unindent", [indent] { indent(-1); });
}

QString TlmkLstF::askSaveName(const QString& filter, const QString& suffix)
{
    QFileDialog dialog(this, "Save listing file");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    // A name typed without an extension receives this one: "listing" comes back as "listing.txt"
    // for suffix "txt".
    dialog.setDefaultSuffix(suffix);
    // An empty name stands for a cancelled dialog, and the save handlers test for it.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString TlmkLstF::askOpenName(const QString& filter)
{
    return QFileDialog::getOpenFileName(this, QString(), QString(), filter);
}

void TlmkLstF::runGuarded(const std::function<void()>& f)
{
    // Stops MarlixError here, so it does not escape from a slot into Qt's event loop; exceptions
    // of other types pass through.
    try {
        f();
    } catch (const MarlixError& e) {
        showErrorBox(this, toQString(e.what()));
    }
}

void TlmkLstF::OpenTxtClick()
{
    const QString name = askOpenName("TXT files (*.txt)");
    if (!name.isEmpty())
        runGuarded([&] { openTxtFile(name); });
}

void TlmkLstF::OpenRtClick()
{
    const QString name = askOpenName("HTML rich text files (*.html *.htm)");
    if (!name.isEmpty())
        runGuarded([&] { openRtFile(name); });
}

void TlmkLstF::SaveTxtClick()
{
    const QString name = askSaveName("TXT files (*.txt)", "txt");
    if (!name.isEmpty())
        runGuarded([&] { saveTxtFile(name); });
}

void TlmkLstF::SaveRtClick()
{
    const QString name = askSaveName("HTML rich text files (*.html *.htm)", "html");
    if (!name.isEmpty())
        runGuarded([&] { saveRtFile(name); });
}

void TlmkLstF::ClearClick()
{
    Initialize();
}

void TlmkLstF::PrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    // The dialog writes the user's choices into `printer`, which printTo then uses, so both share
    // the one object.
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    runGuarded([&] { printTo(printer); });
}

void TlmkLstF::ExportPdfClick()
{
    const QString name = askSaveName("PDF files (*.pdf)", "pdf");
    if (!name.isEmpty())
        runGuarded([&] { exportPdf(name); });
}

void TlmkLstF::ExitClick()
{
    // Goes through closeEvent, so Exit also hides the window unless Reallyexit is set.
    close();
}

void TlmkLstF::ContentsClick()
{
    // Without a help topic set by Setup the manual's contents page, topic 1, is shown.
    showHelpTopic(helpContext_ > 0 ? helpContext_ : 1, this);
}

void TlmkLstF::AboutClick()
{
    if (aboutHandler_) {
        aboutHandler_();
        return;
    }
    // With no handler set, an existing top-level window is found by its object name; if there is
    // none, the command does nothing.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("AboutF")) {
            w->show();
            w->raise();
            return;
        }
    }
}

void TlmkLstF::openLink(const QString& href)
{
    const QUrl url(href);
    // The check covers links typed in this window as well as those from an opened file, as both
    // arrive here through linkActivated.
    if (!isOpenableScheme(url)) {
        showErrorBox(this, QStringLiteral("Only web and mail links are opened: %1").arg(href));
        return;
    }
    QDesktopServices::openUrl(url);
}

void TlmkLstF::closeEvent(QCloseEvent* e)
{
    // Runs on both paths and before hide(), while the window is still in the place to be
    // remembered.
    if (placementSaver_)
        placementSaver_(this);
    if (Reallyexit) {
        // On a real exit the window deletes itself after the accepted close, so it must live on
        // the heap, and functions obtained from sink() are dead from then on.
        setAttribute(Qt::WA_DeleteOnClose);
        e->accept();
        return;
    }
    // Refusing the close keeps the object, its text and its pending lines, ready to be shown
    // again.
    e->ignore();
    hide();
}

}  // namespace marlix::ui
