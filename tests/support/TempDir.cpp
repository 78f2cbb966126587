/*
 * Gives tests a temporary directory in which to write and read files, and a snapshot of a whole
 * tree as a map from relative path to bytes. ReadOnlyTree removes every write permission under its
 * root while it lives. When destroyed it adds back only the owner and user write bits.
 */
#include "support/TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

TempDir::TempDir()
    : m_dir(QDir::tempPath() + QStringLiteral("/corvantis-test-XXXXXX"))
{
}

QString TempDir::file(const QString& name) const
{
    return m_dir.filePath(name);
}

QString TempDir::write(const QString& name, const QByteArray& content) const
{
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed open still returns the path, with no file written.
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // An unreadable file reads as empty, the same as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QMap<QString, QByteArray> treeContents(const QString& root)
{
    QMap<QString, QByteArray> tree;
    QDirIterator walk(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        // Keys are relative to root, as in "LabFiles/About.hlp".
        tree.insert(QDir(root).relativeFilePath(path), readFile(path));
    }
    return tree;
}

namespace {

void setTreeWritable(const QString& root, bool writable)
{
    constexpr QFile::Permissions write = QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
    // The root itself is listed too, since the walk yields only what lies beneath it.
    QStringList paths{root};
    QDirIterator walk(root, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (walk.hasNext())
        paths.append(walk.next());
    for (const QString& path : paths) {
        const QFile::Permissions now = QFile::permissions(path);
        // Restoring adds only owner and user write bits; group and other write stay removed.
        QFile::setPermissions(path, writable ? now | QFile::WriteOwner | QFile::WriteUser : now & ~write);
    }
}

} // namespace

ReadOnlyTree::ReadOnlyTree(QString root)
    : m_root(std::move(root))
{
    setTreeWritable(m_root, false);
}

ReadOnlyTree::~ReadOnlyTree()
{
    setTreeWritable(m_root, true);
}
