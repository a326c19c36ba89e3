/*
 * Decodes every QR symbol found in a width by height grey image with zbar. It returns each
 * symbol's payload bytes in the order zbar lists them.
 */
#pragma once

// Reads QR codes back with an independent decoder (zbar), from 8-bit grey pixels.

#include <QByteArray>
#include <QList>

#include <zbar.h>

inline QList<QByteArray> readQrCodes(const QByteArray &grey, int width, int height)
{
    using namespace zbar;
    QList<QByteArray> found;
    // A buffer shorter than one byte per pixel gives an empty list without scanning.
    if (grey.size() < qsizetype(width) * height)
        return found;
    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    // All symbologies are switched off first, then QR alone is switched back on.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    // The bytes as they are, without a guess at their character set.
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
    zbar_image_t *image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(width), unsigned(height));
    // zbar reads the pixels in place; grey outlives the image, which is destroyed before
    // returning.
    zbar_image_set_data(image, grey.constData(), unsigned(width) * unsigned(height), nullptr);
    // A count of zero means no symbol was found and a negative one means an error; both leave the
    // list empty.
    if (zbar_scan_image(scanner, image) > 0) {
        for (const zbar_symbol_t *symbol = zbar_image_first_symbol(image); symbol;
             symbol = zbar_symbol_next(symbol)) {
            if (zbar_symbol_get_type(symbol) == ZBAR_QRCODE)
                found << QByteArray(zbar_symbol_get_data(symbol),
                                    qsizetype(zbar_symbol_get_data_length(symbol)));
        }
    }
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return found;
}
