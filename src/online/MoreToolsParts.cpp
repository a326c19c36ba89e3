/*
 * Builds the tool box's more-button actions: an online catalogue check under a wait cursor, and
 * the modal more-tools window. Both lambdas hold their own copy of the store.
 */
#include "online/MoreToolsParts.h"

#include "online/ToolsUpdateManage.h"
#include "online/frmMoreTools.h"

#include <QApplication>
#include <QScopeGuard>

TfrmToolBox::MoreTools MoreToolsParts(platform::RegistryStore AStore)
{
    TfrmToolBox::MoreTools parts;
    // InitAddToolsConfig runs only after CheckUpdate succeeds; images are fetched and the
    // catalogue saved only when both succeed.
    parts.checkUpdate = [AStore](QWidget *) {
        // The check holds the window until its downloads end; say so with the cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor on every return, the early false included.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        TToolsUpdateManage manage(AStore);
        if (!manage.CheckUpdate() || !manage.InitAddToolsConfig())
            return false;
        manage.InitAddToolsImage();
        manage.SaveMoreTools();
        return true;
    };
    parts.showWindow = [AStore](QWidget *owner, TToolsMgr *toolsMgr, bool empty) {
        TfrmMoreTools window(owner, toolsMgr, empty, AStore);
        window.exec();
        // Reports whether any tool was installed while the window was open.
        return window.ItemChanged();
    };
    return parts;
}
