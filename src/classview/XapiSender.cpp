/*
 * Sends xAPI statements to a record store over HTTP and reads the store's two settings. XapiSend
 * cuts the statements into batches and hands each to Store. Store builds the statements address
 * once from the endpoint and runs every request synchronously through withRetries and request. The
 * Answer that comes back decides whether a batch counts as sent, is sent again one statement at a
 * time, is refused or ends the sending; stopReason turns an Answer that ends it into the summary's
 * message. XapiHomePage and XapiReadCredentials read their values through setting, and the
 * credentials come from a file that the setting only names.
 */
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
#include <QSslError>
#include <QThread>
#include <QUrlQuery>

#include <algorithm>

namespace {

// Every setting is read under this one key.
const QString kRecordsKey = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\ZKM\\Corvantis\\Records");

// The setting as UTF-8 text, or empty when the key cannot be opened or the value cannot be read.
// At most 4096 bytes are asked for, and NUL bytes at the end of the stored value are dropped
// first.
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

// What one request came back with: the HTTP status, or 0 and why no answer came.
struct Answer {
    int status = 0;
    QString noAnswer;
    // Set only with status 0, when a certificate problem was reported or the handshake failed;
    // withRetries never tries such a request again.
    bool tlsFailed = false;
    // Set only for a 3xx status: the target is resolved against the requested address, so a
    // relative target becomes a full one.
    QUrl redirectedTo;
};

// An address as it may be shown: never with a user name, password or query.
QString shown(const QUrl& url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

class Store {
public:
    explicit Store(const XapiSendOptions& options)
        : m_options(options)
    {
        // The user info is stripped so credentials travel only in the header. "statements" is
        // appended unless the path already ends with "/statements": a path of "/xapi" or "/xapi/"
        // both become "/xapi/statements".
        QUrl url = options.endpoint.adjusted(QUrl::RemoveUserInfo);
        QString path = url.path();
        if (!path.endsWith(QLatin1String("/statements"))) {
            if (!path.endsWith(QLatin1Char('/')))
                path += QLatin1Char('/');
            path += QStringLiteral("statements");
        }
        url.setPath(path);
        m_statements = url;
    }

    // Sends one request and blocks until it finishes, on a local event loop that takes no user
    // input. The reply is released with deleteLater once its attributes are read.
    Answer request(const QByteArray& method, const QUrl& url, const QByteArray& body)
    {
        QNetworkRequest request(url);
        request.setRawHeader("X-Experience-API-Version", "1.0.3");
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", "Basic " + m_options.credentials.toBase64());
        // A redirect would carry the credentials to whoever the store names: it is
        // reported, never followed.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // A transfer that stalls for 30 seconds is aborted and comes back as status 0.
        request.setTransferTimeout(30000);
        QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
        QStringList certificateProblems;
        // The problems are only recorded here, not ignored, so the reply ends without an HTTP
        // status and this list says why.
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&](const QList<QSslError>& errors) {
            for (const QSslError& error : errors)
                certificateProblems.append(error.errorString());
        });
        QEventLoop wait;
        QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        Answer answer;
        // Reads 0 when no HTTP answer came, for example on a refused connection, a timeout or a
        // TLS failure.
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (answer.status >= 300 && answer.status < 400)
            answer.redirectedTo = url.resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        if (answer.status == 0) {
            answer.tlsFailed = !certificateProblems.isEmpty() || reply->error() == QNetworkReply::SslHandshakeFailedError;
            answer.noAnswer = answer.tlsFailed ? QStringLiteral("the TLS connection failed: %1")
                                                     .arg(certificateProblems.isEmpty() ? QStringLiteral("handshake failed")
                                                                                        : certificateProblems.join(QStringLiteral("; ")))
                                               : networkProblem(reply->error());
        }
        reply->deleteLater();
        return answer;
    }

    // Tries a request again while the store fails on its side or cannot be reached; the
    // last answer. A certificate that is not trusted stays so: it is not tried again.
    Answer withRetries(const QByteArray& method, const QUrl& url, const QByteArray& body)
    {
        // With the defaults of 5 attempts and 500 ms, the pauses between the five tries are 500,
        // 1000, 2000 and 4000 ms, with none after the last: 7.5 seconds in all.
        int pause = m_options.firstPauseMs;
        Answer answer;
        // At least one try is made even when attempts is 0 or below; the pause check below is then
        // false, so nothing sleeps.
        for (int attempt = 1; attempt <= std::max(1, m_options.attempts); ++attempt) {
            answer = request(method, url, body);
            // Any HTTP answer below 500, 3xx and 4xx included, is final. Only status 0 without a
            // TLS failure, and 5xx, are tried again.
            if ((answer.status != 0 && answer.status < 500) || answer.tlsFailed)
                return answer;
            if (attempt < m_options.attempts) {
                // The thread sleeps outright and handles no events during the pause.
                QThread::msleep(pause);
                pause *= 2;
            }
        }
        return answer;
    }

    QUrl statements() const { return m_statements; }
    // The address of one statement for a PUT: the statements address with the ID as its
    // statementId query item, which shown leaves out of any message.
    QUrl statement(const QString& id) const
    {
        QUrl url = m_statements;
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("statementId"), id);
        url.setQuery(query);
        return url;
    }

private:
    // Said without the reply's own text, which may quote the address.
    static QString networkProblem(QNetworkReply::NetworkError error)
    {
        switch (error) {
        case QNetworkReply::ConnectionRefusedError:
            return QStringLiteral("the connection was refused");
        case QNetworkReply::HostNotFoundError:
            return QStringLiteral("the host was not found");
        case QNetworkReply::TimeoutError:
        case QNetworkReply::OperationCanceledError:
            return QStringLiteral("no answer came in time");
        case QNetworkReply::RemoteHostClosedError:
            return QStringLiteral("the store closed the connection");
        default:
            return QStringLiteral("no answer came (network error %1)").arg(int(error));
        }
    }

    // A reference, so the options must outlive the Store, as they do inside XapiSend.
    const XapiSendOptions& m_options;
    QNetworkAccessManager m_network;
    QUrl m_statements;
};

bool refusedCredentials(int status)
{
    return status == 401 || status == 403;
}

// A statement the store turns down as malformed is counted and the sending goes on; any
// other answer but success or "already there" stops it.
bool refusedStatement(int status)
{
    return status == 400;
}

// The redirect is checked first because its 3xx status would otherwise fall through to the generic
// last message.
QString stopReason(const Answer& answer)
{
    if (!answer.redirectedTo.isEmpty())
        return QStringLiteral("The record store redirected to %1 (HTTP %2); it was not followed, so the credentials went nowhere "
                              "else; nothing more was sent.")
            .arg(shown(answer.redirectedTo))
            .arg(answer.status);
    if (refusedCredentials(answer.status))
        return QStringLiteral("The record store refused the credentials (HTTP %1); nothing more was sent.").arg(answer.status);
    if (answer.status == 404)
        return QStringLiteral("The record store has no statements at this address (HTTP 404); nothing more was sent.");
    if (answer.status == 0)
        return QStringLiteral("No answer from the record store: %1; nothing more was sent.").arg(answer.noAnswer);
    if (answer.status >= 500)
        return QStringLiteral("The record store failed (HTTP %1); nothing more was sent.").arg(answer.status);
    return QStringLiteral("The record store answered HTTP %1; nothing more was sent.").arg(answer.status);
}

} // namespace

// With 48 sent, 2 already there, none refused and 70 not sent, this gives "Sent 48, already there
// 2, refused 0. Not sent: 70." and then the message, if any.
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
    // The status of the last refusal, which finish names in its message.
    int refusedStatus = 0;
    // Everything from statement index `from` on counts as not sent: with 120 statements, a stop at
    // the batch starting at 50 leaves 70.
    const auto stop = [&](const Answer& answer, int from) {
        summary.stopped = true;
        summary.notSent = int(statements.size()) - from;
        summary.message = stopReason(answer);
    };
    // Used only when the loop ends without a stop, so a stop's message is never replaced by the
    // refusal count.
    const auto finish = [&] {
        if (summary.refused > 0)
            summary.message = QStringLiteral("The record store refused %1 statements as invalid (HTTP %2).")
                                  .arg(summary.refused)
                                  .arg(refusedStatus);
        return summary;
    };
    // 120 statements in batches of 50 go out as three POSTs of 50, 50 and 20.
    const int batch = std::max(1, options.batchSize);
    for (int from = 0; from < statements.size(); from += batch) {
        QJsonArray part;
        for (int i = from; i < std::min(int(statements.size()), from + batch); ++i)
            part.append(statements[i]);
        const Answer answer = store.withRetries("POST", store.statements(), QJsonDocument(part).toJson(QJsonDocument::Compact));
        if (answer.status == 200 || answer.status == 204) {
            summary.sent += int(part.size());
            continue;
        }
        if (answer.status == 409) {
            // Some of the batch is there already: one at a time tells which.
            for (int i = 0; i < part.size(); ++i) {
                const QJsonObject statement = part[i].toObject();
                // Each statement is PUT to its own ID, so the store answers for that statement
                // alone, with 409 when it already holds that ID.
                const Answer one = store.withRetries("PUT", store.statement(statement.value(QStringLiteral("id")).toString()),
                                                     QJsonDocument(statement).toJson(QJsonDocument::Compact));
                if (one.status == 200 || one.status == 204) {
                    ++summary.sent;
                } else if (one.status == 409) {
                    ++summary.alreadyThere;
                } else if (refusedStatement(one.status)) {
                    ++summary.refused;
                    refusedStatus = one.status;
                } else {
                    // With the batch starting at 50 and its fourth statement failing, indexes 53
                    // onwards, 67 of 120, are not sent; the statements before it in the batch keep
                    // their counts.
                    stop(one, from + i);
                    return summary;
                }
            }
            continue;
        }
        // Only 400 lets the loop go on, with the whole batch counted as refused. Redirects,
        // refused credentials, 404, 5xx after retries and no answer all stop the sending here.
        if (!refusedStatement(answer.status)) {
            stop(answer, from);
            return summary;
        }
        summary.refused += int(part.size());
        refusedStatus = answer.status;
    }
    return finish();
}

QString XapiHomePage()
{
    return setting(QStringLiteral("HomePage"));
}

// credentials is cleared first, so on any false return it holds nothing, and reason never quotes
// the file's content.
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
    // Only the first line is read, trimmed of white space and the line end; the rest of the file
    // is ignored.
    credentials = file.readLine().trimmed();
    if (!credentials.contains(':')) {
        credentials.clear();
        reason = QStringLiteral("The record store's credentials file %1 does not hold \"key:secret\" on its first line.").arg(path);
        return false;
    }
    return true;
}
