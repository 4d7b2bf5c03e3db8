/*
 * Runs the main window, which leads the user through fixed steps: select an operation, choose the
 * input, choose the output, compute. Two flags, ioEnabled_ and computeEnabled_, record which steps
 * are open, and running_ blocks them all while work is under way, because events can be handled in
 * the middle of a run. The choices are kept in state_, which the operation functions read and
 * change, while this class mirrors them in labels, buttons and menus. Report lines go through
 * state_.Listing to a separate listing window that this class owns. Settings are read in the
 * constructor and written back when the window closes.
 */
#include "marlixu.h"

#include "aboutu.h"
#include "errorbox.h"
#include "filedialogs.h"
#include "help.h"
#include "lmklst.h"
#include "operation_dialogs.h"
#include "placement.h"
#include "qtext.h"
#include "qtplatform.h"
#include "widgets.h"
#include "viewspecimens.h"
#include "windowsstylesdialog.h"

#include "formats/landmark_check.h"
#include "model/file_paths.h"
#include "shell/listing.h"
#include "shell/operation_table.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <new>

namespace marlix::ui {

namespace {

// The path labels shorten long text in the middle, so the tooltip gets the same text in full. An
// empty string clears both.
void setPathText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setToolTip(text);
}

// Operations menu entries, codes 0..12 in this order.
const char* const operationMenuTexts[] = {
    "Scramble file",           "Restore ordering",   "Build LMK file",         "Add variable",
    "Build variable matrix",   "Append files",       "Delete/reorder landmarks", "Delete all outlines",
    "Convert LMK/QMX file",    "Split QMX file by rows", "Make links file",    "Make sliders file",
    "Unbend specimens",
};

}  // namespace

TMarlixF::TMarlixF(const MarlixOptions& options, QtPlatform* platform, QWidget* parent)
    : QMainWindow(parent), platform_(platform)
{
    // Without a platform of its own the state uses the global one, but platform_ stays null, and
    // the code below tests it before each use.
    state_.UserInterface = platform ? platform : &ui::platform();
    setObjectName("MarlixF");
    setWindowTitle("Marlix - file utility program");
    setAcceptDrops(true);

    // The order matters: the style, the texts and the placement are read from ini_, and
    // setIoEnabled further down touches buttons from buildWindow as well as actions from
    // buildMenus.
    openSettings(options);
    buildWindow();
    buildMenus();

    // Caption "Marlix ver. 1.82 64 bits".
    setWindowTitle(QString::fromLatin1(DefaultBaseCaption));

    const QString styleName = toQString(ini_->ReadString("Style", "Name", ""));
    if (!styleName.isEmpty())
        setActiveStyle(styleName);  // an unknown name keeps the default style
    guarded([&] { WriteProgramSection(*ini_); });

    state_.BaseCaption = toStdString(windowTitle());
    state_.CurrentDirectory.clear();
    // Both steps start closed. Selecting an operation opens input and output, and only
    // OutputBtnClick opens Compute.
    setIoEnabled(false);
    setComputeEnabled(false);

    AboutF = new TAboutF(this);
    AboutF->setTexts(toQString(ini_->ReadString("Prog", "ProgName", ProgName)),
                     toQString(ini_->ReadString("Prog", "ProgVersion", ProgVersion)),
                     toQString(ini_->ReadString("Prog", "CopyYear", "2022")),
                     toQString(ini_->ReadString("Prog", "bits", "64 bits")));
    AboutF->setLogo(programLogo(150));

    // The listing has no parent, so Qt does not delete it with this window; closeEvent or the
    // destructor does.
    lmkLstF_ = new TlmkLstF(nullptr);
    lmkLstF_->Setup(toQString(ProgName), toQString(ProgVersion), "2022", 1);
    lmkLstF_->Initialize();
    restoreWindowPlacement(lmkLstF_, ini_.get(), "lmkLstF");
    // The saver reads ini_ at the moment of the call, so the listing has to be closed before
    // closeEvent releases the settings.
    lmkLstF_->setPlacementSaver([this](QWidget* w) {
        guarded([&] { saveWindowPlacement(w, ini_.get(), "lmkLstF"); });
    });
    lmkLstF_->setAboutHandler([this] {
        AboutF->show();
        AboutF->raise();
    });
    // If the listing is destroyed by any route, the pointer becomes null, and the tests of
    // lmkLstF_ in the other methods stay valid.
    connect(lmkLstF_, &QObject::destroyed, this, [this] { lmkLstF_ = nullptr; });
    state_.Listing = lmkLstF_->sink();

    // Only a single comma counts as a comma system; a point, or a separator of several characters,
    // gives '.'. The result is handed to ReadDecimalChar along with the settings.
    const QString systemDecimal = QLocale::system().decimalPoint();
    const char systemChar = systemDecimal.size() == 1 && systemDecimal[0] == u',' ? ',' : '.';
    setDecimalChar(ReadDecimalChar(ini_.get(), systemChar));
    setDimHeader(ReadDimHeader(ini_.get()));
    setFullPrecision(ReadFullPrecision(ini_.get()));

    webSite_ = toQString(ini_->ReadString("Config", "WebSite", ""));
    WebSiteItem->setEnabled(!webSite_.isEmpty());

    // The dialogs are held as functions so that setFileDialogs and chooseInputFile can put another
    // source of file names in their place.
    inputDialog_ = [this](const FileDialogSettings& s, const std::string& dir) {
        return runFileDialog(this, s, dir, false);
    };
    outputDialog_ = [this](const FileDialogSettings& s, const std::string& dir) {
        return runFileDialog(this, s, dir, true);
    };

    if (platform_) {
        platform_->setParentWindow(this);
        // These callbacks capture this window, so the destructor has to take them back before the
        // platform can call them again.
        platform_->setBeforeEvents([this] {
            if (lmkLstF_)
                lmkLstF_->drain();
            onYield();
        });
        platform_->setProgressSink([this](double f) {
            if (!running_)
                return;
            // Setting the range also ends the busy display that onYield starts with a range of 0
            // to 0. The fraction is clamped first: 0.5 gives 500, and 1.7 gives 1000.
            ProgressBar->setRange(0, 1000);
            ProgressBar->setValue(static_cast<int>(std::clamp(f, 0.0, 1.0) * 1000));
            ProgressBar->setVisible(true);
        });
    }
    restoreWindowPlacement(this, ini_.get(), "MarlixF");
}

// The platform outlives this window, so its callbacks are cleared first. The sink is replaced
// before the listing it writes to is deleted; after a normal close lmkLstF_ is already null and
// the delete does nothing.
TMarlixF::~TMarlixF()
{
    if (platform_) {
        platform_->setBeforeEvents({});
        platform_->setProgressSink({});
        platform_->setParentWindow(nullptr);
    }
    state_.Listing = NullListing();
    delete lmkLstF_;
}

// A directory given in the options wins over the program's own directory, and the user's
// configuration folder is the last choice. state_ only borrows the TIniFile; ini_ owns it, so
// closeEvent must clear the borrowed pointer before releasing it.
void TMarlixF::openSettings(const MarlixOptions& options)
{
    QString dir;
    if (!options.settingsDirectory.isEmpty())
        dir = options.settingsDirectory;
    else if (options.settingsBesideProgram)
        dir = QCoreApplication::applicationDirPath();
    else
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/lmk";
    QDir().mkpath(dir);
    IniFileName = QDir::cleanPath(dir + "/Marlix.ini");
    ini_ = std::make_unique<TIniFile>(toFileName(IniFileName));
    state_.IniFile = ini_.get();
}

void TMarlixF::buildWindow()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);

    OptionsBox = new QGroupBox("Operation", central);
    OptionsBox->setObjectName("OptionsBox");
    OptionsCombo = new QComboBox(OptionsBox);
    OptionsCombo->setObjectName("OptionsCombo");
    OptionsCombo->setPlaceholderText("** Select operation **");
    OptionsCombo->setMaxVisibleItems(15);
    OptionsCombo->setToolTip("Select desired operation");
    OptionsCombo->setStatusTip("Select desired operation");
    // List positions count from 1 and combo indexes from 0, so index 0 holds position 1. The list
    // has its own order, which is why selectFromList must turn an index into a code the same way.
    for (int position = 1; position <= OperationCount; ++position)
        OptionsCombo->addItem(toQString(OperationInfo(CodeAtListPosition(position)).listItem));
    // With no current entry the placeholder shows, and the user has to make a choice before any
    // file step opens.
    OptionsCombo->setCurrentIndex(-1);
    OptionsCombo->setMinimumContentsLength(28);
    // The activated signal comes only from the user, even when the same entry is picked again. The
    // setCurrentIndex call in selectFromList therefore does not come back here.
    connect(OptionsCombo, &QComboBox::activated, this, &TMarlixF::OptionsComboChange);
    (new QVBoxLayout(OptionsBox))->addWidget(OptionsCombo);

    ActionsBox = new QGroupBox("Actions", central);
    ActionsBox->setObjectName("ActionsBox");
    ComputeBtn = new QPushButton("Compute", ActionsBox);
    ComputeBtn->setObjectName("ComputeBtn");
    ComputeBtn->setToolTip("Perform the selected operation");
    ComputeBtn->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    ComputeBtn->setDefault(true);
    CloseBtn = new QPushButton("&Close", ActionsBox);
    CloseBtn->setObjectName("CloseBtn");
    CloseBtn->setToolTip("Exit this program");
    CloseBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    auto* actions = new QHBoxLayout(ActionsBox);
    actions->addWidget(ComputeBtn);
    actions->addWidget(CloseBtn);
    connect(ComputeBtn, &QPushButton::clicked, this, &TMarlixF::ComputeBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);

    InputBox = new QGroupBox("Input file or directory", central);
    InputBox->setObjectName("InputBox");
    InputBtn = new QPushButton("Input", InputBox);
    InputBtn->setObjectName("InputBtn");
    InputBtn->setToolTip("Select input");
    InputBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    InputFileLabel = new ElidedLabel("Data file = ?", Qt::ElideMiddle, InputBox);
    InputFileLabel->setObjectName("InputFileLabel");
    auto* in = new QHBoxLayout(InputBox);
    in->addWidget(InputBtn);
    in->addWidget(InputFileLabel, 1);
    connect(InputBtn, &QPushButton::clicked, this, &TMarlixF::InputBtnClick);

    OutputBox = new QGroupBox("Output file", central);
    OutputBox->setObjectName("OutputBox");
    OutputBtn = new QPushButton("Output", OutputBox);
    OutputBtn->setObjectName("OutputBtn");
    OutputBtn->setToolTip("Name for output file");
    OutputBtn->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    OutputFileLabel = new ElidedLabel("Output file = ?", Qt::ElideMiddle, OutputBox);
    OutputFileLabel->setObjectName("OutputFileLabel");
    auto* out = new QHBoxLayout(OutputBox);
    out->addWidget(OutputBtn);
    out->addWidget(OutputFileLabel, 1);
    connect(OutputBtn, &QPushButton::clicked, this, &TMarlixF::OutputBtnClick);

    auto* grid = new QGridLayout(central);
    grid->addWidget(OptionsBox, 0, 0);
    grid->addWidget(ActionsBox, 0, 1);
    grid->addWidget(InputBox, 1, 0, 1, 2);
    grid->addWidget(OutputBox, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setMaximumHeight(14);
    ProgressBar->setTextVisible(false);
    ProgressBar->setVisible(false);
    statusBar()->addPermanentWidget(ProgressBar, 1);
    statusBar()->setSizeGripEnabled(false);

    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] {
        showHelpTopic(OptionsCombo->hasFocus() ? 503 : 1, this);
    });

    // A fixed window, as wide as a typical path needs.
    central->setMinimumWidth(560);
    // The larger value is taken for each dimension: a hint of 520 by 210 becomes 580 by 210. The
    // zero leaves the height to the layout.
    setFixedSize(sizeHint().expandedTo(QSize(580, 0)));
}

void TMarlixF::buildMenus()
{
    QMenu* file = menuBar()->addMenu("File");
    InputFileItem = file->addAction("Input file ...", this, &TMarlixF::InputBtnClick);
    OutputFileItem = file->addAction("Output file ...", this, &TMarlixF::OutputBtnClick);
    ViewListingItem = file->addAction("View listing ...", this, &TMarlixF::ViewListingClick);
    CheckFileItem = file->addAction("Check file ...", this, &TMarlixF::CheckFileClick);
    ViewSpecimensItem = file->addAction("View specimens ...", this, &TMarlixF::ViewSpecimensClick);
    file->addSeparator();
    ExitItem = file->addAction("e&Xit", this, &QWidget::close);

    QMenu* operations = menuBar()->addMenu("Operations");
    operationGroup_ = new QActionGroup(this);
    operationGroup_->setExclusive(true);
    // Only codes 0 to 12 have a menu entry; the others are reached through the list. Entries are
    // appended in code order, so the index in OperationItems is the code, which selectFromMenu
    // relies on. The bound must match the number of texts in operationMenuTexts.
    for (int code = 0; code < 13; ++code) {
        QAction* a = operations->addAction(operationMenuTexts[code]);
        a->setCheckable(true);
        operationGroup_->addAction(a);
        connect(a, &QAction::triggered, this, [this, code] { selectFromMenu(code); });
        OperationItems.append(a);
    }

    QMenu* options = menuBar()->addMenu("Options");
    QMenu* decimal = options->addMenu("Decimal character");
    auto* decimalGroup = new QActionGroup(this);
    DecimalPointItem = decimal->addAction(".");
    DecimalCommaItem = decimal->addAction(",");
    for (QAction* a : {DecimalPointItem, DecimalCommaItem}) {
        a->setCheckable(true);
        decimalGroup->addAction(a);
    }
    DecimalPointItem->setChecked(true);
    // The triggered signal is not sent by setChecked, so the check mark set in setDecimalChar does
    // not call back. The two options below use toggled, which is sent for changes made by the
    // program too.
    connect(DecimalPointItem, &QAction::triggered, this, [this] { setDecimalChar('.'); });
    connect(DecimalCommaItem, &QAction::triggered, this, [this] { setDecimalChar(','); });
    DimHeaderItem = options->addAction("DIM= in QMX landmark headers");
    DimHeaderItem->setObjectName("DimHeaderItem");
    DimHeaderItem->setCheckable(true);
    DimHeaderItem->setStatusTip("End the header of 2-D landmark matrices with DIM=2, as some readers require");
    connect(DimHeaderItem, &QAction::toggled, this, &TMarlixF::setDimHeader);
    FullPrecisionItem = options->addAction("Full precision in written numbers");
    FullPrecisionItem->setObjectName("FullPrecisionItem");
    FullPrecisionItem->setCheckable(true);
    FullPrecisionItem->setStatusTip(
        "Write coordinates and scales with every digit needed to read back the same number, not rounded to 5 decimals");
    connect(FullPrecisionItem, &QAction::toggled, this, &TMarlixF::setFullPrecision);
    WindowsStyleItem = options->addAction("Windows Style ...", this, &TMarlixF::WindowsStyleClick);

    QMenu* help = menuBar()->addMenu("Help");
    ContentsItem = help->addAction("Contents", this, &TMarlixF::ContentsClick);
    WebSiteItem = help->addAction("Lorvan www site", this, &TMarlixF::WebSiteClick);
    AboutItem = help->addAction("About ...", this, &TMarlixF::AboutClick);
}

// Drops the success result of showingErrors. A caller that must know whether the work succeeded,
// such as viewSpecimens, calls showingErrors itself.
void TMarlixF::guarded(const std::function<void()>& f)
{
    showingErrors(this, f);
}

void TMarlixF::setFileDialogs(FileDialogFn input, FileDialogFn output)
{
    inputDialog_ = std::move(input);
    outputDialog_ = std::move(output);
}

// The flag records what the current step allows, and setRunning combines it with running_. Turned
// on during a run, it leaves the buttons grey until the run ends.
void TMarlixF::setIoEnabled(bool on)
{
    ioEnabled_ = on;
    setRunning(running_);
}

void TMarlixF::setComputeEnabled(bool on)
{
    computeEnabled_ = on;
    setRunning(running_);
}

void TMarlixF::setRunning(bool on)
{
    // A second Compute, input or output choice or selection during a run is
    // refused: operations share the input and output lists.
    running_ = on;
    // The two flags are not changed by a run, so setRunning(false) brings back just what was open
    // before. The Check file and View specimens items are not greyed; their handlers test running_
    // themselves.
    InputBtn->setEnabled(ioEnabled_ && !on);
    OutputBtn->setEnabled(ioEnabled_ && !on);
    InputFileItem->setEnabled(ioEnabled_ && !on);
    OutputFileItem->setEnabled(ioEnabled_ && !on);
    ComputeBtn->setEnabled(computeEnabled_ && !on);
    OptionsCombo->setEnabled(!on);
    operationGroup_->setEnabled(!on);
    DecimalPointItem->setEnabled(!on);
    DecimalCommaItem->setEnabled(!on);
    WindowsStyleItem->setEnabled(!on);
    if (lmkLstF_)
        lmkLstF_->setOperationRunning(on);
}

// ------------------------------------------------------------------ steps

void TMarlixF::OptionsComboChange(int index)
{
    selectFromList(index);
}

void TMarlixF::selectFromList(int index)
{
    if (running_)
        return;
    // Each new selection starts the steps over, so Compute closes before anything else, even when
    // the index turns out to be -1.
    setComputeEnabled(false);
    // Index 0 is list position 1. A negative index means no selection and skips the table lookup;
    // the file steps are then closed as well.
    const int code = index >= 0 ? CodeAtListPosition(index + 1) : -1;
    if (code < 0) {
        setIoEnabled(false);
        return;
    }
    if (OptionsCombo->currentIndex() != index)
        OptionsCombo->setCurrentIndex(index);
    applySelection(code);
}

void TMarlixF::selectFromMenu(int code)
{
    if (running_)
        return;
    setComputeEnabled(false);
    // A code without a menu entry, such as 15, sets no check mark but is still applied.
    if (code >= 0 && code < OperationItems.size())
        OperationItems[code]->setChecked(true);
    applySelection(code);
}

// Both ways of selecting end here. SelectOperation updates state_ and returns the texts for the
// window. Compute stays closed, since both callers closed it just before, until an output has been
// chosen.
void TMarlixF::applySelection(int code)
{
    const MainWindowTexts texts = SelectOperation(state_, code);
    setWindowTitle(toQString(texts.caption));
    setPathText(InputFileLabel, toQString(texts.inputLabel));
    InputBox->setTitle(toQString(texts.inputBox));
    ComputeBtn->setText(toQString(texts.computeCaption));
    setPathText(OutputFileLabel, toQString(texts.outputLabel));
    OutputBox->setTitle(toQString(texts.outputBox));
    setIoEnabled(true);
}

void TMarlixF::InputBtnClick()
{
    if (!ioEnabled_ || running_)
        return;
    // The label is cleared before the dialog opens, so a cancelled or failed choice leaves it
    // blank instead of showing the earlier path.
    setPathText(InputFileLabel, QString());
    guarded([&] {
        const FileStepResult r = ChooseInput(state_, inputDialog_);
        if (r.chosen)
            setPathText(InputFileLabel, fromFileName(r.label));
    });
    // Whatever the outcome, the output step has to be done again after the input step: its label
    // is cleared and only OutputBtnClick can reopen Compute.
    setPathText(OutputFileLabel, QString());
    setComputeEnabled(false);
}

void TMarlixF::OutputBtnClick()
{
    if (!ioEnabled_ || running_)
        return;
    setPathText(OutputFileLabel, QString());
    guarded([&] {
        const FileStepResult r = ChooseOutput(state_, outputDialog_);
        if (r.chosen)
            setPathText(OutputFileLabel, fromFileName(r.label));
    });
    // Compute needs both names in state_. With an input but an empty output name the button stays
    // grey.
    setComputeEnabled(!state_.InputFileName.empty() && !state_.OutputFileName.empty());
}

// Puts a function that returns the given name in place of the input dialog for one call, so a
// dropped file takes the same path as one picked with the button. A relative name is resolved
// against the current directory: "a.lmk" in /work becomes /work/a.lmk. If the input step is
// closed, InputBtnClick returns at once and the dialog is still put back.
void TMarlixF::chooseInputFile(const QString& fileName)
{
    FileDialogFn saved = inputDialog_;
    const std::string name = toFileName(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()));
    inputDialog_ = [name](const FileDialogSettings&, const std::string&) { return std::optional<std::string>(name); };
    InputBtnClick();
    inputDialog_ = saved;
}

// Works like chooseInputFile, and so also opens Compute when an input name is already there.
void TMarlixF::chooseOutputFile(const QString& fileName)
{
    FileDialogFn saved = outputDialog_;
    const std::string name = toFileName(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()));
    outputDialog_ = [name](const FileDialogSettings&, const std::string&) { return std::optional<std::string>(name); };
    OutputBtnClick();
    outputDialog_ = saved;
}

void TMarlixF::ComputeBtnClick()
{
    runCompute();
}

// Returns false without a message when Compute is closed or a run is active. For an operation with
// a dialog, openOperationDialog shows it without waiting, so true then does not mean that the work
// in the dialog is finished.
bool TMarlixF::runCompute()
{
    if (!computeEnabled_ || running_)
        return false;
    lastError_.clear();
    // This has to come before Compute, which lets events run: a second click or a close request
    // must already find running_ set.
    setRunning(true);
    runTimer_.start();
    // Compute lets events run once at its start, so the listing shows the
    // operation's line before the work begins.
    if (platform_)
        platform_->resetThrottle();
    bool ok = false;
    try {
        Compute(state_, [this](MarlixState& s) { openOperationDialog(s); });
        ok = true;
    } catch (const MarlixError& e) {
        // The error is only stored here. The box opens further down, once the buttons are back and
        // a first chunk of the waiting listing lines has been moved.
        lastError_ = errorBoxText(toQString(e.what()));
    } catch (const std::bad_alloc&) {
        lastError_ = errorBoxText("Out of memory");
    }
    ProgressBar->setVisible(false);
    setRunning(false);
    if (lmkLstF_)
        lmkLstF_->drain();
    if (!ok)
        showErrorBox(this, lastError_);
    return ok;
}

// Keeps at most one dialog for each operation code. An existing one, even if hidden, is brought to
// the front. Once a dialog is destroyed its QPointer reads as null, so the next request builds a
// new one. A null result from the factory is reported as an exception, and nothing is stored.
void TMarlixF::openOperationDialog(MarlixState& s)
{
    const int code = s.OptCode;
    if (QWidget* open = dialogs_.value(code)) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    QWidget* dialog = dialogFactory_ ? dialogFactory_(code, s, this) : createOperationDialog(code, s, this);
    if (!dialog)
        throw ElmkException("Operation not available yet: " + s.OperationName);
    dialogs_[code] = dialog;
    dialog->show();
}

QList<QWidget*> TMarlixF::operationDialogs() const
{
    QList<QWidget*> open;
    // The map can still hold dialogs that were destroyed or are merely hidden; both are passed
    // over.
    for (const QPointer<QWidget>& d : dialogs_)
        if (d && d->isVisible())
            open.append(d.data());
    return open;
}

// Called through the platform's callback. A run that ends within 400 ms never shows the bar here,
// which avoids a flicker. The range 0 to 0 is Qt's sign for a busy bar without a value.
void TMarlixF::onYield()
{
    // Long runs show a busy bar until the operation reports its progress.
    if (running_ && !ProgressBar->isVisible() && runTimer_.elapsed() > 400) {
        ProgressBar->setRange(0, 0);
        ProgressBar->setVisible(true);
    }
}

void TMarlixF::setDecimalChar(char c)
{
    // The menu follows the character that state_ holds after the call, not the argument, so the
    // check mark matches the value in use.
    state_.setDecimalChar(c);
    (state_.DecimalChar == ',' ? DecimalCommaItem : DecimalPointItem)->setChecked(true);
}

// Serves both the settings and the menu item. A changed check mark sends toggled, which calls this
// method again; the second setChecked finds nothing to change and sends no signal, so the round
// ends there.
void TMarlixF::setDimHeader(bool on)
{
    state_.DimHeader = on;
    DimHeaderItem->setChecked(on);
}

void TMarlixF::setFullPrecision(bool on)
{
    state_.FullPrecision = on;
    FullPrecisionItem->setChecked(on);
}

// ----------------------------------------------------------- menu commands

void TMarlixF::ViewListingClick()
{
    if (!lmkLstF_)
        return;
    // Showing it lays the waiting lines out in chunks, between events.
    lmkLstF_->show();
    lmkLstF_->raise();
    lmkLstF_->activateWindow();
}

// Gives nothing when a run is active, the dialog is cancelled or the dialog fails, the last after
// a message. The name is only returned, so the input file chosen for the current operation stays
// as it is.
std::optional<QString> TMarlixF::askLandmarkFile(std::string_view title)
{
    if (running_)
        return std::nullopt;
    const FileDialogSettings settings{"LMK files (*.LMK)|*.LMK|QMX files (*.QMX)|*.QMX|All files (*.*)|*.*", "", title,
                                      ""};
    std::optional<std::string> name;
    guarded([&] { name = inputDialog_(settings, state_.CurrentDirectory); });
    if (!name)
        return std::nullopt;
    return fromFileName(*name);
}

void TMarlixF::CheckFileClick()
{
    if (const std::optional<QString> name = askLandmarkFile("Check file"))
        checkFile(*name);
}

void TMarlixF::checkFile(const QString& fileName)
{
    if (running_)
        return;
    guarded([&] {
        const std::string name = toFileName(fileName);
        // The guard lives inside the lambda, so it is gone before showingErrors reports a failure.
        BusyCursorGuard busy(state_.platform());
        state_.Listing("@H..... Check file .....");
        CheckTotals totals;
        // Problems reach the listing as they are found, and one problem may take several lines. If
        // reading fails midway, the lines so far remain, the totals are left out, and the listing
        // window still opens.
        CheckLandmarkFile(PathFromName(name), NumberFormat::fromDecimal(state_.DecimalChar),
                          [&](const CheckProblem& problem) {
                              for (const std::string& line : FormatCheckProblem(name, problem))
                                  state_.Listing(line);
                          },
                          totals);
        state_.Listing(FormatCheckTotals(totals));
        state_.Listing("-----------------");
    });
    ViewListingClick();
}

void TMarlixF::ViewSpecimensClick()
{
    if (const std::optional<QString> name = askLandmarkFile("View specimens"))
        viewSpecimens(*name);
}

ViewSpecimens* TMarlixF::viewSpecimens(const QString& fileName)
{
    if (running_)
        return nullptr;
    // Reading runs pending events; no second read meanwhile.
    setRunning(true);
    auto* view = new ViewSpecimens(state_.platform(), state_.numberFormat(), this);
    // The result is kept so that setRunning(false) runs first for both outcomes. A view that
    // failed to open is deleted at once; an opened one has this window as its parent, so the
    // caller must not delete it.
    const bool opened = showingErrors(this, [&] { view->open(toFileName(fileName)); });
    setRunning(false);
    if (!opened) {
        delete view;
        return nullptr;
    }
    view->show();
    view->raise();
    view->activateWindow();
    return view;
}

// The dialog can write a style name while it is open. The write after exec makes the stored name
// agree with the style that is active when the dialog ends.
void TMarlixF::WindowsStyleClick()
{
    auto* dialog = new TAvailableStylesF(this);
    dialog->setStyleNameWriter([this](const QString& name) {
        guarded([&] { ini_->WriteString("Style", "Name", toStdString(name)); });
    });
    dialog->exec();
    guarded([&] { ini_->WriteString("Style", "Name", toStdString(activeStyleName())); });
}

void TMarlixF::ContentsClick()
{
    showHelpTopic(1, this);
}

void TMarlixF::WebSiteClick()
{
    const QUrl url(webSite_);
    // The address comes from the settings file, so only web schemes are passed to the system. A
    // file: entry, or one with no scheme, gets the error box instead.
    if (url.isValid() && (url.scheme() == "http" || url.scheme() == "https"))
        QDesktopServices::openUrl(url);
    else
        showErrorBox(this, QStringLiteral("Not a web address: %1").arg(webSite_));
}

void TMarlixF::AboutClick()
{
    AboutF->exec();
}

// ------------------------------------------------------------------ close

void TMarlixF::closeEvent(QCloseEvent* e)
{
    if (running_) {
        // The run's lists live in this window; it closes when the run is over.
        e->ignore();
        return;
    }
    if (lmkLstF_) {
        // The flag makes this a real close instead of hiding. It happens while ini_ still exists,
        // because the listing's placement is saved on the way.
        lmkLstF_->Reallyexit = true;
        lmkLstF_->close();
        delete lmkLstF_;
        lmkLstF_ = nullptr;
    }
    // The old sink was bound to the window just deleted. Lines written from here on, for instance
    // while dialogs close, go to the null listing.
    state_.Listing = NullListing();
    for (const QPointer<QWidget>& d : dialogs_)
        if (d)
            d->close();
    // An earlier close has already released the settings, so a second close opens the file again
    // to save the current values.
    if (!ini_)
        ini_ = std::make_unique<TIniFile>(toFileName(IniFileName));
    // A failed save gives a message but does not keep the window open, since the event is accepted
    // after this block.
    guarded([&] {
        saveWindowPlacement(this, ini_.get(), "MarlixF", true);
        WriteDecimalChar(ini_.get(), state_.DecimalChar);
        WriteDimHeader(ini_.get(), state_.DimHeader);
        WriteFullPrecision(ini_.get(), state_.FullPrecision);
    });
    // The borrowed pointer is cleared first, so state_ never points to a released TIniFile.
    state_.IniFile = nullptr;
    ini_.reset();
    e->accept();
}

// Only the first dragged item counts, and it must be local. Whether it is a file or a directory is
// not tested until the drop.
void TMarlixF::dragEnterEvent(QDragEnterEvent* e)
{
    if (ioEnabled_ && !running_ && e->mimeData()->hasUrls() && !e->mimeData()->urls().isEmpty()
        && e->mimeData()->urls().first().isLocalFile())
        e->acceptProposedAction();
}

void TMarlixF::dropEvent(QDropEvent* e)
{
    const QList<QUrl> urls = e->mimeData()->urls();
    // The conditions are tested again because a run may have started since the drag entered. A
    // directory is refused just below, and of several dropped files only the first becomes the
    // input.
    if (!ioEnabled_ || running_ || urls.isEmpty() || !urls.first().isLocalFile())
        return;
    const QString name = urls.first().toLocalFile();
    if (!QFileInfo(name).isFile())
        return;
    e->acceptProposedAction();
    chooseInputFile(name);
}

}  // namespace marlix::ui
