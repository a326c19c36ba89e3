// The decoder of the remembered login record on any stored text. Whatever it reads back must
// survive the way the program writes it: encoded again and decoded, the same record.

#include "FuzzSupport.h"

#include "online/service/UserInfoRecord.h"

#include <QJsonDocument>

namespace {

void roundTrip(const QString &text)
{
    const QJsonObject record = DecodeUserInfo(text);
    const QString written = EncodeUserInfo(record);
    const QJsonObject again = DecodeUserInfo(written);
    fuzz::check(again == record, "a record read back is written and read again unchanged",
                QString::fromUtf8(QJsonDocument(record).toJson()) + QStringLiteral("--\n")
                    + QString::fromUtf8(QJsonDocument(again).toJson()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    // The store hands the record over as text; its bytes may be read either way.
    roundTrip(QString::fromLatin1(bytes));
    roundTrip(QString::fromUtf8(bytes));
    // And as the code-page bytes inside the Base64, so that the mutations reach the JSON.
    roundTrip(Base64Lines(bytes));
    return 0;
}
