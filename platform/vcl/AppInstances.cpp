#include "AppInstances.h"

#include "Forms.h"
#include "VclPrivate.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace {

// One name per installation, user and desktop session (its runtime folder): two installations may
// run side by side, and a start reaches only the program of its own session, which holds the lock
// it finds there. The folder is named as it really is: a trailing slash, a "..", or a link to it
// is the same installation.
QString RealPath(const QString& path) {
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
}

QString GuardName(const std::string& scope, const QString& runtimeFolder) {
    const QString session = RealPath(runtimeFolder) + QChar(0) + RealPath(vcl::Q(scope));
    const QByteArray hash =
        QCryptographicHash::hash(session.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("quenthora-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash));
}

} // namespace

TAppInstances::TAppInstances(TComponent* owner) : TComponent(owner) {
    OnInstanceCreated = [](const std::vector<std::string>&) {
        if (Application)
            Application->BringToFront();
    };
}

TAppInstances::~TAppInstances() {
    delete m_server;
    delete m_lock;
}

bool TAppInstances::Check(const std::string& scope, const std::vector<std::string>& commandLine) {
    vcl::EnsureQtApplication();
    if (m_lock)
        return true;
    // The user's own runtime folder (one per desktop session): nobody else can take the lock's
    // place there.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QString name = GuardName(scope, folder);
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(name + ".lock"));
    // A lock left by an instance that no longer runs is taken over.
    if (!lock->tryLock(0)) {
        // The running instance may still be opening its listener: try for a short while.
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (HandOver(vcl::S(name), commandLine))
                return false;
            if (lock->tryLock(0))
                break;
            QThread::msleep(100);
        }
        if (!lock->isLocked())
            return false;
    }
    m_lock = lock.release();
    QLocalServer::removeServer(name);
    m_server = new QLocalServer;
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(m_server, &QLocalServer::newConnection, m_server, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
                const QByteArray data = peer->readAll();
                std::vector<std::string> args;
                for (const QByteArray& part : data.split('\0'))
                    if (!part.isEmpty())
                        args.push_back(part.toStdString());
                if (OnInstanceCreated && !Destroying())
                    vcl::Dispatch([&] { OnInstanceCreated(args); });
            });
        }
    });
    m_server->listen(name);
    return true;
}

bool TAppInstances::HandOver(const std::string& name, const std::vector<std::string>& commandLine) {
    QLocalSocket socket;
    socket.connectToServer(vcl::Q(name));
    if (!socket.waitForConnected(500))
        return false;
    QByteArray data;
    for (const std::string& arg : commandLine) {
        data += QByteArray::fromStdString(arg);
        data += '\0';
    }
    if (data.isEmpty())
        data = QByteArray(1, '\0');
    socket.write(data);
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return true;
}
