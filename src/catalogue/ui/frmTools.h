#pragma once

#include <QFrame>
#include <QString>

#include <functional>

class QUrl;
class TConfigViteItem;
class TKVListView;
class TToolsMgr;
class TViewItem;

// The tile frame of the tool box and games pages: one tile view joined to one catalogue
// manager. It loads a pair of catalogue files into tiles, starts an item when its tile is
// clicked, and lets the user delete, reorder and add tiles; the catalogue is saved when
// editing ends.
class TfrmTools : public QFrame
{
    Q_OBJECT
public:
    explicit TfrmTools(QWidget *parent = nullptr);
    ~TfrmTools() override;

    TKVListView *lstTools = nullptr;
    // Made with the frame and freed with it.
    TToolsMgr *FToolsMgr = nullptr;
    // What the add-application dialog offers first: 0 local program, 1 web address.
    int FRunType = 0;

    // Loads both catalogue files into the manager and makes one tile per item. The tiles are
    // always made from what the manager holds afterwards, also when the load failed half-way,
    // so no tile refers to an item the manager dropped. Raises the first error once every
    // tile is made.
    void InitConfigFile(const QString &AConfigFile, const QString &AUserConfigFile);
    // Adds the tile of one item of the manager's list.
    void AddViewItem(TConfigViteItem *AConfigViteItem);
    // -1 shows the more button without a count, 0 hides it.
    void SetMoreCount(int ACount);

    // The view's events; each may raise, the bound handlers run them guarded.
    void lstToolsItemMouseDown(TViewItem *AViewItem);
    void lstToolsAddItem(TViewItem *AViewItem, bool &AAdd);
    void lstToolsItemDelete(TViewItem *AViewItem);
    void lstToolsEditEndEvent();

    // The tool item a tile shows, when the manager still holds it.
    TConfigViteItem *ItemOf(const TViewItem *AViewItem) const;

    // The PNG pictures the tiles of these catalogues show, for reading ahead; read only, so
    // it may run on another thread. Empty when a catalogue cannot be read.
    static QStringList TilePictures(const QString &AConfigFile, const QString &AUserConfigFile);
    // A path of a catalogue, taken relative to the program directory when it is relative.
    static QString ProgramRelativePath(const QString &APath);
    // Starts one item: a local program in the program directory when it exists and does not
    // run yet, or an http(s) address in the browser. A program that is missing, or an address
    // that no browser here can open, is named in a message; anything else is ignored.
    static void RunItem(const TConfigViteItem &AItem);
    // Whether a browser can open an address (platform::webBrowserFound unless replaced; tests
    // that catch addresses with their own handler replace it).
    using BrowserCheck = std::function<bool(const QUrl &)>;
    static void SetBrowserCheck(BrowserCheck ACheck);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FitView();
};
