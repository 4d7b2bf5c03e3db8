#include "plotdialog.h"
#include "plotdialogs.h"

#include "ui/dialogbase.h"
#include "ui/errorbox.h"
#include "ui/filedialogs.h"
#include "ui/placement.h"
#include "ui/qtext.h"

#include "model/lmkcnst.h"
#include "model/lmkcomm.h"
#include "model/platform.h"
#include "model/text_helpers.h"
#include "shell/settings.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include <filesystem>
#include <new>

namespace marlix::ui {

PlotDialog::PlotDialog(MarlixState& state, QWidget* mainWindow, const char* windowName)
    : QDialog(mainWindow),
      state_(state),
      windowName_(windowName)
{
    setObjectName(windowName);
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
}

PlotDialog::~PlotDialog() = default;

void PlotDialog::reject()
{
    close();
}

void PlotDialog::closeEvent(QCloseEvent* e)
{
    if (savePlacement_) {
        try {
            saveWindowPlacement(this, state_.IniFile, windowName_);
        } catch (const MarlixError&) {
            // A settings file that cannot be written must not keep the window open.
        }
    }
    if (!released_) {
        released_ = true;
        released();
    }
    // Not QDialog's: it would reject() again from inside the close and,
    // finding the window still visible, refuse every close but the frame's.
    e->accept();
}

void PlotDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    relayout();
}

void PlotDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    relayout();
    if (fitOnFirstShow_ && !e->spontaneous()) {
        fitOnFirstShow_ = false;
        growToShowPlot();
    }
}

void PlotDialog::growToShowPlot()
{
    auto* area = findChild<QScrollArea*>();
    if (!area || !area->widget())
        return;
    // The panels get their first sizes from the layout; fit the plot to those.
    if (layout())
        layout()->activate();
    relayout();
    // The fitting rules size the plot from the panel's height (or the
    // window's width) alone, so widening (or heightening) the window does
    // not change the plot: one step is enough.
    const QSize plot = area->widget()->size();
    const QSize view = area->maximumViewportSize();
    const QSize grow(std::max(plot.width() - view.width(), 0), std::max(plot.height() - view.height(), 0));
    if (grow.width() == 0 && grow.height() == 0)
        return;
    // Grown about its centre, where the window was placed.
    QRect r(pos() - QPoint(grow.width() / 2, grow.height() / 2), size() + grow);
    const QScreen* screen = this->screen();
    if (screen) {
        const QRect avail = screen->availableGeometry();
        const QSize frame = frameGeometry().size() - size();
        r.setSize(r.size().boundedTo(avail.size() - frame));
        r.moveRight(std::min(r.right(), avail.right() - frame.width()));
        r.moveBottom(std::min(r.bottom(), avail.bottom() - frame.height()));
        r.moveLeft(std::max(r.left(), avail.left()));
        r.moveTop(std::max(r.top(), avail.top()));
    }
    setGeometry(r);
    relayout();
}

void PlotDialog::released() {}

void PlotDialog::restorePlacement()
{
    fitOnFirstShow_ = !restoreWindowPlacement(this, state_.IniFile, windowName_);
}

bool PlotDialog::guarded(const std::function<void()>& work)
{
    return runCoreStep(this, state_, work);
}

std::optional<std::string> PlotDialog::chooseFile(const FileDialogSettings& settings, bool save)
{
    std::string dir = state_.CurrentDirectory;
    if (state_.IniFile)
        dir = state_.IniFile->ReadString("Files", "Directory", dir);
    dir = StripTrailingBackslash(dir);
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        dir.clear();
    return runSideFileDialog(this, settings, dir, save);
}

void PlotDialog::storeDirectory()
{
    if (!state_.IniFile)
        return;
    try {
        state_.IniFile->WriteString("Files", "Directory", state_.CurrentDirectory);
    } catch (const MarlixError&) {
        // The folder is a convenience; a settings file that cannot be written loses nothing else.
    }
}

std::vector<Tcoords> plotPoints(const TSpecimen& s, int p)
{
    std::vector<Tcoords> points;
    const int n = std::min(p, s.nLM());
    points.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 1; i <= n; ++i)
        points.push_back({s.getXY3(i, 1), s.getXY3(i, 2)});
    return points;
}

QPushButton* makeButton(const char* objectName, const QString& text, const QString& hint)
{
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QLabel* makeLabel(const char* objectName, const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(objectName);
    l->setTextFormat(Qt::PlainText);
    return l;
}

}  // namespace marlix::ui
