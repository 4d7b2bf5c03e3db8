/*
 * Turns an operation's dialog settings into a Qt file dialog and hands back the chosen name as a
 * plain string. runFileDialog builds the dialog and passes it to configureFileDialog, which gets
 * its filter list from qtNameFilters and leaves a handler behind for later changes of file type.
 * That handler uses a position in the Qt list to look up the original filter string, so both must
 * keep their entries in the same order.
 */
#include "filedialogs.h"

#include "qtext.h"

#include "shell/settings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace marlix::ui {

QStringList qtNameFilters(std::string_view filter)
{
    const QStringList parts = toQString(filter).split(u'|');
    QStringList result;
    // Steps over description and pattern pairs: "A|*.LMK;*.txt" becomes the single entry "A (*.LMK
    // *.lmk *.txt *.TXT)". A last description with no patterns after it is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            patterns.append(p);
            if (p.toLower() != p)
                patterns.append(p.toLower());
            if (p.toUpper() != p)
                patterns.append(p.toUpper());
        }
        // The details group is hidden (HideNameFilterDetails): the user sees
        // the description exactly as the table gives it.
        result.append(parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return result;
}

void configureFileDialog(QFileDialog& dialog, const FileDialogSettings& settings, const std::string& startDirectory,
                         bool save)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setWindowTitle(toQString(settings.title));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = qtNameFilters(settings.filter);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(toQString(settings.defaultExtension));
    const QString start = fromFileName(startDirectory);
    if (!start.isEmpty() && QFileInfo(start).isDir())
        dialog.setDirectory(start);

    // The handler runs after this function has returned, so it captures copies of the filter text
    // and the list instead of referring to `settings`.
    const std::string filter(settings.filter);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters, filter, save](const QString& f) {
        // The dialog reports the entry as shown: its description alone.
        qsizetype index = filters.indexOf(f);
        for (qsizetype i = 0; index < 0 && i < filters.size(); ++i)
            if (filters[i].startsWith(f.trimmed() + QStringLiteral(" (")))
                index = i;
        if (index < 0)
            return;
        // The entry's pattern is "*.EXT": its three characters after the dot
        // become the default extension.
        const QString ext = toQString(FilterExtension(filter, static_cast<int>(index) + 1));
        if (!ext.startsWith(u'.'))
            return;
        dialog.setDefaultSuffix(ext.mid(1, 3));
        if (!save)
            return;
        if (auto* nameEdit = dialog.findChild<QLineEdit*>("fileNameEdit")) {
            const QString typed = nameEdit->text();
            if (typed.isEmpty())
                return;
            const QString suffix = QFileInfo(typed).suffix();
            // Only the last suffix is replaced: for "a.b.lmk" and ".txt", left(7 - 3 - 1) keeps
            // "a.b" and the edit shows "a.b.txt".
            const QString base = suffix.isEmpty() ? typed : typed.left(typed.size() - suffix.size() - 1);
            nameEdit->setText(base + ext);
        }
    });
}

std::optional<std::string> runFileDialog(QWidget* parent, const FileDialogSettings& settings,
                                         const std::string& startDirectory, bool save)
{
    QFileDialog dialog(parent);
    configureFileDialog(dialog, settings, startDirectory, save);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return toFileName(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

}  // namespace marlix::ui
