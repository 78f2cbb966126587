#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// What a centre's administrator looks at day to day: who is connected, who is signed in
// where, journals nobody's roster row names, the trash, and the setup's version.
struct CentreStatus {
    int setupVersion = -1; // 1 for a centre set up before versions were kept; -1 never set up
    struct Seat {
        QString application; // the seat's host name and program, as it gave them
        QString login;
        int connections = 0;
        QString since;
    };
    QList<Seat> seats;
    struct SignedIn {
        QString course;
        QString studentId;
        QString login;
        QString at;
    };
    QList<SignedIn> signedIn;
    QStringList orphans;
    struct Trashed {
        QString trashed;
        QString removed;
        QString course;
        QString studentId;
        QString name;
    };
    QList<Trashed> trash;

    QJsonObject toJson() const;
    QString toText() const;
};

// The status of the centre on `connection`, read as its administrator (or a login that
// may read every session); false, with `failure`, when it could not be read.
bool ReadCentreStatus(const QString& connection, CentreStatus& status, QString& failure);
