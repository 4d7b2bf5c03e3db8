// "Make sliders file": one drag over three landmarks (start, semilandmark,
// end) makes a slider; written as a sliders file. The editor is the segment
// dialog's.

#include "plotdialogs.h"
#include "segmentdialog.h"

#include "ui/qtext.h"

#include "model/platform.h"
#include "operations/MakeLinksFile.h"
#include "operations/MakeSlidersFile.h"

#include <QLabel>
#include <QPainter>

namespace marlix::ui {

namespace {

// The sliders file is offered under the links file's title, and the pop-up
// menus say "link" as in the links dialog.
const SegmentEditorKind SlidersEditor{{"MakeSlidersFileF"}, "Make sliders file", "LoadSemiBtn", "Load Semi.",
                                      "Load previous sliders file", "Close this window without creating LMK file",
                                      "nSemiLab", "No semilandmarks", LinksFileDialog, QSize(374, 259), false};

// Collects sliders as triples of landmarks (before, slider, after) in sliders_, which painting,
// counting, loading, deleting and file creation work on. The segment dialog supplies start_ and
// calls the overrides as the mouse moves. A drag has two phases told apart by semi_: while it is
// 0, dragMoved looks for the middle landmark through chooseSemilandmark; once it is set, dragMoved
// looks for the end. dragEnded then offers the three numbers to the list and clears semi_ for the
// next drag.
class TMakeSlidersFileF : public SegmentDialog, public OptionsDialog<ops::MakeSlidersOptions> {
public:
    TMakeSlidersFileF(MarlixState& state, QWidget* mainWindow, ops::DialogInput input)
        : SegmentDialog(state, mainWindow, std::move(input), SlidersEditor)
    {
    }

    ops::MakeSlidersOptions options() const override { return {"", sliders_}; }

private:
    int segmentCount() const override { return static_cast<int>(sliders_.size()); }
    std::vector<int> segment(int i) const override
    {
        // Segments are numbered from 1, so segment 1 is sliders_[0] and i must lie in
        // 1..segmentCount().
        const ops::Slider& s = sliders_[static_cast<std::size_t>(i - 1)];
        return {s.before, s.slider, s.after};
    }
    void deleteSegment(int i) override { ops::DeleteSlider(sliders_, i); }
    void deleteLastSegment() override { ops::DeleteLastSlider(sliders_); }
    std::string countText() const override { return ops::SliderCountText(sliders_); }
    void loadSegments(const std::string& fileName) override
    {
        sliders_ = ops::LoadSliders(state_.context(), fileName, landmarkCount());
    }
    void createFile() override { ops::CreateMakeSlidersFile(state_.context(), state_.files(), sliders_); }

    void paintSegments(QPainter& p) override
    {
        if (landmarkCount() <= 1)
            return;
        p.setPen(QPen(Qt::green, 1, Qt::DashLine));
        for (int i = 1; i <= segmentCount(); ++i)
            if (shown(segment(i)))
                drawSegment(p, segment(i));
        p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        // Markers are drawn after the dashed lines so that they lie on top. Landmarks that slide
        // are hollow, the others filled red: with the single slider 3, 4, 5 only landmark 4 is
        // hollow.
        for (int i = 1; i <= static_cast<int>(mapping_.pixels().size()); ++i) {
            p.setBrush(ops::IsSemilandmark(sliders_, i) ? QBrush(Qt::NoBrush) : QBrush(Qt::red));
            DrawLandmarkMarker(p, pixel(i), 5, QString::number(i));
        }
    }

    void pressed() override { MessageLab->clear(); }
    void dragStarted() override { semi_ = 0; }

    void dragMoved(int X, int Y, int hit) override
    {
        if (semi_ == 0) {
            // No middle landmark yet, so the band runs from the start to the pointer.
            // chooseSemilandmark may set semi_ here, and the next move then starts its band at the
            // new landmark.
            PaintBox->RubberBand(pixel(start_).x, pixel(start_).y, X, Y, true);
            chooseSemilandmark(hit);
            return;
        }
        PaintBox->RubberBand(pixel(semi_).x, pixel(semi_).y, X, Y, true);
        // The beep marks a valid end: a third landmark that does not complete a slider already
        // listed. With start 3 and middle 4, reaching 5 beeps, while 3, 4 and empty space (hit 0)
        // stay silent.
        if (hit != 0 && hit != start_ && hit != semi_ && !ops::SliderExists(sliders_, start_, semi_, hit)) {
            state_.platform().beep();
            MessageLab->clear();
        }
    }

    void chooseSemilandmark(int hit)
    {
        switch (ops::ChooseSemilandmark(sliders_, start_, hit)) {
        case ops::TSemiChoice::DuplicateSemi:
            MessageLab->setText(toQString(ops::DuplicateSemiMessage));
            break;
        case ops::TSemiChoice::Chosen: {
            semi_ = hit;
            // The band from the start has done its work; the fixed yellow line set below replaces
            // it, and dragMoved draws its next band from semi_.
            PaintBox->RubberBand(0, 0, 0, 0, false);
            const PixelPoint a = pixel(start_);
            const PixelPoint b = pixel(semi_);
            // The two pixels are captured by value, so the function does not depend on the locals
            // of this call when it is run later for painting.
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
    }

    void dragEnded(int end) override
    {
        bool repainted = true;
        switch (ops::AddDraggedSlider(sliders_, start_, semi_, end)) {
        case ops::TSliderAdd::Duplicate:
            MessageLab->setText(toQString(ops::DuplicateLinkMessage));
            PaintBox->invalidate();
            break;
        case ops::TSliderAdd::Added:
            MessageLab->clear();
            showCount();
            break;
        case ops::TSliderAdd::NoSemi:
            MessageLab->clear();
            PaintBox->invalidate();
            break;
        case ops::TSliderAdd::NoSlider:
            // Nothing was added and no message changed, so a repaint is needed only if a middle
            // landmark had been chosen; the test after the switch decides that.
            repainted = false;
            break;
        }
        if (semi_ != 0 && !repainted)
            PaintBox->invalidate();  // takes the yellow line away
        semi_ = 0;
    }

    ops::TSliderList sliders_;
    // Middle landmark of the drag under way, numbered from 1; 0 means none chosen yet.
    int semi_ = 0;
};

}  // namespace

QWidget* createMakeSlidersDialog(MarlixState& state, QWidget* mainWindow)
{
    // The input is opened before the dialog is constructed, so an exception from opening leaves no
    // half-built window.
    return new TMakeSlidersFileF(state, mainWindow, ops::OpenMakeSlidersFile(state.context(), state.files()));
}

}  // namespace marlix::ui
