#pragma once
// The report listing window: a rich-text document that receives every report
// line through `add` (the target of `Listing`), and that the user can edit,
// save as plain text or HTML, print and export to PDF.

#include "model/lmkcnst.h"

#include <QMainWindow>
#include <QTextCharFormat>
#include <QTextEdit>
#include <QTimer>

#include <deque>
#include <functional>
#include <string_view>
#include <vector>

class QAction;
class QPrinter;
class QTextDocument;
class QToolBar;

namespace marlix::ui {

/// The editor: links open with the system's handler on a plain click.
class LmkEditor : public QTextEdit {
    Q_OBJECT
public:
    explicit LmkEditor(QWidget* parent = nullptr);

signals:
    void linkActivated(const QString& href);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QString pressedAnchor_;
};

class TlmkLstF : public QMainWindow {
    Q_OBJECT
public:
    explicit TlmkLstF(QWidget* parent = nullptr);
    ~TlmkLstF() override;

    void Setup(const QString& n, const QString& v, const QString& cy, int hc);
    /// Appends the banner.
    void Initialize();
    /// Appends one report line; "@H" and "@W" give headings. The text is
    /// always plain: markup and addresses in it stay as they are.
    void add(std::string_view s);
    /// `add` bound as the program's listing sink.
    AddProc sink();
    /// Moves every waiting line into the document.
    void flush();
    /// Moves at most a chunk of waiting lines into the document, and asks
    /// for another round later while lines remain, so that a long listing
    /// never holds up the event loop for long. Lines wait while the window
    /// is hidden: laying out text nobody sees would slow every operation.
    void drain();
    bool hasPendingLines() const { return !pending_.empty(); }
    /// While an operation runs, the listing takes a smaller share of the
    /// time between its yield points.
    void setOperationRunning(bool on) { operationRunning_ = on; }

    /// The document with every line added so far.
    QTextDocument* document();

    // File commands; they throw FileError when a file cannot be read or written.
    void openTxtFile(const QString& fileName);
    void saveTxtFile(const QString& fileName);
    void openRtFile(const QString& fileName);
    void saveRtFile(const QString& fileName);
    void exportPdf(const QString& fileName);
    /// Lays the document out on pages with the listing's margins and page numbers.
    void printTo(QPrinter& printer);

    /// Only a real close (program end) frees the window; otherwise it hides.
    bool Reallyexit = false;
    QString ProgramName;
    QString ProgVersion;
    QString CopyYear;
    int helpContext() const { return helpContext_; }

    LmkEditor* Editor = nullptr;

    /// Whether an exported PDF is opened in the system's viewer.
    void setOpenExportedPdf(bool on) { openExportedPdf_ = on; }
    /// Called on every close with this window; the main window stores the placement.
    void setPlacementSaver(std::function<void(QWidget*)> saver) { placementSaver_ = std::move(saver); }
    /// Shows the About box; by default the top-level window named "AboutF".
    void setAboutHandler(std::function<void()> h) { aboutHandler_ = std::move(h); }

    enum class LineKind { Plain, Heading, SmallHeading };
    static LineKind kindOf(std::string_view s);

public slots:
    void OpenTxtClick();
    void OpenRtClick();
    void SaveTxtClick();
    void SaveRtClick();
    void ClearClick();
    void PrintClick();
    void ExportPdfClick();
    void ExitClick();
    void ContentsClick();
    void AboutClick();
    void openLink(const QString& href);

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    struct Pending {
        LineKind kind;
        QString text;
    };

    void buildMenus();
    void buildToolBars();
    QString askSaveName(const QString& filter, const QString& suffix);
    QString askOpenName(const QString& filter);
    void runGuarded(const std::function<void()>& f);
    void mergeFormat(const QTextCharFormat& f);
    void insertPending(std::size_t count);

    int helpContext_ = 0;
    std::deque<Pending> pending_;
    long long linesAdded_ = 0;
    QTimer flushTimer_;
    bool operationRunning_ = false;
    bool openExportedPdf_ = true;
    std::function<void(QWidget*)> placementSaver_;
    std::function<void()> aboutHandler_;
    QAction* cutAction_ = nullptr;
    QAction* copyAction_ = nullptr;
    QAction* pasteAction_ = nullptr;
    QToolBar* editBar_ = nullptr;
    QToolBar* formatBar_ = nullptr;
};

/// Character formats of the listing: the plain font and the two heading fonts.
QTextCharFormat listingFormat(int pointSize, bool bold);

}  // namespace marlix::ui
