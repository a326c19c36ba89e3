// A small construction calculator, the tool that the stand-in's packages install. Which
// calculation it offers comes from calc.ini beside the program:
//   [Calc] Kind=rebar | concrete | slope, Title=<window title>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <functional>

namespace {

// One spin box of the calculator: its row label, its starting value and its upper bound; main
// always sets the lower bound to 0.
struct Input
{
    QString label;
    double value;
    double maximum;
};

// `compute` reads its list by index in the same order as `inputs`, because main builds the value
// list from the boxes in that order.
struct Calculation
{
    QList<Input> inputs;
    QString resultLabel;
    std::function<double(const QList<double> &)> compute;
};

// Any Kind other than "concrete" or "slope" gives the rebar calculation, including a missing or
// empty Kind. With the defaults, concrete gives 6 × 4 × 0.12 = 2.88.
Calculation calculation(const QString &kind)
{
    if (kind == QLatin1String("concrete"))
        return {{{QStringLiteral("长 (m)"), 6, 1000},
                 {QStringLiteral("宽 (m)"), 4, 1000},
                 {QStringLiteral("厚 (m)"), 0.12, 100}},
                QStringLiteral("混凝土方量 (m³)"),
                [](const QList<double> &v) { return v[0] * v[1] * v[2]; }};
    // The horizontal distance can be set to 0, so the lambda returns 0 then instead of dividing.
    // With the defaults, 1 / 20 × 100 gives 5.00.
    if (kind == QLatin1String("slope"))
        return {
            {{QStringLiteral("高差 (m)"), 1, 10000}, {QStringLiteral("水平距离 (m)"), 20, 100000}},
            QStringLiteral("坡度 (%)"),
            [](const QList<double> &v) { return v[1] > 0 ? v[0] / v[1] * 100 : 0; }};
    // Weight of round steel bar: 0.00617 × d² kg per metre (d in mm).
    return {{{QStringLiteral("直径 (mm)"), 12, 100},
             {QStringLiteral("长度 (m)"), 9, 100000},
             {QStringLiteral("根数"), 10, 100000}},
            QStringLiteral("重量 (kg)"),
            [](const QList<double> &v) { return 0.00617 * v[0] * v[0] * v[1] * v[2]; }};
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The path is taken from the program's folder, not the working directory, so calc.ini must sit
    // beside the executable.
    const QSettings settings(QCoreApplication::applicationDirPath() + QStringLiteral("/calc.ini"),
                             QSettings::IniFormat);
    const QString kind = settings.value(QStringLiteral("Calc/Kind")).toString();
    const QString title
        = settings.value(QStringLiteral("Calc/Title"), QStringLiteral("计算器")).toString();
    const Calculation calc = calculation(kind);

    QWidget window;
    window.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&window);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    QList<QDoubleSpinBox *> boxes;
    // Each box is limited to 0..maximum with two decimals, and is appended to `boxes` in input
    // order so that `compute` sees the right index.
    for (const Input &input : calc.inputs) {
        auto *box = new QDoubleSpinBox(&window);
        box->setDecimals(2);
        box->setRange(0, input.maximum);
        box->setValue(input.value);
        form->addRow(input.label, box);
        boxes.append(box);
    }
    auto *result = new QLabel(&window);
    result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(calc.resultLabel, result);
    // Reads every box on each change and shows the result with two decimals. With the rebar
    // defaults of 12 mm, 9 m and 10 bars, 0.00617 × 144 × 9 × 10 = 79.9632, shown as "79.96".
    const auto update = [&] {
        QList<double> values;
        for (const QDoubleSpinBox *box : boxes)
            values.append(box->value());
        result->setText(QString::number(calc.compute(values), 'f', 2));
    };
    for (QDoubleSpinBox *box : boxes)
        QObject::connect(box, &QDoubleSpinBox::valueChanged, &window, update);
    // Called once by hand so the result shows before the user changes any value.
    update();
    // The width is fixed at 320 and the height is taken from the layout's preferred size.
    window.resize(320, window.sizeHint().height());
    window.show();
    return app.exec();
}
