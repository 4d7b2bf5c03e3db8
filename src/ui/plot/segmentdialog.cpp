/*
 * Runs an editor window for segments, each a list of landmark numbers, over a specimen plot: it
 * tracks drags that start on a landmark, offers deletion by popup menu, loads segments from a file
 * and writes the result. relayout() maps the current specimen's landmarks to pixels; paint() and
 * the mouse handlers then work on that one mapping, so picture and hit tests agree. start_ and
 * dragging_ carry a drag from press to release, and hit_ carries the popup's segment to the delete
 * action. Loading and deleting finish in showCount(), which redraws as well.
 */
#include "segmentdialog.h"
#include "plotdialogs.h"

#include "ui/qtext.h"
#include "ui/widgets.h"

#include "model/file_names.h"
#include "model/platform.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace marlix::ui {

SegmentDialog::SegmentDialog(MarlixState& state, QWidget* mainWindow, ops::DialogInput input,
                             const SegmentEditorKind& kind)
    : PlotDialog(state, mainWindow, kind.descriptor),
      p_(input.p),
      loadDialog_(kind.loadDialog)
{
    // Stored first, because setSpecimenCount() below and relayout() read specimens_.
    specimens_ = std::move(input.data);
    setWindowTitle(kind.title);
    PaintBox = new ui::PaintBox;
    ScrollBox = scrollingPlot("ScrollBox", PaintBox);

    Preview = new PreviewSelector;
    Preview->setSpecimenCount(specimens_->Count());
    if (kind.linksPreview) {
        Preview->SpecIDLab->clear();
        Preview->installEventFilter(this);
    }

    ActionsGroup = named<QGroupBox>("GroupBox1", "Actions");
    LoadBtn = panelButton(kind.loadName, kind.loadText, kind.loadHint);
    CreateBtn = panelButton("CreateBtn", "Create", "Create file and close this window.");
    CreateBtn->setDefault(true);
    CancelBtn = panelButton("CancelBtn", "Cancel", kind.cancelHint);
    auto* actions = new QVBoxLayout(ActionsGroup);
    actions->addWidget(LoadBtn);
    actions->addWidget(CreateBtn);
    actions->addWidget(CancelBtn);

    CountLab = label(kind.countName, kind.countText);
    MessageLab = label("MessageLab", "");
    ReduceLabel = makeReduceLabel();

    RightPanel = named<QWidget>("Panel1");
    RightPanel->setFixedWidth(130);
    auto* panel = new QVBoxLayout(RightPanel);
    panel->setContentsMargins(4, 4, 4, 4);
    panel->addWidget(Preview);
    panel->addWidget(ActionsGroup);
    panel->addWidget(CountLab);
    panel->addWidget(MessageLab);
    panel->addWidget(ReduceLabel);
    panel->addStretch();

    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(ScrollBox, 1);
    l->addWidget(RightPanel);
    resize(kind.size);
    // Qt's fonts need more room than the original's; the panel must not squash.
    setMinimumHeight(330);
    ActionsGroup->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Preview->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    PopupMenu = named<QMenu>("PopupMenu", this);
    // Both editors call their segments links here.
    DeletePmenu = PopupMenu->addAction("Delete link");
    DeletePmenu->setObjectName("DeletelinkPmenu");
    LastPopupMenu = named<QMenu>("LastPopupMenu", this);
    DeleteLastPmenu = LastPopupMenu->addAction("Delete last link");
    DeleteLastPmenu->setObjectName("DeletelastlinkPMenu");

    // The box keeps a pointer, so the new landmarks relayout() puts into mapping_ reach it without
    // another call.
    PaintBox->setMapping(&mapping_);
    PaintBox->setPaintFn([this](QPainter& painter, QSize size) { paint(painter, size); });
    connect(PaintBox, &PaintBox::mousePressed, this, [this](QMouseEvent* e) { mouseDown(e); });
    connect(PaintBox, &PaintBox::mouseMoved, this, [this](QMouseEvent* e) { mouseMove(e); });
    connect(PaintBox, &PaintBox::mouseReleased, this, [this](QMouseEvent* e) { mouseUp(e); });
    connect(Preview, &PreviewSelector::specimenChanged, this, [this] { relayout(); });
    connect(LoadBtn, &QPushButton::clicked, this, [this] { load(); });
    connect(CreateBtn, &QPushButton::clicked, this, [this] { create(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
    connect(DeletePmenu, &QAction::triggered, this, [this] { deleteHit(); });
    connect(DeleteLastPmenu, &QAction::triggered, this, [this] { deleteLast(); });
    // However a menu closes, the red segment goes. The zero timer puts the redraw off until
    // control is back in the event loop, and this as its context cancels it if the dialog is gone.
    for (QMenu* m : {PopupMenu, LastPopupMenu})
        connect(m, &QMenu::aboutToHide, this, [this] { QTimer::singleShot(0, this, [this] { PaintBox->invalidate(); }); });
    // Last, since a size change can lead to relayout(), which uses the widgets built above.
    restorePlacement();
}

bool SegmentDialog::eventFilter(QObject* o, QEvent* e)
{
    // A click on the "Preview" group applies the edit's text again.
    if (o == Preview && e->type() == QEvent::MouseButtonPress)
        Preview->PreviewEditChange();
    return PlotDialog::eventFilter(o, e);
}

bool SegmentDialog::shown(const std::vector<int>& lms) const
{
    return std::all_of(lms.begin(), lms.end(), [this](int lm) { return shown(lm); });
}

void SegmentDialog::drawSegment(QPainter& p, const std::vector<int>& lms) const
{
    QPolygon line;
    for (int lm : lms)
        line << QPoint(pixel(lm).x, pixel(lm).y);
    p.drawPolyline(line);
}

void SegmentDialog::showCount()
{
    CountLab->setText(toQString(countText()));
    PaintBox->invalidate();
}

void SegmentDialog::relayout()
{
    const int current = Preview->current();
    // current is 1-based and 0 for none. specimens_ is empty after create(), and a late resize
    // then gets an empty plot.
    if (current >= 1 && specimens_ && current <= specimens_->Count())
        mapping_.setLandmarks(plotPoints((*specimens_)[current - 1], p_));
    else
        mapping_.setLandmarks({});
    // The panel's height is the window's, as the layout has no margins. The scroll area would not
    // do: its horizontal bar takes height, and the fit would change as the bar comes and goes.
    const PlotBox box = mapping_.HeightDrivenFit(RightPanel->height());
    PaintBox->setFixedSize(std::max(box.width, 1), std::max(box.height, 1));
    // Needed even at an unchanged size: another specimen brings other landmarks, and no resize
    // event would mark the picture stale.
    PaintBox->invalidate();
    // The hint shows exactly when the plot is wider than its window.
    QTimer::singleShot(0, this, [this] { ReduceLabel->setVisible(ScrollBox->horizontalScrollBar()->isVisible()); });
}

void SegmentDialog::paint(QPainter& p, QSize size)
{
    FillBackground(p, QRect(QPoint(0, 0), size));
    if (!mapping_.isDrawable())
        return;
    paintSegments(p);
}

void SegmentDialog::mouseDown(QMouseEvent* e)
{
    pressed();
    const int X = e->position().toPoint().x();
    const int Y = e->position().toPoint().y();
    if (e->button() == Qt::RightButton) {
        showPopup(X, Y);
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    start_ = mapping_.HitLandmark(X, Y);
    if (start_ == 0) {
        PaintBox->setCursor(Qt::ArrowCursor);
        return;
    }
    dragging_ = true;
    dragStarted();
}

void SegmentDialog::mouseMove(QMouseEvent* e)
{
    // Mouse tracking is on, so moves arrive without a button held too.
    if (!dragging_)
        return;
    const int X = e->position().toPoint().x();
    const int Y = e->position().toPoint().y();
    PaintBox->setCursor(Qt::PointingHandCursor);
    dragMoved(X, Y, mapping_.HitLandmark(X, Y));
}

void SegmentDialog::mouseUp(QMouseEvent* e)
{
    if (!dragging_ || e->button() != Qt::LeftButton)
        return;
    // Called before the resets below, while start_ still names the landmark the drag began on; the
    // argument is 0 when the release hits none.
    dragEnded(mapping_.HitLandmark(e->position().toPoint().x(), e->position().toPoint().y()));
    dragging_ = false;
    PaintBox->RubberBand(0, 0, 0, 0, false);
    PaintBox->setCursor(Qt::ArrowCursor);
    start_ = 0;
}

void SegmentDialog::highlight(const std::vector<int>& lms)
{
    if (!shown(lms))
        return;
    // The list is captured by value, because the function runs at later paints, after the caller's
    // vector is gone.
    PaintBox->setHighlight([this, lms](QPainter& p) {
        p.setPen(QPen(Qt::red, 1, Qt::DashLine));
        drawSegment(p, lms);
    });
}

void SegmentDialog::showPopup(int X, int Y)
{
    hit_ = 0;
    // The lowest number wins where segments cross, as the search ends at the first hit.
    for (int i = 1; i <= segmentCount() && hit_ == 0; ++i) {
        const std::vector<int> lms = segment(i);
        if (!shown(lms))
            continue;
        // Neighbours are tested in pairs: 3, 5, 8 gives 3-5 and 5-8, and a list of one landmark is
        // never hit.
        for (std::size_t k = 1; k < lms.size(); ++k)
            if (HitSegment(pixel(lms[k - 1]), pixel(lms[k]), X, Y)) {
                hit_ = i;
                break;
            }
    }
    const QPoint at = popupPosition(this, X, Y);
    if (hit_ > 0) {
        highlight(segment(hit_));
        // popup() returns at once, so hit_ must keep the number until deleteHit() runs.
        PopupMenu->popup(at);
    } else {
        if (segmentCount() > 0)
            highlight(segment(segmentCount()));
        LastPopupMenu->popup(at);
    }
}

void SegmentDialog::deleteHit()
{
    if (segmentCount() == 0 || hit_ == 0)
        return;
    deleteSegment(hit_);
    // The number named the deleted segment; kept, it could delete another one.
    hit_ = 0;
    showCount();
}

void SegmentDialog::deleteLast()
{
    deleteLastSegment();
    showCount();
}

void SegmentDialog::load()
{
    const auto name = chooseFile(loadDialog_, false);
    if (!name) {
        PaintBox->invalidate();
        return;
    }
    if (guarded([&] { loadSegments(*name); }))
        showCount();
}

void SegmentDialog::create()
{
    const bool ok = guarded([&] {
        state_.OutputDirectory = ExtractFileDir(state_.OutputFileName);
        createFile();
    });
    // On failure the window stays open with its specimens, so creating can be tried again.
    if (ok) {
        specimens_.reset();
        close();
    }
}

}  // namespace marlix::ui
