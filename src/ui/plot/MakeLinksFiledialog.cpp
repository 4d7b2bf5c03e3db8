// "Make link file": links dragged from landmark to landmark on the plot of
// one specimen, written as a links file. The editor is the segment dialog's.

#include "plotdialogs.h"
#include "segmentdialog.h"

#include "ui/qtext.h"

#include "model/platform.h"
#include "operations/MakeLinksFile.h"

#include <QLabel>
#include <QPainter>

namespace marlix::ui {

namespace {

const SegmentEditorKind LinksEditor{{"MakeLinksFileF"}, "Make link file", "LoadLinksBtn", "Load links",
                                    "Load previous link file", "Close this window without creating file",
                                    "nLinksLab", "No links", LinksFileDialog, QSize(383, 272), true};

// The base class drives the editing through the overrides below, and links_ is the one list they
// all read or change, so drawing, counting, options and the written file agree.
class TMakeLinksFileF : public SegmentDialog, public OptionsDialog<ops::MakeLinksOptions> {
public:
    TMakeLinksFileF(MarlixState& state, QWidget* mainWindow, ops::DialogInput input)
        : SegmentDialog(state, mainWindow, std::move(input), LinksEditor)
    {
    }

    ops::MakeLinksOptions options() const override { return {"", links_}; }

private:
    int segmentCount() const override { return static_cast<int>(links_.size()); }
    std::vector<int> segment(int i) const override
    {
        // Segments are numbered from 1 and the vector from 0, so segment 1 reads links_[0]. The
        // index is not checked: i must lie in 1..segmentCount().
        const ops::Link& link = links_[static_cast<std::size_t>(i - 1)];
        return {link.from, link.to};
    }
    void deleteSegment(int i) override { ops::DeleteLink(links_, i); }
    void deleteLastSegment() override { ops::DeleteLastLink(links_); }
    std::string countText() const override { return ops::LinkCountText(links_); }
    void loadSegments(const std::string& fileName) override
    {
        // The loaded list replaces the current one; if LoadLinks throws, the assignment never
        // happens and the links drawn so far stay.
        links_ = ops::LoadLinks(state_.context(), fileName, landmarkCount());
    }
    void createFile() override { ops::CreateMakeLinksFile(state_.context(), state_.files(), links_); }

    void paintSegments(QPainter& p) override
    {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::red);
        for (int i = 1; i <= static_cast<int>(mapping_.pixels().size()); ++i)
            DrawLandmarkMarker(p, pixel(i), 5, QString::number(i));
        p.setPen(QPen(Qt::green, 1));
        // Drawn after the landmarks, so links lie on top of the markers. A link that is not shown
        // is skipped here but still counts in segmentCount().
        for (int i = 1; i <= segmentCount(); ++i)
            if (shown(segment(i)))
                drawSegment(p, segment(i));
    }

    void dragMoved(int X, int Y, int hit) override
    {
        PaintBox->RubberBand(pixel(start_).x, pixel(start_).y, X, Y, true);
        // Beeps when the drag is over a landmark other than its start: from landmark 3, a hit of 0
        // or 3 is silent and 7 beeps.
        if (hit != 0 && hit != start_)
            state_.platform().beep();
    }

    void dragEnded(int end) override
    {
        // Only an added link changes the count and clears an earlier message; NoLink leaves the
        // label as it was.
        switch (ops::AddDraggedLink(links_, start_, end)) {
        case ops::TLinkAdd::Duplicate:
            MessageLab->setText(toQString(ops::DuplicateLinkMessage));
            break;
        case ops::TLinkAdd::Added:
            MessageLab->clear();
            showCount();
            break;
        case ops::TLinkAdd::NoLink:
            break;
        }
    }

    // A link's number is its position here plus one, so it holds only until the list changes.
    ops::TLinkList links_;
};

}  // namespace

QWidget* createMakeLinksDialog(MarlixState& state, QWidget* mainWindow)
{
    // The input is opened before the constructor runs, so an error there leaves no half-built
    // window.
    return new TMakeLinksFileF(state, mainWindow, ops::OpenMakeLinksFile(state.context(), state.files()));
}

}  // namespace marlix::ui
