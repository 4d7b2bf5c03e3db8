// File > View specimens...: the core's pictures in a window, paged, zoomed,
// a landmark named under a click, saved as the command line saves them.

#include "ui_test_registry.h"

#include "support/cli_runner.h"
#include "support/files.h"
#include "ui/marlixu.h"
#include "ui/qtext.h"
#include "ui/qtplatform.h"
#include "ui/viewspecimens.h"

#include "model/file_paths.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace marlix;
using namespace marlix::ui;

namespace {

const QString kData = QStringLiteral(MARLIX_TEST_DATA_DIR);

// Takes the name as Qt spells it and converts it twice, first to the program's file name and then
// to a path, so tests can compare whole files written by either side.
std::string readBytes(const QString& name)
{
    return marlix::test::ReadBytes(PathFromName(toFileName(name)));
}

// Gives the first mark of that ink in scene order, or null when there is none. The pointer leads
// into scene.marks, so fetch it again after a change of page or layout.
const PlotMark* firstMark(const PlotScene& scene, PlotInk ink)
{
    for (const PlotMark& m : scene.marks)
        if (m.ink == ink)
            return &m;
    return nullptr;
}

}  // namespace

class ViewSpecimensTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QtPlatform> ui;  // new for each test: its recorded messages are that test's
    // Lives as long as the test object, so files written here and the cfg folder carry over from
    // one test to the next, unlike ui and main.
    QTemporaryDir dir;
    std::unique_ptr<TMarlixF> main;
    // Title of the last file dialog asked for; empty until one has been.
    std::optional<std::string> asked;

    // Opens a file the way a user does: it replaces the open dialog with one that notes its title
    // and answers with the given name, triggers the menu item, then looks for the view among the
    // main window's children. The result is null when no view was made, and the view goes when
    // main is reset.
    ViewSpecimens* openView(const QString& name)
    {
        main->setFileDialogs(
            [this, name](const FileDialogSettings& s, const std::string&) {
                asked = std::string(s.title);
                return std::optional<std::string>(toFileName(name));
            },
            {});
        main->ViewSpecimensItem->trigger();
        return main->findChild<ViewSpecimens*>();
    }

private slots:
    // The platform has to exist and be set before the main window, which is given a raw pointer to
    // it.
    void init()
    {
        ui = std::make_unique<QtPlatform>();
        ui->setUnattended(true);
        setPlatform(ui.get());
        MarlixOptions options;
        options.settingsDirectory = dir.filePath("cfg");
        main = std::make_unique<TMarlixF>(options, ui.get());
        asked.reset();
    }

    // Reverse order of init(): the window goes while its platform is still alive, and the global
    // pointer is cleared before the platform it refers to is freed.
    void cleanup()
    {
        main.reset();
        setPlatform(nullptr);
        ui.reset();
    }

    void showsTheGridPagesAndTheOverlay()
    {
        ViewSpecimens* view = openView(kData + "/ui/view7.lmk");
        QCOMPARE(asked.value_or(""), std::string("View specimens"));
        QVERIFY(view);
        QVERIFY(view->isVisible());
        QCOMPARE(view->options().layout, PlotOptions::Layout::Grid);
        QCOMPARE(view->scene().title, std::string("view7.lmk: specimens 1-7 of 7"));
        QVERIFY(!view->NextPageBtn->isEnabled());

        // Seven specimens at three per page make pages 1-3, 4-6 and 7 alone, so two clicks reach
        // the last page.
        view->PerPageSpin->setValue(3);
        QCOMPARE(view->summary().pages, 3);
        QVERIFY(!view->PrevPageBtn->isEnabled());
        QTest::mouseClick(view->NextPageBtn, Qt::LeftButton);
        QTest::mouseClick(view->NextPageBtn, Qt::LeftButton);
        QCOMPARE(view->scene().title, std::string("view7.lmk: specimens 7-7 of 7, page 3 of 3"));
        QCOMPARE(view->PageLabel->text(), QString("page 3 of 3"));
        QVERIFY(!view->NextPageBtn->isEnabled());
        QTest::mouseClick(view->PrevPageBtn, Qt::LeftButton);
        QCOMPARE(view->summary().page, 2);

        // The overlay puts all seven in one picture, so the paging button is hidden; going back to
        // the grid must still find page 2.
        view->LayoutCombo->setCurrentIndex(1);
        QCOMPARE(view->options().layout, PlotOptions::Layout::Overlay);
        QCOMPARE(view->scene().title, std::string("view7.lmk: 7 specimens aligned, consensus in black"));
        QVERIFY(!view->NextPageBtn->isVisible());
        view->LayoutCombo->setCurrentIndex(0);
        QCOMPARE(view->summary().page, 2);

        const double before = view->zoom();
        QTest::mouseClick(view->ZoomInBtn, Qt::LeftButton);
        QVERIFY(view->zoom() > before);
        QTest::mouseClick(view->ZoomOutBtn, Qt::LeftButton);
        // Two steps out after one step in, since a single one may only return to the starting
        // zoom.
        QTest::mouseClick(view->ZoomOutBtn, Qt::LeftButton);
        QVERIFY(view->zoom() < before);
    }

    void aClickNamesTheLandmark()
    {
        ViewSpecimens* view = openView(kData + "/ui/view7.lmk");
        QVERIFY(view);
        view->setPerPage(3);
        view->setPage(2);  // specimens 4-6; 4 has no ID, only an image
        view->setZoom(2);
        const PlotMark* dot = firstMark(view->scene(), PlotInk::Landmark);
        QVERIFY(dot);
        // Page 2 at three per page starts with specimen (2 - 1) * 3 + 1 = 4.
        QCOMPARE(dot->specimen, 4LL);
        // Marks are in scene units and the mouse in canvas pixels, so at zoom 2 a mark at (10, 20)
        // is clicked at (20, 40). toPoint() rounds to whole pixels, so the hit test has to accept
        // a near miss.
        QTest::mouseClick(view->Canvas, Qt::LeftButton, {}, QPointF(dot->x * 2, dot->y * 2).toPoint());
        QCOMPARE(view->StatusLine->text(), QString("specimen 4 (wing4.jpg), landmark 1: 8.7, -5.4"));
        // A click that hits no mark returns false and also clears the text left by the previous
        // hit.
        QVERIFY(!view->clickAt(QPointF(1, 1)));
        QVERIFY(view->StatusLine->text().isEmpty());

        view->setOverlay(true);
        const PlotMark* cons = firstMark(view->scene(), PlotInk::Consensus);
        QVERIFY(cons);
        // clickAt() takes scene units, so nothing is multiplied here although the zoom is still 2.
        QVERIFY(view->clickAt(QPointF(cons->x, cons->y)));
        QVERIFY2(view->StatusLine->text().startsWith("consensus, landmark 1: "), qPrintable(view->StatusLine->text()));
    }

    void savesAsTheCommandLineAndThroughQt()
    {
        ViewSpecimens* view = openView(kData + "/ui/view7.lmk");
        QVERIFY(view);
        // One state of the view, paired with the command line options that must give the same
        // picture.
        struct Case {
            bool overlay;
            int perPage;
            int page;
            std::vector<std::string> cli;
        };
        // The overlay case passes no paging options; 100 per page holds all seven specimens, so
        // page 1 is the only page.
        const std::vector<Case> cases{{false, 3, 2, {"--per-page", "3", "--page", "2"}},
                                      {true, 100, 1, {"--layout", "overlay"}}};
        for (const Case& c : cases) {
            view->setOverlay(c.overlay);
            view->setPerPage(c.perPage);
            view->setPage(c.page);
            std::vector<std::string> args{"--quiet", "plot"};
            args.insert(args.end(), c.cli.begin(), c.cli.end());
            args.push_back(toFileName(kData + "/ui/view7.lmk"));
            args.push_back(toFileName(dir.filePath("cli.svg")));
            const marlix::test::CliResult cli = marlix::test::runCli(args);
            QVERIFY2(cli.status == 0, cli.err.c_str());
            const QString svg = dir.filePath("view.svg");
            // The callback refers to this pass's svg, so each pass has to set a new one before it
            // clicks Save.
            view->setSaveDialog([&](const FileDialogSettings& s) {
                asked = std::string(s.title);
                return std::optional<std::string>(toFileName(svg));
            });
            QTest::mouseClick(view->SaveSvgBtn, Qt::LeftButton);
            QCOMPARE(asked.value_or(""), std::string("Save as SVG"));
            // Compared byte for byte, so any difference in number format or mark order between the
            // two ways of saving fails here.
            QCOMPARE(readBytes(svg), readBytes(dir.filePath("cli.svg")));
        }

        view->saveSvg(toFileName(dir.filePath("a.svg")));
        view->savePng(toFileName(dir.filePath("a.png")));
        view->savePdf(toFileName(dir.filePath("a.pdf")));
        // rfind with position 0 tests only the start of the file, which is enough to tell the
        // format.
        QVERIFY(readBytes(dir.filePath("a.png")).rfind("\x89PNG", 0) == 0);
        QVERIFY(readBytes(dir.filePath("a.pdf")).rfind("%PDF", 0) == 0);
        QImage png(dir.filePath("a.png"));
        // The PNG has two pixels per scene unit, rounded up so that no fraction is cut off: a
        // width of 100.3 would give 201.
        QCOMPARE(png.width(), static_cast<int>(std::ceil(view->scene().width * 2)));
        // No message so far, so the single one counted below must come from the failed write.
        QVERIFY(ui->shownMessages().isEmpty());

        // A write that fails is reported and leaves no file.
        view->setSaveDialog([&](const FileDialogSettings&) {
            // The folder "missing" is never created, so the file cannot be either.
            return std::optional<std::string>(toFileName(dir.filePath("missing/a.png")));
        });
        QTest::mouseClick(view->SavePngBtn, Qt::LeftButton);
        QCOMPARE(ui->shownMessages().size(), 1);
        QVERIFY2(ui->shownMessages().front().contains("Cannot create file"),
                 qPrintable(ui->shownMessages().front()));
    }

    void aRefusedFileShowsTheReadersMessageOnly()
    {
        const QString name = dir.filePath("bad.lmk");
        {
            // The inner block closes the file, which flushes it to disk before openView() reads
            // it.
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("LM=3\n0 0\nFOO=1\n");
        }
        QVERIFY(!openView(name));
        QCOMPARE(ui->shownMessages().size(), 1);
        // The message must quote the offending line, so the user can find it in the file.
        QVERIFY2(ui->shownMessages().front().contains("FOO=1"), qPrintable(ui->shownMessages().front()));
        QVERIFY(main->findChildren<ViewSpecimens*>().isEmpty());
        // A refusal must leave the main window usable: the same window then opens a good file.
        QVERIFY(openView(kData + "/ui/view7.lmk"));
    }
};

MARLIX_UI_TEST(ViewSpecimensTest);

#include "viewspecimens_test.moc"
