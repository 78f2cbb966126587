#pragma once

#include <QString>

// Paths are POSIX paths. A network path is written //server/share/rest and is used
// through the mount point where that share is mounted.

// directory + "/" + name; no "/" is added when the directory already ends with one.
QString UtilsJoinPath(const QString& directory, const QString& name);
// True for an existing directory; never reports.
bool UtilsIsDirectory(const QString& path);
// True for an existing entry that is not a directory.
bool UtilsFileExists(const QString& path);
// Splits a path into its directory, base name and extension (after the first "." of
// the last component). A file directly under "/" has the directory "/". False for an
// empty path.
bool UtilsSplitPath(const QString& path, QString& directory, QString& baseName, QString& extension);
// Validates a path and splits it into root and rest; a network share becomes the
// mount point where it is mounted. Shows a message and returns false when it cannot.
bool UtilsCheckPath(const QString& path, QString& root, QString& rest);
// Creates every missing directory of `path`; the path is rewritten to its local form.
bool UtilsMakePath(QString& path);
// The outermost directory of `path` that does not exist yet ("" when all of it exists):
// removing it again takes back everything UtilsMakePath would make.
QString UtilsFirstMissingDirectory(const QString& path);
// Whether `path` lies on a fixed disk: not a CD-ROM, not a network share, not a
// removable device.
bool UtilsIsFixedDisk(const QString& path);
// The existing entry in `directory` whose name matches `name` without regard to case
// (each component of a relative `name` in turn); the plain join when there is none.
QString UtilsFindFile(const QString& directory, const QString& name);

// The mount point of the CD-ROM file system (iso9660 or udf) that holds the absolute
// `path` (which need not exist), from the mount table; "" when it lies on none.
QString UtilsCdromMountPoint(const QString& path);

// The mount table read for network shares and CD-ROM drives; tests point it at a file of their own.
// An empty path goes back to the system's table.
void UtilsSetMountTable(const QString& path);
