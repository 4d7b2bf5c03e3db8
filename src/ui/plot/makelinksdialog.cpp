// "Make link file": links made by dragging from landmark to landmark on the
// plot of one specimen, removed through popup menus, written as a links file.

#include "plotdialog.h"
#include "plotdialogs.h"
#include "plotwidget.h"

#include "ui/qtext.h"

#include "model/lmkcomm.h"
#include "model/platform.h"
#include "model/file_names.h"
#include "operations/MakeLinksFile.h"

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

namespace marlix::ui {

namespace {

// Builds a list of landmark pairs on the plot and hands it to the operation that writes it. A left
// press picks the start landmark, moves stretch a rubber band, and the release passes both ends to
// AddDraggedLink(), which decides whether links_ grows. A right click stores the link under the
// pointer in hit_ for the menu action that follows. links_ is shared by painting, the menus,
// loading and Create, and each change to it also updates the count label and requests a repaint.
// Choosing another specimen changes only the drawn points, not the links.
constexpr FileDialogSettings LinksFileDialog{"QMX files (*.QMX)|*.QMX", "QMX", "Links file", ""};

class TMakeLinksFileF : public PlotDialog {
public:
    // Needs a non-null input.data, because the specimen count is read from data_ while the widgets
    // are being built.
    TMakeLinksFileF(MarlixState& state, QWidget* mainWindow, ops::DialogInput input)
        : PlotDialog(state, mainWindow, "MakeLinksFileF"), data_(std::move(input.data)), p_(input.p)
    {
        setWindowTitle("Make link file");
        PaintBox = new ui::PaintBox;
        ScrollBox = new QScrollArea;
        ScrollBox->setObjectName("ScrollBox");
        ScrollBox->setWidget(PaintBox);
        // relayout() sets the paint box's size itself, so the scroll area must not stretch it. A
        // plot wider than the view then brings up the horizontal scroll bar, which the reduce hint
        // depends on.
        ScrollBox->setWidgetResizable(false);
        ScrollBox->setBackgroundRole(QPalette::Window);

        Preview = new PreviewSelector;
        Preview->setSpecimenCount(data_->Count());
        Preview->SpecIDLab->clear();
        Preview->installEventFilter(this);

        ActionsGroup = new QGroupBox("Actions");
        ActionsGroup->setObjectName("GroupBox1");
        LoadLinksBtn = makeButton("LoadLinksBtn", "Load links", "Load previous link file");
        CreateBtn = makeButton("CreateBtn", "Create", "Create file and close this window.");
        CreateBtn->setDefault(true);
        CancelBtn = makeButton("CancelBtn", "Cancel", "Close this window without creating file");
        auto* actions = new QVBoxLayout(ActionsGroup);
        actions->addWidget(LoadLinksBtn);
        actions->addWidget(CreateBtn);
        actions->addWidget(CancelBtn);

        nLinksLab = makeLabel("nLinksLab", "No links");
        MessageLab = makeLabel("MessageLab", "");
        ReduceLabel = makeReduceLabel();

        RightPanel = new QWidget;
        RightPanel->setObjectName("Panel1");
        RightPanel->setFixedWidth(130);
        auto* panel = new QVBoxLayout(RightPanel);
        panel->setContentsMargins(4, 4, 4, 4);
        panel->addWidget(Preview);
        panel->addWidget(ActionsGroup);
        panel->addWidget(nLinksLab);
        panel->addWidget(MessageLab);
        panel->addWidget(ReduceLabel);
        panel->addStretch();

        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        l->addWidget(ScrollBox, 1);
        l->addWidget(RightPanel);
        resize(383, 272);
        // Qt's fonts need more room than the original's; the panel must not squash.
        setMinimumHeight(330);
        // Fixed vertical policies hold both groups at their natural height; the stretch at the end
        // of the panel takes what is left over.
        ActionsGroup->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        Preview->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

        PopupMenu = new QMenu(this);
        PopupMenu->setObjectName("PopupMenu");
        DeletelinkPmenu = PopupMenu->addAction("Delete link");
        DeletelinkPmenu->setObjectName("DeletelinkPmenu");
        LastPopupMenu = new QMenu(this);
        LastPopupMenu->setObjectName("LastPopupMenu");
        DeletelastlinkPMenu = LastPopupMenu->addAction("Delete last link");
        DeletelastlinkPMenu->setObjectName("DeletelastlinkPMenu");

        PaintBox->setMapping(&mapping_);
        PaintBox->setPaintFn([this](QPainter& painter, QSize size) { PaintBoxPaint(painter, size); });
        connect(PaintBox, &PaintBox::mousePressed, this, [this](QMouseEvent* e) { PaintBoxMouseDown(e); });
        connect(PaintBox, &PaintBox::mouseMoved, this, [this](QMouseEvent* e) { PaintBoxMouseMove(e); });
        connect(PaintBox, &PaintBox::mouseReleased, this, [this](QMouseEvent* e) { PaintBoxMouseUp(e); });
        connect(Preview, &PreviewSelector::specimenChanged, this, [this] { relayout(); });
        connect(LoadLinksBtn, &QPushButton::clicked, this, [this] { LoadLinksBtnClick(); });
        connect(CreateBtn, &QPushButton::clicked, this, [this] { CreateBtnClick(); });
        connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
        connect(DeletelinkPmenu, &QAction::triggered, this, [this] { DeletelinkPmenuClick(); });
        connect(DeletelastlinkPMenu, &QAction::triggered, this, [this] { DeletelastlinkPMenuClick(); });
        // The repaint takes the highlighted link away when a menu closes. The zero timer puts it
        // off until control is back in the event loop, after the menu's own hiding has been
        // handled.
        for (QMenu* m : {PopupMenu, LastPopupMenu})
            connect(m, &QMenu::aboutToHide, this, [this] { QTimer::singleShot(0, this, [this] { PaintBox->invalidate(); }); });
        restorePlacement();
    }

protected:
    // Receives the events of Preview through installEventFilter() in the constructor. The press is
    // not swallowed here but goes on to the base class.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A click on the "Preview" group applies the edit's text again.
        if (o == Preview && e->type() == QEvent::MouseButtonPress)
            Preview->PreviewEditChange();
        return PlotDialog::eventFilter(o, e);
    }

private:
    // Loads the specimen chosen in Preview and fits it to the height of the right panel. The width
    // follows from that fit and may exceed the view, in which case the plot scrolls sideways.
    void relayout() override
    {
        const int current = Preview->current();
        // Preview counts specimens from 1 and the list from 0, so a current value of 3 reads
        // element 2. data_ is tested as well because Create and released() empty it. In the
        // remaining cases the mapping is emptied.
        if (current >= 1 && data_ && current <= data_->Count())
            mapping_.setLandmarks(plotPoints((*data_)[current - 1], p_));
        else
            mapping_.setLandmarks({});
        const PlotBox box = mapping_.HeightDrivenFit(RightPanel->height());
        PaintBox->setFixedSize(std::max(box.width, 1), std::max(box.height, 1));
        PaintBox->invalidate();
        // The hint shows exactly when the plot is wider than its window.
        QTimer::singleShot(0, this, [this] {
            ReduceLabel->setVisible(ScrollBox->horizontalScrollBar()->isVisible());
        });
    }

    // Takes a landmark number counted from 1 and does no range check. Callers test it with shown()
    // first, or use a number that came from a hit or from the loop over the points.
    PixelPoint pixel(int lm) const { return mapping_.pixels()[static_cast<std::size_t>(lm - 1)]; }
    bool shown(int lm) const { return lm >= 1 && lm <= static_cast<int>(mapping_.pixels().size()); }

    // Draws the markers first and the links after them, so the green lines lie on top. A link with
    // an end that has no point is passed over here but stays in links_.
    void PaintBoxPaint(QPainter& p, QSize size)
    {
        FillBackground(p, QRect(QPoint(0, 0), size));
        if (!mapping_.isDrawable())
            return;
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::red);
        for (int i = 1; i <= static_cast<int>(mapping_.pixels().size()); ++i)
            DrawLandmarkMarker(p, pixel(i), 5, QString::number(i));
        p.setPen(QPen(Qt::green, 1));
        for (const ops::Link& link : links_)
            if (shown(link.from) && shown(link.to))
                p.drawLine(pixel(link.from).x, pixel(link.from).y, pixel(link.to).x, pixel(link.to).y);
    }

    void PaintBoxMouseDown(QMouseEvent* e)
    {
        const int X = e->position().toPoint().x();
        const int Y = e->position().toPoint().y();
        if (e->button() == Qt::RightButton) {
            showPopup(X, Y);
            return;
        }
        if (e->button() != Qt::LeftButton)
            return;
        // A result of 0 means no landmark was hit. dragging_ then stays false, so the following
        // moves and the release are ignored.
        start_ = mapping_.HitLandmark(X, Y);
        if (start_ == 0) {
            PaintBox->setCursor(Qt::ArrowCursor);
            return;
        }
        dragging_ = true;
    }

    // Acts only during a drag, when start_ is known to be a hit landmark and pixel(start_) can be
    // read.
    void PaintBoxMouseMove(QMouseEvent* e)
    {
        if (!dragging_)
            return;
        const int X = e->position().toPoint().x();
        const int Y = e->position().toPoint().y();
        PaintBox->setCursor(Qt::PointingHandCursor);
        PaintBox->RubberBand(pixel(start_).x, pixel(start_).y, X, Y, true);
        const int h = mapping_.HitLandmark(X, Y);
        // Sounds on each move over a landmark other than the start, as a sign that a release there
        // would end on it.
        if (h != 0 && h != start_)
            state_.platform().beep();
    }

    // Finishes the drag. A press on 2 and a release on 5 calls AddDraggedLink() with 2 and 5; a
    // release away from the landmarks passes 0 as the end.
    void PaintBoxMouseUp(QMouseEvent* e)
    {
        // Releasing another button in the middle of a drag does not end it.
        if (!dragging_ || e->button() != Qt::LeftButton)
            return;
        const int end = mapping_.HitLandmark(e->position().toPoint().x(), e->position().toPoint().y());
        switch (ops::AddDraggedLink(links_, start_, end)) {
        case ops::TLinkAdd::Duplicate:
            MessageLab->setText(toQString(ops::DuplicateLinkMessage));
            break;
        case ops::TLinkAdd::Added:
            MessageLab->clear();
            nLinksLab->setText(toQString(ops::LinkCountText(links_)));
            PaintBox->invalidate();
            break;
        // Nothing was added, so the count, the message and the plot stay as they are.
        case ops::TLinkAdd::NoLink:
            break;
        }
        // The drag state is cleared whatever the outcome, so the next press starts afresh.
        dragging_ = false;
        start_ = 0;
        PaintBox->RubberBand(0, 0, 0, 0, false);
        PaintBox->setCursor(Qt::ArrowCursor);
    }

    void highlightLink(const ops::Link& link)
    {
        if (!shown(link.from) || !shown(link.to))
            return;
        const PixelPoint a = pixel(link.from);
        const PixelPoint b = pixel(link.to);
        // The two points are captured by value, so the highlight does not depend on the link
        // staying in links_.
        PaintBox->setHighlight([a, b](QPainter& p) {
            p.setPen(QPen(Qt::red, 1, Qt::DashLine));
            p.drawLine(a.x, a.y, b.x, b.y);
        });
    }

    // Searches the links in list order and stops at the first one near the pointer, so where two
    // cross, the earlier one is chosen.
    void showPopup(int X, int Y)
    {
        hit_ = 0;
        for (std::size_t i = 0; i < links_.size(); ++i) {
            const ops::Link& link = links_[i];
            if (shown(link.from) && shown(link.to) && HitSegment(pixel(link.from), pixel(link.to), X, Y)) {
                // Stored counting from 1, which leaves 0 free for no hit: the link at index 0
                // gives 1.
                hit_ = static_cast<int>(i) + 1;
                break;
            }
        }
        const QPoint at = popupPosition(this, X, Y);
        if (hit_ > 0) {
            highlightLink(links_[static_cast<std::size_t>(hit_ - 1)]);
            // popup() returns at once, so hit_ has to keep the choice until the action's signal
            // arrives.
            PopupMenu->popup(at);
        } else {
            // No link was hit, so the highlight goes to the last one, which is the link this menu
            // deletes.
            if (!links_.empty())
                highlightLink(links_.back());
            LastPopupMenu->popup(at);
        }
    }

    void DeletelinkPmenuClick()
    {
        if (links_.empty() || hit_ == 0)
            return;
        ops::DeleteLink(links_, hit_);
        // The position is no longer valid once the list has shrunk. After deleting link 3 of 3, a
        // kept value of 3 would point past the two that remain.
        hit_ = 0;
        nLinksLab->setText(toQString(ops::LinkCountText(links_)));
        PaintBox->invalidate();
    }

    // Works on the end of the list whatever hit_ holds, in step with the highlight that
    // showPopup() set.
    void DeletelastlinkPMenuClick()
    {
        ops::DeleteLastLink(links_);
        nLinksLab->setText(toQString(ops::LinkCountText(links_)));
        PaintBox->invalidate();
    }

    void LoadLinksBtnClick()
    {
        const auto name = chooseFile(LinksFileDialog, false);
        if (!name) {
            PaintBox->invalidate();
            return;
        }
        // Loaded into a separate list and moved over only on success, so a failed load leaves the
        // present links alone. A successful one replaces them and does not merge.
        ops::TLinkList loaded;
        if (!guarded([&] { loaded = ops::LoadLinks(state_.context(), *name, p_); }))
            return;
        links_ = std::move(loaded);
        nLinksLab->setText(toQString(ops::LinkCountText(links_)));
        PaintBox->invalidate();
    }

    // On failure the window stays open with the links kept, so Create can be pressed again.
    void CreateBtnClick()
    {
        const bool ok = guarded([&] {
            state_.OutputDirectory = ExtractFileDir(state_.OutputFileName);
            ops::CreateMakeLinksFile(state_.context(), state_.files(), links_);
        });
        if (ok) {
            data_.reset();
            close();
        }
    }

    // Frees the specimens before the base class does its part. After a successful Create data_ is
    // already empty, and resetting it again does nothing.
    void released() override
    {
        data_.reset();
        PlotDialog::released();
    }

    std::unique_ptr<TdataList> data_;
    int p_;
    // The order matters: hit_ is a position in this list, and the menu for the last link takes its
    // end.
    ops::TLinkList links_;
    PlotMapping mapping_{25, 25};
    // True only between a left press on a landmark and the release of that button.
    bool dragging_ = false;
    // Landmark number where the drag began, counted from 1; 0 means none.
    int start_ = 0;
    // Position in links_ of the link last right-clicked, counted from 1; 0 means none.
    int hit_ = 0;

    ui::PaintBox* PaintBox;
    QScrollArea* ScrollBox;
    QWidget* RightPanel;
    PreviewSelector* Preview;
    QGroupBox* ActionsGroup;
    QPushButton* LoadLinksBtn;
    QPushButton* CreateBtn;
    QPushButton* CancelBtn;
    QLabel* nLinksLab;
    QLabel* MessageLab;
    QLabel* ReduceLabel;
    // Both menus have the dialog as their parent and are deleted with it.
    QMenu* PopupMenu;
    QMenu* LastPopupMenu;
    QAction* DeletelinkPmenu;
    QAction* DeletelastlinkPMenu;
};

}  // namespace

// The specimens are opened before the dialog's constructor runs, and the dialog takes ownership of
// them.
QWidget* createMakeLinksDialog(MarlixState& state, QWidget* mainWindow)
{
    return new TMakeLinksFileF(state, mainWindow, ops::OpenMakeLinksFile(state.context(), state.files()));
}

}  // namespace marlix::ui
