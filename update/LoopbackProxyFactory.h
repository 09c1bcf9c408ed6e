#pragma once

#include <QNetworkProxyFactory>

// The system's proxy configuration for every host but the local machine, which is always reached
// directly (a proxy set for the session must not swallow a server on 127.0.0.1).
class LoopbackProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;
};
