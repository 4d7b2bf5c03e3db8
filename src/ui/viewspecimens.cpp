/*
 * Shows the specimens of a landmark file as a zoomable plot, in pages of a grid or as an overlay,
 * and saves the picture as SVG, PNG or PDF. Opening a file reads the shapes, and redraw turns them
 * and the current options into the plot that painting, clicking and saving all use. The canvas
 * keeps no picture: it asks the view for scene and zoom when it paints, so its size has to be
 * updated after either changes. The zoom affects the screen only, not the saved files.
 */
#include "viewspecimens.h"

#include "errorbox.h"
#include "filedialogs.h"
#include "qtext.h"

#include "formats/replacement_file.h"
#include "model/file_names.h"
#include "model/file_paths.h"
#include "model/lmkcnst.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace marlix::ui {

namespace {

// Steps multiply, so one step in and one step out cancel: 1 * 1.25 / 1.25 is 1 again, unless a
// limit was met on the way.
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.05;
constexpr double kMaxZoom = 40;
// PNG pixels per picture unit: sharp enough to zoom in a little.
constexpr double kPngScale = 2;
constexpr const char* kHint = "Click a landmark to name it.";

constexpr FileDialogSettings kSvgSave{"SVG pictures (*.SVG)|*.SVG|All files (*.*)|*.*", "SVG", "Save as SVG", ""};
constexpr FileDialogSettings kPngSave{"PNG pictures (*.PNG)|*.PNG|All files (*.*)|*.*", "PNG", "Save as PNG", ""};
constexpr FileDialogSettings kPdfSave{"PDF documents (*.PDF)|*.PDF|All files (*.*)|*.*", "PDF", "Save as PDF", ""};

QColor InkColour(const char* name, double opacity = 1)
{
    QColor c(QString::fromLatin1(name));
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

QString Coordinate(double v)
{
    // At most eight significant digits, with an exponent for very large or small values: 1.5 stays
    // 1.5, 123456789 becomes 1.2345679e+08.
    return QString::number(v, 'g', 8);
}

/// Writes `bytes` to `fileName`, replacing it only when all was written.
void WriteWhole(const std::string& fileName, const QByteArray& bytes)
{
    ReplacementFile file(PathFromName(fileName));
    const auto size = static_cast<std::size_t>(bytes.size());
    // errno can still be 0 after a short write; EIO then gives the message a cause. The throw
    // comes before commit, so the old file stays.
    if (std::fwrite(bytes.constData(), 1, size, file.stream()) != size)
        throw FileError("Cannot write file \"" + fileName + "\": " + std::strerror(errno != 0 ? errno : EIO));
    file.commit();
}

}  // namespace

// Draws in picture units and leaves the scale to the painter, which the caller sets up first: the
// canvas by its zoom, the PNG by 2, the PDF not at all. Marks are painted in list order, so later
// ones lie on top, and clickAt counts on that order. The painter's state is saved and restored, so
// pens, fonts and hints set here do not leak to the caller.
void paintPlotScene(QPainter& painter, const PlotScene& scene)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRectF(0, 0, scene.width, scene.height), Qt::white);
    QFont font(QStringLiteral("sans-serif"));
    font.setStyleHint(QFont::SansSerif);
    for (const PlotMark& m : scene.marks) {
        const PlotInkStyle st = InkStyle(m.ink);
        switch (m.kind) {
        case PlotMark::Kind::Dot: {
            // A dot without fill is the round cap of a stroke (the overlay's cloud).
            const bool filled = *st.fill != '\0';
            const QColor colour = filled ? InkColour(st.fill) : InkColour(st.stroke, st.opacity);
            // A round cap reaches half the stroke width, so a stroke 6 wide gives a dot of radius
            // 3.
            const double r = filled ? st.radius : st.strokeWidth / 2;
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(QPointF(m.x, m.y), r, r);
            break;
        }
        case PlotMark::Kind::Ring:
            painter.setPen(QPen(InkColour(st.stroke, st.opacity), st.strokeWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QPointF(m.x, m.y), st.radius, st.radius);
            break;
        case PlotMark::Kind::Line: {
            QPen pen(InkColour(st.stroke, st.opacity), st.strokeWidth);
            pen.setCapStyle(st.roundCap ? Qt::RoundCap : Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(QPointF(m.x, m.y), QPointF(m.x2, m.y2));
            break;
        }
        case PlotMark::Kind::Text: {
            // QFont takes whole pixel sizes above 0, so 9.6 becomes 10 and 0.3 becomes 1. The
            // pixels are picture units here, since the painter's scale enlarges the text too.
            font.setPixelSize(std::max(1, static_cast<int>(std::lround(st.fontSize))));
            font.setBold(st.bold);
            painter.setFont(font);
            painter.setPen(InkColour(st.fill));
            const QString text = toQString(m.text);
            // The metrics are those of the font set above, so centring has to come after setFont.
            // A text 40 wide centred on 100 starts at 80.
            double x = m.x;
            if (m.centred)
                x -= painter.fontMetrics().horizontalAdvance(text) / 2.0;
            painter.drawText(QPointF(x, m.y), text);
            break;
        }
        }
    }
    painter.restore();
}

SceneCanvas::SceneCanvas(ViewSpecimens* view) : QWidget(view), view_(view)
{
    setObjectName("Canvas");
    // Qt does not clear the background of an opaque widget, so paintEvent has to cover every pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
}

void SceneCanvas::updateSize()
{
    const PlotScene& scene = view_->scene();
    // Rounded up so that no edge is cut off: a scene 100.4 wide at zoom 1.25 needs 125.5 and gets
    // 126 pixels. The lower bound of 1 covers an empty scene.
    setFixedSize(std::max(1, static_cast<int>(std::ceil(scene.width * view_->zoom()))),
                 std::max(1, static_cast<int>(std::ceil(scene.height * view_->zoom()))));
    update();
}

void SceneCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The rounded-up widget can be a fraction of a pixel larger than the scene, and this fill
    // covers that edge.
    painter.fillRect(rect(), Qt::white);
    painter.scale(view_->zoom(), view_->zoom());
    paintPlotScene(painter, view_->scene());
}

void SceneCanvas::mousePressEvent(QMouseEvent* event)
{
    // Dividing by the zoom undoes the painter's scale: pixel 300 at zoom 1.5 is scene position
    // 200.
    if (event->button() == Qt::LeftButton)
        view_->clickAt(event->position() / view_->zoom());
}

void SceneCanvas::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();  // the scroll area scrolls
        return;
    }
    // A usual wheel notch reports 120. Two notches at once give 2 steps and a factor of 1.25 *
    // 1.25 = 1.5625; a notch the other way gives -1 and divides by 1.25.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        view_->setZoom(view_->zoom() * std::pow(kZoomStep, steps));
    event->accept();
}

ViewSpecimens::ViewSpecimens(Platform& platform, NumberFormat format, QWidget* parent)
    : QWidget(parent, Qt::Window), platform_(platform), format_(format)
{
    setObjectName("ViewSpecimens");
    // Closing deletes the window, so it has to be created with new, and a plain pointer kept to it
    // dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("View specimens");

    LayoutCombo = new QComboBox(this);
    LayoutCombo->setObjectName("LayoutCombo");
    LayoutCombo->addItems({"Grid", "Overlay"});
    PrevPageBtn = new QPushButton("< Page", this);
    PrevPageBtn->setObjectName("PrevPageBtn");
    NextPageBtn = new QPushButton("Page >", this);
    NextPageBtn->setObjectName("NextPageBtn");
    PageLabel = new QLabel(this);
    PageLabel->setObjectName("PageLabel");
    PerPageSpin = new QSpinBox(this);
    PerPageSpin->setObjectName("PerPageSpin");
    PerPageSpin->setRange(1, kMaxPerPage);
    PerPageSpin->setValue(options_.perPage);
    PerPageSpin->setSuffix(" per page");
    ZoomInBtn = new QPushButton("+", this);
    ZoomInBtn->setObjectName("ZoomInBtn");
    ZoomOutBtn = new QPushButton("-", this);
    ZoomOutBtn->setObjectName("ZoomOutBtn");
    FitBtn = new QPushButton("Fit", this);
    FitBtn->setObjectName("FitBtn");
    SaveSvgBtn = new QPushButton("Save as SVG ...", this);
    SaveSvgBtn->setObjectName("SaveSvgBtn");
    SavePngBtn = new QPushButton("Save as PNG ...", this);
    SavePngBtn->setObjectName("SavePngBtn");
    SavePdfBtn = new QPushButton("Save as PDF ...", this);
    SavePdfBtn->setObjectName("SavePdfBtn");
    for (QPushButton* b : {ZoomInBtn, ZoomOutBtn})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance("MM") + 16);

    Canvas = new SceneCanvas(this);
    ScrollArea = new QScrollArea(this);
    ScrollArea->setObjectName("ScrollArea");
    // setWidget moves the canvas under the scroll area's viewport, so the canvas can reach this
    // window only through its view_, not through its parent.
    ScrollArea->setWidget(Canvas);
    ScrollArea->setBackgroundRole(QPalette::Dark);
    ScrollArea->setAlignment(Qt::AlignCenter);
    StatusLine = new QLabel(this);
    StatusLine->setObjectName("StatusLine");
    StatusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    StatusLine->setText(kHint);

    auto* bar = new QHBoxLayout;
    bar->addWidget(LayoutCombo);
    bar->addSpacing(8);
    bar->addWidget(PrevPageBtn);
    bar->addWidget(PageLabel);
    bar->addWidget(NextPageBtn);
    bar->addWidget(PerPageSpin);
    bar->addSpacing(8);
    bar->addWidget(ZoomOutBtn);
    bar->addWidget(ZoomInBtn);
    bar->addWidget(FitBtn);
    bar->addStretch(1);
    bar->addWidget(SaveSvgBtn);
    bar->addWidget(SavePngBtn);
    bar->addWidget(SavePdfBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(ScrollArea, 1);
    layout->addWidget(StatusLine);

    ZoomInAction = new QAction("Zoom in", this);
    ZoomInAction->setShortcuts(QKeySequence::ZoomIn);
    ZoomOutAction = new QAction("Zoom out", this);
    ZoomOutAction->setShortcuts(QKeySequence::ZoomOut);
    FitAction = new QAction("Fit", this);
    FitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    // A shortcut works only when its action belongs to a widget; without this line the keys would
    // do nothing. The buttons trigger the same actions, so keys and clicks take one path.
    addActions({ZoomInAction, ZoomOutAction, FitAction});
    connect(ZoomInAction, &QAction::triggered, this, [this] { setZoom(zoom_ * kZoomStep); });
    connect(ZoomOutAction, &QAction::triggered, this, [this] { setZoom(zoom_ / kZoomStep); });
    connect(FitAction, &QAction::triggered, this, &ViewSpecimens::zoomToFit);
    connect(ZoomInBtn, &QPushButton::clicked, ZoomInAction, &QAction::trigger);
    connect(ZoomOutBtn, &QPushButton::clicked, ZoomOutAction, &QAction::trigger);
    connect(FitBtn, &QPushButton::clicked, FitAction, &QAction::trigger);
    // The connections come after the combo and the spin box are filled, so setting up the window
    // calls neither setOverlay nor setPerPage.
    connect(LayoutCombo, &QComboBox::currentIndexChanged, this, [this](int index) { setOverlay(index == 1); });
    connect(PrevPageBtn, &QPushButton::clicked, this, [this] { setPage(options_.page - 1); });
    connect(NextPageBtn, &QPushButton::clicked, this, [this] { setPage(options_.page + 1); });
    connect(PerPageSpin, &QSpinBox::valueChanged, this, &ViewSpecimens::setPerPage);
    connect(SaveSvgBtn, &QPushButton::clicked, this, [this] { save(kSvgSave, &ViewSpecimens::saveSvg); });
    connect(SavePngBtn, &QPushButton::clicked, this, [this] { save(kPngSave, &ViewSpecimens::savePng); });
    connect(SavePdfBtn, &QPushButton::clicked, this, [this] { save(kPdfSave, &ViewSpecimens::savePdf); });
    resize(QSize(1000, 720).boundedTo(screen()->availableSize() * 0.9));
    // No file is open yet, so this leaves the save buttons disabled.
    showPage();
}

void ViewSpecimens::open(const std::string& fileName)
{
    BusyCursorGuard busy(platform_);
    // Filled apart from shapes_, so when reading throws, the members still describe the file shown
    // before.
    std::vector<SpecimenShape> shapes;
    const RunContext run{.platform = platform_, .format = format_};
    count_ = ReadPlotShapes(run, fileName, [](long long) { return true; }, shapes);
    shapes_ = std::move(shapes);
    fileName_ = fileName;
    setWindowTitle(toQString("View specimens - " + fileName));
    options_ = PlotOptions{};
    // The page size survives a change of file, in step with what the spin box shows.
    options_.perPage = PerPageSpin->value();
    redraw();
    zoom_ = 1;
    // redraw has sized the canvas with the previous zoom, so it has to be sized again after the
    // reset.
    Canvas->updateSize();
}

void ViewSpecimens::redraw()
{
    if (fileName_.empty())
        return;
    BusyCursorGuard busy(platform_);
    const RunContext run{.platform = platform_, .format = format_};
    // Assigned only after DrawSpecimens returns; if it throws, the old plot stays on the screen.
    plot_ = DrawSpecimens(run, shapes_, count_, fileName_, options_);
    // The line may still name a landmark of the plot just replaced.
    StatusLine->setText(kHint);
    showPage();
    Canvas->updateSize();
}

void ViewSpecimens::showPage()
{
    const bool grid = options_.layout == PlotOptions::Layout::Grid;
    PageLabel->setText(QString("page %1 of %2").arg(plot_.summary.page).arg(plot_.summary.pages));
    for (QWidget* w : std::initializer_list<QWidget*>{PrevPageBtn, NextPageBtn, PageLabel, PerPageSpin})
        w->setVisible(grid);
    // Pages count from 1: on page 1 of 3 only Next is enabled, on page 3 only Prev, and with a
    // single page neither.
    PrevPageBtn->setEnabled(grid && plot_.summary.page > 1);
    NextPageBtn->setEnabled(grid && plot_.summary.page < plot_.summary.pages);
    for (QPushButton* b : {SaveSvgBtn, SavePngBtn, SavePdfBtn})
        b->setEnabled(!fileName_.empty());
}

void ViewSpecimens::setPage(int page)
{
    if (page < 1 || page > plot_.summary.pages || page == options_.page)
        return;
    options_.page = page;
    // This runs in a Qt slot, and an exception must not pass from a slot into Qt's event loop.
    showingErrors(this, [this] { redraw(); });
    // The scroll area keeps its position when the canvas changes, so the new page is brought to
    // its top here.
    ScrollArea->verticalScrollBar()->setValue(0);
}

void ViewSpecimens::setPerPage(int perPage)
{
    perPage = std::clamp(perPage, 1, kMaxPerPage);
    // When this changes the spin box, its signal calls setPerPage again. The inner call stores the
    // value and redraws, and the outer one then finds nothing left to do.
    PerPageSpin->setValue(perPage);
    if (perPage == options_.perPage)
        return;
    // Keep the first specimen shown on the page shown.
    const long long first = static_cast<long long>(options_.page - 1) * options_.perPage;
    options_.perPage = perPage;
    // Page 3 at 12 per page starts at index 24. At 5 per page that gives 24 / 5 + 1 = page 5,
    // which holds indexes 20 to 24.
    options_.page = static_cast<int>(first / perPage) + 1;
    showingErrors(this, [this] { redraw(); });
}

void ViewSpecimens::setOverlay(bool on)
{
    const auto layout = on ? PlotOptions::Layout::Overlay : PlotOptions::Layout::Grid;
    if (LayoutCombo->currentIndex() != (on ? 1 : 0))
        LayoutCombo->setCurrentIndex(on ? 1 : 0);  // comes back here
    // The outer call ends here once the nested one has switched the layout, so a switch draws only
    // once.
    if (layout == options_.layout)
        return;
    options_.layout = layout;
    showingErrors(this, [this] { redraw(); });
    // Fitting has to follow the redraw, because it reads the size of the new scene. Going back to
    // the grid keeps the current zoom.
    if (on)
        zoomToFit();
}

void ViewSpecimens::setZoom(double zoom)
{
    // The lower limit also keeps the zoom above 0, which the click handling divides by.
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    Canvas->updateSize();
}

void ViewSpecimens::zoomToFit()
{
    const QSize room = ScrollArea->viewport()->size();
    // An empty scene has no ratio to compute; without this test the division below would be by
    // zero.
    if (plot_.scene.width <= 0 || plot_.scene.height <= 0)
        return;
    // The smaller ratio makes both directions fit: a viewport of 1002 by 702 and a scene of 500 by
    // 700 give min(2, 1) = 1. The 2 pixels leave room for the rounding up in updateSize.
    setZoom(std::min((room.width() - 2) / plot_.scene.width, (room.height() - 2) / plot_.scene.height));
}

bool ViewSpecimens::clickAt(QPointF scenePos)
{
    // The topmost landmark mark drawn under the click, else the nearest within
    // a few screen pixels: the consensus drawn over the cloud wins there.
    const PlotMark* hit = nullptr;
    const PlotMark* closest = nullptr;
    double best = INFINITY;
    for (const PlotMark& m : plot_.scene.marks) {
        // Landmarks count from 1, so 0 means the mark stands for none. Lines and texts are passed
        // over even when they carry a number.
        if (m.landmark == 0 || (m.kind != PlotMark::Kind::Dot && m.kind != PlotMark::Kind::Ring))
            continue;
        const double radius = InkStyle(m.ink).radius;
        const double d = std::hypot(m.x - scenePos.x(), m.y - scenePos.y());
        // A later match replaces an earlier one, and later marks are painted on top, so the last
        // match is the topmost.
        if (d <= radius)
            hit = &m;
        else if (d <= std::max(radius + 1, 4 / zoom_) && d < best) {
            // The reach is 4 screen pixels, but at least one unit beyond the radius. With radius 2
            // it is max(3, 8) = 8 units at zoom 0.5 and max(3, 1) = 3 at zoom 4. Of two marks
            // equally far away the first stays.
            best = d;
            closest = &m;
        }
    }
    if (!hit)
        hit = closest;
    if (!hit) {
        StatusLine->clear();
        return false;
    }
    // Coordinates lie landmark by landmark, dims values for each: in 3D, landmark 4 has j = 3 and
    // reads elements 9, 10 and 11.
    const int j = hit->landmark - 1;
    QString text;
    // Specimen 0 is the consensus, whose coordinates come with the plot. Others count from 1 into
    // shapes_, so the text gives the specimen's stored coordinates and not its place in the
    // picture.
    if (hit->specimen == 0) {
        QStringList xyz;
        for (int a = 0; a < plot_.dims; ++a)
            xyz << Coordinate(plot_.consensus[static_cast<std::size_t>(j * plot_.dims + a)]);
        text = QString("consensus, landmark %1: %2 (aligned)").arg(hit->landmark).arg(xyz.join(", "));
    } else {
        const SpecimenShape& s = shapes_[static_cast<std::size_t>(hit->specimen - 1)];
        QStringList xyz;
        for (int a = 0; a < s.dims; ++a)
            xyz << Coordinate(s.coords[static_cast<std::size_t>(j * s.dims + a)]);
        // The specimen's own number is shown, not its position in shapes_.
        text = QString("specimen %1").arg(s.number);
        if (!s.name.empty())
            text += " (" + toQString(s.name) + ")";
        text += QString(", landmark %1: %2").arg(hit->landmark).arg(xyz.join(", "));
    }
    StatusLine->setText(text);
    return true;
}

void ViewSpecimens::saveSvg(const std::string& fileName)
{
    BusyCursorGuard busy(platform_);
    WritePlotSvg(RunContext{.platform = platform_, .format = format_}, plot_.scene, fileName);
}

void ViewSpecimens::savePng(const std::string& fileName)
{
    BusyCursorGuard busy(platform_);
    const PlotScene& scene = plot_.scene;
    QImage image(static_cast<int>(std::ceil(scene.width * kPngScale)),
                 static_cast<int>(std::ceil(scene.height * kPngScale)), QImage::Format_RGB32);
    // QImage is null when the size is too large or the memory cannot be had, and nothing could be
    // painted on it.
    if (image.isNull())
        throw MarlixError("The picture is too large for a PNG file.");
    {
        // The block ends the painter before the image is encoded, so all drawing is finished by
        // then.
        QPainter painter(&image);
        painter.scale(kPngScale, kPngScale);
        paintPlotScene(painter, scene);
    }
    // Encoded in memory first, so a failure to encode throws before the target file is touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw MarlixError("The picture could not be made into a PNG file.");
    WriteWhole(fileName, bytes);
}

void ViewSpecimens::savePdf(const std::string& fileName)
{
    BusyCursorGuard busy(platform_);
    const PlotScene& scene = plot_.scene;
    QByteArray bytes;
    {
        // One page of the picture's size, a picture unit a point.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        // At 72 dots an inch one painter unit is one point, so a scene 600 wide fills a page of
        // 600 points without a scale.
        pdf.setResolution(72);
        pdf.setPageSize(QPageSize(QSizeF(scene.width, scene.height), QPageSize::Point));
        // Margins would move the origin and push the right and bottom edges of the picture off the
        // page.
        pdf.setPageMargins(QMarginsF());
        pdf.setTitle(toQString(scene.title));
        QPainter painter;
        if (!painter.begin(&pdf))
            throw MarlixError("The picture could not be made into a PDF file.");
        paintPlotScene(painter, scene);
        // Ending the painter writes the rest of the document into the buffer; before that the
        // bytes are not a complete PDF.
        painter.end();
    }
    WriteWhole(fileName, bytes);
}

void ViewSpecimens::save(const FileDialogSettings& settings, void (ViewSpecimens::*write)(const std::string&))
{
    // saveDialog_, when set, supplies the name in place of the file dialog. No name means nothing
    // is written.
    std::optional<std::string> name =
        saveDialog_ ? saveDialog_(settings) : runFileDialog(this, settings, ExtractFileDir(fileName_), true);
    if (name)
        showingErrors(this, [&] { (this->*write)(*name); });
}

}  // namespace marlix::ui
