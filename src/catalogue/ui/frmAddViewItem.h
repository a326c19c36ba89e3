#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TSetTitlefame;

// Asks for one item the user adds to a catalogue page: a local program or a web address, its
// name, an optional picture and an optional description. It stores nothing itself; the page
// reads the entries after it returned OK.
class TfrmAddViewItem : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAddViewItem(QWidget *AOwner = nullptr);
    // Deletes the icon bitmap made for the preview.
    ~TfrmAddViewItem() override;

    QFrame *pnlMain = nullptr;
    TSetTitlefame *SetTitlefame1 = nullptr;
    QLabel *lblRunType = nullptr;
    QComboBox *cbbRunType = nullptr;
    QPushButton *btnSelectFile = nullptr;
    QLabel *lblMc = nullptr;
    QLineEdit *edtMC = nullptr;
    QLabel *lblFile = nullptr;
    QLineEdit *edtFile = nullptr;
    QLabel *lblImage = nullptr;
    QPushButton *btnSelectImage = nullptr;
    QLabel *imgImageShow = nullptr;
    QLabel *lblInfo = nullptr;
    QPlainTextEdit *cxmInfo = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // The picture the user chose, empty when none.
    QString FImageFile;
    // The selected kind: 0 local program, 1 web address. The page sets it before showing.
    int FRunType = 0;

    // The preview bitmap of the last chosen program, empty when none.
    QString TempImageFile() const { return FTempImageFile; }

    // Handlers; each may raise, the bound signals run them guarded.
    void FormShow();
    void cbbRunTypePropertiesChange();
    void btnSelectFileClick();
    void btnSelectImageClick();
    void btnOKClick();

    // The filter of the picture chooser, first entry all pictures.
    static QStringList ImageFilters();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ShowPreview(const QImage &image);

    QString FTempImageFile;
};
