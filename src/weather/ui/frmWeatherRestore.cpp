/*
 * Lists the weather log's backups in a three-column table and puts the chosen one in place of the
 * log. The constructor only builds and wires the widgets. InitData must then be called to read the
 * backups into FList and the table; rows keep FList's order, so a row number indexes FList
 * directly. btnRestoreClick asks first, then restores through the shared TWeatherBackups object on
 * the lent connection, sets the flag that Restored reports, and closes with OK.
 */
#include "weather/ui/frmWeatherRestore.h"

#include "shell/Common.h"
#include "shell/GuardedAction.h"
#include "weather/ui/WeatherMessage.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A negative count marks a backup whose count could not be read. For example, -1 shows as 无法读取 and
// 12 shows as "12".
QString countText(int n)
{
    return n < 0 ? QStringLiteral("无法读取") : QString::number(n);
}

} // namespace

TfrmWeatherRestore::TfrmWeatherRestore(TWeatherBackups *backups, const QSqlDatabase &db,
                                       QWidget *owner)
    : QDialog(owner)
    , FBackups(backups)
    , FConnection(db)
{
    setObjectName(QStringLiteral("frmWeatherRestore"));
    setWindowTitle(QStringLiteral("从备份恢复"));
    resize(520, 340);

    lblFolder = new QLabel(this);
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    lblFolder->setWordWrap(true);
    lblFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblFolder->setText(
        QStringLiteral("备份位置：%1\n选择一个备份，按“恢复”用它替换当前的晴雨表数据；"
                       "替换前会先备份当前数据。")
            .arg(QDir::toNativeSeparators(FBackups->folder())));

    lstBackup = new QTableWidget(0, 3, this);
    lstBackup->setObjectName(QStringLiteral("lstBackup"));
    lstBackup->setAccessibleName(QStringLiteral("备份列表"));
    lstBackup->setHorizontalHeaderLabels(
        {QStringLiteral("备份时间"), QStringLiteral("项目数"), QStringLiteral("记录数")});
    lstBackup->verticalHeader()->hide();
    lstBackup->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    lstBackup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstBackup->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstBackup->setSelectionMode(QAbstractItemView::SingleSelection);
    lstBackup->setTabKeyNavigation(false);
    lblFolder->setBuddy(lstBackup);

    btnRestore = new QPushButton(QStringLiteral("恢复"), this);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btnRestore->setAutoDefault(false);
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    // The click runs through guarded, so a restore that raises is handled there rather than
    // escaping the event loop.
    connect(btnRestore, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { btnRestoreClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Restore is enabled only while a row is current. currentRow is -1 when the table is empty.
    connect(lstBackup, &QTableWidget::currentCellChanged, this,
            [this] { btnRestore->setEnabled(lstBackup->currentRow() >= 0); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblFolder);
    layout->addWidget(lstBackup);
    layout->addLayout(buttons);

    setTabOrder(lstBackup, btnRestore);
    setTabOrder(btnRestore, btnClose);
}

void TfrmWeatherRestore::InitData()
{
    FList = FBackups->list();
    // Clearing the rows first lets InitData run again without doubling the list.
    lstBackup->setRowCount(0);
    for (const TWeatherBackupInfo &info : std::as_const(FList)) {
        const int r = lstBackup->rowCount();
        lstBackup->insertRow(r);
        lstBackup->setItem(
            r, 0, new QTableWidgetItem(info.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        // Columns 1 and 2 take the project and record counts, right-aligned like numbers.
        for (int c = 1; c <= 2; ++c) {
            auto *item = new QTableWidgetItem(countText(c == 1 ? info.projects : info.records));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lstBackup->setItem(r, c, item);
        }
    }
    // The first backup is made current so Restore works at once. With no backups no row is
    // current, and the button stays disabled.
    if (!FList.isEmpty())
        lstBackup->setCurrentCell(0, 0);
    btnRestore->setEnabled(lstBackup->currentRow() >= 0);
    lstBackup->setFocus();
}

void TfrmWeatherRestore::btnRestoreClick()
{
    const int row = lstBackup->currentRow();
    // This guards against no current row, or a row past the end of FList.
    if (row < 0 || row >= FList.size())
        return;
    const TWeatherBackupInfo info = FList.at(row);
    const QString question
        = QStringLiteral("用 %1 的备份（%2 个项目，%3 条记录）替换当前的晴雨表数据吗？\n"
                         "替换前会先备份当前数据。")
              .arg(info.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                   countText(info.projects), countText(info.records));
    if (AskQuestion(question, false, 1) != Answer::Yes)
        return;
    // If restore raises, the lines after it are skipped: FRestored stays false and the dialog
    // stays open.
    FBackups->restore(FConnection, info.path);
    FRestored = true;
    ShowWeatherMessage(this, QStringLiteral("提示"), QStringLiteral("已从备份恢复晴雨表数据。"));
    accept();
}
