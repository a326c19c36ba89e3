#include "weather/log/WeatherTransaction.h"

#include "platform/core/AppError.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherErrors.h"

#include <QSqlError>
#include <QSqlQuery>

TWeatherTransaction::TWeatherTransaction(const QSqlDatabase &db)
    : m_db(db)
{
    RequireOpen(m_db);
    // Every change here reads before it writes (keys, the day's row, the project): the write
    // lock is taken at the start, so no other writer can slip in between the read and the write.
    // Another program holding the lock is waited for (the connection's busy time-out), then
    // refused; nothing has been changed then.
    QSqlQuery begin(m_db);
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        throw AppError(QStringLiteral("晴雨表数据库无法开始修改：%1。")
                           .arg(PlainDatabaseReason(begin.lastError(), "begin")));
    m_open = true;
}

TWeatherTransaction::~TWeatherTransaction()
{
    if (m_open)
        rollback();
}

void TWeatherTransaction::rollback()
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("ROLLBACK")))
        PlainDatabaseReason(query.lastError(), "rollback");
    m_open = false;
}

void TWeatherTransaction::commit()
{
    if (!m_open)
        return;
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("COMMIT"))) {
        const QString reason = PlainDatabaseReason(query.lastError(), "commit");
        query = QSqlQuery();
        rollback();
        throw AppError(QStringLiteral("晴雨表数据库无法保存修改：%1。").arg(reason));
    }
    m_open = false;
}
