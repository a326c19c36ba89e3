#include "weather/log/WeatherTransaction.h"

#include "platform/core/AppError.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherStatements.h"
#include "weather/log/WeatherStore.h"

TWeatherTransaction::TWeatherTransaction(const QSqlDatabase &db, Kind kind)
    : m_db(db)
{
    RequireOpen(m_db);
    // Every change here reads before it writes (keys, the day's row, the project): the write
    // lock is taken at the start, so no other writer can slip in between the read and the write.
    // Another program holding the lock is waited for (the connection's busy time-out), then
    // refused; nothing has been changed then.
    const QString reason = TryStatement(
        m_db, kind == Kind::Write ? WeatherSql::Begin : WeatherSql::BeginRead, "begin");
    if (!reason.isEmpty())
        throw AppError(QStringLiteral("晴雨表数据库无法开始修改：%1。").arg(reason));
    m_open = true;
}

TWeatherTransaction::~TWeatherTransaction()
{
    if (m_open)
        rollback();
}

void TWeatherTransaction::rollback()
{
    m_open = false;
    try {
        // A failure is logged; the transaction ends with the connection anyway.
        TryStatement(m_db, WeatherSql::Rollback, "rollback");
    } catch (const AppError &) {
    }
}

void TWeatherTransaction::commit()
{
    if (!m_open)
        return;
    const QString reason = TryStatement(m_db, WeatherSql::Commit, "commit");
    if (!reason.isEmpty()) {
        rollback();
        throw AppError(QStringLiteral("晴雨表数据库无法保存修改：%1。").arg(reason));
    }
    m_open = false;
}
