/*
 * Builds the contact page. The constructor only sizes the page and gives it a white background and
 * a font. CreateControls, reached through InitData, makes the group box with the version caption,
 * the read-only notes box, and the labels and blue links below them. InitData refreshes the
 * version caption on every showing and keeps the notes box from opening a context menu.
 */
#include "shell/ContractFrme.h"

#include "shell/Common.h"
#include "shell/KvUrlLabel.h"
#include "shell/UiFont.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

// The maker's name appears in Label3 and, through both %1 markers, twice in the notes text.
const QString TContractFrme::CompanyName = QStringLiteral("杭州马瑞尔软件科技有限公司");
const QString TContractFrme::ShopUrl = QStringLiteral("http://shop.marrel.com.cn");
const QString TContractFrme::CompanyUrl = QStringLiteral("http://www.marrel.com.cn");

namespace {

// Every plain label of the page is made here, so all share the size-14 font. MakePlacedLabel sized
// the label to its text in the font it had then, so adjustSize after the font change sizes it
// again.
QLabel *makeLabel(const QString &name, const QString &text, const QPoint &at, QWidget *parent)
{
    QLabel *label = MakePlacedLabel(name, text, at, parent);
    label->setFont(UiFont(14));
    label->adjustSize();
    return label;
}

// The address is both the shown text and the link target. The palette's WindowText makes the text
// blue, and the size hint is taken after the font is set, so it fits that font.
TKvUrlLabel *makeLink(const QString &name, const QString &address, const QPoint &at,
                      QWidget *parent)
{
    auto *link = new TKvUrlLabel(address, parent);
    link->setObjectName(name);
    link->setFont(UiFont(14));
    link->setUrl(address);
    link->setToolTip(address);
    QPalette blue = link->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    link->setPalette(blue);
    link->setCursor(Qt::PointingHandCursor);
    link->move(at);
    link->resize(link->sizeHint());
    return link;
}

} // namespace

TContractFrme::TContractFrme(QWidget *parent)
    : ShellPage(parent)
{
    setObjectName(QStringLiteral("ContractFrme1"));
    resize(471, 387);
    // Without auto-fill the white Window colour set below would never be painted behind the page.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setFont(UiFont(14));
    // The controls are made when the page is first shown: laying out the Chinese notes costs
    // start-up time and memory the first window does not need.
}

void TContractFrme::CreateControls()
{
    // Makes the controls only once. cxGroupBox1 is set first, so every later call returns here;
    // InitData calls this each time the page is shown.
    if (cxGroupBox1)
        return;
    cxGroupBox1 = new QGroupBox(QStringLiteral("关于《Tovarin》"), this);
    cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
    cxGroupBox1->setGeometry(16, 0, 345, 97);
    cxGroupBox1->setFont(UiFont(14));
    // Filled here for the first layout and filled again in InitData on every showing.
    Label2 = makeLabel(QStringLiteral("Label2"), VersionCaption(), {32, 30}, cxGroupBox1);
    Label3 = makeLabel(QStringLiteral("Label3"), QStringLiteral("开发单位：") + CompanyName,
                       {31, 56}, cxGroupBox1);

    cxMemo1 = new QPlainTextEdit(this);
    cxMemo1->setObjectName(QStringLiteral("cxMemo1"));
    cxMemo1->setGeometry(16, 99, 345, 152);
    cxMemo1->setFont(UiFont(14));
    cxMemo1->setReadOnly(true);
    // arg puts the maker's name into both %1 markers of the notes.
    cxMemo1->setPlainText(QStringLiteral(
        "使用说明\n"
        "    《Tovarin》是%1为建筑行业从业人员免费提供的工具软件，终身免费使用。"
        "本软件只可按正常方式使用和传播，不得对本软件进行反向工程、反编译或反汇编，"
        "不得破解本软件的数据库，未经%1书面许可，不得将本软件中的数据用于任何其他用途。")
                              .arg(CompanyName));

    lbl1 = makeLabel(QStringLiteral("lbl1"), QStringLiteral("Marrel官方商城："), {39, 272}, this);
    lbl2 = makeLink(QStringLiteral("lbl2"), ShopUrl, {147, 271}, this);
    cxLabel1 = makeLabel(QStringLiteral("cxLabel1"), QStringLiteral("Marrel公司网址："), {39, 300},
                         this);
    cxLabel3 = makeLink(QStringLiteral("cxLabel3"), CompanyUrl, {147, 299}, this);
    cxLabel4 = makeLabel(QStringLiteral("cxLabel4"),
                         QStringLiteral("公司总部地址：浙江省杭州市滨江区江南大道3850号创新大厦11层"),
                         {39, 328}, this);
    cxLabel2 = makeLabel(QStringLiteral("cxLabel2"),
                         QStringLiteral("合作联系电话：0571-86902316  0571-86902318  400-826-7310"),
                         {39, 356}, this);
    // Made while the page may already be on screen.
    for (QWidget *control : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        control->show();
}

void TContractFrme::InitData()
{
    CreateControls();
    // Taken fresh on each showing; adjustSize keeps the label fitting a caption of a different
    // length.
    Label2->setText(VersionCaption());
    Label2->adjustSize();
    DisableContextMenu(cxMemo1);
    // The text box asks for its menu through its viewport.
    DisableContextMenu(cxMemo1->viewport());
}
