#include "classview/XapiSender.h"

#include "core/SettingsStore.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QUrlQuery>

#include <algorithm>

namespace {

const QString kRecordsKey = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\ZKM\\Corvantis\\Records");

QString setting(const QString& name)
{
    SettingsStore store;
    SettingsStore::Key key = 0;
    if (store.openKey(kRecordsKey, key) != SettingsStore::Success)
        return {};
    QByteArray data;
    if (store.queryValue(key, name, data, 4096) != SettingsStore::Success)
        return {};
    while (data.endsWith('\0'))
        data.chop(1);
    return QString::fromUtf8(data);
}

class Store {
public:
    explicit Store(const XapiSendOptions& options)
        : m_options(options)
    {
        QUrl url = options.endpoint;
        QString path = url.path();
        if (!path.endsWith(QLatin1String("/statements"))) {
            if (!path.endsWith(QLatin1Char('/')))
                path += QLatin1Char('/');
            path += QStringLiteral("statements");
        }
        url.setPath(path);
        m_statements = url;
    }

    // The HTTP status, or 0 when no answer came.
    int request(const QByteArray& method, const QUrl& url, const QByteArray& body)
    {
        QNetworkRequest request(url);
        request.setRawHeader("X-Experience-API-Version", "1.0.3");
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", "Basic " + m_options.credentials.toBase64());
        request.setTransferTimeout(30000);
        QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
        QEventLoop wait;
        QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    }

    // Tries a request again while the store fails on its side; the last status.
    int withRetries(const QByteArray& method, const QUrl& url, const QByteArray& body)
    {
        int pause = m_options.firstPauseMs;
        int status = 0;
        for (int attempt = 1; attempt <= std::max(1, m_options.attempts); ++attempt) {
            status = request(method, url, body);
            if (status != 0 && status < 500)
                return status;
            if (attempt < m_options.attempts) {
                QThread::msleep(pause);
                pause *= 2;
            }
        }
        return status;
    }

    QUrl statements() const { return m_statements; }
    QUrl statement(const QString& id) const
    {
        QUrl url = m_statements;
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("statementId"), id);
        url.setQuery(query);
        return url;
    }

private:
    const XapiSendOptions& m_options;
    QNetworkAccessManager m_network;
    QUrl m_statements;
};

bool refusedCredentials(int status)
{
    return status == 401 || status == 403;
}

} // namespace

QString XapiSendSummary::text() const
{
    QString text = QStringLiteral("Sent %1, already there %2, refused %3.").arg(sent).arg(alreadyThere).arg(refused);
    if (notSent > 0)
        text += QStringLiteral(" Not sent: %1.").arg(notSent);
    if (!message.isEmpty())
        text += QLatin1Char(' ') + message;
    return text;
}

XapiSendSummary XapiSend(const QJsonArray& statements, const XapiSendOptions& options)
{
    XapiSendSummary summary;
    Store store(options);
    const auto stop = [&](int status, int from) {
        summary.stopped = true;
        summary.notSent = int(statements.size()) - from;
        summary.message = refusedCredentials(status)
                              ? QStringLiteral("The record store refused the credentials (HTTP %1); nothing more was sent.").arg(status)
                          : status == 0 ? QStringLiteral("The record store did not answer; nothing more was sent.")
                                        : QStringLiteral("The record store failed (HTTP %1); nothing more was sent.").arg(status);
    };
    const int batch = std::max(1, options.batchSize);
    for (int from = 0; from < statements.size(); from += batch) {
        QJsonArray part;
        for (int i = from; i < std::min(int(statements.size()), from + batch); ++i)
            part.append(statements[i]);
        const int status = store.withRetries("POST", store.statements(), QJsonDocument(part).toJson(QJsonDocument::Compact));
        if (status == 200 || status == 204) {
            summary.sent += int(part.size());
            continue;
        }
        if (status == 409) {
            // Some of the batch is there already: one at a time tells which.
            for (int i = 0; i < part.size(); ++i) {
                const QJsonObject statement = part[i].toObject();
                const int one = store.withRetries("PUT", store.statement(statement.value(QStringLiteral("id")).toString()),
                                                  QJsonDocument(statement).toJson(QJsonDocument::Compact));
                if (one == 200 || one == 204)
                    ++summary.sent;
                else if (one == 409)
                    ++summary.alreadyThere;
                else if (refusedCredentials(one) || one == 0 || one >= 500) {
                    stop(one, from + i);
                    return summary;
                } else
                    ++summary.refused;
            }
            continue;
        }
        if (refusedCredentials(status) || status == 0 || status >= 500) {
            stop(status, from);
            return summary;
        }
        summary.refused += int(part.size());
    }
    return summary;
}

QString XapiHomePage()
{
    return setting(QStringLiteral("HomePage"));
}

bool XapiReadCredentials(QByteArray& credentials, QString& reason)
{
    credentials.clear();
    const QString path = setting(QStringLiteral("CredentialsFile"));
    if (path.isEmpty()) {
        reason = QStringLiteral("No credentials for the record store: the setting Records\\CredentialsFile names no file.");
        return false;
    }
    const QFileInfo info(path);
    if (!info.isFile()) {
        reason = QStringLiteral("The record store's credentials file %1 is missing.").arg(path);
        return false;
    }
    // Readable by others, the secret is no secret: refuse it as ssh refuses such a key.
    if (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther)) {
        reason = QStringLiteral("The record store's credentials file %1 may be read by others; allow its owner alone (chmod 600).")
                     .arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("The record store's credentials file %1 cannot be read.").arg(path);
        return false;
    }
    credentials = file.readLine().trimmed();
    if (!credentials.contains(':')) {
        credentials.clear();
        reason = QStringLiteral("The record store's credentials file %1 does not hold \"key:secret\" on its first line.").arg(path);
        return false;
    }
    return true;
}
