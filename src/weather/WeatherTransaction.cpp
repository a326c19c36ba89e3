/*
 * Wraps one transaction on a weather connection. The constructor begins it, commit() ends it, and
 * the destructor rolls back whatever was not committed, so an exception in between undoes the
 * change.
 */
#include "weather/WeatherTransaction.h"

#include "platform/AppError.h"
#include "weather/WeatherDatabase.h"

#include <QSqlError>

TWeatherTransaction::TWeatherTransaction(const QSqlDatabase &db)
    : m_db(db)
{
    RequireOpen(m_db);
    if (!m_db.transaction())
        throw AppError(QStringLiteral("晴雨表数据库无法开始事务：%1").arg(m_db.lastError().text()));
    m_open = true;
}

TWeatherTransaction::~TWeatherTransaction()
{
    if (m_open)
        m_db.rollback();
}

void TWeatherTransaction::commit()
{
    if (!m_open)
        return;
    if (!m_db.commit()) {
        const QString reason = m_db.lastError().text();
        m_db.rollback();
        m_open = false;
        throw AppError(QStringLiteral("晴雨表数据库无法保存修改：%1").arg(reason));
    }
    m_open = false;
}
