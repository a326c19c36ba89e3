/*
 * Supplies the two callbacks the tool box's more button runs, both holding the registry store by
 * value. checkUpdate makes a TMoreToolsCheck owned by the given widget and reports its result,
 * mapped to the tool box's MoreToolsCheck, through the done callback. showWindow opens
 * TfrmMoreTools modally with the message for that result and returns whether its items changed.
 */
#include "online/ui/MoreToolsParts.h"

#include "online/moretools/MoreToolsCheck.h"
#include "online/ui/frmMoreTools.h"

#include <QPointer>

namespace {

using Check = TfrmToolBox::MoreToolsCheck;

Check FromResult(int AResult)
{
    switch (AResult) {
    case TMoreToolsCheck::Found:
        return Check::Found;
    case TMoreToolsCheck::NothingNew:
        return Check::NothingNew;
    case TMoreToolsCheck::NotVerified:
        return Check::NotVerified;
    default:
        // Any result code other than the three named, including unknown ones, counts as no
        // connection.
        return Check::NoConnection;
    }
}

QString MessageOf(Check ACheck)
{
    switch (ACheck) {
    case Check::NoConnection:
        return TfrmMoreTools::NoConnectionText();
    case Check::NothingNew:
        return TfrmMoreTools::NothingNewText();
    case Check::NotVerified:
        return TfrmMoreTools::NotVerifiedText();
    case Check::Found:
        break;
    }
    // Found gives no message, since the window then lists the tools found.
    return {};
}

} // namespace

TfrmToolBox::MoreTools MoreToolsParts(platform::RegistryStore AStore, int ACheckDeadlineMs)
{
    TfrmToolBox::MoreTools parts;
    parts.checkUpdate = [AStore, ACheckDeadlineMs](QWidget *owner,
                                                   std::function<void(Check)> done) {
        // The check belongs to the page: it ends with it, and nothing waits for it.
        auto *check = new TMoreToolsCheck(AStore, QString(), owner);
        // A deadline of zero or less leaves the check with its own default.
        if (ACheckDeadlineMs > 0)
            check->SetDeadline(ACheckDeadlineMs);
        QObject::connect(check, &TMoreToolsCheck::finished, check,
                         [check, done = std::move(done)](int result) {
                             // The check deletes itself once finished; an empty done is skipped.
                             check->deleteLater();
                             if (done)
                                 done(FromResult(result));
                         });
        check->Start();
    };
    parts.showWindow = [AStore](QWidget *owner, TToolsMgr *toolsMgr, Check check) {
        // The third argument is true for every result except Found.
        TfrmMoreTools window(owner, toolsMgr, check != Check::Found, AStore);
        window.SetMessage(MessageOf(check));
        window.exec();
        return window.ItemChanged();
    };
    return parts;
}
