// "Unbend specimens": curve points and display links loaded from files, the
// unbending run, and a preview of each specimen with its fitted backbone and
// arrows to the unbent positions.

#include "plotdialog.h"
#include "ui/widgets.h"
#include "plotdialogs.h"
#include "plotwidget.h"

#include "ui/qtext.h"

#include "model/lmkcomm.h"
#include "model/platform.h"
#include "operations/UnbendSpecimens.h"
#include "model/file_names.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace marlix::ui {

namespace {

constexpr FileDialogSettings BackboneFileDialog{"QMX files (*.QMX)|*.QMX", "QMX", "Backbone file", ""};
constexpr FileDialogSettings LinksFileDialog{"QMX files (*.QMX)|*.QMX", "QMX", "Links file", ""};

/// The similarity taking a specimen's standardized landmarks (left by the
/// unbending) to the same landmarks at the input's size and place.
struct Similarity {
    // A point (x, y) maps to (k*x + ox, k*y + oy): one scale for both axes and a shift, with no
    // rotation. The defaults leave a point where it is.
    double k = 1;
    double ox = 0;
    double oy = 0;
};

// Runs the unbending and previews it specimen by specimen. The buttons enforce the order: reading
// curve points enables Unbend, and a successful run enables Create, which writes unbent_. The run
// leaves the input specimens standardized, so relayout() restores the one on show through
// shownSpecimen() and records the similarity between both states. PaintBoxPaint needs that
// similarity to lay the backbone, fitted in standardized units, over the restored landmarks, and
// therefore relies on relayout() having run for the current specimen.
class TUnbendSpecimensF : public PlotDialog, public OptionsDialog<ops::UnbendOptions> {
public:
    // n_ is read from opened.specimens in the initializer list, before the body moves that pointer
    // away; opened.specimens must not be null.
    TUnbendSpecimensF(MarlixState& state, QWidget* mainWindow, ops::OpenedUnbend opened)
        : PlotDialog(state, mainWindow, {"UnbendSpecimensF"}),
          n_(opened.specimens->Count()),
          data_(std::move(opened.data))
    {
        specimens_ = std::move(opened.specimens);
        setWindowTitle("Unbend specimens - 1.82");
        PlotPanel = new QWidget;
        PlotPanel->setObjectName("PlotPanel");
        usePlotBackground(PlotPanel);
        // A plain child of PlotPanel with no layout, because relayout() sets its geometry itself
        // to keep the proportions of the plot.
        PaintBox = new ui::PaintBox(PlotPanel);

        Preview = new PreviewSelector;
        MethodCB = new QComboBox;
        MethodCB->setObjectName("MethodCB");
        MethodCB->addItems({"Quadratic", "Cubic"});
        RestoreSizeCB = new QCheckBox("Restore size");
        RestoreSizeCB->setObjectName("RestoreSizeCB");

        ActionsGroup = new QGroupBox("Actions");
        ActionsGroup->setObjectName("GroupBox1");
        LoadRefPtsBtn = panelButton("LoadRefPtsBtn", "Curve pts.", "Load points to define curve");
        LoadLinksBtn = panelButton("LoadLinksBtn", "Links", "Load links");
        UnbendBtn = panelButton("UnbendBtn", "Unbend", "Unbend the configurations");
        UnbendBtn->setEnabled(false);
        CreateBtn = panelButton("CreateBtn", "Create", "Create file and close this window.");
        CreateBtn->setDefault(true);
        CreateBtn->setEnabled(false);
        CancelBtn = panelButton("CancelBtn", "Cancel", "Close this window without creating file");
        auto* actions = new QVBoxLayout(ActionsGroup);
        for (QWidget* w : std::initializer_list<QWidget*>{LoadRefPtsBtn, LoadLinksBtn, UnbendBtn, CreateBtn, CancelBtn})
            actions->addWidget(w);

        pLab = label("pLab", QStringLiteral("p = %1").arg(data_.p));
        nLab = label("nLab", QStringLiteral("n = %1").arg(n_));
        nBackboneLab = label("nBackboneLab", "No curve points defined");
        nBackboneLab->setWordWrap(true);
        R2Lab = label("R2Lab", "");
        R2Lab->setToolTip("R2 value for backbone");
        CopyPlotBtn = panelButton("CopyPlotBtn", "Copy plot", "Copy plot as a metafile");
        CopyPlotBtn->setEnabled(false);

        RightPanel = new QWidget;
        RightPanel->setObjectName("RightPanel");
        RightPanel->setFixedWidth(160);
        auto* right = new QVBoxLayout(RightPanel);
        right->setContentsMargins(4, 4, 4, 4);
        right->addWidget(Preview);
        right->addWidget(MethodCB);
        right->addWidget(RestoreSizeCB);
        right->addWidget(ActionsGroup);
        for (QWidget* w : std::initializer_list<QWidget*>{pLab, nLab, nBackboneLab, R2Lab, CopyPlotBtn})
            right->addWidget(w);
        right->addStretch();

        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        l->addWidget(PlotPanel, 1);
        l->addWidget(RightPanel);
        resize(496, 291);

        Preview->setSpecimenCount(n_);

        PaintBox->setMapping(&mapping_);
        PaintBox->setPaintFn([this](QPainter& painter, QSize size) { PaintBoxPaint(painter, size); });
        connect(Preview, &PreviewSelector::specimenChanged, this, [this] { relayout(); });
        connect(LoadRefPtsBtn, &QPushButton::clicked, this, [this] { LoadRefPtsBtnClick(); });
        connect(LoadLinksBtn, &QPushButton::clicked, this, [this] { LoadLinksBtnClick(); });
        connect(UnbendBtn, &QPushButton::clicked, this, [this] { UnbendBtnClick(); });
        connect(CreateBtn, &QPushButton::clicked, this, [this] { CreateBtnClick(); });
        connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
        connect(CopyPlotBtn, &QPushButton::clicked, this, [this] { CopyPlotToClipboard(*PaintBox); });
        restorePlacement();
    }

    /// The method and size of the Unbend button and the curve points read.
    ops::UnbendOptions options() const override
    {
        return {curvePointsFile_, cubic() ? ops::UnbendMethod::Cubic : ops::UnbendMethod::Quadratic,
                RestoreSizeCB->isChecked()};
    }

private:
    // Depends on the order in which the constructor adds the items: index 0 is Quadratic, 1 is
    // Cubic.
    bool cubic() const { return MethodCB->currentIndex() != 0; }

    /// The current specimen at its input size (aligned once unbent).
    TSpecimen* shownSpecimen()
    {
        const int current = Preview->current();
        // Null when no specimen can be shown; relayout() then empties the plot.
        if (current < 1 || !specimens_ || current > specimens_->Count())
            return nullptr;
        const std::size_t i = static_cast<std::size_t>(current - 1);
        TSpecimen& s = (*specimens_)[current - 1];
        if (i < standardized_.size() && standardized_[i]) {
            // The first look after an unbending: remember how the standardized
            // landmarks map to the restored ones, so the backbone (fitted in
            // standardized units) is drawn over the restored specimen.
            const std::vector<Tcoords> before = plotPoints(s, data_.p);
            // Has to stand between the two plotPoints calls: they take the same landmarks before
            // and after restoring, and the similarity comes from comparing them.
            s.RestoreOrigScale();
            const std::vector<Tcoords> after = plotPoints(s, data_.p);
            similarity_[i] = similarityOf(before, after);
            // Cleared so that the next look keeps the stored similarity. Measured again on
            // restored landmarks it would come out as no change, and the backbone would be drawn
            // in the wrong place.
            standardized_[i] = false;
        } else {
            s.RestoreOrigScale();
        }
        return &s;
    }

    // Matches centroids and size: k is the root of the ratio of the summed squared distances from
    // the centroid, and the shift carries one centroid onto the other. From (0,0), (2,0) to
    // (10,5), (16,5) the sums are 2 and 18, so k = 3, ox = 13 - 3*1 = 10 and oy = 5; (2,0) then
    // maps to (16,5).
    static Similarity similarityOf(const std::vector<Tcoords>& from, const std::vector<Tcoords>& to)
    {
        Similarity t;
        // Points are compared in pairs by index, so only the common length counts; with no points
        // the result is the identity, which also avoids dividing by zero.
        const std::size_t n = std::min(from.size(), to.size());
        if (n == 0)
            return t;
        double fx = 0, fy = 0, tx = 0, ty = 0;
        for (std::size_t i = 0; i < n; ++i) {
            fx += from[i].x;
            fy += from[i].y;
            tx += to[i].x;
            ty += to[i].y;
        }
        fx /= static_cast<double>(n);
        fy /= static_cast<double>(n);
        tx /= static_cast<double>(n);
        ty /= static_cast<double>(n);
        double fs = 0, ts = 0;
        for (std::size_t i = 0; i < n; ++i) {
            fs += (from[i].x - fx) * (from[i].x - fx) + (from[i].y - fy) * (from[i].y - fy);
            ts += (to[i].x - tx) * (to[i].x - tx) + (to[i].y - ty) * (to[i].y - ty);
        }
        // If all source points coincide there is no size to compare; k then stays 1 and only the
        // shift is taken.
        if (fs > 0 && std::isfinite(ts / fs))
            t.k = std::sqrt(ts / fs);
        t.ox = tx - t.k * fx;
        t.oy = ty - t.k * fy;
        return t;
    }

    // The unbent counterpart of the specimen on show, or null before the first Unbend. It points
    // into unbent_ and must not be kept beyond a new run or released().
    const TSpecimen* outputSpecimen() const
    {
        const int current = Preview->current();
        if (current < 1 || !unbent_ || current > unbent_->Count())
            return nullptr;
        return &(*unbent_)[current - 1];
    }

    void relayout() override
    {
        // Comes first because it may rescale the landmarks that plotPoints reads below.
        TSpecimen* s = shownSpecimen();
        if (s) {
            Preview->showSpecimenID(s->ID());
            const std::size_t ci = static_cast<std::size_t>(Preview->current() - 1);
            // There is no R² for a specimen before a run has filled the list, and the label is
            // then left as it is.
            if (ci < data_.BackboneR2.size())
                R2Lab->setText(QString::asprintf("R² = %6.4f", data_.BackboneR2[ci]));
            CopyPlotBtn->setEnabled(true);
            mapping_.setLandmarks(plotPoints(*s, data_.p));
            // The unbent positions are given to the mapping as well, since the arrows drawn later
            // end at them.
            if (const TSpecimen* out = outputSpecimen())
                mapping_.extend(plotPoints(*out, data_.p));
        } else {
            mapping_.setLandmarks({});
        }
        // Kept in a member because bandDirection() reads topAligned from it afterwards.
        box_ = mapping_.AspectDrivenFit(PlotPanel->width(), PlotPanel->height());
        PaintBox->setGeometry(0, 0, std::max(box_.width, 1), std::max(box_.height, 1));
        PaintBox->invalidate();
    }

    PlotFit plotFit() const override { return {PaintBox->size(), PlotPanel->size()}; }
    /// A wide specimen takes the panel's width, a tall one its height.
    Qt::Orientation bandDirection() const override { return box_.topAligned ? Qt::Vertical : Qt::Horizontal; }

    void PaintBoxPaint(QPainter& p, QSize size)
    {
        FillBackground(p, QRect(QPoint(0, 0), size));
        const int current = Preview->current();
        if (current < 1 || !specimens_ || current > specimens_->Count())
            return;
        // Read directly and not through shownSpecimen(), so that painting does not change a
        // specimen or its similarity.
        const TSpecimen& s = (*specimens_)[current - 1];
        const std::size_t ci = static_cast<std::size_t>(current - 1);
        if (!mapping_.isDrawable())
            return;
        const auto& px = mapping_.pixels();
        const int shown = static_cast<int>(px.size());
        auto at = [&](int lm) { return px[static_cast<std::size_t>(lm - 1)]; };
        // Landmark numbers count from 1. Those taken from the curve points and links must pass
        // this test before at() indexes the pixels, as they may lie outside the landmarks plotted.
        auto has = [&](int lm) { return lm >= 1 && lm <= shown; };

        for (int i = 1; i <= shown; ++i) {
            if (data_.CurvePointSet.contains(i)) {
                p.setPen(QPen(Qt::black, 1, Qt::DotLine));
                p.setBrush(Qt::blue);
            } else {
                p.setPen(QPen(Qt::blue, 1, Qt::DotLine));
                p.setBrush(Qt::black);
            }
            DrawLandmarkMarker(p, at(i), 5, QString::number(i));
        }
        // The order of the tests matters: P() and Q() are asked for only when there are curve
        // points.
        if (!data_.CurvePoints.empty() && has(data_.P()) && has(data_.Q())) {
            p.setPen(QPen(Qt::blue, 1, Qt::DotLine));
            p.drawLine(at(data_.P()).x, at(data_.P()).y, at(data_.Q()).x, at(data_.Q()).y);
        }
        if (!data_.DisplayLinks.empty()) {
            p.setPen(QPen(Qt::green, 1, Qt::DotLine));
            for (const ops::Link& link : data_.DisplayLinks)
                if (has(link.from) && has(link.to))
                    p.drawLine(at(link.from).x, at(link.from).y, at(link.to).x, at(link.to).y);
        }
        // Coefficients exist only for specimens a run has fitted, so before Unbend no curve is
        // drawn.
        if (ci < data_.BackboneCoefficients.size() && has(data_.P()) && has(data_.Q())) {
            // The pen of the line drawn last stays.
            const std::vector<double>& b = data_.BackboneCoefficients[ci];
            const Similarity t = ci < similarity_.size() ? similarity_[ci] : Similarity{};
            const double x1 = s.getXY3(data_.P(), 1);
            const double x2 = s.getXY3(data_.Q(), 1);
            QPolygon curve;
            // 101 points, both ends included, give a smooth curve; k = 50 lies halfway between x1
            // and x2.
            for (int k = 0; k <= 100; ++k) {
                const double x = x1 + (x2 - x1) * k / 100.0;
                // The polynomial is in standardized units, so x is taken back through the
                // similarity, evaluated, and the result brought forward again. With k = 3, ox =
                // 10, oy = 5 and x = 16, u is 2; a polynomial value of 0.5 there gives y = 3*0.5 +
                // 5 = 6.5.
                const double u = (x - t.ox) / t.k;
                const double y = t.k * ops::EvalPolynomial(b, u) + t.oy;
                const PixelPoint q = mapping_.toPixel(x, y);
                curve << QPoint(q.x, q.y);
            }
            p.drawPolyline(curve);
        }
        if (const TSpecimen* out = outputSpecimen()) {
            const std::vector<Tcoords> unbent = plotPoints(*out, data_.p);
            // The limit on arrow heads grows with the plot: 15 pixels at a width of 500.
            const double maxHead = 0.03 * size.width();
            for (int i = 1; i <= std::min(shown, static_cast<int>(unbent.size())); ++i) {
                const Tcoords& u = unbent[static_cast<std::size_t>(i - 1)];
                const PixelPoint q = mapping_.toPixel(u.x, u.y);
                p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
                p.setBrush(Qt::red);
                DrawLandmarkMarker(p, q, 4, QString());
                // The arrow runs from the landmark's input position to its unbent one, blue for
                // curve points and black for the others.
                DrawArrowLine(p, 1, Qt::SolidLine, data_.CurvePointSet.contains(i) ? Qt::blue : Qt::black, maxHead,
                              at(i).x, at(i).y, q.x, q.y);
            }
        }
    }

    /// "Curve pts." and "Links" choose their file alike.
    std::optional<std::string> chooseSideFile(const FileDialogSettings& settings)
    {
        const auto name = chooseFile(settings, false);
        // On cancel the directory is not touched, and the caller stops at the empty result.
        if (!name) {
            PaintBox->invalidate();
            return name;
        }
        state_.CurrentDirectory = ExtractFileDir(state_.InputFileName);
        storeDirectory();
        return name;
    }

    void LoadRefPtsBtnClick()
    {
        // Results no longer match once new curve points are asked for, so both steps are locked
        // first; Unbend opens again only after a file has been read without error.
        UnbendBtn->setEnabled(false);
        CreateBtn->setEnabled(false);
        data_.CurvePointSet.clear();
        const auto name = chooseSideFile(BackboneFileDialog);
        if (!name)
            return;
        const bool ok = guarded([&] { ops::ReadCurvePointsFile(state_.context(), data_, *name); });
        // Emptied on failure, so options() does not report an earlier file whose points are no
        // longer in use.
        curvePointsFile_ = ok ? *name : std::string();
        if (ok) {
            nBackboneLab->setText(QStringLiteral("Curve pts. = %1").arg(data_.CurvePoints.size()));
            UnbendBtn->setEnabled(true);
        } else {
            // A read that failed part of the way may have left some points behind; they are
            // dropped so that painting does not show them.
            data_.CurvePoints.clear();
            data_.CurvePointSet.clear();
        }
        PaintBox->invalidate();
    }

    void LoadLinksBtnClick()
    {
        const auto name = chooseSideFile(LinksFileDialog);
        if (!name)
            return;
        guarded([&] { ops::ReadDisplayLinksFile(state_.context(), data_, *name); });
        // Repaints even when reading failed, so the plot shows whatever links data_ now holds. The
        // Unbend and Create buttons are not affected.
        PaintBox->invalidate();
    }

    void UnbendBtnClick()
    {
        CreateBtn->setEnabled(false);
        double smallest = 1;
        // this-> is needed because the local variable hides the method of the same name.
        const ops::UnbendOptions options = this->options();
        const bool ok = guarded([&] {
            // The list is made once and passed again to later runs, so unbent_ is non-null from
            // the first attempt on, even a failed one; it is the disabled Create button that keeps
            // a failed result from being written.
            if (!unbent_)
                unbent_ = std::make_unique<TdataList>();
            smallest = ops::ComputeUnbent(state_.context(), *specimens_, data_, *unbent_, options.method,
                                          options.restoreSize);
        });
        // The input specimens now hold standardized landmarks.
        standardized_.assign(static_cast<std::size_t>(n_), true);
        // Both lists are reset after a failed run too, since it may have stopped after
        // standardizing some specimens. For one whose landmarks do not change on restoring,
        // similarityOf gives k = 1 and no shift.
        similarity_.assign(static_cast<std::size_t>(n_), Similarity{});
        if (!ok) {
            // Restores the specimen on show even though the run failed.
            relayout();
            return;
        }
        UnbendBtn->setEnabled(false);
        CreateBtn->setEnabled(true);
        Preview->setEnabled(true);
        // Returns to the first specimen, then lays the plot out explicitly so that it shows the
        // new result.
        Preview->PreviewUpDown->setPosition(1);
        Preview->setCurrentText(1);
        relayout();
        // One poor fit is enough: with R² values 0.97 and 0.88 the smallest is 0.88 and the
        // message appears. It comes last, when the plot is already up to date, and does not
        // prevent Create.
        if (smallest < 0.9)
            state_.platform().showError("At least one specimen has a bad fit (R²<0.9)");
    }

    void CreateBtnClick()
    {
        if (!unbent_)
            return;
        // Closes only after the file was created; on failure the unbent specimens remain for
        // another try.
        if (guarded([&] { ops::CreateUnbendSpecimens(state_.context(), state_.files(), *unbent_, RestoreSizeCB->isChecked()); }))
            close();
    }

    void released() override
    {
        // Frees the unbent copies before the base class releases its part; outputSpecimen()
        // returns null from then on.
        unbent_.reset();
        OperationDialog::released();
    }

    /// The unbent copies, from the first Unbend on.
    std::unique_ptr<TdataList> unbent_;
    /// The curve points file last read without error.
    std::string curvePointsFile_;
    int n_;
    ops::UnbendData data_;
    PlotMapping mapping_{25, 25};
    PlotBox box_;
    // One flag for each specimen, indexed from 0: true while its landmarks are still standardized
    // and its entry in similarity_ is not yet measured. Both lists are empty until the first
    // Unbend, hence the size tests where they are read.
    std::vector<bool> standardized_;
    std::vector<Similarity> similarity_;

    QWidget *PlotPanel, *RightPanel;
    ui::PaintBox* PaintBox;
    PreviewSelector* Preview;
    QComboBox* MethodCB;
    QCheckBox* RestoreSizeCB;
    QGroupBox* ActionsGroup;
    QPushButton *LoadRefPtsBtn, *LoadLinksBtn, *UnbendBtn, *CreateBtn, *CancelBtn, *CopyPlotBtn;
    QLabel *pLab, *nLab, *nBackboneLab, *R2Lab;
};

}  // namespace

QWidget* createUnbendDialog(MarlixState& state, QWidget* mainWindow)
{
    // The specimens are opened before the dialog is constructed, so an exception from opening
    // creates no window.
    return new TUnbendSpecimensF(state, mainWindow, ops::OpenUnbendSpecimens(state.context(), state.files()));
}

}  // namespace marlix::ui
