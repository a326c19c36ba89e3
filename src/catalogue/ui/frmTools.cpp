#include "catalogue/ui/frmTools.h"

#include "catalogue/logic/CatalogueFile.h"
#include "catalogue/logic/ConfigViteItem.h"
#include "catalogue/ui/KVListView.h"
#include "catalogue/logic/TileProgram.h"
#include "catalogue/logic/ToolsMgr.h"
#include "catalogue/ui/ViewItem.h"
#include "catalogue/ui/frmAddViewItem.h"
#include "platform/gui/ShellOpen.h"
#include "shell/Common.h"
#include "shell/GuardedAction.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QUrl>

#include <exception>

TfrmTools::TfrmTools(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("frmTools"));
    resize(572, 421);

    FToolsMgr
        = new TToolsMgr(QString(), QString(), ProgramPath(QStringLiteral("System/NoImage.png")));

    lstTools = new TKVListView(this);
    lstTools->setObjectName(QStringLiteral("lstTools"));
    lstTools->setAccessibleName(QStringLiteral("应用列表"));
    lstTools->SetColCount(10);
    lstTools->SetRowCount(5);
    lstTools->SetViewItemWith(87);
    lstTools->SetViewItemHeight(85);
    FitView();

    // The view raises its events from inside its mouse handling: nothing may cross it.
    lstTools->OnItemMouseDown
        = [this](TViewItem *tile) { guarded(this, [&] { lstToolsItemMouseDown(tile); }); };
    lstTools->OnItemDelete
        = [this](TViewItem *tile) { guarded(this, [&] { lstToolsItemDelete(tile); }); };
    lstTools->OnAddItem = [this](TViewItem *tile, bool &add) {
        if (!guarded(this, [&] { lstToolsAddItem(tile, add); }))
            // Keep the new tile only when it already shows an item of the catalogue.
            add = ItemOf(tile) != nullptr;
    };
    lstTools->EditEndEvent = [this] { guarded(this, [this] { lstToolsEditEndEvent(); }); };
}

TfrmTools::~TfrmTools()
{
    // The tiles point at the manager's items: the view goes first.
    delete lstTools;
    lstTools = nullptr;
    delete FToolsMgr;
}

void TfrmTools::resizeEvent(QResizeEvent *event)
{
    FitView();
    QFrame::resizeEvent(event);
}

void TfrmTools::FitView()
{
    // Set directly: a frame that is not shown yet gets its resize event only when it shows,
    // and the page loads its tiles (which lays the view out) before that.
    lstTools->setGeometry(rect());
}

// ---- loading -------------------------------------------------------------------------------

void TfrmTools::InitConfigFile(const QString &AConfigFile, const QString &AUserConfigFile)
{
    std::exception_ptr failure;
    try {
        FToolsMgr->InitConfigFile(AConfigFile, AUserConfigFile);
    } catch (...) {
        // The list may hold other items now than the tiles show; they are made anew below.
        failure = std::current_exception();
    }

    FitView();
    lstTools->Clear();
    lstTools->BeginUpdate();
    try {
        const QString addImage = ProgramPath(QStringLiteral("System/AddDefault.png"));
        if (QFileInfo(addImage).isFile())
            lstTools->SetAddItemImg(addImage);
        for (const auto &item : FToolsMgr->FConfigViewItems) {
            // A picture that cannot be read leaves its tile without one; the other tiles are
            // still made, and the error is shown once they are.
            try {
                AddViewItem(item.get());
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
    } catch (...) {
        lstTools->EndUpdate();
        throw;
    }
    lstTools->EndUpdate();
    if (failure)
        std::rethrow_exception(failure);
}

void TfrmTools::AddViewItem(TConfigViteItem *AConfigViteItem)
{
    TViewItem *tile = lstTools->AddItem(AConfigViteItem->Text, AConfigViteItem);
    FToolsMgr->InitViewItemImage(AConfigViteItem);
    tile->setHint(AConfigViteItem->Description);
    tile->setImageFile(ProgramRelativePath(AConfigViteItem->ImageFileName));
}

void TfrmTools::SetMoreCount(int ACount)
{
    lstTools->SetMoreCount(ACount);
}

TConfigViteItem *TfrmTools::ItemOf(const TViewItem *AViewItem) const
{
    if (!AViewItem || !AViewItem->DataObject())
        return nullptr;
    // Only an item the manager holds is ever looked into.
    for (const auto &item : FToolsMgr->FConfigViewItems) {
        if (item.get() == AViewItem->DataObject())
            return item.get();
    }
    return nullptr;
}

// ---- starting an item ----------------------------------------------------------------------

QStringList TfrmTools::TilePictures(const QString &AConfigFile, const QString &AUserConfigFile)
{
    TConfigViteItemList items;
    for (const QString &file : {AConfigFile, AUserConfigFile}) {
        if (QFileInfo(file).isFile())
            CatalogueFile::load(file).takeItems(items);
    }
    QStringList pictures;
    for (const auto &item : items) {
        const QString picture = ProgramRelativePath(item->ImageFileName);
        if (picture.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
            pictures.append(picture);
    }
    return pictures;
}

QString TfrmTools::ProgramRelativePath(const QString &APath)
{
    if (APath.isEmpty() || QFileInfo(APath).isAbsolute())
        return APath;
    return ProgramPath(APath);
}

namespace {
TfrmTools::BrowserCheck &browserCheck()
{
    static TfrmTools::BrowserCheck check = platform::webBrowserFound;
    return check;
}
} // namespace

void TfrmTools::SetBrowserCheck(BrowserCheck ACheck)
{
    browserCheck() = ACheck ? std::move(ACheck) : BrowserCheck(platform::webBrowserFound);
}

void TfrmTools::RunItem(const TConfigViteItem &AItem)
{
    switch (AItem.RunType) {
    case 0: {
        if (AItem.ExeFileName.isEmpty())
            return;
        // A relative program lies below the program directory, or is one the installation
        // put in place.
        const QString program = QFileInfo(AItem.ExeFileName).isAbsolute()
            ? AItem.ExeFileName
            : ExecutablePath(AItem.ExeFileName);
        const QFileInfo file(program);
        if (!file.isFile()) {
            // A click that starts nothing must say why.
            ShowWarning(MissingProgramMessage(program));
            return;
        }
        if (IsProcessRunning(file.fileName()))
            return;
        ShellOpen(file.absoluteFilePath(), ProgramDirectory());
        break;
    }
    case 1: {
        // Only web addresses go to the browser; a catalogue cannot start programs or other
        // handlers through this kind.
        const QString text = AItem.ExeFileName.trimmed();
        const QUrl url = text.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)
            ? QUrl::fromUserInput(text)
            : QUrl(text);
        if (!platform::isWebAddress(url))
            break;
        // The desktop's opener hands the address to xdg-open, which fails quietly when no
        // browser is installed.
        const QString address = url.toString(QUrl::FullyEncoded);
        if (!browserCheck()(url) || !platform::shellOpen(address))
            ShowWarning(NoBrowserMessage(address));
        break;
    }
    default:
        break;
    }
}

void TfrmTools::lstToolsItemMouseDown(TViewItem *AViewItem)
{
    if (const TConfigViteItem *item = ItemOf(AViewItem))
        RunItem(*item);
}

// ---- editing -------------------------------------------------------------------------------

void TfrmTools::lstToolsAddItem(TViewItem *AViewItem, bool &AAdd)
{
    AAdd = false;
    TfrmAddViewItem dialog(this);
    dialog.FRunType = FRunType;
    if (dialog.exec() != QDialog::Accepted)
        return;
    AAdd = true;
    FToolsMgr->InitAddedViewItem(AViewItem, 0, dialog.cbbRunType->currentIndex(),
                                 dialog.edtMC->text(), dialog.cxmInfo->toPlainText(),
                                 dialog.edtFile->text(), dialog.FImageFile);
}

void TfrmTools::lstToolsItemDelete(TViewItem *AViewItem)
{
    TConfigViteItem *item = ItemOf(AViewItem);
    if (!item)
        return;
    auto &items = FToolsMgr->FConfigViewItems;
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it->get() == item) {
            // The view removes the tile right after this event; until then it shows nothing.
            AViewItem->SetDataObject(nullptr);
            items.erase(it);
            return;
        }
    }
}

void TfrmTools::lstToolsEditEndEvent()
{
    int position = 0;
    for (const TViewItem *tile : lstTools->items()) {
        ++position;
        if (TConfigViteItem *item = ItemOf(tile))
            item->Index = position;
    }
    FToolsMgr->SaveXml();
}
