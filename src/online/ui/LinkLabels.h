#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QWidget;
class TKvUrlLabel;

// The address a list link may open: http and https addresses (a bare "www." name counts as
// http), anything else empty, so a label with such an entry shows its title and opens nothing.
// The lists come from the network; a local path or another scheme in them must not start
// anything on this machine.
QString WebLinkAddress(const QString &AUrl);

// The 11-pixel Tahoma of the list links, with the simplified-Chinese face behind it.
QFont LinkListFont(bool ABold = false);

// A hidden-until-filled link label of a list: empty text and address, hint shown.
TKvUrlLabel *CreateListLabel(const QString &AName, const QRect &AGeometry, QWidget *AParent);

// Puts the pairs of `AList` (title, address, title, address ...) into the labels named
// `APrefix` + 1, 2, ... below `AOwner`: text and hint the title, address the URL. Pairs without
// a label are skipped; labels beyond the list keep what they showed.
void FillUrlLabels(QWidget *AOwner, const QString &APrefix, const QStringList &AList);
