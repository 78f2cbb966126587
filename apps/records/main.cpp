// corvantis-records: the records of a course's class as xAPI 1.0.3 statements.
//
//   corvantis-records --course KEY [--output FILE] [--send URL]
//
// The statements go to FILE (else to standard output); with --send they are also
// posted to the learning record store at URL. The centre's address and the store's
// credentials come from the settings store (see XapiSender.h), never from here.

#include "classview/ClassModel.h"
#include "classview/XapiSender.h"
#include "classview/XapiStatements.h"
#include "core/Clock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QSaveFile>

#include <cstdio>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "corvantis-records: %s\n", qPrintable(message));
    return 1;
}

// Basic credentials travel in the clear over http: only a store on this machine may
// be reached that way.
bool safeToSend(const QUrl& url)
{
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvantis-records"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The records of a course's class as xAPI 1.0.3 statements."));
    parser.addHelpOption();
    const QCommandLineOption course(QStringLiteral("course"), QStringLiteral("The course's key in the settings."), QStringLiteral("KEY"));
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("Write the statements to FILE."), QStringLiteral("FILE"));
    const QCommandLineOption send(QStringLiteral("send"), QStringLiteral("Also send them to the record store at URL."),
                                  QStringLiteral("URL"));
    parser.addOptions({course, output, send});
    parser.process(app);
    if (!parser.isSet(course))
        return fail(QStringLiteral("--course KEY is needed."));

    QUrl store;
    QByteArray credentials;
    if (parser.isSet(send)) {
        store = QUrl(parser.value(send), QUrl::StrictMode);
        // The address is echoed in what goes wrong: never with what it should not hold.
        const QString shown = store.toDisplayString(QUrl::RemoveUserInfo);
        if (!store.isValid())
            return fail(QStringLiteral("--send needs a valid address."));
        if (!store.userInfo().isEmpty())
            return fail(QStringLiteral("--send %1: the address may not hold a user name or password; the store's credentials "
                                       "come from the file the setting Records\\CredentialsFile names.")
                            .arg(shown));
        if (!safeToSend(store))
            return fail(QStringLiteral("--send needs an https address (or http on this machine): %1").arg(shown));
        QString reason;
        if (!XapiReadCredentials(credentials, reason))
            return fail(reason);
    }

    ClassModel model;
    QString reason;
    if (!model.ReadRegistered(parser.value(course), reason))
        return fail(reason);
    for (const StudentRecord& student : model.Students()) {
        if (!student.readable)
            std::fprintf(stderr, "corvantis-records: %s (%s) left out: %s\n", qPrintable(student.id), qPrintable(student.name),
                         qPrintable(student.reason));
    }
    XapiExport records;
    if (!XapiBuildStatements(model, {XapiHomePage(), UtilsClock().now()}, records, reason))
        return fail(reason);
    if (!records.zoneNote.isEmpty())
        std::fprintf(stderr, "corvantis-records: %s\n", qPrintable(records.zoneNote));
    if (records.heldBack > 0)
        std::fprintf(stderr, "corvantis-records: %d records dated in the future (check the clock) left out.\n", records.heldBack);

    const QByteArray document = XapiDocument(records.statements);
    if (parser.isSet(output)) {
        QSaveFile file(parser.value(output));
        if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size() || !file.commit())
            return fail(QStringLiteral("%1 cannot be written: %2").arg(parser.value(output), file.errorString()));
    } else if (!parser.isSet(send)) {
        std::fwrite(document.constData(), 1, size_t(document.size()), stdout);
    }

    if (parser.isSet(send)) {
        XapiSendOptions options;
        options.endpoint = store;
        options.credentials = credentials;
        const XapiSendSummary summary = XapiSend(records.statements, options);
        std::printf("%s\n", qPrintable(summary.text()));
        return summary.failed() ? 2 : 0;
    }
    return 0;
}
