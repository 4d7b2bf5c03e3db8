// "Delete landmarks": one ticked row per landmark; unticked rows are dropped
// and the rows' order is the new order. The plot of the first specimen shows
// what stays and the number each landmark will get.

#include "plotdialog.h"
#include "plotdialogs.h"
#include "plotwidget.h"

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

class TDeleteLandmarksF : public PlotDialog {
public:
    TDeleteLandmarksF(MarlixState& state, QWidget* mainWindow, ops::DialogInput opened)
        : PlotDialog(state, mainWindow, "DeleteLandmarksF"),
          data_(std::move(opened.data)),
          p_(opened.p),
          rows_(opened.p)
    {
        setWindowTitle("Delete landmarks");
        installHelpShortcut(this, DeleteLandmarksTopic);
        ListView = new QTreeWidget;
        ListView->setObjectName("ListView");
        ListView->setToolTip("Check selected, enlarge winow to see more.");
        ListView->setColumnCount(1);
        ListView->setHeaderHidden(true);
        ListView->setRootIsDecorated(false);
        ListView->setUniformRowHeights(true);
        ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
        ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        ListView->installEventFilter(this);

        ActionsGroup = new QGroupBox("Actions");
        ActionsGroup->setObjectName("GroupBox1");
        MoveUpBtn = makeButton("MoveUpBtn", "Move up", "Move landmark up");
        MoveDownBtn = makeButton("MoveDownBtn", "Move down", "Move landmark down");
        ExcludeAllBtn = makeButton("ExcludeAllBtn", "Exclude all", "Exclude all from list");
        IncludeAllBtn = makeButton("IncludeAllBtn", "Include all", "Include all in list");
        CreateBtn = makeButton("CreateBtn", "Create", "Create LMK file and close this window.");
        CreateBtn->setDefault(true);
        CancelBtn = makeButton("CancelBtn", "Cancel", "Close this window without creating LMK file");
        NewNamesCB = new QCheckBox("Plot new nums");
        NewNamesCB->setObjectName("NewNamesCB");
        NewNamesCB->setChecked(true);
        auto* actions = new QVBoxLayout(ActionsGroup);
        for (QWidget* w : std::initializer_list<QWidget*>{MoveUpBtn, MoveDownBtn, ExcludeAllBtn, IncludeAllBtn,
                                                          CreateBtn, CancelBtn, NewNamesCB})
            actions->addWidget(w);
        actions->addStretch();

        FileToCreateLab = makeLabel("Label1", "File to be created:");
        FNlabel = makeLabel("FNlabel", toQString(ExtractFileName(state_.OutputFileName)));
        QFont arial("Arial");
        arial.setPointSizeF(FNlabel->font().pointSizeF());
        FNlabel->setFont(arial);

        auto* top = new QHBoxLayout;
        top->addWidget(ListView);
        top->addWidget(ActionsGroup);
        LeftPanel = new QWidget;
        LeftPanel->setObjectName("LeftPanel");
        LeftPanel->setFixedWidth(220);
        auto* left = new QVBoxLayout(LeftPanel);
        left->setContentsMargins(4, 4, 4, 4);
        left->addLayout(top, 1);
        left->addWidget(FileToCreateLab);
        left->addWidget(FNlabel);

        // A tall specimen makes the plot taller than the window: it scrolls.
        PlotArea = new QScrollArea;
        PlotArea->setObjectName("PlotArea");
        PlotArea->setFrameShape(QFrame::NoFrame);
        PlotArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        PlotArea->setBackgroundRole(QPalette::Window);
        PaintBox = new ui::PaintBox;
        PlotArea->setWidget(PaintBox);
        PlotArea->setWidgetResizable(false);

        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        l->addWidget(LeftPanel);
        l->addWidget(PlotArea, 1);
        resize(509, 357);

        fillList();
        ListView->resizeColumnToContents(0);
        rowsExist_ = true;

        PaintBox->setMapping(&mapping_);
        PaintBox->setPaintFn([this](QPainter& painter, QSize size) { PaintBoxPaint(painter, size); });
        connect(ListView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { ListViewItemChecked(item); });
        connect(ListView, &QTreeWidget::itemSelectionChanged, this, [this] { takeSelection(); });
        connect(MoveUpBtn, &QPushButton::clicked, this, [this] { rowCommand([this] { rows_.MoveUp(); }); });
        connect(MoveDownBtn, &QPushButton::clicked, this, [this] { rowCommand([this] { rows_.MoveDown(); }); });
        connect(ExcludeAllBtn, &QPushButton::clicked, this, [this] {
            rows_.ExcludeAll();
            fillList();
            relayout();
        });
        connect(IncludeAllBtn, &QPushButton::clicked, this, [this] {
            rows_.IncludeAll();
            fillList();
            relayout();
        });
        connect(NewNamesCB, &QCheckBox::toggled, this, [this] { PaintBox->invalidate(); });
        connect(CreateBtn, &QPushButton::clicked, this, [this] { CreateBtnClick(); });
        connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
        restorePlacement();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == ListView && e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            // A press of Shift itself does not carry the Shift modifier.
            shiftOrCtrl_ = k->key() == Qt::Key_Shift || k->key() == Qt::Key_Control ||
                           (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) != 0;
        } else if (o == ListView && e->type() == QEvent::KeyRelease) {
            shiftOrCtrl_ = false;
        }
        return PlotDialog::eventFilter(o, e);
    }

private:
    void fillList()
    {
        const QSignalBlocker block(ListView);
        if (ListView->topLevelItemCount() != rows_.Count()) {
            ListView->clear();
            for (int i = 1; i <= rows_.Count(); ++i)
                ListView->addTopLevelItem(new QTreeWidgetItem);
        }
        for (int i = 1; i <= rows_.Count(); ++i) {
            const ops::TLandmarkRow& row = rows_.Row(i);
            QTreeWidgetItem* item = ListView->topLevelItem(i - 1);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setText(0, toQString(row.caption()));
            item->setCheckState(0, row.ticked ? Qt::Checked : Qt::Unchecked);
            item->setSelected(row.selected);
        }
    }

    void takeSelection()
    {
        for (int i = 1; i <= rows_.Count(); ++i)
            rows_.Row(i).selected = ListView->topLevelItem(i - 1)->isSelected();
    }

    void ListViewItemChecked(QTreeWidgetItem* item)
    {
        if (!rowsExist_ || propagating_)
            return;
        const int i = ListView->indexOfTopLevelItem(item) + 1;
        if (i < 1)
            return;
        takeSelection();
        rows_.Row(i).ticked = item->checkState(0) == Qt::Checked;
        if (shiftOrCtrl_) {
            propagating_ = true;
            rows_.PropagateTick(i);
            fillList();
            propagating_ = false;
        }
        PaintBox->invalidate();
    }

    void rowCommand(const std::function<void()>& command)
    {
        takeSelection();
        command();
        fillList();
        ListView->setFocus();
        PaintBox->invalidate();
    }

    void relayout() override
    {
        if (!rowsExist_)
            return;
        if (data_ && data_->Count() > 0)
            mapping_.setLandmarks(plotPoints((*data_)[0], p_));
        else
            mapping_.setLandmarks({});
        const PlotBox box = mapping_.WidthDrivenFit(frameGeometry().width(), LeftPanel->width());
        PaintBox->setFixedSize(std::max(box.width, 1), std::max(box.height, 1));
        PaintBox->invalidate();
    }

    void PaintBoxPaint(QPainter& p, QSize size)
    {
        FillBackground(p, QRect(QPoint(0, 0), size));
        if (!rowsExist_ || !mapping_.isDrawable())
            return;
        const int shown = static_cast<int>(mapping_.pixels().size());
        const bool newNumbers = NewNamesCB->isChecked();
        int c = 0;
        for (int i = 1; i <= rows_.Count(); ++i) {
            const ops::TLandmarkRow& row = rows_.Row(i);
            if (row.ticked)
                ++c;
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
                DrawLandmarkMarker(p, at, 4, newNumbers ? QString() : QString::number(row.SourceNumber));
            }
        }
    }

    void CreateBtnClick()
    {
        takeSelection();
        if (!data_)
            return;
        bool written = false;
        const bool ok = guarded([&] {
            state_.OutputDirectory = ExtractFileDir(state_.OutputFileName);
            written = ops::CreateDeleteLandmarks(state_.context(), state_.files(), *data_, rows_, p_);
        });
        if (ok && written)
            close();
    }

    void released() override
    {
        data_.reset();
        PlotDialog::released();
    }

    std::unique_ptr<TdataList> data_;
    int p_;
    ops::TLandmarkRows rows_;
    PlotMapping mapping_{20, 12};
    bool rowsExist_ = false;
    bool propagating_ = false;
    bool shiftOrCtrl_ = false;

    QTreeWidget* ListView;
    QGroupBox* ActionsGroup;
    QPushButton* MoveUpBtn;
    QPushButton* MoveDownBtn;
    QPushButton* ExcludeAllBtn;
    QPushButton* IncludeAllBtn;
    QPushButton* CreateBtn;
    QPushButton* CancelBtn;
    QCheckBox* NewNamesCB;
    QLabel* FileToCreateLab;
    QLabel* FNlabel;
    QWidget* LeftPanel;
    QScrollArea* PlotArea;
    ui::PaintBox* PaintBox;
};

}  // namespace

QWidget* createDeleteLandmarksDialog(MarlixState& state, QWidget* mainWindow)
{
    return new TDeleteLandmarksF(state, mainWindow, ops::OpenDeleteLandmarks(state.context(), state.files()));
}

}  // namespace marlix::ui
