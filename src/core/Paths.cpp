/*
 * Path handling on the Linux file system: joining and splitting paths, file and directory tests,
 * making directory chains, finding names regardless of letter case, and resolving //server/share
 * paths to where the share is mounted. Mount information comes from reading the mount table,
 * /proc/self/mounts unless UtilsSetMountTable names another file. The same table decides whether a
 * path lies on a CD, a network share or removable media. Failed system calls are turned into the
 * run-time numbers of the error table, then either logged through the error log or shown to the
 * user.
 */
#include "core/Paths.h"

#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "core/Screen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

const QString kSystemMountTable = QStringLiteral("/proc/self/mounts");

QString& mountTablePath()
{
    // Set by UtilsSetMountTable; every lookup opens the file anew, so a change applies from the
    // next call.
    static QString path = kSystemMountTable;
    return path;
}

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

// The run-time error number that a failed file-system call stands for.
int errorNumberFor(int error)
{
    // Example: EACCES becomes 70, Permission denied; any errno not listed becomes 75.
    switch (error) {
    case ENOENT:
        return Err::PathNotFound;
    case ENOTDIR:
        return Err::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return Err::PermissionDenied;
    case ENAMETOOLONG:
        return Err::BadFileName;
    default:
        return Err::PathFileAccess;
    }
}

// The mount table escapes blanks and backslashes in its fields as \ooo.
QString decodeMountField(const QByteArray& field)
{
    QByteArray decoded;
    decoded.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Only a backslash followed by three octal digits, the first of them 0 to 3 so the value
        // fits in a byte, is decoded; any other backslash is kept as it is.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3'
            && field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            // Example: \040 gives 0*64 + 4*8 + 0 = 32, a blank.
            decoded.append(char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
        } else {
            decoded.append(field[i]);
        }
    }
    // Bytes are turned back into text with the file-name encoding, the same one nativePath uses.
    return QFile::decodeName(decoded);
}

QString withoutTrailingSlashes(QString text)
{
    // A lone "/" is kept, so the root stays a valid mount point.
    while (text.size() > 1 && text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

enum class MountLookup { Found, NotMounted, Unreadable };

// Finds where the share //server/share is mounted: a SMB mount of that source, or an
// NFS mount of server:/share.
MountLookup findMountPoint(const QString& server, const QString& share, QString& mountPoint)
{
    QFile table(mountTablePath());
    if (!table.open(QIODevice::ReadOnly))
        return MountLookup::Unreadable;
    // /proc files report a size of 0, so read them to their end rather than by size.
    const QList<QByteArray> lines = table.readAll().split('\n');
    const QString smbSource = QStringLiteral("//") + server + QLatin1Char('/') + share;
    const QString nfsSource = server + QStringLiteral(":/") + share;
    for (const QByteArray& line : lines) {
        // simplified() collapses runs of whitespace, so fields split on single blanks: 0 is the
        // source, 1 the mount point and 2 the type. Blank lines have fewer than three fields and
        // are skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3)
            continue;
        const QString type = QString::fromLatin1(fields[2]).toLower();
        QString source = withoutTrailingSlashes(decodeMountField(fields[0]));
        bool matches = false;
        if (type == QLatin1String("cifs") || type == QLatin1String("smb3") || type == QLatin1String("smbfs")) {
            // Backslashes are turned into slashes so a source written with them still matches.
            source.replace(QLatin1Char('\\'), QLatin1Char('/'));
            // Example: the line "//fs1/labs/ /mnt/labs cifs ..." matches server fs1 and share
            // LABS, because the trailing slash is dropped and case is ignored; the result is
            // /mnt/labs.
            matches = source.compare(smbSource, Qt::CaseInsensitive) == 0;
        } else if (type == QLatin1String("nfs") || type == QLatin1String("nfs4")) {
            matches = source.compare(nfsSource, Qt::CaseInsensitive) == 0;
        }
        // The first matching line wins.
        if (matches) {
            mountPoint = decodeMountField(fields[1]);
            return MountLookup::Found;
        }
    }
    return MountLookup::NotMounted;
}

// Whether `path` is `mountPoint` or lies below it; both absolute and without "." or "..".
bool liesUnder(const QString& path, const QString& mountPoint)
{
    // Every absolute path lies under the root.
    if (mountPoint == QLatin1String("/"))
        return true;
    // The added slash keeps /mnt/lab from claiming /mnt/labs.
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

bool entryExists(const QString& path)
{
    struct stat info;
    // lstat does not follow a final symbolic link, so a link whose target is missing still counts
    // as existing.
    return ::lstat(nativePath(path).constData(), &info) == 0;
}

bool isDirectoryEntry(const QString& path)
{
    struct stat info;
    // stat follows links, so a link to a directory counts as a directory.
    return ::stat(nativePath(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes one directory of a path whose parent exists; 0 or the error number.
int makeDirectory(const QString& path)
{
    const QByteArray native = nativePath(path);
    struct stat info;
    if (::stat(native.constData(), &info) == 0)
        return S_ISDIR(info.st_mode) ? 0 : Err::PathFileAccess;
    if (errno != ENOENT)
        return errorNumberFor(errno);
    // The mode is reduced by the process umask.
    if (::mkdir(native.constData(), 0777) == 0)
        return 0;
    const int error = errno;
    // Somebody else may have made it in the meantime.
    if (error == EEXIST && isDirectoryEntry(path))
        return 0;
    // EEXIST with a non-directory in place gives 75, as in the existing-file case above.
    return error == EEXIST ? Err::PathFileAccess : errorNumberFor(error);
}

} // namespace

void UtilsSetMountTable(const QString& path)
{
    // An empty path switches back to the system's table.
    mountTablePath() = path.isEmpty() ? kSystemMountTable : path;
}

namespace {

struct MountedFileSystem {
    QString mountPoint;
    QString source;
    QString type;
};

// The file system mounted deepest above the absolute `path`; a later mount on the same
// point hides the earlier one. Nothing when the table cannot be read.
MountedFileSystem fileSystemHolding(const QString& path)
{
    MountedFileSystem holder;
    if (!path.startsWith(QLatin1Char('/')))
        return holder;
    const QString clean = QDir::cleanPath(path);
    QFile table(mountTablePath());
    if (!table.open(QIODevice::ReadOnly))
        return holder;
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3)
            continue;
        const QString mountPoint = withoutTrailingSlashes(decodeMountField(fields[1]));
        // Mount points that are not absolute, or that do not hold the path, are ignored.
        if (!mountPoint.startsWith(QLatin1Char('/')) || !liesUnder(clean, mountPoint))
            continue;
        // Mount points holding the same path are nested, so the longer one is the deeper. At equal
        // length they are the same point, and the later line wins. Example: "/" and "/home" both
        // hold /home/a, and /home is kept.
        if (holder.mountPoint.isEmpty() || mountPoint.size() >= holder.mountPoint.size()) {
            holder.mountPoint = mountPoint;
            holder.source = decodeMountField(fields[0]);
            holder.type = QString::fromLatin1(fields[2]).toLower();
        }
    }
    return holder;
}

bool isCdromType(const QString& type)
{
    return type == QLatin1String("iso9660") || type == QLatin1String("udf");
}

// A block device (or the disk its partition belongs to) that the kernel marks removable.
bool isRemovableDevice(const QString& source)
{
    if (!source.startsWith(QLatin1String("/dev/")))
        return false;
    // canonicalFilePath resolves links such as those under /dev/disk, so the kernel's own device
    // name is used.
    const QString device = QFileInfo(QFileInfo(source).canonicalFilePath()).fileName();
    if (device.isEmpty())
        return false;
    const QString block = QStringLiteral("/sys/class/block/") + device;
    // The device's own flag is read first; a partition has none, so the flag of the disk above it
    // is tried. The first file that opens decides the answer.
    for (const QString& flag : {block + QStringLiteral("/removable"), block + QStringLiteral("/../removable")}) {
        QFile file(flag);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll().trimmed() == "1";
    }
    return false;
}

} // namespace

QString UtilsCdromMountPoint(const QString& path)
{
    const MountedFileSystem holder = fileSystemHolding(path);
    // Empty when the path is not on an iso9660 or udf file system, when it is relative, or when
    // the table cannot be read.
    return isCdromType(holder.type) ? holder.mountPoint : QString();
}

bool UtilsIsFixedDisk(const QString& path)
{
    // A //server path is a network share.
    if (path.startsWith(QLatin1String("//")))
        return false;
    const MountedFileSystem holder = fileSystemHolding(QFileInfo(path).absoluteFilePath());
    static const QStringList network = {QStringLiteral("cifs"), QStringLiteral("smb3"), QStringLiteral("smbfs"),
                                        QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("fuse.sshfs")};
    // A path that passes none of these tests counts as fixed. That includes the case where the
    // table cannot be read and both the type and the source are empty.
    return !isCdromType(holder.type) && !network.contains(holder.type) && !isRemovableDevice(holder.source);
}

QString UtilsFirstMissingDirectory(const QString& path)
{
    QString missing;
    // Relative paths are made absolute against the current directory.
    QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Walks up from the path while each level is missing. Example: for /a/b/c where only /a
    // exists, the result is /a/b; an existing path gives an empty result.
    while (!at.isEmpty() && !QFileInfo::exists(at)) {
        missing = at;
        const QString parent = QFileInfo(at).path();
        // The root is its own parent, which stops the loop.
        if (parent == at)
            break;
        at = parent;
    }
    return missing;
}

QString UtilsJoinPath(const QString& directory, const QString& name)
{
    // Example: ("/", "x") gives "/x" and ("/tmp", "x") gives "/tmp/x"; an empty directory also
    // gives "/x".
    if (directory.endsWith(QLatin1Char('/')))
        return directory + name;
    return directory + QLatin1Char('/') + name;
}

bool UtilsIsDirectory(const QString& path)
{
    // A name ending in a dot, such as "." or "..", is never reported as a directory, and a name
    // with an embedded NUL could not be passed to stat.
    if (path.isEmpty() || path.endsWith(QLatin1Char('.')) || path.contains(QChar(0)))
        return false;
    return isDirectoryEntry(path);
}

bool UtilsFileExists(const QString& path)
{
    // No name, or one the file system cannot hold, names no file.
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    struct stat info;
    if (::stat(nativePath(path).constData(), &info) == 0)
        return !S_ISDIR(info.st_mode);
    const int error = errno;
    switch (error) {
    case ENOENT: // file not found
    case ENOTDIR: // path not found
    case ENAMETOOLONG: // bad file name
        return false;
    default:
        // Other failures, such as permission denied on a parent directory, are reported with the
        // path yet still answer false.
        UtilsReportError(errorNumberFor(error), path);
        return false;
    }
}

bool UtilsSplitPath(const QString& path, QString& directory, QString& baseName, QString& extension)
{
    directory.clear();
    baseName.clear();
    extension.clear();
    if (path.isEmpty())
        return false;

    qsizetype slash = path.size() - 1;
    qsizetype dot = -1;
    // Scans back from the end to the last slash. Each dot found overwrites dot, so it ends at the
    // first dot of the name.
    while (slash >= 0 && path[slash] != QLatin1Char('/')) {
        if (path[slash] == QLatin1Char('.'))
            dot = slash;
        --slash;
    }
    const qsizetype nameStart = slash + 1;
    if (slash > 0)
        directory = path.left(slash);
    else if (slash == 0)
        directory = QStringLiteral("/"); // the file lies in the root directory
    // Example: /a/b.tar.gz gives directory /a, base name b and extension tar.gz. A name with no
    // dot has an empty extension, and .bashrc has an empty base name.
    if (dot >= 0) {
        baseName = path.mid(nameStart, dot - nameStart);
        extension = path.mid(dot + 1);
    } else {
        baseName = path.mid(nameStart);
    }
    return true;
}

bool UtilsCheckPath(const QString& path, QString& root, QString& rest)
{
    root.clear();
    rest.clear();
    if (path.isEmpty())
        return false;

    // Local paths need no mount lookup: an absolute path is split at its root slash, so /x/y gives
    // root / and rest x/y.
    if (!path.startsWith(QStringLiteral("//"))) {
        if (path.startsWith(QLatin1Char('/'))) {
            root = QStringLiteral("/");
            rest = path.mid(1);
        } else {
            // Relative to the current directory: nothing to resolve, but keep the path whole.
            rest = path;
        }
        return true;
    }

    // Example: //fs1/labs/a/b has serverEnd 5 and shareEnd 10, giving server fs1 and share labs.
    const qsizetype serverEnd = path.indexOf(QLatin1Char('/'), 2);
    const qsizetype shareEnd = serverEnd < 0 ? -1 : path.indexOf(QLatin1Char('/'), serverEnd + 1);
    const QString server = serverEnd < 0 ? QString() : path.mid(2, serverEnd - 2);
    const QString share = serverEnd < 0 ? QString()
                        : shareEnd < 0  ? path.mid(serverEnd + 1)
                                        : path.mid(serverEnd + 1, shareEnd - serverEnd - 1);
    if (server.isEmpty() || share.isEmpty()) {
        UtilsMessage(QStringLiteral("Invalid network path: ") + path);
        return false;
    }

    QString mountPoint;
    switch (findMountPoint(server, share, mountPoint)) {
    case MountLookup::Found:
        root = mountPoint;
        // The rest keeps its leading slash so that root + rest joins correctly. With the share
        // mounted on /mnt/labs, the example resolves to root /mnt/labs and rest /a/b.
        rest = shareEnd < 0 ? QString() : path.mid(shareEnd);
        return true;
    case MountLookup::NotMounted:
        // The message names just the share, here //fs1/labs.
        UtilsMessage(QStringLiteral("Network drive not connected: ") + path.left(serverEnd + 1 + share.size()));
        return false;
    case MountLookup::Unreadable:
        break;
    }
    // A mount table that cannot be read ends here.
    UtilsMessage(QStringLiteral("Invalid path: ") + path);
    return false;
}

bool UtilsMakePath(QString& path)
{
    QString root;
    QString rest;
    if (!UtilsCheckPath(path, root, rest))
        return false;

    // On success the caller's path is rewritten in its local form, even if making the directories
    // then fails.
    path = root + rest;
    // A trailing slash is dropped except when the path is the root itself.
    if (path.endsWith(QLatin1Char('/')) && path != root)
        path.chop(1);

    // A root that cannot be listed (a share mounted nowhere any more, a missing mount
    // point) fails here, before anything is made below it.
    const QString rootDirectory = root.isEmpty() ? QStringLiteral(".") : root;
    // A relative path is checked against the current directory.
    DIR* listing = ::opendir(nativePath(rootDirectory).constData());
    if (!listing) {
        UtilsShowError(errorNumberFor(errno), path);
        return false;
    }
    ::closedir(listing);

    QString current = root;
    const QStringList components = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& component : components) {
        // Directories are made one level at a time from the root down, so each has its parent, and
        // existing ones are accepted. Example: /mnt/labs/a/b makes /mnt/labs/a, then
        // /mnt/labs/a/b.
        current = current.isEmpty() ? component : UtilsJoinPath(current, component);
        if (const int error = makeDirectory(current)) {
            // The first failure stops the loop and is shown to the user; levels made before it
            // remain on disk.
            UtilsShowError(error, path);
            return false;
        }
    }
    return true;
}

QString UtilsFindFile(const QString& directory, const QString& name)
{
    const QString plain = UtilsJoinPath(directory, name);
    QString current = directory;
    const QStringList components = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& component : components) {
        const QString exact = UtilsJoinPath(current, component);
        // An exact match is checked first, which avoids listing the directory.
        if (entryExists(exact)) {
            current = exact;
            continue;
        }
        const QDir listing(current.isEmpty() ? QStringLiteral("/") : current);
        const QStringList entries =
            listing.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        const auto match = std::find_if(entries.cbegin(), entries.cend(), [&](const QString& entry) {
            return entry.compare(component, Qt::CaseInsensitive) == 0;
        });
        // If any component cannot be found, the plain joined path is returned, not the partial
        // match.
        if (match == entries.cend())
            return plain;
        current = UtilsJoinPath(current, *match);
    }
    // Example: Labs/ONE.txt, stored on disk as labs/one.TXT, gives directory/labs/one.TXT; an
    // empty name gives the plain join.
    return components.isEmpty() ? plain : current;
}
