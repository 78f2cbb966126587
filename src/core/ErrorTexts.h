#pragma once

#include <QString>

// Numbers of the errors the program traps and reports, with the texts users see.
// Run-time errors keep their traditional numbers; the database engine's are 3000 and up.
namespace Err {
constexpr int InvalidCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int TypeMismatch = 13;
constexpr int BadFileName = 52;
constexpr int FileNotFound = 53;
constexpr int FileAlreadyExists = 58;
constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int DiskNotReady = 71;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int ObjectNotSet = 91;
constexpr int InvalidUseOfNull = 94;
constexpr int ObjectUnloaded = 364;
constexpr int CannotCreateObject = 429;
constexpr int CancelSelected = 32755;

constexpr int EngineReserved = 3000;
constexpr int NotAnIndex = 3015;
constexpr int UpdateWithoutEdit = 3020;
constexpr int NoCurrentRecord = 3021;
constexpr int DuplicateKey = 3022;
constexpr int CannotFindFile = 3024;
constexpr int ReadOnlyDatabase = 3027;
constexpr int DiskOrNetwork = 3043;
constexpr int FileInUse = 3045;
constexpr int CannotOpenFile = 3051;
constexpr int TooFewParameters = 3061;
constexpr int QuerySyntax = 3075;
constexpr int NoSuchTable = 3078;
constexpr int InvalidSql = 3129;
constexpr int FieldTooSmall = 3163;
constexpr int DataChanged = 3197;
constexpr int NotSupported = 3251;
constexpr int ItemNotFound = 3265;
constexpr int Locked = 3260;
constexpr int UnrecognizedFormat = 3343;
constexpr int ConversionError = 3421;
} // namespace Err

// The standard description of an error number; an unknown number gets the generic text.
QString UtilsErrorDescription(int number);
