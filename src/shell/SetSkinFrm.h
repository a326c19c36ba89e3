#pragma once

#include <functional>

#include <QWidget>

class QFrame;
class QLabel;
class TSetTitlefame;

// The skin window: six thumbnails; clicking one previews it in the main window's bars and
// stores it as the skin number.
class TSetSkinFrm : public QWidget
{
    Q_OBJECT
public:
    using TSetSkinShow = std::function<void(QLabel *thumbnail)>;

    explicit TSetSkinFrm(QWidget *mainWindow = nullptr);

    void setSkinShow(TSetSkinShow callback) { FSetSkinShow = std::move(callback); }
    // Clicking thumbnail n (1 ... 6). Raises AppError when the settings file cannot be
    // written; the preview and the marker have changed by then, the title has not.
    void thumbnailClicked(int n);
    // The picture of skin n carried by the window.
    static QPixmap thumbnailPicture(int n);

    TSetTitlefame *SetTitlefame1 = nullptr;
    QFrame *ImgPan = nullptr;
    QLabel *img[6] = {};
    QLabel *lb[6] = {};

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showMarker(int n);

    TSetSkinShow FSetSkinShow;
};
