#pragma once

#include <QString>

namespace zelvane {

// Real to integer, halves to even (2.5 -> 2, 3.5 -> 4): the program's default.
long long roundHalfEven(double value);
// Real to integer, halves away from zero, where a rule asks for it.
long long roundHalfUp(double value);

// A number as a person writes it: at most 15 significant digits, trailing
// zeros removed, never an exponent; the user's decimal separator, no grouping.
QString formatNumber(double value);
// formatNumber to three decimals, halves away from zero: how the analyzer
// shows seconds and measures.
QString formatThousandths(double value);
// A number typed into a box: the user's separator or a dot; anything that is
// not a number counts as 0.
double parseNumber(const QString &text);

} // namespace zelvane
