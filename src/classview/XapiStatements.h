#pragma once

#include "classview/ClassModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>

// The class's records as xAPI 1.0.3 statements, for a learning record store.
//
// For every student: each answer of a finished task's tests ("answered", with its
// interaction's definition), each completed task ("completed", and "passed" or "failed"
// with the scaled score where it has one), and each task tested out of (cmi5's
// "waived", reason "Tested Out"). The actor is an account on the centre's address named
// by the student ID; activity IRIs are built from that address, the course ID and the
// object IDs. A statement's ID is a name-based UUID of the event's stable identities
// (never of names, texts or the exporting zone), so the same records give the same IDs
// and a store that has a statement keeps one copy of it. Times are written in UTC.
struct XapiExport {
    QJsonArray statements;
    // Statements left out because their date is later than `now` (a wrong clock).
    int heldBack = 0;
    // Said once beside the export: the zone the journals' times were read in.
    QString zoneNote;
};
struct XapiOptions {
    QString homePage; // the centre's address: http(s)://...
    QDateTime now;    // nothing dated after it is exported
};
// False with `reason` when the options cannot give valid statements (no address).
bool XapiBuildStatements(const ClassModel& model, const XapiOptions& options, XapiExport& out, QString& reason);
// The statements as the export writes them: indented JSON, one array.
QByteArray XapiDocument(const QJsonArray& statements);
