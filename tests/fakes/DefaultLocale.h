#pragma once

#include <QLocale>

namespace zelvane::test {

// Sets the program's default locale for one scope: files must read and
// write the same whatever the user's locale is.
class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_saved); }
    DefaultLocale(const DefaultLocale &) = delete;
    DefaultLocale &operator=(const DefaultLocale &) = delete;

private:
    QLocale m_saved;
};

} // namespace zelvane::test
