#pragma once
// The segment editor behind "Make link file" and "Make sliders file": a plot
// of one specimen on which segments of landmarks (2 for a link, 3 for a
// slider) are dragged out, hit and deleted through pop-up menus, loaded
// from a file and written by Create. What differs between the two, the drag
// and the drawing, the operation's rules and its file, is left to the
// dialog of each operation.

#include "plotdialog.h"
#include "plotwidget.h"

#include "model/lmkcomm.h"
#include "operations/landmarkInput.h"
#include "shell/plot_geometry.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QMenu;
class QMouseEvent;
class QPainter;
class QPushButton;
class QScrollArea;

namespace marlix::ui {

/// The side file of both editors (the sliders dialog too offers it as "Links file").
inline constexpr FileDialogSettings LinksFileDialog{"QMX files (*.QMX)|*.QMX", "QMX", "Links file", ""};

/// The texts and names that make a segment editor a links or a sliders dialog.
struct SegmentEditorKind {
    DialogDescriptor descriptor;
    const char* title;
    const char* loadName;   // the Load button: object name, caption, hint
    const char* loadText;
    const char* loadHint;
    const char* cancelHint;
    const char* countName;  // the count label: object name and first text
    const char* countText;
    FileDialogSettings loadDialog;
    QSize size;
    /// The links dialog shows no specimen ID and re-applies the preview's
    /// number when its group is clicked.
    bool linksPreview;
};

class SegmentDialog : public PlotDialog {
public:
    SegmentDialog(MarlixState& state, QWidget* mainWindow, ops::DialogInput input, const SegmentEditorKind& kind);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

    // What each operation supplies.
    virtual int segmentCount() const = 0;
    /// The landmark numbers of segment i (1-based), in drawing order.
    virtual std::vector<int> segment(int i) const = 0;
    virtual void deleteSegment(int i) = 0;
    virtual void deleteLastSegment() = 0;
    virtual std::string countText() const = 0;
    /// Replaces the segments by those of `fileName`; raises as the core does.
    virtual void loadSegments(const std::string& fileName) = 0;
    virtual void createFile() = 0;
    virtual void paintSegments(QPainter& p) = 0;
    /// Any press on the plot, before it is looked at.
    virtual void pressed() {}
    /// A left press on landmark `start_` begins a drag.
    virtual void dragStarted() {}
    virtual void dragMoved(int X, int Y, int hit) = 0;
    /// The left button released over landmark `end` (0: none).
    virtual void dragEnded(int end) = 0;

    PixelPoint pixel(int lm) const { return mapping_.pixels()[static_cast<std::size_t>(lm - 1)]; }
    bool shown(int lm) const { return lm >= 1 && lm <= static_cast<int>(mapping_.pixels().size()); }
    bool shown(const std::vector<int>& lms) const;
    /// Draws the segment as a polyline through its landmarks.
    void drawSegment(QPainter& p, const std::vector<int>& lms) const;
    void showCount();
    int landmarkCount() const { return p_; }

    PlotMapping mapping_{25, 25};
    int start_ = 0;
    ui::PaintBox* PaintBox;
    QLabel* MessageLab;

private:
    void relayout() override;
    /// The plot is fitted to the panel's height.
    Qt::Orientation bandDirection() const override { return Qt::Horizontal; }
    void paint(QPainter& p, QSize size);
    void mouseDown(QMouseEvent* e);
    void mouseMove(QMouseEvent* e);
    void mouseUp(QMouseEvent* e);
    void highlight(const std::vector<int>& lms);
    void showPopup(int X, int Y);
    void deleteHit();
    void deleteLast();
    void load();
    void create();

    int p_;
    FileDialogSettings loadDialog_;
    bool dragging_ = false;
    int hit_ = 0;

    QScrollArea* ScrollBox;
    QWidget* RightPanel;
    PreviewSelector* Preview;
    QGroupBox* ActionsGroup;
    QPushButton *LoadBtn, *CreateBtn, *CancelBtn;
    QLabel *CountLab, *ReduceLabel;
    QMenu *PopupMenu, *LastPopupMenu;
    QAction *DeletePmenu, *DeleteLastPmenu;
};

}  // namespace marlix::ui
