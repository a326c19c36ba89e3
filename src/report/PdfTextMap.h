#pragma once

#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QSet>
#include <QString>

class QFont;

// Makes the text layer of a PDF written by Qt's PDF engine name the characters that were
// printed. The engine maps each glyph back to the lowest code point its font draws with that
// glyph; a CJK font draws 一 (U+4E00) and the Kangxi radical ⼀ (U+2F00) with one glyph, so
// "一月" would be extracted, searched and copied as "⼀⽉", and a space as a tab. Given the
// texts that were printed and their fonts, each font's map is rewritten so that a glyph names
// a printed character the font draws with it; glyphs of characters that were printed as they
// are keep their entries.
class PdfTextMap
{
public:
    // A text that is drawn with the font (its fallback fonts included).
    void addText(const QString &text, const QFont &font);

    // The document with its character maps rewritten. The same bytes when nothing needs a
    // change or the document is not laid out as the engine writes it (one cross-reference
    // table, unfiltered maps).
    QByteArray apply(const QByteArray &pdf) const;

    // Reads the file and, when its maps change, writes it again whole. False, with the reason
    // in *error, when it cannot be read or written; the file is then as the engine left it.
    bool applyToFile(const QString &path, QString *error = nullptr) const;

    // The font's PostScript name (entry 6 of its name table), the name PDF fonts carry.
    static QByteArray postScriptName(const QRawFont &font);

private:
    QSet<char32_t> m_chars;
    QHash<QByteArray, QRawFont> m_fonts; // by normalised PostScript name
    QHash<QString, QSet<char32_t>> m_laidOut; // characters laid out per font key
};
