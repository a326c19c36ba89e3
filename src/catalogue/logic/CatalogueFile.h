#pragma once

#include "catalogue/logic/ConfigViteItem.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class AppError;

// A loaded catalogue document. It is kept as the document's own text around the content of
// its "ViewItems" element, so a rewrite replaces the items and leaves every other character
// (declaration, document element, other children, comments, layout) exactly as loaded, in the
// document's own encoding. The items are read in the same pass that checks the document.
class CatalogueFile
{
public:
    CatalogueFile();
    ~CatalogueFile();
    CatalogueFile(CatalogueFile &&) noexcept;
    CatalogueFile &operator=(CatalogueFile &&) noexcept;

    // Reads and checks the whole file. Raises AppError naming the file when it is missing,
    // cannot be read, is not well-formed or uses an encoding this system does not know.
    // An invalid field value does not fail the load: it is kept for takeItems().
    static CatalogueFile load(const QString &fileName);
    // Like load() for a file whose text is already in memory (tests, new copies).
    static CatalogueFile fromBytes(const QByteArray &bytes, const QString &fileName);

    bool isLoaded() const { return m_loaded; }
    QString fileName() const { return m_fileName; }
    // False when an item of the file held an invalid value: the items after it were not
    // read, so rewriting the file would lose them.
    bool itemsComplete() const { return !m_itemError.has_value(); }

    // Moves the items read by load() to the end of the list, then raises the invalid value
    // found while reading them, if any. The items before it stay in the list.
    void takeItems(TConfigViteItemList &list);

    // The whole document with the given items, in order, as the content of "ViewItems"
    // (which is added to the document element when the document had none).
    QByteArray toBytes(const std::vector<const TConfigViteItem *> &items) const;
    QByteArray toBytes(const TConfigViteItemList &items,
                       const std::function<bool(const TConfigViteItem &)> &take) const;

    // Writes the document with the given items to the file, whole or not at all. Raises
    // AppError naming the file when it cannot be written.
    void save(const QString &fileName, const TConfigViteItemList &items,
              const std::function<bool(const TConfigViteItem &)> &take) const;
    static void writeWhole(const QString &fileName, const QByteArray &bytes);

private:
    bool m_loaded = false;
    QString m_fileName;
    // Encoding of the file as QStringEncoder names it; whether it started with a byte-order
    // mark; whether it had an XML declaration (one for UTF-8 is written when it had none).
    QByteArray m_encoding;
    bool m_bom = false;
    bool m_declaration = false;
    bool m_unicode = true;
    // The document text before and after the content of "ViewItems".
    QString m_head;
    QString m_tail;
    TConfigViteItemList m_items;
    std::optional<QString> m_itemError;
};
