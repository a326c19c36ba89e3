/*
 * Helpers for the link lists of the online pages: one makes an empty link label in the list font,
 * and one fills numbered labels from title and address pairs, passing each address through
 * WebLinkAddress so only http and https reach a label.
 */
#include "online/ui/LinkLabels.h"

#include "shell/KvUrlLabel.h"

#include <QUrl>
#include <QWidget>

QString WebLinkAddress(const QString &AUrl)
{
    QString text = AUrl.trimmed();
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        text.prepend(QStringLiteral("http://"));
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    // A relative text, a file path, any other scheme, or a URL with an empty host all come back
    // empty.
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return {};
    return url.toString(QUrl::FullyEncoded);
}

QFont LinkListFont(bool ABold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(11);
    font.setBold(ABold);
    return font;
}

TKvUrlLabel *CreateListLabel(const QString &AName, const QRect &AGeometry, QWidget *AParent)
{
    auto *label = new TKvUrlLabel(AParent);
    label->setObjectName(AName);
    label->setGeometry(AGeometry);
    label->setFont(LinkListFont());
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

void FillUrlLabels(QWidget *AOwner, const QString &APrefix, const QStringList &AList)
{
    // The test pair + 1 < size drops a trailing title with no address. Labels count from 1, so the
    // pair at index 4 goes to APrefix + "3".
    for (qsizetype pair = 0; pair + 1 < AList.size(); pair += 2) {
        const QString name = APrefix + QString::number(pair / 2 + 1);
        auto *label = AOwner->findChild<TKvUrlLabel *>(name);
        if (!label)
            continue;
        const QString &title = AList.at(pair);
        label->setText(title);
        label->setToolTip(title);
        label->setUrl(WebLinkAddress(AList.at(pair + 1)));
    }
}
