/*
 * Puts an SQLite file system in front of the default one and makes it the default while a
 * FailingDisk lives. Each file it opens is a ShimFile followed in the same block by the real file;
 * every call passes through except shared locks and page reads. One process-wide DiskState holds
 * the file-name suffix, the arming and the counters. For a watched main database, failNow counts
 * the chosen kind of read down through the good reads and then the bad ones. failAfter and
 * failPagesAfter arm these counters, and failedReads reports the failures.
 */
#include "support/FailingDisk.h"

#include <sqlite3.h>

#include <cstring>

namespace {

// goodReads is spent first, then badReads; failed counts the failures since the last arming.
struct DiskState {
    QByteArray suffix;
    int goodReads = 0;
    int badReads = 0;
    int failed = 0;
    bool armed = false;
    bool pages = false; // page reads fail rather than the locks
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs shim{};
};

DiskState& disk()
{
    // One state for the whole process; each FailingDisk constructor overwrites it.
    static DiskState state;
    return state;
}

// base comes first, so SQLite's sqlite3_file pointer can be cast to a ShimFile.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool watched;
};

sqlite3_file* real(sqlite3_file* file)
{
    return reinterpret_cast<ShimFile*>(file)->real;
}

int shimClose(sqlite3_file* f)
{
    const int rc = real(f)->pMethods->xClose(real(f));
    f->pMethods = nullptr;
    return rc;
}
// Counts a read of the watched file; true when this one is to fail.
bool failNow(sqlite3_file* f, bool pageRead)
{
    // Unwatched files, an unarmed disk or the other kind of read return false and leave the
    // counters alone. After failAfter(2, 1), the first two lock reads pass, the third fails with
    // failed at 1, and later ones pass.
    DiskState& d = disk();
    if (!reinterpret_cast<ShimFile*>(f)->watched || !d.armed || d.pages != pageRead)
        return false;
    if (d.goodReads > 0) {
        --d.goodReads;
        return false;
    }
    if (d.badReads > 0) {
        --d.badReads;
        ++d.failed;
        return true;
    }
    return false;
}

int shimRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    if (failNow(f, true))
        return SQLITE_IOERR_READ;
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}
int shimWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return real(f)->pMethods->xTruncate(real(f), size);
}
int shimSync(sqlite3_file* f, int flags)
{
    return real(f)->pMethods->xSync(real(f), flags);
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int shimLock(sqlite3_file* f, int level)
{
    // Only requests for a SHARED lock are counted; other lock levels pass straight through.
    if (level == SQLITE_LOCK_SHARED && failNow(f, false))
        return SQLITE_IOERR_LOCK;
    return real(f)->pMethods->xLock(real(f), level);
}
int shimUnlock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xUnlock(real(f), level);
}
int shimCheckReservedLock(sqlite3_file* f, int* out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int shimFileControl(sqlite3_file* f, int op, void* arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int shimSectorSize(sqlite3_file* f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int shimDeviceCharacteristics(sqlite3_file* f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}

const sqlite3_io_methods shimMethods = {
    1, shimClose, shimRead, shimWrite, shimTruncate, shimSync, shimFileSize, shimLock, shimUnlock,
    shimCheckReservedLock, shimFileControl, shimSectorSize, shimDeviceCharacteristics,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    DiskState& d = disk();
    auto* shim = reinterpret_cast<ShimFile*>(file);
    // The real file lives just after the ShimFile, in the szOsFile bytes SQLite allocated for
    // both.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    // Only main database files ending with the suffix are watched; journals and temporary files
    // are never failed.
    shim->watched = name && (flags & SQLITE_OPEN_MAIN_DB) && QByteArray(name).endsWith(d.suffix);
    const int rc = d.real->xOpen(d.real, name, shim->real, flags, outFlags);
    // If the real open left no methods, the shim leaves none either, so SQLite does not call
    // shimClose on it.
    file->pMethods = shim->real->pMethods ? &shimMethods : nullptr;
    return rc;
}

} // namespace

FailingDisk::FailingDisk(const QString& fileSuffix)
{
    DiskState& d = disk();
    // Clears the arming and counters left by any earlier instance.
    d = DiskState();
    d.suffix = fileSuffix.toUtf8();
    d.real = sqlite3_vfs_find(nullptr);
    d.shim = *d.real;
    d.shim.iVersion = 1;
    d.shim.zName = "corvantis-failing-disk";
    d.shim.pNext = nullptr;
    // Room for the ShimFile header plus the real VFS's file object.
    d.shim.szOsFile = int(sizeof(ShimFile)) + d.real->szOsFile;
    d.shim.xOpen = shimOpen;
    sqlite3_vfs_register(&d.shim, 1);
}

FailingDisk::~FailingDisk()
{
    DiskState& d = disk();
    // Gives the default back to the real file system.
    sqlite3_vfs_unregister(&d.shim);
    sqlite3_vfs_register(d.real, 1);
}

void FailingDisk::failAfter(int goodReads, int badReads)
{
    DiskState& d = disk();
    d.goodReads = goodReads;
    d.badReads = badReads;
    d.failed = 0;
    d.armed = true;
    d.pages = false;
}

void FailingDisk::failPagesAfter(int goodReads, int badReads)
{
    // Set after failAfter, which clears pages.
    failAfter(goodReads, badReads);
    disk().pages = true;
}

int FailingDisk::failedReads() const
{
    return disk().failed;
}
