#include "ListViewTestSupport.h"

#include "catalogue/ui/MiniButton.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QTest>

using namespace ListViewTest;

// The whole look of a tool box view: 30 tiles with pictures and Chinese captions, edit mode
// on, one tile under the mouse. Set TVN_LISTVIEW_SHOT to a file name to keep the picture.
class TestListViewLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void chineseCaptionsHaveGlyphs();
    void thirtyTilesInEditMode();

private:
    QTemporaryDir m_dir;
};

void TestListViewLook::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
}

void TestListViewLook::chineseCaptionsHaveGlyphs()
{
    TKVListView view;
    const QFontMetrics metrics(view.itemFont());
    for (const QString &caption : chineseCaptions()) {
        for (const QChar c : caption)
            QVERIFY2(metrics.inFont(c), qPrintable(caption));
    }
    QVERIFY(QFontMetrics(view.buttonFont()).inFont(QChar(0x7F16)));   // 编
}

void TestListViewLook::thirtyTilesInEditMode()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("工具箱"));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new TKVListView(&window);
    view->setObjectName(QStringLiteral("lstTools"));
    layout->addWidget(view);
    window.resize(649, 459);
    setUpToolBoxView(*view);

    const QDir dir(m_dir.path());
    view->SetAddItemImg(writeImage(dir, "AddDefault.png", [] {
        QImage add(64, 64, QImage::Format_ARGB32);
        add.fill(Qt::transparent);
        QPainter p(&add);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 2, Qt::DashLine));
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
        p.fillRect(QRect(30, 16, 4, 32), QColor(0xA0, 0xA0, 0xA0));
        p.fillRect(QRect(16, 30, 32, 4), QColor(0xA0, 0xA0, 0xA0));
        return add;
    }()));

    view->BeginUpdate();
    const QStringList &captions = chineseCaptions();
    for (int i = 0; i < 30; ++i) {
        TViewItem *tile = view->AddItem(captions.at(i), nullptr);
        // Mostly icon-sized pictures, and a few large ones that are reduced to 72 x 72.
        const QSize size = i % 7 == 3 ? QSize(128, 128) : QSize(64, 64);
        tile->setImageFile(writeImage(dir, QStringLiteral("tool%1.png").arg(i),
                                      iconImage(size, i * 37)));
        tile->setHint(captions.at(i));
    }
    view->EndUpdate();
    view->SetMoreCount(3);
    QVERIFY(showAwayFromCursor(window));
    view->Relayout();   // laid out at its final size, as the pages do after a resize

    QTest::mouseClick(view, Qt::LeftButton, {}, view->editButton()->BoundsRect().center());
    QVERIFY(view->Editing());
    TViewItem *hovered = view->item(9);
    QTest::mouseMove(view, hovered->BoundsRect().center());
    QTRY_VERIFY(hovered->MouseInside());

    const QImage image = view->grab().toImage();
    const QString keep = qEnvironmentVariable("TVN_LISTVIEW_SHOT");
    if (!keep.isEmpty())
        QVERIFY(window.grab().save(keep));

    // 28 tiles on page 1 with their delete buttons; the two others and the add tile on page 2.
    QCOMPARE(view->PageCount(), 2);
    QCOMPARE(view->CurPageIndex(), 1);
    for (int i = 0; i < 28; ++i) {
        const QPoint origin = view->item(i)->BoundsRect().topLeft();
        QVERIFY(near(image.pixelColor(origin + QPoint(80, 4)), QColor(0xEA, 0x59, 0x59), 6));
        // The picture sits above the caption, centred.
        const QRect picture = view->item(i)->ImageRect();
        QVERIFY(!near(image.pixelColor(origin + picture.center()), Qt::white));
        QVERIFY(picture.bottom() < view->item(i)->CaptionRect().top());
    }
    const QPoint hoveredOrigin = hovered->BoundsRect().topLeft();
    QVERIFY(near(image.pixelColor(hoveredOrigin + QPoint(30, 0)), QColor(0xD4, 0xD4, 0xD4), 4));
    QVERIFY(near(image.pixelColor(view->item(10)->BoundsRect().topLeft() + QPoint(30, 0)),
                 Qt::white));
    QCOMPARE(view->editButton()->Caption(), QStringLiteral("完成"));
    QVERIFY(view->moreButton()->Visible());
    QVERIFY(near(image.pixelColor(view->moreButton()->BoundsRect().topLeft() + QPoint(45, 4)),
                 QColor(0xFF, 0, 0), 4));
}

QTEST_MAIN(TestListViewLook)
#include "tst_listviewlook.moc"
