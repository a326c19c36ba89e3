#pragma once

#include "catalogue/logic/ConfigViteItem.h"

#include <QList>
#include <QString>

#include <functional>

class QObject;

class TToolsMgr;

// Installing one downloaded tool and tidying the more-tools catalogue afterwards.

// How long a package (and its registration batch file) may run before the installation
// counts as failed.
constexpr int kInstallTimeoutMs = 10 * 60 * 1000;

// Installs the tool of an online entry whose package the more-tools window has downloaded to
// <AMoreToolsPath><folder>/<folder>.exe (its picture beside it): checks the package against
// the entry's Sha256, copies package and picture into <AToolsPath><folder>/, runs the package
// there and, by AShowType, updates (cvitUpdate) or adds (cvitAdd) the tool box entry, which
// then names the installed program and picture by absolute paths. Returns that entry, or
// nullptr when anything failed; a package whose digest is missing or differs is neither
// copied nor run, and a tool folder made for a failed installation is removed again. Both
// paths end with '/'.
TConfigViteItem *InstallMoreTool(const TConfigViteItem *AEntry, TConfigViewItemType AShowType,
                                 TToolsMgr *AToolsMgr, const QString &AMoreToolsPath,
                                 const QString &AToolsPath, int ATimeoutMs = kInstallTimeoutMs);

// The same with the copying and the package run on a worker thread: returns at once, and
// `ADone` is called on AContext's thread with the entry (or nullptr) when it has ended, unless
// AContext has gone by then. The manager is changed only in that call.
void InstallMoreToolAsync(const TConfigViteItem *AEntry, TConfigViewItemType AShowType,
                          TToolsMgr *AToolsMgr, const QString &AMoreToolsPath,
                          const QString &AToolsPath, int ATimeoutMs, QObject *AContext,
                          std::function<void(TConfigViteItem *)> ADone);

// Removes the entries with the given ItemIDs from the more-tools catalogue file, so that the
// next window does not offer installed tools again. A missing or empty file is left alone.
void RemoveInstalledEntries(const QString &AMoreToolsConfig, const QList<int> &AChangeId);
