#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/types.h>

// The per-user runtime folder where the main program keeps its single-instance lock and its
// close-request socket: $XDG_RUNTIME_DIR when it names an existing folder by an absolute path,
// else /tmp/vantrel418-<uid>, created with mode 0700 (the main program's own rule).
namespace RuntimeFolder
{
// The folder of the running user; nothing and a reason when it cannot be used.
std::optional<QString> Path(QString &error);

// The same for a given $XDG_RUNTIME_DIR value, temporary folder and user. A fallback folder that
// exists already must be a real folder of that user that nobody else can enter, because whoever
// can write there can pose as the main program.
std::optional<QString> PathFor(const QByteArray &xdgRuntimeDir, const QString &temporaryFolder, uid_t uid,
                               QString &error);
} // namespace RuntimeFolder
