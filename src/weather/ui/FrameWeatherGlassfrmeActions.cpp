// The weather page's record button and menu: recording a day, project management, project
// files, printing and the restore from a copy. The rest of the page is in
// FrameWeatherGlassfrme.cpp.
#include "weather/ui/FrameWeatherGlassfrme.h"

#include "shell/Common.h"
#include "shell/GuardedAction.h"
#include "weather/log/WeatherBackup.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherDayRecord.h"
#include "weather/log/WeatherProjectFile.h"
#include "weather/log/WeatherReader.h"
#include "weather/ui/ProjectFileDialogs.h"
#include "weather/ui/WeatherCalendarGrid.h"
#include "weather/ui/frmWeatherChoice.h"
#include "weather/ui/frmWeatherPrint.h"
#include "weather/ui/frmWeatherProject.h"
#include "weather/ui/frmWeatherRestore.h"

#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QSignalBlocker>

// ---- buttons and menu ----------------------------------------------------------------------

void TFrameWeatherGlassfrme::btn1Click()
{
    operation([&] {
        if (!FCanRecord) {
            QMessageBox box(QMessageBox::Information, QStringLiteral("提示"),
                            QStringLiteral("请先选择记录天气的具体日期！"), QMessageBox::Ok,
                            window());
            box.setObjectName(QStringLiteral("dlgSelectDay"));
            box.exec();
            return;
        }
        const int day = StringGrid1->cells.dayAt(StringGrid1->row(), StringGrid1->col());
        bool projectGone = false;
        TfrmWeatherChoice dialog(window());
        dialog.SetConnection(Unicon1());
        for (int i = 0; i < cbbProjectName->count(); ++i)
            dialog.cbbProjectName->addItem(cbbProjectName->itemText(i),
                                           cbbProjectName->itemData(i));
        dialog.cbbProjectName->setCurrentIndex(cbbProjectName->currentIndex());
        const QDate chosenDay(StringGrid1->cells.iYear, StringGrid1->cells.iMonth, day);
        if (!dialog.SetDate(chosenDay)) {
            // Refused rather than recording the nearest day the date box can show.
            QMessageBox box(
                QMessageBox::Information, QStringLiteral("提示"),
                QStringLiteral("无法记录%1的天气：选择时间只能在%2至%3之间。")
                    .arg(chosenDay.toString(QStringLiteral("yyyy-MM-dd")),
                         dialog.dtpDate->minimumDate().toString(QStringLiteral("yyyy-MM-dd")),
                         dialog.dtpDate->maximumDate().toString(QStringLiteral("yyyy-MM-dd"))),
                QMessageBox::Ok, window());
            box.setObjectName(QStringLiteral("dlgDateOutOfRange"));
            box.exec();
            return;
        }
        // The dialog writes (the day, or a project made in it): the day's copy comes first.
        BackUpOncePerDay();
        int chosen = -1;
        for (;;) {
            dialog.FbSave = false;
            dialog.exec();
            chosen = dialog.cbbProjectName->currentIndex();
            if (chosen < 0 || !dialog.FbSave)
                break;
            const int key = dialog.cbbProjectName->itemData(chosen).toInt();
            FCurrProjectID = key;
            try {
                RecordDayWeather(Unicon1(), key, dialog.dtpDate->date(), dialog.AmCode(),
                                 dialog.PmCode());
            } catch (const TProjectGone &) {
                // Nothing to save it to: said once the boxes show the projects as they are.
                projectGone = true;
                if (!FPendingError)
                    FPendingError = std::current_exception();
                break;
            } catch (const AppError &e) {
                // Nothing was written (the log held by another program, the server away): the
                // reason, then the dialog again with what was chosen, to save again or cancel.
                ShowAppError(window(), e.message() + QStringLiteral("\n天气没有保存，可以再次保存。"));
                continue;
            }
            step([this] {
                GetCurrentMonthWeatherData();
                RepaintGrid();
                CountCellData();
            });
            break;
        }

        // The user may have created a project in the dialog.
        const int oldIndex = cbbProjectName->currentIndex();
        const QVariant oldKey = cbbProjectName->currentData();
        {
            const QSignalBlocker block(cbbProjectName);
            cbbProjectName->clear();
            for (int i = 0; i < dialog.cbbProjectName->count(); ++i)
                cbbProjectName->addItem(dialog.cbbProjectName->itemText(i),
                                        dialog.cbbProjectName->itemData(i));
            cbbProjectName->setCurrentIndex(chosen);
        }
        if (projectGone) {
            // Deleted elsewhere: the boxes show the projects as they are now.
            step([this] { AddComboBoxData(); });
            step([this] { cbbProjectNamePropertiesChange(); });
        } else if (cbbProjectName->currentIndex() != oldIndex
                   || cbbProjectName->currentData() != oldKey) {
            cbbProjectNamePropertiesChange();
        }
    });
}

void TFrameWeatherGlassfrme::btn2Click()
{
    pm1->popup(QCursor::pos() + QPoint(-30, 12));
}

void TFrameWeatherGlassfrme::N1Click()
{
    {
        TfrmWeatherProject dialog(window());
        dialog.SetConnection(Unicon1());
        dialog.FBeforeSave = [this] { BackUpOncePerDay(); };
        // A deletion that cannot be backed up first does not happen.
        dialog.FBeforeDelete = [this] { FBackups->backUp(Unicon1()); };
        dialog.InitData();
        dialog.exec();
    }
    // Names, new projects and deletions show at once.
    AddComboBoxData();
}

void TFrameWeatherGlassfrme::N4Click()
{
    QString name
        = AskExportFileName(window(), ProgramPath(QStringLiteral("System/Weather/晴雨表导出工程")));
    if (name.isEmpty())
        return;
    name = ProjectFileName(name);
    if (QFileInfo::exists(name)
        && AskQuestion(name + QStringLiteral("已存在,是否覆盖?"), false, 1) != Answer::Yes)
        return;
    const QString templ = ProgramPath(QStringLiteral("System/Weather/QybMb.db"));
    switch (ExportProjectFile(Unicon1(), FUniconTempName, FCurrProjectID, templ, name)) {
    case TExportResult::TemplateMissing:
        ShowProjectFileNotice(window(), QStringLiteral("晴雨表导出模板丢失，不能导出！"));
        return;
    case TExportResult::CopyFailed:
        ShowWarning(QStringLiteral("创建晴雨表工程文件失败,请重试！"));
        return;
    case TExportResult::ConnectFailed:
        ShowConnectionFailure();
        return;
    case TExportResult::Done:
        break;
    }
    ShowProjectFileNotice(window(), QStringLiteral("晴雨表导出成功!"), QMessageBox::Information);
}

void TFrameWeatherGlassfrme::N5Click()
{
    operation([&] {
        const QString folder = ProgramPath(QStringLiteral("System/Weather/晴雨表导出工程"));
        const QString path
            = AskImportFileName(window(), QFileInfo(folder).isDir() ? folder : ProgramDirectory());
        if (path.isEmpty())
            return;
        if (!QFileInfo(path).isFile()) {
            ShowProjectFileNotice(window(), path + QStringLiteral(" 晴雨表工程不存在,请确认!"));
            return;
        }
        TProjectFileContent file;
        try {
            file = ReadProjectFile(FUniconTempName, path);
        } catch (const TProjectFileRefused &refused) {
            ShowWarning(refused.message());
            return;
        }
        if (file.hasProject) {
            int existing = -1;
            for (int i = 0; i < cbbProjectName->count() && existing < 0; ++i) {
                if (cbbProjectName->itemText(i).compare(file.projectName, Qt::CaseInsensitive) == 0)
                    existing = i;
            }
            if (existing >= 0) {
                const QString question
                    = file.projectName + QStringLiteral("晴雨表已存在,是否覆盖?");
                if (AskQuestion(question, false, 1) != Answer::Yes)
                    return;
                const int existingID = cbbProjectName->itemData(existing).toInt();
                FBackups->backUp(Unicon1());
                ImportProjectFile(Unicon1(), file, existingID, true);
            } else {
                // An import that cannot be backed up first does not happen.
                FBackups->backUp(Unicon1());
                ImportProjectFile(Unicon1(), file, 0, false);
            }
        }
        // The page holds the keys as they are now, even when the selected name is the same.
        step([this] { AddComboBoxData(); });
        step([this] { cbbProjectNamePropertiesChange(); });
        ShowProjectFileNotice(window(), QStringLiteral("晴雨表导入成功!"),
                              QMessageBox::Information);
    });
}

void TFrameWeatherGlassfrme::N7Click()
{
    TfrmWeatherPrint::Execute(this, FUnicon1Name, FCurrProjectID,
                              cbbProjectName->currentText().trimmed(), FYear, false);
}

void TFrameWeatherGlassfrme::N8Click()
{
    TfrmWeatherPrint::Execute(this, FUnicon1Name, FCurrProjectID,
                              cbbProjectName->currentText().trimmed(), FYear, true);
}

void TFrameWeatherGlassfrme::N9Click()
{
    RequireOpen(Unicon1());
    // The page's own statements let go of the log before it may be replaced.
    FReader->reset();
    bool restored = false;
    {
        TfrmWeatherRestore dialog(FBackups.get(), Unicon1(), window());
        dialog.InitData();
        dialog.exec();
        restored = dialog.Restored();
    }
    if (!restored)
        return;
    operation([&] {
        // Every project and record may be another now.
        step([this] { AddComboBoxData(); });
        step([this] { cbbProjectNamePropertiesChange(); });
    });
}
