// "Make sliders file": one drag over three landmarks (start, semilandmark,
// end) makes a slider; popup menus remove them; Create writes the file.

#include "plotdialog.h"
#include "plotdialogs.h"
#include "plotwidget.h"

#include "ui/qtext.h"

#include "model/lmkcomm.h"
#include "model/platform.h"
#include "operations/MakeLinksFile.h"
#include "model/file_names.h"
#include "operations/MakeSlidersFile.h"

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

// Makes sliders, each of three landmark numbers, with a drag in two stages. The press sets start_;
// while semi_ is 0, moves ask ChooseSemilandmark() whether the landmark under the pointer can be
// the middle one. Once it is chosen, the rubber band runs on from there, and the release passes
// the three numbers to AddDraggedSlider(). sliders_ is the shared result: it is painted, shortened
// by the menus, replaced by loading and handed to the writer by Create. A right click leaves its
// find in hit_ for the menu action.
constexpr FileDialogSettings SlidersFileDialog{"QMX files (*.QMX)|*.QMX", "QMX", "Links file", ""};

class TMakeSlidersFileF : public PlotDialog {
public:
    // input.data must not be null, since Preview gets its specimen count from data_ during
    // construction.
    TMakeSlidersFileF(MarlixState& state, QWidget* mainWindow, ops::DialogInput input)
        : PlotDialog(state, mainWindow, "MakeSlidersFileF"), data_(std::move(input.data)), p_(input.p)
    {
        setWindowTitle("Make sliders file");
        PaintBox = new ui::PaintBox;
        ScrollBox = new QScrollArea;
        ScrollBox->setObjectName("ScrollBox");
        ScrollBox->setWidget(PaintBox);
        // The paint box keeps the size that relayout() gives it, and the scroll area shows scroll
        // bars when that is larger than the view.
        ScrollBox->setWidgetResizable(false);
        ScrollBox->setBackgroundRole(QPalette::Window);

        Preview = new PreviewSelector;
        Preview->setSpecimenCount(data_->Count());

        ActionsGroup = new QGroupBox("Actions");
        ActionsGroup->setObjectName("GroupBox1");
        LoadSemiBtn = makeButton("LoadSemiBtn", "Load Semi.", "Load previous sliders file");
        CreateBtn = makeButton("CreateBtn", "Create", "Create file and close this window.");
        CreateBtn->setDefault(true);
        CancelBtn = makeButton("CancelBtn", "Cancel", "Close this window without creating LMK file");
        auto* actions = new QVBoxLayout(ActionsGroup);
        actions->addWidget(LoadSemiBtn);
        actions->addWidget(CreateBtn);
        actions->addWidget(CancelBtn);

        nSemiLab = makeLabel("nSemiLab", "No semilandmarks");
        MessageLab = makeLabel("MessageLab", "");
        ReduceLabel = makeReduceLabel();

        RightPanel = new QWidget;
        RightPanel->setObjectName("Panel1");
        RightPanel->setFixedWidth(130);
        auto* panel = new QVBoxLayout(RightPanel);
        panel->setContentsMargins(4, 4, 4, 4);
        panel->addWidget(Preview);
        panel->addWidget(ActionsGroup);
        panel->addWidget(nSemiLab);
        panel->addWidget(MessageLab);
        panel->addWidget(ReduceLabel);
        panel->addStretch();

        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        l->addWidget(ScrollBox, 1);
        l->addWidget(RightPanel);
        resize(374, 259);
        // Qt's fonts need more room than the original's; the panel must not squash.
        setMinimumHeight(330);
        // With fixed vertical policies the two groups keep their height, and the stretch below the
        // labels absorbs the rest.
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
        connect(LoadSemiBtn, &QPushButton::clicked, this, [this] { LoadSemiBtnClick(); });
        connect(CreateBtn, &QPushButton::clicked, this, [this] { CreateBtnClick(); });
        connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
        connect(DeletelinkPmenu, &QAction::triggered, this, [this] { DeletelinkPmenuClick(); });
        connect(DeletelastlinkPMenu, &QAction::triggered, this, [this] { DeletelastlinkPMenuClick(); });
        // Closing a menu must remove the red highlight. The repaint waits for the next turn of the
        // event loop, so it does not run inside the menu's own hiding.
        for (QMenu* m : {PopupMenu, LastPopupMenu})
            connect(m, &QMenu::aboutToHide, this, [this] { QTimer::singleShot(0, this, [this] { PaintBox->invalidate(); }); });
        // Last step, because relayout() needs the panel, the preview and the paint box.
        restorePlacement();
    }

private:
    // Takes the specimen selected in Preview, fits its points to the panel's height and sizes the
    // paint box to the result. sliders_ is not touched, so the same sliders appear on whichever
    // specimen is shown.
    void relayout() override
    {
        const int current = Preview->current();
        // Specimen 1 is element 0 of the list. An empty data_, or a number outside 1 to Count(),
        // leads to an empty mapping.
        if (current >= 1 && data_ && current <= data_->Count())
            mapping_.setLandmarks(plotPoints((*data_)[current - 1], p_));
        else
            mapping_.setLandmarks({});
        const PlotBox box = mapping_.HeightDrivenFit(RightPanel->height());
        // A fit without extent still gives a box of 1 by 1 pixel.
        PaintBox->setFixedSize(std::max(box.width, 1), std::max(box.height, 1));
        PaintBox->invalidate();
        // Checked after control has returned to the event loop, when the scroll area has had a
        // chance to react to the new size.
        QTimer::singleShot(0, this, [this] {
            ReduceLabel->setVisible(ScrollBox->horizontalScrollBar()->isVisible());
        });
    }

    // The number counts from 1 and must be in range: 1 reads index 0, while 0 would wrap round to
    // a huge index.
    PixelPoint pixel(int lm) const { return mapping_.pixels()[static_cast<std::size_t>(lm - 1)]; }
    bool shown(int lm) const { return lm >= 1 && lm <= static_cast<int>(mapping_.pixels().size()); }
    // A slider can be drawn only if all three of its landmarks have a point; one that is absent
    // rules out the whole slider.
    bool shown(const ops::Slider& s) const { return shown(s.before) && shown(s.slider) && shown(s.after); }

    // Uses the painter's current pen, so painting and highlighting share the shape and differ in
    // colour. The caller must have checked shown(s), because the points are read without a test.
    void drawSlider(QPainter& p, const ops::Slider& s) const
    {
        const PixelPoint a = pixel(s.before);
        const PixelPoint m = pixel(s.slider);
        const PixelPoint b = pixel(s.after);
        const QPoint line[3] = {{a.x, a.y}, {m.x, m.y}, {b.x, b.y}};
        p.drawPolyline(line, 3);
    }

    // Draws the sliders before the markers, so the markers and their numbers stay on top of the
    // dashed lines.
    void PaintBoxPaint(QPainter& p, QSize size)
    {
        FillBackground(p, QRect(QPoint(0, 0), size));
        if (p_ <= 1 || !mapping_.isDrawable())
            return;
        p.setPen(QPen(Qt::green, 1, Qt::DashLine));
        for (const ops::Slider& s : sliders_)
            if (shown(s))
                drawSlider(p, s);
        p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        for (int i = 1; i <= static_cast<int>(mapping_.pixels().size()); ++i) {
            // Landmarks that serve as semilandmarks get a hollow marker and the others a red one,
            // so a new slider changes the look of its middle point at the next repaint.
            p.setBrush(ops::IsSemilandmark(sliders_, i) ? QBrush(Qt::NoBrush) : QBrush(Qt::red));
            DrawLandmarkMarker(p, pixel(i), 5, QString::number(i));
        }
    }

    void PaintBoxMouseDown(QMouseEvent* e)
    {
        // Any button press clears the message left by the previous action.
        MessageLab->clear();
        const int X = e->position().toPoint().x();
        const int Y = e->position().toPoint().y();
        if (e->button() == Qt::RightButton) {
            showPopup(X, Y);
            return;
        }
        if (e->button() != Qt::LeftButton)
            return;
        start_ = mapping_.HitLandmark(X, Y);
        // A press beside the landmarks starts no drag, and the moves and the release that follow
        // are ignored.
        if (start_ == 0) {
            PaintBox->setCursor(Qt::ArrowCursor);
            return;
        }
        dragging_ = true;
        // A new drag begins in the first stage, with no middle landmark chosen.
        semi_ = 0;
    }

    // Runs both stages of the drag. Pressing on 4 and moving over 5 sets semi_ to 5 if that is
    // accepted; moving on to 6 and releasing there hands over 4, 5, 6.
    void PaintBoxMouseMove(QMouseEvent* e)
    {
        if (!dragging_)
            return;
        const int X = e->position().toPoint().x();
        const int Y = e->position().toPoint().y();
        PaintBox->setCursor(Qt::PointingHandCursor);
        const int h = mapping_.HitLandmark(X, Y);
        if (semi_ == 0) {
            PaintBox->RubberBand(pixel(start_).x, pixel(start_).y, X, Y, true);
            switch (ops::ChooseSemilandmark(sliders_, start_, h)) {
            case ops::TSemiChoice::DuplicateSemi:
                MessageLab->setText(toQString(ops::DuplicateSemiMessage));
                break;
            // The loose band is replaced by a fixed yellow line from the start to the middle
            // landmark; the next move draws a new band from the middle. semi_ must be set before
            // pixel(semi_) is read.
            case ops::TSemiChoice::Chosen: {
                semi_ = h;
                PaintBox->RubberBand(0, 0, 0, 0, false);
                const PixelPoint a = pixel(start_);
                const PixelPoint b = pixel(semi_);
                PaintBox->setHighlight([a, b](QPainter& p) {
                    p.setPen(QPen(Qt::yellow, 1, Qt::SolidLine));
                    p.drawLine(a.x, a.y, b.x, b.y);
                });
                MessageLab->clear();
                state_.platform().beep();
                break;
            }
            case ops::TSemiChoice::NoHit:
                break;
            }
            // Ends the first stage for this event, so the move that picks the middle landmark is
            // not also taken as reaching the third.
            return;
        }
        PaintBox->RubberBand(pixel(semi_).x, pixel(semi_).y, X, Y, true);
        // Beeps only where a release could complete a new slider: over a landmark that is neither
        // the start nor the middle, and whose triple is not in the list yet.
        if (h != 0 && h != start_ && h != semi_ && !ops::SliderExists(sliders_, start_, semi_, h)) {
            state_.platform().beep();
            MessageLab->clear();
        }
    }

    // Ends the drag and reports the outcome. semi_ may still be 0 here, when the button is
    // released before a middle landmark was chosen.
    void PaintBoxMouseUp(QMouseEvent* e)
    {
        if (!dragging_ || e->button() != Qt::LeftButton)
            return;
        const int end = mapping_.HitLandmark(e->position().toPoint().x(), e->position().toPoint().y());
        // Records whether a case below has already requested a repaint, so that the check after
        // the switch does not ask for a second one.
        bool repainted = false;
        switch (ops::AddDraggedSlider(sliders_, start_, semi_, end)) {
        case ops::TSliderAdd::Duplicate:
            MessageLab->setText(toQString(ops::DuplicateLinkMessage));
            PaintBox->invalidate();
            repainted = true;
            break;
        case ops::TSliderAdd::Added:
            MessageLab->clear();
            nSemiLab->setText(toQString(ops::SliderCountText(sliders_)));
            PaintBox->invalidate();
            repainted = true;
            break;
        case ops::TSliderAdd::NoSemi:
            MessageLab->clear();
            PaintBox->invalidate();
            repainted = true;
            break;
        // No repaint is requested here, yet the yellow line may be showing; the check below deals
        // with that.
        case ops::TSliderAdd::NoSlider:
            break;
        }
        dragging_ = false;
        PaintBox->RubberBand(0, 0, 0, 0, false);
        // Has to come before semi_ is cleared, because a non-zero semi_ is the sign that the
        // yellow line was drawn.
        if (semi_ != 0 && !repainted)
            PaintBox->invalidate();  // takes the yellow line away
        start_ = 0;
        semi_ = 0;
        PaintBox->setCursor(Qt::ArrowCursor);
    }

    void highlightSlider(const ops::Slider& s)
    {
        if (!shown(s))
            return;
        // The slider is captured by value, so the highlight does not refer into sliders_, while
        // its points are looked up when it is drawn.
        PaintBox->setHighlight([this, s](QPainter& p) {
            p.setPen(QPen(Qt::red, 1, Qt::DashLine));
            drawSlider(p, s);
        });
    }

    // Finds the slider under the right click and opens the matching menu. The first match in list
    // order wins.
    void showPopup(int X, int Y)
    {
        hit_ = 0;
        for (std::size_t i = 0; i < sliders_.size(); ++i) {
            const ops::Slider& s = sliders_[i];
            if (!shown(s))
                continue;
            // A slider has two legs, and a click near either one counts. For 4, 5, 6 the segments
            // 4 to 5 and 5 to 6 are tried.
            if (HitSegment(pixel(s.before), pixel(s.slider), X, Y) || HitSegment(pixel(s.slider), pixel(s.after), X, Y)) {
                // Counted from 1, so that 0 can mean no hit; the lookup below subtracts 1 again.
                hit_ = static_cast<int>(i) + 1;
                break;
            }
        }
        const QPoint at = popupPosition(this, X, Y);
        if (hit_ > 0) {
            highlightSlider(sliders_[static_cast<std::size_t>(hit_ - 1)]);
            PopupMenu->popup(at);
        } else {
            // Marks the slider that the menu for the last one would remove. With an empty list
            // there is nothing to mark, but the menu still opens.
            if (!sliders_.empty())
                highlightSlider(sliders_.back());
            LastPopupMenu->popup(at);
        }
    }

    void DeletelinkPmenuClick()
    {
        // Without a stored hit there is nothing to delete.
        if (sliders_.empty() || hit_ == 0)
            return;
        ops::DeleteSlider(sliders_, hit_);
        // Cleared because the deletion shifts later sliders down by one, so the old position may
        // now mean a different slider.
        hit_ = 0;
        nSemiLab->setText(toQString(ops::SliderCountText(sliders_)));
        PaintBox->invalidate();
    }

    // Ignores hit_ and removes from the end of the list, which is the slider showPopup()
    // highlighted.
    void DeletelastlinkPMenuClick()
    {
        ops::DeleteLastSlider(sliders_);
        nSemiLab->setText(toQString(ops::SliderCountText(sliders_)));
        PaintBox->invalidate();
    }

    // Replaces the whole list with the one from the chosen file. Cancelling the file dialog
    // changes no sliders.
    void LoadSemiBtnClick()
    {
        const auto name = chooseFile(SlidersFileDialog, false);
        if (!name) {
            PaintBox->invalidate();
            return;
        }
        // Reading goes into a temporary list, so an error during loading leaves sliders_ and its
        // count as they were.
        ops::TSliderList loaded;
        if (!guarded([&] { loaded = ops::LoadSliders(state_.context(), *name, p_); }))
            return;
        sliders_ = std::move(loaded);
        nSemiLab->setText(toQString(ops::SliderCountText(sliders_)));
        PaintBox->invalidate();
    }

    // Writes the sliders and closes the window if guarded() reports success. After a failure the
    // sliders and the specimens are kept, and the window stays usable.
    void CreateBtnClick()
    {
        const bool ok = guarded([&] {
            state_.OutputDirectory = ExtractFileDir(state_.OutputFileName);
            ops::CreateMakeSlidersFile(state_.context(), state_.files(), sliders_);
        });
        if (ok) {
            // The specimens are no longer needed once the file is written; relayout() tests data_
            // and copes with its absence.
            data_.reset();
            close();
        }
    }

    // Drops the specimens first and then lets the base class finish. Harmless after Create, where
    // data_ is empty already.
    void released() override
    {
        data_.reset();
        PlotDialog::released();
    }

    std::unique_ptr<TdataList> data_;
    int p_;
    // List order is significant: it sets the positions that hit_ stores and decides which slider
    // counts as the last.
    ops::TSliderList sliders_;
    PlotMapping mapping_{25, 25};
    bool dragging_ = false;
    // Landmark where the drag began, counted from 1, with 0 for none.
    int start_ = 0;
    // Middle landmark of the current drag. 0 means the first stage is still running; any other
    // value moves the drag to the second.
    int semi_ = 0;
    // One-based position of the slider last right-clicked, kept from showPopup() until the delete
    // action runs.
    int hit_ = 0;

    ui::PaintBox* PaintBox;
    QScrollArea* ScrollBox;
    QWidget* RightPanel;
    PreviewSelector* Preview;
    QGroupBox* ActionsGroup;
    QPushButton* LoadSemiBtn;
    QPushButton* CreateBtn;
    QPushButton* CancelBtn;
    QLabel* nSemiLab;
    QLabel* MessageLab;
    QLabel* ReduceLabel;
    QMenu* PopupMenu;
    QMenu* LastPopupMenu;
    QAction* DeletelinkPmenu;
    QAction* DeletelastlinkPMenu;
};

}  // namespace

// Opens the specimens first, then moves them into the new dialog; if opening throws, no dialog is
// created.
QWidget* createMakeSlidersDialog(MarlixState& state, QWidget* mainWindow)
{
    return new TMakeSlidersFileF(state, mainWindow, ops::OpenMakeSlidersFile(state.context(), state.files()));
}

}  // namespace marlix::ui
