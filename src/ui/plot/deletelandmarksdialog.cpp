// "Delete landmarks": one ticked row per landmark; unticked rows are dropped
// and the rows' order is the new order. The plot of the first specimen shows
// what stays and the number each landmark will get.

#include "plotdialog.h"
#include "ui/widgets.h"
#include "plotdialogs.h"
#include "plotwidget.h"

#include "ui/checklist.h"
#include "ui/help.h"
#include "ui/qtext.h"

#include "model/lmkcomm.h"
#include "model/specimen.h"
#include "operations/deletelandmarks.h"
#include "model/file_names.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace marlix::ui {

namespace {

// Shows a reorderable check list of landmarks beside a plot of the first specimen and passes the
// listed rows to the operation that writes the result. Each list item carries its landmark's
// original number, so a moved row still knows which landmark it stands for. landmarkRows() reads
// the list afresh on every call; painting, options() and Create go through it and so work from the
// same ticks and order. Changes in the list or the check box request a repaint, while relayout()
// also refits the plot to the window.
constexpr int SourceNumberRole = Qt::UserRole;

class TDeleteLandmarksF : public PlotDialog, public OptionsDialog<ops::DeleteLandmarksOptions> {
public:
    TDeleteLandmarksF(MarlixState& state, QWidget* mainWindow, ops::DialogInput opened)
        : PlotDialog(state, mainWindow, {"DeleteLandmarksF", DeleteLandmarksTopic}),
          p_(opened.p)
    {
        specimens_ = std::move(opened.data);
        setWindowTitle("Delete landmarks");
        ListView = new CheckList("ListView");
        ListView->setToolTip("Check selected, enlarge winow to see more.");
        ListView->setColumnCount(1);
        ListView->setHeaderHidden(true);

        ActionsGroup = new QGroupBox("Actions");
        ActionsGroup->setObjectName("GroupBox1");
        MoveUpBtn = panelButton("MoveUpBtn", "Move up", "Move landmark up");
        MoveDownBtn = panelButton("MoveDownBtn", "Move down", "Move landmark down");
        ExcludeAllBtn = panelButton("ExcludeAllBtn", "Exclude all", "Exclude all from list");
        IncludeAllBtn = panelButton("IncludeAllBtn", "Include all", "Include all in list");
        CreateBtn = panelButton("CreateBtn", "Create", "Create LMK file and close this window.");
        CreateBtn->setDefault(true);
        CancelBtn = panelButton("CancelBtn", "Cancel", "Close this window without creating LMK file");
        NewNamesCB = new QCheckBox("Plot new nums");
        NewNamesCB->setObjectName("NewNamesCB");
        NewNamesCB->setChecked(true);
        auto* actions = new QVBoxLayout(ActionsGroup);
        for (QWidget* w : std::initializer_list<QWidget*>{MoveUpBtn, MoveDownBtn, ExcludeAllBtn, IncludeAllBtn,
                                                          CreateBtn, CancelBtn, NewNamesCB})
            actions->addWidget(w);
        actions->addStretch();

        FileToCreateLab = label("Label1", "File to be created:");
        // A long file name must not widen the panel and narrow the plot.
        FNlabel = new ElidedLabel(toQString(ExtractFileName(state_.OutputFileName)));
        FNlabel->setObjectName("FNlabel");
        FNlabel->setToolTip(FNlabel->text());
        QFont arial("Arial");
        arial.setPointSizeF(FNlabel->font().pointSizeF());
        FNlabel->setFont(arial);

        auto* top = new QHBoxLayout;
        top->addWidget(ListView);
        top->addWidget(ActionsGroup);
        LeftPanel = new QWidget;
        LeftPanel->setObjectName("LeftPanel");
        // As wide as the list and the buttons need; the plot gets the rest.
        LeftPanel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        auto* left = new QVBoxLayout(LeftPanel);
        left->setContentsMargins(4, 4, 4, 4);
        left->addLayout(top, 1);
        left->addWidget(FileToCreateLab);
        left->addWidget(FNlabel);

        // A tall specimen makes the plot taller than the window: it scrolls.
        PaintBox = new ui::PaintBox;
        PlotArea = scrollingPlot("PlotArea", PaintBox);

        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        l->addWidget(LeftPanel);
        l->addWidget(PlotArea, 1);
        resize(509, 357);

        // The list is filled before its signals are connected below, so adding rows and setting
        // their data does not reach the repaint handlers.
        const ops::TLandmarkRows rows(p_);
        for (const ops::TLandmarkRow& row : rows.rows())
            ListView->addRow({toQString(row.caption())}, row.ticked)->setData(0, SourceNumberRole, row.SourceNumber);
        ListView->resizeColumnToContents(0);
        // Every row whole: " LM_" and the largest number, check box and scroll bar.
        ListView->setFixedWidth(ListView->rowsWidth());
        // relayout() and PaintBoxPaint() return early or draw only the background until this is
        // set.
        rowsExist_ = true;

        PaintBox->setMapping(&mapping_);
        PaintBox->setPaintFn([this](QPainter& painter, QSize size) { PaintBoxPaint(painter, size); });
        // One changed tick can renumber every ticked row below it, so the whole plot is repainted
        // and not just one marker.
        connect(ListView, &QTreeWidget::itemChanged, this, [this] { PaintBox->invalidate(); });
        connect(ListView, &CheckList::rowsChanged, this, [this] { PaintBox->invalidate(); });
        connect(MoveUpBtn, &QPushButton::clicked, this, [this] {
            ListView->moveSelectedUp();
            // Focus goes back to the list, so keyboard input after a click acts on the rows again.
            ListView->setFocus();
        });
        connect(MoveDownBtn, &QPushButton::clicked, this, [this] {
            ListView->moveSelectedDown();
            ListView->setFocus();
        });
        connect(ExcludeAllBtn, &QPushButton::clicked, this, [this] {
            ListView->setAllTicked(false);
            relayout();
        });
        connect(IncludeAllBtn, &QPushButton::clicked, this, [this] {
            ListView->setAllTicked(true);
            relayout();
        });
        connect(NewNamesCB, &QCheckBox::toggled, this, [this] { PaintBox->invalidate(); });
        connect(CreateBtn, &QPushButton::clicked, this, [this] { CreateBtnClick(); });
        connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
        // Comes last, when the rows, the panel and the paint box that relayout() reads are all in
        // place.
        restorePlacement();
    }

    // Built from the list at the moment of the call, so the options follow the current ticks and
    // order and need no separate bookkeeping.
    ops::DeleteLandmarksOptions options() const override { return {landmarkRows().KeepList()}; }

private:
    /// The landmark rows as the list shows them; each item carries its landmark's number.
    ops::TLandmarkRows landmarkRows() const
    {
        // The snapshot is held in a local so that it lives through the loop.
        const TickedRows<CheckRow> listed = ListView->rows();
        ops::TLandmarkRows rows;
        // Rows are added from top to bottom, so list order carries over. A list showing landmarks
        // 3, 1, 2 gives source numbers 3, 1, 2 in that order.
        for (const CheckRow& row : listed.rows())
            rows.Add({row.item->data(0, SourceNumberRole).toInt(), row.ticked, row.selected});
        return rows;
    }

    // Loads the first specimen's points into the mapping, fits them to the width left beside the
    // panel and gives the paint box the resulting size.
    void relayout() override
    {
        if (!rowsExist_)
            return;
        // Without a specimen the mapping gets an empty list, so no earlier points remain in it.
        if (specimens_ && specimens_->Count() > 0)
            mapping_.setLandmarks(plotPoints((*specimens_)[0], p_));
        else
            mapping_.setLandmarks({});
        const PlotBox box = mapping_.WidthDrivenFit(frameGeometry().width(), LeftPanel->width());
        // The box keeps at least one pixel each way: a fit of 0 by 0 becomes 1 by 1.
        PaintBox->setFixedSize(std::max(box.width, 1), std::max(box.height, 1));
        PaintBox->invalidate();
    }

    /// The plot is fitted to the window's width.
    Qt::Orientation bandDirection() const override { return Qt::Vertical; }

    // Walks the rows in list order and counts the ticked ones; the count is the new number. With
    // rows 3 ticked, 1 unticked and 2 ticked, landmark 3 is labelled 1, landmark 1 is a hollow
    // blue marker without a label, and landmark 2 is labelled 2.
    void PaintBoxPaint(QPainter& p, QSize size)
    {
        FillBackground(p, QRect(QPoint(0, 0), size));
        if (!rowsExist_ || !mapping_.isDrawable())
            return;
        const int shown = static_cast<int>(mapping_.pixels().size());
        const bool newNumbers = NewNamesCB->isChecked();
        const ops::TLandmarkRows rows = landmarkRows();
        int c = 0;
        for (const ops::TLandmarkRow& row : rows.rows()) {
            // Counted before the range test below, so a ticked row that has no point on the plot
            // still uses up its number and the later rows keep theirs.
            if (row.ticked)
                ++c;
            // Source numbers start at 1 while pixels() starts at 0. With 5 points, 1 to 5 pass and
            // read indices 0 to 4.
            if (row.SourceNumber < 1 || row.SourceNumber > shown)
                continue;
            const PixelPoint at = mapping_.pixels()[static_cast<std::size_t>(row.SourceNumber - 1)];
            if (row.ticked) {
                p.setPen(QPen(Qt::black, 1));
                p.setBrush(Qt::red);
                DrawLandmarkMarker(p, at, 4, QString::number(newNumbers ? c : row.SourceNumber));
            } else {
                p.setPen(QPen(Qt::blue, 1));
                p.setBrush(Qt::NoBrush);
                // A dropped landmark has no new number, so its label is empty in that mode;
                // otherwise it shows its original number.
                DrawLandmarkMarker(p, at, 4, newNumbers ? QString() : QString::number(row.SourceNumber));
            }
        }
    }

    // Closes the window only when guarded() succeeds and the operation also reports that it wrote.
    // In any other case the window stays open with the rows as they are.
    void CreateBtnClick()
    {
        if (!specimens_)
            return;
        bool written = false;
        const bool ok = guarded([&] {
            // Set before the operation runs, so the directory matches the output file name by the
            // time the context is used.
            state_.OutputDirectory = ExtractFileDir(state_.OutputFileName);
            written = ops::CreateDeleteLandmarks(state_.context(), state_.files(), *specimens_, landmarkRows(), p_);
        });
        if (ok && written)
            close();
    }

    int p_;
    // The paint box is given the address of this member, so it must stay in place while the box
    // paints.
    PlotMapping mapping_{20, 12};
    bool rowsExist_ = false;

    // Plain pointers that do not own: the layouts place the widgets under the dialog, and Qt
    // deletes them along with it.
    CheckList* ListView;
    QGroupBox* ActionsGroup;
    QPushButton *MoveUpBtn, *MoveDownBtn, *ExcludeAllBtn, *IncludeAllBtn, *CreateBtn, *CancelBtn;
    QCheckBox* NewNamesCB;
    QLabel *FileToCreateLab, *FNlabel;
    QWidget* LeftPanel;
    QScrollArea* PlotArea;
    ui::PaintBox* PaintBox;
};

}  // namespace

// The input is opened as a constructor argument, so an exception from OpenDeleteLandmarks() leaves
// this function before a dialog exists.
QWidget* createDeleteLandmarksDialog(MarlixState& state, QWidget* mainWindow)
{
    return new TDeleteLandmarksF(state, mainWindow, ops::OpenDeleteLandmarks(state.context(), state.files()));
}

}  // namespace marlix::ui
