#include "Processes.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>

namespace fumikura::testing {
namespace {

// The fields of /proc/<pid>/stat after the command's name, which may itself hold spaces and
// parentheses: the state first, then the parent's process id.
QByteArrayList statFields(const QString& pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

} // namespace

QList<qint64> processFamily(qint64 pid) {
    QList<qint64> found{pid};
    for (qsizetype i = 0; i < found.size(); ++i)
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs))
            if (statFields(entry).value(1).toLongLong() == found[i])
                found.append(entry.toLongLong());
    return found;
}

bool processRunning(qint64 pid) {
    const QByteArrayList fields = statFields(QString::number(pid));
    return !fields.isEmpty() && fields.first() != "Z";
}

long residentKib(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

} // namespace fumikura::testing
