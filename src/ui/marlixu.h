#pragma once
// The main window: the operation list, the input and output choices, Compute,
// and the program's start-up and close. The logic behind it is the shell's
// (selection, input, output and compute steps); this class is its window.

#include "shell/dispatch.h"
#include "shell/marlix_globals.h"
#include "shell/settings.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QMap>
#include <QPointer>

#include <memory>
#include <optional>
#include <string_view>

class QAction;
class QActionGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace marlix::ui {

class QtPlatform;
class TAboutF;
class TlmkLstF;
class ViewSpecimens;

struct MarlixOptions {
    /// "-E": the settings file lives in the program's directory.
    bool settingsBesideProgram = false;
    /// Where the settings file lives, overriding the rule above (tests).
    QString settingsDirectory;
};

class TMarlixF : public QMainWindow {
    Q_OBJECT
public:
    explicit TMarlixF(const MarlixOptions& options = {}, QtPlatform* platform = nullptr,
                      QWidget* parent = nullptr);
    ~TMarlixF() override;

    MarlixState& state() { return state_; }
    TIniFile* IniFile() { return ini_.get(); }
    QString IniFileName;
    TlmkLstF* listing() { return lmkLstF_; }
    TAboutF* AboutF = nullptr;

    /// Replaces the file dialogs (tests, --screenshot, dropped files).
    void setFileDialogs(FileDialogFn input, FileDialogFn output);
    /// Creates the dialog of a dialog operation; createOperationDialog by default.
    using DialogFactory = std::function<QWidget*(int code, MarlixState& state, QWidget* mainWindow)>;
    void setDialogFactory(DialogFactory f) { dialogFactory_ = std::move(f); }

    /// Selection step from the operation list (0-based index, -1 for none).
    void selectFromList(int index);
    /// Selection step from the Operations menu.
    void selectFromMenu(int code);
    /// The input step with `fileName` as the dialog's answer.
    void chooseInputFile(const QString& fileName);
    void chooseOutputFile(const QString& fileName);
    /// Compute; an error shows in the error box. True when no error was raised.
    bool runCompute();
    /// The text of the last error shown by Compute (empty after a success).
    const QString& lastError() const { return lastError_; }
    /// File > Check file... with `fileName` chosen: the check's report in
    /// the listing window, which is shown.
    void checkFile(const QString& fileName);
    /// File > View specimens... with `fileName` chosen: the window showing
    /// its specimens, or null when the file was refused (the reader's
    /// message in the error box).
    ViewSpecimens* viewSpecimens(const QString& fileName);
    /// The open operation dialogs.
    QList<QWidget*> operationDialogs() const;

    QGroupBox* OptionsBox = nullptr;
    QComboBox* OptionsCombo = nullptr;
    QGroupBox* ActionsBox = nullptr;
    QPushButton* ComputeBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QGroupBox* InputBox = nullptr;
    QPushButton* InputBtn = nullptr;
    QLabel* InputFileLabel = nullptr;
    QGroupBox* OutputBox = nullptr;
    QPushButton* OutputBtn = nullptr;
    QLabel* OutputFileLabel = nullptr;
    QProgressBar* ProgressBar = nullptr;

    QAction* InputFileItem = nullptr;
    QAction* OutputFileItem = nullptr;
    QAction* ViewListingItem = nullptr;
    QAction* CheckFileItem = nullptr;
    QAction* ViewSpecimensItem = nullptr;
    QAction* ExitItem = nullptr;
    QList<QAction*> OperationItems;  // codes 0..12
    QAction* DecimalPointItem = nullptr;
    QAction* DecimalCommaItem = nullptr;
    QAction* DimHeaderItem = nullptr;
    QAction* FullPrecisionItem = nullptr;
    QAction* WindowsStyleItem = nullptr;
    QAction* ContentsItem = nullptr;
    QAction* WebSiteItem = nullptr;
    QAction* AboutItem = nullptr;

public slots:
    void OptionsComboChange(int index);
    void InputBtnClick();
    void OutputBtnClick();
    void ComputeBtnClick();
    void ViewListingClick();
    void CheckFileClick();
    void ViewSpecimensClick();
    void WindowsStyleClick();
    void ContentsClick();
    void WebSiteClick();
    void AboutClick();
    void setDecimalChar(char c);
    void setDimHeader(bool on);
    void setFullPrecision(bool on);

protected:
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void buildWindow();
    void buildMenus();
    void openSettings(const MarlixOptions& options);
    void applySelection(int code);
    void setIoEnabled(bool on);
    void setComputeEnabled(bool on);
    void setRunning(bool on);
    void openOperationDialog(MarlixState& s);
    void onYield();
    void guarded(const std::function<void()>& f);
    /// File > Check file... and View specimens...: the input dialog for a
    /// landmark file; nothing on cancel or during a run.
    std::optional<QString> askLandmarkFile(std::string_view title);

    MarlixState state_;
    std::unique_ptr<TIniFile> ini_;
    QtPlatform* platform_ = nullptr;
    TlmkLstF* lmkLstF_ = nullptr;
    FileDialogFn inputDialog_;
    FileDialogFn outputDialog_;
    DialogFactory dialogFactory_;
    QActionGroup* operationGroup_ = nullptr;
    QMap<int, QPointer<QWidget>> dialogs_;
    bool ioEnabled_ = false;
    bool computeEnabled_ = false;
    bool running_ = false;
    QElapsedTimer runTimer_;
    QString lastError_;
    QString webSite_;
};

}  // namespace marlix::ui
