// Every text of the windows fits its widget at the size the window first
// opens with: labels, push buttons, check boxes, radio buttons, group box
// captions, combo boxes and the cells of the lists, measured with the
// widget's font against its contents rectangle. CTest runs this class at
// scale factor 1 and 2 (see tests/ui/CMakeLists.txt); the input is a file of
// 30 landmarks with long IDs.

#include "ui_test_registry.h"

#include "ui/aboutu.h"
#include "ui/lmklst.h"
#include "ui/marlixu.h"
#include "ui/operation_dialogs.h"
#include "ui/qtext.h"
#include "ui/qtplatform.h"
#include "ui/widgets.h"
#include "ui/windowsstylesdialog.h"

#include "model/platform.h"
#include "shell/marlix_globals.h"
#include "shell/operation_table.h"
#include "shell/settings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <cmath>
#include <memory>

using namespace marlix;
using namespace marlix::ui;

namespace {

const QString kData = QStringLiteral(MARLIX_TEST_DATA_DIR);

QString describe(const QWidget* w)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

QString sizeText(QSize s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

/// The room a label's text has: its contents rectangle less margin and indent.
QRect labelRoom(const QLabel* l)
{
    QRect r = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    if (l->indent() > 0)
        r.adjust(l->indent(), 0, 0, 0);
    return r;
}

/// What `l` needs to show its whole text in `room`.
QSize labelNeeds(const QLabel* l, const QRect& room)
{
    const QString text = l->text();
    const bool rich = l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument doc;
        doc.setDocumentMargin(0);
        doc.setDefaultFont(l->font());
        doc.setHtml(text);
        if (l->wordWrap()) {
            doc.setTextWidth(room.width());
            // A word longer than the room sticks out of it.
            return QSize(static_cast<int>(std::ceil(std::max<qreal>(doc.idealWidth(), 0))),
                         static_cast<int>(std::ceil(doc.size().height())));
        }
        return QSize(static_cast<int>(std::ceil(doc.idealWidth())), static_cast<int>(std::ceil(doc.size().height())));
    }
    const QFontMetrics fm = l->fontMetrics();
    if (!l->wordWrap())
        return fm.boundingRect(QRect(0, 0, 4000, 4000), Qt::TextExpandTabs | Qt::TextShowMnemonic, text).size();
    const QRect wrapped =
        fm.boundingRect(QRect(0, 0, room.width(), 4000), Qt::TextWordWrap | Qt::TextExpandTabs, text);
    int longestWord = 0;
    for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, fm.horizontalAdvance(word));
    return QSize(std::max(wrapped.width(), longestWord), wrapped.height());
}

/// True when `w` shortens its text on purpose and shows the whole text as its tool tip.
bool elidesOnPurpose(const QWidget* w, const QString& text)
{
    return w->property(kElidesTextProperty).toBool() && w->toolTip().contains(text);
}

/// The texts of `window` that do not fit their widgets, one line each.
QStringList clippedTexts(QWidget* window)
{
    QStringList clipped;
    auto report = [&](const QWidget* w, const QString& text, QSize needs, QSize has) {
        clipped << QStringLiteral("%1 '%2' needs %3, has %4").arg(describe(w), text, sizeText(needs), sizeText(has));
    };
    auto fits = [](QSize needs, QSize has) { return needs.width() <= has.width() && needs.height() <= has.height(); };

    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(window) || l->text().isEmpty())
            continue;
        const QRect room = labelRoom(l);
        const QSize needs = labelNeeds(l, room);
        if (!fits(needs, room.size()) && !elidesOnPurpose(l, l->text()))
            report(l, l->text(), needs, room.size());
    }

    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(window) || b->text().isEmpty())
            continue;
        QStyle::SubElement contents;
        if (qobject_cast<QPushButton*>(b))
            contents = QStyle::SE_PushButtonContents;
        else if (qobject_cast<QCheckBox*>(b))
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton*>(b))
            contents = QStyle::SE_RadioButtonContents;
        else
            continue;  // tool buttons show icons
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        option.icon = b->icon();
        option.iconSize = b->iconSize();
        if (auto* push = qobject_cast<QPushButton*>(b); push && push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        const QRect room = b->style()->subElementRect(contents, &option, b);
        QSize needs = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
        // A push button draws its icon beside the text, 4 pixels apart.
        if (contents == QStyle::SE_PushButtonContents && !b->icon().isNull())
            needs.rwidth() += b->iconSize().width() + 4;
        if (!fits(needs, room.size()) && !elidesOnPurpose(b, b->text()))
            report(b, b->text(), needs, room.size());
    }

    for (QGroupBox* g : window->findChildren<QGroupBox*>()) {
        if (!g->isVisibleTo(window) || g->title().isEmpty())
            continue;
        QStyleOptionGroupBox option;
        option.initFrom(g);
        option.text = g->title();
        option.lineWidth = 1;
        option.textAlignment = g->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isCheckable())
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
        // The style places the caption at its full width; the box cuts it.
        const QRect caption = g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
        const QSize needs = g->fontMetrics().size(Qt::TextShowMnemonic, g->title());
        const QSize has = caption.intersected(g->rect()).size();
        if (!fits(needs, has))
            report(g, g->title(), needs, has);
    }

    for (QComboBox* c : window->findChildren<QComboBox*>()) {
        if (!c->isVisibleTo(window) || c->currentText().isEmpty())
            continue;
        QStyleOptionComboBox option;
        option.initFrom(c);
        option.editable = c->isEditable();
        option.currentText = c->currentText();
        option.frame = c->hasFrame();
        const QRect room = c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c);
        const QSize needs = c->fontMetrics().size(0, c->currentText());
        if (!fits(needs, room.size()))
            report(c, c->currentText(), needs, room.size());
    }

    // Each cell of a list must show its whole text inside the list's viewport
    // when the window opens: a row cut at the edge reads as the wrong row.
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        if (!view->isVisibleTo(window) || qobject_cast<QHeaderView*>(view))
            continue;
        const QAbstractItemModel* model = view->model();
        const QRect viewport = view->viewport()->rect();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                const QString text = index.data(Qt::DisplayRole).toString();
                if (text.isEmpty())
                    continue;
                const QRect cell = view->visualRect(index);
                if (cell.isEmpty())
                    continue;  // a hidden column
                const int has = std::min(cell.right(), viewport.right()) - std::max(cell.left(), viewport.left()) + 1;
                const int needs = view->sizeHintForIndex(index).width();
                const bool purposely = view->property(kElidesTextProperty).toBool() &&
                                       index.data(Qt::ToolTipRole).toString().contains(text);
                if (needs > has && !purposely)
                    report(view, QStringLiteral("row %1: %2").arg(row + 1).arg(text), QSize(needs, cell.height()),
                           QSize(has, cell.height()));
            }
        }
    }
    return clipped;
}

/// Shows `window`, lets its layout settle and checks every text in it.
void checkShown(QWidget* window, const QString& what)
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QApplication::processEvents();
    const QStringList clipped = clippedTexts(window);
    QVERIFY2(clipped.isEmpty(), qPrintable(QStringLiteral("%1 (%2, scale %3): %4")
                                               .arg(what, sizeText(window->size()))
                                               .arg(window->devicePixelRatioF())
                                               .arg(clipped.join("; "))));
}

}  // namespace

class ClipTest : public QObject {
    Q_OBJECT

    QtPlatform platform;
    std::unique_ptr<QTemporaryDir> dir;

    QString path(const QString& name) const { return dir->filePath(name); }

private slots:
    void initTestCase()
    {
        // Scale 2 comes from QT_SCALE_FACTOR in the test's environment; make
        // sure it arrived, or the second run would only repeat the first.
        const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                 ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                 : 1.0;
        QCOMPARE(qApp->devicePixelRatio(), scale);
        platform.setUnattended(true);
        setPlatform(&platform);
        setActiveStyle(kDefaultStyleName);
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QFile::copy(kData + "/ui/long30.lmk", path("long30.lmk")));
        // Beside the input: images for "Build LMK file", LMK files for "Append files".
        for (const char* name : {"left_forewing_photographed_under_the_stereo_microscope_0001.tif",
                                 "left_forewing_photographed_under_the_stereo_microscope_0002.tif", "a.jpg"}) {
            QFile image(path(name));
            QVERIFY(image.open(QIODevice::WriteOnly) && image.write("x") == 1);
        }
        // A QMX matrix of 60 columns as "Convert" writes it is refused by
        // "Split QMX file" (its rows continue on a second line): a small one.
        QVERIFY(QFile::copy(kData + "/splitQmxFile/five_rows.qmx", path("five_rows.qmx")));
        QVERIFY(QFile::copy(kData + "/ui/long30.lmk", path("museum_collection_2024_left_forewings_second_batch.lmk")));
    }

    void cleanupTestCase()
    {
        setPlatform(nullptr);
    }

    void mainWindowAndItsWindows()
    {
        MarlixOptions options;
        options.settingsDirectory = path("cfg");
        TMarlixF w(options, &platform);
        checkShown(&w, "main window");
        // Each operation changes the captions of the window and its button.
        for (int i = 0; i < OperationCount; ++i) {
            w.selectFromList(i);
            QApplication::processEvents();
            const QStringList clipped = clippedTexts(&w);
            QVERIFY2(clipped.isEmpty(), qPrintable(QStringLiteral("main window, operation %1: %2")
                                                       .arg(w.OptionsCombo->currentText(), clipped.join("; "))));
        }
        w.chooseInputFile(path("long30.lmk"));
        checkShown(&w, "main window with an input");
        checkShown(w.listing(), "listing");
        checkShown(w.AboutF, "about");
        auto* styles = new TAvailableStylesF(&w);
        checkShown(styles, "styles");
        delete styles;
    }

    void operationDialogs()
    {
        struct Case {
            OpCode code;
            const char* input;
            const char* output;
        };
        const Case cases[] = {
            {OpCode::BuildLmkFile, "a.jpg", "new.lmk"},
            {OpCode::AddVariable, "long30.lmk", "out.lmk"},
            {OpCode::AppendFiles, "long30.lmk", "out.lmk"},
            {OpCode::DeleteLandmarks, "long30.lmk", "out.lmk"},
            {OpCode::ConvertLmkFile, "long30.lmk", "out.qmx"},
            {OpCode::SplitQmxFile, "five_rows.qmx", "out.qmx"},
            {OpCode::MakeLinksFile, "long30.lmk", "links.qmx"},
            {OpCode::MakeSlidersFile, "long30.lmk", "sliders.qmx"},
            {OpCode::UnbendSpecimens, "long30.lmk", "out.lmk"},
            {OpCode::MakeSym, "long30.lmk", "pairs.qmx"},
            {OpCode::DeleteSpecimens, "long30.lmk", "out.lmk"},
            {OpCode::ComputeArea, "long30.lmk", "areas.qmx"},
            {OpCode::SplitLmkFile, "long30.lmk", "split.lmk"},
        };
        int n = 0;
        for (const Case& c : cases) {
            const QString what = toQString(OperationInfo(c.code).listItem);
            // Nothing saved: the dialog opens at its first size.
            TIniFile ini(toFileName(path(QStringLiteral("first%1.ini").arg(++n))));
            MarlixState state;
            state.UserInterface = &platform;
            state.IniFile = &ini;
            state.setDecimalChar('.');
            state.Listing = [](std::string_view) {};
            const QString input = path(c.input);
            const QString output = path(c.output);
            state.OptCode = toInt(c.code);
            state.InputFileName = toFileName(input);
            state.OutputFileName = toFileName(output);
            state.InputExtension = "." + QFileInfo(input).suffix().toUpper().toStdString();
            state.OutputExtension = "." + QFileInfo(output).suffix().toUpper().toStdString();
            state.InputDirectory = toFileName(dir->path());
            state.OutputDirectory = toFileName(dir->path());
            state.CurrentDirectory = toFileName(dir->path());
            QPointer<QWidget> d = createOperationDialog(toInt(c.code), state, nullptr);
            QVERIFY2(d, qPrintable(what));
            checkShown(d, what);
            const QRect screen = d->screen()->availableGeometry();
            QVERIFY2(screen.contains(d->frameGeometry()), qPrintable(what));
            d->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            delete d.data();  // the one dialog that only hides
        }
    }
};

MARLIX_UI_TEST(ClipTest);

#include "clip_test.moc"
