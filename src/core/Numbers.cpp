#include "core/Numbers.h"

#include <QLocale>

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace zelvane {

long long roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return 0;
    // nearbyint follows the current rounding mode, which is to-nearest-even
    // unless someone changed it; say so explicitly.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(saved);
    return static_cast<long long>(r);
}

long long roundHalfUp(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<long long>(std::round(value));
}

QString formatNumber(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (!std::isfinite(value) || value == 0)
        return locale.toString(value == 0 ? 0.0 : value, 'g', QLocale::FloatingPointShortest);
    // 15 significant digits hide the noise of binary fractions (0.1 x 3 is
    // 0.30000000000000004); fixed notation keeps exponents away. Numbers
    // smaller than the last decimal shown come out as 0.
    constexpr int kDigits = 15;
    constexpr int kMaxDecimals = 20;
    const int magnitude = static_cast<int>(std::floor(std::log10(std::abs(value))));
    const int decimals = std::clamp(kDigits - 1 - magnitude, 0, kMaxDecimals);
    QString text = locale.toString(value, 'f', decimals);
    const QString point = locale.decimalPoint();
    if (decimals > 0 && text.contains(point)) {
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1) == u'0')
            --end;
        if (text.mid(0, end).endsWith(point))
            end -= point.size();
        text.truncate(end);
    }
    // A tiny negative number rounds to "-0"; it reads as 0.
    if (text == locale.negativeSign() + QLatin1Char('0'))
        text = QStringLiteral("0");
    return text;
}

QString formatThousandths(double value)
{
    return formatNumber(std::round(value * 1000.0) / 1000.0);
}

double parseNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    // Group separators are refused: under Italian a dot groups thousands, so
    // "0.125" would otherwise read as 125.
    bool ok = false;
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    double v = locale.toDouble(t, &ok);
    if (!ok) {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        v = c.toDouble(t, &ok);
    }
    if (!ok || !std::isfinite(v))
        return 0.0;
    return v;
}

} // namespace zelvane
