#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QString>

#include <array>
#include <functional>

class QButtonGroup;
class QComboBox;
class QDate;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TSetTitlefame;
class TfrmWeatherNewProject;

// Asks for the weather of one day: the project, the date, and the morning and afternoon
// weather (a radio item each, its index the weather code; none chosen is -1). It writes
// nothing itself: the weather page stores the day when FbSave is true. The dialog always
// closes with OK; FbSave tells whether "保存" closed it.
class TfrmWeatherChoice : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmWeatherChoice(QWidget *AOwner = nullptr);

    // The weather database connection, lent by the weather page.
    void SetConnection(const QSqlDatabase &db) { FConnection = db; }

    TSetTitlefame *SetTitlefame1 = nullptr;
    QLabel *lblProjectName = nullptr;
    QComboBox *cbbProjectName = nullptr; // names, each with its ProjectID as Qt::UserRole
    QPushButton *btn2 = nullptr; // 新建项目
    QLabel *lblDate = nullptr;
    QDateEdit *dtpDate = nullptr;
    QGroupBox *grpAm = nullptr;
    QGroupBox *grpPm = nullptr;
    QButtonGroup *rgAm = nullptr;
    QButtonGroup *rgPm = nullptr;
    std::array<QRadioButton *, 6> rbAm {};
    std::array<QRadioButton *, 6> rbPm {};
    std::array<QLabel *, 6> imgAm {};
    std::array<QLabel *, 6> imgPm {};
    QPushButton *btn1 = nullptr; // 保存

    // "保存" closed the dialog.
    bool FbSave = false;
    // The project to select when the list is reloaded (one created here).
    QString FProjectName;

    // Shows `ADate` in the date box. False, the box unchanged, for a day the box cannot show
    // (before 100-01-01 or after 9999-12-31): it would show its nearest day instead.
    bool SetDate(const QDate &ADate);

    // The chosen weather codes, -1 when the group has no selection.
    int AmCode() const;
    int PmCode() const;

    // Handlers; each may raise, the bound signals run them guarded.
    void FormShow();
    void btn1Click();
    void btn2Click();
    // Refills the project box from the database and selects FProjectName (ignoring case).
    // A failing read leaves the box as far as it got.
    void LoadProjects();

    // The picture shown beside the radio items of a weather code (0 ... 5).
    static QPixmap WeatherIcon(int code);

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

public slots:
    // Every way of closing (the title bar, Escape) closes with OK and without saving.
    void reject() override;

private:
    QGroupBox *makeGroup(const QString &name, const QString &caption, int y, int iconRow1,
                         int iconRow2, QButtonGroup **group, std::array<QRadioButton *, 6> &items,
                         std::array<QLabel *, 6> &icons);

    QSqlDatabase FConnection;
    bool FDragging = false;
};
