/*
 * Lists the host name, lower-cased, with and without .local, then the interface addresses in Qt's
 * text form, skipping IPv6 addresses that carry a scope id.
 */
#include "platform/MachineNames.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

namespace zelvane {

std::vector<std::string> machineNames()
{
    std::vector<std::string> names;
    const QString host = QHostInfo::localHostName();
    if (!host.isEmpty()) {
        names.push_back(host.toLower().toStdString());
        names.push_back((host + QStringLiteral(".local")).toLower().toStdString());
    }
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol || a.scopeId().isEmpty())
            names.push_back(a.toString().toStdString());
    return names;
}

} // namespace zelvane
