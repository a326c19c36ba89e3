#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// Qt's own texts (standard buttons, file, print and preview dialogs) in Chinese, whatever the
// user's locale: the program's own texts are Chinese too. Loads `<name>_zh_CN.qm` of each
// catalogue from `directory` (Qt's translations folder when empty) and installs it into `app`.
// Returns the catalogues that were found; a missing one leaves Qt's English words.
QStringList InstallQtTranslations(QCoreApplication *app,
                                  const QStringList &catalogues = {QStringLiteral("qtbase")},
                                  const QString &directory = {});
