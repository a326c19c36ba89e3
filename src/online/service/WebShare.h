#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The network a share goes to; its code is put into the share address.
enum TWebSharePlat : quint8 {
    wspQZone = 0,
    wspQqBb = 1,
    wspSinaMiniBlog = 2,
    wspFeiXin = 3,
    wspMFeiXin = 4,
    wspSohuMiniBlog = 5,
};

// "qzone", "qqmb", "sinaminiblog", "feixin", "mfeixin", "sohuminiblog".
QString WebSharePlatCode(TWebSharePlat APlat);

// Share addresses from the settings of System/WebShare.ini (section "WebShare"), read once
// when the object is made.
class TWebShare
{
public:
    using Opener = std::function<void(const QString &AAddress)>;

    // Reads the six values of `AFile` (empty when the file or a key is missing). `AOpen` opens
    // a finished address (the shell, in the program). The three addresses (`WSShareFormat`,
    // `WSUrl`, `WSPic`) may be given on the service: a value that begins with one "/" is
    // taken relative to `AServiceBaseUrl` (the settings' `[Service] WebUrl`), so the file
    // needs no second copy of it; with no service address such a value stays as it is and
    // nothing can open it.
    TWebShare(const QString &AFile, Opener AOpen, const QString &AServiceBaseUrl = {});

    // Builds the share address for the network and opens it. Raises AppError when the format
    // asks for more values than there are, or for a value that is not text.
    void RunWebShare(TWebSharePlat AWebSharePlat) const;
    // The address RunWebShare opens.
    QString ShareAddress(TWebSharePlat AWebSharePlat) const;

    QString WSShareFormat() const { return FWSShareFormat; }
    QString WSUrl() const { return FWSUrl; }
    QString WSTitle() const { return FWSTitle; }
    QString WSSummary() const { return FWSSummary; }
    QString WSPublisherUuid() const { return FWSPublisherUuid; }
    QString WSPic() const { return FWSPic; }

private:
    QString FWSShareFormat;
    QString FWSUrl;
    QString FWSTitle;
    QString FWSSummary;
    QString FWSPublisherUuid;
    QString FWSPic;
    Opener FOpen;
};

// Fills the text placeholders of a format in order: "%s" takes the next value; an index
// ("%1:s"), a left alignment ("%-8s"), a width and a precision ("%8.3s") are understood, and
// "%%" is a percent sign. Raises AppError for any other specifier or a value beyond the list.
QString FormatShareText(const QString &AFormat, const QStringList &AValues);

// Percent-encodes an address as UTF-8, part by part: in the path and the document name every
// space, control and non-ASCII character and each of * < > # % { } | \ ^ [ ] + " `; in the
// query the same without +. Scheme, host and port stay as they are.
QString EncodeShareAddress(const QString &AAddress);
