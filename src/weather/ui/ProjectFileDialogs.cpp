#include "weather/ui/ProjectFileDialogs.h"

#include <QDir>
#include <QFileDialog>

namespace {

// Exports are named ".QYB" and files from elsewhere ".qyb" or ".Qyb": the filter matches the
// extension in any letter case, as it does where these files come from.
const QString kFilter = QStringLiteral("晴雨表工程文件(*.Qyb)");

QString askFileName(QWidget *parent, const QString &folder, bool save)
{
    QFileDialog dialog(parent,
                       save ? QStringLiteral("导出晴雨表工程") : QStringLiteral("导入晴雨表工程"),
                       folder, kFilter);
    dialog.setObjectName(save ? QStringLiteral("dlgExportProject")
                              : QStringLiteral("dlgImportProject"));
    // Qt's own dialog on every desktop: the same filter rules and the same keyboard reach.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    // Any name is taken: the callers answer a missing file and an existing one themselves.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("QYB"));
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first().trimmed();
}

} // namespace

QString AskExportFileName(QWidget *parent, const QString &folder)
{
    return askFileName(parent, folder, true);
}

QString AskImportFileName(QWidget *parent, const QString &folder)
{
    return askFileName(parent, folder, false);
}

void ShowProjectFileNotice(QWidget *parent, const QString &text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, QStringLiteral("提示"), text, QMessageBox::Ok, parent);
    box.exec();
}
