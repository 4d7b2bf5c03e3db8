#pragma once
// File > View specimens...: a file's specimens in the core's pictures, the
// grid a page at a time or all aligned over each other, zoomed, a landmark
// named under a click, and saved as SVG (the core's writer), PNG or PDF.

#include "shell/operation_table.h"
#include "shell/specimen_plot.h"

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QPainter;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace marlix::ui {

/// Paints `scene` in picture units, as the SVG writer draws it.
void paintPlotScene(QPainter& painter, const PlotScene& scene);

class SceneCanvas;

class ViewSpecimens : public QWidget {
    Q_OBJECT

public:
    using SaveDialogFn = std::function<std::optional<std::string>(const FileDialogSettings&)>;

    ViewSpecimens(Platform& platform, NumberFormat format, QWidget* parent = nullptr);

    /// Reads `fileName` (every specimen, once) and shows its first grid
    /// page. Raises the reader's errors; the window is then left empty.
    void open(const std::string& fileName);

    /// The picture shown and the choices it was drawn with.
    const PlotScene& scene() const { return plot_.scene; }
    const PlotOptions& options() const { return options_; }
    const PlotSummary& summary() const { return plot_.summary; }

    void setPage(int page);
    void setPerPage(int perPage);
    void setOverlay(bool on);

    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    void zoomToFit();

    /// Names the landmark drawn at `scenePos` (picture units) in the status
    /// line; false, and the line cleared, when there is none.
    bool clickAt(QPointF scenePos);

    /// Writes the picture; errors raise MarlixError.
    void saveSvg(const std::string& fileName);
    void savePng(const std::string& fileName);
    void savePdf(const std::string& fileName);

    /// Asks for the name a Save button writes to (the save file dialog unless set).
    void setSaveDialog(SaveDialogFn dialog) { saveDialog_ = std::move(dialog); }

    QComboBox* LayoutCombo = nullptr;
    QPushButton* PrevPageBtn = nullptr;
    QPushButton* NextPageBtn = nullptr;
    QLabel* PageLabel = nullptr;
    QSpinBox* PerPageSpin = nullptr;
    QPushButton* ZoomInBtn = nullptr;
    QPushButton* ZoomOutBtn = nullptr;
    QPushButton* FitBtn = nullptr;
    QPushButton* SaveSvgBtn = nullptr;
    QPushButton* SavePngBtn = nullptr;
    QPushButton* SavePdfBtn = nullptr;
    QScrollArea* ScrollArea = nullptr;
    SceneCanvas* Canvas = nullptr;
    QLabel* StatusLine = nullptr;
    QAction* ZoomInAction = nullptr;
    QAction* ZoomOutAction = nullptr;
    QAction* FitAction = nullptr;

private:
    void redraw();
    void showPage();
    void save(const FileDialogSettings& settings, void (ViewSpecimens::*write)(const std::string&));

    Platform& platform_;
    NumberFormat format_;
    std::string fileName_;
    std::vector<SpecimenShape> shapes_;  // every specimen of the file, in file order
    long long count_ = 0;
    PlotOptions options_;
    SpecimenPlot plot_;
    double zoom_ = 1;
    SaveDialogFn saveDialog_;
};

/// The picture at the window's zoom; Ctrl+wheel zooms, a click names a landmark.
class SceneCanvas : public QWidget {
    Q_OBJECT

public:
    explicit SceneCanvas(ViewSpecimens* view);
    void updateSize();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    ViewSpecimens* view_;
};

}  // namespace marlix::ui
