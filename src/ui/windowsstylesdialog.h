#pragma once
// Window styles: the styles Qt offers plus our own light default
// "Iceberg Classico", and the dialog that chooses among them.

#include <QDialog>
#include <QPointer>
#include <QProxyStyle>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace marlix::ui {

inline constexpr const char* kDefaultStyleName = "Iceberg Classico";

/// Fusion with a cool, light palette and a little more air around buttons.
class IcebergClassicoStyle : public QProxyStyle {
    Q_OBJECT
public:
    IcebergClassicoStyle();
    QPalette standardPalette() const override;
    void polish(QPalette& palette) override;
    using QProxyStyle::polish;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

/// Every style name the program offers, sorted.
QStringList availableStyleNames();
/// Makes `name` the application's style; false (nothing changes) when unknown.
bool setActiveStyle(const QString& name);
QString activeStyleName();

class TAvailableStylesF : public QDialog {
    Q_OBJECT
public:
    /// `mainWindow` is disabled during a preview and enabled again on close.
    explicit TAvailableStylesF(QWidget* mainWindow);

    /// Receives the style name to store when OK is pressed.
    void setStyleNameWriter(std::function<void(const QString&)> w) { writeName_ = std::move(w); }

    QComboBox* AvailableStylesCombo = nullptr;
    QLineEdit* CurrentStyleEdit = nullptr;
    QPushButton* PreviewBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBitBtn = nullptr;

public slots:
    void PreviewBtnClick();
    void OKBtnClick();
    void CancelBitBtnClick();

protected:
    void reject() override;

private:
    QPointer<QWidget> mainWindow_;
    std::function<void(const QString&)> writeName_;
};

}  // namespace marlix::ui
