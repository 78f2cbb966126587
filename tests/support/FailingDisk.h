#pragma once

#include <QString>

// A disk that fails for tests: installed as SQLite's default file system for its
// lifetime, it passes everything through, except that once armed the reads of a
// database whose file name ends with `fileSuffix` start failing with an I/O error, as
// on a share that drops or a damaged disk. Each read of the database takes a lock
// first: the lock is where it fails.
class FailingDisk {
public:
    explicit FailingDisk(const QString& fileSuffix);
    ~FailingDisk();
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

    // After `goodReads` more reads succeed, the next `badReads` fail; then the disk
    // works again.
    void failAfter(int goodReads, int badReads);
    // The same for the reads of the file's pages, taken once a lock is held: a read
    // that fails part of the way through.
    void failPagesAfter(int goodReads, int badReads);
    // The reads that failed since failAfter or failPagesAfter: how often the program tried again.
    int failedReads() const;
};
