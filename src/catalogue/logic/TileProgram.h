#pragma once

#include <QString>

// The Debian package that provides a program the default tiles start; empty for any other.
QString DebianPackageOf(const QString &AProgram);

// What a tile says when its program is not on the machine: the program, and the package that
// provides it when one is known.
QString MissingProgramMessage(const QString &AProgram);

// What a web tile says when no program here opens web addresses.
QString NoBrowserMessage(const QString &AAddress);
