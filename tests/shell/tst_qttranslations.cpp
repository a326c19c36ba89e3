/*
 * Checks that the application object loads Qt's Chinese catalogue, so the standard buttons, the
 * message box's details button and Qt's own file dialog show Chinese words instead of English
 * ones. It also checks what InstallQtTranslations returns: the names of the catalogues it
 * installed, or an empty list when it finds none. Every test builds its dialogs only after main
 * has constructed TvnApplication.
 */
#include "core/QtTranslations.h"
#include "shell/TvnApplication.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The main program's application object installs Qt's Chinese catalogue: Qt's own dialogs
// speak Chinese like the rest of the program.
class TestQtTranslations : public QObject
{
    Q_OBJECT
private slots:
    void messageBoxButtons_data();
    void messageBoxButtons();
    void detailsButton();
    void fileDialogWords();
    void missingCatalogueIsReported();
};

void TestQtTranslations::messageBoxButtons_data()
{
    // The button is stored as an int so that one value can serve both as the StandardButtons flag
    // that builds the box and as the StandardButton that looks the button up.
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("ok") << int(QMessageBox::Ok) << QStringLiteral("确定");
    QTest::newRow("yes") << int(QMessageBox::Yes) << QStringLiteral("是");
    QTest::newRow("no") << int(QMessageBox::No) << QStringLiteral("否");
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << QStringLiteral("取消");
}

void TestQtTranslations::messageBoxButtons()
{
    QFETCH(int, button);
    QFETCH(QString, text);
    // The box gets only the button under test, so box.button must return it.
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("问题"),
                    QMessageBox::StandardButtons(button));
    QAbstractButton *shown = box.button(QMessageBox::StandardButton(button));
    QVERIFY(shown);
    // Mnemonics ("是(&Y)") are the catalogue's own; the word is what counts.
    QString word = shown->text();
    // Removes either a bracketed mnemonic or a lone ampersand. For example, "是(&Y)" matches the
    // first alternative and leaves "是", and "&Yes" loses its ampersand and leaves "Yes".
    word.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&")));
    QCOMPARE(word, text);
}

void TestQtTranslations::detailsButton()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("提示"), QStringLiteral("出错了"),
                    QMessageBox::Ok);
    box.setDetailedText(QStringLiteral("细节"));
    box.show();
    bool found = false;
    // Any push button whose text holds the English word fails the test at once. At least one
    // button must begin with the Chinese words, and startsWith lets any text follow them.
    for (QPushButton *button : box.findChildren<QPushButton *>()) {
        if (button->text().contains(QStringLiteral("Details")))
            QFAIL(qPrintable(QStringLiteral("English button: ") + button->text()));
        found = found || button->text().startsWith(QStringLiteral("显示详情"));
    }
    QVERIFY(found);
}

void TestQtTranslations::fileDialogWords()
{
    QFileDialog dialog(nullptr, QStringLiteral("另存为"));
    // Only Qt's own dialog builds QLabel children that findChildren can read; a native dialog
    // would leave the list empty.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList labels;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        labels << label->text();
    // Joining the labels with '|' gives one string to search, and the same string is printed when
    // a check fails.
    const QString all = labels.join(QLatin1Char('|'));
    QVERIFY2(!all.contains(QStringLiteral("Look in")), qPrintable(all));
    QVERIFY2(!all.contains(QStringLiteral("File name")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("文件名")), qPrintable(all));
}

void TestQtTranslations::missingCatalogueIsReported()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    // The catalogue is looked for only in the empty temporary folder, so nothing is installed and
    // the list is empty.
    QCOMPARE(InstallQtTranslations(qApp, {QStringLiteral("qtbase")}, empty.path()),
             QStringList());
    // An unknown catalogue name gives an empty list even from the default folder.
    QCOMPARE(InstallQtTranslations(qApp, {QStringLiteral("nosuchcatalogue")}), QStringList());
    // Qt's own folder holds the catalogue the package depends on.
    QCOMPARE(InstallQtTranslations(qApp), QStringList{QStringLiteral("qtbase")});
}

int main(int argc, char *argv[])
{
    TvnApplication app(argc, argv);
    TestQtTranslations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qttranslations.moc"
