/*
 * Checks the path helpers: joining and splitting paths, existence tests, and UtilsCheckPath, which
 * maps "//server/share" network paths to local mount points found in a mount table file given
 * through UtilsSetMountTable. It also covers UtilsMakePath, which creates directories and can
 * rewrite its argument to the local path, and UtilsFindFile, which looks names up without regard
 * to case. Messages are caught by a ScriptedScreen, and a message it does not expect counts as a
 * failure. DebugModeOn makes error reports show at once, so tests can see reports that would
 * otherwise only be logged.
 */
#include "core/Globals.h"
#include "core/Paths.h"

#include "support/ScriptedScreen.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Comparing std::string with a const char* checks contents and prints readable values on failure.
std::string str(const QString& text)
{
    return text.toStdString();
}

// Reports show at once in debug mode, so a ScriptedScreen catches any report made.
class DebugModeOn {
public:
    // Restores the saved flag when the scope ends, so a failing test cannot leave debug mode on.
    DebugModeOn() : m_saved(Globals().debugMode) { Globals().debugMode = true; }
    ~DebugModeOn() { Globals().debugMode = m_saved; }

private:
    bool m_saved;
};

// A mount table of the test's own: an SMB and an NFS share mounted below the temporary
// directory, and one whose mount point has gone.
class PathsNetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The blank in this mount point checks that the octal escape in the table is read back as
        // a blank.
        smbMount = dir.file(QStringLiteral("mnt/public docs"));
        nfsMount = dir.file(QStringLiteral("mnt/nfs"));
        QDir().mkpath(smbMount);
        QDir().mkpath(nfsMount);
        // Mount points with blanks are written with octal escapes, as the kernel does.
        const auto field = [](const QString& path) { return QFile::encodeName(path).replace(" ", "\\040"); };
        QByteArray table;
        // Ordinary entries that are not network shares sit alongside the shares.
        table += "proc /proc proc rw,nosuid 0 0\n";
        table += "/dev/sda1 / ext4 rw,relatime 0 0\n";
        // The share name carries an escaped blank, and the server and share are in mixed case so
        // the tests can check case-blind matching.
        table += "//FileServer/Public\\040Docs " + field(smbMount) + " cifs rw,vers=3.0 0 0\n";
        // An NFS source is written "host:/export", and a test reaches it as "//NfsHost/export".
        table += "nfshost:/export " + field(nfsMount) + " nfs4 rw 0 0\n";
        // This mount point is never created.
        table += "//gone/share " + field(dir.file(QStringLiteral("mnt/gone"))) + " smb3 rw 0 0\n";
        UtilsSetMountTable(dir.write(QStringLiteral("mounts"), table));
    }
    // Called with an empty path so the table set here does not carry into later tests.
    void TearDown() override { UtilsSetMountTable({}); }

    TempDir dir;
    QString smbMount;
    QString nfsMount;
};

} // namespace

// Exactly one slash separates the parts, and an empty directory counts as the root: "" + "a.txt"
// gives "/a.txt". A relative directory stays relative.
TEST(PathsJoin, InsertsOneSlash)
{
    const struct {
        const char* directory;
        const char* name;
        const char* expected;
    } cases[] = {
        {"/", "a.txt", "/a.txt"},
        {"/Data", "a.txt", "/Data/a.txt"},
        {"/Data/", "a.txt", "/Data/a.txt"},
        {"", "a.txt", "/a.txt"},
        {"Data", "Sub/a.txt", "Data/Sub/a.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str(UtilsJoinPath(QString::fromUtf8(c.directory), QString::fromUtf8(c.name))), c.expected)
            << c.directory << " + " << c.name;
}

// The directory is everything before the last slash, with no trailing slash except for "/". The
// base name runs to the first dot of the name and the extension follows that dot. For example,
// "/Data/report.final.doc" gives "/Data", "report" and "final.doc". Dots in the directory part
// ("archive.d") are ignored, a leading dot leaves the base name empty, and a trailing dot leaves
// the extension empty.
TEST(PathsSplit, SplitsAtLastSlashAndFirstDotOfTheName)
{
    const struct {
        const char* path;
        const char* directory;
        const char* baseName;
        const char* extension;
    } cases[] = {
        {"/Data/report.final.doc", "/Data", "report", "final.doc"},
        {"report", "", "report", ""},
        {"report.doc", "", "report", "doc"},
        {"/Data/archive.d/readme", "/Data/archive.d", "readme", ""},
        {"/Data/", "/Data", "", ""},
        {"home/.profile", "home", "", "profile"},
        {"/report.doc", "/", "report", "doc"},
        {"a/b/c.", "a/b", "c", ""},
    };
    for (const auto& c : cases) {
        // Starting each part as "stale" proves the call overwrites all three, even with empty
        // strings.
        QString directory = QStringLiteral("stale");
        QString baseName = QStringLiteral("stale");
        QString extension = QStringLiteral("stale");
        EXPECT_TRUE(UtilsSplitPath(QString::fromUtf8(c.path), directory, baseName, extension)) << c.path;
        EXPECT_EQ(str(directory), c.directory) << c.path;
        EXPECT_EQ(str(baseName), c.baseName) << c.path;
        EXPECT_EQ(str(extension), c.extension) << c.path;
    }
}

TEST(PathsSplit, EmptyPathIsRefusedAndClearsTheParts)
{
    QString directory = QStringLiteral("x"), baseName = QStringLiteral("y"), extension = QStringLiteral("z");
    // An empty path returns false and still empties every part.
    EXPECT_FALSE(UtilsSplitPath({}, directory, baseName, extension));
    EXPECT_TRUE(directory.isEmpty() && baseName.isEmpty() && extension.isEmpty());
}

TEST(PathsIsDirectory, TrueOnlyForAnExistingDirectoryAndNeverReports)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("file.txt"), "x");
    QDir().mkpath(dir.file(QStringLiteral("sub")));
    // A link to a directory counts as a directory, and a link to itself counts as nothing, with no
    // report.
    QFile::link(dir.file(QStringLiteral("sub")), dir.file(QStringLiteral("link")));
    QFile::link(dir.file(QStringLiteral("loop")), dir.file(QStringLiteral("loop")));

    DebugModeOn debug;
    ScriptedScreen screen; // any report would be an unexpected prompt
    const struct {
        QString path;
        bool expected;
    } cases[] = {
        {dir.path(), true},
        {dir.file(QStringLiteral("sub")), true},
        {dir.file(QStringLiteral("sub/")), true},
        {dir.file(QStringLiteral("link")), true},
        {QStringLiteral("/"), true},
        {dir.file(QStringLiteral("sub/.")), false},
        {file, false},
        {dir.file(QStringLiteral("missing")), false},
        {dir.file(QStringLiteral("file.txt/sub")), false},
        {dir.file(QStringLiteral("loop")), false},
        {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UtilsIsDirectory(c.path), c.expected) << str(c.path);
}

// A link to a file counts as a file. A directory, a missing file or parent, a regular file used as
// a parent, and an empty path all give false without showing anything.
TEST(PathsFileExists, TrueOnlyForAnExistingNonDirectory)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("file.txt"), "x");
    QDir().mkpath(dir.file(QStringLiteral("sub")));
    QFile::link(file, dir.file(QStringLiteral("link.txt")));

    DebugModeOn debug;
    ScriptedScreen screen; // the expected failures are silent
    const struct {
        QString path;
        bool expected;
    } cases[] = {
        {file, true},
        {dir.file(QStringLiteral("link.txt")), true},
        {dir.file(QStringLiteral("sub")), false},
        {dir.file(QStringLiteral("missing.txt")), false},
        {dir.file(QStringLiteral("missing/file.txt")), false},
        {dir.file(QStringLiteral("file.txt/inner")), false},
        {dir.file(QString(300, QLatin1Char('n'))), false},
        {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UtilsFileExists(c.path), c.expected) << str(c.path);
}

// A link loop, unlike the silent cases, is reported as error 75 with the path as context, under
// "Debug Error" because debug mode is on.
TEST(PathsFileExists, OtherFailuresAreReported)
{
    TempDir dir;
    const QString loop = dir.file(QStringLiteral("loop"));
    ASSERT_TRUE(QFile::link(loop, loop));

    DebugModeOn debug;
    ScriptedScreen screen;
    screen.expectMessage(QStringLiteral("Error 75: Path/File access error\r\n") + loop, MsgBox::Ok,
                         QStringLiteral("Debug Error"));
    EXPECT_FALSE(UtilsFileExists(loop));
}

TEST(PathsFileExists, PermissionDeniedOnAParentIsReported)
{
    // The superuser is not stopped by permission bits, so the denial cannot happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    TempDir dir;
    const QString file = dir.write(QStringLiteral("locked/file.txt"), "x");
    const QString locked = dir.file(QStringLiteral("locked"));
    // With every permission gone from the parent, looking up the file is denied, which is reported
    // as error 70.
    QFile::setPermissions(locked, QFileDevice::Permissions());

    DebugModeOn debug;
    ScriptedScreen screen;
    screen.expectMessage(QStringLiteral("Error 70: Permission denied\r\n") + file, MsgBox::Ok,
                         QStringLiteral("Debug Error"));
    EXPECT_FALSE(UtilsFileExists(file));
    // Owner access is given back so the tree can be read and removed again.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// An absolute path splits into "/" and the rest without its leading slash. A relative path gives
// an empty root and the whole path as the rest, so root + rest always gives back the path. An
// empty path returns false and empties both parts.
TEST(PathsCheck, SplitsLocalPathsSoThatRootPlusRestIsThePath)
{
    ScriptedScreen screen; // local paths never show anything
    const struct {
        const char* path;
        bool ok;
        const char* root;
        const char* rest;
    } cases[] = {
        {"/Data/x", true, "/", "Data/x"},
        {"/", true, "/", ""},
        {"Data/x", true, "", "Data/x"},
        {"x", true, "", "x"},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        QString root = QStringLiteral("stale"), rest = QStringLiteral("stale");
        EXPECT_EQ(UtilsCheckPath(QString::fromUtf8(c.path), root, rest), c.ok) << c.path;
        EXPECT_EQ(str(root), c.root) << c.path;
        EXPECT_EQ(str(rest), c.rest) << c.path;
    }
}

// Server and share match the table without regard to case, while the rest keeps its case and its
// leading slash. For example, "//fileserver/public docs/Students/Ann" gives smbMount and
// "/Students/Ann". A bare share gives an empty rest, and the NFS "nfshost:/export" is reached as
// "//NfsHost/export".
TEST_F(PathsNetworkTest, MountedSharesBecomeTheirMountPoints)
{
    ScriptedScreen screen;
    const struct {
        QString path;
        QString root;
        QString rest;
    } cases[] = {
        {QStringLiteral("//fileserver/public docs/Students/Ann"), smbMount, QStringLiteral("/Students/Ann")},
        {QStringLiteral("//FILESERVER/PUBLIC DOCS/"), smbMount, QStringLiteral("/")},
        {QStringLiteral("//fileserver/Public Docs"), smbMount, QString()},
        {QStringLiteral("//NfsHost/export/a/b"), nfsMount, QStringLiteral("/a/b")},
    };
    for (const auto& c : cases) {
        QString root, rest;
        EXPECT_TRUE(UtilsCheckPath(c.path, root, rest)) << str(c.path);
        EXPECT_EQ(str(root), str(c.root)) << str(c.path);
        EXPECT_EQ(str(rest), str(c.rest)) << str(c.path);
    }
}

// A path without both a server and a share is invalid. A share missing from the table is reported
// as not connected, naming only "//server/share". On failure the root is always emptied.
TEST_F(PathsNetworkTest, BadOrUnmountedSharesShowAMessage)
{
    const struct {
        const char* path;
        const char* message;
    } cases[] = {
        {"//server", "Invalid network path: //server"},
        {"//server/", "Invalid network path: //server/"},
        {"///share/x", "Invalid network path: ///share/x"},
        {"//Other/share/x", "Network drive not connected: //Other/share"},
        // A share of that name, but exported over NFS from another host.
        {"//fileserver/export/x", "Network drive not connected: //fileserver/export"},
    };
    for (const auto& c : cases) {
        // A fresh screen for each case checks each message on its own.
        ScriptedScreen screen;
        screen.expectMessage(QString::fromUtf8(c.message));
        QString root = QStringLiteral("stale"), rest = QStringLiteral("stale");
        EXPECT_FALSE(UtilsCheckPath(QString::fromUtf8(c.path), root, rest)) << c.path;
        EXPECT_TRUE(root.isEmpty()) << c.path;
    }
}

TEST_F(PathsNetworkTest, UnreadableMountTableIsAnInvalidPath)
{
    // When the table cannot be read, the whole path is reported as invalid rather than as not
    // connected.
    UtilsSetMountTable(dir.file(QStringLiteral("no-such-table")));
    ScriptedScreen screen;
    screen.expectMessage(QStringLiteral("Invalid path: //fileserver/public docs/x"));
    QString root, rest;
    EXPECT_FALSE(UtilsCheckPath(QStringLiteral("//fileserver/public docs/x"), root, rest));
}

// The network path is rewritten to the local directory, without its trailing slash, and every
// missing level below the mount point is created.
TEST_F(PathsNetworkTest, MakePathCreatesBelowTheMountPoint)
{
    ScriptedScreen screen;
    QString path = QStringLiteral("//FileServer/Public Docs/Students/Ann/");
    ASSERT_TRUE(UtilsMakePath(path));
    EXPECT_EQ(str(path), str(smbMount + QStringLiteral("/Students/Ann")));
    EXPECT_TRUE(QFileInfo(smbMount + QStringLiteral("/Students/Ann")).isDir());
}

// The share is in the table, but its mount point does not exist. The error names the local path,
// shows even with debug mode off, and the mount point itself is not created.
TEST_F(PathsNetworkTest, MakePathFailsWhenTheMountPointIsGone)
{
    QString path = QStringLiteral("//gone/share/x");
    const QString local = dir.file(QStringLiteral("mnt/gone/x"));
    ScriptedScreen screen;
    screen.expectMessage(QStringLiteral("Error 76: Path not found\r\n") + local, MsgBox::Ok,
                         QStringLiteral("Error Message"));
    EXPECT_FALSE(UtilsMakePath(path));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("mnt/gone"))));
}

// When the check fails, the caller's path is left as it was.
TEST_F(PathsNetworkTest, MakePathLeavesThePathAloneWhenTheShareIsNotMounted)
{
    QString path = QStringLiteral("//other/share/x");
    ScriptedScreen screen;
    screen.expectMessage(QStringLiteral("Network drive not connected: //other/share"));
    EXPECT_FALSE(UtilsMakePath(path));
    EXPECT_EQ(str(path), "//other/share/x");
}

// A trailing slash is dropped, a doubled slash is kept as given, and existing directories and "/"
// succeed.
TEST(PathsMake, CreatesEveryMissingDirectory)
{
    TempDir dir;
    QDir().mkpath(dir.file(QStringLiteral("exists")));
    ScriptedScreen screen;
    const struct {
        QString path;
        QString expected;
    } cases[] = {
        {dir.file(QStringLiteral("a/b/c/")), dir.file(QStringLiteral("a/b/c"))},
        {dir.file(QStringLiteral("exists")), dir.file(QStringLiteral("exists"))},
        {dir.file(QStringLiteral("exists//deeper")), dir.file(QStringLiteral("exists//deeper"))},
        {QStringLiteral("/"), QStringLiteral("/")},
    };
    for (const auto& c : cases) {
        QString path = c.path;
        EXPECT_TRUE(UtilsMakePath(path)) << str(c.path);
        EXPECT_EQ(str(path), str(c.expected));
        EXPECT_TRUE(QFileInfo(c.expected).isDir()) << str(c.expected);
    }
}

// The old current directory is restored before any expectation so that a failure cannot leave it
// changed for later tests.
TEST(PathsMake, RelativePathIsMadeBelowTheCurrentDirectoryAndKept)
{
    TempDir dir;
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ScriptedScreen screen;
    QString path = QStringLiteral("rel/sub");
    const bool made = UtilsMakePath(path);
    QDir::setCurrent(saved);
    EXPECT_TRUE(made);
    EXPECT_EQ(str(path), "rel/sub");
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("rel/sub"))).isDir());
}

// A file in the way is error 75, naming the full requested path, and nothing is created.
TEST(PathsMake, AFileInTheWayIsShown)
{
    TempDir dir;
    dir.write(QStringLiteral("a/blocker"), "x");
    QString path = dir.file(QStringLiteral("a/blocker/sub"));
    ScriptedScreen screen;
    screen.expectMessage(QStringLiteral("Error 75: Path/File access error\r\n") + path, MsgBox::Ok,
                         QStringLiteral("Error Message"));
    EXPECT_FALSE(UtilsMakePath(path));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("a/blocker/sub"))));
}

// Without write access to "locked", creating "sub" is denied. The message names the full requested
// path, not the level that failed.
TEST(PathsMake, PermissionDeniedIsShown)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    TempDir dir;
    const QString locked = dir.file(QStringLiteral("locked"));
    QDir().mkpath(locked);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QString path = dir.file(QStringLiteral("locked/sub/deeper"));
    ScriptedScreen screen;
    screen.expectMessage(QStringLiteral("Error 70: Permission denied\r\n") + path, MsgBox::Ok,
                         QStringLiteral("Error Message"));
    EXPECT_FALSE(UtilsMakePath(path));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Each part of the name is matched without regard to case, but an exact match wins when two names
// differ only in case. If any part is missing, the name is returned exactly as given:
// "sub/missing.txt" keeps "sub" even though "Sub" exists.
TEST(PathsFindFile, FindsNamesWhateverTheirCase)
{
    TempDir dir;
    dir.write(QStringLiteral("Readme.TXT"), "x");
    dir.write(QStringLiteral("Sub/File.txt"), "x");
    dir.write(QStringLiteral("exact.txt"), "x");
    dir.write(QStringLiteral("EXACT.txt"), "x");
    const QString base = dir.path();
    const struct {
        const char* name;
        const char* expected; // below the directory
    } cases[] = {
        {"readme.txt", "Readme.TXT"},
        {"Readme.TXT", "Readme.TXT"},
        {"SUB/file.TXT", "Sub/File.txt"},
        {"sub", "Sub"},
        {"exact.txt", "exact.txt"},
        {"EXACT.txt", "EXACT.txt"},
        {"missing.txt", "missing.txt"},
        {"sub/missing.txt", "sub/missing.txt"},
        {"readme.txt/x", "readme.txt/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str(UtilsFindFile(base, QString::fromUtf8(c.name))), str(base + QLatin1Char('/') + QString::fromUtf8(c.expected)))
            << c.name;
}

// When the directory is missing, the name is simply joined to it.
TEST(PathsFindFile, MissingDirectoryGivesThePlainJoin)
{
    TempDir dir;
    const QString missing = dir.file(QStringLiteral("nowhere"));
    EXPECT_EQ(str(UtilsFindFile(missing, QStringLiteral("About.hlp"))), str(missing + QStringLiteral("/About.hlp")));
}
