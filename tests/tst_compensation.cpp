// The calculation and the unit conversions as plain functions, bit for bit.
#include "testsupport.h"

#include "compensation.h"
#include "numbertext.h"
#include "units.h"

#include <cstring>

namespace {
quint64 Bits(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Equal to the last bit, and -0 is not 0.
bool Same_Bits(double a, double b)
{
    return Bits(a) == Bits(b);
}
} // namespace

class Test_Compensation : public QObject
{
    Q_OBJECT

private slots:
    void Compensate_Exact_data();
    void Compensate_Exact();
    void Shown_Results_data();
    void Shown_Results();
    void Conversions_Exact_data();
    void Conversions_Exact();
    void Number_Text_Format_data();
    void Number_Text_Format();
};

void Test_Compensation::Compensate_Exact_data()
{
    QTest::addColumn<double>("axis_temp");
    QTest::addColumn<double>("axis_cte");
    QTest::addColumn<double>("part_temp");
    QTest::addColumn<double>("part_cte");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("reference");
    QTest::addColumn<double>("correction");
    QTest::addColumn<double>("expected");

    // The two worked examples.
    QTest::newRow("metric example")
        << 22.0 << 10.0 << 18.5 << 23.0 << 1200.0 << 20.0 << -0.0654 << 1199.9346;
    QTest::newRow("imperial example") << 70.0 << 5.6 << 74.5 << 6.4 << 40.0 << 68.0
                                      << 0x1.3ec460ed80a17p-10 << 0x1.40027d88c1db0p+5;
    // At the reference temperature nothing expands, whatever the coefficients.
    QTest::newRow("at reference") << 20.0 << 99.9 << 20.0 << 0.5 << 1234.567 << 20.0 << 0.0
                                  << 1234.567;
    // Same temperature and coefficient for scale and part: exactly 0.
    QTest::newRow("equal terms") << 37.13 << 11.5 << 37.13 << 11.5 << 987.654 << 20.0 << 0.0
                                 << 987.654;
    // (-15 x 0) x 23 is -0, and -0 - 0 stays -0.
    QTest::newRow("zero length") << 35.0 << 10.0 << 5.0 << 23.0 << 0.0 << 20.0 << -0.0 << 0.0;
    // Empty temperature fields read as 0 degrees, 20 below the reference.
    QTest::newRow("temperatures 0")
        << 0.0 << 10.0 << 0.0 << 11.5 << 1000.0 << 20.0 << -0.03 << 999.97;
    // Rows where merging the steps into other forms changes the last bit
    // (values computed independently, one IEEE operation at a time).
    QTest::newRow("last bit, as when the terms were merged")
        << 68.0 << 4.2 << 65.5 << 2.2 << 90.0 << 68.0 << -0x1.0385c67dfe32bp-11
        << 0x1.67ff7e3d1cc10p+6;
    QTest::newRow("last bit, as with one division")
        << 72.0 << 29.4 << 71.5 << 19.7 << 100.0 << 68.0 << -0x1.3ed527e521576p-8
        << 0x1.8ffb04ab606b8p+6;
}

void Test_Compensation::Compensate_Exact()
{
    QFETCH(double, axis_temp);
    QFETCH(double, axis_cte);
    QFETCH(double, part_temp);
    QFETCH(double, part_cte);
    QFETCH(double, length);
    QFETCH(double, reference);
    QFETCH(double, correction);
    QFETCH(double, expected);

    const Compensation result =
        Compensate(axis_temp, axis_cte, part_temp, part_cte, length, reference);
    QVERIFY2(Same_Bits(result.Correction, correction),
             qPrintable(QString::number(result.Correction, 'g', 17)));
    QVERIFY2(Same_Bits(result.Expected_Length, expected),
             qPrintable(QString::number(result.Expected_Length, 'g', 17)));
}

void Test_Compensation::Shown_Results_data()
{
    QTest::addColumn<double>("axis_temp");
    QTest::addColumn<double>("axis_cte");
    QTest::addColumn<double>("part_temp");
    QTest::addColumn<double>("part_cte");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("reference");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("correction");
    QTest::addColumn<QString>("expected");

    QTest::newRow("metric example")
        << 22.0 << 10.0 << 18.5 << 23.0 << 1200.0 << 20.0 << 3 << "-0.065"
        << "1199.935";
    QTest::newRow("imperial example")
        << 70.0 << 5.6 << 74.5 << 6.4 << 40.0 << 68.0 << 5 << "0.00122"
        << "40.00122";
    QTest::newRow("zero length") << 35.0 << 10.0 << 5.0 << 23.0 << 0.0 << 20.0 << 3 << "0.000"
                                 << "0.000";
    QTest::newRow("at reference, imperial")
        << 68.0 << 5.6 << 68.0 << 99.9 << 39.37008 << 68.0 << 5 << "0.00000"
        << "39.37008";
    // Each of these lands on a tie at the last decimal; one operation done in
    // another order or merged with another shows the neighbouring digit.
    QTest::newRow("merged terms") << 68.0 << 4.2 << 65.5 << 2.2 << 90.0 << 68.0 << 5 << "-0.00050"
                                  << "89.99950";
    QTest::newRow("one division") << 72.0 << 29.4 << 71.5 << 19.7 << 100.0 << 68.0 << 5
                                  << "-0.00486"
                                  << "99.99514";
    QTest::newRow("length times coefficient")
        << 68.0 << 17.2 << 66.75 << 20.4 << 50.0 << 68.0 << 5 << "-0.00128"
        << "49.99873";
    QTest::newRow("scaled coefficient")
        << 68.0 << 23.2 << 65.0 << 17.5 << 6.0 << 68.0 << 5 << "-0.00032"
        << "5.99969";
}

void Test_Compensation::Shown_Results()
{
    QFETCH(double, axis_temp);
    QFETCH(double, axis_cte);
    QFETCH(double, part_temp);
    QFETCH(double, part_cte);
    QFETCH(double, length);
    QFETCH(double, reference);
    QFETCH(int, decimals);
    QFETCH(QString, correction);
    QFETCH(QString, expected);

    const Compensation result =
        Compensate(axis_temp, axis_cte, part_temp, part_cte, length, reference);
    QCOMPARE(Number_Text(result.Correction, decimals), correction);
    QCOMPARE(Number_Text(result.Expected_Length, decimals), expected);
}

void Test_Compensation::Conversions_Exact_data()
{
    QTest::addColumn<int>("conversion");
    QTest::addColumn<double>("input");
    QTest::addColumn<double>("output");

    // Inputs for which a combined factor (1.8, 5/9, 1/25.4) or another order
    // of the steps gives a different last bit.
    QTest::newRow("C to F") << 0 << -57.26 << -0x1.1c45a1cac0832p+6;
    QTest::newRow("F to C") << 1 << 90.34 << 0x1.0349f49f49f4bp+5;
    QTest::newRow("metric CTE to imperial") << 2 << 23.9 << 0x1.a8e38e38e38e4p+3;
    QTest::newRow("imperial CTE to metric") << 3 << 65.4 << 0x1.d6e147ae147aep+6;
    QTest::newRow("mm to inch") << 4 << 20215.394 << 0x1.8df0da05f7741p+9;
    QTest::newRow("inch to mm") << 5 << 39.37008 << 1000.000032;
    QTest::newRow("F to C, 70") << 1 << 70.0 << 190.0 / 9.0;
    QTest::newRow("F to C, 74.5") << 1 << 74.5 << 212.5 / 9.0;
    QTest::newRow("imperial CTE 5.6") << 3 << 5.6 << 10.08;
    QTest::newRow("imperial CTE 6.4") << 3 << 6.4 << 11.52;
    QTest::newRow("C to F, 99.99") << 0 << 99.99 << 211.982;
}

void Test_Compensation::Conversions_Exact()
{
    QFETCH(int, conversion);
    QFETCH(double, input);
    QFETCH(double, output);

    double (*const conversions[])(double) = {
        Celsius_To_Fahrenheit,  Fahrenheit_To_Celsius, Metric_CTE_To_Imperial,
        Imperial_CTE_To_Metric, Millimetres_To_Inches, Inches_To_Millimetres,
    };
    const double result = conversions[conversion](input);
    QVERIFY2(Same_Bits(result, output), qPrintable(QString::number(result, 'g', 17)));
}

void Test_Compensation::Number_Text_Format_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    QTest::newRow("rounded up") << 0.00475625 << 3 << "0.005";
    QTest::newRow("negative") << -0.0654 << 3 << "-0.065";
    QTest::newRow("no group separator") << 101599.999746 << 3 << "101600.000";
    QTest::newRow("zero, 5 decimals") << 0.0 << 5 << "0.00000";
    QTest::newRow("no padding") << 5.6 << 1 << "5.6";
}

void Test_Compensation::Number_Text_Format()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);

    // The user's locale must not leak into what the program writes.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString written = Number_Text(value, decimals);
    QLocale::setDefault(previous);
    QCOMPARE(written, text);
    QCOMPARE(Number_Value(written), text.toDouble());
}

NORVALE_TEST_MAIN(Test_Compensation)
#include "tst_compensation.moc"
