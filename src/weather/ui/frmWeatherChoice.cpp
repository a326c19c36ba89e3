/*
 * Shows a borderless, always-on-top form that collects one day's weather entry: a project from a
 * box filled by LoadProjects, a date, and a morning and an afternoon weather code, each from an
 * exclusive button group whose button ids are the codes 0 to 5. "新建项目" opens TfrmWeatherNewProject
 * on the same connection and reloads the box so that the new project is selected. "保存" only checks
 * that a project is chosen and closes the form. The caller then reads FbSave, the date box, the
 * project box and AmCode/PmCode. Handlers are bound through guarded, since each may raise.
 */
#include "weather/ui/frmWeatherChoice.h"

#include "shell/BuiltinPicture.h"
#include "shell/Common.h"
#include "shell/GuardedAction.h"
#include "shell/SetTitlefame.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/ui/WeatherMessage.h"
#include "weather/ui/frmWeatherNewProject.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QWindow>

namespace {

constexpr int kTitleHeight = 39;
constexpr int kIconSide = 35;
// The x of the icon in each of a group's three columns; a radio item sits 46 to the left of its
// icon.
const int kIconColumns[3] = {59, 156, 261};

// Indexed by weather code: the file at index n is the picture for code n.
const char *const kIconFiles[6] = {"weather_clear.png", "weather_overcast.png", "weather_rain.png",
                                   "weather_snow.png",  "weather_fog.png",      "weather_haze.png"};

} // namespace

QPixmap TfrmWeatherChoice::WeatherIcon(int code)
{
    // Codes outside 0 ... 5 get a null pixmap, so their label shows nothing.
    if (code < 0 || code >= 6)
        return {};
    return BuiltinPicture(QString::fromLatin1(kIconFiles[code]));
}

TfrmWeatherChoice::TfrmWeatherChoice(QWidget *AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmWeatherChoice"));
    setWindowTitle(QStringLiteral("选择天气"));
    setFixedSize(350, 394);

    SetTitlefame1 = new TSetTitlefame(this);
    SetTitlefame1->setObjectName(QStringLiteral("SetTitlefame1"));
    // The title strip spans the full dialog width and is 39 high, above the first field at y 49.
    SetTitlefame1->setGeometry(0, 0, width(), kTitleHeight);
    SetTitlefame1->setCaption(QStringLiteral("选择天气"));
    SetTitlefame1->setAccessibleName(QStringLiteral("选择天气"));

    lblProjectName
        = MakePlacedLabel(QStringLiteral("lblProjectName"), QStringLiteral("项目名称"), {14, 52}, this);
    cbbProjectName = new QComboBox(this);
    cbbProjectName->setObjectName(QStringLiteral("cbbProjectName"));
    cbbProjectName->setGeometry(69, 49, 180, 21);
    cbbProjectName->setAccessibleName(QStringLiteral("项目名称"));
    lblProjectName->setBuddy(cbbProjectName);

    btn2 = new QPushButton(QStringLiteral("新建项目"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    btn2->setGeometry(262, 58, 75, 25);

    lblDate = MakePlacedLabel(QStringLiteral("lblDate"), QStringLiteral("选择时间"), {14, 77}, this);
    dtpDate = new QDateEdit(this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setGeometry(69, 74, 179, 21);
    dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpDate->setCalendarPopup(true);
    // The earliest day a date box accepts as its minimum; an earlier one is ignored and the
    // box keeps 1752-09-14, which would show and save another day than the one chosen.
    dtpDate->setMinimumDate(QDate(100, 1, 1));
    dtpDate->setAccessibleName(QStringLiteral("选择时间"));
    lblDate->setBuddy(dtpDate);

    // Morning group at y 103 with icon rows 26 and 77 inside it; afternoon group at y 232 with
    // rows 25 and 76.
    grpAm = makeGroup(QStringLiteral("Am"), QStringLiteral("上午天气"), 103, 26, 77, &rgAm, rbAm,
                      imgAm);
    grpPm = makeGroup(QStringLiteral("Pm"), QStringLiteral("下午天气"), 232, 25, 76, &rgPm, rbPm,
                      imgPm);

    btn1 = new QPushButton(QStringLiteral("保存"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setGeometry(126, 361, 75, 25);
    btn1->setDefault(true);

    setTabOrder(cbbProjectName, btn2);
    setTabOrder(btn2, dtpDate);
    setTabOrder(dtpDate, rbAm[0]);
    setTabOrder(rbAm[0], rbPm[0]);
    setTabOrder(rbPm[0], btn1);

    // Both buttons reach their handlers through guarded, so an error a handler raises is handled
    // there and not by the signal's sender.
    connect(btn1, &QPushButton::clicked, this, [this] { guarded(this, [this] { btn1Click(); }); });
    connect(btn2, &QPushButton::clicked, this, [this] { guarded(this, [this] { btn2Click(); }); });
}

QGroupBox *TfrmWeatherChoice::makeGroup(const QString &name, const QString &caption, int y,
                                        int iconRow1, int iconRow2, QButtonGroup **group,
                                        std::array<QRadioButton *, 6> &items,
                                        std::array<QLabel *, 6> &icons)
{
    auto *box = new QGroupBox(caption, this);
    box->setObjectName(QStringLiteral("grp") + name);
    box->setGeometry(10, y, 327, 123);
    *group = new QButtonGroup(box);
    (*group)->setObjectName(QStringLiteral("rg") + name);
    (*group)->setExclusive(true);
    // Codes 0 to 2 fill the first icon row and 3 to 5 the second, with column code % 3. Example:
    // morning code 4 puts the icon at (156, 77) and its 44 by 20 radio item at (110, 85).
    for (int code = 0; code < 6; ++code) {
        const QPoint icon(kIconColumns[code % 3], code < 3 ? iconRow1 : iconRow2);
        const QString weather = ChangeToWeather(code);
        auto *item = new QRadioButton(weather, box);
        item->setObjectName(QStringLiteral("rb%1%2").arg(name).arg(code));
        item->setAccessibleName(caption + weather);
        item->setGeometry(icon.x() - 46, icon.y() + 8, 44, 20);
        (*group)->addButton(item, code);
        items[code] = item;

        auto *picture = new QLabel(box);
        picture->setObjectName(QStringLiteral("img%1%2").arg(name).arg(code));
        picture->setGeometry(icon.x(), icon.y(), kIconSide, kIconSide);
        picture->setScaledContents(true);
        picture->setPixmap(WeatherIcon(code));
        picture->setAccessibleName(weather);
        icons[code] = picture;
    }
    return box;
}

bool TfrmWeatherChoice::SetDate(const QDate &ADate)
{
    // Rejecting here leaves the box unchanged; the comparison below still returns false if the box
    // did not take the day exactly.
    if (!ADate.isValid() || ADate < dtpDate->minimumDate() || ADate > dtpDate->maximumDate())
        return false;
    dtpDate->setDate(ADate);
    return dtpDate->date() == ADate;
}

int TfrmWeatherChoice::AmCode() const
{
    // -1 while nothing in the group is checked, which is how makeGroup leaves every group.
    return rgAm->checkedId();
}

int TfrmWeatherChoice::PmCode() const
{
    return rgPm->checkedId();
}

void TfrmWeatherChoice::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore from minimized; only a show
    // the program asks for re-centres the form and reloads the skin.
    if (event->spontaneous())
        return;
    if (QWidget *owner = parentWidget()) {
        // Centred on the owner's top-level frame, not on the screen.
        const QRect over = owner->window()->frameGeometry();
        move(over.center() - rect().center());
    }
    // FormShow is handed to guardedLater instead of running inside the show event.
    guardedLater(this, [this] { FormShow(); });
}

void TfrmWeatherChoice::FormShow()
{
    SetTitlefame1->setCaption(QStringLiteral("选择天气"));
    SetTitlefame1->LoadSkin();
}

void TfrmWeatherChoice::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // Borderless: a thin line keeps the window apart from what lies behind it.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfrmWeatherChoice::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms the drag; mouseMoveEvent reads the flag.
    FDragging = event->button() == Qt::LeftButton;
    QDialog::mousePressEvent(event);
}

void TfrmWeatherChoice::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging the background moves the borderless window, as the title picture does.
    if (FDragging && (event->buttons() & Qt::LeftButton)) {
        // Cleared first, so one press starts at most one system move; the window system then
        // carries the drag.
        FDragging = false;
        if (QWindow *handle = windowHandle())
            handle->startSystemMove();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void TfrmWeatherChoice::reject()
{
    // The title bar's close and Escape both come here, so exec() returns Accepted whether or not
    // the user saved; only FbSave tells the two apart.
    FbSave = false;
    done(QDialog::Accepted);
}

void TfrmWeatherChoice::btn1Click()
{
    // -1 when the list is empty or LoadProjects found no matching name; the form then stays open.
    if (cbbProjectName->currentIndex() < 0) {
        ShowWeatherMessage(this, QStringLiteral("提示"),
                           QStringLiteral("项目名称不能为空，请单击'新建项目'添加项目！"));
        return;
    }
    FbSave = true;
    done(QDialog::Accepted);
}

void TfrmWeatherChoice::btn2Click()
{
    TfrmWeatherNewProject dialog(this);
    dialog.SetConnection(FConnection);
    // A cancelled new-project dialog leaves both the list and FProjectName as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Remembered so that the reload below selects the project just created.
    FProjectName = dialog.FNewProjectName;
    LoadProjects();
}

void TfrmWeatherChoice::LoadProjects()
{
    cbbProjectName->clear();
    QList<TProjectItem> projects;
    try {
        // projects is assigned only when the read returns, so a failing read leaves it empty and
        // the box cleared.
        projects = ReadProjectList(FConnection);
    } catch (...) {
        // A list that cannot be read stays empty; saving then asks for a project.
    }
    int selected = -1;
    // The first case-insensitive match wins. Example: FProjectName "bridge" with items "Road" and
    // "BRIDGE" selects index 1; with no match, selected stays -1.
    for (const TProjectItem &project : std::as_const(projects)) {
        cbbProjectName->addItem(project.name, project.id);
        if (selected < 0 && project.name.compare(FProjectName, Qt::CaseInsensitive) == 0)
            selected = cbbProjectName->count() - 1;
    }
    // The box would otherwise keep the first item it was given.
    cbbProjectName->setCurrentIndex(selected);
}
