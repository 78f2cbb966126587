#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QUrl>

// Sending statements to a learning record store: POSTs in batches, with the
// X-Experience-API-Version header and Basic credentials. A batch the store turns down as
// a conflict is sent again one statement at a time, so a statement already there is
// counted as such; a failure of the store's side (5xx, no answer) is tried again after
// a growing pause. A redirect is never followed (it would hand the credentials to
// another address); it, refused credentials, an untrusted certificate or any other
// answer but success, conflict or an invalid statement stop the sending.
struct XapiSendOptions {
    QUrl endpoint;          // the store's xAPI address; "statements" is added to it
    QByteArray credentials; // "key:secret", sent only in the Authorization header
    int batchSize = 50;
    int attempts = 5;       // tries of one request before giving up
    int firstPauseMs = 500; // doubled after each failed try
};
struct XapiSendSummary {
    int sent = 0;
    int alreadyThere = 0;
    int refused = 0;
    int notSent = 0;  // left when the sending stopped
    bool stopped = false;
    QString message;  // why it stopped or what was refused, on one line; never holds the credentials
    // Anything short of every statement stored or already there.
    bool failed() const { return stopped || refused > 0; }
    QString text() const;
};
XapiSendSummary XapiSend(const QJsonArray& statements, const XapiSendOptions& options);

// The record store's settings, under the settings store's key
// HKEY_LOCAL_MACHINE\Software\ZKM\Corvantis\Records: HomePage (the centre's address, the
// actors' account home page) and CredentialsFile (a file holding "key:secret" on its
// first line, readable by its owner alone: a secret is never kept in the settings store
// itself, nor taken from the command line).
QString XapiHomePage();
bool XapiReadCredentials(QByteArray& credentials, QString& reason);
