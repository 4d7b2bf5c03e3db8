// "Make symmetry file": landmarks dragged from the unpaired list into the
// Left/Right grid (and back), a plot colouring the paired landmarks, the
// pairs file and the reflected specimens.

#include "plotdialog.h"
#include "ui/widgets.h"
#include "plotdialogs.h"
#include "plotwidget.h"

#include "ui/qtext.h"

#include "formats/params.h"
#include "model/lmkcomm.h"
#include "model/file_names.h"
#include "operations/MakeSym.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace marlix::ui {

namespace {

constexpr FileDialogSettings ReflectedFileDialog{"LMK files (*.LMK)|*.LMK|QMX files (*.QMX)|*.QMX", "LMK",
                                                 "LMK or QMX output file", ""};

// Lets the user pair landmarks by dragging and keeps the result in pairs_, the one place where
// pairing is decided. The event filter turns mouse events on the list and the grid into a Drag,
// drop() translates it into a call on pairs_, and refresh() rebuilds both widgets, the button
// states and the plot from there. The widgets are thus only a view, and a change to them alone
// would be lost at the next refresh. Choosing a specimen runs relayout(), which refits the plot;
// painting then colours the landmarks from the summary of pairs_.
class TMakeSymF : public PlotDialog, public OptionsDialog<ops::MakePairsOptions> {
public:
    TMakeSymF(MarlixState& state, QWidget* mainWindow, ops::OpenedSym opened)
        : PlotDialog(state, mainWindow, {"MakeSymF"}),
          input_(opened.input),
          pairs_(opened.input.p)
    {
        specimens_ = std::move(opened.data);
        setWindowTitle("Make symmetry file");
        PaintBox = new ui::PaintBox;
        ScrollBox = scrollingPlot("ScrollBox", PaintBox);

        ActionsGroup = new QGroupBox("Actions");
        ActionsGroup->setObjectName("GroupBox1");
        SaveReflBtn = panelButton("SaveReflBtn", "Reflected", "Save reflected data");
        CreateBtn = panelButton("CreateBtn", "Create", "Create file and close this window.");
        CreateBtn->setDefault(true);
        CancelBtn = panelButton("CancelBtn", "Cancel", "Close this window without creating file");
        auto* actions = new QVBoxLayout(ActionsGroup);
        actions->addWidget(SaveReflBtn);
        actions->addWidget(CreateBtn);
        actions->addWidget(CancelBtn);

        Preview = new PreviewSelector;
        Preview->setSpecimenCount(input_.n);
        CopyPlotBtn = panelButton("CopyPlotBtn", "Copy plot", "Copy plot as a metafile");
        CopyPlotBtn->setEnabled(false);
        rcLab = label("rcLab", "rc=");

        ControlPanel = new QWidget;
        ControlPanel->setObjectName("Panel1");
        ControlPanel->setFixedWidth(110);
        auto* controls = new QVBoxLayout(ControlPanel);
        controls->setContentsMargins(4, 4, 4, 4);
        controls->addWidget(ActionsGroup);
        controls->addWidget(Preview);
        controls->addWidget(CopyPlotBtn);
        controls->addWidget(rcLab);
        controls->addStretch();

        LMList = new QListWidget;
        LMList->setObjectName("LMList");
        LMList->setToolTip("Landmarks, drag to pairs");
        LMList->setSelectionMode(QAbstractItemView::SingleSelection);
        LMList->setFixedWidth(60);
        // Qt delivers the mouse events of an item view to its viewport, so the filter goes there
        // and not on the list itself; eventFilter compares against the same viewport.
        LMList->viewport()->installEventFilter(this);
        nLab = label("nLab", QStringLiteral("n = %1").arg(input_.n));
        pLab = label("pLab", QStringLiteral("p = %1").arg(input_.p));
        UnpairedGroup = new QGroupBox("Upaired landmarks");
        UnpairedGroup->setObjectName("GroupBox3");
        auto* unpaired = new QVBoxLayout(UnpairedGroup);
        unpaired->addWidget(LMList, 1);
        unpaired->addWidget(nLab);
        unpaired->addWidget(pLab);

        StringGrid = new QTableWidget(pairs_.RowCount(), 2);
        StringGrid->setObjectName("StringGrid");
        StringGrid->setToolTip("Pairs of landmarks");
        StringGrid->setHorizontalHeaderLabels({"Left", "Right"});
        StringGrid->verticalHeader()->setVisible(false);
        StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
        StringGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        StringGrid->viewport()->installEventFilter(this);
        PairsGroup = new QGroupBox("Landmark pairs");
        PairsGroup->setObjectName("GroupBox2");
        (new QVBoxLayout(PairsGroup))->addWidget(StringGrid);

        PairingPanel = new QWidget;
        PairingPanel->setObjectName("Panel2");
        PairingPanel->setFixedWidth(250);
        auto* pairing = new QHBoxLayout(PairingPanel);
        pairing->setContentsMargins(2, 4, 4, 4);
        pairing->addWidget(UnpairedGroup);
        pairing->addWidget(PairsGroup, 1);

        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        l->addWidget(ScrollBox, 1);
        l->addWidget(ControlPanel);
        l->addWidget(PairingPanel);
        resize(608, 345);

        // Has to run before the two buttons are disabled, because refresh() sets both from the
        // summary and would otherwise override that.
        refresh();
        // Nothing to write until the first drop has derived the pairs.
        CreateBtn->setEnabled(false);
        SaveReflBtn->setEnabled(false);

        PaintBox->setMapping(&mapping_);
        PaintBox->setPaintFn([this](QPainter& painter, QSize size) { PaintBoxPaint(painter, size); });
        connect(Preview, &PreviewSelector::specimenChanged, this, [this] { relayout(); });
        connect(SaveReflBtn, &QPushButton::clicked, this, [this] { SaveReflBtnClick(); });
        connect(CreateBtn, &QPushButton::clicked, this, [this] { CreateBtnClick(); });
        connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
        connect(CopyPlotBtn, &QPushButton::clicked, this, [this] { CopyPlotToClipboard(*PaintBox); });
        restorePlacement();
    }

protected:
    // Dragging: a press on a list item or a grid cell starts it, the release
    // over the other widget drops (the widget under the button keeps the
    // mouse until it is released).
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const bool fromList = o == LMList->viewport();
        const bool fromGrid = o == StringGrid->viewport();
        // Objects other than the two viewports are left to the base class, so the cast to QWidget
        // below is sound.
        if (!fromList && !fromGrid)
            return PlotDialog::eventFilter(o, e);
        auto* w = static_cast<QWidget*>(o);
        if (e->type() == QEvent::MouseButtonPress) {
            const auto* m = static_cast<QMouseEvent*>(e);
            // A press with another button also clears the drag, which cancels one in progress.
            drag_ = {};
            if (m->button() == Qt::LeftButton) {
                const QPoint at = m->position().toPoint();
                if (fromList) {
                    drag_.listRow = LMList->indexAt(at).row();
                    // indexAt gives row -1 below the last item, so a press on empty space starts
                    // nothing.
                    drag_.active = drag_.listRow >= 0;
                } else {
                    const QModelIndex cell = StringGrid->indexAt(at);
                    // Only a cell with text can be dragged. The item is tested for null before its
                    // text is read, since a table cell need not have an item.
                    drag_.active = cell.isValid() && StringGrid->item(cell.row(), cell.column()) &&
                                   !StringGrid->item(cell.row(), cell.column())->text().isEmpty();
                    drag_.gridRow = cell.row();
                    drag_.gridCol = cell.column();
                }
                drag_.source = w;
                drag_.pressAt = at;
            }
        } else if (e->type() == QEvent::MouseMove && drag_.active) {
            const auto* m = static_cast<QMouseEvent*>(e);
            const QPoint global = m->globalPosition().toPoint();
            // The pointer is mapped into the source viewport, the coordinates pressAt was taken
            // in. With a drag distance of 10, a press at (20,20) and a move to (26,25) gives 6 + 5
            // = 11 and counts as a drag; a shorter move remains a click.
            if ((drag_.source->mapFromGlobal(global) - drag_.pressAt).manhattanLength() >= QApplication::startDragDistance()) {
                // Stays set until the release, so moving back to the starting point does not turn
                // the drag into a click again.
                drag_.moved = true;
                drag_.source->setCursor(acceptsDrop(global) ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
            }
        } else if (e->type() == QEvent::MouseButtonRelease && drag_.active) {
            // The release normally comes to the widget pressed; a synthetic
            // one may come to the widget under the pointer.
            const auto* m = static_cast<QMouseEvent*>(e);
            drag_.source->unsetCursor();
            // The drag is copied and cleared before drop() runs, so that events handled during the
            // drop find no active drag.
            const Drag drag = drag_;
            drag_ = {};
            if (drag.moved)
                drop(drag, m->globalPosition().toPoint());
        }
        // The event is passed on in every case, so the filter only watches and the widgets keep
        // their normal handling, such as selecting the pressed item.
        return PlotDialog::eventFilter(o, e);
    }

private:
    // State of one drag from press to release. listRow is set for a drag from the list, gridRow
    // and gridCol for one from the grid; all count from 0, with -1 for none. pressAt is in the
    // coordinates of source.
    struct Drag {
        bool active = false;
        bool moved = false;
        QWidget* source = nullptr;
        QPoint pressAt;
        int listRow = -1;
        int gridRow = -1;
        int gridCol = -1;
    };

    static bool over(QWidget* w, QPoint global) { return w->rect().contains(w->mapFromGlobal(global)); }

    // Each widget accepts only what comes from the other one. Reads drag_.source, so it is of use
    // only during an active drag; drop() tests the same pairs of widgets on its own copy.
    bool acceptsDrop(QPoint global) const
    {
        if (drag_.source == LMList->viewport())
            return over(StringGrid->viewport(), global);
        return over(LMList->viewport(), global);
    }

    void drop(const Drag& drag, QPoint global)
    {
        if (drag.source == LMList->viewport() && over(StringGrid->viewport(), global)) {
            const QModelIndex cell = StringGrid->indexAt(StringGrid->viewport()->mapFromGlobal(global));
            // The grid's viewport can reach beyond its cells; a release there changes nothing.
            if (!cell.isValid())
                return;
            // Rows are shown and passed on counted from 1, columns from 0: a drop on the third row
            // of the Right column shows rc=3,1 and calls DropOnCell with 3 and 1. The list row
            // stays counted from 0.
            rcLab->setText(QStringLiteral("rc=%1,%2").arg(cell.row() + 1).arg(cell.column()));
            guarded([&] { pairs_.DropOnCell(drag.listRow, cell.row() + 1, cell.column()); });
            // Runs whether or not the drop succeeded, so the widgets show what pairs_ holds in
            // either case.
            refresh();
        } else if (drag.source == StringGrid->viewport() && over(LMList->viewport(), global)) {
            guarded([&] { pairs_.ReturnToList(drag.gridRow + 1, drag.gridCol); });
            refresh();
        }
    }

    /// Shows the list, the grid and the states UpdatePairs derived.
    void refresh()
    {
        // The list is filled in the order of pairs_.LMList(), which lets drop() pass a row of the
        // widget on as the item's index.
        LMList->clear();
        for (const std::string& item : pairs_.LMList())
            LMList->addItem(toQString(item));
        for (int r = 0; r < pairs_.RowCount(); ++r)
            for (int c = 0; c < 2; ++c)
                StringGrid->setItem(r, c, new QTableWidgetItem(toQString(pairs_.Rows()[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])));
        // Both outputs need complete pairs, so the buttons follow the summary after each change
        // and can be disabled again when a landmark goes back to the list.
        const bool complete = pairs_.Summary().complete;
        CreateBtn->setEnabled(complete);
        SaveReflBtn->setEnabled(complete);
        PaintBox->invalidate();
    }

    void relayout() override
    {
        const int current = Preview->current();
        // The preview counts specimens from 1 and the list from 0. The null test matters because
        // CreateBtnClick releases the specimens before the window closes.
        if (current >= 1 && specimens_ && current <= specimens_->Count()) {
            mapping_.setLandmarks(plotPoints((*specimens_)[current - 1], input_.p));
            if (input_.d == 2) {
                CopyPlotBtn->setEnabled(true);
                Preview->showSpecimenID((*specimens_)[current - 1].ID());
            }
        } else
            mapping_.setLandmarks({});
        const PlotBox box = mapping_.HeightDrivenFit(ControlPanel->height());
        // At least one pixel each way, so an empty fit still gives the widget a valid size.
        PaintBox->setFixedSize(std::max(box.width, 1), std::max(box.height, 1));
        PaintBox->invalidate();
    }

    /// The plot is fitted to the panels' height.
    Qt::Orientation bandDirection() const override { return Qt::Horizontal; }

    void PaintBoxPaint(QPainter& p, QSize size)
    {
        const int current = Preview->current();
        // Only two-dimensional data is plotted; for other data not even the background is filled.
        if (input_.d != 2 || current < 1 || !specimens_ || current > specimens_->Count())
            return;
        FillBackground(p, QRect(QPoint(0, 0), size));
        if (!mapping_.isDrawable())
            return;
        const ops::TPairsSummary& sets = pairs_.Summary();
        for (int i = 1; i <= static_cast<int>(mapping_.pixels().size()); ++i) {
            QColor colour = Qt::black;
            // Landmarks numbered above 255 are not looked up in the sets and stay black, like the
            // unpaired ones. If 3 is in leftSet and 7 in rightSet, 3 is red and 7 blue.
            if (i <= 255 && sets.leftSet.contains(i))
                colour = Qt::red;
            else if (i <= 255 && sets.rightSet.contains(i))
                colour = Qt::blue;
            p.setPen(QPen(colour, 1, Qt::DotLine));
            p.setBrush(colour);
            DrawLandmarkMarker(p, mapping_.pixels()[static_cast<std::size_t>(i - 1)], 5, QString::number(i));
        }
    }

    void SaveReflBtnClick()
    {
        // An empty result means the dialog was cancelled; the directory and the files are then
        // left alone.
        const auto name = chooseFile(ReflectedFileDialog, true);
        if (!name)
            return;
        if (!specimens_)
            return;
        guarded([&] {
            // Set inside guarded() and before the writing, so the folder chosen is kept even when
            // SaveReflected fails.
            state_.CurrentDirectory = ExtractFileDir(*name);
            ops::SaveReflected(state_.context(), *specimens_, pairs_.Summary(), *name);
        });
    }

    /// The complete pairs in table order; "Reflected" saves at once, so it is not among them.
    ops::MakePairsOptions options() const override
    {
        ops::MakePairsOptions options;
        // Half-filled rows are left out: a row "3", "7" gives the pair {3, 7}, while "3" beside an
        // empty cell gives nothing. The empty test also keeps empty text away from StrToInt.
        for (const ops::TPairRow& row : pairs_.Rows())
            if (!row[0].empty() && !row[1].empty())
                options.pairs.push_back({StrToInt(row[0]), StrToInt(row[1])});
        return options;
    }

    void CreateBtnClick()
    {
        // When creation fails the dialog stays open with its pairs and specimens, so the user can
        // change something and try again.
        if (guarded([&] { ops::CreateMakeSym(state_.context(), state_.files(), pairs_); })) {
            specimens_.reset();
            close();
        }
    }

    ops::TSymInput input_;
    // The pairing itself; declared after input_, and built from the landmark count of the opened
    // data.
    ops::TSymPairs pairs_;
    PlotMapping mapping_{25, 25};
    Drag drag_;

    // Raw pointers throughout: the layouts make these widgets children of the dialog, and Qt
    // deletes them with it.
    ui::PaintBox* PaintBox;
    QScrollArea* ScrollBox;
    QWidget *ControlPanel, *PairingPanel;
    QGroupBox *ActionsGroup, *PairsGroup, *UnpairedGroup;
    QPushButton *SaveReflBtn, *CreateBtn, *CancelBtn, *CopyPlotBtn;
    PreviewSelector* Preview;
    QListWidget* LMList;
    QTableWidget* StringGrid;
    QLabel *nLab, *pLab, *rcLab;
};

}  // namespace

QWidget* createMakeSymDialog(MarlixState& state, QWidget* mainWindow)
{
    // Opening comes first, so if it throws no dialog is constructed; the opened specimens are then
    // moved into the new one.
    return new TMakeSymF(state, mainWindow, ops::OpenMakeSym(state.context(), state.files()));
}

}  // namespace marlix::ui
